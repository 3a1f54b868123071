/*
 * Checks helpers for list movement and double clicks, for the mouse wheel, and for report fields
 * that make room for a neighbour. The two windows send their own mouse and wheel events, so place,
 * time and notches are set by the test and not by the machine. In the report test Resize runs
 * before each line printed with the pair, and the layout checker then looks for faults; a second
 * report without the pair serves as the counter-check.
 */
#include "util/routines/ListHelpers.h"

#include "platform/report/LayoutCheck.h"
#include "platform/report/Report.h"
#include "tests/support/Operator.h"
#include "tests/util/HelperWindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>

using testing_support::settle;
using util_tests::HelperWindow;

namespace {

struct ListWindow : HelperWindow {
    QListWidget* list;
    QPushButton *other, *select;
    ListWindow(int rows = 7)
    {
        list = add<QListWidget>("LIST", {10, 10, 200, 150});
        for (int i = 1; i <= rows; ++i)
            list->addItem(QStringLiteral("Row %1").arg(i));
        other = add<QPushButton>("OTHER", {220, 10, 80, 28}, nullptr, "Other");
        select = add<QPushButton>("SELECT", {220, 50, 80, 28}, nullptr, "Select");
        select->setDefault(true);
        show();
    }
    // Sends a press and a release stamped 50 ms later, so the gap between clicks does not depend
    // on the clock. They go to the viewport, where an item view takes its mouse events. A second
    // click is sent as an ordinary press, so pairing the two is left to the helper.
    void clickAt(QPoint at, qint64 ms)
    {
        QMouseEvent e(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        e.setTimestamp(quint64(ms));
        QApplication::sendEvent(list->viewport(), &e);
        QMouseEvent up(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        up.setTimestamp(quint64(ms + 50));
        QApplication::sendEvent(list->viewport(), &up);
        settle();
    }
};

} // namespace

TEST(QueueList, PositionsAreClampedToTheRows)
{
    ListWindow w;
    util::QBoxClass box;
    box.Init(w.numbered(), w.list);
    struct Case {
        int row, selected;
    };
    // Rows count from 1. Below that the first row is taken, beyond 7 the last.
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{5, 5}, Case{99, 7}}) {
        box.UpdatePosition(c.row);
        EXPECT_EQ(box.Update(), c.selected) << c.row;
    }
    // 50 percent of 7 rows is 3.5, which gives row 3.
    box.Drag(50);
    EXPECT_EQ(box.Update(), 3);
    box.UpdatePosition(7);
    box.ScrollDown();
    EXPECT_EQ(box.Update(), 7);
    box.ScrollUp();
    EXPECT_EQ(box.Update(), 6);
    box.PageUp();
    EXPECT_EQ(box.Update(), 1);
}

TEST(QueueList, TwoNearClicksWithinASecondPressTheDefaultButton)
{
    struct Case {
        qint64 apart;
        int dx, dy;
        bool presses;
    };
    // Up to 10 pixels off in one direction still pairs, 11 does not; 2000 ms is too long even on
    // the same spot.
    const Case cases[] = {
        {500, 5, 5, true}, {500, 10, 0, true}, {500, 0, 10, true}, {500, 11, 0, false}, {2000, 0, 0, false},
    };
    for (const Case& c : cases) {
        // A new window for each case, so a click left over from one cannot pair with the next.
        ListWindow w;
        util::QBoxClass box;
        box.Init(w.numbered(), w.list);
        QSignalSpy pressed(w.select, &QPushButton::clicked);
        w.clickAt({20, 20}, 10000);
        w.clickAt({20 + c.dx, 20 + c.dy}, 10000 + c.apart);
        EXPECT_EQ(pressed.count(), c.presses ? 1 : 0) << c.apart << " ms, " << c.dx << "," << c.dy;
    }
}

TEST(QueueList, EnterPressesTheDefaultOnlyWhenAsked)
{
    for (bool asked : {false, true}) {
        ListWindow w;
        util::QBoxClass box;
        // The other tests leave the third argument out; here it decides whether Enter reaches the
        // button.
        box.Init(w.numbered(), w.list, asked);
        QSignalSpy pressed(w.select, &QPushButton::clicked);
        w.list->setFocus();
        QTest::keyClick(w.list, Qt::Key_Return);
        settle();
        EXPECT_EQ(pressed.count(), asked ? 1 : 0);
    }
}

namespace {

struct WheelWindow : HelperWindow {
    QLineEdit* entry;
    QListWidget* list;
    QPlainTextEdit* notes;
    QComboBox* drop;
    util::vsMouseWheelClass wheel;
    WheelWindow()
    {
        entry = add<QLineEdit>("ENTRY", {10, 10, 200, 24});
        list = add<QListWidget>("LIST", {10, 40, 200, 150});
        for (int i = 1; i <= 10; ++i)
            list->addItem(QStringLiteral("Row %1").arg(i));
        list->setCurrentRow(0);
        notes = add<QPlainTextEdit>("NOTES", {220, 40, 200, 150});
        notes->setPlainText("1\n2\n3\n4\n5\n6");
        drop = add<QComboBox>("DROP", {220, 10, 100, 24});
        drop->addItems({"a", "b", "c"});
        show();
        wheel.Init(numbered());
    }
    // The wheel turned at a place of the window, on whatever is under the mouse.
    void turn(QPoint at, int notches)
    {
        // childAt gives null over bare window, and the event then goes to the window itself.
        QWidget* under = window->childAt(at);
        if (!under)
            under = window.get();
        const QPoint local = under->mapFrom(window.get(), at);
        // One notch is 120 in Qt's wheel units; a negative count turns the wheel towards the
        // operator and scrolls down.
        QWheelEvent e(local, under->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &e);
        settle();
    }
};

} // namespace

