#pragma once

// What every sign-on and operator window shares: its name with the error
// manager while it is open, the setup colour and its help.

#include "data/Context.h"
#include "platform/errors/ErrorManager.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace signon {

errors::ErrorManager& errorManager();

// A window of the frame's thread: modal at sign-on, awaited once the frame is there.
class KitDialog : public QDialog {
public:
    // helpPage blank: F1 opens the help's contents.
    KitDialog(data::Context& ctx, const QString& procedure, const QString& title, QWidget* parent,
              const QString& helpPage = {});
    ~KitDialog() override;

    QPushButton* button(const QString& objectName) const;
    void showHelp();

protected:
    // A plain message with an OK button, captioned with the window's title.
    void tell(const QString& text);
    QPushButton* addButton(const char* name, const QString& text);

    data::Context& ctx_;

private:
    QString procedure_;
    QString previous_;
    QString helpPage_;
};

// A text field of the given width; password fields show placeholders only.
QLineEdit* textField(QWidget* parent, const char* name, int width, bool password = false);

} // namespace signon
