#include "shared/archive/Archive.h"

#include "platform/files/Connection.h"
#include "platform/picture/Date.h"
#include "platform/upgrade/Upgrade.h"
#include "platform/world/World.h"
#include "platform/zip/Zip.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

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

// "ok" from the database's own check, or what it found.
bool checked(sqlite3* db, QString* error)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK) {
        *error = lastError(db);
        return false;
    }
    QString found;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        found += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + ' ';
    sqlite3_finalize(s);
    found = found.trimmed();
    if (rc != SQLITE_DONE) {
        *error = lastError(db);
        return false;
    }
    if (found != QStringLiteral("ok")) {
        *error = found;
        return false;
    }
    return true;
}

bool openFile(Db& d, const QString& file, int flags, QString* error)
{
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &d.db, flags, nullptr) != SQLITE_OK) {
        *error = d.db ? lastError(d.db) : QStringLiteral("out of memory");
        return false;
    }
    return true;
}

// Only names that stay inside the folder, and the database among them.
bool entriesSafe(const QString& archive, QString* error)
{
    QStringList names;
    if (!zipfile::list(archive, &names, error))
        return false;
    for (const QString& n : names)
        if (!zipfile::safeName(n)) {
            *error = QStringLiteral("the archive holds the entry %1, which points outside the data folder.").arg(n);
            return false;
        }
    if (!names.contains(QString::fromLatin1(DatabaseEntry))) {
        *error = QStringLiteral("the archive holds no %1.").arg(DatabaseEntry);
        return false;
    }
    return true;
}

// The archive's database extracted into `copy` and opened there, once it passed its check.
bool extractChecked(const QString& archive, const QString& copy, Db& d, QString* error)
{
    if (!zipfile::extract(archive, QString::fromLatin1(DatabaseEntry), copy, error))
        return false;
    if (!openFile(d, copy, SQLITE_OPEN_READWRITE, error))
        return false;
    QString e;
    if (!checked(d.db, &e)) {
        *error = QStringLiteral("its database did not pass its check: %1").arg(e);
        return false;
    }
    return true;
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
    QTemporaryDir scratch(QFileInfo(archive).absolutePath() + QStringLiteral("/.backup-XXXXXX"));
    if (!scratch.isValid())
        return fail(QStringLiteral("%1 could not be written: %2").arg(QFileInfo(archive).absolutePath(), scratch.errorString()));
    const QString copy = scratch.filePath(QStringLiteral("Corvanta.rkd"));
    std::string why;
    if (!conn.handle(files::Store::Data))
        return fail(QString::fromStdString(conn.lastError()));
    if (upgrade::snapshotInto(conn, files::Store::Data, copy, why) != files::Status::Ok)
        return fail(QString::fromStdString(why));
    {
        Db d;
        QString e;
        if (!openFile(d, copy, SQLITE_OPEN_READWRITE, &e))
            return fail(e);
        // Tags belong to the session that set them, not to the data kept.
        for (const char* t : TagTables)
            if (tableExists(d.db, "main", t) && !exec(d.db, std::string("DELETE FROM \"") + t + "\"", &e))
                return fail(e);
        for (const char* t : RuntimeTables)
            if (tableExists(d.db, "main", t) && !exec(d.db, std::string("DELETE FROM \"") + t + "\"", &e))
                return fail(e);
        if (!checked(d.db, &e))
            return fail(QStringLiteral("the copy did not pass its check: %1").arg(e));
    }
    QString e;
    if (!zipfile::write(archive, {{QString::fromLatin1(DatabaseEntry), copy}}, 5, &e))
        return fail(e);
    return true;
}

