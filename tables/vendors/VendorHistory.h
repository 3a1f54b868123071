#pragma once

// What one vendor supplied: its purchase-order lines, read only, with the
// vendor's history report.

#include "platform/runtime/Runtime.h"

#include <QWidget>

namespace Brw {
QWidget* VendorInventoryHistory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw
