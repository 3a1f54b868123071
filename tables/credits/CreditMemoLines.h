#pragma once

// A credit memo's lines on the document-lines layer: they change only while
// the memo is new, and a returned line that goes takes its goods back out of stock.

#include "data/Context.h"
#include "platform/window/DocumentLines.h"

namespace tables {

// The lines of the credit memo open on the context (ctx.CRE); `saved` tells
// whether the form edits a memo saved before.
window::LinesConfig creditMemoLines(data::Context& ctx, std::function<bool()> saved);

} // namespace tables
