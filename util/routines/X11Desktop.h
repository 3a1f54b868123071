#pragma once

// Other programs' windows and simulated input on an X11 desktop: EWMH and
// ICCCM over a display connection of the caller's own, input by XTest. The
// only place that speaks Xlib; without X11 headers at build time, or without
// an X11 session at run time, every call answers "none" or failure.

#include "util/routines/PressKeyClass.h"

#include <QRect>
#include <QString>

#include <vector>

namespace util::x11 {

// Whether other programs' windows can be reached: an X11 session (the xcb
// platform, or no GUI and a DISPLAY that is not a Wayland session's).
bool enabled();

// One connection to the X server. Not shared between threads: each thread
// that works on windows opens its own (Xlib connections are not thread-safe).
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return display_ != nullptr; }
    // The calling thread's own connection, opened on first use.
    static Connection& forThisThread();

    // Top-level client windows, topmost first (the window manager's stacking
    // list; without a window manager the root's children in their order).
    std::vector<quint64> clients();
    bool exists(quint64 w);
    bool viewable(quint64 w);
    QString name(quint64 w);      // _NET_WM_NAME, else WM_NAME
    QString className(quint64 w); // WM_CLASS's class part
    quint64 active();             // _NET_ACTIVE_WINDOW, else the input focus
    // The outer rectangle on the root, the frame's extents included.
    QRect frame(quint64 w);
    bool place(quint64 w, const QRect& r);
    // _NET_WM_STATE_ABOVE added or removed; raised when no window manager.
    bool setAbove(quint64 w, bool on);
    bool above(quint64 w);
    // Made the active window with the focus (_NET_ACTIVE_WINDOW, else focus set).
    bool activate(quint64 w);
    bool show(quint64 w);
    bool hide(quint64 w); // withdrawn, as ICCCM asks
    // WM_DELETE_WINDOW when the window takes it, else _NET_CLOSE_WINDOW.
    bool close(quint64 w);
    // Every window below w (children and their descendants), each parent before its children.
    std::vector<quint64> descendants(quint64 w);

    // An EWMH window manager runs (_NET_SUPPORTING_WM_CHECK).
    bool hasWindowManager();
    // The Display*, for code of its own that speaks Xlib.
    void* display() const { return display_; }

private:
    unsigned long atom(const char* name);
    bool clientMessage(quint64 w, const char* type, long l0, long l1 = 0, long l2 = 0);

    void* display_ = nullptr;
};

// Injects the input events into the X server by XTest, on a connection of its
// own. Virtual keys go to the keysyms of a US keyboard's keys.
class XTestInput : public InputSink {
public:
    XTestInput();
    bool ok() const;
    bool key(int virtualKey, bool down) override;
    bool button(int button, bool down) override;
    bool moveTo(int x, int y) override;
    bool moveBy(int dx, int dy) override;
    bool lockOn(int virtualKey) override;
    bool pointer(int& x, int& y) override;
    int keyCode(int virtualKey) override;

private:
    template <class F> bool inject(F fake);
    Connection conn_;
    bool xtest_ = false;
};

} // namespace util::x11
