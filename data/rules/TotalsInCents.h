#pragma once

// Adding to a running total (TotalInv): each sum is stored in cents, so
// adding and taking out the same documents leaves exactly what was there.

#include "platform/files/Posting.h"

#include <string>
#include <utility>
#include <vector>

namespace rules {

files::PostResult addToTotals(files::FileManager& tot, const std::vector<std::pair<std::string, double>>& amounts);

} // namespace rules
