#pragma once

// A purchase order's lines on the document-lines layer: they change only
// while nothing is paid, and a line that goes gives its on-order quantity back.

#include "data/Context.h"
#include "platform/window/DocumentLines.h"

namespace tables {

// The lines of the purchase order open on the context (ctx.PUR);
// `keptBackOrderDate` is the back-order date the line form noted for the
// item it chose last, which a cancelled new order puts back.
window::LinesConfig purchaseOrderLines(data::Context& ctx, std::function<files::Date()> keptBackOrderDate);

} // namespace tables
