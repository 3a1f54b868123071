/*
 * Finds, describes, moves, shows and closes windows by native handle, both this program's and
 * those of other programs, and runs numbered timers on its own windows. Calls on a handle usually
 * ask ownWindow() first, which answers only on the GUI thread, and then turn to the X11 connection
 * from desktop(), which is null without X11. Work that has to wait for the GUI thread is queued
 * through onGui(). vsWindowQClass loads a snapshot of windows into WINQ, with nested lists in
 * CHILDREN; its cursor CURRENT is set by FindWindow() and read by FindChildWindow().
 */
#include "util/routines/WindowsClass.h"

#include "platform/context/ThreadContext.h"
#include "util/routines/StringClass.h"
#include "util/routines/X11Desktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <thread>

namespace util {

namespace {

// The object name by which timerOf() tells these timers from other QTimer children; the id is a
// property.
const char* const TimerName = "vsWindowsTimer";

bool onGuiThread()
{
    // False as long as there is no application object.
    return qApp && QThread::currentThread() == qApp->thread();
}

// Work on this program's windows belongs to the GUI thread.
template <class F> void onGui(F f)
{
    // Runs f at once on the GUI thread, otherwise queues it and returns without waiting. The
    // caller gets no result then, and f must hold copies, not references to the caller's locals.
    // Without an application f is dropped.
    if (onGuiThread())
        f();
    else if (qApp)
        QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
}

// Each thread uses its own connection. Null stands both for X11 switched off and for a failed
// connection, so callers need only one test.
x11::Connection* desktop()
{
    if (!x11::enabled())
        return nullptr;
    x11::Connection& c = x11::Connection::forThisThread();
    return c.ok() ? &c : nullptr;
}

QString cut(const QString& text)
{
    // GetWindow() cuts the wanted caption to the same 127 characters as GetWindowCaption() cuts
    // the found ones, so longer titles can still match.
    return text.left(127);
}

// A child control's text stands for its caption, as a button's or a label's does.
QString captionOf(const QWidget* w)
{
    QString t = w->windowTitle();
    if (t.isEmpty() && !w->isWindow())
        t = w->property("text").toString();
    return t;
}

QTimer* timerOf(QWidget* w, int id)
{
    // Direct children only: a timer with the same id on a child widget belongs to that child.
    for (QTimer* t : w->findChildren<QTimer*>(QLatin1String(TimerName), Qt::FindDirectChildrenOnly))
        if (t->property("timerId").toInt() == id)
            return t;
    return nullptr;
}

} // namespace

QEvent::Type WindowTimerEvent::eventType()
{
    // Registered once, on the first call; later calls must return the same number or receivers
    // could not recognize the event.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool vsWindowsClass::fits(const QString& caption, const QString& pattern)
{
    return wildcardExpression(pattern).match(caption).hasMatch();
}

QWidget* vsWindowsClass::ownWindow(quint64 handle)
{
    // A widget without a native window has internalWinId() 0, so a zero handle would match the
    // first of those. Away from the GUI thread even our own windows are not found here, because
    // widgets may not be touched there.
    if (!handle || !onGuiThread())
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // internalWinId() only reads the id, whereas winId() would create a native window for each
        // widget searched.
        if (quint64(top->internalWinId()) == handle)
            return top;
        for (QWidget* child : top->findChildren<QWidget*>())
            if (quint64(child->internalWinId()) == handle)
                return child;
    }
    return nullptr;
}

std::vector<quint64> vsWindowsClass::topLevels()
{
    std::vector<quint64> out;
    if (x11::Connection* x = desktop())
        out = x->clients();
    if (onGuiThread()) {
        // Hidden windows of ours are no client of the window manager; and
        // without X11 ours are all there is.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Zero means no native window yet, so there is no handle to list. The search of out
            // keeps a window that the window manager already reported from appearing twice.
            const quint64 h = quint64(w->internalWinId());
            if (h && std::find(out.begin(), out.end(), h) == out.end())
                out.push_back(h);
        }
    }
    return out;
}

