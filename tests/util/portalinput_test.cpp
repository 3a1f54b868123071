/*
 * Tests typing and mouse input sent through the portal's remote desktop, with a fake portal on a
 * private D-Bus daemon. Typist opens the input on its own thread, gives it to a PressKeyClass as
 * SINK and types; FakeRemoteDesktop answers the handshake (CreateSession, SelectDevices, Start)
 * and logs the calls as text lines. The tests compare that log with the expected sequence, or
 * check that a refused, missing or unanswered portal yields no input. Closing a session reaches
 * the fake asynchronously, so the tests poll the log for a limited time before judging it. The
 * last test checks which environment leads desktopInput to the portal.
 */
#include "util/routines/PortalInput.h"

#include "tests/util/PortalPlayer.h"
#include "tests/util/PrivateBus.h"
#include "util/routines/PressKeyClass.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using util_tests::OwnConnection;
using util_tests::PortalOnBus;
using util_tests::PrivateBus;

namespace {

const QString RemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");

// Plays the portal's remote desktop and writes down every call in order
// ("key ffe1 1": keysym, pressed). It can refuse one step of the handshake
// with a response code, or leave the user's answer to Start out for good.
class FakeRemoteDesktop : public util_tests::PortalPlayer {
public:
    using PortalPlayer::PortalPlayer;
    // When false, the version query fails as it would on a portal without this interface.
    bool offered = true;
    // Compared with the member name in reply(), so it works for CreateSession, SelectDevices and
    // Start. Left empty it matches no call and nothing is refused.
    QString refuse;     // the step answered with refusal
    uint refusal = 1;   // its response code
    bool silentStart = false;
    // The device types Start reports as granted, as bits: 3 is keyboard and pointer, 0 grants
    // nothing even though Start itself succeeds.
    uint devices = 3;

    QStringList calls() const { return read(calls_); }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override
    {
        const QString sender = senderName(m);
        const QList<QVariant> args = m.arguments();
        const QString member = m.member();
        QMutexLocker l(&lock_);
        if (member == QLatin1String("Get")) {
            // Property reads are answered but not logged, so a mere look at the portal leaves
            // calls() empty.
            if (offered && args.value(0).toString() == RemoteDesktop)
                c.send(m.createReply(QVariant::fromValue(QDBusVariant(2u))));
            else
                c.send(m.createErrorReply(QDBusError::InvalidArgs, "No such interface"));
            return true;
        }
        if (member == QLatin1String("Close")) {
            // Logs the object path the call was made on, which is the session's own path; tests
            // compare it with sessionMade().
            calls_ << "Close " + m.path();
            c.send(m.createReply());
            return true;
        }
        // The first argument is the session path in the calls below except CreateSession, whose
        // first argument is the options map; there this stays empty and unused.
        const QString session = args.value(0).value<QDBusObjectPath>().path();
        if (member == QLatin1String("CreateSession")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(0));
            // Stored before the answer goes out, so that mine() knows the session when the next
            // call arrives. It is stored even if the step is then refused.
            session_ = sessionPath(sender, options);
            calls_ << "CreateSession";
            reply(m, c, requestPath(sender, options), {{"session_handle", session_}});
        } else if (member == QLatin1String("SelectDevices")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(1));
            calls_ << QStringLiteral("SelectDevices %1 types %2").arg(mine(session)).arg(options.value("types").toUInt());
            reply(m, c, requestPath(sender, options), {});
        } else if (member == QLatin1String("Start")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(2));
            calls_ << "Start " + mine(session);
            // The method call itself gets its reply, the request path, but no result follows. The
            // caller is left waiting as if the user had not touched the dialog.
            if (silentStart)
                c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(requestPath(sender, options)))));
            else
                reply(m, c, requestPath(sender, options), {{"devices", devices}});
        } else if (member == QLatin1String("NotifyKeyboardKeysym")) {
            // Arguments 0 and 1 are the session and the options; the keysym and its state follow.
            // Keysym 0x64 pressed in our session is logged as "key 64 1 ours".
            calls_ << QStringLiteral("key %1 %2 %3").arg(args.value(2).toInt(), 0, 16).arg(args.value(3).toUInt()).arg(mine(session));
            c.send(m.createReply());
        } else if (member == QLatin1String("NotifyPointerButton")) {
            calls_ << QStringLiteral("button %1 %2 %3").arg(args.value(2).toInt(), 0, 16).arg(args.value(3).toUInt()).arg(mine(session));
            c.send(m.createReply());
        } else if (member == QLatin1String("NotifyPointerMotion")) {
            calls_ << QStringLiteral("motion %1 %2 %3").arg(args.value(2).toDouble()).arg(args.value(3).toDouble()).arg(mine(session));
            c.send(m.createReply());
        } else {
            // Unexpected calls are logged as well, so they break the comparison with the expected
            // list instead of passing unseen.
            calls_ << member;
            return false;
        }
        return true;
    }

    // "ours" when the call names the session this portal made.
    QString mine(const QString& session) const { return session == session_ && !session.isEmpty() ? "ours" : session; }
    // Goes through read() because tests call it from outside; mine() reads the field directly, as
    // it runs while handleMessage holds the lock.
    QString sessionMade() const { return read(session_); }

