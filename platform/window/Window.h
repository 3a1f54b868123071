#pragma once

#include "platform/errors/ErrorManager.h"
#include "platform/window/Controls.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QPushButton;

namespace files {
class FileManager;
}

class QAbstractButton;
class QKeyEvent;

namespace window {

// A colour number as the setup record keeps it (blue, green, red bytes).
QColor colourFromNumber(long n);
// Paints a window's background in a colour number; 0 leaves the desktop's.
void setBackground(QWidget& w, long colourNumber);

// Whether a procedure is in the program: a window offers what calls it only then.
bool available(const QString& procedure);

// Closes the program's other windows in the frame, each through its own
// close (a window may ask about unsaved changes and stay); `self` is the one
// kept, none keeps none. True when none of them stays open.
bool closeOtherWindows(QWidget* self);

// What every list, form and small window stands on: its procedure name with
// the error manager while it is open, the setup colour, its help page, the
// rights the operator holds on it, the focus in its first entry as it opens
// and back in the window that called it as it closes, Esc as its Cancel.
class Window : public QWidget {
    Q_OBJECT
public:
    Window(errors::ErrorManager& errors, const QString& procedure, const QString& helpPage = {},
           QWidget* parent = nullptr);
    ~Window() override;

    const QString& procedure() const { return procedure_; }
    errors::ErrorManager& errors() const { return errors_; }

    // The procedure name the error manager shows in its messages: this
    // window's from its start, none once it has ended.
    void enterProcedure();
    void leaveProcedure();

    const QString& helpPage() const { return helpPage_; }
    // The page Help and F1 open from now on (a form whose tabs have pages of their own).
    void setHelpPage(const QString& page);
    void showHelp() const;
    // A Help button showing the page (hidden while there is none).
    QPushButton* makeHelpButton(QWidget* parent = nullptr);

    // The background in a colour number (0: the desktop's).
    void setColour(long colourNumber) { setBackground(*this, colourNumber); }
    // The colour of record 1 of the setup file (its COLOR field); false when
    // that record cannot be read.
    bool takeSetUpColour(files::FileManager& setUp);

    // The operator's rights on this window: bit 0 opens it, the others are its actions.
    void setRights(std::uint32_t mask) { rights_ = mask; }
    std::uint32_t rights() const { return rights_; }
    bool allows(int bit) const { return bit >= 0 && bit < 32 && ((rights_ >> bit) & 1u); }

    // The window's first entry takes the focus (what the window chose itself keeps it).
    void focusFirstEntry();

    // Control states by object name, for a window that is not a form (a form
    // applies them to its bound controls): enabled, visible, caption.
    void applyStates(const ControlStates& states);

protected:
    // The entry that has the focus as the window opens; by default the first
    // control in the Tab order that takes focus from the keyboard.
    virtual QWidget* firstEntry() const;
    // The button Esc presses (Cancel, Close); none: Esc does nothing here.
    virtual QAbstractButton* escapeButton() const { return nullptr; }
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    errors::ErrorManager& errors_;
    QString procedure_;
    QString helpPage_;
    std::uint32_t rights_ = ~0u;
    QPointer<QWidget> caller_; // had the focus as this window was made
    bool opened_ = false;
};

} // namespace window
