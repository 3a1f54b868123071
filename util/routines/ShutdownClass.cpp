/*
 * Tells one window that the session is about to end and passes sleep, power and device changes on
 * to it. Init builds a Bus, which subscribes to the D-Bus signals; ShutdownRelay hands them to
 * takeBusSignal, which sorts them to the handlers, and these post event numbers to the window. A
 * handler acts only while served() holds: this object is the active one and its window still
 * exists. activeObject and busAddress are shared by the whole program, and useBus must come before
 * Init, because the connection is made there.
 */
#include "util/routines/ShutdownClass.h"

#include "platform/runtime/Runtime.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QGuiApplication>
#include <QObject>
#include <QSessionManager>

namespace util {

namespace {

SysShutdownClass* activeObject = nullptr;
QString busAddress;

const QString Login1 = QStringLiteral("org.freedesktop.login1");
const QString Login1Path = QStringLiteral("/org/freedesktop/login1");
const QString Login1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString ObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString UPower = QStringLiteral("org.freedesktop.UPower");
const QString UPowerDevice = QStringLiteral("org.freedesktop.UPower.Device");

QDBusConnection bus()
{
    if (busAddress.isEmpty())
        return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(busAddress, QStringLiteral("corvanta-shutdown-") + busAddress);
}

} // namespace

// The bus's signals reach the object through a slot, as QtDBus wants them.
class ShutdownRelay : public QObject {
    Q_OBJECT
public:
    explicit ShutdownRelay(SysShutdownClass& owner) : owner_(owner) {}

public slots:
    void onSignal(const QDBusMessage& message) { owner_.takeBusSignal(message); }

private:
    SysShutdownClass& owner_;
};

struct SysShutdownClass::Bus {
    explicit Bus(SysShutdownClass& owner) : relay(owner), connection(bus()) {}

    void listen(const QString& service, const QString& path, const QString& interface, const QString& name)
    {
        // QtDBus finds the slot by this text. A slot that takes a QDBusMessage gets the whole
        // signal, so one slot serves signals with different arguments.
        connection.connect(service, path, interface, name, &relay, SLOT(onSignal(QDBusMessage)));
    }

    // logind waits for the window (a while at most) until the lock goes.
    void takeLock()
    {
        if (!connection.isConnected() || lock.isValid() || locking)
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(Login1, Login1Path, Login1Manager, QStringLiteral("Inhibit"));
        call << QStringLiteral("shutdown") << QCoreApplication::applicationName()
             << QStringLiteral("The open window is asked before the session ends") << QStringLiteral("delay");
        locking = true;
        // The request is asynchronous, so Init does not wait for logind. A refused request leaves
        // lock invalid and clears locking, so that a later call can try again.
        auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call), &relay);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &relay, [this](QDBusPendingCallWatcher* w) {
            QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
            if (reply.isValid())
                lock = reply.value();
            locking = false;
            w->deleteLater();
        });
    }

    // Members are destroyed from the bottom up, so the relay goes last. Its end cuts the signal
    // connections and deletes pending watchers, which keeps a late reply from reaching a Bus that
    // is gone.
    ShutdownRelay relay;
    QDBusConnection connection;
    // The lock is an open file descriptor: logind counts it as held until the descriptor is
    // closed, which assigning an empty one or destroying the Bus does.
    QDBusUnixFileDescriptor lock;
    bool locking = false;
    QMetaObject::Connection commitData, aboutToQuit;
};

SysShutdownClass::SysShutdownClass() = default;

SysShutdownClass::~SysShutdownClass()
{
    Kill();
}

void SysShutdownClass::Init(QWidget* window, qint32 retValQuery, qint32 retValEnd, qint32 sendExtendedEvents)
{
    Kill();
    RETVALQUERY = retValQuery;
    RETVALEND = retValEnd;
    SENDEXTENDEDEVENTS = sendExtendedEvents == 1;
    HWND = window;
    activeObject = this;
    ending_ = false;
    bus_ = std::make_unique<Bus>(*this);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // A session id means Qt is connected to a session manager, which then asks the question.
    // logind's shutdown signal and the lock are left out in that case, so the window is not asked
    // twice.
    if (app && !app->sessionId().isEmpty()) {
        bus_->commitData = QObject::connect(app, &QGuiApplication::commitDataRequest, &bus_->relay,
                                            [this](QSessionManager& manager) {
                                                // A refusal can be passed on only when the session
                                                // manager permits interaction. takeEndQuery stands
                                                // first in the test because it must run in either
                                                // case: it posts the query event and sets ending_.
                                                if (!takeEndQuery() && manager.allowsInteraction())
                                                    manager.cancel();
                                            });
        // The session manager ends the program by quitting it: the loop is
        // over by then, so the end event is delivered at once.
        bus_->aboutToQuit = QObject::connect(app, &QCoreApplication::aboutToQuit, &bus_->relay, [this] {
            if (ending_ && served()) {
                runtime::UserEvent e(EndEvent);
                QCoreApplication::sendEvent(HWND, &e);
            }
        });
    } else {
        bus_->listen(Login1, Login1Path, Login1Manager, QStringLiteral("PrepareForShutdown"));
        bus_->takeLock();
    }
    bus_->listen(Login1, Login1Path, Login1Manager, QStringLiteral("PrepareForSleep"));
    bus_->listen(UPower, QStringLiteral("/org/freedesktop/UPower"), Properties, QStringLiteral("PropertiesChanged"));
    bus_->listen(UPower, QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"), Properties,
                 QStringLiteral("PropertiesChanged"));
    const QString udisks = QStringLiteral("org.freedesktop.UDisks2");
    const QString udisksPath = QStringLiteral("/org/freedesktop/UDisks2");
    bus_->listen(udisks, udisksPath, ObjectManager, QStringLiteral("InterfacesAdded"));
    bus_->listen(udisks, udisksPath, ObjectManager, QStringLiteral("InterfacesRemoved"));
}

