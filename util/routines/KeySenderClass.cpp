/*
 * Types queued key strings into desktop windows from one background thread. Callers queue a string
 * with its target under ICS; run() looks at the queue about every 100 ms, takes the oldest string,
 * checks and focuses its target, and has PressKeyClass press the keys through a Sink. stopLock_
 * guards stop_, which both the loop and the Sink watch, so Kill() can break off a string halfway.
 * Nothing is typed before Init() has started the thread, and the destructor ends the thread before
 * it frees the queue.
 */
#include "util/routines/KeySenderClass.h"

#include "util/routines/PortalInput.h"
#include "util/routines/PressKeyClass.h"
#include "util/routines/WindowsClass.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>

#include <chrono>

namespace util {

namespace {
std::atomic<int> lastSender{0};
}

// The sending thread's input: injected where the desktop takes it, and
// pauses that end early when the sender is told to stop.
class vsKeySenderClass::Sink : public InputSink {
public:
    explicit Sink(vsKeySenderClass& owner) : owner_(owner) {}
    // Opened when the first string comes: the portal may ask the user first.
    void open()
    {
        if (opened_)
            return;
        // Set before the attempt, so a desktop that could not be opened is not asked for again
        // with each string.
        opened_ = true;
        desktop_ = desktopInput(QDBusConnection::sessionBus(), [this] { return !live(); });
    }
    // Told to stop, the rest of the string is not typed.
    bool key(int vk, bool down) override { return live() && desktop_ && desktop_->key(vk, down); }
    bool button(int b, bool down) override { return live() && desktop_ && desktop_->button(b, down); }
    bool moveTo(int x, int y) override { return live() && desktop_ && desktop_->moveTo(x, y); }
    bool moveBy(int dx, int dy) override { return live() && desktop_ && desktop_->moveBy(dx, dy); }
    // These three calls do not look at the stop flag; they only need an opened desktop.
    bool lockOn(int vk) override { return desktop_ && desktop_->lockOn(vk); }
    bool pointer(int& x, int& y) override { return desktop_ && desktop_->pointer(x, y); }
    int keyCode(int vk) override { return desktop_ ? desktop_->keyCode(vk) : 0; }
    void pause(int ms) override
    {
        // The predicate is tested before sleeping too, so a stop already given makes the pause
        // return at once. It reads stop_ directly because the lock is held here; live() would lock
        // the same mutex twice.
        std::unique_lock<std::mutex> s(owner_.stopLock_);
        owner_.stopped_.wait_for(s, std::chrono::milliseconds(ms), [this] { return owner_.stop_; });
    }

private:
    bool live()
    {
        std::lock_guard<std::mutex> s(owner_.stopLock_);
        return !owner_.stop_;
    }
    vsKeySenderClass& owner_;
    std::unique_ptr<InputSink> desktop_;
    bool opened_ = false;
};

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
        // One leading slash or dash is dropped, so "/SENDDELAY=25" and "senddelay=25" both give
        // 25. Text that is no number reads as 0 and the search goes on.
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
    // With a thread already there, only DELAY and DELIMITERS change; the typing delay was copied
    // to delay_ when that thread was started.
    if (sender_)
        return;
    {
        std::lock_guard<std::mutex> s(stopLock_);
        stop_ = false;
    }
    const int fromCommandLine = commandLineDelay();
    delay_ = fromCommandLine > 0 ? fromCommandLine : DELAY;
    THREAD = ++lastSender;
    BUSY = 0;
    sender_.reset(QThread::create([this] { run(); }));
    sender_->start();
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
    vsWindowsClass windows;
    quint64 target = windows.GetWindow(caption, true);
    // The focus is looked up when the string is queued, not when it is typed.
    if (target < 32)
        target = windows.GetFocus();
    QMutexLocker hold(&ICS);
    DATASET->push_back({0, target, keys.left(1024)});
}

int vsKeySenderClass::Fetch(quint64& target, QString& keys)
{
    QMutexLocker hold(&ICS);
    if (DATASET->empty())
        return 0;
    target = DATASET->front().KQTARGET;
    keys = DATASET->front().KQDATA;
    DATASET->pop_front();
    // An empty string is removed as well but returns 0, which run() takes for an empty queue.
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
        // Changed under the lock, so a thread about to wait cannot miss the notification.
        std::lock_guard<std::mutex> s(stopLock_);
        stop_ = true;
    }
    stopped_.notify_all();
    // On the sending thread itself only the flag is set, since waiting for itself would never end.
    if (sender_ && QThread::currentThread() != sender_.get()) {
        sender_->wait();
        sender_.reset();
    }
}

void vsKeySenderClass::run()
{
    Sink sink(*this);
    PressKeyClass keyboard;
    keyboard.Init(DELIMITERS);
    keyboard.SetDelay(delay_);
    keyboard.SINK = &sink;
    vsWindowsClass windows;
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
        sink.open();
        bool drop = false;
        if (target > 32) {
            VerifyTarget(target);
            drop = target == 0 || target == EXCLUDEHANDLE;
            if (!drop)
                windows.ForceFocus(target);
        }
        // Catches strings without a particular window, and a focus that did not move to the
        // target.
        if (!drop && EXCLUDEHANDLE && windows.GetFocus() == EXCLUDEHANDLE)
            drop = true;
        if (!drop) {
            keyboard.EVENTS.clear();
            keyboard.PressEx(Translate(keys), true);
        }
        BUSY = 0;
    }
    THREAD = 0;
}

} // namespace util
