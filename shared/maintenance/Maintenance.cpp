/*
 * Examines, checks, rebuilds and repairs the tables of the program's SQLite databases. Most
 * functions here are single steps on an open connection that return a bool and leave the reason
 * for a failure in a string supplied by the caller. The repair is the long path: it copies the
 * live database aside, reads what it can from that copy into a fresh file, puts numbering and
 * parent links in order there, and only then has the result copied into the live database. Its
 * outcome, counts and lists travel in one Repair value, which is turned into the message for the
 * user at the end.
 */
#include "shared/maintenance/Maintenance.h"

#include "data/Context.h"
#include "data/dictionary/Dictionary.h"
#include "platform/files/Check.h"
#include "platform/files/Connection.h"
#include "platform/files/FileManager.h"
#include "platform/upgrade/Upgrade.h"
#include "platform/world/World.h"
#include "shared/archive/Archive.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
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

// Closes the connection on each way out of the repair. A failed open usually still leaves a handle
// that must be closed, and closing null does nothing, so the destructor needs no check.
struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
};

// The SQL may hold several statements; they run in order up to the first that fails. On success
// the error string is left as it was, so a caller must not take an old text in it for a new
// failure.
bool run(sqlite3* db, const std::string& sql, QString* error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
    sqlite3_free(msg);
    return false;
}

// Makes a name usable as an SQL identifier by doubling the quotes inside it: a"b becomes "a""b".
// The salvage needs this because its table names come from the damaged file and may hold spaces or
// reserved words.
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
    // Entries without SQL are the indexes SQLite makes itself for PRIMARY KEY and UNIQUE; they
    // come back with their CREATE TABLE, so the query leaves them out.
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM main.sqlite_master WHERE sql IS NOT NULL", -1, &s, nullptr) !=
        SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // A null column becomes an empty string, since a std::string cannot be built from a null
        // pointer.
        auto col = [&](int i) {
            const unsigned char* v = sqlite3_column_text(s, i);
            return std::string(v ? reinterpret_cast<const char*>(v) : "");
        };
        rows.push_back({col(0), col(1), col(2)});
    }
    // A read that breaks off halfway counts as failure even though some rows were gathered: a
    // partial layout would silently drop whole tables from the rebuilt file.
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

// Runs min or max over the row numbers. An empty table gives null, which is turned into 0, so that
// no value at all means one thing only: that end of the table could not be read.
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
    // Finalizing null does nothing, so this also holds when only the first of the two statements
    // could be prepared.
    ~Inserts()
    {
        sqlite3_finalize(range);
        sqlite3_finalize(one);
    }
};

// Each call inserts one range with a single statement, which either copies all its rows or none,
// so halving after a failure cannot copy a row twice. The depth stays small, as 64-bit row numbers
// allow at most 64 halvings.
std::int64_t copyRange(sqlite3* db, Inserts& in, std::int64_t lo, std::int64_t hi, bool& lost)
{
    if (in.gaveUp)
        return 0;
    sqlite3_stmt* s = lo == hi ? in.one : in.range;
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, lo);
    if (lo != hi)
        sqlite3_bind_int64(s, 2, hi);
    // The result is kept before the reset, which makes the statement ready for its next bind.
    // Anything but done counts as unreadable, including a row the fresh table refuses.
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    // An empty range ends here too, with 0 changes, and it also breaks the run of failures.
    if (rc == SQLITE_DONE) {
        in.failedInARow = 0;
        return sqlite3_changes(db);
    }
    if (lo == hi) {
        lost = true;
        // Once the limit is reached the flag stays set, and the calls still pending in the
        // recursion return 0 at the top without touching the file.
        in.gaveUp = ++in.failedInARow >= Inserts::GiveUpAfter;
        return 0;
    }
    // The distance is taken unsigned because hi - lo can overflow when lo is negative and hi is
    // the largest number. For 1 to 10 it is 9, halved to 4, so the halves are 1 to 5 and 6 to 10.
    // As mid stays below hi, mid + 1 cannot overflow.
    const std::int64_t mid = lo + std::int64_t((std::uint64_t(hi) - std::uint64_t(lo)) / 2);
    return copyRange(db, in, lo, mid, lost) + copyRange(db, in, mid + 1, hi, lost);
}

