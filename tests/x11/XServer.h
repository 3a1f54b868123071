#pragma once

// The X11 tests' own X server: an Xvfb on a display it picks itself, started
// before the application, which then runs on it.

namespace x11_tests {

// False when Xvfb is not installed; the tests skip then.
bool haveXServer();
// Why the server is missing ("" when it runs).
const char* missingReason();

} // namespace x11_tests

// At the head of each test: skipped without Xvfb (a failed start has failed
// the run already). The display is the one in DISPLAY.
#define REQUIRE_DESKTOP()                                                                                            \
    do {                                                                                                             \
        if (!x11_tests::haveXServer())                                                                               \
            GTEST_SKIP() << x11_tests::missingReason();                                                              \
    } while (false)
