#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

namespace platform {
class World;
}

namespace settings {

// User options kept per user (the program's settings file), in sections of
// named entries. Every library keeps its options through the program's one
// manager; an entry that was never written gives the caller's default.
class SettingsManager {
public:
    static constexpr const char* DefaultSection = "Corvanta";

    // The settings file of the world.
    explicit SettingsManager(const platform::World& world);
    // Any INI file, such as the report-engine texts beside the program.
    explicit SettingsManager(const QString& iniFile);
    ~SettingsManager();

    QString fetch(const QString& section, const QString& entry, const QString& fallback = {}) const;
    int fetchInt(const QString& section, const QString& entry, int fallback = 0) const;
    bool has(const QString& section, const QString& entry) const;
    void update(const QString& section, const QString& entry, const QVariant& value);
    void remove(const QString& section, const QString& entry);
    // The entry names of a section, and the sections of the file, as stored.
    QStringList entries(const QString& section) const;
    QStringList sections() const;
    void removeSection(const QString& section);
    // Writes pending entries to the file.
    void flush();

    QString fileName() const;

private:
    static QString path(const QString& section, const QString& entry);
    static QString group(const QString& section);
    std::unique_ptr<QSettings> s_;
};

} // namespace settings
