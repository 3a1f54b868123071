#pragma once

// Books damaged on disk as a failing disk damages them: pages of a real data
// file overwritten in place, found through the database's own page list.

#include <QString>

#include <string>

namespace testing_support {

// Which leaf pages of a table are overwritten.
enum class Pages { First, Middle, Last, All };

// Overwrites the table's leaf pages of the database file (no connection may be
// writing it) with the byte; returns the records those pages held, -1 when the
// pages could not be found.
int damagePages(const QString& database, const std::string& table, Pages which, char fill = 0);

// Overwrites a page of the schema itself: page 1 (the file's header, so it is
// no database at all) or the last page the schema's list of tables uses.
enum class Schema { Header, TablesList };
bool damageSchema(const QString& database, Schema which);

// What the database's own check says of the file ("ok" when it is sound).
QString integrityOf(const QString& database);

} // namespace testing_support
