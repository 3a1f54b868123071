#pragma once

#include "platform/world/World.h"

#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace testing_support {

// A world of its own for one test: temporary working and data folders, its own
// settings file and a fixed "today".
class TestWorld {
public:
    explicit TestWorld(std::int32_t today = 81000);
    ~TestWorld();

    platform::World& world() { return *world_; }
    QString workPath(const QString& relative) const { return world_->workPath(relative); }
    QString dataPath(const QString& relative) const { return world_->dataPath(relative); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<platform::World> world_;
};

} // namespace testing_support
