#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class QDBusMessage;

namespace util {

// Answers the question whether the session may end for one window, and
// reports power and device events to it. The session end comes from the
// session manager where there is one, else from logind's shutdown signal
// (held off by a delay lock until the window had its events); sleep from
// logind, power from UPower, devices from UDisks2 (system bus). One object is
// served per program: the one initialised last.
class SysShutdownClass {
public:
    static constexpr int QueryEndEvent = 2321;
    static constexpr int EndEvent = 2326;
    static constexpr int PowerStatusEvent = 2834;
    static constexpr int BatteryLowEvent = 2835;
    static constexpr int SuspendEvent = 2837;
    static constexpr int OtherPowerEvent = 2840; // resume among them
    static constexpr int DeviceEvent = 2841;

    qint32 RETVALQUERY = 0;
    qint32 RETVALEND = 0; // kept; no session end here waits for an answer
    bool SENDEXTENDEDEVENTS = false;
    QPointer<QWidget> HWND;

    SysShutdownClass();
    ~SysShutdownClass();
    SysShutdownClass(const SysShutdownClass&) = delete;
    SysShutdownClass& operator=(const SysShutdownClass&) = delete;

    void Init(QWidget* window, qint32 retValQuery, qint32 retValEnd, qint32 sendExtendedEvents);
    void Kill();

    // The handlers. The question posts the query event and answers whether
    // the session may end: only when RETVALQUERY allows it and the window
    // accepts closing (asked, not closed).
    bool takeEndQuery();
    void takeSessionEnd();
    // logind's PrepareForShutdown and PrepareForSleep (true before, false after).
    void takePrepareForShutdown(bool starting);
    void takePrepareForSleep(bool starting);
    // A PropertiesChanged of UPower's manager or a device of it.
    void takePowerChange(const QString& interface, const QVariantMap& changed);
    // A device added or removed (UDisks2).
    void takeDeviceChange();
    // Any of the signals above, as the bus delivers them.
    void takeBusSignal(const QDBusMessage& signal);

    // Whether logind holds off the shutdown for this object.
    bool holdsDelayLock() const;

    static SysShutdownClass* active();
    // The bus the signals come from, by its address; blank: the system bus.
    static void useBus(const QString& address);

private:
    bool served() const { return active() == this && HWND; }
    void post(int event);

    struct Bus;
    std::unique_ptr<Bus> bus_;
    bool ending_ = false;
};

} // namespace util
