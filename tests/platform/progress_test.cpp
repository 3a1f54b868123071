#include "platform/window/ProgressWindow.h"
#include "tests/support/Operator.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <map>

namespace {

using testing_support::settle;

// Paints of each widget, and what of the window they covered.
struct PaintCount : QObject {
    std::map<QObject*, int> paints;
    QRegion windowPainted;
    QObject* window = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints[o];
            if (o == window)
                windowPainted += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

} // namespace

// A run moves its percent up to a hundred times: each change redraws the
// thermometer and the percentage line, which show it, and nothing else of the
// window; the same percent again redraws nothing.
TEST(ProgressWindow, aPercentRedrawsOnlyWhatShowsIt)
{
    window::ProgressWindow w;
    w.userString()->setText(QStringLiteral("Printing Methods"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    settle();
    PaintCount count;
    count.window = &w;
    QWidget* const parts[] = {&w, w.thermometer(), w.userString(), w.pctText(), w.cancelButton()};
    for (QWidget* part : parts)
        part->installEventFilter(&count);

    w.showPercent(37, QStringLiteral("% Completed"));
    settle();
    EXPECT_EQ(w.thermometer()->value(), 37);
    EXPECT_EQ(w.pctText()->text().trimmed(), QStringLiteral("37% Completed"));
    EXPECT_GE(count.paints[w.thermometer()], 1);
    EXPECT_GE(count.paints[w.pctText()], 1);
    // The window itself is painted only beneath them, its labels being clear.
    const QRegion shows = QRegion(w.thermometer()->geometry()) + w.pctText()->geometry();
    EXPECT_TRUE((count.windowPainted - shows).isEmpty()) << count.windowPainted.boundingRect().height();
    EXPECT_EQ(count.paints[w.userString()], 0);
    EXPECT_EQ(count.paints[w.cancelButton()], 0);

    count.paints.clear();
    w.showPercent(37, QStringLiteral("% Completed"));
    settle();
    for (QWidget* part : parts)
        EXPECT_EQ(count.paints[part], 0) << part->objectName().toStdString();
}
