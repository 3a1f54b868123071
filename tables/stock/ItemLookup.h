#pragma once

// The lookup a form picks a stock item from: the caller's role names it, and
// an invoice may not take an item out of stock while the company forbids
// selling beyond stock. The choice is left in the caller's STO buffer.

#include "platform/runtime/Runtime.h"

#include <QWidget>

namespace Brw {
QWidget* GetInventory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw
