/*
 * Checks the split bar and the tab colouring on shown windows. SplitWindow has its bar dragged by
 * mouse events sent straight to it and compares the resulting rectangles, so the numbers below
 * follow from the sizes in its constructor. TabsWindow has two sheets standing on different tabs,
 * so taking one sheet's selection for both would show in the colours read back. Both helpers get
 * the numbered controls through Init after the window is shown.
 */
#include "util/routines/LayoutHelpers.h"

#include "tests/support/Operator.h"
#include "tests/util/HelperWindow.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

using testing_support::settle;
using util_tests::HelperWindow;

namespace {

// Two lists side by side with a caption above each that follows its list.
struct SplitWindow : HelperWindow {
    QListWidget *left, *right;
    QLineEdit *leftCaption, *rightCaption;
    util::vsSplitFormClass split;
    SplitWindow(int minimum = 20)
    {
        // The order matters: controls are numbered as they are added, which makes the captions 1
        // and 2 and the lists 3 and 4 in the calls below.
        leftCaption = add<QLineEdit>("LEFTCAPTION", {10, 10, 200, 24});
        rightCaption = add<QLineEdit>("RIGHTCAPTION", {220, 10, 300, 24});
        left = add<QListWidget>("LEFT", {10, 40, 200, 200});
        right = add<QListWidget>("RIGHT", {220, 40, 300, 200});
        show();
        split.Init(numbered(), "3", "4", minimum, true);
        split.AddRelatedControls(1, 0, 0);
        split.AddRelatedControls(2, 0, 1);
    }
    // The operator drags the bar with the mouse to x (in the window) and lets go.
    void drag(int x)
    {
        QWidget* bar = split.Region();
        const QPoint grip = bar->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, grip, bar->mapToGlobal(grip), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        // Mouse places are relative to the bar, so the window's x is mapped; the height stays at
        // the grip.
        const QPoint to = bar->mapFromParent(QPoint(x, bar->y() + grip.y()));
        // A move names no button of its own but lists the left one as held, which makes it a drag.
        QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, bar->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
        settle();
    }
};

} // namespace

TEST(SplitBar, DropLaysBothSidesOutAgain)
{
    SplitWindow w;
    QWidget* bar = w.split.Region();
    // The gap between the lists runs from 210 to 220; a bar 8 wide centred in it starts at 211.
    EXPECT_EQ(bar->geometry(), QRect(211, 40, 8, 200));

    w.drag(300);
    // The bar is centred on the drop: 300 - 4 = 296. The left list is then 296 - 10 = 286 wide and
    // the right one 520 - 304 = 216.
    EXPECT_EQ(bar->geometry(), QRect(296, 40, 8, 200));
    EXPECT_EQ(w.left->geometry(), QRect(10, 40, 286, 200));
    EXPECT_EQ(w.right->geometry(), QRect(304, 40, 216, 200));
    // The right list's left edge went from 220 to 304, so the caption grows to 200 + 84 = 284.
    EXPECT_EQ(w.leftCaption->width(), 284);  // by the bar's move from the right control
    // The right side keeps its right edges.
    EXPECT_EQ(w.right->geometry().right(), 519);
    EXPECT_EQ(w.rightCaption->geometry().right(), 519);

    // Closer than the minimum to the far edge of either control: the bar stays.
    w.drag(25);
    // 25 is 15 from the left list's outer edge, and 510 below is 10 from the right list's, both
    // under the minimum of 20.
    EXPECT_EQ(bar->x(), 296);
    w.drag(510);
    EXPECT_EQ(bar->x(), 296);
}

TEST(SplitBar, MinimumOutsideItsRangeIsThirty)
{
    // 3 and 120 fall back to 30, while 5 below is accepted.
    for (int given : {3, 120}) {
        SplitWindow w(given);
        EXPECT_EQ(w.split.MinControlSize, 30) << given;
    }
    SplitWindow w(5);
    EXPECT_EQ(w.split.MinControlSize, 5);
}

namespace {

struct TabsWindow : HelperWindow {
    QTabWidget *one, *two;
    QLineEdit *onFirst, *onSecond;
    TabsWindow()
    {
        one = add<QTabWidget>("ONE", {10, 10, 280, 200});
        two = add<QTabWidget>("TWO", {300, 10, 280, 200});
        for (QTabWidget* s : {one, two})
            for (int i = 0; i < 2; ++i) {
                auto page = new QWidget;
                s->addTab(page, QStringLiteral("Tab %1").arg(i + 1));
                number(page);
            }
        onFirst = add<QLineEdit>("ONFIRST", {10, 10, 100, 24}, one->widget(0));
        onSecond = add<QLineEdit>("ONSECOND", {10, 10, 100, 24}, one->widget(1));
        two->setCurrentIndex(1);
        show();
    }
};

const QColor Red(Qt::red), White(Qt::white), Grey(Qt::gray), Black(Qt::black);

} // namespace

TEST(ColourTabs, EachSheetByItsOwnSelectedTab)
{
    TabsWindow w;
    util::ColourTabClass tabs;
    // The first pair of colours, background and text, is for the selected tab, the second pair for
    // the others.
    tabs.Init(w.numbered(), Red, White, true, Grey, Black, false, true);
    tabs.ColourTabs();
    EXPECT_EQ(w.one->tabBar()->tabTextColor(0), White);
    EXPECT_EQ(w.one->tabBar()->tabTextColor(1), Black);
    EXPECT_EQ(w.two->tabBar()->tabTextColor(0), Black);
    EXPECT_EQ(w.two->tabBar()->tabTextColor(1), White);
    EXPECT_EQ(w.one->widget(0)->palette().color(QPalette::Window), Red);
    EXPECT_EQ(w.two->widget(0)->palette().color(QPalette::Window), Grey);
    // The controls on the tabs go with their tab, their font untouched.
    EXPECT_EQ(w.onFirst->palette().color(QPalette::Base), Red);
    EXPECT_EQ(w.onSecond->palette().color(QPalette::Base), Grey);
    EXPECT_FALSE(w.onFirst->font().bold());
    EXPECT_EQ(util::ColourTabClass::captionWeight(w.one, 0), int(QFont::Bold));

    // The operator turns to the second tab: the first one's caption is normal again.
    QTest::mouseClick(w.one->tabBar(), Qt::LeftButton, {}, w.one->tabBar()->tabRect(1).center());
    settle();
    // ColourTabs is not called again: the helper follows the change of tab by itself.
    EXPECT_EQ(util::ColourTabClass::captionWeight(w.one, 0), int(QFont::Normal));
    EXPECT_EQ(util::ColourTabClass::captionWeight(w.one, 1), int(QFont::Bold));
    EXPECT_EQ(w.one->tabBar()->tabTextColor(0), Black);
    EXPECT_EQ(w.onFirst->palette().color(QPalette::Base), Grey);
    EXPECT_EQ(w.onSecond->palette().color(QPalette::Base), Red);
}

TEST(ColourTabs, WizardSheetsKeepTheirColoursWhenAsked)
{
    TabsWindow w;
    util::setWizardMode(w.two, true);
    // Noted before Init, as this sheet's colours must come out unchanged while the ordinary sheet
    // is still coloured.
    const QColor before = w.two->tabBar()->tabTextColor(1);
    util::ColourTabClass tabs;
    tabs.Init(w.numbered(), Red, White, false, Grey, Black, true, false);
    tabs.ColourTabs();
    EXPECT_EQ(w.two->tabBar()->tabTextColor(1), before);
    EXPECT_EQ(w.one->tabBar()->tabTextColor(0), White);
    EXPECT_TRUE(tabs.ChildQ.empty());
}
