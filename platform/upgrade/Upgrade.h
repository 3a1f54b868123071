#pragma once

#include "platform/files/FileManager.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace upgrade {

// Brings stored tables up to their declared layout. Each table's structure
// version is recorded in its database; a table recorded at an older version is
// rebuilt field by field (by name, or by a field's former name), keeping every
// record, in one exclusive transaction, after a snapshot of the database has
// been kept beside it.
struct Result {
    files::Status status = files::Status::Ok;
    std::vector<std::string> upgraded; // labels of the tables rebuilt
    QString snapshot;                  // the copy kept before the first change
    std::string error;
};

// A consistent copy of the whole database in a new file (VACUUM INTO): the
// kit's snapshot before an upgrade, and what a backup archives.
files::Status snapshotInto(files::Connection& conn, files::Store store, const QString& file, std::string& error);

// Rebuilds one table when its stored version is older; `snapshot` is written
// first unless empty.
Result upgradeTable(files::Connection& conn, const files::TableDesc& table, const QString& snapshot = {});
// Rebuilds every older table of the list, with one snapshot for all.
Result upgradeTables(files::Connection& conn, const std::vector<const files::TableDesc*>& tables);
// Copies a table's records into a fresh table of its declared layout whatever
// version it is recorded at, in one exclusive transaction.
Result freshenTable(files::Connection& conn, const files::TableDesc& table);

// The kit's calls, as the data library's start-up makes them.
void ds_SetUPGPath(const QString& folder, int flags);
void ds_SetOption(const QString& option, int value);
void ds_AddDriver(const QString& driver, int flags);
void ds_IgnoreDriver(const QString& what, int value);
// Registers a table with its prefix, label and structure version.
void ds_UsingFile(const QString& prefix, const files::TableDesc& table, int version);
// A field's former name, so that an upgrade carries its data over ("CUS:ShippingMethod", "Cus:DisplayShipping").
void ds_AlternateFieldName(const QString& field, const QString& formerName);
// Opens a table through the kit: first brings it up to its layout.
files::Level ds_FileOpen(files::FileManager& file);
// Upgrades every registered table that needs it.
Result ds_UpGradeFileEx(files::Connection& conn);

// What the kit was told (for the start-up's tests and file maintenance).
struct Registry {
    QString folder;
    std::map<QString, int> options;
    std::vector<std::pair<const files::TableDesc*, int>> tables;
    std::vector<std::pair<QString, QString>> alternates;
    std::vector<const files::TableDesc*> checked; // brought up to date in this process
};
Registry& registry();

} // namespace upgrade
