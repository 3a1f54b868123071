#pragma once

// The customers' back orders: the invoice lines still owing items, their
// list (which turns those that stock now covers into new invoices) and the
// form that corrects one.

#include "platform/runtime/Runtime.h"

#include <QWidget>

namespace Brw {
QWidget* CustomerItemOnBackOrder(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw

namespace Upd {
QWidget* BackOrder(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd

namespace tables {
void registerBackOrderWindows(runtime::Runtime& rt);
} // namespace tables
