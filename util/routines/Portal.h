#pragma once

// The desktop portal on a bus: where it is, whether it offers an interface,
// and its requests, whose answers come later as a Response signal.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>

namespace util {

// A Wayland desktop session (the wayland platform, or its environment without a GUI).
bool waylandSession();

namespace portal {

inline const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString Session = QStringLiteral("org.freedesktop.portal.Session");

// Whether the portal on the bus offers the interface (its version property answers).
bool offers(const QDBusConnection& bus, const QString& interface);
// The session a CreateSession answer names; blank for none.
QString sessionHandle(const QVariantMap& results);
// Asks the portal to end the session; no answer is waited for.
void closeSession(const QDBusConnection& bus, const QString& session);

// Response codes: 0 granted, 1 cancelled by the user, 2 ended otherwise.
// Answers are delivered on the thread the object belongs to, by its events.
class Requests : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(uint response, const QVariantMap& results)>;
    explicit Requests(const QDBusConnection& bus) : bus_(bus) {}

    // A handle token no other request of this program uses.
    static QString token();
    // Sends the call whose options carry the token as handle_token; the
    // answer is listened for before the call goes, so that none is missed.
    void ask(const QDBusMessage& call, const QString& token, Answer answer);
    // As ask, waiting for the answer here; false when the call failed, no
    // answer came in time (timeout in ms, below 0 without limit) or giveUp said so.
    bool askAndWait(const QDBusMessage& call, const QString& token, uint& response, QVariantMap& results,
                    int timeout, const std::function<bool()>& giveUp = {});

    const QDBusConnection& bus() const { return bus_; }

private slots:
    void onResponse(const QDBusMessage& m);

private:
    QString requestPath(const QString& token) const;
    void forget(const QString& path);

    QDBusConnection bus_;
    std::map<QString, Answer> pending_;
};

} // namespace portal
} // namespace util
