#pragma once

#include "platform/runtime/Runtime.h"

namespace reports {

// The order runs under their rows' names, the tagged ones with them.
void registerPurchaseOrderDocuments(runtime::Runtime& rt);

} // namespace reports
