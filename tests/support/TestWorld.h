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
    // The folders of another test's world (`work` and `work/data` below base),
    // for a child process that works on them as a second station.
    explicit TestWorld(const QString& base, std::int32_t today = 81000);
    // The folder below which the working and data folders lie.
    const QString& base() const { return base_; }
    ~TestWorld();

    platform::World& world() { return *world_; }
    QString workPath(const QString& relative) const { return world_->workPath(relative); }
    QString dataPath(const QString& relative) const { return world_->dataPath(relative); }

private:
    QTemporaryDir dir_;
    QString base_;
    std::unique_ptr<platform::World> world_;
};

} // namespace testing_support
