/*
 * Checks that a registry gives one name to one thread at a time, that status messages written by
 * many threads stay whole and in order, and that a lock keeps other threads out. The contexts
 * mostly use an Inbox as their window. The classes post events to it, and these arrive only when
 * the test thread calls deliver(), so the tests act, deliver and then compare the codes received.
 * Workers are joined before the plain variables they wrote are read.
 */
#include "util/routines/ThreadClass.h"

#include "platform/context/ThreadContext.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using util::vsStatusClass;
using util::vsSyncMDIClass;
using util::vsThreadClass;

namespace {

// A thread's window: keeps the events that reach it.
class Inbox : public QObject {
public:
    std::vector<int> got;
    // User events are recorded in order of arrival and reported as handled. Everything else goes
    // on to QObject, which has work of its own to do with some events.
    bool event(QEvent* e) override
    {
        if (auto* u = dynamic_cast<runtime::UserEvent*>(e)) {
            got.push_back(u->code());
            return true;
        }
        return QObject::event(e);
    }
};

struct Thread {
    explicit Thread(platform::World& w) : ctx(w) { ctx.window = &inbox; }
    // Declared before ctx, so it is built first and destroyed last: the window pointer in the
    // context stays valid for as long as the context lives.
    Inbox inbox;
    platform::ThreadContext ctx;
};

void deliver()
{
    // Posted events wait in the queue of the thread that owns the receiver. The inboxes are made
    // on the test's main thread, so this must be called there, not in a worker.
    QCoreApplication::sendPostedEvents();
}

} // namespace

TEST(ThreadRegistry, OneNameOneThreadAcrossRealThreads)
{
    testing_support::TestWorld tw;
    vsThreadClass reg;
    const int n = 8;
    std::vector<std::unique_ptr<Thread>> threads;
    for (int i = 0; i < n; ++i)
        threads.push_back(std::make_unique<Thread>(tw.world()));
    // Numbers are given on the owning thread before the race; the race is in Init.
    for (auto& t : threads)
        util::threadNumber(t->ctx);

    // One slot for each worker, so they write without a lock. The size is fixed before they start,
    // since growing the vector would move the slots under them.
    std::vector<int> results(n);
    // Holds the workers back until all are started. Otherwise the first Init could be over before
    // the last thread exists, and there would be no race.
    std::atomic<bool> go{false};
    std::vector<std::thread> running;
    for (int i = 0; i < n; ++i)
        running.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            // Names differ only in case: all one entry.
            results[i] = reg.Init(threads[i]->ctx, i % 2 ? QStringLiteral("Brw:Customers") : QStringLiteral("BRW:CUSTOMERS"),
                                  platform::ChangeRecord, true);
        });
    go = true;
    for (auto& t : running)
        t.join();

    // -1 is both what a refused Init returns and the mark for "no winner yet": the first granted
    // slot passes the check in the loop, a second one fails it.
    int winner = -1;
    for (int i = 0; i < n; ++i) {
        if (results[i] != -1) {
            EXPECT_EQ(winner, -1) << "two threads got the name";
            EXPECT_EQ(results[i], util::threadNumber(threads[i]->ctx));
            winner = i;
        }
    }
    // An ASSERT, because winner is an index further down. With n = 8 there are 7 refusals, so the
    // winner's inbox must hold 7 events.
    ASSERT_NE(winner, -1);
    deliver();
    // The first holder is asked to the front once per refused start; nobody else hears of it.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(threads[i]->inbox.got, i == winner ? std::vector<int>(n - 1, vsThreadClass::GainFocusEvent)
                                                     : std::vector<int>{});
    ASSERT_EQ(reg.entries().size(), 1u);
    // Either spelling may win the race; the entry must read in upper case whichever it was.
    EXPECT_EQ(reg.entries()[0].PROC, "BRW:CUSTOMERS");

    // Kill with a refused or empty result leaves the entry; with the holder's it goes.
    reg.Kill(QStringLiteral("brw:customers"), -1);
    reg.Kill(QStringLiteral("brw:customers"), 0);
    EXPECT_EQ(reg.entries().size(), 1u);
    reg.Kill(QStringLiteral("brw:customers"), results[winner]);
    EXPECT_TRUE(reg.entries().empty());

    // Selection requests register nothing.
    EXPECT_EQ(reg.Init(threads[0]->ctx, QStringLiteral("Brw:Customers"), platform::SelectRecord, true), 0);
    EXPECT_TRUE(reg.entries().empty());
}

// A name is held only as long as the context that registered it: when that ends, the name is free
// without a Kill.
TEST(ThreadRegistry, NameEndsWithItsContext)
{
    testing_support::TestWorld tw;
    vsThreadClass reg;
    auto first = std::make_unique<Thread>(tw.world());
    const int held = reg.Init(first->ctx, QStringLiteral("Upd:Invoice"), platform::InsertRecord, false);
    ASSERT_GT(held, 0);
    first.reset(); // ended without Kill

    Thread second(tw.world());
    // The number no longer leads to a thread, so the post reports failure.
    EXPECT_FALSE(util::postToThread(held, 1810));
    const int again = reg.Init(second.ctx, QStringLiteral("UPD:INVOICE"), platform::InsertRecord, true);
    EXPECT_EQ(again, util::threadNumber(second.ctx));
    // The next thread does not get the ended thread's number, so an event sent late to the old
    // number cannot reach it.
    EXPECT_NE(again, held);
    deliver();
    EXPECT_TRUE(second.inbox.got.empty());
}

