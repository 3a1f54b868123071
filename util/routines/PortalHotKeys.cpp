/*
 * Registers global hot keys through the desktop portal, which answers later and binds the
 * shortcuts of a session as one set. Registering or unregistering a key only changes the owner's
 * entry in owners_ and queues renew, which closes the old session and asks for a new one. The
 * answer to that leads to bind, and the answer to bind tells which keys were refused. The
 * generation number ties each answer to the set of keys it was asked for. Presses come back as the
 * Activated signal and are matched by session and shortcut id. Nothing of this moves without a
 * running event loop.
 */
#include "util/routines/PortalHotKeys.h"

#include "util/routines/Portal.h"
#include "util/routines/X11Keys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMetaObject>
#include <QObject>

#include <map>

namespace util {

// The order of the fields is the wire format, so writing and reading must both keep the id first
// and the options second.
QDBusArgument& operator<<(QDBusArgument& a, const PortalShortcut& s)
{
    a.beginStructure();
    a << s.id << s.options;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, PortalShortcut& s)
{
    a.beginStructure();
    a >> s.id >> s.options;
    a.endStructure();
    return a;
}

namespace {

using portal::Service;
const QString Shortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// The id 7 travels as "key7". Presses and bind answers are matched by building this text again, so
// both directions must use this method.
QString shortcutId(int id)
{
    return QStringLiteral("key") + QString::number(id);
}

// Each object's keys are one portal session. The portal binds a session's
// shortcuts once, so every change makes a new session with all of them.
class PortalHotKeys : public QObject, public HotKeyRegistrar {
    Q_OBJECT
public:
    // The types are registered first because bind puts a list of PortalShortcut into a message.
    // One subscription serves every session; onActivated tells them apart by their handle.
    explicit PortalHotKeys(const QDBusConnection& bus) : bus_(bus), requests_(bus)
    {
        registerPortalTypes();
        bus_.connect(Service, portal::Path, Shortcuts, QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    }

    // True means only that the key has a trigger and will be asked for; a refusal comes later
    // through takeRefusedKey. The owner is kept as a bare pointer and called from later events, so
    // it must live as long as it has keys here. Registering an id again replaces its key.
    bool registerKey(SysHotKeyClass* owner, int id, int modifiers, int virtualKey) override
    {
        const QString trigger = portalTrigger(modifiers, virtualKey);
        if (trigger.isEmpty())
            return false;
        Owner& o = owners_[owner];
        o.keys[id] = Key{trigger, modifiers, virtualKey};
        changed(o);
        return true;
    }

    bool unregisterKey(SysHotKeyClass* owner, int id) override
    {
        auto it = owners_.find(owner);
        if (it == owners_.end() || it->second.keys.erase(id) == 0)
            return false;
        // An owner left without keys stays in the map until renew has closed its session.
        changed(it->second);
        return true;
    }

private slots:
    void onActivated(const QDBusMessage& m)
    {
        const QList<QVariant> args = m.arguments();
        if (args.size() < 2)
            return;
        const QString session = args[0].value<QDBusObjectPath>().path();
        for (const auto& [owner, o] : owners_) {
            if (o.session != session)
                continue;
            // The press is passed on with the modifiers in the low 16 bits and the key above them:
            // Ctrl+Alt+F1, with modifiers 3 and key 0x70, gives 0x700003.
            for (const auto& [id, key] : o.keys)
                if (shortcutId(id) == args[1].toString()) {
                    // Presses are served by the object initialised last, whoever bound them.
                    if (SysHotKeyClass* target = SysHotKeyClass::active())
                        target->takeHotKey(id, qint64(key.modifiers) | (qint64(key.virtualKey) << 16));
                    // Leaving at once also matters because a handler that registers or unregisters
                    // keys would change the maps being walked.
                    return;
                }
        }
    }

private:
    // What an answer needs to find its place again: binding is false for CreateSession and true
    // for BindShortcuts, and generation is the owner's count when the call was sent. If a key is
    // added while the call of generation 3 is out, the owner stands at 4 and that answer is
    // dropped.
    struct Pending {
        SysHotKeyClass* owner;
        int generation;
        bool binding;
    };

    void answered(const Pending& pending, uint response, const QVariantMap& answer)
    {
        const bool granted = response == 0;
        const QVariantMap results = granted ? answer : QVariantMap();
        const QString session = portal::sessionHandle(results);
        auto o = owners_.find(pending.owner);
        if (o == owners_.end() || o->second.generation != pending.generation) {
            // Changed meanwhile: a newer session is on its way, this one goes.
            if (!pending.binding && !session.isEmpty())
                close(session);
            return;
        }
        if (pending.binding) {
            QStringList bound;
            if (granted)
                for (const PortalShortcut& s : qdbus_cast<QList<PortalShortcut>>(results.value(QStringLiteral("shortcuts"))))
                    bound << s.id;
            // Without a grant the list of bound ids is empty, so every key is refused. The loop
            // walks the owner's own keys, so takeRefusedKey must not unregister them from within.
            for (const auto& [id, key] : o->second.keys)
                if (!bound.contains(shortcutId(id)))
                    pending.owner->takeRefusedKey(id);
            return;
        }
        // Stored before bind, which sends this handle, and needed by onActivated to recognise the
        // session's presses.
        o->second.session = session;
        if (session.isEmpty()) {
            for (const auto& [id, key] : o->second.keys)
                pending.owner->takeRefusedKey(id);
            return;
        }
        bind(pending.owner, o->second);
    }

    struct Key {
        QString trigger;
        int modifiers;
        int virtualKey;
    };
    struct Owner {
        std::map<int, Key> keys;
        QString session;
        int generation = 0;
        bool queued = false;
    };
    // A pass changes every key one by one; the portal hears of the result once.
    void changed(Owner& o)
    {
        // Counted even when a renewal is already queued, so that answers still on their way are
        // out of date from this moment. Ten keys registered in a row raise the count by ten and
        // lead to one new session.
        ++o.generation;
        if (o.queued)
            return;
        o.queued = true;
        QMetaObject::invokeMethod(this, [this] { renew(); }, Qt::QueuedConnection);
    }

    // One run handles every queued owner; runs queued for the others then find nothing to do.
    void renew()
    {
        for (auto it = owners_.begin(); it != owners_.end();) {
            Owner& o = it->second;
            if (!o.queued) {
                ++it;
                continue;
            }
            o.queued = false;
            if (!o.session.isEmpty())
                close(o.session);
            o.session.clear();
            if (o.keys.empty()) {
                it = owners_.erase(it);
                continue;
            }
            QDBusMessage call = QDBusMessage::createMethodCall(Service, portal::Path, Shortcuts, QStringLiteral("CreateSession"));
            const QString token = portal::Requests::token();
            call << QVariantMap{{QStringLiteral("handle_token"), token},
                                {QStringLiteral("session_handle_token"), portal::Requests::token()}};
            ask(call, token, Pending{it->first, o.generation, false});
            ++it;
        }
    }

    void bind(SysHotKeyClass* owner, const Owner& o)
    {
        QList<PortalShortcut> list;
        // Ids count from 1, so id 3 is described by KEYQ[2]. An id beyond the queue shows its
        // trigger text instead.
        for (const auto& [id, key] : o.keys)
            list << PortalShortcut{shortcutId(id),
                                   {{QStringLiteral("description"),
                                     size_t(id) <= owner->KEYQ.size() ? owner->KEYQ[size_t(id - 1)].KEY : key.trigger},
                                    {QStringLiteral("preferred_trigger"), key.trigger}}};
        QDBusMessage call = QDBusMessage::createMethodCall(Service, portal::Path, Shortcuts, QStringLiteral("BindShortcuts"));
        const QString token = portal::Requests::token();
        call << QVariant::fromValue(QDBusObjectPath(o.session)) << QVariant::fromValue(list) << QString()
             << QVariantMap{{QStringLiteral("handle_token"), token}};
        ask(call, token, Pending{owner, o.generation, true});
    }

    void ask(const QDBusMessage& call, const QString& token, const Pending& pending)
    {
        // pending is copied, as the answer comes after this call has returned. Capturing this is
        // sound because requests_, which holds the lambda, is a member of the same object.
        requests_.ask(call, token, [this, pending](uint response, const QVariantMap& results) {
            answered(pending, response, results);
        });
    }

    void close(const QString& session) { portal::closeSession(bus_, session); }

    QDBusConnection bus_;
    portal::Requests requests_;
    std::map<SysHotKeyClass*, Owner> owners_;
};


} // namespace

void registerPortalTypes()
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

// Modifier bits are 1 Alt, 2 Ctrl, 4 Shift and 8 the logo key. The parts come in a fixed order
// whatever the bits: 3 with F1 gives "CTRL+ALT+F1".
QString portalTrigger(int modifiers, int virtualKey)
{
    const QString key = keySymName(virtualKey);
    if (key.isEmpty())
        return {};
    QStringList parts;
    if (modifiers & 2)
        parts << QStringLiteral("CTRL");
    if (modifiers & 1)
        parts << QStringLiteral("ALT");
    if (modifiers & 4)
        parts << QStringLiteral("SHIFT");
    if (modifiers & 8)
        parts << QStringLiteral("LOGO");
    parts << key;
    return parts.join(u'+');
}

std::unique_ptr<HotKeyRegistrar> portalHotKeys(const QDBusConnection& bus)
{
    if (!portal::offers(bus, Shortcuts))
        return nullptr;
    return std::make_unique<PortalHotKeys>(bus);
}

} // namespace util

#include "PortalHotKeys.moc"
