/*
 * Kills the process on the n-th arrival at the step the environment names, counting arrivals under
 * a lock.
 */
#include "platform/world/KillPoint.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include <unistd.h>

namespace platform {

void killPoint(const char* step)
{
    const char* at = std::getenv("CORVANTA_KILL_AT");
    if (!at || !*at)
        return;
    // The last colon splits the value: zip.writing:3 gives the step zip.writing and the count 3.
    const char* colon = std::strrchr(at, ':');
    const std::string name = colon ? std::string(at, colon) : std::string(at);
    if (name != step)
        return;
    const long nth = colon ? std::strtol(colon + 1, nullptr, 10) : 1;
    static std::mutex m;
    static std::map<std::string, long> reached;
    std::lock_guard lock(m);
    if (++reached[name] >= nth)
        ::kill(::getpid(), SIGKILL);
}

} // namespace platform
