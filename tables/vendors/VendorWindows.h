#pragma once

#include "platform/runtime/Runtime.h"

namespace tables {
// The vendor form, list and lookup, and the canceller of a vendor a dead station left half added.
void registerVendorWindows(runtime::Runtime& rt);
} // namespace tables
