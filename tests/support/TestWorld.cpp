/*
 * Creates the folders first, then the world that works in them.
 */
#include "tests/support/TestWorld.h"

#include <QDir>

namespace testing_support {

TestWorld::TestWorld(std::int32_t today) : TestWorld(QString(), today) {}

// dir_ is declared before base_, so its path is ready when an empty base falls back on it.
TestWorld::TestWorld(const QString& base, std::int32_t today) : base_(base.isEmpty() ? dir_.path() : base)
{
    platform::World::Options o;
    o.workingFolder = base_ + "/work";
    o.dataFolder = base_ + "/work/data";
    o.settingsFile = base_ + "/settings.ini";
    o.today = today;
    QDir().mkpath(o.dataFolder);
    world_ = std::make_unique<platform::World>(o);
}

TestWorld::~TestWorld() = default;

} // namespace testing_support
