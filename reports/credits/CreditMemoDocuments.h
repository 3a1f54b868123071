#pragma once

#include "platform/runtime/Runtime.h"

namespace reports {

// The credit-memo runs, tagged runs and receipt under their rows' names.
void registerCreditMemoDocuments(runtime::Runtime& rt);

} // namespace reports
