/*
 * Checks how system signals about shutdown, sleep, power and disks become numbered events for a
 * window. Most tests call the shutdown object directly, with messages built here but not sent. The
 * last one runs a private bus with a fake login service, so that registration, delivery and the
 * release of the delay lock are exercised together. Init ties the object to a window and must come
 * first; the object initialised last is the one served.
 */
#include "util/routines/ShutdownClass.h"

#include "tests/util/EventWindow.h"
#include "tests/util/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using util::SysShutdownClass;
using util_tests::EventWindow;

namespace {

// Only builds the message, so a test may hand it straight to takeBusSignal or send it over a real
// connection.
QDBusMessage busSignal(const char* path, const char* interface, const char* member, const QVariantList& args)
{
    QDBusMessage m = QDBusMessage::createSignal(path, interface, member);
    m.setArguments(args);
    return m;
}

const char* const Login = "/org/freedesktop/login1";
const char* const Manager = "org.freedesktop.login1.Manager";
const char* const Power = "/org/freedesktop/UPower";
const char* const Battery = "/org/freedesktop/UPower/devices/DisplayDevice";
const char* const Props = "org.freedesktop.DBus.Properties";
const char* const Disks = "/org/freedesktop/UDisks2";
const char* const Objects = "org.freedesktop.DBus.ObjectManager";

QVariantMap props(const char* name, const QVariant& value)
{
    return {{QString::fromLatin1(name), value}};
}

// Plays logind on a bus of the test's own: the lock it gives is a pipe whose
// other end it keeps, to see when the last copy of the lock is closed.
class FakeLogin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // A value of -1 means no lock was ever given, and there is nothing to close.
    ~FakeLogin() override
    {
        if (kept >= 0)
            close(kept);
    }
    int kept = -1;
    QString what, mode;

    // The read end of a pipe reports POLLHUP once every write end is closed, which here means that
    // the last copy of the lock is gone. The zero timeout makes it a plain look without waiting.
    // Before any lock was given the answer is false, so "not yet taken" is not mistaken for
    // "released".
    bool lockGone() const
    {
        pollfd p{kept, POLLIN, 0};
        return kept >= 0 && poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
    }

public slots:
    // Called over the bus by its slot name, with logind's arguments: what, who, why and mode. Only
    // the first and the last are kept for checking.
    QDBusUnixFileDescriptor Inhibit(const QString& what_, const QString&, const QString&, const QString& mode_)
    {
        what = what_;
        mode = mode_;
        int fds[2];
        // With O_CLOEXEC a child process does not inherit the ends; an inherited write end would
        // keep the pipe open after the lock is dropped.
        if (pipe2(fds, O_CLOEXEC) != 0)
            return {};
        kept = fds[0];
        QDBusUnixFileDescriptor lock(fds[1]); // keeps a copy of its own
        // Our own write end has to go as well, otherwise lockGone could never become true.
        close(fds[1]);
        return lock;
    }
};

} // namespace

TEST(Shutdown, TheSessionEndsOnlyWhenTheAnswerAndTheWindowAllowIt)
{
    // The answer given to Init is tested first, and only a 1 lets the window be asked. The end is
    // allowed when both agree.
    const struct {
        qint32 retValQuery;
        bool windowRefuses;
        bool mayEnd;
        int windowAsked;
    } cases[] = {
        {1, false, true, 1},
        {1, true, false, 1}, // the window holds unsaved work
        {0, false, false, 0}, // refused outright: the window is not asked
        {0, true, false, 0},
    };
    for (const auto& c : cases) {
        EventWindow window;
        window.show();
        window.refuseClose = c.windowRefuses;
        SysShutdownClass shutdown;
        shutdown.Init(&window, c.retValQuery, 0, 0);
        EXPECT_EQ(shutdown.takeEndQuery(), c.mayEnd) << c.retValQuery << c.windowRefuses;
        EXPECT_EQ(window.closeAsked, c.windowAsked);
        EXPECT_TRUE(window.isVisible()); // asked, never closed
        // The window gets event 2321 in each case, even when the answer alone already refuses.
        EXPECT_EQ(window.delivered(), std::vector<int>{2321});
    }
}