TEST(MouseWheel, ScrollsTheControlUnderTheMouseOrTheFirstList)
{
    WheelWindow w;
    // The focus is kept off the list, so it is the mouse that picks the control.
    w.entry->setFocus();
    w.turn({100, 100}, -3);
    EXPECT_EQ(w.list->currentRow(), 3);
    w.turn({100, 100}, 1);
    EXPECT_EQ(w.list->currentRow(), 2);

    // Over a text box the caret goes down a line a notch.
    w.entry->setFocus();
    w.turn({300, 100}, -3);
    EXPECT_EQ(w.notes->textCursor().blockNumber(), 3);

    // With the focus on an entry and the mouse over nothing, the first shown list.
    w.entry->setFocus();
    // No control lies at this place. The list was on row 2, so two notches down make 4.
    w.turn({500, 350}, -2);
    EXPECT_EQ(w.list->currentRow(), 4);

    // Every other event goes its way: the entry still takes what is typed.
    testing_support::type(w.window.get(), "ENTRY", "still typed");
    EXPECT_EQ(w.entry->text(), "still typed");

    // One helper a window.
    util::vsMouseWheelClass second;
    // The first helper still holds the window, so the second does not hook it.
    second.Init(w.numbered());
    EXPECT_FALSE(second.hooked());
    w.wheel.Kill();
    w.turn({100, 100}, -1);
    EXPECT_EQ(w.list->currentRow(), 4);
}

namespace {

// A line of two fields: a name and, to its right, the city that gives way.
reportkit::Layout pairLayout()
{
    reportkit::Layout l;
    l.font = reportkit::font(QStringLiteral("Arial"), 10);
    reportkit::Band& d = l.addBand(reportkit::BandKind::Detail, QStringLiteral("detail"), {0, 0, 7500, 200});
    // Name has no width of its own, so a long text can run past 1500, where City begins. City ends
    // at 1500 + 3000 = 4500.
    d.add(reportkit::field(QStringLiteral("Name"), {0, 0, 0, 180}, QString()));
    d.add(reportkit::field(QStringLiteral("City"), {1500, 0, 3000, 180}, QString()));
    return l;
}

} // namespace

TEST(ReportPairs, TheSecondaryGivesWayToALongLeftText)
{
    reportkit::useFontSubstitutes();
    reportkit::Report r(pairLayout());
    QString name, city = QStringLiteral("Portland");
    // Captured by reference: a new text in name is seen by the next Resize and print without
    // binding again.
    r.bind(QStringLiteral("Name"), [&] { return QVariant(name); });
    r.bind(QStringLiteral("City"), [&] { return QVariant(city); });
    util::RptFldOvrClass pairs;
    pairs.Init(r);
    pairs.AddPair(QStringLiteral("City"), QStringLiteral("Name"), QStringLiteral("Name"));
    ASSERT_EQ(pairs.pairs().size(), 1u);
    EXPECT_EQ(pairs.pairs()[0].L.Feq, "Name");

    name = QStringLiteral("Ann");
    pairs.Resize();
    EXPECT_EQ(r.control(QStringLiteral("City")).rect, QRectF(1500, 0, 3000, 180));
    r.print(QStringLiteral("detail"));

    name = QStringLiteral("Northwestern Hardware and Supply Company");
    pairs.Resize(QStringLiteral("Name"));
    const QRectF moved = r.control(QStringLiteral("City")).rect;
    EXPECT_GT(moved.x(), 1500);
    // City gives up room on its left while its right edge stays at 4500.
    EXPECT_DOUBLE_EQ(moved.right(), 4500);
    r.print(QStringLiteral("detail"));

    // The next short line prints at the places set up again.
    name = QStringLiteral("Bo");
    pairs.Resize();
    EXPECT_EQ(r.control(QStringLiteral("City")).rect, QRectF(1500, 0, 3000, 180));
    r.print(QStringLiteral("detail"));
    r.finish();
    EXPECT_EQ(reportkit::layoutFaults(r.takePages()), QStringList());

    // Without the pair the long name runs into the city.
    reportkit::Report plain(pairLayout());
    plain.bind(QStringLiteral("Name"), [] { return QVariant(QStringLiteral("Northwestern Hardware and Supply Company")); });
    plain.bind(QStringLiteral("City"), [] { return QVariant(QStringLiteral("Portland")); });
    plain.print(QStringLiteral("detail"));
    plain.finish();
    // Shows that the checker does find the overlap, so the empty list of faults above means
    // something.
    EXPECT_FALSE(reportkit::layoutFaults(plain.takePages()).isEmpty());
}
