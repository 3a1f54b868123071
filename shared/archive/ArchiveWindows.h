#pragma once

namespace runtime {
class Runtime;
}

namespace archive {

// The backup and restore windows under their procedure names.
void registerArchiveWindows(runtime::Runtime& rt);

} // namespace archive
