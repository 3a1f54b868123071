/*
 * Talks to the X server through Xlib to list, query, place, activate and close windows, and to
 * inject keys and mouse input by XTest. A Connection opens its display in the constructor, and
 * most window calls test exists() first, so a null handle, a closed window or a missing display
 * ends in failure. Requests that concern stacking or focus go as messages to a window manager when
 * one runs, else straight to the window. XTestInput holds a Connection of its own and waits for
 * the server after injected events. Without X11 at build time a set of stubs gives the same
 * interface.
 */
#include "util/routines/X11Desktop.h"

#include "util/routines/X11Keys.h"

#include <QGuiApplication>

#if CORVANTA_X11
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#endif

#include <algorithm>
#include <mutex>

namespace util::x11 {

// Once a GUI application exists its platform name alone decides, whatever the environment says.
// Before that, or in a program without one, the environment is read: a DISPLAY set inside a
// Wayland session still answers false.
bool enabled()
{
#if CORVANTA_X11
    if (qGuiApp)
        return QGuiApplication::platformName() == QLatin1String("xcb");
    return !qEnvironmentVariableIsEmpty("DISPLAY") && qgetenv("XDG_SESSION_TYPE") != "wayland";
#else
    return false;
#endif
}

#if CORVANTA_X11

namespace {

// Xlib's own handler ends the program on any error; a window that went away
// between two calls is ordinary here.
int ignoreErrors(Display*, XErrorEvent*)
{
    // Xlib ignores the returned value. The failing call itself still reports 0 to its caller,
    // which is what exists() and viewable() rely on.
    return 0;
}

// The header keeps the display as void* so that it needs no Xlib headers; this turns it back.
Display* dpy(void* d)
{
    return static_cast<Display*>(d);
}

// A property as a list of 32-bit items (windows, atoms, cardinals).
std::vector<unsigned long> longs(Display* d, Window w, Atom property, Atom type)
{
    std::vector<unsigned long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 4096 items are read. A missing property or one of
    // another type leaves the list empty.
    if (XGetWindowProperty(d, w, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits, so the data must
        // not be read as 32-bit integers.
        const auto* items = reinterpret_cast<unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return out;
}

// Reads a UTF-8 property, up to 1024 units of four bytes, that is 4096 bytes. Another type or
// format gives a blank, which lets name() fall back to WM_NAME.
QString text(Display* d, Window w, Atom property, Atom utf8)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString out;
    if (XGetWindowProperty(d, w, property, 0, 1024, False, utf8, &actual, &format, &count, &after, &data) ==
            Success &&
        data && actual == utf8 && format == 8)
        out = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(count));
    if (data)
        XFree(data);
    return out;
}

bool hasWmState(Display* d, Window w, Atom wmState)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 fetches no data, only the property's type; a type of None means that the
    // window does not have the property.
    const bool has = XGetWindowProperty(d, w, wmState, 0, 0, False, AnyPropertyType, &actual, &format, &count,
                                        &after, &data) == Success &&
                     actual != None;
    if (data)
        XFree(data);
    return has;
}

// The client in a window manager's frame: the window itself or the first
// descendant with WM_STATE (ICCCM); 0 for none.
Window clientIn(Display* d, Window w, Atom wmState, int depth = 0)
{
    if (hasWmState(d, w, wmState))
        return w;
    // Bounds the search: windows down to five levels below the starting one are tested, but
    // nothing deeper.
    if (depth > 4)
        return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        // The loop ends at the first hit, yet the child list is still freed below.
        for (unsigned int i = 0; i < n && !found; ++i)
            found = clientIn(d, children[i], wmState, depth + 1);
        if (children)
            XFree(children);
    }
    return found;
}

} // namespace

Connection::Connection()
{
    if (!enabled())
        return;
    // The error handler belongs to the whole process, not to one display, so it is set once,
    // before the first connection opens.
    static std::once_flag handler;
    std::call_once(handler, [] { XSetErrorHandler(ignoreErrors); });
    // Null takes the display named by DISPLAY. When opening fails display_ stays null and ok()
    // answers false.
    display_ = XOpenDisplay(nullptr);
}

Connection::~Connection()
{
    if (display_)
        XCloseDisplay(dpy(display_));
}

unsigned long Connection::atom(const char* name)
{
    // False as the last argument creates the atom if the server does not know it yet. The display
    // must be open here.
    return XInternAtom(dpy(display_), name, False);
}