quint64 vsWindowsClass::GetWindow(const QString& caption, bool wildcards)
{
    const QString text = cut(files::clip(caption).toUpper());
    if (text.isEmpty())
        return 0;
    // A single leading star means "contains", even without wildcards: "*pad" looks for "PAD" and
    // finds "NOTEPAD". "*a*b" has two stars, so it matches as a pattern only when wildcards is
    // set. A lone "*" leaves an empty needle and takes the first window.
    const bool contains = text.startsWith(u'*') && text.count(u'*') == 1;
    const QString needle = contains ? text.mid(1) : text;
    for (const quint64 h : topLevels()) {
        const QString c = files::clip(GetWindowCaption(h)).toUpper();
        if (c == text || (contains && c.contains(needle)) || (!contains && wildcards && fits(c, text)))
            return h;
    }
    return 0;
}

QString vsWindowsClass::GetWindowCaption(quint64 handle)
{
    if (const QWidget* w = ownWindow(handle))
        return cut(captionOf(w));
    if (x11::Connection* x = desktop())
        return cut(x->name(handle));
    return {};
}

QString vsWindowsClass::GetWindowClass(quint64 handle)
{
    if (const QWidget* w = ownWindow(handle))
        return cut(QString::fromLatin1(w->metaObject()->className()));
    if (x11::Connection* x = desktop())
        return cut(x->className(handle));
    return {};
}

void vsWindowsClass::GetWindowPos(quint64 handle, qint32& x, qint32& y, qint32& width, qint32& height)
{
    // Stays a null rectangle when the window is unknown, which gives 0 for all four results.
    // Positions are on the screen, for child controls too.
    QRect r;
    if (const QWidget* w = ownWindow(handle))
        r = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    else if (x11::Connection* c = desktop())
        r = c->frame(handle);
    x = r.x();
    y = r.y();
    width = r.width();
    height = r.height();
}

qint32 vsWindowsClass::SetWindowPos(quint64 handle, qint32 x, qint32 y, qint32 width, qint32 height)
{
    if (!handle)
        return 0;
    if (onGuiThread()) {
        if (QWidget* w = ownWindow(handle)) {
            // Child controls are not moved; the caller gets 0.
            if (!w->isWindow())
                return 0;
            // The size asked for is the outer one, the frame included.
            const QSize frame = w->frameGeometry().size() - w->size();
            // Comes before the move because changing the flag may recreate the native window. The
            // lines after it use w, since the new native window may have another id than handle.
            StayOnTop(handle, 1);
            w->move(x, y);
            // With an outer size of 810 by 640 around 800 by 600 the frame takes 10 by 40, so a
            // request for 400 by 300 resizes the inside to 390 by 260. The lower bound of 1 holds
            // when the frame alone is larger than the request.
            w->resize(qMax(1, width - frame.width()), qMax(1, height - frame.height()));
            return 1;
        }
    } else if (qApp && !x11::enabled()) {
        // The 1 returned here says only that the move was queued, not that the window was found.
        onGui([handle, x, y, width, height] { vsWindowsClass().SetWindowPos(handle, x, y, width, height); });
        return 1;
    }
    // Reached for windows of other programs, and with X11 also for our own when called from
    // another thread.
    x11::Connection* c = desktop();
    return c && c->place(handle, QRect(x, y, width, height)) ? 1 : 0;
}

void vsWindowsClass::StayOnTop(quint64 handle, int on)
{
    // Values other than 0 and 1 change nothing.
    if (on != 0 && on != 1)
        return;
    if (!onGuiThread() && !x11::enabled()) {
        onGui([handle, on] { vsWindowsClass().StayOnTop(handle, on); });
        return;
    }
    if (QWidget* w = ownWindow(handle)) {
        // Leaving early when the flag already has the wanted value avoids recreating the window.
        if (!w->isWindow() || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == bool(on))
            return;
        // A changed flag makes a new native window, hidden: show it again.
        const bool shown = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, bool(on));
        if (shown)
            w->show();
        return;
    }
    if (x11::Connection* c = desktop())
        c->setAbove(handle, on == 1);
}

