#pragma once

// The crash tests' child: the program's own code run in a process of its own,
// which kills itself (SIGKILL, as a power cut ends it) at the step named in
// CORVANTA_KILL_AT ("<step>" or "<step>:<n>", see platform/world/KillPoint.h).

#include <functional>

#include <sys/wait.h>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace testing_support {

// True when the child died at the step; a child that ran to its end is no kill.
inline bool diedAt(const char* step, const std::function<void()>& run)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        setenv("CORVANTA_KILL_AT", step, 1);
        run();
        _exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace testing_support
