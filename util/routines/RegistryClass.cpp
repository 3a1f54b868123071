/*
 * Offers registry-style keys and values on top of settings files: the current user's store can be
 * read and written, the machine-wide file only read. Calls that touch a key go through open, which
 * turns root and key into a Place (a store and a section), and then through opened, which reports
 * a failure. Only two levels exist, the program's key and the sections directly below it, and
 * values live in the sections. Failures travel in errno to ThrowError, which keeps them in LASTOP,
 * LASTKEYNAME and LASTERROR and shows a message unless QUIETMODE is set.
 */
#include "util/routines/RegistryClass.h"
#include "util/routines/StringClass.h"

#include "platform/errors/ErrorManager.h"
#include "platform/settings/Settings.h"
#include "platform/world/World.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cerrno>

namespace util {

namespace {

// Right-clipped, at most 254 characters: the size of a key or name buffer.
QString clipName(const QString& text)
{
    return files::clip(text).left(254);
}

// Value names compare as the registry compares them: without case and
// surrounding blanks, and with the separators the settings file cannot keep.
QString nameKey(const QString& name)
{
    QString n = name.trimmed().toUpper();
    return n.replace('/', '_').replace('\\', '_');
}

// Returns the name as the store spells it, which later store calls need; the first match wins, and
// an empty result means none. Wanted "font/size" finds "FONT_SIZE".
QString find(const QStringList& names, const QString& wanted)
{
    const QString key = nameKey(wanted);
    for (const QString& n : names)
        if (nameKey(n) == key)
            return n;
    return {};
}

} // namespace

// The outcome of open, used within one call. An empty section with error 0 is a success that
// callers must test for before touching entries; the store is not owned.
struct vsRegistryClass::Place {
    settings::SettingsManager* store = nullptr;
    QString section; // empty: the program's key itself, which holds sections only
    int error = 0;
    bool ok() const { return error == 0; }
};

vsRegistryClass::vsRegistryClass(platform::World& world, errors::ErrorManager& errors, const QString& systemFile)
    : world_(world), errors_(errors), systemFile_(systemFile)
{
    if (systemFile_.isEmpty())
        systemFile_ = QSettings(QSettings::IniFormat, QSettings::SystemScope, "DunmereSoftware", "Corvanta").fileName();
}

vsRegistryClass::~vsRegistryClass() = default;

void vsRegistryClass::Init(bool quietMode)
{
    QUIETMODE = quietMode;
    Q = std::make_unique<TRegValueQ>();
}

void vsRegistryClass::Kill()
{
    Q.reset();
}

settings::SettingsManager* vsRegistryClass::store(qint32 root)
{
    if (root == HKEY_CURRENT_USER) {
        if (!user_)
            user_ = std::make_unique<settings::SettingsManager>(world_);
        return user_.get();
    }
    if (root == HKEY_LOCAL_MACHINE) {
        // Checked on every call, so a file that appears later is picked up, and one that has
        // vanished counts as missing even after it was opened.
        if (!QFileInfo::exists(systemFile_))
            return nullptr;
        if (!system_)
            system_ = std::make_unique<settings::SettingsManager>(systemFile_);
        return system_.get();
    }
    return nullptr;
}

// Resolves a key without changing the store. With the program's key P, "P" gives an empty section,
// "P\Print" the section Print, and "P\Print\Fonts" ENOENT, as does a key outside P. A missing
// section is an error for reading; for writing its name is accepted, so callers that delete must
// check for themselves that something is there.
vsRegistryClass::Place vsRegistryClass::open(qint32 root, const QString& key, bool write)
{
    Place p;
    // The machine-wide settings are refused before their file is even looked for, so the error is
    // EACCES whether or not it exists.
    if (write && root == HKEY_LOCAL_MACHINE) {
        p.error = EACCES;
        return p;
    }
    p.store = store(root);
    if (!p.store) {
        p.error = ENOENT;
        return p;
    }
    const QString k = clipName(key);
    const QString program = QString::fromLatin1(ProgramKey);
    if (k.compare(program, Qt::CaseInsensitive) == 0)
        return p;
    if (!k.startsWith(program + '\\', Qt::CaseInsensitive)) {
        p.error = ENOENT;
        return p;
    }
    const QString rest = k.mid(program.size() + 1);
    if (rest.trimmed().isEmpty() || rest.contains('\\')) {
        p.error = ENOENT;
        return p;
    }
    p.section = find(p.store->sections(), rest);
    if (p.section.isEmpty()) {
        if (write)
            p.section = rest; // made by the first value written
        else
            p.error = ENOENT;
    }
    return p;
}

bool vsRegistryClass::opened(const Place& p, const QString& key)
{
    if (p.ok())
        return true;
    errno = p.error;
    ThrowError(key, QStringLiteral("opening"));
    return false;
}

// A key that does not open is reported and gives the fallback; a missing value gives the fallback
// without a report. A value that is present but empty comes back empty, not as the fallback.
QString vsRegistryClass::Fetch(qint32 root, const QString& key, const QString& valueName, const QString& fallback)
{
    const Place p = open(root, key, false);
    if (!opened(p, key))
        return files::clip(fallback);
    if (p.section.isEmpty())
        return files::clip(fallback);
    const QString name = find(p.store->entries(p.section), clipName(valueName));
    if (name.isEmpty())
        return files::clip(fallback);
    QString v = p.store->fetch(p.section, name);
    // Text ends at the first null character, as in a C string, before the 255-character limit is
    // applied.
    const qsizetype zero = v.indexOf(QChar(0));
    if (zero >= 0)
        v.truncate(zero);
    return files::clip(v.left(255));
}

QString vsRegistryClass::GetValue(const QString& key, const QString& valueName, const QString& fallback, qint32 root)
{
    return Fetch(root, key, valueName, fallback);
}

QString vsRegistryClass::GetValue(const QString& key, const QString& valueName, qint32 root)
{
    return Fetch(root, key, valueName);
}

void vsRegistryClass::Update(qint32 root, const QString& key, const QString& valueName, const QString& value)
{
    const Place p = open(root, key, true);
    if (!opened(p, key))
        return;
    const QString wanted = clipName(valueName);
    if (p.section.isEmpty() || wanted.trimmed().isEmpty()) {
        // The program's key holds sections only, and an entry needs a name.
        errno = EINVAL;
        ThrowError(valueName, QStringLiteral("setting"));
        return;
    }
    // Writing under the existing spelling replaces that entry; otherwise "Font" and "FONT" could
    // end up side by side.
    const QString existing = find(p.store->entries(p.section), wanted);
    p.store->update(p.section, existing.isEmpty() ? wanted : existing, files::clip(value).left(499));
    p.store->flush();
}

void vsRegistryClass::PutValue(const QString& key, const QString& valueName, const QString& value, qint32 root)
{
    Update(root, key, valueName, value);
}

// Splits at the last backslash: "P\Print" opens the parent P and removes the section Print. The
// parent has to be the program's key itself, so that key cannot be removed through here.
void vsRegistryClass::Remove(qint32 root, const QString& key)
{
    const QString k = files::clip(key);
    const qsizetype cut = k.lastIndexOf('\\');
    const QString parent = cut < 0 ? QString() : k.left(cut);
    const QString child = k.mid(cut + 1);
    const Place p = open(root, parent, true);
    if (!opened(p, key))
        return;
    const QString section = p.section.isEmpty() ? find(p.store->sections(), child) : QString();
    if (section.isEmpty()) {
        errno = ENOENT;
        ThrowError(key, QStringLiteral("deleting"));
        return;
    }
    p.store->removeSection(section);
    p.store->flush();
}

void vsRegistryClass::Remove(qint32 root, const QString& key, const QString& valueName)
{
    // A blank value name deletes the whole section with its values; the DeleteValue without a
    // value name relies on this.
    if (valueName.trimmed().isEmpty()) {
        Remove(root, key);
        return;
    }
    const Place p = open(root, key, true);
    if (!opened(p, key))
        return;
    // For a section that does not exist, open still succeeds here, so the empty search result is
    // what turns it into ENOENT.
    const QString name = p.section.isEmpty() ? QString() : find(p.store->entries(p.section), clipName(valueName));
    if (name.isEmpty()) {
        errno = ENOENT;
        ThrowError(valueName, QStringLiteral("deleting"));
        return;
    }
    p.store->remove(p.section, name);
    p.store->flush();
}

void vsRegistryClass::DeleteValue(const QString& key, const QString& valueName, qint32 root)
{
    Remove(root, key, valueName);
}

void vsRegistryClass::DeleteValue(const QString& key, qint32 root)
{
    Remove(root, key, QString());
}

void vsRegistryClass::LoadQ(TRegValueQ& list, qint32 root, const QString& key)
{
    // Cleared before opening, so a failed load leaves an empty list rather than the previous key's
    // values.
    list.clear();
    const Place p = open(root, key, false);
    if (!opened(p, key))
        return;
    if (p.section.isEmpty())
        return;
    for (const QString& name : p.store->entries(p.section))
        list.push_back({name.trimmed(), files::clip(p.store->fetch(p.section, name).left(255))});
    // Stable, so names that compare equal keep the order the store gave them.
    std::stable_sort(list.begin(), list.end(),
                     [](const TRegValue& a, const TRegValue& b) { return a.VALUENAME < b.VALUENAME; });
}

void vsRegistryClass::LoadSubKeyQ(TRegValueQ& list, qint32 root, const QString& key)
{
    list.clear();
    const Place p = open(root, key, false);
    if (!opened(p, key))
        return;
    if (!p.section.isEmpty())
        return; // a section has no keys below it
    // The first field holds the parent key and the second the section's name, unlike LoadQ, which
    // puts name and value there.
    for (const QString& section : p.store->sections())
        list.push_back({files::clip(key), files::clip(section)});
}

void vsRegistryClass::LoadQ(qint32 root, const QString& key)
{
    // Q exists only between Init and Kill; outside that span the call does nothing and reports
    // nothing.
    if (Q)
        LoadQ(*Q, root, key);
}

void vsRegistryClass::LoadSubKeyQ(qint32 root, const QString& key)
{
    if (Q)
        LoadSubKeyQ(*Q, root, key);
}

// Looks for words anywhere in the text, in either case. "USERS" needs its final S, so
// "HKEY_CURRENT_USER" passes it by and reaches the default, as does unrecognised text.
qint32 vsRegistryClass::StringToHKey(const QString& name)
{
    const QString n = name.toUpper();
    if (n.contains(QLatin1String("ROOT")))
        return HKEY_CLASSES_ROOT;
    if (n.contains(QLatin1String("LOCAL")) || n.contains(QLatin1String("MACHINE")))
        return HKEY_LOCAL_MACHINE;
    if (n.contains(QLatin1String("USERS")))
        return HKEY_USERS;
    return HKEY_CURRENT_USER;
}

void vsRegistryClass::ThrowError(const QString& keyName, const QString& operation)
{
    // Read first, because the string work below may allocate and change errno.
    const int error = errno;
    LASTOP = operation;
    LASTKEYNAME = keyName;
    LASTERROR = QString::number(error);
    // Quiet mode suppresses only the message; the LAST fields are already set for the caller to
    // inspect.
    if (!QUIETMODE && error != 0)
        errors_.show(QStringLiteral("Error ") + operation + ' ' + files::clip(keyName) + QStringLiteral(":|") +
                         LASTERROR,
                     QStringLiteral("Error"));
}

QString vsRegistryClass::GetRegUserName()
{
    return Fetch(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion"),
                 QStringLiteral("RegisteredOwner"));
}

QString vsRegistryClass::GetEmailRoot()
{
    // Answers empty without reading a store, so the LAST fields stay as they were; the four
    // getters below do the same.
    return {};
}

QString vsRegistryClass::GetEmailName()
{
    return {};
}

QString vsRegistryClass::GetEmailAddress()
{
    return {};
}

QString vsRegistryClass::GetEmailReplyToAddress()
{
    return {};
}

QString vsRegistryClass::GetEmailServer()
{
    return {};
}

} // namespace util
