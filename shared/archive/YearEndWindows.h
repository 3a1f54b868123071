#pragma once

namespace runtime {
class Runtime;
}

namespace archive {

// The year-end close-out window and its steps under their procedure names.
void registerYearEndWindows(runtime::Runtime& rt);

} // namespace archive
