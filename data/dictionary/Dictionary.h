#pragma once

// The data dictionary: every table of the system as a record type with its
// description. Including this header gives all of them.

#include "data/dictionary/Books.h"
#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Purchasing.h"
#include "data/dictionary/References.h"
#include "data/dictionary/Settings.h"
#include "data/dictionary/Tags.h"
#include "data/dictionary/WorkFiles.h"

#include <string_view>
#include <vector>

namespace data {

// The 30 tables of the database, in the dictionary's order (Account ... VenFin).
// Merge is a text file and not among them (see mergeLayout()).
const std::vector<const files::TableDesc*>& allTables();

// A table of allTables() by its label, ignoring case; null when there is none.
const files::TableDesc* tableByLabel(std::string_view label);

} // namespace data
