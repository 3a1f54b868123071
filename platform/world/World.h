#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

class QProcessEnvironment;
class QSettings;

namespace platform {

// What the process owns: its folders, its settings file, "today", the
// process-wide globals of the libraries above and their once-only flags.
// main() makes one after QApplication exists; every test makes its own.
class World {
public:
    struct Options {
        QString workingFolder;   // the program's ".\"
        QString dataFolder;      // shared by all stations; empty: <working folder>/data
        QString settingsFile;    // empty: the user's settings file of the organisation
        std::optional<std::int32_t> today;  // a fixed standard date, for tests
    };

    // CORVANTA_HOME (else $XDG_DATA_HOME/corvanta, that is ~/.local/share/corvanta)
    // and CORVANTA_DATA (else <home>/data).
    static Options fromEnvironment();

    explicit World(Options options);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of this process; there is exactly one while the program runs.
    static World& current();
    static World* currentOrNull();

    const QString& workingFolder() const { return working_; }
    const QString& dataFolder() const { return data_; }
    const QString& settingsFile() const { return settings_; }

    // Paths always come from here, joined with '/'.
    QString workPath(const QString& relative) const;
    QString dataPath(const QString& relative) const;

    // The environment of a program this one starts: this world's folders in
    // CORVANTA_HOME and CORVANTA_DATA, so that it works on the same books.
    QProcessEnvironment programEnvironment() const;

    // A settings object on this world's file (INI format).
    std::unique_ptr<QSettings> openSettings() const;

    // Today's standard date (day 4 = 1 January 1801).
    std::int32_t today() const;
    void setToday(std::optional<std::int32_t> day) { today_ = day; }

    // This running program's number among the stations sharing the data
    // folder (0 until it has registered); drafts carry it.
    std::int64_t station() const { return station_; }
    void setStation(std::int64_t s) { station_ = s; }
    // While a station that could not register yet waits to, it writes nothing
    // to the shared data: the others could never see it die and undo its drafts.
    bool stationWaiting() const { return stationWaiting_; }
    void setStationWaiting(bool on) { stationWaiting_ = on; }

    // True the first time a flag is taken in this world, false after.
    bool once(const std::string& flag);
    bool isDone(const std::string& flag) const { return flags_.count(flag) != 0; }
    void clearFlag(const std::string& flag) { flags_.erase(flag); }

    // Work to do when the world ends, before any part is destroyed (last added
    // runs first): windows close while everything they use still exists.
    void onEnd(std::function<void()> f) { endings_.push_back(std::move(f)); }

    // Process-wide state of a higher library (the data library's globals),
    // made on first use and destroyed with the world.
    template <class T>
    T& part()
    {
        // A report's data pass runs on a worker and may reach a part first.
        std::lock_guard lock(partsMutex_);
        auto& slot = parts_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }

private:
    QString working_;
    QString data_;
    QString settings_;
    std::optional<std::int32_t> today_;
    // A report's worker reads them while the program registers.
    std::atomic<std::int64_t> station_ = 0;
    std::atomic<bool> stationWaiting_ = false;
    std::set<std::string> flags_;
    std::vector<std::function<void()>> endings_;
    std::recursive_mutex partsMutex_;  // a part's constructor may ask for another part
    std::map<std::type_index, std::shared_ptr<void>> parts_;
};

} // namespace platform
