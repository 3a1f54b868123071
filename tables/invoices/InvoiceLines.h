#pragma once

// The invoice's lines on the document-lines layer: when they may change, the
// columns of the list, and the stock and serial numbers a deleted line gives back.

#include "data/Context.h"
#include "platform/window/DocumentLines.h"

namespace tables {

// Why a line may not be added, changed or deleted; blank when it may.
QString lineActionRefusal(const data::Invoice& inv, const data::SetUp& set);

// The lines of the invoice open on the context (ctx.INV).
window::LinesConfig invoiceLines(data::Context& ctx);

} // namespace tables
