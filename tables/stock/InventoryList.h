#pragma once

// The list of every stock item, with the highlighted item's value at cost
// and at each price level, and the windows of its components, serial
// numbers and histories.

#include "platform/runtime/Runtime.h"

#include <QWidget>

namespace Brw {
QWidget* Inventory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw

namespace tables {
void registerStockWindows(runtime::Runtime& rt);
} // namespace tables
