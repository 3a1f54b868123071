#pragma once

// A world of the benchmark's own: working and data folder and settings file
// below one temporary folder.

#include "platform/world/World.h"

#include <QDir>

#include <memory>

namespace bench {

inline std::unique_ptr<platform::World> benchWorld(const QString& folder, std::int32_t today)
{
    platform::World::Options o;
    o.workingFolder = folder + "/work";
    o.dataFolder = folder + "/work/data";
    o.settingsFile = folder + "/settings.ini";
    o.today = today;
    QDir().mkpath(o.dataFolder);
    return std::make_unique<platform::World>(o);
}

} // namespace bench