bool verify(const QString& archive, QString* error)
{
    QString e;
    bool ok = entriesSafe(archive, &e);
    if (ok) {
        QTemporaryDir scratch(QFileInfo(archive).absolutePath() + QStringLiteral("/.verify-XXXXXX"));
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

bool copyIn(files::Connection& conn, const QString& file, QString* error)
{
    auto fail = [&](const QString& why) {
        *error = why;
        return false;
    };
    QString e;
    const QFileInfo liveInfo(conn.path(files::Store::Data));
    QTemporaryDir scratch(liveInfo.absolutePath() + QStringLiteral("/.copyin-XXXXXX"));
    if (!scratch.isValid())
        return fail(scratch.errorString());
    const QString copy = file;
    Db from;
    if (!openFile(from, copy, SQLITE_OPEN_READWRITE, &e))
        return fail(e);
    if (!checked(from.db, &e))
        return fail(QStringLiteral("its database did not pass its check: %1").arg(e));

    sqlite3* to = conn.handle(files::Store::Data);
    if (!to)
        return fail(QString::fromStdString(conn.lastError()));
    // The stations' rows are the running programs', kept aside and put back.
    const QString kept = scratch.filePath(QStringLiteral("stations.rkd"));
    {
        Db k;
        if (!openFile(k, kept, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &e))
            return fail(e);
    }
    const std::string keep = "'" + QString(kept).replace('\'', QStringLiteral("''")).toStdString() + "'";
    if (!exec(to, "ATTACH " + keep + " AS \"kept\"", &e))
        return fail(e);
    bool ok = true;
    for (const char* t : RuntimeTables)
        if (ok && tableExists(to, "main", t))
            ok = exec(to, std::string("CREATE TABLE \"kept\".\"") + t + "\" AS SELECT * FROM main.\"" + t + "\"", &e);
    QString ignored;
    exec(to, "DETACH \"kept\"", &ignored);
    if (!ok)
        return fail(e);

    // The stations' registrations need the exclusive mark table's layout in the copy too.
    for (const char* t : RuntimeTables)
        if (!tableExists(from.db, "main", t)) {
            sqlite3_stmt* s = nullptr;
            std::string create;
            if (sqlite3_prepare_v2(to, "SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?", -1, &s,
                                   nullptr) == SQLITE_OK) {
                sqlite3_bind_text(s, 1, t, -1, SQLITE_STATIC);
                if (sqlite3_step(s) == SQLITE_ROW)
                    create = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                sqlite3_finalize(s);
            }
            if (!create.empty() && !exec(from.db, create, &e))
                return fail(e);
        }

    sqlite3_backup* b = sqlite3_backup_init(to, "main", from.db, "main");
    if (!b)
        return fail(lastError(to));
    int rc;
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        sqlite3_sleep(50);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return fail(QString::fromUtf8(sqlite3_errstr(rc)));

    if (!exec(to, "ATTACH " + keep + " AS \"kept\"", &e))
        return fail(e);
    ok = exec(to, "BEGIN IMMEDIATE", &e);
    for (const char* t : RuntimeTables) {
        if (!ok || !tableExists(to, "main", t))
            continue;
        ok = exec(to, std::string("DELETE FROM main.\"") + t + "\"", &e);
        if (ok && tableExists(to, "kept", t))
            ok = exec(to, std::string("INSERT INTO main.\"") + t + "\" SELECT * FROM \"kept\".\"" + t + "\"", &e);
    }
    ok = ok && exec(to, "COMMIT", &e);
    if (!ok)
        exec(to, "ROLLBACK", &ignored);
    exec(to, "DETACH \"kept\"", &ignored);
    if (!ok)
        return fail(QStringLiteral("the stations' registrations could not be put back: %1").arg(e));
    return true;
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

    QTemporaryDir scratch(liveInfo.absolutePath() + QStringLiteral("/.restore-XXXXXX"));
    if (!scratch.isValid())
        return fail(scratch.errorString());
    const QString copy = scratch.filePath(QStringLiteral("Corvanta.rkd"));
    if (!zipfile::extract(archive, QString::fromLatin1(DatabaseEntry), copy, &e))
        return fail(e);
    if (!copyIn(conn, copy, &e))
        return fail(e);
    return Restored::Done;
}

} // namespace archive
