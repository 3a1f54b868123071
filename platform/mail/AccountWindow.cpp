#include "platform/mail/AccountWindow.h"

#include "platform/settings/Settings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace mail {

AccountWindow::AccountWindow(settings::SettingsManager& store, QWidget* parent) : QDialog(parent), store_(store)
{
    setObjectName(QStringLiteral("MailAccount"));
    setWindowTitle(tr("Mail Server"));
    const Account a = loadAccount(store_);

    host_ = new QLineEdit(a.host, this);
    host_->setObjectName(QStringLiteral("MailHost"));
    host_->setPlaceholderText(tr("blank: the desktop mail client sends"));
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("MailPort"));
    port_->setRange(0, 65535);
    port_->setSpecialValueText(tr("usual"));
    port_->setValue(a.port);
    security_ = new QComboBox(this);
    security_->setObjectName(QStringLiteral("MailSecurity"));
    security_->addItem(tr("None"), securityName(Account::Security::None));
    security_->addItem(tr("STARTTLS"), securityName(Account::Security::StartTls));
    security_->addItem(tr("TLS"), securityName(Account::Security::Tls));
    security_->setCurrentIndex(security_->findData(securityName(a.security)));
    user_ = new QLineEdit(a.user, this);
    user_->setObjectName(QStringLiteral("MailUser"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("MailButtons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("MailOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("MailCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(security_, &QComboBox::currentIndexChanged, this, [this] { securityChanged(); });

    auto* form = new QFormLayout(this);
    form->addRow(tr("Server:"), host_);
    form->addRow(tr("Port:"), port_);
    form->addRow(tr("Security:"), security_);
    form->addRow(tr("User:"), user_);
    form->addRow(buttons);
    securityChanged();
}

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

void AccountWindow::accept()
{
    saveAccount(store_, account());
    QDialog::accept();
}

std::optional<QString> passwordFor(QWidget* parent, const Account& a)
{
    if (!a.needsLogin())
        return QString();
    if (std::optional<QString> known = rememberedPassword(a))
        return known;
    QInputDialog prompt(parent);
    prompt.setObjectName(QStringLiteral("MailPassword"));
    prompt.setWindowTitle(QObject::tr("Mail Server"));
    prompt.setLabelText(QObject::tr("Password of %1 on %2:").arg(a.user.trimmed(), a.host.trimmed()));
    prompt.setTextEchoMode(QLineEdit::Password);
    prompt.setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString password = prompt.textValue();
    rememberPassword(a, password);
    return password;
}

std::optional<SendOptions> prepareSend(QWidget* parent, const Message& m, const Account& a, bool popUp,
                                       const QString& stagingFolder)
{
    SendOptions o;
    o.popUp = popUp;
    o.stagingFolder = stagingFolder;
    if (chooseRoute(m, a, popUp) == Route::Smtp) {
        std::optional<QString> password = passwordFor(parent, a);
        if (!password)
            return std::nullopt;
        o.password = *password;
    }
    return o;
}

} // namespace mail
