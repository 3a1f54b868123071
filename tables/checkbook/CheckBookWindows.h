#pragma once

namespace runtime {
class Runtime;
}

namespace tables {

// The cheque book's list, its compact list, the entry form and the
// reconciliation list, with the clean-up of a dead station's new entries.
void registerCheckBookWindows(runtime::Runtime& rt);

} // namespace tables
