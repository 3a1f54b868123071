#pragma once

#include "reports/framework/ColumnListing.h"

#include <vector>

namespace runtime {
class Runtime;
}

namespace reports {

// The purchase consolidations by month, date and tagged vendor, the purchase
// histories of a vendor or a stock item, and a vendor's stock list.
void registerPurchaseHistories(runtime::Runtime& rt);

} // namespace reports
