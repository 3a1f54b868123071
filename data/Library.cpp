#include "data/Library.h"

#include "data/Context.h"
#include "data/Exclusive.h"
#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/upgrade/Upgrade.h"
#include "platform/world/Install.h"
#include "platform/world/StationWait.h"
#include "platform/world/World.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QSysInfo>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace data {

namespace {
// The order in which the tables are registered with the upgrade kit, and the
// fields whose names changed, registered right after their table.
const char* const RegistrationOrder[] = {
    "Account",  "Category", "ChckBook", "Credit",         "Crscription", "Customer", "Description", "Finance",
    "ImpExp",   "Invoice",  "Memos",    "PurDescription", "PurOrder",    "Referer",  "SCategory",   "Salesman",
    "SerialNo", "SetRep",   "SetUp",    "Shipping",       "Special",     "Stock",    "Ststrend",    "TagFilePos_",
    "TagFile_", "TagSet_",  "TempFile", "TotalInv",       "VenFin",      "Vendor",
};
const std::pair<const char*, std::pair<const char*, const char*>> RenamedFields[] = {
    {"Customer", {"CUS:ShippingMethod", "Cus:DisplayShipping"}},
    {"SetUp", {"SET:ShippingMethod", "Set:DisplayShipping"}},
    {"Vendor", {"VEN:ShippingMethod", "Ven:DisplayShipping"}},
};

// What the data folder holds: new books (no database, or one without its
// setup record), books ready to use, or a database that exists but cannot be
// opened or read (disk full, a write held by another station, a path that
// runs through a file). Only new books may be given to the first-run program.
enum class Books { New, Ready, Unreadable };

Books booksIn(files::Connection& conn, QString& why)
{
    const QString file = conn.path(files::Store::Data);
    // Missing is new; a path that cannot be looked at (one running through a file) is not.
    struct stat info;
    const bool exists = ::stat(QFile::encodeName(file).constData(), &info) == 0;
    if (!exists && errno != ENOENT) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return Books::Unreadable;
    }
    if (!conn.handle(files::Store::Data)) {
        // A folder not made yet is made by the first run; anything else is no new folder.
        if (!exists && !QFileInfo::exists(QFileInfo(file).absolutePath()))
            return Books::New;
        why = QString::fromStdString(conn.lastError());
        return Books::Unreadable;
    }
    auto failed = [&](int rc) {
        why = QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(" (") +
              QString::fromUtf8(sqlite3_errmsg(conn.handle(files::Store::Data))) + QStringLiteral(")");
        return Books::Unreadable;
    };
    files::Statement t =
        conn.prepare(files::Store::Data, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'SetUp'");
    if (!t.valid()) {
        why = QString::fromStdString(conn.lastError());
        return Books::Unreadable;
    }
    if (const int rc = t.step(); rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? Books::New : failed(rc);
    t.reset();
    files::Statement s = conn.prepare(files::Store::Data, "SELECT 1 FROM \"SetUp\" WHERE \"RECORDNO\" = 1");
    if (!s.valid()) {
        why = QString::fromStdString(conn.lastError());
        return Books::Unreadable;
    }
    const int rc = s.step();
    return rc == SQLITE_ROW ? Books::Ready : rc == SQLITE_DONE ? Books::New : failed(rc);
}
} // namespace

void registerWithUpgradeKit(platform::World& world, const std::vector<std::string>& leaveOut)
{
    if (!world.once("data.upgradekit"))
        return;
    upgrade::ds_SetUPGPath(world.dataFolder(), 0);
    upgrade::ds_SetOption("BadFile", 0);
    upgrade::ds_AddDriver("rkd", 1);
    upgrade::ds_IgnoreDriver("AllFiles", 1);
    upgrade::ds_SetOption("SPCreate", 1);
    for (const char* label : RegistrationOrder) {
        if (std::find(leaveOut.begin(), leaveOut.end(), label) != leaveOut.end())
            continue;
        const files::TableDesc* t = tableByLabel(label);
        upgrade::ds_UsingFile(QString::fromStdString(t->prefix()), *t, t->version());
        for (const auto& [table, names] : RenamedFields)
            if (std::string_view(table) == label)
                upgrade::ds_AlternateFieldName(names.first, names.second);
    }
}

Library::Library() = default;

Library::~Library()
{
    if (stations_)
        stations_->leave();
}

Library& Library::get()
{
    return platform::World::current().part<Library>();
}

void Library::adopt(errors::ErrorManager* e, settings::SettingsManager* s)
{
    if (e)
        errors_ = e;
    if (s)
        settings_ = s;
}

QString Library::openProgram()
{
    const QString env = qEnvironmentVariable("CORVANTA_OPEN");
    if (!env.isEmpty())
        return env;
    return platform::companionProgram(QStringLiteral("open"));
}

bool Library::firstRun(files::Connection& conn)
{
    QString why;
    switch (booksIn(conn, why)) {
    case Books::Ready:
        return true;
    case Books::Unreadable:
        stopReason_ = QStringLiteral("The data files (%1) cannot be opened: %2|The program stops; nothing was changed.")
                          .arg(conn.path(files::Store::Data), why);
        errors_->show(stopReason_, errors::caption::Whoops, errors::Icon::Hand);
        return false;
    case Books::New:
        break;
    }
    neededFirstRun_ = true;
    // Wait for it: the program's own tables must not be made beside the first run's.
    const QString program = openProgram();
    if (!QFileInfo(program).isExecutable()) {
        firstRunNote_ = QStringLiteral("The program that creates the data files (%1) is missing; "
                                       "the tables will be created empty as they are first used.")
                            .arg(program);
        errors_->show(firstRunNote_, errors::caption::ExcuseMe);
        return true;
    }
    QProcess p;
    // A working folder named but not made yet is made, as the data folder is.
    const QString working = platform::World::current().workingFolder();
    QDir().mkpath(working);
    p.setWorkingDirectory(working);
    p.setProcessEnvironment(platform::World::current().programEnvironment());
    p.start(program, {});
    if (!p.waitForStarted() || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QString why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (why.isEmpty())
            why = p.error() == QProcess::UnknownError ? QStringLiteral("it ended with code %1").arg(p.exitCode())
                                                      : p.errorString();
        firstRunNote_ = QStringLiteral("Creating the data files did not finish (%1): %2").arg(program, why);
        errors_->show(firstRunNote_, errors::caption::ExcuseMe);
        return true;
    }
    firstRunNote_ = QStringLiteral("The data files were created.");
    return true;
}

void Library::start()
{
    if (started_)
        return;
    started_ = true;
    platform::World& world = platform::World::current();
    ownSettings_ = std::make_unique<settings::SettingsManager>(world);
    if (!settings_)
        settings_ = ownSettings_.get();
    GLO() = Globals{};
    GLO().MAPI_AVAILABLE = 1;

    conn_ = std::make_unique<files::Connection>(world);
    // Work that needs the folder to itself is under way: this station stays out of its way.
    if (const QString holder = ExclusiveWork::holder(*conn_); !holder.isEmpty()) {
        stopReason_ = ExclusiveWork::takenText(holder);
        errors_->show(stopReason_, errors::caption::ExcuseMe, errors::Icon::Hand);
        return;
    }
    if (world.once("data.startup")) {
        if (!firstRun(*conn_))
            return;
        accesskit::ds_SetPath(world.dataFolder());
        accesskit::ds_SetLogo(QString());
        registerWithUpgradeKit(world);
        if (conn_->handle(files::Store::Data)) {
            upgrade::Result r = upgrade::ds_UpGradeFileEx(*conn_);
            if (r.status != files::Status::Ok)
                errors_->show(QStringLiteral("The data files could not be brought up to date: %1|A copy was kept in %2")
                                  .arg(QString::fromStdString(r.error), r.snapshot),
                              errors::caption::Whoops);
        }
    }
    accesskit::ds_CreSec(*conn_);
    GLO().AppNameDesc = "dunmeresoftware";
    accesskit::ds_SetDefaultFont({QStringLiteral("Arial"), 8, 700});

    useDataContexts(world);
    startStation(*conn_);
}

void Library::startStation(files::Connection& conn)
{
    stations_ = std::make_unique<Stations>(conn);
    // A lock ends by itself and the status bar says so; anything else the operator must hear of.
    if (const QString why = registerStation(conn); !why.isEmpty() && conn.lastStatus() != files::Status::Locked)
        errors_->show(QStringLiteral("This station could not register in the data folder: %1.").arg(why),
                      errors::caption::Whoops);
    if (QCoreApplication::instance()) {
        beat_ = std::make_unique<QTimer>();
        QObject::connect(beat_.get(), &QTimer::timeout, [this] { tick(); });
        beat_->start(5000);
    }
}

void Library::leaveStation()
{
    beat_.reset();
    if (stations_)
        stations_->leave();
    platform::World::current().setStation(0);
    conn_.reset();
}

void Library::rejoinStation()
{
    if (conn_ || !started_)
        return;
    conn_ = std::make_unique<files::Connection>(platform::World::current());
    startStation(*conn_);
}

QString Library::registerStation(files::Connection& conn)
{
    platform::World& world = platform::World::current();
    const std::int64_t id = conn.handle(files::Store::Data) ? stations_->join(QSysInfo::machineHostName()) : 0;
    const QString before = stationWaiting_;
    QString why;
    if (id == 0) {
        why = QString::fromStdString(conn.lastError());
        if (why.endsWith('.'))
            why.chop(1);
        stationWaiting_ = QStringLiteral("This station waits to register in the data folder: %1.").arg(why);
        platform::setStationWaitCause(world, why.toStdString(), conn.lastCode());
        world.setStationWaiting(true);
    } else {
        stationWaiting_.clear();
        world.setStation(id);
        world.setStationWaiting(false);
        platform::setStationWaitCause(world, {}, 0);
        conn.setStation(id);
        stations_->observe();
    }
    if (stationWaiting_ != before)
        for (const auto& listener : stationListeners_)
            listener();
    return why;
}

void Library::tick()
{
    if (!stations_->self()) {
        // Tried again with each beat, briefly: the program stays responsive meanwhile.
        const int waits = conn_->busyTimeout();
        conn_->setBusyTimeout(std::min(waits, 1000));
        registerStation(*conn_);
        conn_->setBusyTimeout(waits);
        return;
    }
    stations_->beat();
    stations_->observe();
    // Once other stations have been watched long enough, undo what dead ones left.
    if (++ticks_ % 6 == 0)
        undoDeadStations(*stations_, platform::World::current());
}

} // namespace data

namespace ROUTINES {

void INIT(errors::ErrorManager* errorManager, settings::SettingsManager* settingsManager)
{
    data::Library& lib = data::Library::get();
    if (lib.initDone)
        return;
    lib.initDone = true;
    lib.adopt(errorManager, settingsManager);
    ST::InitTagging();
}

void KILL()
{
    data::Library& lib = data::Library::get();
    lib.killDone = true;
}

} // namespace ROUTINES
