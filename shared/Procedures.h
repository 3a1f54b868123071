#pragma once

namespace runtime {
class Runtime;
}

namespace routines {
// Makes every window of the data library known to the runtime by its name.
void registerProcedures(runtime::Runtime& rt);
} // namespace routines