private:
    // Ends one handshake step. A refused step gets empty results and the refusal code, the others
    // their results with the default code.
    void reply(const QDBusMessage& m, const QDBusConnection& c, const QString& request, const QVariantMap& results)
    {
        if (m.member() == refuse)
            answer(m, c, request, {}, refusal);
        else
            answer(m, c, request, results);
    }
    QStringList calls_;
    QString session_;
};

// Opens the input and types on a thread of its own, as the key sender does.
struct Typist {
    bool opened = false;
    // Starts at -1, so a move that was never tried differs from one that answered 0 for failed.
    qint32 mousePos = -1;

    void run(const QDBusConnection& bus, const QString& keys, const std::function<bool()>& giveUp = {})
    {
        // The lambda captures by reference, which holds only because run() waits for the thread
        // before it returns.
        std::unique_ptr<QThread> t(QThread::create([&] {
            // Declared before the keyboard, so it is destroyed after it and SINK does not dangle.
            // Its destruction at the end of the lambda is what closes the session.
            std::unique_ptr<util::InputSink> input = util::portalInput(bus, giveUp);
            opened = input != nullptr;
            if (!input)
                return;
            util::PressKeyClass keyboard;
            keyboard.Init(QStringLiteral("[]"));
            keyboard.SINK = input.get();
            keyboard.PressEx(keys, true);
            mousePos = keyboard.SetMousePos(10, 20);
        }));
        t->start();
        // After this the thread is done, so the test can read opened and mousePos without a lock.
        t->wait();
    }
};

// A macro, not a function: GTEST_SKIP and ASSERT_TRUE return from the function they stand in,
// which must be the test, and the daemon has to live in the test's scope.
#define REQUIRE_BUS(daemon)                                                                                            \
    if (!PrivateBus::available())                                                                                      \
        GTEST_SKIP() << "dbus-daemon is not installed";                                                                \
    PrivateBus daemon;                                                                                                 \
    ASSERT_TRUE(daemon.start())

} // namespace

TEST(PortalInput, KeysAndButtonsGoThroughAStartedSessionInOrder)
{
    REQUIRE_BUS(daemon);
    PortalOnBus<FakeRemoteDesktop> portal(daemon.address);
    ASSERT_TRUE(portal.start());
    OwnConnection program(daemon.address);

    Typist typist;
    // Covers plain letters, a named key, a mouse button and a relative move in one string, so the
    // log also shows that their order is kept.
    typist.run(program.bus, QStringLiteral("Dear[Tab]Sir[MouseRight][MOUSE X+=5 Y+=-2]"));
    ASSERT_TRUE(typist.opened);
    // Absolute moves need a screen stream: they answer as failed, nothing is sent.
    EXPECT_EQ(typist.mousePos, 0);

    QStringList expected{"CreateSession", "SelectDevices ours types 3", "Start ours"};
    const auto press = [&](const char* sym) {
        expected << QStringLiteral("key %1 1 ours").arg(sym) << QStringLiteral("key %1 0 ours").arg(sym);
    };
    // A capital is sent as Shift (ffe1) around the lower-case keysym: "D" becomes ffe1 down, 64
    // down, 64 up, ffe1 up.
    const auto shifted = [&](const char* sym) {
        expected << "key ffe1 1 ours";
        press(sym);
        expected << "key ffe1 0 ours";
    };
    shifted("64"), press("65"), press("61"), press("72"); // Dear
    press("ff09");                                         // Tab
    shifted("73"), press("69"), press("72");               // Sir
    // Both axes of the relative move arrive in a single motion call.
    expected << "button 111 1 ours" << "button 111 0 ours" << "motion 5 -2 ours";
    expected << "Close " + portal.player.sessionMade();
    // The session is closed once the input goes.
    QStringList calls = portal.player.calls();
    // Waits up to 100 times 20 ms, two seconds, and stops early once enough lines are there. The
    // comparison below still catches wrong or surplus lines.
    for (int i = 0; i < 100 && calls.size() < expected.size(); ++i) {
        QThread::msleep(20);
        calls = portal.player.calls();
    }
    EXPECT_EQ(calls, expected);
}

