/*
 * Damages chosen pages of an SQLite database file and reports what SQLite then says about it. The
 * page numbers are read through a read-only connection that is closed again before the bytes are
 * overwritten directly in the file, past SQLite and its locks.
 */
#include "tests/support/DamagedPages.h"

#include <QFile>

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace testing_support {

namespace {

// Closes the handle even when the open has failed, as SQLite can return one in that case too;
// closing a null handle does nothing.
struct Db {
    sqlite3* db = nullptr;
    explicit Db(const QString& file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Db() { sqlite3_close_v2(db); }
};

// The leaf pages of the b-tree, in key order, with the cells each holds, and the page size.
std::vector<std::pair<int, int>> leaves(const QString& database, const std::string& name, int& pageSize)
{
    std::vector<std::pair<int, int>> out;
    Db d(database);
    sqlite3_stmt* s = nullptr;
    // The dbstat table exists only in SQLite builds that include it. Without it the list stays
    // empty and damagePages returns -1.
    if (sqlite3_prepare_v2(d.db, "SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path", -1,
                           &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
            out.emplace_back(sqlite3_column_int(s, 0), sqlite3_column_int(s, 1));
    }
    sqlite3_finalize(s);
    if (sqlite3_prepare_v2(d.db, "PRAGMA page_size", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        pageSize = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return out;
}

// Pages are numbered from 1: with 4096 bytes to a page, page 3 starts at byte 8192.
bool overwrite(const QString& database, int page, int pageSize, char fill)
{
    QFile f(database);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(page - 1) * pageSize))
        return false;
    return f.write(QByteArray(pageSize, fill)) == pageSize;
}

} // namespace

// Returns the number of records on the overwritten pages, or -1 on failure. With several pages,
// those before the failing one stay damaged.
int damagePages(const QString& database, const std::string& table, Pages which, char fill)
{
    int pageSize = 0;
    const std::vector<std::pair<int, int>> all = leaves(database, table, pageSize);
    if (all.empty() || pageSize == 0)
        return -1;
    std::vector<std::pair<int, int>> chosen;
    switch (which) {
    case Pages::First:
        chosen = {all.front()};
        break;
    case Pages::Middle:
        // Of five leaves this takes the third, of two the last.
        chosen = {all[all.size() / 2]};
        break;
    case Pages::Last:
        chosen = {all.back()};
        break;
    case Pages::All:
        chosen = all;
        break;
    }
    int records = 0;
    for (const auto& [page, cells] : chosen) {
        if (!overwrite(database, page, pageSize, fill))
            return -1;
        records += cells;
    }
    return records;
}

bool damageSchema(const QString& database, Schema which)
{
    int pageSize = 0;
    const std::vector<std::pair<int, int>> all = leaves(database, "sqlite_schema", pageSize);
    if (pageSize == 0)
        return false;
    // Page 1 begins with the database header.
    if (which == Schema::Header)
        return overwrite(database, 1, pageSize, 0);
    return !all.empty() && overwrite(database, all.back().first, pageSize, 0);
}

// A sound database gives "ok". Several findings are joined without a separator.
QString integrityOf(const QString& database)
{
    Db d(database);
    sqlite3_stmt* s = nullptr;
    QString out;
    if (sqlite3_prepare_v2(d.db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    else
        out = QString::fromUtf8(sqlite3_errmsg(d.db));
    sqlite3_finalize(s);
    return out;
}

} // namespace testing_support
