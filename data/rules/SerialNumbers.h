#pragma once

// The serial numbers of one stock item: how many it has and how many are
// still free, and what they make of the item's amount on hand and its
// serial-number flag.

#include "data/Context.h"
#include "data/rules/RunningTotals.h"

#include <cstdint>
#include <string>

namespace rules {

struct SerialCounts {
    std::int64_t total = 0;
    std::int64_t available = 0; // free, not sold
    files::Status status = files::Status::Ok;
};

// Reads every serial number of the item; a failed read leaves the status.
SerialCounts countSerials(data::Context& ctx, const std::string& stockNo);

// Brings the item in STO up to date with its serial numbers: with serial
// numbers it is sold by them and has on hand what is free (nothing when all
// are sold); without, it is not. Only those two fields are written, so the
// unsaved edits of a form holding the item in STO stay unsaved; an item not
// yet saved (a form's insert) is changed in the buffer alone. Reports nothing.
files::PostResult storeSerialCounts(data::Context& ctx, const SerialCounts& counts);

} // namespace rules