void SysShutdownClass::Kill()
{
    if (bus_) {
        QObject::disconnect(bus_->commitData);
        QObject::disconnect(bus_->aboutToQuit);
        bus_.reset(); // drops the bus's signals and the lock
    }
    // Killing an object that a later Init has replaced must not stop the newer one.
    if (activeObject == this)
        activeObject = nullptr;
}

void SysShutdownClass::post(int event)
{
    runtime::Runtime::post(HWND, event);
}

bool SysShutdownClass::takeEndQuery()
{
    // Without a window to ask, nothing stands in the session's way.
    if (!served())
        return true;
    post(QueryEndEvent);
    bool allowed = RETVALQUERY != 0;
    if (allowed) {
        // Sent straight to the window, the event runs its close handler and brings the answer back
        // at once; the window stays open, since QWidget::close is not called. With RETVALQUERY 0
        // this step is skipped and the answer is no.
        QCloseEvent e;
        QCoreApplication::sendEvent(HWND, &e);
        allowed = e.isAccepted();
    }
    ending_ = allowed;
    return allowed;
}

void SysShutdownClass::takeSessionEnd()
{
    if (served())
        post(EndEvent);
}

void SysShutdownClass::takePrepareForShutdown(bool starting)
{
    if (!served())
        return;
    if (!starting) {
        // The shutdown was called off: be asked again next time.
        ending_ = false;
        if (bus_)
            bus_->takeLock();
        return;
    }
    const bool allowed = takeEndQuery();
    // The end event goes out even after a refusal, because the shutdown goes on. The release below
    // is queued so that the lock outlives this call; it is tied to the relay, so a Kill in between
    // cancels it.
    takeSessionEnd();
    // logind cannot be refused; a window that refused keeps the lock for as
    // long as logind waits, to finish what it has open.
    if (allowed && bus_)
        QMetaObject::invokeMethod(&bus_->relay, [this] { bus_->lock = {}; }, Qt::QueuedConnection);
}

void SysShutdownClass::takePrepareForSleep(bool starting)
{
    if (served() && SENDEXTENDEDEVENTS)
        post(starting ? SuspendEvent : OtherPowerEvent);
}

void SysShutdownClass::takePowerChange(const QString& interface, const QVariantMap& changed)
{
    if (!served() || !SENDEXTENDEDEVENTS)
        return;
    if (interface == UPower && changed.contains(QStringLiteral("OnBattery")))
        post(PowerStatusEvent);
    if (interface != UPowerDevice)
        return;
    // UPower's warning levels: 3 low, 4 critical, 5 action.
    if (changed.contains(QStringLiteral("WarningLevel")) && changed.value(QStringLiteral("WarningLevel")).toUInt() >= 3)
        post(BatteryLowEvent);
    // One signal can hold both properties and then posts two events: WarningLevel 4 together with
    // State gives BatteryLowEvent and PowerStatusEvent.
    if (changed.contains(QStringLiteral("State")))
        post(PowerStatusEvent);
}

void SysShutdownClass::takeDeviceChange()
{
    if (served() && SENDEXTENDEDEVENTS)
        post(DeviceEvent);
}

void SysShutdownClass::takeBusSignal(const QDBusMessage& signal)
{
    const QList<QVariant> args = signal.arguments();
    const QString member = signal.member();
    if (signal.interface() == Login1Manager && !args.isEmpty()) {
        if (member == QLatin1String("PrepareForShutdown"))
            takePrepareForShutdown(args[0].toBool());
        else if (member == QLatin1String("PrepareForSleep"))
            takePrepareForSleep(args[0].toBool());
    } else if (signal.interface() == Properties && member == QLatin1String("PropertiesChanged") && args.size() >= 2) {
        // The changed properties arrive still packed as a QDBusArgument; qdbus_cast unpacks them
        // into the map.
        takePowerChange(args[0].toString(), qdbus_cast<QVariantMap>(args[1]));
    } else if (signal.interface() == ObjectManager &&
               (member == QLatin1String("InterfacesAdded") || member == QLatin1String("InterfacesRemoved"))) {
        takeDeviceChange();
    }
}

bool SysShutdownClass::holdsDelayLock() const
{
    return bus_ && bus_->lock.isValid();
}

SysShutdownClass* SysShutdownClass::active()
{
    return activeObject;
}

void SysShutdownClass::useBus(const QString& address)
{
    busAddress = address;
}

} // namespace util

#include "ShutdownClass.moc"
