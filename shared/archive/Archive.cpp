#include "shared/archive/Archive.h"

#include "data/Library.h"
#include "data/dictionary/Dictionary.h"
#include "platform/files/Check.h"
#include "platform/files/Connection.h"
#include "platform/picture/Date.h"
#include "platform/upgrade/Upgrade.h"
#include "platform/world/KillPoint.h"
#include "platform/world/World.h"
#include "platform/zip/Zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <sys/types.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <thread>

namespace archive {

namespace {

const char* const TagTables[] = {"TagFilePos_", "TagFile_", "TagSet_", "TagPos_"};
// Rows that belong to the running stations, not to the data.
const char* const RuntimeTables[] = {"_stations", "_exclusive"};

struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
};

QString lastError(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool tableExists(sqlite3* db, const char* schema, const char* table)
{
    sqlite3_stmt* s = nullptr;
    const std::string sql = std::string("SELECT 1 FROM \"") + schema + "\".sqlite_master WHERE type = 'table' AND name = ?";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
    return found;
}

bool exec(sqlite3* db, const std::string& sql, QString* error)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *error = lastError(db);
    return false;
}

// How far a database is checked. Pages: every page read once and each
// b-tree's structure, free list and NOT NULL rules found sound, about as long
// as reading the file. Keys besides: every key's entries against its table's
// records, many times that on books with many keys; for a database this
// program rebuilt itself.
enum class Check { Pages, Keys };

// "ok" from the database's own check, or what it found.
bool checked(sqlite3* db, Check how, QString* error)
{
    QString said;
    const int rc = how == Check::Pages ? files::quickCheck(db, {}, said) : files::fullCheck(db, said);
    if (rc != SQLITE_OK) {
        *error = lastError(db);
        return false;
    }
    if (said != QStringLiteral("ok")) {
        *error = said;
        return false;
    }
    return true;
}

// A scratch copy of the books: nothing of it needs to last past the run
// (a run that fails or is killed leaves it to be removed), so its writes are
// neither synced nor journalled on disk.
bool openFile(Db& d, const QString& file, int flags, QString* error)
{
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &d.db, flags, nullptr) != SQLITE_OK) {
        *error = d.db ? lastError(d.db) : QStringLiteral("out of memory");
        return false;
    }
    return !(flags & SQLITE_OPEN_READWRITE) ||
           exec(d.db, "PRAGMA main.synchronous = OFF; PRAGMA main.journal_mode = MEMORY", error);
}

// The page check of a database file on a connection and a thread of its own,
// while the caller goes on with the file (reading it only).
class CheckAlongside {
public:
    explicit CheckAlongside(const QString& file)
        : thread_([this, file] {
              Db d;
              ok_ = openFile(d, file, SQLITE_OPEN_READONLY, &error_) && checked(d.db, Check::Pages, &error_);
              done_ = true;
          })
    {
    }
    ~CheckAlongside()
    {
        if (thread_.joinable())
            thread_.join();
    }
    CheckAlongside(const CheckAlongside&) = delete;
    CheckAlongside& operator=(const CheckAlongside&) = delete;

