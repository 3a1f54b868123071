#pragma once

// The payments of one purchase order (its charge and its payments, with the
// order's balance) and the finance history of one vendor (its orders'
// charges and its payments, with the vendor's balance, stored as the list
// closes), added, changed and deleted through the vendor payment form.

#include "platform/context/ThreadContext.h"

class QWidget;

namespace Brw {
// Works on the order in the thread's PurOrder buffer and its vendor in the
// Vendor buffer. The finance state comes as "financeState", else as the
// caller left GLO:TestData (read once here).
QWidget* PurchaseOrderFinanceHistory(platform::ThreadContext& ctx, const platform::Parameters& p);
// Works on the vendor in the thread's Vendor buffer.
QWidget* VendorFinanceHistory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw
