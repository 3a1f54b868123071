#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace platform {
class World;
}
namespace errors {
class ErrorManager;
}
namespace settings {
class SettingsManager;
}

namespace util {

struct TRegValue {
    QString VALUENAME;
    QString VALUE;
};
using TRegValueQ = std::vector<TRegValue>;

// Keys and values in the program's settings stores. The current user's key
// "Software\DunmereSoftware" is the user's settings file and each section of it
// is a key below it ("Software\DunmereSoftware\Corvanta" is the section
// "Corvanta"); the local machine's is the system-wide file of the same name,
// read only. Other keys and roots have no store: they fail as a missing key.
class vsRegistryClass {
public:
    static constexpr qint32 HKEY_CLASSES_ROOT = qint32(0x80000000u);
    static constexpr qint32 HKEY_CURRENT_USER = qint32(0x80000001u);
    static constexpr qint32 HKEY_LOCAL_MACHINE = qint32(0x80000002u);
    static constexpr qint32 HKEY_USERS = qint32(0x80000003u);
    static constexpr const char* ProgramKey = "Software\\DunmereSoftware";

    // systemFile: the local machine's store; empty for the system-wide file.
    vsRegistryClass(platform::World& world, errors::ErrorManager& errors, const QString& systemFile = {});
    virtual ~vsRegistryClass();

    bool QUIETMODE = false;
    QString LASTOP;
    QString LASTERROR;
    QString LASTKEYNAME;
    std::unique_ptr<TRegValueQ> Q;

    void Init(bool quietMode);
    void Kill();

    QString Fetch(qint32 root, const QString& key, const QString& valueName, const QString& fallback = {});
    QString GetValue(const QString& key, const QString& valueName, const QString& fallback, qint32 root);
    QString GetValue(const QString& key, const QString& valueName, qint32 root);
    void Update(qint32 root, const QString& key, const QString& valueName, const QString& value);
    void PutValue(const QString& key, const QString& valueName, const QString& value, qint32 root);
    void Remove(qint32 root, const QString& key);
    void Remove(qint32 root, const QString& key, const QString& valueName);
    void DeleteValue(const QString& key, const QString& valueName, qint32 root);
    void DeleteValue(const QString& key, qint32 root);
    void LoadQ(TRegValueQ& list, qint32 root, const QString& key);
    void LoadSubKeyQ(TRegValueQ& list, qint32 root, const QString& key);
    void LoadQ(qint32 root, const QString& key);
    void LoadSubKeyQ(qint32 root, const QString& key);

    static qint32 StringToHKey(const QString& name);
    // There is no server edition: always 0.
    int IsServer() const { return 0; }

    // Records the failure with the thread's errno; shows it unless quiet or 0.
    virtual void ThrowError(const QString& keyName, const QString& operation);
    virtual QString GetRegUserName();
    // There are no mail accounts in the stores: all blank.
    virtual QString GetEmailRoot();
    virtual QString GetEmailName();
    virtual QString GetEmailAddress();
    virtual QString GetEmailReplyToAddress();
    virtual QString GetEmailServer();

private:
    struct Place;
    Place open(qint32 root, const QString& key, bool write);
    // False, with the failure recorded, when the key could not be opened.
    bool opened(const Place& p, const QString& key);
    settings::SettingsManager* store(qint32 root);

    platform::World& world_;
    errors::ErrorManager& errors_;
    QString systemFile_;
    std::unique_ptr<settings::SettingsManager> user_;
    std::unique_ptr<settings::SettingsManager> system_;
};

} // namespace util
