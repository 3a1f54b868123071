#pragma once

#include "data/Stations.h"
#include "platform/errors/ErrorManager.h"
#include "platform/settings/Settings.h"

#include <QString>
#include <QTimer>

#include <string>

#include <functional>
#include <memory>
#include <vector>

namespace data {

// The data library's process-wide state: the error and settings managers all
// its code reports and keeps options through, its once-only flags and its
// station. Kept in the world; the program starts it after QApplication exists.
class Library {
public:
    Library();
    ~Library();
    static Library& get();

    // The start-up: clears the globals, checks for a missing setup record and
    // runs the first-run program, registers the tables with the upgrade kit and
    // brings them up to date, prepares the access kit, registers the context
    // factory and the station. Runs once per process.
    void start();
    bool started() const { return started_; }

    errors::ErrorManager* errors() const { return errors_; }
    settings::SettingsManager* settings() const { return settings_; }
    void adopt(errors::ErrorManager* e, settings::SettingsManager* s);

    Stations* stations() const { return stations_.get(); }
    // What the status bar says while this station waits to register in the
    // data folder ("" once it has); the listeners hear of each change.
    const QString& stationWaiting() const { return stationWaiting_; }
    void onStationState(std::function<void()> listener) { stationListeners_.push_back(std::move(listener)); }
    // What the start-up said about the first-run program ("" when it was not needed).
    const QString& firstRunNote() const { return firstRunNote_; }
    // Whether the start-up found the data folder new (no setup record).
    bool neededFirstRun() const { return neededFirstRun_; }
    // Why the start-up stopped: the database exists but could not be opened
    // or read ("" when it went on). The program must not go on then.
    const QString& stopReason() const { return stopReason_; }
    // Offered the books' file and the cause when the database finds it
    // damaged, before the start stops: true when the books were put right
    // (restored or repaired) and the start goes on. The handler opens the
    // file itself; the start holds it closed meanwhile.
    using DamageHandler = std::function<bool(const QString& file, const QString& cause)>;
    void onDamagedBooks(DamageHandler h) { damageHandler_ = std::move(h); }

    // Leaves the stations table and closes the station's own connection, so
    // that exclusive work of another program can take the folder; rejoin
    // registers again afterwards.
    void leaveStation();
    void rejoinStation();

    // The program that creates the data files: CORVANTA_OPEN, else beside this program.
    static QString openProgram();

    bool initDone = false;
    bool killDone = false;

private:
    // False when the start-up must stop (see stopReason).
    bool firstRun(files::Connection& conn);
    void startStation(files::Connection& conn);
    // Registers the station; when it could not, it waits and this says why.
    QString registerStation(files::Connection& conn);
    void tick();

    bool started_ = false;
    errors::ErrorManager own_;
    std::unique_ptr<settings::SettingsManager> ownSettings_;
    errors::ErrorManager* errors_ = &own_;
    settings::SettingsManager* settings_ = nullptr;
    std::unique_ptr<files::Connection> conn_; // the station's own bookkeeping
    std::unique_ptr<Stations> stations_;
    std::unique_ptr<QTimer> beat_;
    int ticks_ = 0;
    QString stationWaiting_;
    std::vector<std::function<void()>> stationListeners_;
    QString firstRunNote_;
    bool neededFirstRun_ = false;
    QString stopReason_;
    DamageHandler damageHandler_;
};

// Registers the tables with the upgrade kit, in its order, with the fields
// whose names changed; the labels of `leaveOut` are not registered. Once per process.
void registerWithUpgradeKit(platform::World& world, const std::vector<std::string>& leaveOut = {});

} // namespace data

// The library's entry points, as the other libraries and the program call them.
namespace ROUTINES {
// Hands over the program's managers (either may be null); runs once per process.
void INIT(errors::ErrorManager* errorManager, settings::SettingsManager* settingsManager);
// Marks the library's end; runs once per process.
void KILL();
} // namespace ROUTINES
