#pragma once

#include <QString>

namespace x11_tests {
// Why the tests cannot run here (no Xvfb), or why they fail (it did not start).
extern QString skipReason;
extern QString failReason;
// Whether openbox runs on the test's display.
extern bool windowManager;
} // namespace x11_tests

// At the head of each test: skipped without Xvfb, failed when it did not start.
#define REQUIRE_DESKTOP()                                                                                            \
    do {                                                                                                             \
        if (!x11_tests::skipReason.isEmpty())                                                                        \
            GTEST_SKIP() << x11_tests::skipReason.toStdString();                                                     \
        ASSERT_TRUE(x11_tests::failReason.isEmpty()) << x11_tests::failReason.toStdString();                         \
    } while (false)
