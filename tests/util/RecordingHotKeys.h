#pragma once

// Hot keys that keep what reaches their overridable operations.

#include "util/routines/HotKeyClass.h"

#include <utility>
#include <vector>

namespace util_tests {

class RecordingHotKeys : public util::SysHotKeyClass {
public:
    std::vector<std::pair<int, QString>> taken;
    std::vector<QString> invalid;
    void TakeKey(qint32 id, const QString& key) override { taken.emplace_back(id, key); }
    void TakeInvalidKey(const QString& key) override { invalid.push_back(key); }
};

} // namespace util_tests
