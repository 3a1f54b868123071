#pragma once

namespace runtime {
class Runtime;
}

namespace tables {
// The purchase-order form, its line form and memo window, and the clean-up
// of a dead station's new order.
void registerPurchaseOrderWindows(runtime::Runtime& rt);
} // namespace tables