// Reads the first column of the first row as a number. No row, or a null such as max() over an
// empty table, gives 0; no value means the query itself failed, which callers use to tell "none"
// from "cannot be read".
std::optional<std::int64_t> number(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return std::nullopt;
    }
    std::optional<std::int64_t> v;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
    else if (rc == SQLITE_DONE)
        v = 0;
    sqlite3_finalize(s);
    return v;
}

bool freshHas(sqlite3* db, const std::string& table)
{
    const std::optional<std::int64_t> n =
        number(db, "SELECT COUNT(*) FROM \"fresh\".sqlite_master WHERE type = 'table' AND name = '" + table + "'");
    return n && *n > 0;
}

// The key of the parent whose fields are the relation's links, in order.
const files::KeyDesc* keyOn(const files::TableDesc& t, const std::vector<std::string>& fields)
{
    for (const files::KeyDesc& k : t.keys()) {
        if (k.components.size() != fields.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < fields.size() && same; ++i)
            same = QString::fromStdString(t.fieldAt(k.components[i].field).name)
                       .compare(QString::fromStdString(fields[i]), Qt::CaseInsensitive) == 0;
        if (same)
            return &k;
    }
    return nullptr;
}

// The highest number of each auto-numbered field that any record read, or the
// damaged file's own key, still knows: numbering goes on above it, so a lost
// document's number is not given to a new one.
void keepNumbering(sqlite3* db)
{
    // Failures are ignored throughout this function: a source that cannot be read simply adds
    // nothing to the number found. It has to run after the tables are copied, since a "_meta"
    // table made here first would collide with the one the damaged file brings along.
    QString ignored;
    run(db, "CREATE TABLE IF NOT EXISTS \"fresh\".\"_meta\" (\"key\" TEXT PRIMARY KEY, \"value\" TEXT NOT NULL)", &ignored);
    for (const files::TableDesc* t : data::allTables()) {
        if (t->store() != files::Store::Data || !freshHas(db, t->label()))
            continue;
        for (const files::KeyDesc& k : t->keys()) {
            if (k.autoNumber != 1)
                continue;
            // The last component of an auto-numbered key is the field that is counted up.
            const files::FieldDesc& f = t->fieldAt(k.components.back().field);
            const std::string column = files::quoteName(f.name);
            const std::string where = k.condition.empty() ? std::string() : " WHERE " + k.condition;
            std::int64_t high = 0;
            // Only ever moves the number up. With 480 in the table, 512 in the damaged key and 515
            // in a child record, the result is 515, whatever the order of the sources.
            auto raise = [&](const std::string& sql) { high = std::max(high, number(db, sql).value_or(0)); };
            // Naming the index makes SQLite read the old key, which may still be whole where the
            // table's own pages are not. The key's condition is repeated because SQLite uses a
            // partial index only for a query that implies it.
            raise("SELECT " + column + " FROM main." + quoted(t->label()) + " INDEXED BY " + k.indexName + where +
                  " ORDER BY " + k.columnExpr.back() + " DESC LIMIT 1");
            raise("SELECT max(" + column + ") FROM \"fresh\"." + quoted(t->label()));
            // Its children by their relations, and for a document's number every field of that name (a
            // credit memo's invoice).
            auto same = [](const std::string& a, const std::string& b) {
                return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
            };
            for (const data::RelationRow& r : data::relations()) {
                const files::TableDesc* child = data::tableByLabel(r.child);
                if (r.links.size() != 1 || !child || child->store() != files::Store::Data || !same(r.parent, t->label()) ||
                    !same(r.links[0].first, f.name))
                    continue;
                if (const files::FieldDesc* cf = child->field(r.links[0].second); cf && freshHas(db, child->label()))
                    raise("SELECT max(" + files::quoteName(cf->name) + ") FROM \"fresh\"." + quoted(child->label()));
            }
            // Going by field name alone, every table with a RECORDNO would push up the number of
            // every other, so for that name only the relations above count.
            if (!same(f.name, "RECORDNO"))
                for (const files::TableDesc* other : data::allTables())
                    if (other != t && other->store() == files::Store::Data && other->field(f.name) &&
                        freshHas(db, other->label()))
                        raise("SELECT max(" + files::quoteName(other->field(f.name)->name) + ") FROM \"fresh\"." +
                              quoted(other->label()));
            // The floor saved earlier takes part as well, so the replace below cannot lower it.
            // With nothing found, high stays 0 and no entry is written.
            const std::string key = files::numberFloorKey(*t, f);
            raise("SELECT CAST(\"value\" AS INTEGER) FROM \"fresh\".\"_meta\" WHERE \"key\" = '" + key + "'");
            if (high > 0)
                run(db, "INSERT OR REPLACE INTO \"fresh\".\"_meta\" VALUES ('" + key + "', '" + std::to_string(high) + "')",
                    &ignored);
        }
    }
}

