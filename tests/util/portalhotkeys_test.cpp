/*
 * Tests hot keys bound through the desktop portal against a fake portal on a private D-Bus daemon.
 * One test needs no bus and checks how modifier and key numbers become trigger names. The other
 * registers keys through the registrar set on SysHotKeyClass, while FakePortal records the
 * sessions, the shortcuts asked for and the closes; a signal from the fake then comes back as a
 * window event. Answers arrive asynchronously, so the test polls with qWaitFor, which keeps the Qt
 * event loop running meanwhile.
 */
#include "util/routines/PortalHotKeys.h"

#include "tests/util/EventWindow.h"
#include "tests/util/PortalPlayer.h"
#include "tests/util/PrivateBus.h"
#include "tests/util/RecordingHotKeys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

using util::SysHotKeyClass;
using util_tests::EventWindow;
using util_tests::RecordingHotKeys;

namespace {

struct Bound {
    QString id, trigger;
    // Lets whole lists of bindings be compared with one EXPECT_EQ, order included.
    bool operator==(const Bound&) const = default;
};

using util_tests::PortalPath;

using Shortcut = util::PortalShortcut;

// Plays the desktop portal's global shortcuts: every session binds what it is
// asked for but the triggers another program holds.
class FakePortal : public util_tests::PortalPlayer {
public:
    explicit FakePortal(QDBusConnection bus) : PortalPlayer(bus)
    {
        // Qt D-Bus can only convert custom types it has been told about, and BindShortcuts carries
        // lists of Shortcut both ways.
        util::registerPortalTypes();
    }
    // Filled in before the portal starts, since the test writes it without the lock that
    // handleMessage reads it under.
    QStringList heldElsewhere;

    std::vector<std::vector<Bound>> bindings() const { return read(bindings_); }
    QStringList sessions() const { return read(sessions_); }
    QStringList closed() const { return read(closed_); }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override
    {
        const QString sender = senderName(m);
        const QList<QVariant> args = m.arguments();
        QMutexLocker l(&lock_);
        if (m.member() == QLatin1String("Get")) {
            // A property value travels wrapped in a variant, hence QDBusVariant inside the
            // QVariant. Whatever property is asked for, the answer is 2.
            c.send(m.createReply(QVariant::fromValue(QDBusVariant(2u))));
        } else if (m.member() == QLatin1String("CreateSession")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(0));
            const QString session = sessionPath(sender, options);
            sessions_ << session;
            answer(m, c, requestPath(sender, options), {{"session_handle", session}});
        } else if (m.member() == QLatin1String("BindShortcuts")) {
            std::vector<Bound> asked;
            QList<Shortcut> bound;
            for (const Shortcut& sc : qdbus_cast<QList<Shortcut>>(args.value(1))) {
                const QString trigger = sc.options.value("preferred_trigger").toString();
                asked.push_back({sc.id, trigger});
                // A held trigger is still recorded in bindings_ but missing from the answer. That
                // absence is the only sign of refusal: the request as a whole succeeds.
                if (!heldElsewhere.contains(trigger))
                    bound << Shortcut{sc.id, {{"description", sc.options.value("description")},
                                              {"trigger_description", trigger}}};
            }
            bindings_.push_back(asked);
            answer(m, c, requestPath(sender, qdbus_cast<QVariantMap>(args.value(3))), {{"shortcuts", QVariant::fromValue(bound)}});
        } else if (m.member() == QLatin1String("Close")) {
            closed_ << m.path();
            c.send(m.createReply());
        } else {
            // Tells Qt that the call was not handled here.
            return false;
        }
        return true;
    }

    // Sends the signal without checking that the id was ever bound in that session, so the caller
    // must pass a pair that exists.
    void activate(const QString& session, const QString& id)
    {
        QDBusMessage s = QDBusMessage::createSignal(PortalPath, "org.freedesktop.portal.GlobalShortcuts", "Activated");
        s << QVariant::fromValue(QDBusObjectPath(session)) << id << quint64(0) << QVariantMap();
        bus_.send(s);
    }

private:
    std::vector<std::vector<Bound>> bindings_;
    QStringList sessions_, closed_;
};

} // namespace