    bool done() const { return done_; }
    // Waits for the check; `error` says what it found.
    bool passed(QString* error)
    {
        if (thread_.joinable())
            thread_.join();
        if (!ok_)
            *error = error_;
        return ok_;
    }

private:
    bool ok_ = false;
    QString error_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// The database file opened, once it passed its check.
bool openChecked(Db& d, const QString& file, Check how, QString* error)
{
    if (!openFile(d, file, SQLITE_OPEN_READWRITE, error))
        return false;
    QString e;
    if (checked(d.db, how, &e))
        return true;
    *error = QStringLiteral("its database did not pass its check: %1").arg(e);
    return false;
}

// Only names that stay inside the folder, and the database among them.
bool entriesSafe(const QString& archive, QString* error)
{
    QStringList names, linked;
    if (!zipfile::list(archive, &names, error, &linked))
        return false;
    for (const QString& n : names)
        if (!zipfile::safeName(n)) {
            *error = QStringLiteral("the archive holds the entry %1, which points outside the data folder.").arg(n);
            return false;
        }
    // A backup of ours never holds a link: one could point anywhere once extracted.
    if (!linked.isEmpty()) {
        *error = QStringLiteral("the archive holds the symbolic link %1, which no backup of these books holds.")
                     .arg(linked.join(QStringLiteral(", ")));
        return false;
    }
    if (!names.contains(QString::fromLatin1(DatabaseEntry))) {
        *error = QStringLiteral("the archive holds no %1.").arg(DatabaseEntry);
        return false;
    }
    return true;
}

QStringList stringsOf(sqlite3* db, const char* sql)
{
    QStringList out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(s) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return out;
}

// Whether the database is this program's books: the layout versions it
// records are ours (none newer than this program knows), every table of
// ours it holds is recorded there, and its setup record is in place. Cheap
// reads of the schema and one record; the page check is done once elsewhere.
bool areOurBooks(sqlite3* db, QString* error)
{
    const QStringList tables = stringsOf(db, "SELECT name FROM sqlite_master WHERE type = 'table' "
                                             "AND name NOT LIKE 'sqlite_%' ORDER BY name");
    auto foreign = [&](const QString& why) {
        QStringList shown = tables.mid(0, 8);
        if (tables.size() > shown.size())
            shown << QStringLiteral("and %1 more").arg(tables.size() - shown.size());
        *error = QStringLiteral("its %1 is not a database of these books (%2): it holds %3.")
                     .arg(QString::fromLatin1(DatabaseEntry), why,
                          tables.isEmpty() ? QStringLiteral("no tables")
                                           : QStringLiteral("the tables %1").arg(shown.join(QStringLiteral(", "))));
        return false;
    };
    if (!tables.contains(QStringLiteral("_versions")) || !tables.contains(QStringLiteral("_meta")))
        return foreign(QStringLiteral("no record of layout versions"));
    std::map<QString, int> recorded;
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT label, version FROM _versions", -1, &s, nullptr) != SQLITE_OK)
            return foreign(QString::fromUtf8(sqlite3_errmsg(db)));
        while (sqlite3_step(s) == SQLITE_ROW)
            recorded[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))).toLower()] =
                sqlite3_column_int(s, 1);
        sqlite3_finalize(s);
    }
    for (const files::TableDesc* t : data::allTables()) {
        if (t->store() != files::Store::Data)
            continue;
        const QString label = QString::fromStdString(t->label());
        const auto v = recorded.find(label.toLower());
        const bool present = tables.contains(QString::fromStdString(t->sqlName()).remove('"'), Qt::CaseInsensitive);
        if (present && v == recorded.end())
            return foreign(QStringLiteral("its table %1 has no layout version").arg(label));
        if (v != recorded.end() && (v->second < 1 || v->second > t->version()))
            return foreign(QStringLiteral("%1 is at layout version %2, this program knows %3")
                               .arg(label)
                               .arg(v->second)
                               .arg(t->version()));
    }
    if (!tables.contains(QStringLiteral("SetUp"), Qt::CaseInsensitive) ||
        stringsOf(db, "SELECT 1 FROM \"SetUp\" WHERE \"RECORDNO\" = 1").isEmpty())
        return foreign(QStringLiteral("no setup record"));
    return true;
}

QString scratchPattern(const QString& folder, const char* kind)
{
    return folder + QStringLiteral("/.%1-%2-XXXXXX").arg(QString::fromLatin1(kind), zipfile::ownerTag());
}

// The archive's database extracted into `copy` and opened there, once it passed its check.
bool extractChecked(const QString& archive, const QString& copy, Db& d, QString* error)
{
    return zipfile::extract(archive, QString::fromLatin1(DatabaseEntry), copy, error) &&
           openChecked(d, copy, Check::Pages, error) &&
           areOurBooks(d.db, error);
}

} // namespace

QString proposedBackupName(const platform::World& world, std::int32_t today)
{
    const picture::Ymd d = picture::ymd(today);
    return QDir(world.workingFolder()).filePath(QStringLiteral("eoy/%1%2%3.zip")
                                                    .arg(d.year % 100, 2, 10, QChar('0'))
                                                    .arg(d.month, 2, 10, QChar('0'))
                                                    .arg(d.day, 2, 10, QChar('0')));
}

bool backup(files::Connection& conn, const QString& archive, QString* error)
{
    auto fail = [&](const QString& why) {
        *error = QStringLiteral("The data files could not be backed up: %1").arg(why);
        return false;
    };
    QDir().mkpath(QFileInfo(archive).absolutePath());
    removeLeftovers(QFileInfo(archive).absolutePath());
    QTemporaryDir scratch(scratchPattern(QFileInfo(archive).absolutePath(), "backup"));
    if (!scratch.isValid())
        return fail(QStringLiteral("%1 could not be written: %2").arg(QFileInfo(archive).absolutePath(), scratch.errorString()));
    const QString copy = scratch.filePath(QStringLiteral("Corvanta.rkd"));
    std::string why;
    if (!conn.handle(files::Store::Data))
        return fail(QString::fromStdString(conn.lastError()));
    if (upgrade::snapshotInto(conn, files::Store::Data, copy, why) != files::Status::Ok)
        return fail(QString::fromStdString(why));
    platform::killPoint("backup.copied");
    {
        Db d;
        QString e;
        if (!openFile(d, copy, SQLITE_OPEN_READWRITE, &e))
            return fail(e);
        // Tags belong to the session that set them, not to the data kept.
        std::string empty = "BEGIN;";
        for (const char* t : TagTables)
            if (tableExists(d.db, "main", t))
                empty += std::string("DELETE FROM \"") + t + "\";";
        for (const char* t : RuntimeTables)
            if (tableExists(d.db, "main", t))
                empty += std::string("DELETE FROM \"") + t + "\";";
        if (!exec(d.db, empty + "COMMIT", &e))
            return fail(e);
    }
    // The copy's page check beside the packing, which reads the copy too: the
    // archive takes its name only once it read back sound and the check passed.
    CheckAlongside check(copy);
    QString e;
    if (!zipfile::write(archive, {{QString::fromLatin1(DatabaseEntry), copy}}, 5, &e, [&check](QString* why) {
            QString found;
            if (check.passed(&found))
                return true;
            *why = QStringLiteral("the copy did not pass its check: %1").arg(found);
            return false;
        }))
        return fail(e);
    return true;
}