// Records that belong to a parent (a document's lines and postings, or what
// goes when the parent is deleted) whose parent was lost are taken out of the
// fresh copy: they stay in the damaged one and the report names them. A
// record whose parent the damaged file's key shows was never there was no
// victim of the damage and stays.
QStringList setAsideOrphans(sqlite3* db, QStringList lostIn)
{
    QStringList told;
    // Another pass follows only when a table joins the list for the first time, so the loop must
    // end.
    for (bool more = true; more;) {
        more = false;
        for (const data::RelationRow& r : data::relations()) {
            const files::TableDesc* parent = data::tableByLabel(r.parent);
            const files::TableDesc* child = data::tableByLabel(r.child);
            if (!parent || !child || parent->store() != files::Store::Data || child->store() != files::Store::Data ||
                parent->label().back() == '_' || child->label().back() == '_' ||
                !lostIn.contains(QString::fromStdString(parent->label())) || !freshHas(db, child->label()) ||
                !freshHas(db, parent->label()))
                continue;
            std::vector<std::string> parentFields;
            for (const auto& l : r.links)
                parentFields.push_back(l.first);
            // Besides relations that delete with the parent, those on an auto-numbered parent key
            // count, as a document's lines point to it by its number. Other relations are left
            // alone.
            const files::KeyDesc* key = keyOn(*parent, parentFields);
            const bool numbered = key && key->autoNumber == 1;
            if (r.onDelete != files::Rule::Cascade && !numbered)
                continue;
            // Builds two conditions over the link fields: that a parent row matches in all of
            // them, and that the child leaves all of them blank or 0. A child of the second kind
            // names no parent, so it is no orphan.
            std::string linked, empty;
            for (const auto& [pf, cf] : r.links) {
                const std::string c = "c." + files::quoteName(cf), p = "p." + files::quoteName(pf);
                linked += (linked.empty() ? "" : " AND ") + p + " = " + c;
                empty += (empty.empty() ? "" : " AND ") + std::string("(") + c + " = '' OR " + c + " = 0)";
            }
            const std::string orphan = "NOT (" + empty + ") AND NOT EXISTS (SELECT 1 FROM \"fresh\"." + quoted(parent->label()) +
                                       " p WHERE " + linked + ")";
            const std::string from = " FROM \"fresh\"." + quoted(child->label()) + " c WHERE ";
            // Where the damaged key still reads, only children of parents it knows were lost.
            std::string known;
            if (key)
                known = " AND EXISTS (SELECT 1 FROM main." + quoted(parent->label()) + " p INDEXED BY " + key->indexName +
                        " WHERE " + linked + (key->condition.empty() ? "" : " AND " + key->condition) + ")";
            std::optional<std::int64_t> n = known.empty() ? std::nullopt : number(db, "SELECT COUNT(*)" + from + orphan + known);
            // No count here means there is no matching key or the damaged index cannot be read.
            // The extra condition is then dropped for good, so that the delete below takes out
            // exactly the records counted.
            if (!n)
                known.clear(), n = number(db, "SELECT COUNT(*)" + from + orphan);
            if (!n || *n == 0)
                continue;
            QString why;
            const std::string del = "DELETE FROM \"fresh\"." + quoted(child->label()) + " WHERE rowid IN (SELECT c.rowid" +
                                    from + orphan + known + ")";
            // When the delete fails the records stay in the fresh copy, so they must not be
            // reported as set aside.
            if (!run(db, del, &why))
                continue;
            told << QStringLiteral("%1 of %2 without their %3").arg(*n).arg(QString::fromStdString(child->label()),
                                                                         QString::fromStdString(parent->label()));
            if (!lostIn.contains(QString::fromStdString(child->label()))) {
                lostIn << QString::fromStdString(child->label());
                more = true;
            }
        }
    }
    return told;
}

} // namespace

