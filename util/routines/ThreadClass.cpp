/*
 * Lets threads find and wake each other by number. Each context gets a number in a process-wide
 * table, and postToThread turns that number into an event for the context's window. The status
 * list queues messages and signals its listener through it; the thread registry maps names to
 * numbers, so Init can detect a running holder and Kill frees the name. Both hold their own lock
 * while calling into the table, so the order is object lock first, table lock second, and table
 * code must never call back into them.
 */
#include "util/routines/ThreadClass.h"

#include "platform/context/ThreadContext.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "util/routines/StringClass.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>
#include <QTime>
#include <QWidget>

#include <algorithm>
#include <unordered_map>

namespace util {

namespace {

// The table of living contexts. Its lock is not recursive, so no function here may call another
// that takes it while holding it.
struct Numbers {
    QMutex lock;
    // Only ever grows, so a stale number cannot come to mean a newer context. The first number
    // given is 1, which leaves 0 free for "none".
    int last = 0;
    std::unordered_map<int, platform::ThreadContext*> living;
};

Numbers& numbers()
{
    static Numbers n;
    return n;
}

// Kept in the context, so that the number ends with it.
struct NumberGuard {
    int number = 0;
    // Removes the number when the context's local data is destroyed. It waits for the table lock,
    // so a post in progress finishes with its context pointer still valid.
    ~NumberGuard()
    {
        if (!number)
            return;
        Numbers& n = numbers();
        QMutexLocker hold(&n.lock);
        n.living.erase(number);
    }
};

} // namespace

int threadNumber(platform::ThreadContext& ctx)
{
    // The guard lives in the context, so later calls find the same number and skip the table.
    NumberGuard& guard = ctx.local<NumberGuard>(QStringLiteral("util.threadNumber"));
    if (!guard.number) {
        Numbers& n = numbers();
        QMutexLocker hold(&n.lock);
        guard.number = ++n.last;
        n.living[guard.number] = &ctx;
    }
    return guard.number;
}

bool threadAlive(int number)
{
    Numbers& n = numbers();
    QMutexLocker hold(&n.lock);
    return n.living.count(number) != 0;
}

// Looks up and posts under one lock, so the context cannot leave the table between the two steps.
// The event is only queued; its handler does not run inside this call.
bool postToThread(int number, int event)
{
    Numbers& n = numbers();
    QMutexLocker hold(&n.lock);
    const auto it = n.living.find(number);
    if (it == n.living.end())
        return false;
    QObject* window = it->second->window.data();
    if (!window)
        return false;
    QCoreApplication::postEvent(window, new runtime::UserEvent(event));
    return true;
}

// ---------------------------------------------------------------- status messages

vsStatusClass::vsStatusClass()
{
    InitDataSets();
}

vsStatusClass::~vsStatusClass()
{
    KillDataSets();
}

void vsStatusClass::InitDataSets()
{
    // A second call keeps the existing list and its messages.
    if (!DATASET)
        DATASET = new std::deque<Message>;
}

void vsStatusClass::KillDataSets()
{
    delete DATASET;
    // Cleared so that a repeated call deletes nothing and InitDataSets can make a new list.
    DATASET = nullptr;
}

void vsStatusClass::Init(int thread, int event)
{
    QMutexLocker hold(&ICS);
    STATUSTHREAD = thread;
    STATUSEVENT = event;
}

void vsStatusClass::Insert(const QString& source, const QString& event, const QString& data, bool isError)
{
    const QTime now = QTime::currentTime();
    Message m;
    // Milliseconds are cut to hundredths and padded to two digits: 457 gives ".45" and 70 gives
    // ".07".
    m.MTIME = picture::format(u"@t4", picture::fromQTime(now)) + u'.' +
              QStringLiteral("%1").arg(now.msec() / 10, 2, 10, QLatin1Char('0'));
    m.MSOURCE = files::clip(source).left(20);
    m.MEVENT = files::clip(event).left(63);
    m.MDATA = files::clip(data).left(1023);
    m.MISERROR = isError;
    // The message is built before the lock is taken, which keeps the time other threads wait
    // short.
    QMutexLocker hold(&ICS);
    DATASET->push_back(std::move(m));
    // Posted after the push, so the listener finds the message when it wakes. Either value being 0
    // turns the signal off.
    if (STATUSTHREAD && STATUSEVENT)
        postToThread(STATUSTHREAD, STATUSEVENT);
}

// Takes the oldest message out and returns 0. On an empty list the arguments keep their old
// values.
int vsStatusClass::Fetch(QString& time, QString& source, QString& event, QString& data, bool& isError)
{
    QMutexLocker hold(&ICS);
    if (DATASET->empty())
        return NoMessage;
    // A reference into the list, so everything is copied out before pop_front destroys it.
    const Message& m = DATASET->front();
    time = m.MTIME;
    source = m.MSOURCE;
    event = m.MEVENT;
    data = m.MDATA;
    isError = m.MISERROR;
    DATASET->pop_front();
    return 0;
}

// ---------------------------------------------------------------- thread registry

vsThreadClass::vsThreadClass()
{
    ACTIVE = true;
}

vsThreadClass::~vsThreadClass()
{
    QMutexLocker hold(&ICS);
    Q.clear();
}

// Claims the name for the context. The caller keeps the result and hands it to Kill, which acts
// only on a positive one.
int vsThreadClass::Init(platform::ThreadContext& ctx, const QString& name, int request, bool bringToFront)
{
    if (!ACTIVE || request == platform::SelectRecord)
        return 0;
    // Kill has to form the name in the same way to find the entry. Case is ignored, and names that
    // agree in their first 64 characters are one name.
    const QString proc = files::clip(name).toUpper().left(64);
    const int self = threadNumber(ctx);
    QMutexLocker hold(&ICS);
    // Q stays sorted by PROC: the search depends on it, and the position found is also where a new
    // name goes in.
    auto it = std::lower_bound(Q.begin(), Q.end(), proc, [](const Entry& e, const QString& p) { return e.PROC < p; });
    if (it != Q.end() && it->PROC == proc) {
        // A context that ended without Kill no longer holds its name.
        if (threadAlive(it->THREADNO)) {
            if (bringToFront)
                postToThread(it->THREADNO, GainFocusEvent);
            return -1;
        }
        it->THREADNO = self;
        return self;
    }
    Q.insert(it, Entry{proc, self});
    return self;
}

void vsThreadClass::Kill(const QString& name, int initResult)
{
    // A start refused with -1 must not remove the entry of the context that holds the name.
    if (!ACTIVE || initResult <= 0)
        return;
    const QString proc = files::clip(name).toUpper().left(64);
    QMutexLocker hold(&ICS);
    Q.erase(std::remove_if(Q.begin(), Q.end(), [&](const Entry& e) { return e.PROC == proc; }), Q.end());
}

void vsThreadClass::PostEvent(int event, const QString& name)
{
    if (!ACTIVE || event == 0)
        return;
    const bool all = name.trimmed().isEmpty();
    // Entries are upper-cased, but the pattern ignores case, so "main*" reaches "MAINFRAME".
    const QRegularExpression pattern = wildcardExpression(files::clip(name));
    QMutexLocker hold(&ICS);
    for (const Entry& e : Q)
        if (all || pattern.match(e.PROC).hasMatch())
            postToThread(e.THREADNO, event);
}

void vsThreadClass::OnGainFocus(int flag, platform::ThreadContext& ctx)
{
    if (!ACTIVE || flag == 0)
        return;
    auto* widget = qobject_cast<QWidget*>(ctx.window.data());
    if (!widget)
        return;
    QWidget* frame = widget;
    // Climbs from the widget to the nearest MDI child or, failing that, to a top-level window.
    while (frame && !qobject_cast<QMdiSubWindow*>(frame) && !frame->isWindow())
        frame = frame->parentWidget();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
        if (sub->isMinimized())
            sub->showNormal();
        if (QMdiArea* area = sub->mdiArea(); area && area->activeSubWindow() != sub)
            area->setActiveSubWindow(sub);
        // An MDI child is activated within its area only; the window around it is left as it is.
        return;
    }
    QWidget* top = widget->window();
    if (top->isMinimized())
        top->showNormal();
    if (!top->isActiveWindow()) {
        top->raise();
        top->activateWindow();
    }
}

// Returns a copy made under the lock, so the caller can walk it while other threads change the
// registry.
std::vector<vsThreadClass::Entry> vsThreadClass::entries() const
{
    QMutexLocker hold(&ICS);
    return Q;
}

// ---------------------------------------------------------------- bare lock

void vsSyncMDIClass::Wait()
{
    ICS.lock();
    // Set once the lock is held, so it names the thread inside. It is atomic because Release reads
    // it before knowing whether it holds the lock.
    owner_.store(QThread::currentThreadId());
    ++depth_;
}

void vsSyncMDIClass::Release()
{
    if (owner_.load() != QThread::currentThreadId())
        return;
    // Waits nest: two need two Releases. The owner is cleared before the last unlock, as
    // afterwards it could wipe out the next thread's entry.
    if (--depth_ == 0)
        owner_.store(nullptr);
    ICS.unlock();
}

} // namespace util
