/*
 * Each running program owns a row in _stations and raises its beat there; observe() compares the
 * beats with those it saw before and remembers, by this process's own clock, when each last
 * changed. others() and dead() observe first and judge by that memory, so a station is found dead
 * only after this object has watched it for the whole Silence. undoDeadStations takes the dead
 * ones, has undoDrafts call the canceller registered for each table, and forgets a station once
 * undoDrafts reports true. beat() and leave() do nothing until join() has succeeded.
 */
#include "data/Stations.h"

#include "data/Context.h"
#include "data/DraftCancellers.h"
#include "data/dictionary/Dictionary.h"
#include "platform/world/World.h"

#include <QCoreApplication>

#include <set>

namespace data {

namespace {
const char* CreateSql = "CREATE TABLE IF NOT EXISTS \"_stations\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " \"name\" TEXT NOT NULL DEFAULT '', \"pid\" INTEGER NOT NULL DEFAULT 0,"
                        " \"beat\" INTEGER NOT NULL DEFAULT 0)";

// Held as a part of the world, so registering, asking and undoing meet the same map as long as
// they work in the same world. The keys are table labels in lower case.
struct Cancellers {
    std::map<QString, DraftCanceller> byTable;
};
} // namespace

Stations::Stations(files::Connection& conn, Clock clock) : conn_(conn), clock_(std::move(clock))
{
    if (!clock_)
        clock_ = [] { return std::chrono::steady_clock::now(); };
}

std::int64_t Stations::join(const QString& name)
{
    if (conn_.exec(files::Store::Data, CreateSql) != SQLITE_OK)
        return 0;
    files::Statement s =
        conn_.prepare(files::Store::Data, "INSERT INTO \"_stations\" (\"name\", \"pid\", \"beat\") VALUES (?, ?, 0)");
    if (!s.valid())
        return 0;
    s.bindText(1, name.toStdString());
    s.bindInt(2, QCoreApplication::applicationPid());
    if (const int rc = s.step(); rc != SQLITE_DONE) {
        conn_.fail(files::Store::Data, rc);
        return 0;
    }
    // The row id belongs to the last insert on this connection, so it is read before anything else
    // can insert through it.
    self_ = sqlite3_last_insert_rowid(conn_.handle(files::Store::Data));
    return self_;
}

void Stations::beat()
{
    if (!self_)
        return;
    files::Statement s =
        conn_.prepare(files::Store::Data, "UPDATE \"_stations\" SET \"beat\" = \"beat\" + 1 WHERE \"id\" = ?");
    // A beat that could not be written is not reported; to the other stations it looks like
    // silence.
    if (s.valid()) {
        s.bindInt(1, self_);
        s.step();
    }
}

void Stations::leave()
{
    if (!self_)
        return;
    forget(self_);
    self_ = 0;
}

void Stations::forget(std::int64_t id)
{
    files::Statement s = conn_.prepare(files::Store::Data, "DELETE FROM \"_stations\" WHERE \"id\" = ?");
    if (s.valid()) {
        s.bindInt(1, id);
        s.step();
    }
    // What was observed of the station goes with its row; an entry left in unregistered_ would
    // make dead() name it again.
    seen_.erase(id);
    unregistered_.erase(id);
}

void Stations::observe()
{
    if (conn_.exec(files::Store::Data, CreateSql) != SQLITE_OK)
        return;
    const auto now = clock_();
    files::Statement s = conn_.prepare(files::Store::Data, "SELECT \"id\", \"beat\" FROM \"_stations\"");
    std::map<std::int64_t, std::int64_t> beats;
    while (s.valid() && s.step() == SQLITE_ROW)
        beats[sqlite3_column_int64(s.get(), 0)] = sqlite3_column_int64(s.get(), 1);
    s.reset();
    // Stations whose row has gone are dropped from memory, so seen_ holds no more than the table
    // does.
    for (auto it = seen_.begin(); it != seen_.end();)
        it = beats.count(it->first) ? std::next(it) : seen_.erase(it);
    for (const auto& [id, beat] : beats) {
        auto it = seen_.find(id);
        // A station met for the first time starts its silence now, whatever its beat says, as
        // nobody here knows when that beat was written.
        if (it == seen_.end())
            seen_[id] = {beat, now, false};
        else if (it->second.beat != beat)
            it->second = {beat, now, true};
    }
    // Each table's drafts by station come from a small index of their own.
    std::set<std::int64_t> drafting;
    for (const files::TableDesc* t : allTables()) {
        if (t->store() != files::Store::Data || conn_.storedVersion(*t) == 0)
            continue;
        files::Statement d = conn_.prepare(files::Store::Data, "SELECT DISTINCT \"_station\" FROM " + t->sqlName() +
                                                                   " WHERE \"_draft\" <> 0");
        while (d.valid() && d.step() == SQLITE_ROW)
            drafting.insert(sqlite3_column_int64(d.get(), 0));
    }
    // An entry lasts only while the station still has drafts and still has no row.
    for (auto it = unregistered_.begin(); it != unregistered_.end();)
        it = drafting.count(it->first) && !beats.count(it->first) ? std::next(it) : unregistered_.erase(it);
    // emplace leaves an existing entry alone, so the first sighting counts: drafts met at 100 s
    // and met again at 110 s keep 100, and are judged dead from 120 s.
    for (std::int64_t id : drafting)
        if (!beats.count(id) && id != self_)
            unregistered_.emplace(id, now);
}

std::vector<Stations::Other> Stations::others()
{
    observe();
    std::vector<Other> out;
    const auto now = clock_();
    files::Statement s =
        conn_.prepare(files::Store::Data, "SELECT \"id\", \"name\" FROM \"_stations\" ORDER BY \"id\"");
    while (s.valid() && s.step() == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(s.get(), 0);
        if (id == self_)
            continue;
        const auto it = seen_.find(id);
        // Dead only after a whole silence seen by us.
        const bool live = it == seen_.end() || now - it->second.since < Silence;
        out.push_back({id, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1))), live});
    }
    return out;
}