// The stamp goes down to the second, so copies kept from separate repairs stand side by side and
// sort by time.
QString keptName(const QString& live)
{
    return live + "." + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + ".damaged";
}

const QStringList& fileNames()
{
    static const QStringList names = {
        "Account", "Category", "ChckBook", "Credit",   "Crscription", "Customer", "Description",    "Finance", "ImpExp",
        "Invoice", "Memos",    "PurDescription", "PurOrder", "Referer",  "SCategory", "Salesman", "SerialNo",
        "SetRep",  "SetUp",    "Shipping", "Special", "Stock",    "Ststrend", "TotalInv", "VenFin",   "Vendor"};
    return names;
}

// Tables of one store share a database file, so the label is added to tell them apart.
QString diskPath(files::Connection& conn, const files::TableDesc& t)
{
    return QStringLiteral("%1 (%2)").arg(conn.path(t.store()), text(t.label()));
}

// Opens the table, counts its records and closes it again. With `create` set, a missing table is
// not an error in itself, as the open may make it.
Examined examine(files::Connection& conn, const files::TableDesc& t, bool create)
{
    Examined out;
    // The error text goes into diskPath, the field that otherwise says where the table is; a
    // caller has to look at `opened` and `records` to tell which it holds.
    auto failed = [&](files::Status st, const std::string& detail) {
        out.diskPath = QStringLiteral("Error %1 : %2").arg(int(st)).arg(text(detail.empty() ? files::errorTitle(st) : detail));
        return out;
    };
    // A table can look missing because its database could not be opened at all; that error is
    // given instead of a plain "no file".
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
    // A table whose pages cannot be read says so, never that it is empty.
    std::int64_t n = 0;
    if (f.tryCount(n) != files::Level::Benign) {
        // Called for its effect on `out`, not its return value: the table stays marked as opened,
        // while the records text is left unset and diskPath carries the error.
        failed(f.status(), f.errorDetail());
        f.close();
        return out;
    }
    out.records = QString::number(n);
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

// Lists the indexes that were created by a statement of their own; those SQLite keeps for
// constraints have no SQL. The list is empty as well when the query cannot be prepared.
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
        // The database name serves as the label until a key of the table description matches. Key
        // descriptions hold their index name already quoted, so the plain name is quoted before
        // comparing.
        i.key = i.sqlName;
        for (const files::KeyDesc& k : t.keys())
            if (files::quoteName(i.sqlName.toStdString()) == k.indexName)
                i.key = text(k.name);
        out.push_back(i);
    }
    s.reset();
    return out;
}

// Two kinds of failure end here: the check could not run, which gives the text of its own code, or
// it ran and said something other than "ok", which gives SQLite's general text for a corrupt
// database.
bool sound(files::Connection& conn, const files::TableDesc& t, QString* why)
{
    sqlite3* db = conn.handle(t.store());
    if (!db) {
        *why = sqlError(conn);
        return false;
    }
    QString said;
    if (const int rc = files::quickCheck(db, t.label(), said); rc != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    if (said == QStringLiteral("ok"))
        return true;
    *why = QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT));
    return false;
}

