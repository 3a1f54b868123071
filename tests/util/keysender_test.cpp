/*
 * Checks that the sender types queued texts in order on its own thread and turns new ones away
 * while it types. Recorder overrides two hooks to keep the texts and to declare one target gone.
 * Its list is shared between the sending thread and the test, so it is read and written under a
 * lock, and the tests poll for results.
 */
#include "util/routines/KeySenderClass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using util::vsKeySenderClass;

namespace {

// Keeps what the sending thread is about to type.
class Recorder : public vsKeySenderClass {
public:
    // The thread calls the overrides below, so it has to stop before their members are destroyed;
    // the base destructor would be too late.
    ~Recorder() override { Kill(); }
    QString Translate(const QString& keys) override
    {
        std::lock_guard<std::mutex> hold(lock);
        typed.push_back(keys);
        return keys;
    }
    void VerifyTarget(quint64& target) override
    {
        if (target == 99)
            target = 0; // gone
    }
    std::vector<QString> seen()
    {
        std::lock_guard<std::mutex> hold(lock);
        return typed;
    }
    std::mutex lock;
    std::vector<QString> typed;
};

bool waitFor(const std::function<bool()>& done)
{
    // At most 300 waits of 10 ms, about three seconds, so a stuck sender fails the test and does
    // not hang it.
    for (int i = 0; i < 300 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

} // namespace

TEST(KeySender, TypesInOrderDropsGoneAndExcludedTargets)
{
    Recorder sender;
    sender.EXCLUDEHANDLE = 77;
    EXPECT_EQ(sender.Insert(0, QStringLiteral("first")), 0);
    EXPECT_EQ(sender.Insert(99, QStringLiteral("to a window that went")), 0);
    EXPECT_EQ(sender.Insert(77, QStringLiteral("to the excluded window")), 0);
    EXPECT_EQ(sender.Insert(5, QStringLiteral("second")), 0);
    sender.SendToWindow(QStringLiteral("*word"), QString(2000, u'x'));
    // All five are still queued before Init. Targets 99 and 77 are dropped after that, and the
    // 2000 characters are cut to 1024.
    EXPECT_EQ(sender.Records(), 5);

    sender.Init(0, QStringLiteral("[]"));
    EXPECT_NE(sender.THREAD.load(), 0);
    ASSERT_TRUE(waitFor([&] { return sender.Records() == 0 && !sender.BUSY.load() && sender.seen().size() == 3; }));
    const std::vector<QString> seen = sender.seen();
    EXPECT_EQ(seen[0], "first");
    EXPECT_EQ(seen[1], "second");
    EXPECT_EQ(seen[2].size(), 1024);

    sender.Kill();
    EXPECT_EQ(sender.THREAD.load(), 0);
}

TEST(KeySender, RefusesWhileTyping)
{
    Recorder sender;
    sender.Init(0, QStringLiteral("[]"));
    ASSERT_EQ(sender.Insert(0, QStringLiteral("a[WAIT5]b")), 0);
    ASSERT_TRUE(waitFor([&] { return sender.BUSY.load() == 1; }));
    // The wait in the first text keeps the sender busy; -1 means the new text was not queued.
    EXPECT_EQ(sender.Insert(0, QStringLiteral("later")), -1);
    EXPECT_EQ(sender.Records(), 0);
    ASSERT_TRUE(waitFor([&] { return sender.BUSY.load() == 0; }));
    EXPECT_EQ(sender.Insert(0, QStringLiteral("later")), 0);
    ASSERT_TRUE(waitFor([&] { return sender.seen().size() == 2; }));
    EXPECT_EQ(sender.seen()[1], "later");
}