QStringList Stations::liveOthers()
{
    QStringList names;
    for (const Other& o : others())
        if (o.live)
            names << o.name;
    return names;
}

std::vector<std::int64_t> Stations::dead()
{
    std::vector<std::int64_t> ids;
    for (const Other& o : others())
        if (!o.live)
            ids.push_back(o.id);
    // Never registered, so never seen to beat: dead once its drafts stood a
    // whole silence. Only a registered station judges: the others see it.
    const auto now = clock_();
    for (const auto& [id, since] : unregistered_)
        if (self_ != 0 && now - since >= Silence)
            ids.push_back(id);
    return ids;
}

void registerDraftCanceller(const QString& table, DraftCanceller f)
{
    // Registering a table a second time replaces its routine.
    platform::World::current().part<Cancellers>().byTable[table.toLower()] = std::move(f);
}

bool hasDraftCanceller(const QString& table)
{
    return platform::World::current().part<Cancellers>().byTable.count(table.toLower()) != 0;
}

bool cancelDraftRecord(Context& ctx, files::FileManager& f, std::int64_t id,
                       const std::function<files::PostResult()>& undo,
                       const std::function<void(files::Posting&)>& names)
{
    files::Posting p(ctx.connection(), files::Posting::Reports::Silent);
    if (names)
        names(p);
    else
        p.writes(f);
    if (!p.begin())
        return false;
    // The record is read again inside the posting, so the decision rests on what is stored now. A
    // record already gone counts as cancelled; its status is taken before refuse() and end() are
    // called.
    if (f.tryReget(id) != files::Level::Benign) {
        const bool gone = f.status() == files::Status::RecordNotFound;
        p.refuse();
        p.end();
        return gone;
    }
    // A record that is no longer a draft is left as it is: undo() is not called and the posting
    // simply ends.
    if (f.buffer()._draft)
        p.check(undo());
    const files::PostResult r = p.end();
    return p.ok() && bool(r);
}

bool undoDrafts(platform::World& world, std::int64_t station)
{
    auto& cancellers = world.part<Cancellers>().byTable;
    Context ctx(world);
    // A clean-up in the background shows no message; what it could not undo stays for the next round.
    ctx.setErrors(nullptr);
    files::Connection& conn = ctx.connection();
    conn.setStation(station);
    bool clean = true;
    for (const files::TableDesc* t : allTables()) {
        if (t->store() != files::Store::Data || conn.storedVersion(*t) == 0)
            continue;
        // The ids are gathered first and the statement is closed with its block, so no read is
        // open on the table while the cancellers change it.
        std::vector<std::int64_t> ids;
        {
            files::Statement s = conn.prepare(files::Store::Data, "SELECT \"_id\" FROM " + t->sqlName() +
                                                                      " WHERE \"_draft\" <> 0 AND \"_station\" = ?");
            if (!s.valid())
                continue;
            s.bindInt(1, station);
            while (s.step() == SQLITE_ROW)
                ids.push_back(sqlite3_column_int64(s.get(), 0));
        }
        if (ids.empty())
            continue;
        auto it = cancellers.find(QString::fromStdString(t->label()).toLower());
        // Drafts without a routine stay, and clean turns false so that undoDeadStations keeps the
        // station for a later round.
        if (it == cancellers.end()) {
            clean = false;
            continue;
        }
        // The routine stands before the &&, so one draft that fails does not keep the rest from
        // being tried.
        for (std::int64_t id : ids)
            clean = it->second(ctx, id) && clean;
    }
    return clean;
}

void undoDeadStations(Stations& stations, platform::World& world)
{
    // dead() returns a list of its own, so forget() may change the maps while the loop runs.
    for (std::int64_t id : stations.dead())
        if (undoDrafts(world, id))
            stations.forget(id);
}

} // namespace data
