#pragma once

namespace runtime {
class Runtime;
}

namespace tables {

// The credit-memo windows by name, and the clean-up of a dead station's new credit memos.
void registerCreditWindows(runtime::Runtime& rt);

} // namespace tables
