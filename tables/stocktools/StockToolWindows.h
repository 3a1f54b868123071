#pragma once

namespace runtime {
class Runtime;
}

namespace tables {

// The bulk change and removal of stock items, the back-order processes, the
// mail merge and the letter window.
void registerStockToolWindows(runtime::Runtime& rt);

} // namespace tables