// Needs an open display; the callers check display_ or exists() beforehand.
bool Connection::hasWindowManager()
{
    Display* d = dpy(display_);
    const auto check = longs(d, DefaultRootWindow(d), atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    return !check.empty() && check[0] != 0;
}

std::vector<quint64> Connection::clients()
{
    std::vector<quint64> out;
    if (!display_)
        return out;
    Display* d = dpy(display_);
    const Window root = DefaultRootWindow(d);
    if (hasWindowManager()) {
        const auto stacking = longs(d, root, atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
        // The window manager lists the windows bottom to top, so the list is walked backwards to
        // put the topmost first.
        for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
            out.push_back(*it);
        // An empty list is not taken as final; the window tree is searched instead.
        if (!out.empty())
            return out;
    }
    Window r = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, root, &r, &parent, &children, &n))
        return out;
    const Atom wmState = atom("WM_STATE");
    // XQueryTree also gives the children bottom to top. The test i-- > 0 lets the unsigned index
    // run from n - 1 down to 0 without wrapping.
    for (unsigned int i = n; i-- > 0;) {
        // With a reparenting window manager the root's child is only the frame, so the client
        // inside it is reported.
        if (const Window c = clientIn(d, children[i], wmState)) {
            out.push_back(c);
            continue;
        }
        // No window manager has marked anything: the mapped windows and the
        // named ones are the programs' windows.
        XWindowAttributes a;
        // Override-redirect windows, such as menus and tooltips, are left out, since they bypass
        // window management.
        if (XGetWindowAttributes(d, children[i], &a) && !a.override_redirect &&
            (a.map_state == IsViewable || !name(children[i]).isEmpty()))
            out.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return out;
}

bool Connection::exists(quint64 w)
{
    XWindowAttributes a;
    return display_ && w && XGetWindowAttributes(dpy(display_), Window(w), &a);
}

bool Connection::viewable(quint64 w)
{
    // IsViewable asks more than being mapped: the window's ancestors must be mapped too.
    XWindowAttributes a;
    return display_ && w && XGetWindowAttributes(dpy(display_), Window(w), &a) && a.map_state == IsViewable;
}

QString Connection::name(quint64 w)
{
    if (!display_ || !w)
        return {};
    Display* d = dpy(display_);
    QString n = text(d, Window(w), atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    if (!n.isEmpty())
        return n;
    XTextProperty prop;
    if (XGetWMName(d, Window(w), &prop) && prop.value) {
        char** list = nullptr;
        int count = 0;
        // A positive result counts characters that could not be converted; the text is still
        // usable, so only negative results are refused.
        if (Xutf8TextPropertyToTextList(d, &prop, &list, &count) >= Success && list && count > 0)
            n = QString::fromUtf8(list[0]);
        if (list)
            XFreeStringList(list);
        XFree(prop.value);
    }
    return n;
}

QString Connection::className(quint64 w)
{
    if (!display_ || !w)
        return {};
    XClassHint hint{nullptr, nullptr};
    QString c;
    if (XGetClassHint(dpy(display_), Window(w), &hint)) {
        c = QString::fromLocal8Bit(hint.res_class);
        // Xlib allocates both strings, so the unused instance name has to be freed as well.
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return c;
}

quint64 Connection::active()
{
    if (!display_)
        return 0;
    Display* d = dpy(display_);
    const auto a = longs(d, DefaultRootWindow(d), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    if (!a.empty() && a[0])
        return a[0];
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // None (0) and PointerRoot (1) are special focus values and not windows, so both answer 0.
    return focus > PointerRoot ? focus : 0;
}

QRect Connection::frame(quint64 w)
{
    if (!exists(w))
        return {};
    Display* d = dpy(display_);
    XWindowAttributes a;
    XGetWindowAttributes(d, Window(w), &a);
    int x = 0, y = 0;
    Window child = 0;
    // Inside a frame the window's own x and y are relative to its parent, so its origin is
    // translated to root coordinates.
    XTranslateCoordinates(d, Window(w), DefaultRootWindow(d), 0, 0, &x, &y, &child);
    QRect r(x, y, a.width, a.height);
    const auto ext = longs(d, Window(w), atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    // The extents come as left, right, top, bottom. A 400 by 300 client at (100, 100) with extents
    // 5, 5, 30, 5 gives left 95, top 70, width 410 and height 335.
    if (ext.size() == 4)
        r.adjust(-int(ext[0]), -int(ext[2]), int(ext[1]), int(ext[3]));
    return r;
}

// Asks the window manager for something about w. The event goes to the root window with the
// substructure masks, where window managers listen, while its window field names w. True means the
// request was sent, not that it was granted.
bool Connection::clientMessage(quint64 w, const char* type, long l0, long l1, long l2)
{
    Display* d = dpy(display_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(w);
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    const bool sent = XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
                                 &e) != 0;
    XFlush(d);
    return sent;
}

bool Connection::place(quint64 w, const QRect& r)
{
    if (!exists(w))
        return false;
    // X refuses a width or height of 0, so both are at least 1. The request is flushed by
    // setAbove(), which also supplies the result.
    XMoveResizeWindow(dpy(display_), Window(w), r.x(), r.y(), unsigned(qMax(1, r.width())),
                      unsigned(qMax(1, r.height())));
    return setAbove(w, true);
}

bool Connection::setAbove(quint64 w, bool on)
{
    if (!exists(w))
        return false;
    // With no window manager there is no lasting state to set: on raises the window once, off
    // changes nothing, and both answer true.
    if (!hasWindowManager()) {
        if (on)
            XRaiseWindow(dpy(display_), Window(w));
        XFlush(dpy(display_));
        return true;
    }
    // The first value is the EWMH action: 1 adds the state, 0 removes it.
    return clientMessage(w, "_NET_WM_STATE", on ? 1 : 0, long(atom("_NET_WM_STATE_ABOVE")), 0);
}

bool Connection::above(quint64 w)
{
    if (!exists(w))
        return false;
    const auto state = longs(dpy(display_), Window(w), atom("_NET_WM_STATE"), XA_ATOM);
    return std::find(state.begin(), state.end(), atom("_NET_WM_STATE_ABOVE")) != state.end();
}

bool Connection::activate(quint64 w)
{
    if (!exists(w))
        return false;
    Display* d = dpy(display_);
    // The 2 marks the request as coming from a pager-like tool rather than an ordinary
    // application, which window managers may treat more strictly.
    if (hasWindowManager())
        return clientMessage(w, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
    XRaiseWindow(d, Window(w));
    XSetInputFocus(d, Window(w), RevertToParent, CurrentTime);
    XFlush(d);
    return true;
}

bool Connection::show(quint64 w)
{
    if (!exists(w))
        return false;
    XMapWindow(dpy(display_), Window(w));
    XFlush(dpy(display_));
    return true;
}

bool Connection::hide(quint64 w)
{
    if (!exists(w))
        return false;
    Display* d = dpy(display_);
    // Withdrawing unmaps the window and also sends the root a synthetic UnmapNotify, so the window
    // manager lets go of it even if it was already unmapped, as when iconified.
    const bool done = XWithdrawWindow(d, Window(w), DefaultScreen(d)) != 0;
    XFlush(d);
    return done;
}

bool Connection::close(quint64 w)
{
    if (!exists(w))
        return false;
    Display* d = dpy(display_);
    Atom* protocols = nullptr;
    int n = 0;
    bool takesDelete = false;
    const Atom deleteWindow = atom("WM_DELETE_WINDOW");
    if (XGetWMProtocols(d, Window(w), &protocols, &n)) {
        for (int i = 0; i < n; ++i)
            takesDelete = takesDelete || protocols[i] == deleteWindow;
        XFree(protocols);
    }
    // A polite request that the program may answer with a question or ignore, so true only says
    // that it was sent.
    if (takesDelete) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = Window(w);
        e.xclient.message_type = atom("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(deleteWindow);
        e.xclient.data.l[1] = CurrentTime;
        // An empty event mask delivers the event to the client that created the window.
        const bool sent = XSendEvent(d, Window(w), False, NoEventMask, &e) != 0;
        XSync(d, False);
        return sent;
    }
    if (hasWindowManager())
        return clientMessage(w, "_NET_CLOSE_WINDOW", CurrentTime, 2, 0);
    return false;
}

// Depth first: a window, then everything below it, then its next sibling. A window that vanishes
// during the walk just contributes nothing further.
std::vector<quint64> Connection::descendants(quint64 w)
{
    std::vector<quint64> out;
    if (!exists(w))
        return out;
    Display* d = dpy(display_);
    Window r = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, Window(w), &r, &parent, &children, &n))
        return out;
    for (unsigned int i = 0; i < n; ++i) {
        out.push_back(children[i]);
        const auto below = descendants(children[i]);
        out.insert(out.end(), below.begin(), below.end());
    }
    if (children)
        XFree(children);
    return out;
}

XTestInput::XTestInput()
{
    int event = 0, error = 0, major = 0, minor = 0;
    // conn_ is declared before xtest_ and so is already open here. Without the extension the
    // injecting calls fail.
    xtest_ = conn_.ok() && XTestQueryExtension(dpy(conn_.display()), &event, &error, &major, &minor);
}

bool XTestInput::ok() const
{
    return xtest_;
}

int XTestInput::keyCode(int virtualKey)
{
    if (!xtest_)
        return 0;
    const KeySym sym = keySym(virtualKey);
    // 0 stands for a key with no keysym or with no place on the current keyboard map; key() then
    // injects nothing.
    return sym == NoSymbol ? 0 : XKeysymToKeycode(dpy(conn_.display()), sym);
}

// One fake event, waited for: the next one must not overtake it.
template <class F> bool XTestInput::inject(F fake)
{
    if (!xtest_)
        return false;
    Display* d = dpy(conn_.display());
    fake(d);
    XSync(d, False);
    return true;
}

bool XTestInput::key(int virtualKey, bool down)
{
    const int code = keyCode(virtualKey);
    return code && inject([&](Display* d) { XTestFakeKeyEvent(d, unsigned(code), down, CurrentTime); });
}

bool XTestInput::button(int button, bool down)
{
    // Right and middle swap places: X numbers them 3 and 2.
    const unsigned xButton = button == 2 ? 3 : button == 3 ? 2 : unsigned(button);
    return button >= 1 && button <= 3 &&
           inject([&](Display* d) { XTestFakeButtonEvent(d, xButton, down, CurrentTime); });
}

bool XTestInput::moveTo(int x, int y)
{
    // Screen -1 means the screen the pointer is on now.
    return inject([&](Display* d) { XTestFakeMotionEvent(d, -1, x, y, CurrentTime); });
}

bool XTestInput::moveBy(int dx, int dy)
{
    return inject([&](Display* d) { XTestFakeRelativeMotionEvent(d, dx, dy, CurrentTime); });
}

// False covers a lock that is off, a key other than these two locks, and a state that could not be
// read.
bool XTestInput::lockOn(int virtualKey)
{
    if (!xtest_)
        return false;
    Display* d = dpy(conn_.display());
    unsigned int state = 0;
    if (XkbGetIndicatorState(d, XkbUseCoreKbd, &state) != Success)
        return false;
    // The core keyboard's first two indicators are Caps Lock and Num Lock.
    const char* indicator = virtualKey == 0x14 ? "Caps Lock" : virtualKey == 0x90 ? "Num Lock" : nullptr;
    if (!indicator)
        return false;
    Bool on = False;
    int index = 0;
    if (XkbGetNamedIndicator(d, XInternAtom(d, indicator, False), &index, &on, nullptr, nullptr))
        return on;
    return false;
}

bool XTestInput::pointer(int& x, int& y)
{
    // Asks only for a connection, not for XTest, so the position can be read even where input
    // cannot be injected.
    if (!conn_.ok())
        return false;
    Display* d = dpy(conn_.display());
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned int mask = 0;
    return XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
}

#else // no X11 at build time

// These stubs keep display_ null and answer failure or nothing, so callers build and run without
// X11 and need no conditions of their own.
Connection::Connection() = default;
Connection::~Connection() = default;
unsigned long Connection::atom(const char*) { return 0; }
bool Connection::hasWindowManager() { return false; }
std::vector<quint64> Connection::clients() { return {}; }
bool Connection::exists(quint64) { return false; }
bool Connection::viewable(quint64) { return false; }
QString Connection::name(quint64) { return {}; }
QString Connection::className(quint64) { return {}; }
quint64 Connection::active() { return 0; }
QRect Connection::frame(quint64) { return {}; }
bool Connection::clientMessage(quint64, const char*, long, long, long) { return false; }
bool Connection::place(quint64, const QRect&) { return false; }
bool Connection::setAbove(quint64, bool) { return false; }
bool Connection::above(quint64) { return false; }
bool Connection::activate(quint64) { return false; }
bool Connection::show(quint64) { return false; }
bool Connection::hide(quint64) { return false; }
bool Connection::close(quint64) { return false; }
std::vector<quint64> Connection::descendants(quint64) { return {}; }
XTestInput::XTestInput() = default;
bool XTestInput::ok() const { return false; }
int XTestInput::keyCode(int) { return 0; }
bool XTestInput::key(int, bool) { return false; }
bool XTestInput::button(int, bool) { return false; }
bool XTestInput::moveTo(int, int) { return false; }
bool XTestInput::moveBy(int, int) { return false; }
bool XTestInput::lockOn(int) { return false; }
bool XTestInput::pointer(int&, int&) { return false; }

#endif

Connection& Connection::forThisThread()
{
    // Opened on the thread's first call and closed when the thread ends. enabled() is consulted
    // only at that opening.
    thread_local Connection c;
    return c;
}

} // namespace util::x11
