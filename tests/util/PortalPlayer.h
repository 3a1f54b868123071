#pragma once

// A part of the desktop portal played by a test on a private bus. It answers
// on a thread of its own, since the program asks it with blocking calls.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QThread>
#include <QVariantMap>

namespace util_tests {

inline const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

class PortalPlayer : public QDBusVirtualObject {
public:
    explicit PortalPlayer(QDBusConnection bus) : bus_(bus) {}
    QString introspect(const QString&) const override { return {}; }

protected:
    // The caller's bus name as request and session paths carry it.
    static QString senderName(const QDBusMessage& m)
    {
        QString sender = m.service();
        return sender.remove(0, 1).replace(u'.', u'_');
    }
    static QString requestPath(const QString& sender, const QVariantMap& options)
    {
        return PortalPath + "/request/" + sender + "/" + options.value("handle_token").toString();
    }
    static QString sessionPath(const QString& sender, const QVariantMap& options)
    {
        return PortalPath + "/session/" + sender + "/" + options.value("session_handle_token").toString();
    }
    // The call's reply (its request object), then the request's answer.
    void answer(const QDBusMessage& call, const QDBusConnection& c, const QString& request, const QVariantMap& results,
                uint response = 0)
    {
        c.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage s = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
        s << response << results;
        bus_.send(s);
    }
    // What the player keeps, read from the test's thread.
    template <class T> T read(const T& kept) const
    {
        QMutexLocker l(&lock_);
        return kept;
    }
    QDBusConnection bus_;
    mutable QMutex lock_; // held while a call is answered
};

// A connection of its own to the bus, under a name no other has; the name
// is let go at the end, so a later test's bus does not get this one.
class OwnConnection {
public:
    explicit OwnConnection(const QString& address)
        : bus(QDBusConnection::connectToBus(address, QStringLiteral("own-connection-%1").arg(++count())))
    {
    }
    ~OwnConnection() { QDBusConnection::disconnectFromBus(bus.name()); }
    QDBusConnection bus;

private:
    static int& count()
    {
        static int n = 0;
        return n;
    }
};

// The player as the portal on the bus, answering on its own connection and thread.
template <class Player>
class PortalOnBus {
public:
    explicit PortalOnBus(const QString& address) : own_(address), player(own_.bus) {}
    bool start()
    {
        // Registered before it moves: the bus gives it a child on this thread.
        const bool registered = own_.bus.isConnected() && own_.bus.registerService("org.freedesktop.portal.Desktop") &&
                                own_.bus.registerVirtualObject(PortalPath, &player, QDBusConnection::SubPath);
        player.moveToThread(&thread_);
        thread_.start();
        return registered;
    }
    ~PortalOnBus()
    {
        own_.bus.unregisterObject(PortalPath);
        thread_.quit();
        thread_.wait();
    }

private:
    OwnConnection own_;

public:
    Player player;

private:
    QThread thread_;
};

} // namespace util_tests