TEST(Shutdown, EachSignalGivesItsEvent)
{
    // The extended argument decides about all but the shutdown pair: with 0, sleep, low battery
    // and disk signals give nothing. With 1, a change of OnBattery or of the battery's State gives
    // 2834, whereas the lid and a WarningLevel of 1 still give nothing. A cancelled shutdown gives
    // no event either.
    const struct {
        const char* what;
        QDBusMessage message;
        qint32 extended;
        std::vector<int> events;
    } cases[] = {
        {"shutdown", busSignal(Login, Manager, "PrepareForShutdown", {true}), 0, {2321, 2326}},
        {"shutdown called off", busSignal(Login, Manager, "PrepareForShutdown", {false}), 1, {}},
        {"suspend", busSignal(Login, Manager, "PrepareForSleep", {true}), 1, {2837}},
        {"resume", busSignal(Login, Manager, "PrepareForSleep", {false}), 1, {2840}},
        {"suspend, no extended events", busSignal(Login, Manager, "PrepareForSleep", {true}), 0, {}},
        {"on battery", busSignal(Power, Props, "PropertiesChanged", {"org.freedesktop.UPower", props("OnBattery", true), QStringList()}), 1, {2834}},
        {"lid", busSignal(Power, Props, "PropertiesChanged", {"org.freedesktop.UPower", props("LidIsClosed", true), QStringList()}), 1, {}},
        {"charging", busSignal(Battery, Props, "PropertiesChanged", {"org.freedesktop.UPower.Device", props("State", 1u), QStringList()}), 1, {2834}},
        {"battery low", busSignal(Battery, Props, "PropertiesChanged", {"org.freedesktop.UPower.Device", props("WarningLevel", 3u), QStringList()}), 1, {2835}},
        {"battery fine", busSignal(Battery, Props, "PropertiesChanged", {"org.freedesktop.UPower.Device", props("WarningLevel", 1u), QStringList()}), 1, {}},
        {"battery low, no extended events", busSignal(Battery, Props, "PropertiesChanged", {"org.freedesktop.UPower.Device", props("WarningLevel", 4u), QStringList()}), 0, {}},
        {"disk added", busSignal(Disks, Objects, "InterfacesAdded", {QVariant::fromValue(QDBusObjectPath("/org/freedesktop/UDisks2/drives/x")), QVariantMap()}), 1, {2841}},
        {"disk removed", busSignal(Disks, Objects, "InterfacesRemoved", {QVariant::fromValue(QDBusObjectPath("/org/freedesktop/UDisks2/drives/x")), QStringList()}), 1, {2841}},
        {"disk added, no extended events", busSignal(Disks, Objects, "InterfacesAdded", {QVariant::fromValue(QDBusObjectPath("/x")), QVariantMap()}), 0, {}},
    };
    for (const auto& c : cases) {
        // A new window and object for each case, so the events compared come from one signal only.
        EventWindow window;
        SysShutdownClass shutdown;
        shutdown.Init(&window, 1, 1, c.extended);
        shutdown.takeBusSignal(c.message);
        EXPECT_EQ(window.delivered(), c.events) << c.what;
    }
}

TEST(Shutdown, OnlyTheObjectInitialisedLastIsServed)
{
    EventWindow first, second;
    SysShutdownClass a, b;
    a.Init(&first, 1, 1, 1);
    b.Init(&second, 1, 1, 1);
    // a was initialised before b, so its signal reaches neither window. Only b's arrives, and
    // after b.Kill() the count stays at 1.
    a.takePrepareForSleep(true);
    b.takePrepareForSleep(true);
    EXPECT_TRUE(first.delivered().empty());
    EXPECT_EQ(second.delivered(), std::vector<int>{2837});
    b.Kill();
    b.takePrepareForSleep(true);
    EXPECT_TRUE(second.delivered().size() == 1);
}

TEST(ShutdownOnTheBus, SignalsArriveAndTheLockHoldsTheShutdownUntilTheWindowHadItsEvents)
{
    if (!util_tests::PrivateBus::available())
        GTEST_SKIP() << "dbus-daemon is not installed";
    util_tests::PrivateBus daemon;
    ASSERT_TRUE(daemon.start());
    const QString address = daemon.address;
    {
        QDBusConnection services = QDBusConnection::connectToBus(address, QStringLiteral("fake-services"));
        ASSERT_TRUE(services.isConnected());
        // Locals are destroyed in reverse order, so the shutdown object and the window below go
        // before this service and its connection do.
        FakeLogin login;
        for (const char* name : {"org.freedesktop.login1", "org.freedesktop.UPower", "org.freedesktop.UDisks2"})
            ASSERT_TRUE(services.registerService(QString::fromLatin1(name))) << name;
        // The service names and this object must be on the bus before Init, because the delay lock
        // is requested from them.
        ASSERT_TRUE(services.registerObject(Login, &login, QDBusConnection::ExportAllSlots));

        // The address is set through a static function and would outlast this object. It is
        // therefore set before Init and replaced at the end, while the daemon is still running.
        SysShutdownClass::useBus(address);
        EventWindow window;
        SysShutdownClass shutdown;
        shutdown.Init(&window, 1, 1, 1);
        // qWaitFor runs the event loop, which is also what lets the fake service answer, since it
        // lives in the same thread. It returns as soon as the lock is held; 30 seconds is only the
        // limit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shutdown.holdsDelayLock(); }, 30000));
        EXPECT_EQ(login.what, "shutdown");
        EXPECT_EQ(login.mode, "delay");
        EXPECT_FALSE(login.lockGone());

        // Sent over one connection, so the signals arrive in this order. Four signals make five
        // events, because the shutdown at the end gives both 2321 and 2326.
        services.send(busSignal(Login, Manager, "PrepareForSleep", {true}));
        services.send(busSignal(Battery, Props, "PropertiesChanged",
                                {"org.freedesktop.UPower.Device", props("WarningLevel", 3u), QStringList()}));
        services.send(busSignal(Disks, Objects, "InterfacesAdded",
                                {QVariant::fromValue(QDBusObjectPath("/org/freedesktop/UDisks2/block_devices/sdb")),
                                 QVariantMap()}));
        services.send(busSignal(Login, Manager, "PrepareForShutdown", {true}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.events.size() >= 5; }, 30000));
        EXPECT_EQ(window.events, (std::vector<int>{2837, 2835, 2841, 2321, 2326}));
        // The lock goes once the window had its events, and logind goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return login.lockGone(); }, 30000));
        EXPECT_FALSE(shutdown.holdsDelayLock());
        shutdown.Kill();
        SysShutdownClass::useBus({});
    }
}

#include "shutdown_test.moc"
