/*
 * Checks a tray icon object together with a window: the results it returns, the icon name and tip
 * it keeps, the requests it counts, the click events it passes on and the hiding of a minimized
 * window. Apart from the test of resource names, each test calls Init with its window and Kill
 * when done. Clicks are made by emitting the signal of the Qt tray icon, so no icon has to be on
 * screen.
 */
#include "util/routines/TrayClass.h"

#include "tests/util/EventWindow.h"

#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

using util::SysTrayClass;
using util_tests::EventWindow;

TEST(Tray, WithoutANotificationAreaTheIconFailsAndSaysWhy)
{
    // The offscreen platform has no notification area, like a desktop without one.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    EventWindow window;
    SysTrayClass tray;
    tray.Init(&window, 7, "app.ico", "Corvanta", true, false);
    EXPECT_FALSE(tray.LASTERROR.isEmpty());
    EXPECT_EQ(tray.UID, 7);
    EXPECT_EQ(tray.GetIcon(), "app_ico");
    EXPECT_EQ(tray.GetTip(), "Corvanta");
    EXPECT_EQ(tray.AddIcon("app.ico", "Corvanta"), 0);
    EXPECT_EQ(tray.DeleteIcon(), 0);
    tray.Kill();
}

TEST(Tray, AnUnchangedIconOrTipAsksNothingUnlessAlwaysRefreshed)
{
    EventWindow window;
    SysTrayClass tray;
    tray.Init(&window, 1, "app.ico", "Stock low", true, false);
    // Init may have made requests already, so the later counts are taken relative to this one.
    const int asked = tray.requests();
    // An unchanged value still returns 1, as a success without a request.
    EXPECT_EQ(tray.ChangeTip("Stock low"), 1);
    EXPECT_EQ(tray.ChangeIcon("app.ico"), 1); // compared as the resource name app_ico
    EXPECT_EQ(tray.requests(), asked);

    tray.ChangeTip("Two orders waiting");
    EXPECT_EQ(tray.GetTip(), "Two orders waiting");
    EXPECT_EQ(tray.requests(), asked + 1);
    // The desktop gets the tip cut to 63 characters, the object keeps it all.
    const QString longTip(100, u'x');
    tray.ChangeTip(longTip);
    EXPECT_EQ(tray.GetTip(), longTip);
    EXPECT_EQ(tray.trayIcon()->toolTip(), longTip.left(63));

    tray.ALWAYSREFRESH = true;
    tray.ChangeTip(longTip);
    // Three more than at the start: two tips that changed, and the repeated one that is sent only
    // because ALWAYSREFRESH is set.
    EXPECT_EQ(tray.requests(), asked + 3);
    tray.Kill();
}

TEST(Tray, IconResourceNames)
{
    // Blanks around the name are dropped and a final .ico becomes _ico. The name stays as given
    // when nothing stands before the dot, as in ".ico", or when the ending is longer, as in
    // "my.icon".
    const struct {
        const char* given;
        const char* resource;
    } cases[] = {{"app.ico", "app_ico"}, {"a.ico", "a_ico"}, {".ico", ".ico"}, {"tray", "tray"}, {"x.png.", "x.png."},
                 {"my.icon", "my.icon"}, {"  pad.ico  ", "pad_ico"}};
    for (const auto& c : cases)
        EXPECT_EQ(SysTrayClass::resourceName(c.given), c.resource) << c.given;
}

TEST(Tray, ClicksOnTheIconReachTheWindowAsEvents)
{
    EventWindow window;
    SysTrayClass tray;
    tray.Init(&window, 1, "app.ico", "tip", true, false);
    emit tray.trayIcon()->activated(QSystemTrayIcon::Trigger);
    emit tray.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    emit tray.trayIcon()->activated(QSystemTrayIcon::Context);
    emit tray.trayIcon()->activated(QSystemTrayIcon::MiddleClick); // not one the window hears of
    // Trigger gives 1089, DoubleClick 1091 and Context 1090, in the order emitted.
    EXPECT_EQ(window.delivered(), (std::vector<int>{1089, 1091, 1090}));
    tray.Kill();
}

TEST(Tray, MinimizingHidesTheWindowAndARestoreBringsItBack)
{
    EventWindow window;
    window.show();
    SysTrayClass tray;
    // The first false asks for hiding instead of minimizing to the taskbar; the second lets the
    // class watch the window.
    tray.Init(&window, 1, "app.ico", "tip", false, false);

    window.showMinimized();
    // The window need not be hidden yet when showMinimized() returns, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    // A restore request while it is hidden shows it, no longer minimized.
    window.showNormal();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    // While it is visible the window restores as usual.
    EXPECT_FALSE(tray.takeWindowEvent(SysTrayClass::RestoreRequested));

    // Minimizing as usual again, then hiding again.
    tray.AllowMinimize();
    window.showMinimized();
    // Gives a pending hide the chance to happen, so that a visible window below means "not hidden"
    // and not "not hidden yet".
    QCoreApplication::processEvents();
    // Qt counts a minimized window as visible, which is how the two states are told apart.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());
    window.showNormal();
    tray.DisallowMinimize();
    EXPECT_FALSE(tray.MINIMIZETOTASKBAR);
    window.showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    tray.Kill();

    // Once killed the window minimizes as usual.
    window.showNormal();
    window.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
}

TEST(Tray, WithoutSubclassingTheClassNeverHides)
{
    EventWindow window;
    window.show();
    SysTrayClass tray;
    tray.Init(&window, 1, "app.ico", "tip", false, true);
    window.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    // False means that the event is left to the window, even when it is handed over directly.
    EXPECT_FALSE(tray.takeWindowEvent(SysTrayClass::Minimized));
    tray.DisallowMinimize();
    EXPECT_FALSE(tray.MINIMIZETOTASKBAR); // as given; nothing is watched
    window.showNormal();
    window.showMinimized();
    EXPECT_TRUE(window.isVisible());
    tray.Kill();
}
