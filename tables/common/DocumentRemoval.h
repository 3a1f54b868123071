#pragma once

// The operator's side of voiding a document of any kind: who voids, and the
// question asked before the kind's inverse runs.

#include "data/Context.h"

#include <optional>

namespace tables {

struct DocumentListKind;

// Asks the kind's void question (No by default) and on Yes voids the
// stored document of that number through the kind's inverse, which reports
// its own failure. Empty when the operator said No; else whether it was voided.
std::optional<bool> confirmAndVoid(data::Context& ctx, const DocumentListKind& kind, files::Int32 number);

} // namespace tables
