/*
 * Drives the sender, key pressing and window classes against real windows on the tests' X server
 * and checks what arrives there. Two tests type into a Letter window of this process; the third
 * starts this executable again as a separate process and finds, focuses, hides, shows and closes
 * its window. X requests take effect later than the call, so most results are awaited with
 * qWaitFor, up to Patience, before they are checked.
 */
#include "tests/x11/Desktop.h"

#include "util/routines/KeySenderClass.h"
#include "util/routines/PressKeyClass.h"
#include "util/routines/WindowsClass.h"
#include "util/routines/X11Desktop.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using util::vsWindowsClass;

namespace {

constexpr int Patience = 20000; // milliseconds; a loaded machine is slow

// A window of this program with two line edits, the first with the focus.
struct Letter {
    QWidget window;
    // The line edits are children of window, which deletes them with itself.
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);

    explicit Letter(const QString& title)
    {
        window.setWindowTitle(title);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(first);
        column->addWidget(second);
        window.resize(300, 120);
        first->setFocus();
        window.show();
    }
};

bool activate(QWidget& w)
{
    w.activateWindow();
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, Patience);
}

} // namespace

TEST(Desktop, SenderTypesIntoTwoLineEditsOfThisProgram)
{
    REQUIRE_DESKTOP();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another window"));
    other.resize(200, 100);
    other.show();
    Letter letter(QStringLiteral("Letter"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&letter.window, Patience));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, Patience));
    // The letter must not be active yet, or the check of the active window below would prove
    // nothing about the sender.
    ASSERT_TRUE(activate(other));

    // The sender brings the letter to the front itself before it types.
    util::vsKeySenderClass sender;
    sender.Init(0, QStringLiteral("[]"));
    ASSERT_EQ(sender.Insert(quint64(letter.window.winId()), QStringLiteral("Dear[Tab]Sir")), 0);
    // Keys arrive in order, so once Sir is in the second edit, Dear has been typed and Tab has
    // moved the focus.
    EXPECT_TRUE(QTest::qWaitFor([&] { return letter.second->text() == QLatin1String("Sir"); }, Patience));
    EXPECT_EQ(letter.first->text(), "Dear");
    EXPECT_EQ(letter.second->text(), "Sir");
    EXPECT_EQ(QApplication::activeWindow(), &letter.window);

    // The excluded window takes nothing, also when it has the focus.
    sender.EXCLUDEHANDLE = quint64(letter.window.winId());
    sender.SendToWindow(QStringLiteral("no such window"), QStringLiteral("more"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sender.Records() == 0 && !sender.BUSY; }, Patience));
    // A key that must not arrive cannot be waited for, so stray ones get a moment to show up.
    QTest::qWait(100);
    EXPECT_EQ(letter.second->text(), "Sir");
}

TEST(Desktop, CapsLockOnTypesTheCaseWrittenAndStaysOn)
{
    REQUIRE_DESKTOP();
    Letter letter(QStringLiteral("Caps"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&letter.window, Patience));
    ASSERT_TRUE(activate(letter.window));
    util::x11::XTestInput keyboard;
    ASSERT_TRUE(keyboard.ok());
    keyboard.key(0x14, true);
    keyboard.key(0x14, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard.lockOn(0x14); }, Patience));

    util::PressKeyClass k;
    k.Init(QStringLiteral("[]"));
    k.SINK = &keyboard;
    // With the lock on, uncorrected typing would give dEAR sIR.
    k.PressEx(QStringLiteral("Dear Sir"), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return letter.first->text().size() == 8; }, Patience));
    EXPECT_EQ(letter.first->text(), "Dear Sir");
    EXPECT_TRUE(keyboard.lockOn(0x14));
    // The lock belongs to the server, not to this window, so it is turned off again for the tests
    // that follow.
    keyboard.key(0x14, true);
    keyboard.key(0x14, false);
}

TEST(Desktop, FindsAndWorksAnotherProgramsWindow)
{
    REQUIRE_DESKTOP();
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--show-window"), QStringLiteral("Quarterly password report")});
    ASSERT_TRUE(other.waitForStarted(Patience));
    vsWindowsClass w;
    quint64 h = 0;
    // The window appears some time after the process starts, so the search repeats until it gives
    // a handle. The pattern must match although the caption goes on after "word".
    ASSERT_TRUE(QTest::qWaitFor([&] { return (h = w.GetWindow(QStringLiteral("*word"), true)) != 0; }, Patience));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.IsVisible(h) == 1; }, Patience));
    EXPECT_EQ(vsWindowsClass::ownWindow(h), nullptr);
    EXPECT_EQ(w.GetWindowCaption(h), "Quarterly password report");
    EXPECT_FALSE(w.GetWindowClass(h).isEmpty());
    EXPECT_EQ(w.IsWindow(h), 1);
    EXPECT_EQ(w.GetWindow(QStringLiteral("quarterly*report"), true), h);
    // Only the flag differs from the line before: with false, the small q must not match the
    // caption's capital Q.
    EXPECT_EQ(w.GetWindow(QStringLiteral("quarterly*report"), false), 0u);
    qint32 x = 0, y = 0, width = 0, height = 0;
    w.GetWindowPos(h, x, y, width, height);
    EXPECT_GE(width, 320);
    EXPECT_GE(height, 160);

    util::vsWindowQClass list;
    list.LoadWinQ(0, 0, true);
    EXPECT_EQ(list.IsNewWindow(h), 1);
    EXPECT_EQ(list.FindWindow(QStringLiteral("QUARTERLY*")), h);

    w.ForceFocus(h);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.GetFocus() == h; }, Patience));
    if (x11_tests::windowManager) {
        util::x11::Connection desk;
        w.StayOnTop(h, 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return desk.above(h); }, Patience));
        // Mode 2 is expected to leave the window above, as mode 1 put it; mode 0 ends that. No
        // change can be awaited here, hence the fixed pause.
        w.StayOnTop(h, 2);
        QTest::qWait(50);
        EXPECT_TRUE(desk.above(h));
        w.StayOnTop(h, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !desk.above(h); }, Patience));
    }
    w.HideWindow(h);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.IsVisible(h) == 0; }, Patience));
    // The window is looked up by its caption while it is hidden.
    w.UnhideWindowStr(QStringLiteral("Quarterly password report"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.IsVisible(h) == 1; }, Patience));

    // Asked to close, the other program closes its window and ends.
    w.CloseWindowStr(QStringLiteral("*password"));
    EXPECT_TRUE(other.waitForFinished(Patience));
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.IsWindow(h) == 0; }, Patience));
}
