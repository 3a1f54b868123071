#pragma once

// The list of all vendors, with their payment and purchase histories, their
// e-mail and web site, and the lookup the stock item and purchase-order forms
// pick a vendor from (the choice is left in the caller's VEN buffer).

#include "platform/runtime/Runtime.h"

#include <QWidget>

namespace Brw {
QWidget* Vendor(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* GetVendor(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw
