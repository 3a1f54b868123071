#pragma once

// The components of one special item: their list, with the totals of their
// cost and retail, and the form of one component. They work on the caller's
// context and leave its STO as it was, so the item form that calls them keeps
// its unsaved edits; every stock move goes through rules::StockBooking.

#include "platform/runtime/Runtime.h"

#include <QWidget>

namespace tables::stock {
// The special item whose component a new row is: the list hands it to the form.
inline const QString SpecialStockNo = QStringLiteral("specialStockNo");
} // namespace tables::stock

namespace Brw {
QWidget* InventorySpecialItem(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw

namespace Upd {
QWidget* InventorySpecialItem(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd

namespace tables {
void registerSpecialItemWindows(runtime::Runtime& rt);
} // namespace tables
