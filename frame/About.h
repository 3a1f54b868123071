#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace data {
class Context;
}

namespace runtime {
class Runtime;
}

namespace Win {
// The product and the company it is set up for; closes itself after ten
// seconds, on a click or when it loses the focus, and runs the start-up checks as it closes.
QWidget* About(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win

namespace frame {

// Marks the start-up when the company setup has not been filled in (GLO:StartUp = 1).
void checkSetup(data::Context& ctx);
// Whether a recurring invoice is due today.
bool recurringInvoicesDue(data::Context& ctx);

// Makes the frame's own windows known to the runtime by their names.
void registerProcedures(runtime::Runtime& rt);

} // namespace frame
