#pragma once

// How much of each stock item was sold in a date range: the quantities of
// the invoice lines of the range, per stock number, into the scratch table.

#include "data/Context.h"
#include "data/Scratch.h"
#include "data/rules/RunningTotals.h"

namespace rules {

struct BestSellerResult : files::PostResult {
    // Rows written, one per stock number.
    std::size_t items = 0;
};

// Empties the scratch table (data::clearScratchFor: under the caller's hold,
// else one of its own for the call), then writes one row per stock number sold
// between the two dates (both included): the summed quantity, the item's part
// number (blank when it is gone) and the vendor, vendor number and
// description of its first line. Quotes, void invoices, unsaved drafts and
// lines without a stock number are not counted. Reports nothing: the caller
// reports the file of a failure.
BestSellerResult countBestSellers(data::Context& ctx, files::Int32 startDate, files::Int32 endDate,
                                  const data::ScratchHold* hold = nullptr);

} // namespace rules
