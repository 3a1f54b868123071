#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace Upd {
// The form of one shipping method name; null when its request needs no window.
QWidget* ShippingMethod(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
