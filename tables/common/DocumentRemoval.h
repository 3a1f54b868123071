#pragma once

// The operator's side of voiding a document of any kind: who voids, and the
// question asked before the kind's inverse runs.

#include "data/Context.h"

#include <optional>
#include <string>

namespace tables {

struct DocumentListKind;

// The login of the operator signed on under the frame's handle; blank when
// nobody in particular is.
std::string signedOnOperator(data::Context& ctx);

// Asks the kind's void question (No by default) and on Yes voids the
// document in the context's buffer through the kind's inverse, which reports
// its own failure. Empty when the operator said No; else whether it was voided.
std::optional<bool> confirmAndVoid(data::Context& ctx, const DocumentListKind& kind);

} // namespace tables
