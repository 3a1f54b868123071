#pragma once

#include <QString>

#include <cstdint>

namespace files {
class Connection;
}
namespace platform {
class World;
}

namespace archive {

// The database's name inside an archive, relative to the working folder.
inline constexpr const char* DatabaseEntry = "data/Corvanta.rkd";

// The name a backup proposes: the working folder's eoy/ and the day as yymmdd.
QString proposedBackupName(const platform::World& world, std::int32_t today);

// Writes the data files into the archive: a consistent copy of the database
// with its tags emptied (the live tags stay), zipped at level 5 under a
// temporary name and renamed into place. The copy reads every page of every
// table and key of the live books once, so books with a damaged page are
// refused; the copy passes the page check (structure, free list, NOT NULL
// rules) and the archive is read back through its checksums before it takes
// its name. Whether each key holds exactly its table's records is not checked
// (that costs many times the rest on large books). Nothing is left behind on
// failure; `error` says why.
bool backup(files::Connection& conn, const QString& archive, QString* error);

// Reads the archive back: safe names, the database there, extracted and
// passing its check. False with `error` saying why.
bool verify(const QString& archive, QString* error);

// Empties the live tags of every station.
bool emptyTags(files::Connection& conn, QString* error);

// A year's close-out archive in the working folder's eoy/: EOY<year>.zip, or
// when that is taken the next free EOY<year>-2.zip, -3 and so on, so that no
// year's archive is ever written over.
QString yearArchiveName(const platform::World& world, int year);

// Puts a database file in place of the live one: the file is checked first
// (nothing changes when it fails), then copied in with the backup API, so
// open connections see its data; the stations' registrations and the
// folder's exclusive mark stay the live ones. The caller holds the folder
// exclusively.
bool copyIn(files::Connection& conn, const QString& file, QString* error);

enum class Restored {
    Done,
    Kept,   // the operator did not want the data files replaced and the folder has its own
    Failed, // `error` says why; nothing was changed
};
// Puts the archive's database in place of the live one. The archive must
// hold only safe names, no links, and the database, which must be this
// program's books (tables, layout versions, setup record); it is extracted
// into a temporary folder through its checksum and copied into the live
// database with the backup API in one transaction (open connections see the
// restored data), while its page check runs: the transaction commits only
// once that passed, and is rolled back when it fails. `replace` false:
// only a data folder without a database of its own gets it. The stations'
// registrations and the folder's exclusive mark are the live ones afterwards.
// The caller holds the folder exclusively.
Restored restore(files::Connection& conn, const QString& archive, bool replace, QString* error);

// Removes the scratch copies of the books (extracted or snapshot databases,
// half-written archives) that a program left in the folder when it was
// killed: those of an ended process of this machine, and those of another
// machine with no live station. Each is a whole copy, card numbers and all.
void removeLeftovers(const QString& folder);

} // namespace archive
