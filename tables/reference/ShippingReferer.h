#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace runtime {
class Runtime;
}

namespace Brw {
// The shipping methods the documents and accounts offer.
QWidget* ShippingMethod(platform::ThreadContext& ctx, const platform::Parameters& p);
// The referers that customers and invoices name.
QWidget* Referer(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw

namespace Upd {
QWidget* Referer(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd

namespace tables {
// The shipping-method and referer windows, by their names.
void registerReferenceWindows(runtime::Runtime& rt);
} // namespace tables
