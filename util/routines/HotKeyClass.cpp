/*
 * Keeps a sorted list of desktop-wide keys, registers them through the registrar in use and passes
 * each press on to the owner and its window. Init comes first, as it loads the names that AddKey
 * translates; nothing is registered until Activate. A key's identifier is its position in the
 * list, so a change to the list releases the keys before it and registers them again after it.
 * Presses and late refusals come back by that same position.
 */
#include "util/routines/HotKeyClass.h"

#include "platform/runtime/Runtime.h"
#include "util/routines/PortalHotKeys.h"
#include "util/routines/StringClass.h"

#include <algorithm>
#include <memory>

namespace util {

// The X11 grabs when the program runs on X11 (X11HotKeys.cpp), else null.
HotKeyRegistrar* x11HotKeys();

namespace {

// Not owned: Init points it at the latest object, and Kill clears it.
SysHotKeyClass* activeObject = nullptr;
HotKeyRegistrar* chosenRegistrar = nullptr;

// Refuses every key: a desktop that neither grabs keys nor has the portal.
struct NoHotKeys : HotKeyRegistrar {
    bool registerKey(SysHotKeyClass*, int, int, int) override { return false; }
    bool unregisterKey(SysHotKeyClass*, int) override { return false; }
};

HotKeyRegistrar& desktopHotKeys()
{
    if (HotKeyRegistrar* x11 = x11HotKeys())
        return *x11;
    // Asked once: whether the session bus has the portal's shortcuts.
    static const std::unique_ptr<HotKeyRegistrar> portal = portalHotKeys(QDBusConnection::sessionBus());
    // The portal's answer is kept even when it is null, whereas X11 is asked again on each call.
    if (portal)
        return *portal;
    static NoHotKeys none;
    return none;
}

} // namespace

SysHotKeyClass::~SysHotKeyClass()
{
    if (initialised_)
        Kill();
}

const std::vector<SysHotKeyClass::TrnEntry>& SysHotKeyClass::hotKeyNames()
{
    static const std::vector<TrnEntry> rows = [] {
        std::vector<TrnEntry> all = PressKeyClass::keyNames();
        std::erase_if(all, [](const TrnEntry& e) {
            return e.KEY == QLatin1String("NumLock") || e.KEY == QLatin1String("Scroll");
        });
        return all;
    }();
    return rows;
}

void SysHotKeyClass::AddTrn(const std::vector<TrnEntry>& block)
{
    TRNQ.insert(TRNQ.end(), block.begin(), block.end());
}

void SysHotKeyClass::TakeKey(qint32, const QString&) {}

void SysHotKeyClass::TakeInvalidKey(const QString&) {}

void SysHotKeyClass::Init(QWidget* window)
{
    KEYQ.clear();
    FAILEDKEYQ.clear();
    TRNQ.clear();
    PRESSEDKEYQ.clear();
    // The name table was just emptied, so extra names added before Init are lost; add them after
    // it.
    AddTrn(hotKeyNames());
    HWND = window;
    ACTIVE = false;
    initialised_ = true;
    activeObject = this;
}

void SysHotKeyClass::Activate()
{
    // Set before the pass, because RegisterHotKeys returns at once while this is false; Unactivate
    // clears it last for the same reason.
    ACTIVE = true;
    RegisterHotKeys();
}

void SysHotKeyClass::Unactivate()
{
    UnregisterHotKeys();
    ACTIVE = false;
}

void SysHotKeyClass::AddKey(const QString& key)
{
    const qint32 code = TrnKeyName(key);
    if (code == 0) {
        TakeInvalidKey(key);
        return;
    }
    // The keys must be released under their old positions. With 241h at position 1, adding 141h
    // puts it in front and moves 241h to 2.
    UnregisterHotKeys();
    auto at = std::lower_bound(KEYQ.begin(), KEYQ.end(), code, [](const KeyEntry& e, qint32 c) { return e.ID < c; });
    // A key already listed is not added twice, though the pass below still registers the list
    // again.
    if (at == KEYQ.end() || at->ID != code)
        KEYQ.insert(at, KeyEntry{code, files::clip(key.left(32))});
    RegisterHotKeys();
}

void SysHotKeyClass::RemoveKey(const QString& key)
{
    const qint32 code = TrnKeyName(key);
    if (code == 0) {
        TakeInvalidKey(key);
        return;
    }
    UnregisterHotKeys();
    std::erase_if(KEYQ, [code](const KeyEntry& e) { return e.ID == code; });
    RegisterHotKeys();
}

void SysHotKeyClass::RegisterHotKeys()
{
    if (KEYQ.empty() || !ACTIVE)
        return;
    FAILEDKEYQ.clear();
    for (size_t i = 0; i < KEYQ.size(); ++i) {
        const qint32 code = KEYQ[i].ID;
        // Code 341h splits into modifiers 3 (Alt 1 and Ctrl 2) and key 41h.
        if (!registrar().registerKey(this, int(i + 1), (code >> 8) & 0xFF, code & 0xFF))
            FAILEDKEYQ.push_back(KEYQ[i]);
    }
    // Set even when some keys were refused; FAILEDKEYQ tells which.
    KEYSREGISTERED = true;
}

void SysHotKeyClass::UnregisterHotKeys()
{
    if (KEYQ.empty() || !ACTIVE)
        return;
    // From here the list holds the keys that could not be released, among them any the registrar
    // never held.
    FAILEDKEYQ.clear();
    for (size_t i = 0; i < KEYQ.size(); ++i)
        if (!registrar().unregisterKey(this, int(i + 1)))
            FAILEDKEYQ.push_back(KEYQ[i]);
    KEYSREGISTERED = false;
}

qint32 SysHotKeyClass::TrnKeyName(const QString& name) const
{
    return PressKeyClass::translateName(name, TRNQ, HotKeyBits);
}

QString SysHotKeyClass::TrnVirtKey(quint32 code) const
{
    return PressKeyClass::codeName(code, TRNQ, HotKeyBits).left(32).leftJustified(32, u' ');
}

void SysHotKeyClass::Kill()
{
    // Must run before the lists are cleared, since the release walks KEYQ.
    Unactivate();
    KEYQ.clear();
    FAILEDKEYQ.clear();
    TRNQ.clear();
    PRESSEDKEYQ.clear();
    // An object initialised later has taken this place and must go on receiving presses.
    if (activeObject == this)
        activeObject = nullptr;
    initialised_ = false;
}

void SysHotKeyClass::takeHotKey(int id, qint64 param)
{
    QString key;
    if (id >= 1 && size_t(id) <= KEYQ.size()) {
        PRESSEDKEYQ.push_back(KEYQ[size_t(id - 1)]);
        // A copy, so an override of TakeKey may change KEYQ without losing the name it was given.
        key = KEYQ[size_t(id - 1)].KEY;
    } else {
        // An unknown identifier is still recorded, with code 0, and still reaches TakeKey, with an
        // empty name.
        PRESSEDKEYQ.push_back(KeyEntry{0, QString::number(param)});
    }
    TakeKey(id, key);
    if (HWND)
        runtime::Runtime::post(HWND, HotKeyEvent);
}

void SysHotKeyClass::takeRefusedKey(int id)
{
    if (id < 1 || size_t(id) > KEYQ.size())
        return;
    const KeyEntry& key = KEYQ[size_t(id - 1)];
    // The pass itself may have listed the key already; it is kept once.
    if (std::find(FAILEDKEYQ.begin(), FAILEDKEYQ.end(), key) == FAILEDKEYQ.end())
        FAILEDKEYQ.push_back(key);
}

SysHotKeyClass* SysHotKeyClass::active()
{
    return activeObject;
}

// The registrar is not owned and must outlive its use. Keys already registered are not carried
// over, and their release would go to the new one, so switch while none is registered.
void SysHotKeyClass::setRegistrar(HotKeyRegistrar* registrar)
{
    chosenRegistrar = registrar;
}

HotKeyRegistrar& SysHotKeyClass::registrar()
{
    return chosenRegistrar ? *chosenRegistrar : desktopHotKeys();
}

} // namespace util