TEST(PortalHotKeys, TriggersAsThePortalNamesThem)
{
    // The modifiers are bits: 3 gives CTRL+ALT, 4 SHIFT, 8 LOGO, and 15 all four in that fixed
    // order. Letters come out in lower case (0x41 is "a"), and a key without a name gives an empty
    // trigger.
    const struct {
        int modifiers, key;
        const char* trigger;
    } cases[] = {{3, 0x70, "CTRL+ALT+F1"}, {4, 0x09, "SHIFT+Tab"}, {8, 0x41, "LOGO+a"}, {0, 0x2E, "Delete"},
                 {15, 0x6B, "CTRL+ALT+SHIFT+LOGO+KP_Add"}, {0, 0x07, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(util::portalTrigger(c.modifiers, c.key), c.trigger) << c.trigger;
}

TEST(PortalHotKeys, KeysAreBoundAsShortcutsAndTheUnboundOnesRefused)
{
    if (!util_tests::PrivateBus::available())
        GTEST_SKIP() << "dbus-daemon is not installed";
    util_tests::PrivateBus daemon;
    ASSERT_TRUE(daemon.start());
    {
        // The inner block makes the connections, registrar and keys go before the daemon they talk
        // to.
        util_tests::PortalOnBus<FakePortal> onBus(daemon.address);
        FakePortal& portal = onBus.player;
        portal.heldElsewhere = {"CTRL+ALT+Delete"};
        ASSERT_TRUE(onBus.start());

        util_tests::OwnConnection program(daemon.address);
        std::unique_ptr<util::HotKeyRegistrar> desktop = util::portalHotKeys(program.bus);
        ASSERT_NE(desktop, nullptr);
        // Only a raw pointer is handed over; desktop stays the owner and has to outlive its use as
        // registrar.
        SysHotKeyClass::setRegistrar(desktop.get());

        EventWindow window;
        RecordingHotKeys keys;
        keys.Init(&window);
        keys.AddKey("+F3");
        keys.AddKey("Ctrl-Alt-Del");
        keys.Activate();
        // One session for the whole pass, its answer later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return keys.FAILEDKEYQ.size() == 1; }, 30000));
        // The ID holds the modifiers above the key byte: CTRL+ALT is 3 and Delete 0x2E, so 0x32E.
        EXPECT_EQ(keys.FAILEDKEYQ[0].ID, 0x32E);
        ASSERT_EQ(portal.bindings().size(), 1u);
        // The refused key was asked for too. "+F3" was added first yet is bound as key2, the id
        // the activation below has to name.
        EXPECT_EQ(portal.bindings()[0], (std::vector<Bound>{{"key1", "CTRL+ALT+Delete"}, {"key2", "SHIFT+F3"}}));

        portal.activate(portal.sessions().at(0), "key2");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.events.empty(); }, 30000));
        EXPECT_EQ(keys.taken, (std::vector<std::pair<int, QString>>{{2, "+F3"}}));
        EXPECT_EQ(window.events, std::vector<int>{1810});

        // A change makes a new session with every key; the old one is closed.
        keys.AddKey("F5");
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal.bindings().size() == 2; }, 30000));
        // Three, because the key refused in the first session is asked for again.
        EXPECT_EQ(portal.bindings()[1].size(), 3u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal.closed().contains(portal.sessions().at(0)); }, 30000));

        keys.Kill();
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal.closed().size() == 2; }, 30000));
        EXPECT_EQ(portal.sessions().size(), 2);
        // The registrar is static state, so it is cleared before desktop is destroyed at the end
        // of the block.
        SysHotKeyClass::setRegistrar(nullptr);
    }
}
