#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QSystemTrayIcon;

namespace util {

// An icon with a tip in the desktop's notification area for one window, which
// can hide the window there instead of minimizing it. Clicks on the icon
// reach the window as events.
class SysTrayClass {
public:
    static constexpr int LeftClickEvent = 1089;
    static constexpr int RightClickEvent = 1090;
    static constexpr int LeftDoubleClickEvent = 1091;
    // The window events the class takes part in.
    static constexpr int RestoreRequested = 546;
    static constexpr int MinimizeRequested = 548;
    static constexpr int Minimized = 564;

    bool ACTIVE = false; // kept for its owner; the class never reads it
    bool ALWAYSREFRESH = false;
    bool MINIMIZETOTASKBAR = true;
    bool NOSUBCLASSING = false;
    QPointer<QWidget> HWND;
    qint32 UID = 0;
    QString ICON; // the resource name, at most 255
    QString TIP;  // at most 255
    QString LASTERROR;
    // The desktop puts the icon back by itself when its notification area
    // comes back, so there is no message to wait for: 0.
    quint32 EXPLORERRESTARTMSG = 0;

    SysTrayClass();
    virtual ~SysTrayClass();
    SysTrayClass(const SysTrayClass&) = delete;
    SysTrayClass& operator=(const SysTrayClass&) = delete;

    virtual void Iconized();
    virtual void Restore();
    virtual void TakeTrayLeftClick();
    virtual void TakeTrayLeftDoubleClick();
    virtual void TakeTrayRightClick();

    void Init(QWidget* window, quint8 uid, const QString& icon, const QString& tip, bool minimizeToTaskbar,
              bool noSubclassing);
    // The results: nonzero when the notification area took the change.
    qint32 AddIcon(const QString& icon, const QString& tip);
    qint32 ChangeIcon(const QString& icon);
    qint32 ChangeTip(const QString& tip);
    qint32 DeleteIcon();
    QString GetIcon() const { return ICON; }
    QString GetTip() const { return TIP; }
    void Prime();
    void Hide();
    void Unhide();
    void DisallowMinimize();
    void AllowMinimize();
    void Kill();

    // The minimize and restore handlers: true when the event is consumed.
    bool takeWindowEvent(int event);
    // "app.ico" names the resource "app_ico".
    static QString resourceName(const QString& name);
    // The icon as the desktop sees it (null before Init).
    QSystemTrayIcon* trayIcon() const { return tray_.get(); }
    // How often the notification area was asked for something.
    int requests() const { return requests_; }

private:
    qint32 send(bool show);
    void watchWindow(bool on);

    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QObject> watcher_;
    bool watching_ = false;
    QIcon picture_;
    QString primedTip_;
    int requests_ = 0;
};

} // namespace util
