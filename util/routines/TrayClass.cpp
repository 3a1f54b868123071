/*
 * Puts an icon for one window into the desktop's notification area, posts clicks on it to that
 * window as runtime events, and can hide the window when it is minimized. ICON and TIP hold the
 * wanted state; Prime() turns them into picture_ and primedTip_, which send() hands to the
 * QSystemTrayIcon, so Prime() has to run before send(). Init() comes first, because send() returns
 * 0 while tray_ is null. An event filter on the window feeds takeWindowEvent(), which calls the
 * virtual Iconized() and Restore().
 */
#include "util/routines/TrayClass.h"

#include "platform/runtime/Runtime.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWindowStateChangeEvent>

namespace util {

namespace {

// The window's minimize and restore, handed to the tray object while it hides
// the window instead of minimizing it.
class WindowWatcher : public QObject {
public:
    explicit WindowWatcher(SysTrayClass& tray) : tray_(tray) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::WindowStateChange || watched != tray_.HWND.data())
            return false;
        const auto* change = static_cast<QWindowStateChangeEvent*>(e);
        // The event carries only the old state, so the new one is read from the window. Old state
        // minimized and window now normal gives before = true, now = false: a restore.
        const bool now = tray_.HWND->isMinimized();
        const bool before = change->oldState() & Qt::WindowMinimized;
        // The watcher is the context of the queued call, so the call is dropped if
        // watchWindow(false) destroys the watcher first.
        if (now && !before) {
            // After the state change is through: showMinimized() shows the
            // window again once the event is handled.
            QMetaObject::invokeMethod(
                this, [this] { tray_.takeWindowEvent(SysTrayClass::Minimized); }, Qt::QueuedConnection);
            return true;
        }
        // Answered at once, since the result decides whether the window still sees the event.
        if (before && !now)
            return tray_.takeWindowEvent(SysTrayClass::RestoreRequested);
        return false;
    }

private:
    SysTrayClass& tray_;
};

} // namespace

SysTrayClass::SysTrayClass() = default;

SysTrayClass::~SysTrayClass()
{
    // Drops the filter while the members it reads, HWND among them, still exist.
    watchWindow(false);
}

void SysTrayClass::Iconized()
{
    Hide();
}

void SysTrayClass::Restore()
{
    Unhide();
}

void SysTrayClass::TakeTrayLeftClick()
{
    // HWND turns null when the window is destroyed; a later click is then dropped.
    if (HWND)
        runtime::Runtime::post(HWND, LeftClickEvent);
}

void SysTrayClass::TakeTrayLeftDoubleClick()
{
    if (HWND)
        runtime::Runtime::post(HWND, LeftDoubleClickEvent);
}

void SysTrayClass::TakeTrayRightClick()
{
    if (HWND)
        runtime::Runtime::post(HWND, RightClickEvent);
}

void SysTrayClass::Init(QWidget* window, quint8 uid, const QString& icon, const QString& tip, bool minimizeToTaskbar,
                        bool noSubclassing)
{
    LASTERROR.clear();
    NOSUBCLASSING = noSubclassing;
    HWND = window;
    UID = uid;
    MINIMIZETOTASKBAR = minimizeToTaskbar;
    tray_ = std::make_unique<QSystemTrayIcon>();
    // The lambda holds this without a context object; the connection ends with tray_, which this
    // object owns.
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger: TakeTrayLeftClick(); break;
        case QSystemTrayIcon::DoubleClick: TakeTrayLeftDoubleClick(); break;
        case QSystemTrayIcon::Context: TakeTrayRightClick(); break;
        default: break;
        }
    });
    AddIcon(icon, tip);
    if (!NOSUBCLASSING && !MINIMIZETOTASKBAR)
        watchWindow(true);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        LASTERROR = QStringLiteral("The desktop has no notification area");
}

qint32 SysTrayClass::AddIcon(const QString& icon, const QString& tip)
{
    ICON = resourceName(icon);
    TIP = tip.trimmed().left(255);
    Prime();
    return send(true);
}

