#pragma once

// Windows of the desktop by handle or caption. This program's windows are
// handled through Qt (a handle is a window's winId); other programs' windows
// on an X11 desktop through the window manager (util::x11). Where neither
// reaches a window (another program's under Wayland, say) a handle names
// nothing: the operations do nothing and answer 0 or blank.
//
// Calls from a thread other than the GUI thread reach this program's windows
// by posting the work to the GUI thread; their queries and ForceFocus go to
// the X server directly, and without X11 answer 0 or blank.

#include <QEvent>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace platform {
class ThreadContext;
}

namespace util {

// Posted to a window on each tick of a timer that vsWindowsClass::SetTimer started.
class WindowTimerEvent : public QEvent {
public:
    explicit WindowTimerEvent(int id) : QEvent(eventType()), id_(id) {}
    static QEvent::Type eventType();
    int id() const { return id_; }

private:
    int id_;
};

class vsWindowsClass {
public:
    // The context whose window is "the current window" (handle 0); without
    // one, the program's active window.
    explicit vsWindowsClass(platform::ThreadContext* context = nullptr) : CONTEXT(context) {}

    platform::ThreadContext* CONTEXT = nullptr;
    quint64 PREVFOCUS = 0;

    // The first top-level window, topmost first, whose caption is the text
    // (any case), holds it ("*word"), or with wildcards fits it as a pattern.
    quint64 GetWindow(const QString& caption, bool wildcards);
    QString GetWindowCaption(quint64 handle);
    QString GetWindowClass(quint64 handle);
    // The outer rectangle: left, top, width, height (all 0 for no window).
    void GetWindowPos(quint64 handle, qint32& x, qint32& y, qint32& width, qint32& height);
    // Places and sizes the window and keeps it above the others; 1, or 0 for no window.
    qint32 SetWindowPos(quint64 handle, qint32 x, qint32 y, qint32 width, qint32 height);
    // 1 above the others, 0 not; any other value does nothing.
    void StayOnTop(quint64 handle, int on);
    void SetStayOnTopOn() { StayOnTop(currentHandle(), 1); }
    void SetStayOnTopOff() { StayOnTop(currentHandle(), 0); }
    quint64 GetFocus();
    void SaveFocus() { PREVFOCUS = GetFocus(); }
    void RestoreFocus();
    // Show commands: 0 hide, 1 and 9 normal, 2, 6 and 7 minimized, 3 maximized, others shown.
    void ForceFocus(quint64 handle, std::optional<int> show = std::nullopt);
    void ForceFocus() { ForceFocus(currentHandle()); }
    void SetFocus(quint64 handle) { ForceFocus(handle); }
    int IsWindow(quint64 handle);
    int IsVisible(quint64 handle);
    void HideWindow(quint64 handle);
    void UnhideWindow(quint64 handle);
    // Asks the window to close; this program's windows have handled it on return.
    void CloseWindow(quint64 handle);
    // Timers on this program's windows: each tick posts a WindowTimerEvent to
    // the window. Handle 0: the current window. Other programs' windows take none.
    void SetTimer(quint64 handle, int id, qint32 milliseconds);
    qint32 KillTimer(quint64 handle, int id); // 1 when a timer was stopped
    void SetTimer(QWidget* window, int id, qint32 milliseconds);
    qint32 KillTimer(QWidget* window, int id);

    void SetTimerStr(const QString& caption, int id, qint32 ms) { SetTimer(GetWindow(caption, true), id, ms); }
    qint32 KillTimerStr(const QString& caption, int id) { return KillTimer(GetWindow(caption, true), id); }
    void CloseWindowStr(const QString& caption) { CloseWindow(GetWindow(caption, true)); }
    void HideWindowStr(const QString& caption) { HideWindow(GetWindow(caption, true)); }
    void UnhideWindowStr(const QString& caption) { UnhideWindow(GetWindow(caption, true)); }
    int IsVisibleStr(const QString& caption) { return IsVisible(GetWindow(caption, true)); }
    int IsWindowStr(const QString& caption) { return IsWindow(GetWindow(caption, true)); }
    void SetFocusStr(const QString& caption) { SetFocus(GetWindow(caption, true)); }

    // Every top-level window, topmost first where the order is known.
    static std::vector<quint64> topLevels();
    // This program's window with that handle (top-level or a child with a
    // native window), or null; on the GUI thread only.
    static QWidget* ownWindow(quint64 handle);
    // A caption taken as a pattern of * and ?, upper-cased.
    static bool fits(const QString& upperCaption, const QString& upperPattern);

private:
    quint64 currentHandle();
    QWidget* currentWindow();
};

class vsWindowQClass {
public:
    struct Entry {
        quint64 HWND = 0;
        QString CAPTION; // at most 127
        QString CLASS;   // at most 127
        QString APPLICATION;
        std::unique_ptr<vsWindowQClass> CHILDREN;
    };

    vsWindowQClass() = default;
    ~vsWindowQClass() { FreeWinQ(); }
    vsWindowQClass(const vsWindowQClass&) = delete;
    vsWindowQClass& operator=(const vsWindowQClass&) = delete;

    quint64 PREVFOCUS = 0; // unused, as the layout has it
    quint64 PARENTHWND = 0;
    std::vector<Entry> WINQ;
    // The entry FindChildWindow works on: where the last FindWindow stopped.
    qsizetype CURRENT = -1;

    // Adds the windows (top-level for parent 0, else every window below it).
    void LoadWinQ(quint64 parent, qint32 depth, bool visibleOnly);
    // sortBy 0 caption, 1 handle, 2 class, 3 application; others as loaded.
    void LoadSortedWinQ(quint64 parent, qint32 depth, bool visibleOnly, int sortBy);
    void FreeWinQ();
    int IsNewWindow(quint64 handle);
    quint64 FindWindow(const QString& caption);
    quint64 FindWindow(const QString& caption, const QString& childCaption, qint32 deep);
    quint64 FindChildWindow(const QString& childCaption, qint32 deep);

private:
    bool matches(const Entry& e, const QString& upperCaption) const;
    void sortBy(int key);
};

} // namespace util
