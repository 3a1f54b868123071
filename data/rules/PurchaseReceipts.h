#pragma once

// Receiving an order's goods: the receipt rows (Ststrend) made for its lines,
// and the posting of the rows that arrived into stock and onto the order.

#include "data/rules/RunningTotals.h"

#include <string>
#include <vector>

namespace rules {

// The row is the receipt of this line: by _ItemNo, or, for a row made before
// it, by the line's stock and part numbers.
bool receiptOfLine(const data::Ststrend& row, const data::PurDescription& line);
// What the posted receipts of the order took off order for this line.
double receivedOfLine(const std::vector<data::Ststrend>& receipts, const data::PurDescription& line);

// A receipt row for each line of the order that has none yet: due and
// received the line's quantity, at its cost. One posting, reported on a
// failure; `added` counts the rows made.
files::PostResult addReceiptRows(data::Context& ctx, files::Int32 orderNo, int* added = nullptr);

struct ReceiptPosting {
    files::PostResult result;
    int posted = 0;
    // The rows whose item is not stored (its stock or part number), left unposted.
    std::vector<std::string> missing;
    // The order's received date as set: the latest of its posted rows (0: nothing posted).
    files::Date received = 0;
};

// Posts the rows `recordNos` that belong to order `orderNo` and still have
// something due: each row's quantity received reaches its item
// (receiveOrdered), the row is marked posted, dated (today when it has no
// date) and its due reduced; the order takes the latest received date. A row
// of another order, one already received in full, or one no longer stored
// is passed over. One posting with the order in ctx.PUR, reported on a failure.
ReceiptPosting postReceipts(data::Context& ctx, files::Int32 orderNo, const std::vector<files::Int32>& recordNos);

} // namespace rules
