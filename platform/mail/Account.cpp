/*
 * Reads and writes the mail server account in the settings, and keeps passwords in a table shared
 * by the whole process. The two meet in key(), which is made from user, host and port and under
 * which a password is filed. Ports and security names read from the settings are brought to usable
 * values on loading, so later code need not check them.
 */
#include "platform/mail/Account.h"

#include "platform/settings/Settings.h"

#include <QHash>

#include <mutex>

namespace mail {

// A port above 0 wins. Otherwise the security decides, by the customary mail ports: 0 with
// StartTls gives 587.
int Account::effectivePort() const
{
    if (port > 0)
        return port;
    switch (security) {
    case Security::None:
        return 25;
    case Security::StartTls:
        return 587;
    case Security::Tls:
        return 465;
    }
    return 25;
}

bool Account::needsLogin() const
{
    return !user.trimmed().isEmpty() && security != Security::None;
}

// Uses the effective port, so port 0 and port 587 under StartTls share one password. Host names
// ignore case and are lowered; the user keeps its case.
QString Account::key() const
{
    return user.trimmed() + QLatin1Char('@') + host.trimmed().toLower() + QLatin1Char(':') +
           QString::number(effectivePort());
}

// These names are stored in the settings, so changing one would make saved accounts read back as
// StartTls.
QString securityName(Account::Security s)
{
    switch (s) {
    case Account::Security::None:
        return QStringLiteral("none");
    case Account::Security::StartTls:
        return QStringLiteral("starttls");
    case Account::Security::Tls:
        return QStringLiteral("tls");
    }
    return QStringLiteral("starttls");
}

// Case and outer blanks don't matter. Anything unknown or blank becomes StartTls, so a mistyped
// setting does not turn encryption off.
Account::Security securityFromName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("none"))
        return Account::Security::None;
    if (n == QLatin1String("tls"))
        return Account::Security::Tls;
    return Account::Security::StartTls;
}

Account loadAccount(const settings::SettingsManager& s)
{
    Account a;
    a.host = s.fetch(SettingsSection, QStringLiteral("Host")).trimmed();
    a.port = s.fetchInt(SettingsSection, QStringLiteral("Port"), 0);
    // A number that can't be a port, such as 70000, counts as not set, and the usual port applies.
    if (a.port < 0 || a.port > 65535)
        a.port = 0;
    a.security = securityFromName(s.fetch(SettingsSection, QStringLiteral("Security")));
    a.user = s.fetch(SettingsSection, QStringLiteral("User")).trimmed();
    return a;
}

void saveAccount(settings::SettingsManager& s, const Account& a)
{
    s.update(SettingsSection, QStringLiteral("Host"), a.host.trimmed());
    s.update(SettingsSection, QStringLiteral("Port"), a.port);
    s.update(SettingsSection, QStringLiteral("Security"), securityName(a.security));
    s.update(SettingsSection, QStringLiteral("User"), a.user.trimmed());
    s.flush();
}

namespace {
// The table may only be touched with the lock held; the three functions below take it for their
// whole run.
struct Passwords {
    std::mutex lock;
    QHash<QString, QString> byAccount;
};
Passwords& passwords()
{
    static Passwords p;
    return p;
}
} // namespace

// No value means that none was remembered; a remembered empty password comes back as an empty
// string.
std::optional<QString> rememberedPassword(const Account& a)
{
    Passwords& p = passwords();
    std::lock_guard g(p.lock);
    const auto it = p.byAccount.constFind(a.key());
    if (it == p.byAccount.constEnd())
        return std::nullopt;
    // Copied into the result while the lock is still held.
    return *it;
}

void rememberPassword(const Account& a, const QString& password)
{
    Passwords& p = passwords();
    std::lock_guard g(p.lock);
    p.byAccount.insert(a.key(), password);
}

void forgetPassword(const Account& a)
{
    Passwords& p = passwords();
    std::lock_guard g(p.lock);
    p.byAccount.remove(a.key());
}

} // namespace mail
