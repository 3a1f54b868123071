#pragma once

#include "platform/mail/Account.h"
#include "platform/mail/Mail.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace settings {
class SettingsManager;
}

namespace mail {

// Edits the server account; OK stores it through the settings layer.
class AccountWindow : public QDialog {
    Q_OBJECT
public:
    explicit AccountWindow(settings::SettingsManager& store, QWidget* parent = nullptr);
    Account account() const;
    void accept() override;

private:
    void securityChanged();
    settings::SettingsManager& store_;
    QLineEdit* host_;
    QSpinBox* port_;
    QComboBox* security_;
    QLineEdit* user_;
};

// The password of the account for this run: the one already given, else a
// prompt (its text hidden). Accounts without a login need none (an empty
// text); nullopt when the operator cancels. Call on the GUI thread, before
// the send goes to a worker.
std::optional<QString> passwordFor(QWidget* parent, const Account& a);

// What a window does on the GUI thread before it hands the send to a worker:
// the password is asked only when the message goes to the server. nullopt:
// the operator cancelled the prompt.
std::optional<SendOptions> prepareSend(QWidget* parent, const Message& m, const Account& a, bool popUp,
                                       const QString& stagingFolder = {});

} // namespace mail