// Runs against the data store whatever table the index was listed from, and goes by the name in
// the database; the key name is only a label.
bool rebuildIndex(files::Connection& conn, const Index& index, QString* error)
{
    if (conn.exec(files::Store::Data, "REINDEX " + files::quoteName(index.sqlName.toStdString())) == SQLITE_OK)
        return true;
    *error = sqlError(conn);
    return false;
}

// VACUUM rewrites the whole database and SQLite refuses it inside a transaction, so none may be
// open on this connection.
bool pack(files::Connection& conn, QString* error)
{
    if (conn.exec(files::Store::Data, "VACUUM") == SQLITE_OK)
        return true;
    *error = sqlError(conn);
    return false;
}

// Fails when another connection holds the database, since the exclusive transaction cannot begin
// then. The transaction writes nothing itself; getting it is the point.
bool release(files::Connection& conn, data::Stations& stations, platform::World& world, QString* error)
{
    // Taking the database to ourselves rolls back a journal a dead writer left.
    if (conn.exec(files::Store::Data, "BEGIN EXCLUSIVE") != SQLITE_OK ||
        conn.exec(files::Store::Data, "COMMIT") != SQLITE_OK) {
        *error = sqlError(conn);
        // Needed when the commit was what failed, as the transaction is then still open. The error
        // text is read before this, so the rollback cannot replace it.
        conn.exec(files::Store::Data, "ROLLBACK");
        return false;
    }
    // The stations are observed first because the next call decides from them whose work to undo.
    // The log is emptied last, so that changes made by that undoing reach the database file too.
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

// Each early stop before the last step leaves the live tables as they were. Unreadable records do
// not make the repair fail: they are listed in `damaged`, and the rest still goes into place.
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
    // QFile::copy does not overwrite, so a copy kept earlier cannot be lost; if the name is taken
    // the repair stops here.
    if (!QFile::copy(live, r.kept))
        return stop(Repair::Outcome::NoCopy, QStringLiteral("%1 could not be copied to %2.").arg(live, r.kept));
    // SQLite finds a log by the database's name plus "-wal", so the log has to be copied under the
    // new name for its contents to be seen when the copy is opened.
    if (QFileInfo::exists(live + "-wal"))
        QFile::copy(live + "-wal", r.kept + "-wal");

    Db from;
    // An attached file is opened with the flags of the main connection, so without the create flag
    // the attach below could not make the new file.
    if (sqlite3_open_v2(QFile::encodeName(r.kept).constData(), &from.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return stop(Repair::Outcome::NotDatabase, QString::fromUtf8(sqlite3_errmsg(from.db)));
    std::vector<SchemaRow> schema;
    QString why;
    if (!schemaOf(from.db, schema, &why))
        return stop(Repair::Outcome::NotDatabase, why);

    const QString fresh = live + ".repair";
    // A file left by an interrupted repair would already hold tables, and creating them again
    // would fail.
    QFile::remove(fresh);
    const std::string attach = "ATTACH '" + QString(fresh).replace('\'', QStringLiteral("''")).toStdString() + "' AS \"fresh\"";
    if (!run(from.db, attach, &why))
        return stop(Repair::Outcome::NoCopy, why);
    // Detaches first so that the file is closed before it is removed. The detach gets a string of
    // its own because `e` may refer to `why`, and the real cause would be overwritten.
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
        // The longer openings stand before the shorter ones they begin with; otherwise "CREATE
        // TABLE IF NOT EXISTS t" would get the schema name before IF. "CREATE INDEX k ON t(x)"
        // becomes CREATE INDEX "fresh".k ON t(x). Any other opening gives an empty string, which
        // stops the repair with that SQL as its error.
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
    // Tables come first, and indexes, triggers and views only after the rows are in and sorted
    // out: triggers then do not fire on copied or removed rows, and each index is built once over
    // the final contents.
    for (const SchemaRow& row : schema) {
        // Names beginning with "sqlite_" are reserved, and SQLite refuses to create them; it adds
        // sqlite_sequence itself once a table with AUTOINCREMENT exists.
        if (row.type != "table" || row.name.rfind("sqlite_", 0) == 0)
            continue;
        const std::string create = inFresh(row.sql);
        if (create.empty() || !run(from.db, create, &why))
            return failWriting(create.empty() ? QString::fromStdString(row.sql) : why);
        Inserts in;
        // SELECT * fits because the fresh table was made from the same SQL, so its columns have
        // the same order.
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
        // A table with an unreadable bound is reported as damaged even if each row found could be
        // copied, since rows beyond that bound may be missing.
        bool lost = !first || !last;
        r.copied += copyRange(from.db, in, first.value_or(1), last.value_or(std::numeric_limits<std::int64_t>::max()), lost);
        if (lost)
            r.damaged << QString::fromStdString(row.name);
    }
    // The counters of auto-numbered tables, where they still read.
    run(from.db, "INSERT INTO \"fresh\".sqlite_sequence SELECT * FROM main.sqlite_sequence", &why);
    // Has to come before the orphans are taken out: when invoice 900 is lost, its number may
    // survive only in its own lines, which the next step removes.
    keepNumbering(from.db);
    r.setAside = setAsideOrphans(from.db, r.damaged);
    for (const SchemaRow& row : schema) {
        if (row.type == "table")
            continue;
        const std::string create = inFresh(row.sql);
        if (create.empty() || !run(from.db, create, &why))
            return failWriting(create.empty() ? QString::fromStdString(row.sql) : why);
    }
    // Closes the fresh file, so that the copying in reads a finished database.
    run(from.db, "DETACH \"fresh\"", &why);

    // Checked, then copied in: until then the live database is untouched.
    QString e;
    const bool placed = archive::copyIn(conn, fresh, &e);
    QFile::remove(fresh);
    if (!placed)
        return stop(Repair::Outcome::NotPlaced, e);
    return r;
}

// Gives the message and its window title. The error outcomes return at once; a finished repair
// goes on below the switch, where the damaged tables and the records set aside are added only if
// there are any.
RepairReport report(const Repair& done)
{
    const QString error = QStringLiteral("Error");
    switch (done.outcome) {
    case Repair::Outcome::NoCopy:
        return {QStringLiteral("Unable to create RKE Example file.|") + done.error, error};
    case Repair::Outcome::NotDatabase:
        return {QStringLiteral("Not a RKD file.|") + done.error +
                    QStringLiteral("|Fix cannot read the layout of the file: restore a backup."),
                error};
    case Repair::Outcome::WriteError:
        return {QStringLiteral("Error creating RKE file : ") + done.error, error};
    // Both values go in with one arg call, so a percent sign followed by a digit in the error text
    // is not taken for a placeholder.
    case Repair::Outcome::NotPlaced:
        return {QStringLiteral("The repaired data files were not put in place: %1|Nothing was replaced; the "
                               "damaged file is also kept as %2.")
                    .arg(done.error, done.kept),
                error};
    case Repair::Outcome::Done:
        break;
    }
    QString text = QStringLiteral("The data files were rebuilt from the %1 records that could be read.|"
                                  "The damaged file is kept as %2.")
                       .arg(done.copied)
                       .arg(done.kept);
    if (!done.damaged.isEmpty())
        text += QStringLiteral("|Records could not be read in: %1.").arg(done.damaged.join(QStringLiteral(", ")));
    if (!done.setAside.isEmpty())
        text += QStringLiteral("|Kept only in the damaged file, since what they belong to was lost: %1.")
                    .arg(done.setAside.join(QStringLiteral("; ")));
    return {text, QStringLiteral("Repair Data Files...")};
}

} // namespace maintenance
