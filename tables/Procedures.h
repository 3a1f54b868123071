#pragma once

namespace runtime {
class Runtime;
}

namespace tables {
// Makes every window of the tables library known to the runtime by its name.
void registerProcedures(runtime::Runtime& rt);
} // namespace tables
