#pragma once

#include "data/Stations.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace files {
class Connection;
class TableDesc;
}
namespace platform {
class World;
}

// The work on the data files that the maintenance window and the repair
// helper share: looking at a table, rebuilding its keys, packing, releasing
// what dead stations held, copying a table into its declared layout, and the
// salvage copy of a damaged database.
namespace maintenance {

// The data files offered for maintenance, by name, in their order.
const QStringList& fileNames();

// The table's place as the operator reads it: the database, then the table.
QString diskPath(files::Connection& conn, const files::TableDesc& t);

// What looking at a table found: its record count ("?" when it could not be
// opened) and its place, or "Error <n> : <text>".
struct Examined {
    QString records = QStringLiteral("?");
    QString diskPath;
    bool opened = false;
};
// Looks at the table without making it; `create` makes a missing one.
Examined examine(files::Connection& conn, const files::TableDesc& t, bool create);

// The message for work refused the folder.
QString exclusiveAccessText(const QString& why);

// The indexes of the table as the database keeps them, with the name of the
// key each one serves (the index's own name for the others).
struct Index {
    QString sqlName;
    QString key;
};
std::vector<Index> indexesOf(files::Connection& conn, const files::TableDesc& t);
// The database's quick check of the table and its keys; false with the cause when damaged.
bool sound(files::Connection& conn, const files::TableDesc& t, QString* why);
bool rebuildIndex(files::Connection& conn, const Index& index, QString* error);

// The whole database packed (one VACUUM).
bool pack(files::Connection& conn, QString* error);

// Frees what stations that died held: an exclusive open (a journal left by a
// dead writer rolls back), their drafts undone by their forms' routines and
// the clean ones forgotten, and the write-ahead log checkpointed.
bool release(files::Connection& conn, data::Stations& stations, platform::World& world, QString* error);

// The table's records copied into a fresh table of its declared layout.
bool freshen(files::Connection& conn, const files::TableDesc& t, QString* error);

// The salvage copy: the database is kept as it is beside itself, every table
// is read from that copy in ranges of records, ranges that cannot be read
// are left out, the rest goes into a fresh database with the same layout,
// which is checked and only then copied in.
// The name the damaged database is kept under beside the live one.
QString keptName(const QString& live);

struct Repair {
    enum class Outcome {
        Done,
        NoCopy,      // the fresh database could not be made
        NotDatabase, // the damaged file cannot be read as a database at all
        WriteError,  // writing the fresh database failed
        NotPlaced,   // the fresh copy failed its check or could not be copied in; nothing was replaced
    };
    Outcome outcome = Outcome::Done;
    QString kept;             // the damaged database as it was
    QString error;
    std::int64_t copied = 0;  // records carried over
    QStringList damaged;      // tables where records could not be read
    // Records left only in the damaged copy because what they belong to was
    // lost: "<count> of <table> without their <parent>".
    QStringList setAside;
};
Repair repair(files::Connection& conn);

// What the operator is told of a salvage.
struct RepairReport {
    QString text;
    QString caption;
};
RepairReport report(const Repair& done);

} // namespace maintenance
