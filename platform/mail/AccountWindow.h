#pragma once

#include "platform/mail/Account.h"
#include "platform/mail/Mail.h"
#include "platform/runtime/Runtime.h"

#include <QDialog>
#include <QInputDialog>
#include <QPointer>

#include <optional>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace platform {
class World;
}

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

// The account window over `parent`, on the world's settings file: shown at
// once, it goes when closed (OK stores the account first).
AccountWindow* openAccountWindow(const platform::World& world, QWidget* parent = nullptr);

// co_await passwordFor(caller, account): the password of the account for this
// run: the one already given, else an awaited prompt (its text hidden) while
// the caller waits disabled. Accounts without a login need none (an empty
// text); nullopt when the operator cancels. On the GUI thread, before the
// send goes to a worker.
class PasswordAwaiter {
public:
    PasswordAwaiter(QWidget* caller, Account a);
    ~PasswordAwaiter();
    PasswordAwaiter(const PasswordAwaiter&) = delete;
    PasswordAwaiter& operator=(const PasswordAwaiter&) = delete;
    bool await_ready() const noexcept { return !prompt_; }
    void await_suspend(std::coroutine_handle<> h);
    std::optional<QString> await_resume();

private:
    Account account_;
    QPointer<QWidget> caller_;
    std::optional<QString> known_;
    QPointer<QInputDialog> prompt_;
    std::optional<runtime::DialogAwaiter> asking_;
};

inline PasswordAwaiter passwordFor(QWidget* caller, const Account& a)
{
    return PasswordAwaiter(caller, a);
}

// co_await prepareSend(...): what a window does on the GUI thread before it
// hands the send to a worker; the password is asked only when the message
// goes to the server. nullopt: the operator cancelled the prompt.
class SendPreparation {
public:
    SendPreparation(QWidget* caller, const Message& m, const Account& a, bool popUp, const QString& stagingFolder);
    bool await_ready() const noexcept { return !password_ || password_->await_ready(); }
    void await_suspend(std::coroutine_handle<> h) { password_->await_suspend(h); }
    std::optional<SendOptions> await_resume();

private:
    SendOptions options_;
    std::optional<PasswordAwaiter> password_;
};

inline SendPreparation prepareSend(QWidget* caller, const Message& m, const Account& a, bool popUp,
                                   const QString& stagingFolder = {})
{
    return SendPreparation(caller, m, a, popUp, stagingFolder);
}

} // namespace mail
