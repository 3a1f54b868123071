#include "util/routines/KeySenderClass.h"

#include "util/routines/PressKeyClass.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QStringList>

#include <chrono>

namespace util {

namespace {
std::atomic<int> lastSender{0};
}

vsKeySenderClass::vsKeySenderClass()
{
    InitDataSets();
}

vsKeySenderClass::~vsKeySenderClass()
{
    Kill();
    KillDataSets();
}

void vsKeySenderClass::InitDataSets()
{
    if (!DATASET)
        DATASET = new std::deque<Entry>;
}

void vsKeySenderClass::KillDataSets()
{
    delete DATASET;
    DATASET = nullptr;
}

int vsKeySenderClass::commandLineDelay()
{
    if (!QCoreApplication::instance())
        return 0;
    for (const QString& a : QCoreApplication::arguments()) {
        QString arg = a;
        if (arg.startsWith(u'/') || arg.startsWith(u'-'))
            arg.remove(0, 1);
        if (arg.startsWith(QLatin1String("SENDDELAY="), Qt::CaseInsensitive)) {
            const int n = arg.mid(10).toInt();
            if (n > 0)
                return n;
        }
    }
    return 0;
}

void vsKeySenderClass::Init(int delay, const QString& delimiters)
{
    QMutexLocker hold(&ICS);
    DELAY = delay;
    DELIMITERS = delimiters.left(2);
    if (sender_.joinable())
        return;
    {
        std::lock_guard<std::mutex> s(stopLock_);
        stop_ = false;
    }
    const int fromCommandLine = commandLineDelay();
    delay_ = fromCommandLine > 0 ? fromCommandLine : DELAY;
    THREAD = ++lastSender;
    BUSY = 0;
    sender_ = std::thread([this] { run(); });
}

int vsKeySenderClass::Insert(quint64 target, const QString& keys)
{
    if (BUSY.load())
        return -1;
    QMutexLocker hold(&ICS);
    DATASET->push_back({0, target, keys.left(1024)});
    return 0;
}

void vsKeySenderClass::SendToWindow(const QString& caption, const QString& keys)
{
    Q_UNUSED(caption);
    QMutexLocker hold(&ICS);
    DATASET->push_back({0, 0, keys.left(1024)});
}

int vsKeySenderClass::Fetch(quint64& target, QString& keys)
{
    QMutexLocker hold(&ICS);
    if (DATASET->empty())
        return 0;
    target = DATASET->front().KQTARGET;
    keys = DATASET->front().KQDATA;
    DATASET->pop_front();
    return int(keys.size());
}

int vsKeySenderClass::Records()
{
    QMutexLocker hold(&ICS);
    return int(DATASET->size());
}

void vsKeySenderClass::Kill()
{
    {
        std::lock_guard<std::mutex> s(stopLock_);
        stop_ = true;
    }
    stopped_.notify_all();
    if (sender_.joinable() && sender_.get_id() != std::this_thread::get_id())
        sender_.join();
}

void vsKeySenderClass::type(const QString& keys)
{
    PressKeyClass k;
    k.Init(DELIMITERS);
    k.SetDelay(delay_);
    k.PressEx(keys, true);
    // The keys and moves cannot be injected on this machine; the pauses are kept,
    // so typing takes as long as it would.
    for (const InputEvent& e : k.EVENTS) {
        if (e.kind != InputEvent::Pause)
            continue;
        std::unique_lock<std::mutex> s(stopLock_);
        if (stopped_.wait_for(s, std::chrono::milliseconds(e.a), [this] { return stop_; }))
            return;
    }
}

void vsKeySenderClass::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> s(stopLock_);
            if (stopped_.wait_for(s, std::chrono::milliseconds(100), [this] { return stop_; }))
                break;
        }
        quint64 target = 0;
        QString keys;
        if (!Fetch(target, keys))
            continue;
        BUSY = 1;
        bool drop = false;
        if (target > 32) {
            VerifyTarget(target);
            drop = target == 0 || target == EXCLUDEHANDLE;
        }
        if (!drop)
            type(Translate(keys));
        BUSY = 0;
    }
    THREAD = 0;
}

} // namespace util
