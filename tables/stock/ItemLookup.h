#pragma once

// The lookup a form picks a stock item from: the caller's role names it, and
// an invoice may not take an item out of stock while the company forbids
// selling beyond stock. The choice is left in the caller's STO buffer.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"

#include <QWidget>

namespace lists {
class ListFrame;
}

namespace tables::stock {
// The stock number a caller looked for and did not find: the lookup's Add
// offers it in the new item, as a drop list offers what was typed.
inline const QString TypedStockNo = QStringLiteral("typedStockNo");
} // namespace tables::stock

namespace Brw {
QWidget* GetInventory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw

namespace tables::stock {
// Under a list of stock items: the highlighted item's unit, amount on hand,
// cost and the prices of the levels the company names.
void showItemFigures(lists::ListFrame& frame, const data::SetUp& set);
} // namespace tables::stock
