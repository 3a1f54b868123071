#pragma once

namespace runtime {
class Runtime;
}

namespace tables {
// The company setup form and the memo windows, by their names.
void registerSetupWindows(runtime::Runtime& rt);
} // namespace tables
