#pragma once

// The stock items of one vendor, the one the vendor form named as it
// started the list: further items are attached to it from the item lookup,
// changed or deleted through the stock item form, and listed in print.

#include "platform/runtime/Runtime.h"

#include <QWidget>

namespace Brw {
QWidget* VendorInventory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw
