#include "shared/maintenance/Maintenance.h"

#include "data/dictionary/Dictionary.h"
#include "platform/files/Connection.h"
#include "platform/files/FileManager.h"
#include "platform/upgrade/Upgrade.h"
#include "platform/world/World.h"
#include "shared/archive/Archive.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <limits>
#include <optional>

namespace maintenance {

namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

QString sqlError(files::Connection& conn)
{
    return text(conn.lastError());
}

struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
};

bool run(sqlite3* db, const std::string& sql, QString* error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
    sqlite3_free(msg);
    return false;
}

std::string quoted(const std::string& name)
{
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

struct SchemaRow {
    std::string type, name, sql;
};

// The damaged file's own layout; false when it cannot be read at all.
bool schemaOf(sqlite3* db, std::vector<SchemaRow>& rows, QString* error)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM main.sqlite_master WHERE sql IS NOT NULL", -1, &s, nullptr) !=
        SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto col = [&](int i) {
            const unsigned char* v = sqlite3_column_text(s, i);
            return std::string(v ? reinterpret_cast<const char*>(v) : "");
        };
        rows.push_back({col(0), col(1), col(2)});
    }
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

std::optional<std::int64_t> bound(sqlite3* db, const std::string& table, const char* fn)
{
    sqlite3_stmt* s = nullptr;
    const std::string sql = std::string("SELECT ") + fn + "(rowid) FROM main." + quoted(table);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<std::int64_t> v;
    if (sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_type(s, 0) == SQLITE_NULL ? 0 : sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return v;
}

// Copies the records of one table whose row numbers lie in [lo, hi]; a range
// that cannot be read is halved until what fails is a single record, read by
// its number alone (a range's read steps on to the next page to see its end).
// Returns the records copied; `lost` is set when any could not be read.
struct Inserts {
    // Unreadable row numbers one after another past which the rest of the table is given up:
    // more than a page holds, so a damaged page in the middle is crossed.
    static constexpr int GiveUpAfter = 20000;
    sqlite3_stmt* range = nullptr;
    sqlite3_stmt* one = nullptr;
    int failedInARow = 0;
    bool gaveUp = false;
    ~Inserts()
    {
        sqlite3_finalize(range);
        sqlite3_finalize(one);
    }
};

std::int64_t copyRange(sqlite3* db, Inserts& in, std::int64_t lo, std::int64_t hi, bool& lost)
{
    if (in.gaveUp)
        return 0;
    sqlite3_stmt* s = lo == hi ? in.one : in.range;
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, lo);
    if (lo != hi)
        sqlite3_bind_int64(s, 2, hi);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) {
        in.failedInARow = 0;
        return sqlite3_changes(db);
    }
    if (lo == hi) {
        lost = true;
        in.gaveUp = ++in.failedInARow >= Inserts::GiveUpAfter;
        return 0;
    }
    const std::int64_t mid = lo + std::int64_t((std::uint64_t(hi) - std::uint64_t(lo)) / 2);
    return copyRange(db, in, lo, mid, lost) + copyRange(db, in, mid + 1, hi, lost);
}

QString keptName(const QString& live)
{
    return live + "." + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + ".damaged";
}

} // namespace

const QStringList& fileNames()
{
    static const QStringList names = {
        "Account", "Category", "ChckBook", "Credit",   "Crscription", "Customer", "Description",    "Finance", "ImpExp",
        "Invoice", "Memos",    "PurDescription", "PurOrder", "Referer",  "SCategory", "Salesman", "SerialNo",
        "SetRep",  "SetUp",    "Shipping", "Special", "Stock",    "Ststrend", "TotalInv", "VenFin",   "Vendor"};
    return names;
}

QString diskPath(files::Connection& conn, const files::TableDesc& t)
{
    return QStringLiteral("%1 (%2)").arg(conn.path(t.store()), text(t.label()));
}

Examined examine(files::Connection& conn, const files::TableDesc& t, bool create)
{
    Examined out;
    auto failed = [&](files::Status st, const std::string& detail) {
        out.diskPath = QStringLiteral("Error %1 : %2").arg(int(st)).arg(text(detail.empty() ? files::errorTitle(st) : detail));
        return out;
    };
    if (!conn.hasTable(t) && !create) {
        if (!conn.handle(t.store()))
            return failed(conn.lastStatus(), conn.lastError());
        return failed(files::Status::NoFile, {});
    }
    files::RecordPtr buffer = t.create();
    files::FileManager f(conn, t, *buffer);
    f.setCreate(create);
    if (f.tryOpen() != files::Level::Benign)
        return failed(f.status(), f.errorDetail());
    out.opened = true;
    out.records = QString::number(f.records());
    out.diskPath = diskPath(conn, t);
    f.close();
    return out;
}

QString exclusiveAccessText(const QString& why)
{
    return QStringLiteral("This option requires exclusive file access.|Please ensure no other users are in the system. |"
                          "An error occured trying to open the file : Error ") +
           why;
}

std::vector<Index> indexesOf(files::Connection& conn, const files::TableDesc& t)
{
    std::vector<Index> out;
    files::Statement s = conn.prepare(t.store(), "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"
                                                 " AND sql IS NOT NULL ORDER BY name");
    if (!s.valid())
        return out;
    s.bindText(1, t.label());
    while (s.step() == SQLITE_ROW) {
        Index i;
        i.sqlName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        i.key = i.sqlName;
        for (const files::KeyDesc& k : t.keys())
            if (files::quoteName(i.sqlName.toStdString()) == k.indexName)
                i.key = text(k.name);
        out.push_back(i);
    }
    s.reset();
    return out;
}

bool rebuildIndex(files::Connection& conn, const Index& index, QString* error)
{
    if (conn.exec(files::Store::Data, "REINDEX " + files::quoteName(index.sqlName.toStdString())) == SQLITE_OK)
        return true;
    *error = sqlError(conn);
    return false;
}

bool pack(files::Connection& conn, QString* error)
{
    if (conn.exec(files::Store::Data, "VACUUM") == SQLITE_OK)
        return true;
    *error = sqlError(conn);
    return false;
}

bool release(files::Connection& conn, data::Stations& stations, platform::World& world, QString* error)
{
    // Taking the database to ourselves rolls back a journal a dead writer left.
    if (conn.exec(files::Store::Data, "BEGIN EXCLUSIVE") != SQLITE_OK ||
        conn.exec(files::Store::Data, "COMMIT") != SQLITE_OK) {
        *error = sqlError(conn);
        conn.exec(files::Store::Data, "ROLLBACK");
        return false;
    }
    stations.observe();
    data::undoDeadStations(stations, world);
    if (conn.journalMode() == files::JournalMode::Wal &&
        conn.exec(files::Store::Data, "PRAGMA wal_checkpoint(TRUNCATE)") != SQLITE_OK) {
        *error = sqlError(conn);
        return false;
    }
    return true;
}

bool freshen(files::Connection& conn, const files::TableDesc& t, QString* error)
{
    if (!conn.hasTable(t))
        return true; // nothing to copy; looking at it afterwards says so
    const upgrade::Result r = upgrade::freshenTable(conn, t);
    if (r.status == files::Status::Ok)
        return true;
    *error = text(r.error);
    return false;
}