quint64 vsWindowsClass::GetFocus()
{
    // The active window may close between the two requests, so its existence is checked before it
    // is returned.
    if (x11::Connection* c = desktop())
        if (const quint64 fg = c->active(); fg && c->exists(fg))
            return fg;
    if (onGuiThread())
        if (const QWidget* w = QApplication::activeWindow())
            return quint64(w->internalWinId());
    return 0;
}

void vsWindowsClass::RestoreFocus()
{
    if (PREVFOCUS && IsWindow(PREVFOCUS))
        ForceFocus(PREVFOCUS);
}

void vsWindowsClass::ForceFocus(quint64 handle, std::optional<int> show)
{
    if (!handle)
        return;
    if (QWidget* w = ownWindow(handle)) {
        // Raising and activating work on the top-level window; a child control then takes the
        // keyboard focus within it. The show code below applies to the control itself.
        QWidget* top = w->window();
        top->raise();
        top->activateWindow();
        if (!w->isWindow())
            w->setFocus(Qt::OtherFocusReason);
        if (show) {
            switch (*show) {
            case 0: w->hide(); break;
            case 1: case 9: w->showNormal(); break;
            case 2: case 6: case 7: w->showMinimized(); break;
            case 3: w->showMaximized(); break;
            default: w->show(); break;
            }
        }
        return;
    }
    x11::Connection* c = desktop();
    // Without X11 only our own windows can be reached. Another thread queues the call for the GUI
    // thread, where ownWindow() can answer; on the GUI thread the handle is unknown, and queueing
    // again would never end.
    if (!c) {
        if (!onGuiThread())
            onGui([handle, show] { vsWindowsClass().ForceFocus(handle, show); });
        return;
    }
    // Activated first and then hidden, without the wait below, since a hidden window will not stay
    // active.
    if (show && *show == 0) {
        c->activate(handle);
        c->hide(handle);
        return;
    }
    if (show)
        c->show(handle);
    if (!c->activate(handle))
        return;
    // The window manager makes it active in its own time: wait a little, so
    // that what is typed next reaches it.
    QElapsedTimer waited;
    waited.start();
    // Asks every 10 ms and gives up after one second without telling the caller. The calling
    // thread is blocked meanwhile.
    while (c->active() != handle && waited.elapsed() < 1000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int vsWindowsClass::IsWindow(quint64 handle)
{
    if (!handle)
        return 0;
    if (ownWindow(handle))
        return 1;
    x11::Connection* c = desktop();
    return c && c->exists(handle) ? 1 : 0;
}

int vsWindowsClass::IsVisible(quint64 handle)
{
    if (const QWidget* w = ownWindow(handle))
        return w->isVisible() ? 1 : 0;
    x11::Connection* c = desktop();
    return c && c->viewable(handle) ? 1 : 0;
}

namespace {

// This program's window through Qt, another's on the X server; on the GUI thread.
void act(quint64 handle, void (*own)(QWidget*), bool (x11::Connection::*other)(quint64))
{
    if (!handle)
        return;
    // Queued from other threads even with X11, because only the GUI thread can tell our own
    // windows from others. The copies captured are a number and two pointers to functions, so
    // nothing can go out of scope before the call runs.
    if (!onGuiThread()) {
        onGui([=] { act(handle, own, other); });
        return;
    }
    if (QWidget* w = vsWindowsClass::ownWindow(handle))
        own(w);
    else if (x11::Connection* c = desktop())
        (c->*other)(handle);
}

} // namespace

void vsWindowsClass::HideWindow(quint64 handle)
{
    act(handle, [](QWidget* w) { w->hide(); }, &x11::Connection::hide);
}

void vsWindowsClass::UnhideWindow(quint64 handle)
{
    act(handle, [](QWidget* w) { w->show(); }, &x11::Connection::show);
}

void vsWindowsClass::CloseWindow(quint64 handle)
{
    act(handle, [](QWidget* w) { w->close(); }, &x11::Connection::close);
}

QWidget* vsWindowsClass::currentWindow()
{
    if (!onGuiThread())
        return nullptr;
    // The window of the thread's context goes before the active one, which may be a different
    // window of the program.
    if (CONTEXT)
        if (auto* w = qobject_cast<QWidget*>(CONTEXT->window.data()))
            return w;
    return QApplication::activeWindow();
}

quint64 vsWindowsClass::currentHandle()
{
    QWidget* w = currentWindow();
    // winId() creates the native window if there is none yet, so an existing window does not give
    // 0 as internalWinId() could.
    return w ? quint64(w->winId()) : 0;
}

void vsWindowsClass::SetTimer(quint64 handle, int id, qint32 milliseconds)
{
    // Handle 0 means the current window. A handle that is not ours gives null, which the overload
    // ignores.
    SetTimer(handle ? ownWindow(handle) : currentWindow(), id, milliseconds);
}

qint32 vsWindowsClass::KillTimer(quint64 handle, int id)
{
    return KillTimer(handle ? ownWindow(handle) : currentWindow(), id);
}

// Starts or restarts a repeating timer that posts a WindowTimerEvent to the window at each
// timeout, until KillTimer() or the window's end. A negative period counts as 0.
void vsWindowsClass::SetTimer(QWidget* window, int id, qint32 milliseconds)
{
    if (!window || !onGuiThread())
        return;
    QTimer* t = timerOf(window, id);
    if (!t) {
        // The window owns the timer, so the timer cannot outlive the window its lambda points to.
        t = new QTimer(window);
        t->setObjectName(QLatin1String(TimerName));
        t->setProperty("timerId", id);
        QObject::connect(t, &QTimer::timeout, window,
                         [window, id] { QCoreApplication::postEvent(window, new WindowTimerEvent(id)); });
    }
    // A timer started again with its id takes the new period.
    t->start(qMax(0, milliseconds));
}

qint32 vsWindowsClass::KillTimer(QWidget* window, int id)
{
    if (!window || !onGuiThread())
        return 0;
    QTimer* t = timerOf(window, id);
    if (!t)
        return 0;
    // Stops the timer at once, but an event it has already posted still reaches the window. The
    // window may call this while handling that event, since it arrives outside the timer's own
    // signal.
    delete t;
    return 1;
}

// The window list.

void vsWindowQClass::LoadWinQ(quint64 parent, qint32 depth, bool visibleOnly)
{
    PARENTHWND = parent;
    vsWindowsClass windows;
    std::vector<quint64> handles;
    if (parent == 0) {
        handles = vsWindowsClass::topLevels();
    } else if (QWidget* own = vsWindowsClass::ownWindow(parent)) {
        // Takes descendants at every level, not just direct children, but only those with a native
        // window of their own.
        for (QWidget* child : own->findChildren<QWidget*>())
            if (child->internalWinId())
                handles.push_back(quint64(child->internalWinId()));
    } else if (x11::enabled()) {
        if (x11::Connection& c = x11::Connection::forThisThread(); c.ok())
            handles = c.descendants(parent);
    }
    // New entries are gathered apart from WINQ, so that child lists are loaded only for them. WINQ
    // itself is added to, and keeps older entries until FreeWinQ().
    std::vector<Entry> added;
    for (const quint64 h : handles) {
        if (visibleOnly && !windows.IsVisible(h))
            continue;
        Entry e;
        e.HWND = h;
        e.CAPTION = windows.GetWindowCaption(h);
        e.CLASS = windows.GetWindowClass(h);
        added.push_back(std::move(e));
    }
    // With depth 1 each new entry gets a child list, loaded with depth 0, whose own entries have
    // null CHILDREN. Child lists hold visible windows only, whatever visibleOnly says for this
    // level.
    if (depth > 0)
        for (Entry& e : added) {
            e.CHILDREN = std::make_unique<vsWindowQClass>();
            e.CHILDREN->LoadWinQ(e.HWND, depth - 1, true);
        }
    for (Entry& e : added)
        WINQ.push_back(std::move(e));
    std::stable_sort(WINQ.begin(), WINQ.end(), [](const Entry& a, const Entry& b) { return a.HWND < b.HWND; });
    // The sort has moved entries, so an older cursor would point at the wrong one; -1 means none
    // is chosen.
    CURRENT = -1;
}

void vsWindowQClass::sortBy(int key)
{
    // Key 0 sorts by caption, 1 by handle, 2 by class and 3 by application; other keys leave the
    // order alone. The explicit return type hands out references, so comparing copies no strings.
    const auto field = [key](const Entry& e) -> const QString& {
        return key == 0 ? e.CAPTION : key == 2 ? e.CLASS : e.APPLICATION;
    };
    if (key == 1)
        std::stable_sort(WINQ.begin(), WINQ.end(), [](const Entry& a, const Entry& b) { return a.HWND < b.HWND; });
    else if (key == 0 || key == 2 || key == 3)
        std::stable_sort(WINQ.begin(), WINQ.end(),
                         [&](const Entry& a, const Entry& b) { return field(a) < field(b); });
}

void vsWindowQClass::LoadSortedWinQ(quint64 parent, qint32 depth, bool visibleOnly, int sortKey)
{
    LoadWinQ(parent, depth, visibleOnly);
    sortBy(sortKey);
}

void vsWindowQClass::FreeWinQ()
{
    for (Entry& e : WINQ)
        if (e.CHILDREN)
            e.CHILDREN->FreeWinQ();
    WINQ.clear();
    CURRENT = -1;
}

int vsWindowQClass::IsNewWindow(quint64 handle)
{
    // Leaves the list sorted by handle as a side effect. The result is 1 when the handle is in the
    // list and 0 when it is not.
    sortBy(1);
    return std::any_of(WINQ.begin(), WINQ.end(), [handle](const Entry& e) { return e.HWND == handle; }) ? 1 : 0;
}

bool vsWindowQClass::matches(const Entry& e, const QString& upper) const
{
    // Expects upper to be trimmed and in capitals already, as both FindWindow() forms prepare it.
    // Plain equality is tried first, so a caption holding wildcard characters still matches
    // itself.
    const QString caption = e.CAPTION.trimmed().toUpper();
    return caption == upper || vsWindowsClass::fits(caption, upper);
}

quint64 vsWindowQClass::FindWindow(const QString& caption)
{
    const QString upper = caption.trimmed().toUpper();
    // The member itself is the loop counter: a hit leaves the cursor on the found entry for
    // FindChildWindow(), and a miss leaves it at the list's size, which that method rejects as out
    // of range.
    for (CURRENT = 0; CURRENT < qsizetype(WINQ.size()); ++CURRENT)
        if (matches(WINQ[size_t(CURRENT)], upper))
            return WINQ[size_t(CURRENT)].HWND;
    return 0;
}

quint64 vsWindowQClass::FindWindow(const QString& caption, const QString& childCaption, qint32 deep)
{
    const QString upper = caption.trimmed().toUpper();
    // FindChildWindow() searches below the entry at CURRENT, so the cursor has to advance with the
    // loop. The result is the handle of the outer window, not of the child.
    for (CURRENT = 0; CURRENT < qsizetype(WINQ.size()); ++CURRENT)
        if (matches(WINQ[size_t(CURRENT)], upper) && FindChildWindow(childCaption, deep))
            return WINQ[size_t(CURRENT)].HWND;
    return 0;
}

quint64 vsWindowQClass::FindChildWindow(const QString& childCaption, qint32 deep)
{
    if (CURRENT < 0 || CURRENT >= qsizetype(WINQ.size()))
        return 0;
    vsWindowQClass* children = WINQ[size_t(CURRENT)].CHILDREN.get();
    if (!children)
        return 0;
    // The whole child list is tried before going deeper, so a match nearer to the top wins over
    // one below it.
    if (const quint64 h = children->FindWindow(childCaption))
        return h;
    if (deep == 0)
        return 0;
    // Restarts the child list's cursor, which the failed FindWindow() left at the end, and lets
    // each call search below the entry it points to. The descent ends at entries without CHILDREN,
    // so the depth given to LoadWinQ() limits it.
    for (children->CURRENT = 0; children->CURRENT < qsizetype(children->WINQ.size()); ++children->CURRENT)
        if (const quint64 h = children->FindChildWindow(childCaption, deep))
            return h;
    return 0;
}

} // namespace util
