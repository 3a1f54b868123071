#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace runtime {
class Runtime;
}

namespace Win {
// "Processing Records": rebills every recurring invoice that is due, then
// starts the batch of the new, tagged invoices that the report settings ask for.
QWidget* RecurringInvoice(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win

namespace tables {
void registerRecurringWindows(runtime::Runtime& rt);
} // namespace tables
