/*
 * Runs the window classes on real Qt windows of this program: finding them by caption, showing,
 * placing and closing them, setting timers, listing them and aiming the mouse at one. Each test
 * builds a Desk, passes its handles or captions to the class and then looks at the widgets or the
 * returned values for the effect. A handle is the native window id; 0 stands for no window, or for
 * the current window when a timer is killed.
 */
#include "util/routines/PressKeyClass.h"
#include "util/routines/WindowsClass.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

using util::vsWindowQClass;
using util::vsWindowsClass;

namespace {

// Three windows of this program, shown, with the handles the classes use.
struct Desk {
    std::vector<std::unique_ptr<QWidget>> windows;
    // Owned by its Qt parent windows[0], which deletes it.
    QPushButton* ok = nullptr;

    Desk()
    {
        // The second title contains a real asterisk, so that the tests can tell a literal * from a
        // wildcard.
        for (const char* title : {"Monthly Password List", "Pass*word", "Invoices"}) {
            auto w = std::make_unique<QWidget>();
            w->setWindowTitle(QString::fromUtf8(title));
            // The new window is not in the list yet, so size() is 0, 1 and 2 here and the left
            // edges are 100, 140 and 180.
            w->setGeometry(100 + 40 * int(windows.size()), 80, 300, 200);
            windows.push_back(std::move(w));
        }
        // A control with a native window of its own is a child window.
        ok = new QPushButton(QStringLiteral("OK"), windows[0].get());
        // Asking for the id makes Qt create a native window for the button. Without one it would
        // be drawn in its parent's window and have no handle of its own.
        ok->winId();
        for (auto& w : windows) {
            w->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        }
    }
    quint64 handle(size_t i) const { return quint64(windows[i]->winId()); }
};

// Counts the timer events a window receives, by id.
struct TimerCount : QObject {
    std::map<int, int> ticks;
    // Returns false so that the window still gets its events; the filter only counts.
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The type must be checked before the cast: a filter sees all kinds of events, and
        // static_cast verifies nothing.
        if (e->type() == util::WindowTimerEvent::eventType())
            ++ticks[static_cast<util::WindowTimerEvent*>(e)->id()];
        return false;
    }
};

} // namespace

TEST(Windows, FindsByCaptionWordOrPattern)
{
    Desk desk;
    vsWindowsClass w;
    struct Case { const char* caption; bool wildcards; int window; }; // -1 none
    // Without wildcards a leading * looks for the text inside the caption, so "*password" finds
    // "Monthly Password List", while a * further on is an ordinary character: "pass*word" finds
    // window 1 and "Month*List" nothing. With wildcards the pattern must fit the caption. Case
    // does not matter, blanks at the end are ignored, and a blank caption finds nothing.
    for (const Case& c : {Case{"*password", false, 0}, Case{"Month*List", true, 0}, Case{"Month*List", false, -1},
                          Case{"pass*word", false, 1}, Case{"PASS*WORD", true, 1}, Case{"invoices  ", false, 2}, Case{"  invoices", true, -1},
                          Case{"Inv?ices", true, 2}, Case{"Inv?ices", false, -1}, Case{"*nothing", true, -1},
                          Case{"", true, -1}, Case{"   ", true, -1}}) {
        // For -1 the expected result is handle 0, which GetWindow returns when nothing fits.
        const quint64 want = c.window < 0 ? 0 : desk.handle(size_t(c.window));
        EXPECT_EQ(w.GetWindow(QString::fromUtf8(c.caption), c.wildcards), want) << c.caption << " " << c.wildcards;
    }
    EXPECT_EQ(w.GetWindowCaption(desk.handle(2)), "Invoices");
    EXPECT_EQ(w.GetWindowCaption(quint64(desk.ok->winId())), "OK");
    EXPECT_EQ(w.IsWindowStr(QStringLiteral("*password")), 1);
    EXPECT_EQ(w.IsWindowStr(QStringLiteral("*nothing")), 0);
    EXPECT_EQ(w.IsWindow(0), 0);
}

TEST(Windows, ShowHideCloseAndStayOnTop)
{
    Desk desk;
    vsWindowsClass w;
    const quint64 h = desk.handle(2);
    w.HideWindow(h);
    EXPECT_EQ(w.IsVisible(h), 0);
    EXPECT_EQ(w.IsWindow(h), 1); // hidden, not gone
    w.UnhideWindowStr(QStringLiteral("Invoices"));
    EXPECT_EQ(w.IsVisible(h), 1);

    w.StayOnTop(h, 2);
    EXPECT_FALSE(desk.windows[2]->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    w.StayOnTop(h, 1);
    EXPECT_TRUE(desk.windows[2]->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a widget when setWindowFlags() changes its flags, so it matters that the window is
    // still on screen after the change.
    EXPECT_TRUE(desk.windows[2]->isVisible());
    w.StayOnTop(h, 0);
    EXPECT_FALSE(desk.windows[2]->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Placing keeps the window above the others; the size is the outer one.
    const quint64 p = quint64(desk.windows[1]->winId());
    EXPECT_EQ(w.SetWindowPos(p, 50, 60, 320, 240), 1);
    EXPECT_TRUE(desk.windows[1]->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    qint32 x = 0, y = 0, width = 0, height = 0;
    w.GetWindowPos(quint64(desk.windows[1]->winId()), x, y, width, height);
    EXPECT_EQ(QRect(x, y, width, height), QRect(50, 60, 320, 240));
    EXPECT_EQ(w.SetWindowPos(0, 1, 2, 3, 4), 0);

    // Closing is done on return; nothing happens to handle 0.
    w.CloseWindow(0);
    w.CloseWindowStr(QStringLiteral("*voices"));
    // Closing hides the widget but does not delete it, as the Desk still owns it, so it can be
    // asked here.
    EXPECT_FALSE(desk.windows[2]->isVisible());
    EXPECT_EQ(w.IsVisibleStr(QStringLiteral("Invoices")), 0);
}

TEST(Windows, TimersTickOnTheWindowUntilKilled)
{
    Desk desk;
    vsWindowsClass w;
    TimerCount count;
    desk.windows[0]->installEventFilter(&count);
    w.SetTimer(desk.handle(0), 3, 10);
    w.SetTimerStr(QStringLiteral("Monthly*"), 4, 10);
    // Timer 3 was set by handle and timer 4 by caption, both on window 0. Two ticks of each show
    // that they repeat.
    EXPECT_TRUE(QTest::qWaitFor([&] { return count.ticks[3] >= 2 && count.ticks[4] >= 2; }, 10000));
    EXPECT_EQ(w.KillTimer(desk.handle(0), 3), 1);
    // The timer is already gone, so a second kill returns 0.
    EXPECT_EQ(w.KillTimer(desk.handle(0), 3), 0);
    EXPECT_EQ(w.KillTimerStr(QStringLiteral("Monthly*"), 4), 1);
    // Ticks that were queued before the kill are delivered now, so that they are part of the copy
    // and not taken for new ones.
    QCoreApplication::processEvents();
    const auto before = count.ticks;
    QTest::qWait(60);
    EXPECT_EQ(count.ticks, before);

    // A caption that names no window means the current window.
    desk.windows[2]->activateWindow();
    // activateWindow() is only a request and takes effect later. The steps below rely on the
    // current window, so the test stops if the change does not come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == desk.windows[2].get(); }, 5000));
    EXPECT_EQ(w.GetFocus(), desk.handle(2));
    TimerCount current;
    desk.windows[2]->installEventFilter(&current);
    w.SetTimerStr(QStringLiteral("no such window"), 1, 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return current.ticks[1] >= 1; }, 10000));
    // Handle 0 reaches the timer that the unknown caption put on the current window.
    EXPECT_EQ(w.KillTimer(quint64(0), 1), 1);
}

TEST(Windows, ListsLoadSortAndFind)
{
    Desk desk;
    vsWindowQClass q;
    q.LoadWinQ(0, 0, false);
    ASSERT_EQ(q.WINQ.size(), 3u);
    EXPECT_TRUE(std::is_sorted(q.WINQ.begin(), q.WINQ.end(),
                               [](const auto& a, const auto& b) { return a.HWND < b.HWND; }));
    q.LoadWinQ(0, 0, false); // not emptied first: every window twice
    EXPECT_EQ(q.WINQ.size(), 6u);
    EXPECT_EQ(q.IsNewWindow(desk.handle(1)), 1);
    // The button is a child window, which a load with 0 as its second argument leaves out, so it
    // gives 0 where the listed window gives 1.
    EXPECT_EQ(q.IsNewWindow(quint64(desk.ok->winId())), 0);
    q.FreeWinQ();
    EXPECT_TRUE(q.WINQ.empty());

    // The last argument picks the order: 0 sorts by caption, so "Invoices" comes before "Monthly
    // Password List" and "Pass*word"; 4, used below, sorts by handle.
    q.LoadSortedWinQ(0, 0, false, 0);
    EXPECT_EQ(q.WINQ[0].CAPTION, "Invoices");
    EXPECT_EQ(q.WINQ[2].CAPTION, "Pass*word");
    q.FreeWinQ();
    q.LoadSortedWinQ(0, 0, false, 4);
    EXPECT_TRUE(std::is_sorted(q.WINQ.begin(), q.WINQ.end(),
                               [](const auto& a, const auto& b) { return a.HWND < b.HWND; }));
    q.FreeWinQ();

    // With their child windows: the window that holds "OK" is found, not the button.
    q.LoadWinQ(0, 1, false);
    EXPECT_EQ(q.FindWindow(QStringLiteral("*"), QStringLiteral("ok"), 0), desk.handle(0));
    EXPECT_EQ(q.FindChildWindow(QStringLiteral("OK"), 0), quint64(desk.ok->winId()));
    EXPECT_EQ(q.FindWindow(QStringLiteral("invoices"), QStringLiteral("OK"), 1), 0u);
    // The ? stands for one character, here the asterisk in the title. Without a child text the
    // caption alone decides.
    EXPECT_EQ(q.FindWindow(QStringLiteral("PASS?WORD")), desk.handle(1));
    // Only visible windows: a hidden one is left out.
    desk.windows[1]->hide();
    // A fresh list, because loading adds to what is already there: three windows less the hidden
    // one leave two.
    vsWindowQClass visible;
    visible.LoadWinQ(0, 0, true);
    EXPECT_EQ(visible.WINQ.size(), 2u);
}

TEST(Windows, MouseGoesToAWindowByItsCaption)
{
    // Handles up to 32 name no window to the mouse command, and the offscreen
    // platform counts them from 1: use up the low ones.
    std::vector<std::unique_ptr<QWidget>> spent;
    // The used widgets stay in the vector so that their ids remain taken. The empty() test comes
    // first because back() needs an element.
    while (spent.empty() || spent.back()->winId() <= 32) {
        spent.push_back(std::make_unique<QWidget>());
        spent.back()->setWindowTitle(QStringLiteral("spent"));
    }
    Desk desk;
    ASSERT_GT(desk.handle(2), 32u);
    util::PressKeyClass k;
    // Names the pair of brackets that encloses a command in the text pressed below.
    k.Init(QStringLiteral("[]"));
    k.PressEx(QStringLiteral("[MOUSE *voices]"), true);
    qint32 x = 0, y = 0, width = 0, height = 0;
    vsWindowsClass().GetWindowPos(desk.handle(2), x, y, width, height);
    // Stops here unless there is exactly one event, since the next line reads the first.
    ASSERT_EQ(k.EVENTS.size(), 1u);
    // The pointer goes to the window's top left corner as GetWindowPos reports it, not to its
    // middle.
    EXPECT_EQ(k.EVENTS[0], (util::InputEvent{util::InputEvent::MoveTo, x, y}));
}