TEST(ThreadRegistry, PostEventByPattern)
{
    testing_support::TestWorld tw;
    vsThreadClass reg;
    Thread a(tw.world()), b(tw.world()), c(tw.world());
    reg.Init(a.ctx, QStringLiteral("BrwCustomers"), 0, false);
    reg.Init(b.ctx, QStringLiteral("brwinvoices"), 0, false);
    reg.Init(c.ctx, QStringLiteral("UpdInvoice"), 0, false);

    // Case is ignored and * stands for a run of characters: this fits BrwCustomers and brwinvoices
    // but not UpdInvoice.
    reg.PostEvent(1501, QStringLiteral("BRW*"));
    // An empty pattern reaches all three threads.
    reg.PostEvent(1502, QString());
    reg.PostEvent(1503, QStringLiteral("upd?nvoice"));
    reg.PostEvent(1504, QStringLiteral("Brw")); // a pattern must fit the whole name
    reg.PostEvent(1505, QStringLiteral("Brw.*")); // a dot is a dot
    // Event 0 is not sent, although the empty pattern would fit every name.
    reg.PostEvent(0, QString());
    deliver();
    EXPECT_EQ(a.inbox.got, (std::vector<int>{1501, 1502}));
    EXPECT_EQ(b.inbox.got, (std::vector<int>{1501, 1502}));
    EXPECT_EQ(c.inbox.got, (std::vector<int>{1502, 1503}));
}

TEST(ThreadRegistry, GainFocusRestoresTheWindow)
{
    testing_support::TestWorld tw;
    vsThreadClass reg;
    platform::ThreadContext ctx(tw.world());
    QWidget window;
    ctx.window = &window;
    window.showMinimized();
    // With 0 the window is left minimized; with 1 it is restored and visible.
    reg.OnGainFocus(0, ctx);
    EXPECT_TRUE(window.isMinimized());
    reg.OnGainFocus(1, ctx);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

TEST(StatusMessages, FromManyThreadsInOrderAndWhole)
{
    testing_support::TestWorld tw;
    Thread listener(tw.world());
    vsStatusClass status;

    // No listener yet: stored, nothing posted.
    status.Insert(QStringLiteral("Setup"), QStringLiteral("Started"), QString(), false);
    deliver();
    EXPECT_TRUE(listener.inbox.got.empty());

    // From here an Insert posts 1700 to the listener. The message stored earlier is not announced
    // afterwards, so 4 * 200 = 800 events are expected, not 801.
    status.Init(util::threadNumber(listener.ctx), 1700);
    const int writers = 4, each = 200;
    std::vector<std::thread> running;
    for (int w = 0; w < writers; ++w)
        running.emplace_back([&, w] {
            for (int i = 0; i < each; ++i)
                status.Insert(QStringLiteral("Writer %1 with a long source name").arg(w), QStringLiteral("Step"),
                              QStringLiteral("%1:%2").arg(w).arg(i), w == 0);
        });
    for (auto& t : running)
        t.join();
    deliver();
    EXPECT_EQ(listener.inbox.got, std::vector<int>(writers * each, 1700));

    QString time, source, event, data;
    // Starts as true, so that the false found below can only have come from Fetch.
    bool isError = true;
    ASSERT_EQ(status.Fetch(time, source, event, data, isError), 0);
    EXPECT_EQ(source, "Setup");
    EXPECT_FALSE(isError);
    // The time picture puts a blank before a one-digit hour.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[ \\d]\\d:\\d\\d:\\d\\d\\.\\d\\d$")).match(time).hasMatch())
        << time.toStdString();
    // Each writer's messages come out whole and in the order it put them.
    std::vector<int> next(writers, 0);
    int count = 0;
    while (status.Fetch(time, source, event, data, isError) == 0) {
        const QStringList parts = data.split(':');
        ASSERT_EQ(parts.size(), 2);
        const int w = parts[0].toInt();
        // next[w] is the number due from writer w, so a lost, repeated or swapped message fails
        // here. Messages of different writers may mix freely.
        EXPECT_EQ(parts[1].toInt(), next[w]++);
        // Sources are cut to 20 characters: writer 3 comes back as "Writer 3 with a long".
        EXPECT_EQ(source, QStringLiteral("Writer %1 with a long source name").arg(w).left(20));
        EXPECT_EQ(isError, w == 0);
        ++count;
    }
    EXPECT_EQ(count, writers * each);
    // Empty: a code, and the parameters stay as they were.
    data = QStringLiteral("kept");
    EXPECT_NE(status.Fetch(time, source, event, data, isError), 0);
    EXPECT_EQ(data, "kept");
}

TEST(SyncLock, ExcludesOtherThreadsAndIgnoresStrangers)
{
    vsSyncMDIClass lock;
    // Plain ints, guarded by the lock under test: they are changed only between Wait and Release.
    // Two threads inside together could raise most to 2.
    int inside = 0, most = 0;
    std::vector<std::thread> running;
    for (int t = 0; t < 4; ++t)
        running.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                lock.Wait();
                most = std::max(most, ++inside);
                --inside;
                lock.Release();
            }
        });
    for (auto& t : running)
        t.join();
    EXPECT_EQ(most, 1);

    // A Release from a thread that does not hold the lock leaves it held.
    lock.Wait();
    // Joined at once, so the stranger's Release is over before the next thread tries the lock.
    std::thread([&] { lock.Release(); }).join();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        lock.Wait();
        taken = true;
        lock.Release();
    });
    // Time for the other thread to get in if the lock were free. A slow machine can hide an error
    // here but not cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken.load());
    // Must come before the join: the other thread cannot end until it gets the lock.
    lock.Release();
    other.join();
    EXPECT_TRUE(taken.load());
}
