#include "tests/support/TestWorld.h"

#include <QDir>

namespace testing_support {

TestWorld::TestWorld(std::int32_t today)
{
    platform::World::Options o;
    o.workingFolder = dir_.path() + "/work";
    o.dataFolder = dir_.path() + "/work/data";
    o.settingsFile = dir_.path() + "/settings.ini";
    o.today = today;
    QDir().mkpath(o.dataFolder);
    world_ = std::make_unique<platform::World>(o);
}

TestWorld::~TestWorld() = default;

} // namespace testing_support
