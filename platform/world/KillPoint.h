#pragma once

namespace platform {

// A step of a long run where the crash tests may end the program as a power
// cut would: CORVANTA_KILL_AT=<step> or <step>:<n> kills this process
// (SIGKILL, nothing cleaned up) the n-th time it reaches that step (the
// first without n). Without the variable it only reads the environment.
void killPoint(const char* step);

} // namespace platform
