#pragma once

// What a credit-memo or purchase-order line that goes gives back to the
// stock file. Each runs in the caller's posting (a savepoint of it) and
// reports nothing: the caller's posting rolls back and reports once. An item
// that is no longer stored is passed over, and an untracked one keeps its
// figures.

#include "shared/rules/RunningTotals.h"

namespace rules {

// A returned line (ADDITEMTOSTOCK) is deleted and its goods leave stock
// again; an auction item keeps only the whole units it had, less the line's.
PostResult takeReturnOut(data::Context& ctx, const data::Crscription& line);
// A returned line of a memo that is cancelled, voided or deleted: its goods
// leave stock; an auction item left at or below its minimum leaves the stock file.
PostResult takeMemoReturnOut(data::Context& ctx, const data::Crscription& line);
// The goods a deleted credit-memo line would take out: a returned line of a
// tracked item, whose question the form asks first; the item is read into STO.
bool returnedToStock(data::Context& ctx, const data::Crscription& line);

// A deleted order line no longer waits for its goods: the item found by its
// part number orders and back-orders that much less, and stops being on
// order when nothing is left.
PostResult dropOrderedLine(data::Context& ctx, const data::PurDescription& line);
// A line of a cancelled new order: an item the line added to stock goes;
// another gives its back orders back and leaves the order, its back-order
// date back to `keptDate` (the one the line form noted when it chose it).
PostResult dropCancelledOrderLine(data::Context& ctx, const data::PurDescription& line, files::Date keptDate);

} // namespace rules