Repair repair(files::Connection& conn)
{
    Repair r;
    auto stop = [&](Repair::Outcome o, const QString& why) {
        r.outcome = o;
        r.error = why;
        return r;
    };
    const QString live = conn.path(files::Store::Data);
    if (!conn.handle(files::Store::Data))
        return stop(Repair::Outcome::NotDatabase, sqlError(conn));
    // What the log holds goes into the file first, where it still can.
    if (conn.journalMode() == files::JournalMode::Wal)
        conn.exec(files::Store::Data, "PRAGMA wal_checkpoint(TRUNCATE)");

    // The damaged database stays as it is, and the salvage reads that copy.
    r.kept = keptName(live);
    if (!QFile::copy(live, r.kept))
        return stop(Repair::Outcome::NoCopy, QStringLiteral("%1 could not be copied to %2.").arg(live, r.kept));
    if (QFileInfo::exists(live + "-wal"))
        QFile::copy(live + "-wal", r.kept + "-wal");

    Db from;
    if (sqlite3_open_v2(QFile::encodeName(r.kept).constData(), &from.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return stop(Repair::Outcome::NotDatabase, QString::fromUtf8(sqlite3_errmsg(from.db)));
    std::vector<SchemaRow> schema;
    QString why;
    if (!schemaOf(from.db, schema, &why))
        return stop(Repair::Outcome::NotDatabase, why);

    const QString fresh = live + ".repair";
    QFile::remove(fresh);
    const std::string attach = "ATTACH '" + QString(fresh).replace('\'', QStringLiteral("''")).toStdString() + "' AS \"fresh\"";
    if (!run(from.db, attach, &why))
        return stop(Repair::Outcome::NoCopy, why);
    auto failWriting = [&](const QString& e) {
        QString ignored;
        run(from.db, "DETACH \"fresh\"", &ignored);
        QFile::remove(fresh);
        return stop(Repair::Outcome::WriteError, e);
    };
    auto inFresh = [](const std::string& sql) {
        // "CREATE TABLE x" / "CREATE [UNIQUE] INDEX [IF NOT EXISTS] x ON …": the schema name goes before the object's name.
        static const char* const heads[] = {"CREATE TABLE IF NOT EXISTS ", "CREATE TABLE ", "CREATE UNIQUE INDEX IF NOT EXISTS ",
                                            "CREATE UNIQUE INDEX ", "CREATE INDEX IF NOT EXISTS ", "CREATE INDEX ",
                                            "CREATE TRIGGER ", "CREATE VIEW "};
        for (const char* h : heads) {
            const std::string head(h);
            if (sql.compare(0, head.size(), head) == 0)
                return head + "\"fresh\"." + sql.substr(head.size());
        }
        return std::string();
    };
    // Each range is a statement of its own: one that meets a damaged page undoes only itself.
    if (!run(from.db, "PRAGMA \"fresh\".journal_mode = MEMORY; PRAGMA \"fresh\".synchronous = OFF", &why))
        return failWriting(why);
    for (const SchemaRow& row : schema) {
        if (row.type != "table" || row.name.rfind("sqlite_", 0) == 0)
            continue;
        const std::string create = inFresh(row.sql);
        if (create.empty() || !run(from.db, create, &why))
            return failWriting(create.empty() ? QString::fromStdString(row.sql) : why);
        Inserts in;
        const std::string sql = "INSERT INTO \"fresh\"." + quoted(row.name) + " SELECT * FROM main." + quoted(row.name);
        if (sqlite3_prepare_v2(from.db, (sql + " WHERE rowid BETWEEN ? AND ?").c_str(), -1, &in.range, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(from.db, (sql + " WHERE rowid = ?").c_str(), -1, &in.one, nullptr) != SQLITE_OK) {
            // A table without row numbers goes whole or not at all.
            if (run(from.db, sql, &why))
                r.copied += sqlite3_changes(from.db);
            else
                r.damaged << QString::fromStdString(row.name);
            continue;
        }
        // A damaged first or last page hides a bound: the search then runs from 1, or on
        // until a long run of unreadable row numbers says the readable rows are behind it.
        const std::optional<std::int64_t> first = bound(from.db, row.name, "min");
        const std::optional<std::int64_t> last = bound(from.db, row.name, "max");
        bool lost = !first || !last;
        r.copied += copyRange(from.db, in, first.value_or(1), last.value_or(std::numeric_limits<std::int64_t>::max()), lost);
        if (lost)
            r.damaged << QString::fromStdString(row.name);
    }
    // The counters of auto-numbered tables, where they still read.
    run(from.db, "INSERT INTO \"fresh\".sqlite_sequence SELECT * FROM main.sqlite_sequence", &why);
    for (const SchemaRow& row : schema) {
        if (row.type == "table")
            continue;
        const std::string create = inFresh(row.sql);
        if (create.empty() || !run(from.db, create, &why))
            return failWriting(create.empty() ? QString::fromStdString(row.sql) : why);
    }
    run(from.db, "DETACH \"fresh\"", &why);

    // Checked, then copied in: until then the live database is untouched.
    QString e;
    const bool placed = archive::copyIn(conn, fresh, &e);
    QFile::remove(fresh);
    if (!placed)
        return stop(Repair::Outcome::NotPlaced, e);
    return r;
}

} // namespace maintenance
