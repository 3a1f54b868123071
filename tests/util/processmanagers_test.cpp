#include "util/routines/ProcessManagers.h"

#include "tests/support/Operator.h"
#include "tests/util/HelperWindow.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using testing_support::click;
using util_tests::HelperWindow;

namespace {

// A job over a queue of numbers that notes what it was handed and how it ended.
struct Job : util::QueueProcessManagerClass<int> {
    std::vector<int> taken;
    int ticks = 0;
    int endedAtTick = 0;
    std::string end;
    bool skipEven = false;
    int dropAfter = 0; // entries taken after which the queue loses its last two

    int TakeEvent(Event event, int feq = 0) override
    {
        if (event == Event::Timer && !ProgressCancelled)
            ++ticks;
        return QueueProcessManagerClass::TakeEvent(event, feq);
    }
    int ValidateRecord() override { return skipEven && *Current() % 2 == 0; }
    void TakeRecord() override
    {
        taken.push_back(*Current());
        if (dropAfter && int(taken.size()) == dropAfter)
            Q->resize(Q->size() - 2);
    }
    void TakeNoRecords() override
    {
        note("no records");
        QueueProcessManagerClass::TakeNoRecords();
    }
    void TakeCompleted() override
    {
        note("completed");
        QueueProcessManagerClass::TakeNoRecords();
    }
    void TakeCancelled() override
    {
        note("cancelled");
        QueueProcessManagerClass::TakeCancelled();
    }
    void note(const char* how)
    {
        end = how;
        endedAtTick = ticks;
    }
};

// The window a caller builds: the percentage, the thermometer, Cancel and Pause.
struct JobWindow : HelperWindow {
    QLabel* text = add<QLabel>("PCTTEXT", {10, 10, 200, 20});
    QProgressBar* bar = add<QProgressBar>("PROGRESS", {10, 40, 200, 16});
    QPushButton* cancel = add<QPushButton>("CANCEL", {10, 70, 80, 28}, nullptr, "Cancel");
    QPushButton* pause = add<QPushButton>("PAUSE", {100, 70, 80, 28}, nullptr, "Pause");
    QList<int> queue;
    Job job;

    JobWindow(int items, int perCycle, bool closeAtEnd)
    {
        for (int i = 1; i <= items; ++i)
            queue << i;
        show();
        job.Init(numbered(), queue);
        job.SetControls(QStringLiteral("Completed "), 2, 3, 1, 4);
        job.SetProgressLimits(1, perCycle);
        job.Run();
        job.SetCloseWindow(closeAtEnd);
    }
    bool until(const std::function<bool()>& done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }
    void waitTicks(int n)
    {
        const int to = job.ticks + n;
        until([&] { return job.ticks >= to; });
    }
};

} // namespace

// Each tick takes up to RecordsPerCycle items; the end test comes on the tick
// after the last item. A skipped item still counts; an empty queue ends at
// the first tick showing 0%; with CloseWindowAtEnd 0 the window stays open.
TEST(QueueProcessManager, takesItsItemsInCyclesAndEndsOnTheTickAfterTheLast)
{
    struct Case {
        int items, perCycle;
        bool skipEven;
        int endTick;
        const char* end;
        std::vector<int> taken;
        const char* text;
    };
    const Case cases[] = {
        {3, 1, false, 4, "completed", {1, 2, 3}, "100% Completed"},
        {5, 2, false, 3, "completed", {1, 2, 3, 4, 5}, "100% Completed"},
        {4, 4, false, 2, "completed", {1, 2, 3, 4}, "100% Completed"},
        {4, 1, true, 5, "completed", {1, 3}, "100% Completed"},
        {0, 1, false, 1, "no records", {}, "0% Completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " by " << c.perCycle);
        JobWindow w(c.items, c.perCycle, false);
        w.job.skipEven = c.skipEven;
        EXPECT_EQ(w.text->text(), "0% Completed");
        w.job.Open();
        EXPECT_EQ(w.bar->minimum(), 1);
        EXPECT_EQ(w.bar->maximum(), 100);
        ASSERT_TRUE(w.until([&] { return w.job.ProgressCancelled; }));
        EXPECT_EQ(w.job.end, c.end);
        EXPECT_EQ(w.job.endedAtTick, c.endTick);
        EXPECT_EQ(w.job.taken, c.taken);
        EXPECT_EQ(w.job.RecordsProcessed, c.items);
        EXPECT_EQ(w.text->text(), c.text);
        w.waitTicks(0);
        w.until([&] { return !w.job.timerRunning(); });
        EXPECT_FALSE(w.job.timerRunning()) << "an ended job takes no more ticks";
        testing_support::settle();
        EXPECT_TRUE(w.window->isVisible());
    }
}

// Pause suspends the job while the timer goes on; Pause again does not
// resume (the caller does); Cancel works while paused and closes the window.
TEST(QueueProcessManager, pauseHoldsTheJobAndCancelEndsItWhilePaused)
{
    JobWindow w(1000, 1, true);
    w.job.Open();
    w.waitTicks(3);
    click(w.pause);
    EXPECT_TRUE(w.job.IsPaused());
    const int processed = w.job.RecordsProcessed;
    const QString shown = w.text->text();
    w.waitTicks(5);
    EXPECT_TRUE(w.job.timerRunning());
    EXPECT_EQ(w.job.RecordsProcessed, processed);
    EXPECT_EQ(w.text->text(), shown);
    click(w.pause);
    EXPECT_TRUE(w.job.IsPaused()) << "Pause does not resume";

    w.job.SetPause();
    w.waitTicks(3);
    EXPECT_GT(w.job.RecordsProcessed, processed);

    click(w.pause);
    click(w.cancel);
    EXPECT_EQ(w.job.end, "cancelled");
    EXPECT_TRUE(w.job.ProgressCancelled);
    ASSERT_TRUE(w.until([&] { return !w.window->isVisible(); }));
    EXPECT_LT(w.job.RecordsProcessed, 1000);

    // Reset makes the job runnable again: the next event of the window starts the timer.
    w.job.SetPause(false);
    w.job.Reset();
    EXPECT_EQ(w.text->text(), "0% Completed");
    w.show();
    EXPECT_TRUE(w.until([&] { return w.job.RecordsProcessed > 0; }));
}

// Entries the queue loses while the job runs make Next fail before the
// counted end: the job ends cancelled, and closes its window by default.
TEST(QueueProcessManager, aQueueThatShrinksUnderTheJobEndsItCancelled)
{
    JobWindow w(5, 1, true);
    w.job.dropAfter = 2;
    w.job.Open();
    ASSERT_TRUE(w.until([&] { return w.job.ProgressCancelled; }));
    EXPECT_EQ(w.job.end, "cancelled");
    EXPECT_EQ(w.job.taken, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(w.text->text(), "60% Completed");
    EXPECT_EQ(w.bar->value(), 60);
    EXPECT_TRUE(w.until([&] { return !w.window->isVisible(); }));
}