bool verify(const QString& archive, QString* error)
{
    QString e;
    bool ok = entriesSafe(archive, &e);
    if (ok) {
        removeLeftovers(QFileInfo(archive).absolutePath());
        QTemporaryDir scratch(scratchPattern(QFileInfo(archive).absolutePath(), "verify"));
        Db d;
        ok = scratch.isValid() ? extractChecked(archive, scratch.filePath(QStringLiteral("Corvanta.rkd")), d, &e)
                               : (e = scratch.errorString(), false);
    }
    if (!ok)
        *error = QStringLiteral("The archive %1 could not be verified: %2").arg(archive, e);
    return ok;
}

bool emptyTags(files::Connection& conn, QString* error)
{
    sqlite3* db = conn.handle(files::Store::Data);
    if (!db) {
        *error = QString::fromStdString(conn.lastError());
        return false;
    }
    QString e;
    bool ok = exec(db, "SAVEPOINT \"tags\"", &e);
    for (const char* t : TagTables)
        ok = ok && (!tableExists(db, "main", t) || exec(db, std::string("DELETE FROM \"") + t + "\"", &e));
    QString ignored;
    if (ok)
        ok = exec(db, "RELEASE \"tags\"", &e);
    else
        exec(db, "ROLLBACK TO \"tags\"", &ignored), exec(db, "RELEASE \"tags\"", &ignored);
    if (!ok)
        *error = QStringLiteral("The tags could not be cleared: %1").arg(e);
    return ok;
}

QString yearArchiveName(const platform::World& world, int year)
{
    const QDir eoy(QDir(world.workingFolder()).filePath(QStringLiteral("eoy")));
    QString name = eoy.filePath(QStringLiteral("EOY%1.zip").arg(year, 4, 10, QChar('0')));
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = eoy.filePath(QStringLiteral("EOY%1-%2.zip").arg(year, 4, 10, QChar('0')).arg(n));
    return name;
}

