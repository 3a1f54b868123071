#pragma once

#include "reports/framework/ColumnListing.h"

#include <vector>

namespace runtime {
class Runtime;
}

namespace reports {

// What the tagged stock items and the tagged customers sold and bought in a
// range, and the sales history of one customer or one stock item.
void registerSalesHistories(runtime::Runtime& rt);

} // namespace reports
