#pragma once

#include "platform/files/Types.h"

#include <vector>

namespace files {

class Connection;
class TableDesc;
struct KeyDesc;

// A run that fills an empty table with many records may leave some of its keys
// out while it adds them and build them at its end, in one sort each, rather
// than put every record into every key one by one. Only keys that refuse
// nothing and number nothing are left out, and never the one the run reads by:
// a duplicate is still refused by its own key as it is added.
std::vector<const KeyDesc*> keysBuiltAtTheEnd(const TableDesc& table, const KeyDesc* readBy);

// Removes those keys' indexes, in the caller's transaction.
Status leaveOutKeys(Connection& c, const TableDesc& table, const std::vector<const KeyDesc*>& keys);

// Builds each key of the table whose index is missing, in the caller's
// transaction: at the end of such a run, or after one that was killed.
Status buildMissingKeys(Connection& c, const TableDesc& table);

// The statements that build the table's keys that are missing; none when all are there.
std::vector<std::string> missingKeySql(Connection& c, const TableDesc& table);

} // namespace files
