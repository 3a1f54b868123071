#pragma once

namespace runtime {
class Runtime;
}

namespace tables {

// Brw:BusinessExpense and Upd:BusinessExpense, and the clean-up of an
// expense a dead station left unsaved.
void registerExpenseWindows(runtime::Runtime& rt);

} // namespace tables
