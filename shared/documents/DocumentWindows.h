#pragma once

namespace runtime {
class Runtime;
}

namespace routines {
// Makes the windows the document forms call known to the runtime by their names.
void registerDocumentWindows(runtime::Runtime& rt);
} // namespace routines
