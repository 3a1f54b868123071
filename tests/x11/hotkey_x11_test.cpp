#include "tests/util/EventWindow.h"
#include "tests/util/RecordingHotKeys.h"
#include "tests/x11/Desktop.h"
#include "util/routines/X11Keys.h"

#include <QTest>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

using util_tests::EventWindow;
using util_tests::RecordingHotKeys;

namespace {

// Another client on the test's display: it presses keys as the keyboard
// would, and can hold a key as another program does.
struct OtherClient {
    Display* dpy = XOpenDisplay(nullptr);
    ~OtherClient()
    {
        if (dpy)
            XCloseDisplay(dpy);
    }
    KeyCode code(KeySym s) const { return XKeysymToKeycode(dpy, s); }
    void press(std::vector<KeySym> chord)
    {
        for (KeySym s : chord)
            XTestFakeKeyEvent(dpy, code(s), True, CurrentTime);
        std::reverse(chord.begin(), chord.end());
        for (KeySym s : chord)
            XTestFakeKeyEvent(dpy, code(s), False, CurrentTime);
        XSync(dpy, False);
    }
    void hold(KeySym s, unsigned modifiers)
    {
        XGrabKey(dpy, code(s), modifiers, DefaultRootWindow(dpy), True, GrabModeAsync, GrabModeAsync);
        XSync(dpy, False);
    }
};

} // namespace

TEST(X11HotKeys, AGrabbedKeyPressedOnTheKeyboardReachesTakeKeyAndTheWindow)
{
    REQUIRE_DESKTOP();
    OtherClient other;
    ASSERT_NE(other.dpy, nullptr);
    other.hold(XK_F3, ShiftMask);

    EventWindow window;
    window.show();
    RecordingHotKeys keys;
    keys.Init(&window);
    keys.AddKey("F2");
    keys.AddKey("Ctrl-Alt-K"); // not Ctrl-Alt-F1: the server keeps that for switching consoles
    keys.AddKey("+F3"); // held by the other client
    keys.Activate();
    ASSERT_EQ(keys.FAILEDKEYQ.size(), 1u);
    EXPECT_EQ(keys.FAILEDKEYQ[0].ID, 0x472);

    auto arrived = [&](size_t n) {
        return QTest::qWaitFor([&] { return keys.taken.size() >= n && window.events.size() >= n; }, 20000);
    };
    other.press({XK_Control_L, XK_Alt_L, XK_k});
    ASSERT_TRUE(arrived(1));
    // Keys are in code order, so Ctrl-Alt-K (34Bh) is the second after F2 (71h).
    EXPECT_EQ(keys.taken[0], (std::pair<int, QString>{2, "Ctrl-Alt-K"}));

    // The lock keys do not stand in the way.
    other.press({XK_Num_Lock});
    other.press({XK_Caps_Lock});
    other.press({XK_F2});
    ASSERT_TRUE(arrived(2));
    other.press({XK_Num_Lock});
    other.press({XK_Caps_Lock});
    EXPECT_EQ(keys.taken[1], (std::pair<int, QString>{1, "F2"}));

    EXPECT_EQ(window.events, (std::vector<int>{1810, 1810}));
    ASSERT_EQ(keys.PRESSEDKEYQ.size(), 2u);
    EXPECT_EQ(keys.PRESSEDKEYQ[0].ID, 0x34B);
    EXPECT_EQ(keys.PRESSEDKEYQ[1].ID, 0x71);

    // Let go, the other client can take the keys.
    keys.Kill();
    XSync(other.dpy, False);
    XSetErrorHandler([](Display*, XErrorEvent* e) {
        ADD_FAILURE() << "the key is still held: X error " << int(e->error_code);
        return 0;
    });
    other.hold(XK_F2, 0);
    XSetErrorHandler(nullptr);
}

// The keysyms are written out, so that input through the portal needs no
// Xlib: each must be what Xlib gives the key's name.
TEST(KeySyms, AreWhatXlibNamesThem)
{
    int named = 0;
    for (int vk = 0; vk < 256; ++vk) {
        const QString name = util::keySymName(vk);
        const unsigned long expected = name.isEmpty() ? 0 : XStringToKeysym(name.toLatin1().constData());
        EXPECT_EQ(util::keySym(vk), expected) << vk << " " << name.toStdString();
        named += name.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(named, 100);
}
