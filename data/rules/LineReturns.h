#pragma once

// What a credit-memo or purchase-order line that goes gives back to the
// stock file. Each runs in the caller's posting (a savepoint of it) and
// reports nothing: the caller's posting rolls back and reports once. An item
// that is no longer stored is passed over, and an untracked one keeps its
// figures.

#include "data/rules/RunningTotals.h"

#include <optional>

namespace rules {

// A returned line (ADDITEMTOSTOCK) is deleted and its goods leave stock
// again; an auction item keeps only the whole units it had, less the line's.
files::PostResult takeReturnOut(data::Context& ctx, const data::Crscription& line);
// A returned line of a memo that is cancelled, voided or deleted: its goods
// leave stock; an auction item left at or below its minimum leaves the stock file.
files::PostResult takeMemoReturnOut(data::Context& ctx, const data::Crscription& line);
// The goods a deleted credit-memo line would take out: a returned line of a
// tracked item, whose question the form asks first; the item is read into STO.
bool returnedToStock(data::Context& ctx, const data::Crscription& line);

// Takes `quantity` of an order line off order, the one rule for a deleted
// line, a cancelled, deleted or voided order: the item by the line's stock
// number (its part number when it has none); customers get back what the
// line took of their wait; on order never below 0; flag, date and order
// number cleared once nothing stays on order, else the date stays, or
// becomes `keptDate` when one is given. With `newItemGoes`, an item the line
// added goes instead while nothing of it is on hand or sold.
files::PostResult takeOffOrder(data::Context& ctx, const data::PurDescription& line, double quantity,
                               std::optional<files::Date> keptDate, bool newItemGoes);
// A deleted line: its whole quantity off order.
files::PostResult dropOrderedLine(data::Context& ctx, const data::PurDescription& line);
// A line of a cancelled new order: an item the line added goes; another
// leaves the order, its back-order date back to `keptDate` (the one the
// line form noted when it chose it) while it stays on order.
files::PostResult dropCancelledOrderLine(data::Context& ctx, const data::PurDescription& line, files::Date keptDate);

// An item goes on order for a new line: a tracked item found by the line's
// stock number orders its quantity more (customers waiting that much less,
// never below 0) from the line's order and date. An item the line added
// (NEWITEM) already holds its figures.
files::PostResult placeOnOrder(data::Context& ctx, const data::PurDescription& line);
// A line changed from `stored`: a changed item takes the old line off order
// and puts the new one on, a changed quantity moves on order by the difference.
files::PostResult changeOnOrder(data::Context& ctx, const data::PurDescription& stored,
                                const data::PurDescription& line);
// The item of a line added to stock: on order for the line's quantity, with
// nothing on hand until it is received, unless the company keeps no stock.
// Sets the line's NEWITEM.
files::PostResult addOrderedItem(data::Context& ctx, data::PurDescription& line, const data::PurOrder& order);

// A receipt row's quantity reaches the item it names (by stock number, by
// part number when it has none): on hand up; the cost averaged
// (SET:USEAVERAGECOST; the receipt's own cost when nothing would be left on
// hand) or replaced by a receipt cost that is not 0; on order down, never
// below 0, the flag, date and order number cleared once none stays on order.
// `found` tells whether the item is stored; an untracked item keeps its figures.
files::PostResult receiveOrdered(data::Context& ctx, const data::Ststrend& row, bool& found);

} // namespace rules
