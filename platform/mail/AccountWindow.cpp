/*
 * Holds the dialog that edits the mail account, and the awaitable steps that gather what a send
 * needs before it starts. The dialog fills its fields from the settings and writes them back only
 * on OK. For a send, SendPreparation picks the route and, for SMTP, leaves the password to
 * PasswordAwaiter, which asks the user only if a login is needed and no password is remembered. A
 * dismissed prompt comes back as an empty optional, so callers must tell that apart from an empty
 * password.
 */
#include "platform/mail/AccountWindow.h"

#include "platform/help/Help.h"
#include "platform/settings/Settings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace mail {

namespace {
const QString HelpPage = QStringLiteral("idh_winmailserver.htm");

// The settings file of a window opened on its own, for as long as the window lives.
class SettingsHolder : public QObject {
public:
    explicit SettingsHolder(const platform::World& world) : store(world) {}
    settings::SettingsManager store;
};
} // namespace

AccountWindow::AccountWindow(settings::SettingsManager& store, QWidget* parent) : QDialog(parent), store_(store)
{
    setObjectName(QStringLiteral("MailAccount"));
    setWindowTitle(tr("Mail Server"));
    help::setPage(this, HelpPage);
    const Account a = loadAccount(store_);

    host_ = new QLineEdit(a.host, this);
    host_->setObjectName(QStringLiteral("MailHost"));
    host_->setPlaceholderText(tr("blank: the desktop mail client sends"));
    // Wide enough for a server's name and for the hint while it is blank.
    host_->setMinimumWidth(host_->fontMetrics().horizontalAdvance(host_->placeholderText() + QStringLiteral("  ")) +
                           4 * host_->fontMetrics().averageCharWidth());
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("MailPort"));
    // The same range that loadAccount() lets through. The lowest value, 0, is shown as "usual" and
    // stands for the usual port of the chosen security.
    port_->setRange(0, 65535);
    port_->setSpecialValueText(tr("usual"));
    port_->setValue(a.port);
    security_ = new QComboBox(this);
    security_->setObjectName(QStringLiteral("MailSecurity"));
    // The item data holds the stored name, so reading the choice back does not depend on the
    // translated label.
    security_->addItem(tr("None"), securityName(Account::Security::None));
    security_->addItem(tr("STARTTLS"), securityName(Account::Security::StartTls));
    security_->addItem(tr("TLS"), securityName(Account::Security::Tls));
    security_->setCurrentIndex(security_->findData(securityName(a.security)));
    user_ = new QLineEdit(a.user, this);
    user_->setObjectName(QStringLiteral("MailUser"));

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->setObjectName(QStringLiteral("MailButtons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("MailOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("MailCancel"));
    buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("Help"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { help::showTopic(HelpPage); });
    connect(security_, &QComboBox::currentIndexChanged, this, [this] { securityChanged(); });

    auto* form = new QFormLayout(this);
    form->addRow(tr("Server:"), host_);
    form->addRow(tr("Port:"), port_);
    form->addRow(tr("Security:"), security_);
    form->addRow(tr("User:"), user_);
    form->addRow(buttons);
    // The signal was connected after the first choice was set, so the user field needs this call
    // to start in the right state.
    securityChanged();
}

// The field is only disabled and keeps its text, which account() still reads. Switching to None
// and back therefore loses no user name, and needsLogin() ignores it meanwhile.
void AccountWindow::securityChanged()
{
    // No login over a connection in the clear.
    user_->setEnabled(security_->currentData().toString() != securityName(Account::Security::None));
}

Account AccountWindow::account() const
{
    Account a;
    a.host = host_->text().trimmed();
    a.port = port_->value();
    a.security = securityFromName(security_->currentData().toString());
    a.user = user_->text().trimmed();
    return a;
}

// Saves before the dialog closes. Cancel goes to reject(), which writes nothing.
void AccountWindow::accept()
{
    saveAccount(store_, account());
    QDialog::accept();
}

// Returns at once, with the dialog still open. The dialog deletes itself on closing, so the
// pointer is good only until then.
AccountWindow* openAccountWindow(const platform::World& world, QWidget* parent)
{
    // The store must exist before the dialog that uses it and last as long. It is made first and
    // then becomes the dialog's child, so it is deleted with it.
    auto* held = new SettingsHolder(world);
    auto* w = new AccountWindow(held->store, parent);
    held->setParent(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->open();
    return w;
}

// Settles the password without the user where it can. Otherwise it only builds the prompt; showing
// it waits for await_suspend().
PasswordAwaiter::PasswordAwaiter(QWidget* caller, Account a) : account_(std::move(a)), caller_(caller)
{
    if (!account_.needsLogin()) {
        // An empty string and not an empty optional, which would read as a dismissed prompt.
        known_ = QString();
        return;
    }
    known_ = rememberedPassword(account_);
    if (known_)
        return;
    prompt_ = new QInputDialog;
    prompt_->setObjectName(QStringLiteral("MailPassword"));
    prompt_->setWindowTitle(QObject::tr("Mail Server"));
    prompt_->setLabelText(
        QObject::tr("Password of %1 on %2:").arg(account_.user.trimmed(), account_.host.trimmed()));
    prompt_->setTextEchoMode(QLineEdit::Password);
    prompt_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
}

PasswordAwaiter::~PasswordAwaiter()
{
    // A prompt never shown; one that was goes with its wait.
    if (prompt_ && !asking_)
        delete prompt_.data();
}

// Creating asking_ here also tells the destructor that the prompt has been handed on and is no
// longer its to delete.
void PasswordAwaiter::await_suspend(std::coroutine_handle<> h)
{
    asking_.emplace(prompt_.data(), caller_.data());
    asking_->await_suspend(h);
}

// Without a prompt the answer was settled in the constructor. With one, anything but OK gives no
// value, and so does a prompt that was never asked.
std::optional<QString> PasswordAwaiter::await_resume()
{
    if (!prompt_)
        return known_;
    const bool given = asking_ && asking_->await_resume() == QDialog::Accepted;
    // The text is taken before the prompt is given up for deletion.
    const QString password = prompt_->textValue();
    prompt_->deleteLater();
    if (!given)
        return std::nullopt;
    // Remembered before any server has seen it, so a refused login has to call forgetPassword() or
    // the next send would use it again. An empty entry confirmed with OK is remembered too.
    rememberPassword(account_, password);
    return password;
}

// Only the SMTP route gets a password step. On other routes password_ stays empty, and
// await_resume() hands out the options as filled in here.
SendPreparation::SendPreparation(QWidget* caller, const Message& m, const Account& a, bool popUp,
                                 const QString& stagingFolder)
{
    options_.popUp = popUp;
    options_.stagingFolder = stagingFolder;
    if (chooseRoute(m, a, popUp) == Route::Smtp)
        password_.emplace(caller, a);
}

std::optional<SendOptions> SendPreparation::await_resume()
{
    if (password_) {
        std::optional<QString> password = password_->await_resume();
        // The user dismissed the prompt, so the caller gets no options at all. An account without
        // login passes with an empty password.
        if (!password)
            return std::nullopt;
        options_.password = *password;
    }
    return options_;
}

} // namespace mail
