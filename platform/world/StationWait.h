#pragma once

#include <string>
#include <utility>

namespace platform {

class World;

// Why a station that could not register waits (what the last try met: "the
// disk is full"), with that try's SQLite result code, so that a write it
// refuses meanwhile names the real cause. Empty while it does not wait.
void setStationWaitCause(World& world, std::string cause, int code);
std::pair<std::string, int> stationWaitCause(const World& world);

} // namespace platform
