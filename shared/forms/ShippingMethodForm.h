#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace runtime {
class Runtime;
}

namespace Upd {
// The form of one shipping method name; null when its request needs no window.
QWidget* ShippingMethod(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd

namespace routines {
// Makes the data library's windows known to the runtime by their names.
void registerProcedures(runtime::Runtime& rt);
} // namespace routines
