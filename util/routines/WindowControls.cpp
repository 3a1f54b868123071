/*
 * Sorts widgets into kinds, reads their text and marks, and numbers the controls of a window from
 * 1. The numbers stay fixed because controls_ is filled once in the constructor, and a destroyed
 * control leaves a null entry in its place. Lookups by number go through control(), lookups by
 * widget through number(), which focused() uses. Marks such as "required" are dynamic properties
 * on the widget itself, so they need no table and go away with it. pressKey() delivers its events
 * before it returns, while postClick() only queues the click.
 */
#include "util/routines/WindowControls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace util {

ControlKind kindOf(const QWidget* w)
{
    if (!w)
        return ControlKind::Other;
    // Tested first, so a marked widget is a Region whatever its class.
    if (w->property("util_region").toBool())
        return ControlKind::Region;
    if (qobject_cast<const QLabel*>(w))
        return ControlKind::Prompt;
    if (qobject_cast<const QLineEdit*>(w))
        return ControlKind::Entry;
    if (qobject_cast<const QCheckBox*>(w))
        return ControlKind::Check;
    if (qobject_cast<const QRadioButton*>(w))
        return ControlKind::Radio;
    if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w))
        return ControlKind::Button;
    if (qobject_cast<const QGroupBox*>(w))
        return ControlKind::OptionGroup;
    if (auto c = qobject_cast<const QComboBox*>(w))
        return c->isEditable() ? ControlKind::Combo : ControlKind::DropList;
    if (qobject_cast<const QAbstractSpinBox*>(w))
        return ControlKind::Spin;
    if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
        return ControlKind::TextBox;
    if (qobject_cast<const QAbstractItemView*>(w))
        return ControlKind::List;
    if (qobject_cast<const QTabWidget*>(w))
        return ControlKind::Sheet;
    if (qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w))
        return ControlKind::Menu;
    // Tested last: a text edit or group box used directly as a page keeps its own kind, and only a
    // page of no other kind is a Tab.
    if (sheetOfTab(w))
        return ControlKind::Tab;
    return ControlKind::Other;
}

void setRequired(QWidget* w, bool required)
{
    // The setters need a widget; the readers accept null. A property never set reads as false or
    // as an empty string.
    w->setProperty("util_required", required);
}

bool isRequired(const QWidget* w)
{
    return w && w->property("util_required").toBool();
}

void setPicture(QWidget* w, const QString& picture)
{
    w->setProperty("util_picture", picture);
}

QString pictureOf(const QWidget* w)
{
    return w ? w->property("util_picture").toString() : QString();
}

void setWizardMode(QTabWidget* sheet, bool wizard)
{
    sheet->tabBar()->setVisible(!wizard);
}

bool inWizardMode(const QTabWidget* sheet)
{
    // isHidden() and not !isVisible(), which would also be true for a tab bar whose window is
    // merely not shown yet.
    return sheet && sheet->tabBar()->isHidden();
}

QTabWidget* sheetOfTab(const QWidget* w)
{
    if (!w)
        return nullptr;
    // QTabWidget keeps its pages in an inner QStackedWidget, so the sheet is the page's
    // grandparent. The indexOf() test then confirms that the widget really is a page.
    auto stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    if (!stack)
        return nullptr;
    auto sheet = qobject_cast<QTabWidget*>(stack->parentWidget());
    return sheet && sheet->indexOf(const_cast<QWidget*>(w)) >= 0 ? sheet : nullptr;
}

QString shownText(const QWidget* w)
{
    // qobject_cast of null gives null, so a null widget falls through to the empty result.
    if (auto e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto t = qobject_cast<const QPlainTextEdit*>(w))
        return t->toPlainText();
    if (auto t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    if (auto c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->text();
    if (auto b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto l = qobject_cast<const QLabel*>(w))
        return l->text();
    // A group shows the text of its checked radio button, nested ones included, and not its title.
    if (auto g = qobject_cast<const QGroupBox*>(w)) {
        for (QRadioButton* r : g->findChildren<QRadioButton*>())
            if (r->isChecked())
                return r->text();
        return {};
    }
    return {};
}

WindowControls::WindowControls(QWidget* window, QList<QWidget*> controls) : window_(window)
{
    for (QWidget* c : controls)
        controls_.append(c);
}

QWidget* WindowControls::control(int feq) const
{
    // With three controls, 1 reads controls_[0] and 3 reads controls_[2]; 0 and 4 give null.
    return feq >= 1 && feq <= controls_.size() ? controls_[feq - 1].data() : nullptr;
}

int WindowControls::number(const QObject* w) const
{
    // Climbs from the widget to its parents, so the line edit inside an editable combo box yields
    // the combo's number, and the innermost listed control wins. The climb ends at the window.
    for (; w; w = w->parent()) {
        for (int i = 0; i < controls_.size(); ++i)
            if (controls_[i] == w)
                return i + 1;
        if (w == window_)
            break;
    }
    return 0;
}

std::vector<int> WindowControls::ofKinds(std::initializer_list<ControlKind> kinds) const
{
    // A control that is gone has kind Other, so asking for Other returns its number too.
    std::vector<int> out;
    for (int feq = 1; feq <= count(); ++feq)
        if (std::find(kinds.begin(), kinds.end(), kind(feq)) != kinds.end())
            out.push_back(feq);
    return out;
}

int WindowControls::focused() const
{
    QWidget* f = QApplication::focusWidget();
    // isAncestorOf() is false for the window itself and for widgets of other windows, so focus
    // there gives 0.
    return f && window_ && window_->isAncestorOf(f) ? number(f) : 0;
}

QRect WindowControls::rectOf(int feq) const
{
    QWidget* c = control(feq);
    if (!c || !window_)
        return {};
    return QRect(c->mapTo(window_, QPoint(0, 0)), c->size());
}

void pressKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(w, &release);
}

void postClick(QWidget* button)
{
    // Widgets that are not buttons are ignored, and the queued click is dropped if the button is
    // destroyed first.
    if (auto b = qobject_cast<QAbstractButton*>(button))
        QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
}

} // namespace util

namespace util {

void focusNext(QWidget* window)
{
    // QWidget turns an unhandled Tab press into a focus move that starts from its window's focus
    // widget, so the key can go to the window itself.
    pressKey(window, Qt::Key_Tab);
}

} // namespace util
