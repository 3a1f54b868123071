#pragma once

// Receiving an order's goods: the list of its receipt rows, tagged as they
// arrive and posted by Update, and the form that corrects one row.

#include "data/Context.h"

#include <QString>

class QWidget;

namespace tables::purchasing {

enum ReceiveRight { ReceiveChangeRight = 1, ReceiveUpdateRight = 2 };

inline constexpr const char* MissingItemsText =
    "These items are not in your inventory and were not received: %1.";

// Whether the highlighted row (null: none) may still be tagged and posted:
// not once it is posted with nothing due.
bool receiptOpen(const data::Ststrend* row);

} // namespace tables::purchasing

namespace Brw {
// "Brw:ReceiveVendorInventory": the receipt rows of the order in GLO:PurchaseOrderNo.
QWidget* ReceiveVendorInventory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw

namespace Upd {
// "Upd:ReceiveVendorInventory".
QWidget* ReceiveVendorInventory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
