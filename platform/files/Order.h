#pragma once

#include "platform/files/Table.h"

#include <string>
#include <utility>
#include <vector>

namespace files {

// An order that no index holds, such as one the operator picks by clicking
// column headers: fields by name ("CUS:Customer" or "Customer"), each with its
// direction, then the components of `tieBreak` that are not among them, ties
// on the record id. Built like a table's keys, without a partial condition, so
// a View reads it in pages (each page sorted, since no index serves it). Names
// the table does not have and repeated fields are left out. noCase: text
// fields compare without regard to case (the tie-break keeps its own collation).
// The first `ranged` components of the tie-break lead: a range holds them
// equal, so they order nothing and the range still applies to the new order.
KeyDesc orderKey(const TableDesc& table, const std::vector<std::pair<std::string, bool>>& fieldsDescending, bool noCase,
                 const KeyDesc* tieBreak = nullptr, std::size_t ranged = 0);

} // namespace files
