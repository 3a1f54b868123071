#pragma once

#include "util/routines/PressKeyClass.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace util {

class SysHotKeyClass;

// Where the program's hot keys are held: X11 grabs, else the desktop portal's
// global shortcuts (Wayland), or one a test puts in its place. An identifier
// is a key's position in its owner's list; modifiers are Alt 1, Ctrl 2,
// Shift 4, the Windows key 8.
class HotKeyRegistrar {
public:
    virtual ~HotKeyRegistrar() = default;
    // False when the desktop refuses the key (another program holds it, no
    // such key, no desktop that grabs keys). A desktop that answers later
    // tells the owner by takeRefusedKey.
    virtual bool registerKey(SysHotKeyClass* owner, int id, int modifiers, int virtualKey) = 0;
    // False when the owner held no key by that identifier.
    virtual bool unregisterKey(SysHotKeyClass* owner, int id) = 0;
};

// Desktop-wide hot keys by name for one window. Codes: the key in the low
// byte, 100h Alt, 200h Ctrl, 400h Shift, 800h the Windows key (not the bits
// of the simulated keys). One object is served per program: the one
// initialised last.
class SysHotKeyClass {
public:
    using TrnEntry = PressKeyClass::TrnEntry;
    struct KeyEntry {
        qint32 ID = 0;
        QString KEY; // at most 32
        bool operator==(const KeyEntry&) const = default;
    };
    static constexpr PressKeyClass::ModifierBits HotKeyBits{0x400, 0x200, 0x100, 0x800};
    // Posted to the window for each hot key pressed.
    static constexpr int HotKeyEvent = 1810;

    bool ACTIVE = false;
    bool KEYSREGISTERED = false;
    QPointer<QWidget> HWND;
    std::vector<KeyEntry> KEYQ;        // in code order; the position (from 1) is the identifier
    std::vector<KeyEntry> FAILEDKEYQ;  // refused by the last pass
    std::vector<TrnEntry> TRNQ;
    std::vector<KeyEntry> PRESSEDKEYQ; // one entry per press, left to its owner

    SysHotKeyClass() = default;
    virtual ~SysHotKeyClass();
    SysHotKeyClass(const SysHotKeyClass&) = delete;
    SysHotKeyClass& operator=(const SysHotKeyClass&) = delete;

    // The key-name table without NumLock and Scroll.
    static const std::vector<TrnEntry>& hotKeyNames();

    virtual void AddTrn(const std::vector<TrnEntry>& block);
    virtual void TakeKey(qint32 id, const QString& key);
    virtual void TakeInvalidKey(const QString& key);

    void Init(QWidget* window);
    void Activate();
    void Unactivate();
    void AddKey(const QString& key);
    void RemoveKey(const QString& key);
    void RegisterHotKeys();
    void UnregisterHotKeys();
    qint32 TrnKeyName(const QString& name) const;
    QString TrnVirtKey(quint32 code) const; // 32 characters, blank-padded
    void Kill();

    // A press of the key by that identifier; param is the press's second
    // parameter (modifiers, and the key in the high word), recorded as text
    // when the identifier names no key.
    void takeHotKey(int id, qint64 param);
    // A key the desktop refused after the pass (the portal answers later).
    void takeRefusedKey(int id);

    // The object that presses reach; null when none is initialised.
    static SysHotKeyClass* active();
    // The registrar in use; null puts the desktop's back.
    static void setRegistrar(HotKeyRegistrar* registrar);
    static HotKeyRegistrar& registrar();

private:
    bool initialised_ = false;
};

} // namespace util
