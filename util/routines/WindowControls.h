#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <vector>

class QTabWidget;

// The controls of a window as the window helpers see them: numbered by their
// place in creation order (1 is the first), each of a kind. The window hands
// them over once its controls exist; helpers watch them through event
// filters and never take over a window's own handling.
namespace util {

enum class ControlKind {
    Other,
    Prompt,       // QLabel
    Entry,        // QLineEdit
    Button,       // QPushButton, QToolButton
    Check,        // QCheckBox
    Radio,        // QRadioButton
    OptionGroup,  // QGroupBox
    Combo,        // editable QComboBox (drops down)
    DropList,     // plain QComboBox
    Spin,         // QAbstractSpinBox
    TextBox,      // QPlainTextEdit, QTextEdit
    List,         // any other QAbstractItemView
    Sheet,        // QTabWidget
    Tab,          // a page of a QTabWidget
    Region,       // a bar or area of a helper's own
    Menu,         // QMenu, QMenuBar
};

ControlKind kindOf(const QWidget* w);

// Marks a control as one that must be filled in, and its display picture
// ("@n10.2", "@d1"), as the form helpers read them.
void setRequired(QWidget* w, bool required);
bool isRequired(const QWidget* w);
void setPicture(QWidget* w, const QString& picture);
QString pictureOf(const QWidget* w);

// A sheet runs as a wizard when its tab headers are hidden.
void setWizardMode(QTabWidget* sheet, bool wizard);
bool inWizardMode(const QTabWidget* sheet);
// The sheet whose page `w` is; null for anything else.
QTabWidget* sheetOfTab(const QWidget* w);

// The text a control shows ("" for kinds without one).
QString shownText(const QWidget* w);

class WindowControls {
public:
    WindowControls() = default;
    // `controls[0]` is control number 1; all of them inside `window`.
    WindowControls(QWidget* window, QList<QWidget*> controls);

    QWidget* window() const { return window_; }
    int count() const { return int(controls_.size()); }
    // Null for a number out of range or a control that is gone.
    QWidget* control(int feq) const;
    // 0 for a widget that is not one of the controls (nor inside one).
    int number(const QObject* w) const;
    ControlKind kind(int feq) const { return kindOf(control(feq)); }
    // The numbers of the controls of these kinds, in control order.
    std::vector<int> ofKinds(std::initializer_list<ControlKind> kinds) const;
    // The control that has the keyboard focus, 0 for none.
    int focused() const;
    // Its rectangle in the window's coordinates.
    QRect rectOf(int feq) const;

private:
    QPointer<QWidget> window_;
    QList<QPointer<QWidget>> controls_;
};

// Sends a key to a control as the keyboard does (press and release).
void pressKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Presses a button once the current event is handled, as a posted accepted event does.
void postClick(QWidget* button);

} // namespace util

namespace util {
// Moves the focus on from the focused control of `window`, as Tab does.
void focusNext(QWidget* window);
}
