/*
 * Finds out whether the desktop portal can be used and carries its two-step calls, where a method
 * returns at once and the result comes later as a Response signal on a request object. Requests
 * works out that object's path from the token, subscribes to it, files the answer under the path
 * in pending_ and only then sends the call. onResponse looks the path up and hands the result over
 * once. Both ways of asking share this route, and delivery needs a running event loop on the
 * object's thread.
 */
#include "util/routines/Portal.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <atomic>

namespace util {

bool waylandSession()
{
    if (qGuiApp && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    // A program on the X11 platform inside a Wayland desktop still counts, because the environment
    // decides whenever the platform name does not.
    return qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

namespace portal {

namespace {
const QString Request = QStringLiteral("org.freedesktop.portal.Request");
constexpr int AskTimeout = 5000;
} // namespace

bool offers(const QDBusConnection& bus, const QString& interface)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage get =
        QDBusMessage::createMethodCall(Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << QStringLiteral("version");
    // An error reply and no reply within the timeout both count as not offered.
    return bus.call(get, QDBus::Block, AskTimeout).type() == QDBusMessage::ReplyMessage;
}

QString sessionHandle(const QVariantMap& results)
{
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    return handle.userType() == qMetaTypeId<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
}

void closeSession(const QDBusConnection& bus, const QString& session)
{
    bus.call(QDBusMessage::createMethodCall(Service, session, Session, QStringLiteral("Close")), QDBus::NoBlock);
}

QString Requests::token()
{
    // One count for the whole program: the request path holds only the bus
    // name and the token, so two objects on one connection must not share one.
    static std::atomic<int> last{0};
    return QStringLiteral("corvanta") + QString::number(++last);
}

QString Requests::requestPath(const QString& token) const
{
    QString sender = bus_.baseService();
    // The bus name :1.42 becomes 1_42, so token t7 gives
    // /org/freedesktop/portal/desktop/request/1_42/t7, the path the portal forms by the same rule.
    sender.remove(0, 1).replace(u'.', u'_');
    return Path + QStringLiteral("/request/") + sender + u'/' + token;
}

void Requests::ask(const QDBusMessage& call, const QString& token, Answer answer)
{
    const QString path = requestPath(token);
    bus_.connect(Service, path, Request, QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
    pending_[path] = std::move(answer);
    bus_.call(call, QDBus::NoBlock);
}

bool Requests::askAndWait(const QDBusMessage& call, const QString& token, uint& response, QVariantMap& results,
                          int timeout, const std::function<bool()>& giveUp)
{
    const QString path = requestPath(token);
    bool answered = false;
    QEventLoop loop;
    bus_.connect(Service, path, Request, QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
    // The lambda refers to this call's locals, so a return without an answer must forget the path
    // first; a late Response would otherwise write to variables that are gone.
    pending_[path] = [&](uint r, const QVariantMap& m) {
        answered = true;
        response = r;
        results = m;
        loop.quit();
    };
    if (bus_.call(call, QDBus::Block, AskTimeout).type() != QDBusMessage::ReplyMessage) {
        forget(path);
        return false;
    }
    // The portal may first ask the user; the wait is cut in slices so that
    // giveUp is heard meanwhile.
    QTimer slice;
    slice.setInterval(50);
    QObject::connect(&slice, &QTimer::timeout, &loop, &QEventLoop::quit);
    slice.start();
    const QDeadlineTimer deadline = timeout < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeout);
    // Other events of this thread are handled during the wait; giveUp is asked again after each
    // slice of 50 ms.
    while (!answered && !deadline.hasExpired() && !(giveUp && giveUp()))
        loop.exec();
    if (!answered)
        forget(path);
    return answered;
}

void Requests::forget(const QString& path)
{
    pending_.erase(path);
    bus_.disconnect(Service, path, Request, QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
}

void Requests::onResponse(const QDBusMessage& m)
{
    auto at = pending_.find(m.path());
    if (at == pending_.end())
        return;
    // Taken out and forgotten before it runs, since the answer may itself ask again and so change
    // pending_.
    const Answer answer = std::move(at->second);
    forget(m.path());
    const QList<QVariant> args = m.arguments();
    // A signal without arguments counts as 2, ended otherwise, and not as granted.
    const uint response = args.isEmpty() ? 2u : args[0].toUInt();
    answer(response, args.size() >= 2 ? qdbus_cast<QVariantMap>(args[1]) : QVariantMap());
}

} // namespace portal
} // namespace util
