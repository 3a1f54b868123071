/*
 * Claims the data folder for one program through a single-row table, _exclusive, in the data
 * database. claim() clears a dead mark by way of holder(), inserts its own, then polls the other
 * stations until none is live or the silence has run out. The holder must keep calling beat()
 * while it works, because other machines judge the mark only by whether its beat moves. release()
 * deletes the row, and the destructor calls it too.
 */
#include "data/Exclusive.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

#include <signal.h>

#include <cerrno>
#include <thread>

namespace data {

namespace {

// The primary key with its CHECK allows one row at most, so of two programs inserting at once only
// one succeeds; claim() relies on this.
const char* CreateSql = "CREATE TABLE IF NOT EXISTS \"_exclusive\" (\"id\" INTEGER PRIMARY KEY CHECK (\"id\" = 1),"
                        " \"name\" TEXT NOT NULL DEFAULT '', \"host\" TEXT NOT NULL DEFAULT '',"
                        " \"pid\" INTEGER NOT NULL DEFAULT 0, \"beat\" INTEGER NOT NULL DEFAULT 0)";

constexpr std::chrono::milliseconds Look{1000};

struct Mark {
    bool present = false;
    QString name;
    QString host;
    std::int64_t pid = 0;
    // A counter, not a time: readers only compare it for change, so the clocks of two machines
    // need not agree.
    std::int64_t beat = 0;
};

// False when the mark could not be read (then it counts as present: a folder
// whose state is unknown is not taken for free).
bool readMark(files::Connection& conn, Mark& m)
{
    m = Mark{};
    // The table is looked up first because selecting from a missing one would fail to prepare, and
    // a folder never claimed would then seem unreadable instead of free.
    files::Statement t =
        conn.prepare(files::Store::Data, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '_exclusive'");
    if (!t.valid())
        return false;
    const int found = t.step();
    t.reset();
    if (found == SQLITE_DONE)
        return true;
    if (found != SQLITE_ROW)
        return false;
    files::Statement s = conn.prepare(files::Store::Data,
                                      "SELECT \"name\", \"host\", \"pid\", \"beat\" FROM \"_exclusive\" WHERE \"id\" = 1");
    if (!s.valid())
        return false;
    const int rc = s.step();
    if (rc == SQLITE_ROW) {
        m.present = true;
        m.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        m.host = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)));
        m.pid = sqlite3_column_int64(s.get(), 2);
        m.beat = sqlite3_column_int64(s.get(), 3);
    }
    s.reset();
    // No row is a good answer too: true is returned with present still false.
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Removes the mark only as it was seen, so a holder that beat meanwhile keeps it.
void removeDead(files::Connection& conn, const Mark& m)
{
    files::Statement s = conn.prepare(
        files::Store::Data, "DELETE FROM \"_exclusive\" WHERE \"id\" = 1 AND \"pid\" = ? AND \"beat\" = ? AND \"host\" = ?");
    if (!s.valid())
        return;
    s.bindInt(1, m.pid);
    s.bindInt(2, m.beat);
    s.bindText(3, m.host.toStdString());
    s.step();
}

bool processGone(std::int64_t pid)
{
    // Signal 0 delivers nothing and only tests for the process. A process of another user gives
    // EPERM, not ESRCH, and so counts as running. Zero and negative numbers are caught first,
    // since kill would take them for process groups.
    return pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}

Stations::Clock orNow(Stations::Clock c)
{
    return c ? c : [] { return std::chrono::steady_clock::now(); };
}

ExclusiveWork::Wait orSleep(ExclusiveWork::Wait w)
{
    return w ? w : [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
}

} // namespace

// The connection and the stations are kept by reference and must outlive this object, whose
// destructor still runs SQL.
ExclusiveWork::ExclusiveWork(files::Connection& conn, Stations& stations, QString holder, Stations::Clock clock,
                             Wait wait)
    : conn_(conn), stations_(stations), name_(std::move(holder)), clock_(orNow(std::move(clock))),
      wait_(orSleep(std::move(wait)))
{
}

ExclusiveWork::~ExclusiveWork()
{
    release();
}

QString ExclusiveWork::refusal() const
{
    if (!error_.isEmpty())
        return QStringLiteral("The data folder could not be taken for this work: %1").arg(error_);
    return QStringLiteral("Other stations are using the data files: %1.|Close the program there and try again.")
        .arg(others_.join(QStringLiteral(", ")));
}

QString ExclusiveWork::takenText(const QString& holder)
{
    return QStringLiteral("The data files are in use by %1, which needs them to itself.|"
                          "Start the program again once that work has ended.")
        .arg(holder);
}

ExclusiveWork::Outcome ExclusiveWork::claim()
{
    others_.clear();
    error_.clear();
    // Without this early return a second claim would find its own live mark through holder() and
    // be refused by its own name.
    if (held_)
        return Outcome::Taken;
    auto failed = [this] {
        error_ = QString::fromStdString(conn_.lastError());
        return Outcome::Failed;
    };
    if (!conn_.handle(files::Store::Data) || conn_.exec(files::Store::Data, CreateSql) != SQLITE_OK)
        return failed();
    // This can last a whole silence when the mark is another machine's. It also removes a dead
    // mark, which would otherwise make the insert below be ignored.
    if (const QString h = holder(conn_, clock_, wait_); !h.isEmpty()) {
        others_ << h;
        return Outcome::Refused;
    }
    // The mark first: a station starting from now on stops, so the watch below sees every station there can be.
    files::Statement in = conn_.prepare(files::Store::Data, "INSERT OR IGNORE INTO \"_exclusive\" (\"id\", \"name\","
                                                            " \"host\", \"pid\", \"beat\") VALUES (1, ?, ?, ?, 0)");
    if (!in.valid())
        return failed();
    in.bindText(1, name_.toStdString());
    in.bindText(2, QSysInfo::machineHostName().toStdString());
    in.bindInt(3, QCoreApplication::applicationPid());
    if (const int rc = in.step(); rc != SQLITE_DONE) {
        conn_.fail(files::Store::Data, rc);
        return failed();
    }
    in.reset();
    // No changed row means the insert was ignored because a mark appeared after the check above.
    // That mark may be gone again by now, hence the fallback name.
    if (sqlite3_changes(conn_.handle(files::Store::Data)) == 0) {
        // Another holder came first.
        Mark m;
        readMark(conn_, m);
        others_ << (m.name.isEmpty() ? QStringLiteral("another station") : m.name);
        return Outcome::Refused;
    }
    // Set before the watch, since beat() and release() do nothing while it is false.
    held_ = true;

    const auto since = clock_();
    for (;;) {
        others_ = stations_.liveOthers();
        if (others_.isEmpty())
            return Outcome::Taken;
        // The folder is taken as soon as the list is empty, at once if no other station is live;
        // only stations still live after the silence lead to refusal.
        if (clock_() - since > Stations::Silence)
            break;
        wait_(Look);
        beat();
        // This station's own beat too: while it waits here, nothing else of it runs,
        // and the others must not take it for dead.
        stations_.beat();
    }
    // The mark goes, but others_ keeps the last list for refusal() to name.
    release();
    return Outcome::Refused;
}

void ExclusiveWork::beat()
{
    if (!held_)
        return;
    files::Statement s = conn_.prepare(files::Store::Data, "UPDATE \"_exclusive\" SET \"beat\" = \"beat\" + 1 WHERE"
                                                           " \"id\" = 1 AND \"pid\" = ?");
    if (s.valid()) {
        s.bindInt(1, QCoreApplication::applicationPid());
        s.step();
    }
}

void ExclusiveWork::release()
{
    if (!held_)
        return;
    // Cleared first, so a later call, such as the destructor's, does nothing.
    held_ = false;
    files::Statement s =
        conn_.prepare(files::Store::Data, "DELETE FROM \"_exclusive\" WHERE \"id\" = 1 AND \"pid\" = ? AND \"host\" = ?");
    if (s.valid()) {
        s.bindInt(1, QCoreApplication::applicationPid());
        s.bindText(2, QSysInfo::machineHostName().toStdString());
        s.step();
    }
}

QString ExclusiveWork::holder(files::Connection& conn, Stations::Clock clock, Wait wait)
{
    clock = orNow(std::move(clock));
    wait = orSleep(std::move(wait));
    Mark m;
    // A folder without its database holds no mark, and looking must not make one.
    if (!QFileInfo::exists(conn.path(files::Store::Data)) || !conn.handle(files::Store::Data))
        return {};
    if (!readMark(conn, m))
        return QStringLiteral("another station");
    if (!m.present)
        return {};
    // On this machine the process itself can be tested, so the answer comes without waiting.
    if (m.host == QSysInfo::machineHostName()) {
        if (!processGone(m.pid))
            return m.name;
        removeDead(conn, m);
        return {};
    }
    // Another machine's holder: alive while its beat moves.
    const auto since = clock();
    while (clock() - since <= Stations::Silence) {
        wait(Look);
        Mark now;
        if (!readMark(conn, now))
            return QStringLiteral("another station");
        if (!now.present)
            return {};
        // A changed beat shows life, and a changed pid or host shows a new holder. If the beat was
        // 41 and the next look reads 42, the name is returned after one wait.
        if (now.beat != m.beat || now.pid != m.pid || now.host != m.host)
            return now.name;
    }
    removeDead(conn, m);
    return {};
}

} // namespace data
