#pragma once

namespace runtime {
class Runtime;
}

// The stock status listings: what to reorder, what is on hand (with the
// serial numbers still in stock), back orders, items run out, and the best
// sellers the best-seller run leaves in the scratch table.
namespace reports {
void registerInventoryListings(runtime::Runtime& rt);
} // namespace reports
