#pragma once

#include <QString>

#include <optional>

namespace settings {
class SettingsManager;
}

namespace mail {

// The mail layer's server account, kept as user options. The password is not
// part of it: it is asked once per run and held in memory only.
struct Account {
    enum class Security { None, StartTls, Tls };
    QString host; // blank: every message goes to the desktop client
    int port = 0; // 0: the usual port of the security
    Security security = Security::StartTls;
    QString user; // blank: no login

    int effectivePort() const;
    // A login is made only over an encrypted connection, so the password never
    // crosses the network in the clear.
    bool needsLogin() const;
    // Identifies the account for the password held in memory.
    QString key() const;
};

inline constexpr const char* SettingsSection = "Mail";

Account loadAccount(const settings::SettingsManager& s);
void saveAccount(settings::SettingsManager& s, const Account& a);

QString securityName(Account::Security s);
Account::Security securityFromName(const QString& name);

// The password of this run, per account; nothing is written anywhere.
std::optional<QString> rememberedPassword(const Account& a);
void rememberPassword(const Account& a, const QString& password);
// After a refused login, so the next send asks again.
void forgetPassword(const Account& a);

} // namespace mail
