#pragma once

#include <QString>
#include <QStringList>

#include <string>

struct sqlite3;

namespace files {

// The database's quick check of every page of the file, or of one table and
// its keys: `said` holds its first words ("ok" when sound). Returns the result
// code of the check itself (SQLITE_OK when it ran to its end).
int quickCheck(sqlite3* db, const std::string& table, QString& said);

// The quick check and, besides, every key's entries against its table's
// records: reads each record once a key, so many times the quick check's time.
int fullCheck(sqlite3* db, QString& said);

// The tables of the database whose quick check does not say "ok", by name.
QStringList damagedTables(sqlite3* db);

} // namespace files
