#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace runtime {
class Runtime;
}

namespace Win {
// "Processing Records": gives the invoices that are not recurring new numbers
// from the call parameter "start" (1 or more), with everything that carries
// their numbers. Called by the year-end close, which holds the data folder
// for itself while it runs; this window takes no hold of its own.
QWidget* EofYInvoiceNewNo(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win

namespace yearend {
void registerRenumberingWindow(runtime::Runtime& rt);
} // namespace yearend
