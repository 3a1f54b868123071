/*
 * Keeps the cause and its code together in one part of the World, written and read under one lock,
 * so that a reader gets both from the same try.
 */
#include "platform/world/StationWait.h"

#include "platform/world/World.h"

#include <mutex>

namespace platform {

namespace {
// A report's worker may ask while the program registers.
struct WaitCause {
    std::mutex m;
    std::string cause;
    int code = 0;
};
} // namespace

void setStationWaitCause(World& world, std::string cause, int code)
{
    WaitCause& w = world.part<WaitCause>();
    std::lock_guard lock(w.m);
    w.cause = std::move(cause);
    w.code = code;
}

std::pair<std::string, int> stationWaitCause(const World& world)
{
    // part() may create the state, so it is not const.
    WaitCause& w = const_cast<World&>(world).part<WaitCause>();
    std::lock_guard lock(w.m);
    return {w.cause, w.code};
}

} // namespace platform
