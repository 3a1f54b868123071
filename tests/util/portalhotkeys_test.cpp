#include "util/routines/PortalHotKeys.h"

#include "tests/util/EventWindow.h"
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
    bool operator==(const Bound&) const = default;
};

const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

using Shortcut = util::PortalShortcut;

// Plays the desktop portal's global shortcuts: every session binds what it is
// asked for but the triggers another program holds. It runs on a thread of
// its own, since the program asks it with a blocking call.
class FakePortal : public QDBusVirtualObject {
public:
    explicit FakePortal(QDBusConnection bus) : bus_(bus)
    {
        util::registerPortalTypes();
    }
    QStringList heldElsewhere;

    std::vector<std::vector<Bound>> bindings() const
    {
        QMutexLocker l(&lock_);
        return bindings_;
    }
    QStringList sessions() const
    {
        QMutexLocker l(&lock_);
        return sessions_;
    }
    QStringList closed() const
    {
        QMutexLocker l(&lock_);
        return closed_;
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override
    {
        QString sender = m.service();
        sender.remove(0, 1).replace(u'.', u'_');
        const QList<QVariant> args = m.arguments();
        QMutexLocker l(&lock_);
        if (m.member() == QLatin1String("Get")) {
            c.send(m.createReply(QVariant::fromValue(QDBusVariant(2u))));
        } else if (m.member() == QLatin1String("CreateSession")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(0));
            const QString request = requestPath(sender, options);
            const QString session = PortalPath + "/session/" + sender + "/" + options.value("session_handle_token").toString();
            sessions_ << session;
            c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            respond(request, {{"session_handle", session}});
        } else if (m.member() == QLatin1String("BindShortcuts")) {
            std::vector<Bound> asked;
            QList<Shortcut> bound;
            for (const Shortcut& sc : qdbus_cast<QList<Shortcut>>(args.value(1))) {
                const QString trigger = sc.options.value("preferred_trigger").toString();
                asked.push_back({sc.id, trigger});
                if (!heldElsewhere.contains(trigger))
                    bound << Shortcut{sc.id, {{"description", sc.options.value("description")},
                                              {"trigger_description", trigger}}};
            }
            bindings_.push_back(asked);
            const QString request = requestPath(sender, qdbus_cast<QVariantMap>(args.value(3)));
            c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            respond(request, {{"shortcuts", QVariant::fromValue(bound)}});
        } else if (m.member() == QLatin1String("Close")) {
            closed_ << m.path();
            c.send(m.createReply());
        } else {
            return false;
        }
        return true;
    }

    void activate(const QString& session, const QString& id)
    {
        QDBusMessage s = QDBusMessage::createSignal(PortalPath, "org.freedesktop.portal.GlobalShortcuts", "Activated");
        s << QVariant::fromValue(QDBusObjectPath(session)) << id << quint64(0) << QVariantMap();
        bus_.send(s);
    }

private:
    static QString requestPath(const QString& sender, const QVariantMap& options)
    {
        return PortalPath + "/request/" + sender + "/" + options.value("handle_token").toString();
    }
    void respond(const QString& request, const QVariantMap& results)
    {
        QDBusMessage s = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
        s << 0u << results;
        bus_.send(s);
    }
    QDBusConnection bus_;
    mutable QMutex lock_;
    std::vector<std::vector<Bound>> bindings_;
    QStringList sessions_, closed_;
};

} // namespace

TEST(PortalHotKeys, TriggersAsThePortalNamesThem)
{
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
        QDBusConnection services = QDBusConnection::connectToBus(daemon.address, QStringLiteral("fake-portal"));
        ASSERT_TRUE(services.isConnected());
        QThread portalThread;
        FakePortal portal(services);
        portal.heldElsewhere = {"CTRL+ALT+Delete"};
        portal.moveToThread(&portalThread);
        portalThread.start();
        ASSERT_TRUE(services.registerService("org.freedesktop.portal.Desktop"));
        ASSERT_TRUE(services.registerVirtualObject(PortalPath, &portal, QDBusConnection::SubPath));

        QDBusConnection program = QDBusConnection::connectToBus(daemon.address, QStringLiteral("program"));
        std::unique_ptr<util::HotKeyRegistrar> desktop = util::portalHotKeys(program);
        ASSERT_NE(desktop, nullptr);
        SysHotKeyClass::setRegistrar(desktop.get());

        EventWindow window;
        RecordingHotKeys keys;
        keys.Init(&window);
        keys.AddKey("+F3");
        keys.AddKey("Ctrl-Alt-Del");
        keys.Activate();
        // One session for the whole pass, its answer later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return keys.FAILEDKEYQ.size() == 1; }, 30000));
        EXPECT_EQ(keys.FAILEDKEYQ[0].ID, 0x32E);
        ASSERT_EQ(portal.bindings().size(), 1u);
        EXPECT_EQ(portal.bindings()[0], (std::vector<Bound>{{"key1", "CTRL+ALT+Delete"}, {"key2", "SHIFT+F3"}}));

        portal.activate(portal.sessions().at(0), "key2");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.events.empty(); }, 30000));
        EXPECT_EQ(keys.taken, (std::vector<std::pair<int, QString>>{{2, "+F3"}}));
        EXPECT_EQ(window.events, std::vector<int>{1810});

        // A change makes a new session with every key; the old one is closed.
        keys.AddKey("F5");
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal.bindings().size() == 2; }, 30000));
        EXPECT_EQ(portal.bindings()[1].size(), 3u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal.closed().contains(portal.sessions().at(0)); }, 30000));

        keys.Kill();
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal.closed().size() == 2; }, 30000));
        EXPECT_EQ(portal.sessions().size(), 2);
        SysHotKeyClass::setRegistrar(nullptr);
        services.unregisterObject(PortalPath);
        portalThread.quit();
        portalThread.wait();
    }
}
