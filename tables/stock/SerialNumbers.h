#pragma once

// The serial numbers of the stock item in the thread's STO: their list with
// its totals, the form of one, and the chooser that tags free ones to sell.

#include "platform/runtime/Runtime.h"

#include <QWidget>

namespace tables::stock {
// The item whose free serial numbers the chooser offers; none: the item in STO.
inline const QString ChooserStockNo = QStringLiteral("chooserStockNo");
} // namespace tables::stock

namespace Brw {
QWidget* InventorySerialNo(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* GetInventorySerialNo(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw

namespace Upd {
QWidget* InventorySerialNo(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd

namespace tables {
void registerSerialNumberWindows(runtime::Runtime& rt);
} // namespace tables
