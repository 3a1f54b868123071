/*
 * Keeps options as text in a QSettings store, which is either the one the world opens or a named
 * INI file. Reads, writes and removals first turn section and entry names into one cleaned key, so
 * a value is found again under the same spelling it was written with. The store stays at its root
 * group between calls, which the key building relies on.
 */
#include "platform/settings/Settings.h"

#include "platform/world/World.h"

#include <QSettings>

namespace settings {

SettingsManager::SettingsManager(const platform::World& world) : s_(world.openSettings()) {}

SettingsManager::SettingsManager(const QString& iniFile)
    : s_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

SettingsManager::~SettingsManager() = default;

QString SettingsManager::group(const QString& section)
{
    // QSettings reads "/" and "\" as group separators: keep names whole.
    QString s = section.isEmpty() ? QString::fromLatin1(DefaultSection) : section;
    // "A/B" becomes "A_B", so both spellings name the same section.
    return s.replace('/', '_').replace('\\', '_');
}

QString SettingsManager::path(const QString& section, const QString& entry)
{
    QString e = entry;
    e.replace('/', '_').replace('\\', '_');
    return group(section) + '/' + e;
}

QString SettingsManager::fetch(const QString& section, const QString& entry, const QString& fallback) const
{
    const QVariant v = s_->value(path(section, entry), fallback);
    // An INI value with commas in it comes back as a list; it was one text.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

int SettingsManager::fetchInt(const QString& section, const QString& entry, int fallback) const
{
    bool ok = false;
    // Goes through text, so " 12 " gives 12, while a missing entry, "" or "12.5" gives the
    // fallback.
    int v = s_->value(path(section, entry)).toString().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

bool SettingsManager::has(const QString& section, const QString& entry) const
{
    return s_->contains(path(section, entry));
}

void SettingsManager::update(const QString& section, const QString& entry, const QVariant& value)
{
    // Stored as text whatever the type: true is kept as "true", which fetchInt() cannot read as a
    // number.
    s_->setValue(path(section, entry), value.toString());
}

void SettingsManager::remove(const QString& section, const QString& entry)
{
    s_->remove(path(section, entry));
}

QStringList SettingsManager::entries(const QString& section) const
{
    s_->beginGroup(group(section));
    QStringList names = s_->childKeys();
    // Must pair with beginGroup(), or every later key would be looked up inside this section.
    s_->endGroup();
    return names;
}

QStringList SettingsManager::sections() const
{
    return s_->childGroups();
}

void SettingsManager::removeSection(const QString& section)
{
    // An empty name has become the default section by now; QSettings would take an empty key as
    // everything.
    s_->remove(group(section));
}

void SettingsManager::flush()
{
    s_->sync();
}

QString SettingsManager::fileName() const
{
    return s_->fileName();
}

} // namespace settings
