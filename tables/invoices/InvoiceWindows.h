#pragma once

namespace runtime {
class Runtime;
}

namespace tables {
// Makes the invoice form known to the runtime by its name.
void registerInvoiceWindows(runtime::Runtime& rt);
} // namespace tables