namespace {

// Copies the database into the live one (see copyIn), checked beforehand or,
// with `checkAlongside`, while it is copied: the copy's last step, which
// commits, waits for the check, and a failed check rolls the copy back.
bool copyChecked(files::Connection& conn, Db& from, QString* error, bool checkAlongside = false)
{
    auto fail = [&](const QString& why) {
        *error = why;
        return false;
    };
    QString e;
    sqlite3* to = conn.handle(files::Store::Data);
    if (!to)
        return fail(QString::fromStdString(conn.lastError()));

    // The stations' rows are the running programs': the copy takes the live
    // ones before it goes in, so that the books and the registrations change
    // in the one transaction of the copy (the live books stay whole until it commits).
    const QString live = conn.path(files::Store::Data);
    const std::string attach = "ATTACH '" + QString(live).replace('\'', QStringLiteral("''")).toStdString() + "' AS \"live\"";
    if (!exec(from.db, attach, &e))
        return fail(e);
    bool ok = exec(from.db, "BEGIN", &e);
    for (const char* t : RuntimeTables) {
        if (!ok || !tableExists(from.db, "live", t))
            continue;
        ok = exec(from.db, std::string("DROP TABLE IF EXISTS main.\"") + t + "\"", &e);
        sqlite3_stmt* s = nullptr;
        std::vector<std::string> creates;
        if (ok && sqlite3_prepare_v2(from.db, "SELECT sql FROM live.sqlite_master WHERE tbl_name = ? AND sql IS NOT NULL "
                                              "ORDER BY type = 'index'", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, t, -1, SQLITE_STATIC);
            while (sqlite3_step(s) == SQLITE_ROW)
                creates.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            sqlite3_finalize(s);
        }
        for (const std::string& c : creates)
            ok = ok && exec(from.db, c, &e);
        ok = ok && exec(from.db, std::string("INSERT INTO main.\"") + t + "\" SELECT * FROM live.\"" + t + "\"", &e);
    }
    QString ignored;
    ok = ok && exec(from.db, "COMMIT", &e);
    if (!ok)
        exec(from.db, "ROLLBACK", &ignored);
    exec(from.db, "DETACH \"live\"", &ignored);
    if (!ok)
        return fail(QStringLiteral("the stations' registrations could not be kept: %1").arg(e));

    std::unique_ptr<CheckAlongside> check;
    if (checkAlongside)
        check = std::make_unique<CheckAlongside>(QString::fromUtf8(sqlite3_db_filename(from.db, "main")));
    const QStringList pages = stringsOf(from.db, "PRAGMA page_count");
    int remaining = pages.isEmpty() ? 0 : pages.front().toInt();
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from.db, "main");
    if (!b)
        return fail(lastError(to));
    // In pieces, all in the one write transaction the copy holds on the live
    // books until it finishes: a program killed meanwhile leaves its journal,
    // and the next open puts the books back as they were.
    constexpr int Piece = 64;
    int rc;
    for (;;) {
        // A failed check stops the copy at once; a sound one is waited for before the step that commits.
        if (check && (remaining <= Piece || check->done())) {
            if (!check->passed(&e)) {
                sqlite3_backup_finish(b);
                return fail(QStringLiteral("its database did not pass its check: %1").arg(e));
            }
            check.reset();
        }
        rc = sqlite3_backup_step(b, Piece);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        remaining = sqlite3_backup_remaining(b);
        platform::killPoint("restore.copying");
        if (rc != SQLITE_OK)
            sqlite3_sleep(50);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return fail(QString::fromUtf8(sqlite3_errstr(rc)));
    return true;
}

} // namespace

bool copyIn(files::Connection& conn, const QString& file, QString* error)
{
    Db from;
    return openChecked(from, file, Check::Keys, error) && copyChecked(conn, from, error);
}

Restored restore(files::Connection& conn, const QString& archive, bool replace, QString* error)
{
    auto fail = [&](const QString& why) {
        *error = QStringLiteral("The data files were not restored from %1: %2").arg(archive, why);
        return Restored::Failed;
    };
    QString e;
    if (!entriesSafe(archive, &e))
        return fail(e);

    const QString live = conn.path(files::Store::Data);
    const QFileInfo liveInfo(live);
    if (!replace && liveInfo.exists() && liveInfo.size() > 0)
        return Restored::Kept;

    removeLeftovers(liveInfo.absolutePath());
    QTemporaryDir scratch(scratchPattern(liveInfo.absolutePath(), "restore"));
    if (!scratch.isValid())
        return fail(scratch.errorString());
    const QString copy = scratch.filePath(QStringLiteral("Corvanta.rkd"));
    if (!zipfile::extract(archive, QString::fromLatin1(DatabaseEntry), copy, &e))
        return fail(e);
    platform::killPoint("restore.extracted");
    // The cheap look at what the database holds, then its page check beside
    // the copy into the live books. Books that look foreign for their damage
    // are named damaged.
    Db d;
    if (!openFile(d, copy, SQLITE_OPEN_READWRITE, &e))
        return fail(e);
    if (!areOurBooks(d.db, &e)) {
        QString damage;
        return fail(checked(d.db, Check::Pages, &damage) ? e
                                                         : QStringLiteral("its database did not pass its check: %1").arg(damage));
    }
    if (!copyChecked(conn, d, &e, true))
        return fail(e);
    return Restored::Done;
}

void removeLeftovers(const QString& folder)
{
    // Scratch names: ".backup-<pid>@<host>-XXXXXX" and the like, and the
    // archive's own "<name>.part-<pid>@<host>" with the zip writer's suffixes.
    static const QRegularExpression owned(
        QStringLiteral("^(?:\\.(?:backup|verify|restore|copyin)-|.+\\.part-)(\\d+)@([A-Za-z0-9_]*)"));
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // Another machine's copies go only once the stations are known and none of its is live.
    data::Stations* stations = data::Library::get().stations();
    QStringList liveHosts;
    if (stations)
        for (const data::Stations::Other& o : stations->others())
            if (o.live)
                liveHosts << zipfile::hostTag(o.name);
    const QString thisHost = zipfile::hostTag(QSysInfo::machineHostName());
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        const QRegularExpressionMatch m = owned.match(entry.fileName());
        if (!m.hasMatch())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        const QString host = m.captured(2);
        bool gone;
        if (host == thisHost)
            gone = pid != QCoreApplication::applicationPid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        else
            gone = stations && !liveHosts.contains(host);
        if (!gone)
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace archive
