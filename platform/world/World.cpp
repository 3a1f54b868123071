/*
 * Settles the process's folders, settings file and date source at construction and publishes the
 * one World through an atomic pointer that current() reads. Relative paths are joined to the
 * working or data folder by one helper. The destructor runs the endings, then drops the parts, and
 * only then clears the pointer, so that both can still reach the current World.
 */
#include "platform/world/World.h"

#include "platform/picture/Date.h"

#include <QDate>
#include <QDir>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
std::atomic<World*> g_current{nullptr};

QString cleanJoin(const QString& folder, const QString& relative)
{
    QString rel = relative;
    rel.replace('\\', '/');
    while (rel.startsWith("./"))
        rel.remove(0, 2);
    if (rel.isEmpty())
        return folder;
    return QDir::cleanPath(folder + '/' + rel);
}
} // namespace

World::Options World::fromEnvironment()
{
    Options o;
    const QString home = qEnvironmentVariable("CORVANTA_HOME");
    // A program started from the desktop's menu has no folder of its own to work in.
    o.workingFolder =
        home.isEmpty()
            ? QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("corvanta")
            : QDir(home).absolutePath();
    const QString data = qEnvironmentVariable("CORVANTA_DATA");
    if (!data.isEmpty())
        o.dataFolder = QDir(data).absolutePath();
    return o;
}

World::World(Options options)
    : working_(QDir::cleanPath(QDir(options.workingFolder.isEmpty() ? QDir::currentPath()
                                                                     : options.workingFolder)
                                   .absolutePath())),
      data_(options.dataFolder.isEmpty() ? cleanJoin(working_, "data")
                                         : QDir::cleanPath(QDir(options.dataFolder).absolutePath())),
      settings_(options.settingsFile),
      today_(options.today)
{
    if (settings_.isEmpty()) {
        QSettings user(QSettings::IniFormat, QSettings::UserScope, "DunmereSoftware", "Corvanta");
        settings_ = user.fileName();
    }
    World* expected = nullptr;
    // The exchange succeeds only while no World is registered, so two threads cannot both register
    // one.
    if (!g_current.compare_exchange_strong(expected, this)) {
        std::fprintf(stderr, "A second world was made while one exists.\n");
        std::abort();
    }
}

World::~World()
{
    while (!endings_.empty()) {
        // Taken off the list before it runs, so an ending may add another, which the loop then
        // runs too.
        auto f = std::move(endings_.back());
        endings_.pop_back();
        f();
    }
    // Cleared here and not left to the member destructors, which run after the pointer is gone.
    parts_.clear();
    World* self = this;
    g_current.compare_exchange_strong(self, nullptr);
}

World& World::current()
{
    World* w = g_current.load();
    if (!w) {
        std::fprintf(stderr, "No world has been made for this process.\n");
        std::abort();
    }
    return *w;
}

World* World::currentOrNull() { return g_current.load(); }

QString World::workPath(const QString& relative) const { return cleanJoin(working_, relative); }

QString World::dataPath(const QString& relative) const { return cleanJoin(data_, relative); }

QProcessEnvironment World::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These replace any inherited values, so the started program gets the folders in use here even
    // if they came from Options.
    env.insert(QStringLiteral("CORVANTA_HOME"), working_);
    env.insert(QStringLiteral("CORVANTA_DATA"), data_);
    return env;
}

std::unique_ptr<QSettings> World::openSettings() const
{
    return std::make_unique<QSettings>(settings_, QSettings::IniFormat);
}

std::int32_t World::today() const
{
    if (today_)
        return *today_;
    // Read afresh at each call, so a program left running past midnight moves to the new day.
    return picture::fromQDate(QDate::currentDate());
}

bool World::once(const std::string& flag) { return flags_.insert(flag).second; }

} // namespace platform