// Names are compared after resourceName(), so "app.ico" equals a stored "app_ico". An unchanged
// name reports 1 without a request unless ALWAYSREFRESH is set.
qint32 SysTrayClass::ChangeIcon(const QString& icon)
{
    const QString name = resourceName(icon);
    if (!ALWAYSREFRESH && name == ICON)
        return 1;
    ICON = name;
    Prime();
    return send(true);
}

qint32 SysTrayClass::ChangeTip(const QString& tip)
{
    const QString clipped = tip.trimmed().left(255);
    if (!ALWAYSREFRESH && clipped == TIP)
        return 1;
    TIP = clipped;
    Prime();
    return send(true);
}

// Returns 1 only if the icon was visible. ICON and TIP stay, so a later ChangeTip() with a new
// text shows the icon again.
qint32 SysTrayClass::DeleteIcon()
{
    Prime();
    return send(false);
}

void SysTrayClass::Prime()
{
    // A missing resource leaves the icon without a picture, still shown.
    picture_ = QFile::exists(QStringLiteral(":/") + ICON) ? QIcon(QStringLiteral(":/") + ICON) : QIcon();
    if (picture_.isNull()) {
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        picture_ = QIcon(blank);
    }
    // Only the shown tip is shortened: of 100 characters 63 are shown, while GetTip() still
    // returns all 100.
    primedTip_ = TIP.left(63);
}

qint32 SysTrayClass::send(bool show)
{
    if (!tray_)
        return 0;
    ++requests_;
    if (!show) {
        const bool shown = tray_->isVisible();
        tray_->hide();
        return shown ? 1 : 0;
    }
    tray_->setIcon(picture_);
    tray_->setToolTip(primedTip_);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return 0;
    tray_->show();
    return 1;
}

void SysTrayClass::Hide()
{
    if (HWND)
        HWND->hide();
}

void SysTrayClass::Unhide()
{
    if (!HWND)
        return;
    // Clears only the minimized bit, before show(), so a window that was maximized comes back
    // maximized and not minimized.
    HWND->setWindowState(HWND->windowState() & ~Qt::WindowMinimized);
    HWND->show();
    if (QApplication::activeWindow() != HWND->window()) {
        HWND->raise();
        HWND->activateWindow();
    }
}

void SysTrayClass::DisallowMinimize()
{
    if (!NOSUBCLASSING && MINIMIZETOTASKBAR) {
        watchWindow(true);
        MINIMIZETOTASKBAR = false;
    }
}

void SysTrayClass::AllowMinimize()
{
    if (!NOSUBCLASSING && !MINIMIZETOTASKBAR) {
        watchWindow(false);
        MINIMIZETOTASKBAR = true;
    }
}

void SysTrayClass::Kill()
{
    if (!NOSUBCLASSING && !MINIMIZETOTASKBAR)
        watchWindow(false);
    // Must precede the reset, because send() needs tray_ to hide the icon.
    DeleteIcon();
    tray_.reset();
}

bool SysTrayClass::takeWindowEvent(int event)
{
    if (NOSUBCLASSING || !HWND)
        return false;
    switch (event) {
    case MinimizeRequested:
    case Minimized:
        Iconized();
        return true;
    case RestoreRequested:
        // A visible window restores by itself; only one hidden by Iconized() needs Restore().
        if (HWND->isVisible())
            return false;
        Restore();
        return true;
    default:
        return false;
    }
}

QString SysTrayClass::resourceName(const QString& name)
{
    QString r = name.trimmed().left(255);
    // Only a dot before exactly three last characters is replaced: "a.ico" becomes "a_ico", while
    // ".ico" (too short) and "icon.jpeg" stay.
    if (r.size() >= 5 && r[r.size() - 4] == u'.')
        r[r.size() - 4] = u'_';
    return r;
}

void SysTrayClass::watchWindow(bool on)
{
    // Repeated calls with the same value do nothing, so at most one filter is installed.
    if (on == watching_)
        return;
    watching_ = on;
    if (on) {
        watcher_ = std::make_unique<WindowWatcher>(*this);
        if (HWND)
            HWND->installEventFilter(watcher_.get());
    } else {
        watcher_.reset(); // removes itself from the window's filters
    }
}

} // namespace util