TEST(PortalInput, ARefusedSessionGivesNoInput)
{
    REQUIRE_BUS(daemon);
    // A refused CreateSession leaves no session to close; a refusal at a later step must close the
    // one made. The last row refuses no step but grants no devices, which has to count as no input
    // too.
    const struct {
        const char* step;
        uint response;
        uint devices;
        bool closed; // the session made is closed again
    } cases[] = {{"CreateSession", 1, 3, false}, {"CreateSession", 2, 3, false}, {"SelectDevices", 2, 3, true},
                 {"Start", 1, 3, true},          {"Start", 2, 3, true},          {"", 0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 devices %3").arg(c.step).arg(c.response).arg(c.devices).toStdString());
        // A new portal for each case starts with an empty log.
        PortalOnBus<FakeRemoteDesktop> portal(daemon.address);
        portal.player.refuse = c.step;
        portal.player.refusal = c.response;
        portal.player.devices = c.devices;
        ASSERT_TRUE(portal.start());
        OwnConnection program(daemon.address);
        Typist typist;
        typist.run(program.bus, QStringLiteral("Dear[Tab]Sir"));
        EXPECT_FALSE(typist.opened);
        QStringList calls = portal.player.calls();
        // Polls for up to one second, and only where a Close is due. CreateSession is logged even
        // when refused, so last() has an entry to return.
        for (int i = 0; i < 50 && c.closed && !calls.last().startsWith("Close"); ++i) {
            QThread::msleep(20);
            calls = portal.player.calls();
        }
        EXPECT_FALSE(calls.join(' ').contains("key")) << calls.join(", ").toStdString();
        EXPECT_EQ(calls.last().startsWith("Close"), c.closed) << calls.join(", ").toStdString();
    }
}

TEST(PortalInput, NoPortalOrNoRemoteDesktopGivesNoInput)
{
    REQUIRE_BUS(daemon);
    {
        // Nothing on this bus offers a portal yet: the fake is started only after this block.
        OwnConnection program(daemon.address);
        EXPECT_EQ(util::portalInput(program.bus), nullptr);
    }
    PortalOnBus<FakeRemoteDesktop> portal(daemon.address);
    portal.player.offered = false; // a portal with other interfaces only
    ASSERT_TRUE(portal.start());
    OwnConnection program(daemon.address);
    EXPECT_EQ(util::portalInput(program.bus), nullptr);
    // No session was even asked for; the version query is not part of the log.
    EXPECT_TRUE(portal.player.calls().isEmpty());
}

TEST(PortalInput, AStartTheUserNeverAnswersEndsWhenGivenUp)
{
    REQUIRE_BUS(daemon);
    PortalOnBus<FakeRemoteDesktop> portal(daemon.address);
    portal.player.silentStart = true;
    ASSERT_TRUE(portal.start());
    OwnConnection program(daemon.address);
    QElapsedTimer clock;
    clock.start();
    Typist typist;
    // The handshake runs inside run(), so giveUp is the only way out of the silent Start: it turns
    // true once 300 ms have passed since the clock started.
    typist.run(program.bus, QStringLiteral("x"), [&] { return clock.elapsed() > 300; });
    EXPECT_FALSE(typist.opened);
    // Far above the 300 ms to allow for a slow machine, yet low enough to show that the wait did
    // end.
    EXPECT_LT(clock.elapsed(), 10000);
    QStringList calls = portal.player.calls();
    for (int i = 0; i < 50 && !calls.last().startsWith("Close"); ++i) {
        QThread::msleep(20);
        calls = portal.player.calls();
    }
    // The session already existed when the wait was given up, so it has to be closed like a
    // refused one.
    EXPECT_EQ(calls, (QStringList{"CreateSession", "SelectDevices ours types 3", "Start ours",
                                  "Close " + portal.player.sessionMade()}));
}

// The session's kind picks the input: the portal only on Wayland (this test
// runs without X11, so nothing else is there to take input).
TEST(PortalInput, IsTheDesktopsInputOnlyUnderWayland)
{
    REQUIRE_BUS(daemon);
    // The environment as it was, put back at the end.
    struct Saved {
        const char* name;
        // Members are initialised in order, so both values are read right at construction, before
        // the loop changes the environment.
        bool set = qEnvironmentVariableIsSet(name);
        QByteArray value = qgetenv(name);
        // A variable that was not set is removed again, not left behind empty. As a destructor
        // this also runs when an ASSERT leaves the test early.
        ~Saved() { set ? qputenv(name, value) : qunsetenv(name); }
    } sessionType{"XDG_SESSION_TYPE"}, waylandDisplay{"WAYLAND_DISPLAY"};
    // Either variable alone is enough to choose the portal. The third row has both but a portal
    // without remote desktop, so there is no input.
    const struct {
        const char* sessionType;
        const char* waylandDisplay;
        bool offered, input;
    } cases[] = {{"wayland", "", true, true},
                 {"", "wayland-0", true, true},
                 {"wayland", "wayland-0", false, false},
                 {"x11", "", true, false},
                 {"", "", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2 offered %3").arg(c.sessionType, c.waylandDisplay).arg(c.offered).toStdString());
        qputenv("XDG_SESSION_TYPE", c.sessionType);
        qputenv("WAYLAND_DISPLAY", c.waylandDisplay);
        PortalOnBus<FakeRemoteDesktop> portal(daemon.address);
        portal.player.offered = c.offered;
        ASSERT_TRUE(portal.start());
        OwnConnection program(daemon.address);
        // The returned input is a temporary and goes at the end of this statement; the log still
        // shows whether a session was asked for.
        EXPECT_EQ(util::desktopInput(program.bus) != nullptr, c.input);
        EXPECT_EQ(portal.player.calls().contains("CreateSession"), c.input);
    }
}
