/*
 * Injects keys, buttons and relative pointer moves through a remote desktop session of the portal,
 * and chooses between that and XTest. portalInput opens the session in three steps that must
 * follow one another: create it, select the devices, start it. Each step waits for its answer. The
 * handle from the first step goes into every later call, and the finished session passes to a
 * PortalInput, which closes it when destroyed.
 */
#include "util/routines/PortalInput.h"

#include "util/routines/Portal.h"
#include "util/routines/X11Desktop.h"
#include "util/routines/X11Keys.h"

#include <QDBusObjectPath>

namespace util {

namespace {

const QString RemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
// Bits of one mask, used both for the devices asked for and for those granted.
constexpr uint Keyboard = 1, Pointer = 2;
// Pointer buttons by their Linux input codes.
constexpr int ButtonLeft = 0x110, ButtonRight = 0x111, ButtonMiddle = 0x112;
constexpr int CallTimeout = 5000;

// Owns a started session. devices_ holds what was granted, which can be less than was asked for,
// so each input checks its own bit before it sends anything.
class PortalInput : public InputSink {
public:
    PortalInput(const QDBusConnection& bus, QString session, uint devices)
        : bus_(bus), session_(std::move(session)), devices_(devices)
    {
    }
    ~PortalInput() override { portal::closeSession(bus_, session_); }

    bool key(int virtualKey, bool down) override
    {
        // A keysym of 0 means the key has no counterpart, and nothing is sent for it.
        const unsigned long sym = keySym(virtualKey);
        if (!(devices_ & Keyboard) || sym == 0)
            return false;
        return notify(QStringLiteral("NotifyKeyboardKeysym"), int(sym), down);
    }

    bool button(int button, bool down) override
    {
        // Indexed by button number from 1, so slot 0 is only a filler: 1 is left, 2 right and 3
        // middle.
        static constexpr int codes[] = {0, ButtonLeft, ButtonRight, ButtonMiddle};
        if (!(devices_ & Pointer) || button < 1 || button > 3)
            return false;
        return notify(QStringLiteral("NotifyPointerButton"), codes[button], down);
    }

    bool moveBy(int dx, int dy) override
    {
        if (!(devices_ & Pointer))
            return false;
        QDBusMessage call = message(QStringLiteral("NotifyPointerMotion"));
        call << double(dx) << double(dy);
        return send(call);
    }

    // Absolute moves need a screen stream; the position and the lock states
    // cannot be read through the portal.
    bool moveTo(int, int) override { return false; }
    bool lockOn(int) override { return false; }
    bool pointer(int&, int&) override { return false; }
    int keyCode(int) override { return 0; }

private:
    // The Notify calls used here all begin with the session and an options map. The caller then
    // appends its own arguments in the order the portal's method expects.
    QDBusMessage message(const QString& method) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(portal::Service, portal::Path, RemoteDesktop, method);
        call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap();
        return call;
    }
    bool notify(const QString& method, int code, bool down)
    {
        QDBusMessage call = message(method);
        // The state is an unsigned number, 1 for pressed and 0 for released.
        call << code << uint(down ? 1 : 0);
        return send(call);
    }
    // Waited for, so that a session the user has ended reports failure.
    bool send(const QDBusMessage& call)
    {
        return bus_.call(call, QDBus::Block, CallTimeout).type() == QDBusMessage::ReplyMessage;
    }

    QDBusConnection bus_;
    QString session_;
    uint devices_;
};

} // namespace

std::unique_ptr<InputSink> portalInput(const QDBusConnection& bus, const std::function<bool()>& giveUp)
{
    if (!portal::offers(bus, RemoteDesktop))
        return nullptr;
    portal::Requests requests(bus);
    uint response = 2;
    QVariantMap results;
    // Succeeds only when an answer came and its code is 0. Each call overwrites response and
    // results, so what a step returned must be read before the next one is asked.
    const auto ask = [&](const QDBusMessage& call, const QString& token, int timeout) {
        return requests.askAndWait(call, token, response, results, timeout, giveUp) && response == 0;
    };

    QDBusMessage create = QDBusMessage::createMethodCall(portal::Service, portal::Path, RemoteDesktop,
                                                         QStringLiteral("CreateSession"));
    QString token = portal::Requests::token();
    create << QVariantMap{{QStringLiteral("handle_token"), token},
                          {QStringLiteral("session_handle_token"), portal::Requests::token()}};
    if (!ask(create, token, CallTimeout))
        return nullptr;
    const QString session = portal::sessionHandle(results);
    if (session.isEmpty())
        return nullptr;
    // From here on a session exists that no PortalInput owns yet, so each failure must close it
    // before returning null.
    const auto refused = [&] {
        portal::closeSession(bus, session);
        return nullptr;
    };

    QDBusMessage select = QDBusMessage::createMethodCall(portal::Service, portal::Path, RemoteDesktop,
                                                         QStringLiteral("SelectDevices"));
    token = portal::Requests::token();
    select << QVariant::fromValue(QDBusObjectPath(session))
           << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("types"), Keyboard | Pointer}};
    if (!ask(select, token, CallTimeout))
        return refused();

    // The portal asks the user here; that may take as long as the user likes.
    QDBusMessage start = QDBusMessage::createMethodCall(portal::Service, portal::Path, RemoteDesktop, QStringLiteral("Start"));
    token = portal::Requests::token();
    start << QVariant::fromValue(QDBusObjectPath(session)) << QString()
          << QVariantMap{{QStringLiteral("handle_token"), token}};
    // With -1 there is no time limit, and only an answer, a failed call or giveUp ends the wait.
    if (!ask(start, token, -1))
        return refused();
    // Device kinds other than these two are dropped: a granted mask of 7 becomes 3. With neither
    // left, the session would be of no use.
    const uint devices = results.value(QStringLiteral("devices")).toUInt() & (Keyboard | Pointer);
    if (devices == 0)
        return refused();
    // The new object takes over the session and the duty to close it.
    return std::make_unique<PortalInput>(bus, session, devices);
}

std::unique_ptr<InputSink> desktopInput(const QDBusConnection& sessionBus, const std::function<bool()>& giveUp)
{
    // A portal the session offers comes first: under Wayland, X11 reaches
    // only the programs that run on its compatibility server.
    if (waylandSession() && portal::offers(sessionBus, RemoteDesktop))
        return portalInput(sessionBus, giveUp);
    // Also reached on Wayland when its portal has no remote desktop. A portal that was tried and
    // refused has already returned null above, without falling back to this.
    if (x11::enabled())
        return std::make_unique<x11::XTestInput>();
    return nullptr;
}

} // namespace util
