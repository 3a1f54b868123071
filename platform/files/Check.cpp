#include "platform/files/Check.h"

#include <sqlite3.h>

namespace files {

namespace {

int firstWords(sqlite3* db, const std::string& sql, QString& said)
{
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    said.clear();
    // Steps on after the first words are kept, because the last code tells whether the check ran
    // to its end.
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            if (said.isEmpty())
                said = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))).simplified();
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace

int quickCheck(sqlite3* db, const std::string& table, QString& said)
{
    std::string sql = "PRAGMA quick_check";
    if (!table.empty()) {
        std::string quoted;
        // A quote inside the name is doubled, so a"b goes in as "a""b".
        for (char c : table)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        sql += "(\"" + quoted + "\")";
    }
    return firstWords(db, sql, said);
}

int fullCheck(sqlite3* db, QString& said)
{
    return firstWords(db, "PRAGMA integrity_check", said);
}

QStringList damagedTables(sqlite3* db)
{
    QStringList tables;
    sqlite3_stmt* t = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &t, nullptr) ==
        SQLITE_OK)
        while (sqlite3_step(t) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(t, 0)));
    sqlite3_finalize(t);
    QStringList damaged;
    for (const QString& name : tables) {
        QString said;
        // Both tests are needed: a check can run to its end with SQLITE_OK and still report damage
        // in its words.
        if (quickCheck(db, name.toStdString(), said) != SQLITE_OK || said != QStringLiteral("ok"))
            damaged << name;
    }
    return damaged;
}

} // namespace files
