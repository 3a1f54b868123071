// The hot keys of an X11 desktop: GrabKey on the root window through Qt's own
// connection, so the presses arrive among Qt's events, where a native filter
// takes them. Under any other platform every key is refused.
#include "util/routines/HotKeyClass.h"

#if CORVANTA_X11

#include "util/routines/X11Keys.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <vector>

namespace util {

namespace {

// Keeps a list of grabbed keys and matches incoming key presses against it. Each public call goes
// through connect() first, except the event filter, which Qt calls once connect() has installed
// it. Keycodes and modifier bits are worked out at registration, so a press needs only a
// comparison.
class X11HotKeys : public HotKeyRegistrar, public QAbstractNativeEventFilter {
public:
    bool registerKey(SysHotKeyClass* owner, int id, int modifiers, int virtualKey) override
    {
        // Registering an id again replaces its key. The old key is gone even when the new one is
        // then refused.
        unregisterKey(owner, id);
        if (!connect())
            return false;
        const unsigned long sym = keySym(virtualKey);
        // The grab needs a keycode of the current keyboard map; 0 means that no key there produces
        // the symbol.
        const KeyCode code = sym ? XKeysymToKeycode(display_, sym) : 0;
        if (code == 0)
            return false;
        Grab g{owner, id, code, xModifiers(modifiers), modifiers, virtualKey};
        // A grab matches one exact modifier state, so the lock keys' states
        // are grabbed as well; a refusal of any of them refuses the key.
        bool refused = false;
        for (uint16_t locks : lockStates()) {
            const xcb_void_cookie_t c = xcb_grab_key_checked(connection_, 1, root_, g.mods | locks, code,
                                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // Waits for the server's answer to this grab. An error usually means that another
            // client holds the combination.
            if (xcb_generic_error_t* e = xcb_request_check(connection_, c)) {
                std::free(e);
                refused = true;
            }
        }
        if (refused) {
            // Some of the lock variants may have been granted before the refusal, so all are
            // released.
            ungrab(g);
            return false;
        }
        grabs_.push_back(g);
        return true;
    }

    bool unregisterKey(SysHotKeyClass* owner, int id) override
    {
        // Must come before the loop, as connect() may empty grabs_. Without a connection the entry
        // is still dropped, just with nothing to release.
        const bool connected = connect();
        for (auto it = grabs_.begin(); it != grabs_.end(); ++it)
            if (it->owner == owner && it->id == id) {
                if (connected)
                    ungrab(*it);
                grabs_.erase(it);
                return true;
            }
        return false;
    }

    bool available() { return connect(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client; masking it off leaves the event type.
        if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
            return false;
        auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        // Drops the lock keys and mouse buttons from the state. With Control (4), Alt (8), Caps
        // Lock (2) and Num Lock (16) down, 30 becomes 12, which equals the mods stored for Control
        // and Alt.
        const uint16_t state = press->state & ~(XCB_MOD_MASK_LOCK | numLock_) & modifierMask;
        for (const Grab& g : grabs_)
            if (g.code == press->detail && g.mods == state) {
                // Presses are served by the object initialised last, whoever grabbed.
                if (SysHotKeyClass* target = SysHotKeyClass::active())
                    target->takeHotKey(g.id, qint64(g.modifiers) | (qint64(g.virtualKey) << 16));
                // A matched press is kept from Qt, even when no object is there to take it.
                return true;
            }
        return false;
    }

private:
    // mods holds X's modifier bits, for matching presses; modifiers and virtualKey keep the
    // caller's own values, to be handed back with the press.
    struct Grab {
        SysHotKeyClass* owner;
        int id;
        KeyCode code;
        uint16_t mods;
        int modifiers;
        int virtualKey;
    };
    static constexpr uint16_t modifierMask =
        XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

    // Qt's connection, taken afresh when the application was made anew.
    bool connect()
    {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->display() || !x11->connection()) {
            connection_ = nullptr;
            return false;
        }
        // app_ is a QPointer and turns null when its application is destroyed, so a new
        // application at the same address is still noticed. Grabs of the former connection mean
        // nothing on the new one and are forgotten.
        if (app != app_ || x11->connection() != connection_) {
            app_ = app;
            grabs_.clear();
            display_ = x11->display();
            connection_ = x11->connection();
            root_ = xcb_window_t(DefaultRootWindow(display_));
            numLock_ = numLockMask();
            app->installNativeEventFilter(this);
        }
        return true;
    }

    // Finds which modifier bit Num Lock is bound to, as that depends on the keyboard map. The map
    // has eight rows, one per modifier, of max_keypermod keycodes: a hit in row 4 gives 1 << 4, or
    // 16. With no hit Mod2 is assumed, its usual place.
    uint16_t numLockMask() const
    {
        uint16_t mask = 0;
        const KeyCode numLock = XKeysymToKeycode(display_, XK_Num_Lock);
        if (XModifierKeymap* map = XGetModifierMapping(display_)) {
            for (int m = 0; m < 8; ++m)
                for (int k = 0; k < map->max_keypermod; ++k)
                    if (numLock && map->modifiermap[m * map->max_keypermod + k] == numLock)
                        mask = uint16_t(1 << m);
            XFreeModifiermap(map);
        }
        return mask ? mask : uint16_t(XCB_MOD_MASK_2);
    }

    std::vector<uint16_t> lockStates() const
    {
        // With Num Lock on 16 these are 0, 2, 16 and 18, so a key with mods 12 is grabbed under
        // 12, 14, 28 and 30.
        return {0, XCB_MOD_MASK_LOCK, numLock_, uint16_t(XCB_MOD_MASK_LOCK | numLock_)};
    }

    // Translates the caller's bits to X's: 1 to Mod1 (usually Alt), 2 to Control, 4 to Shift, 8 to
    // Mod4 (usually Super). For example 3 becomes 8 | 4 = 12; other bits are dropped.
    static uint16_t xModifiers(int modifiers)
    {
        uint16_t m = 0;
        if (modifiers & 1)
            m |= XCB_MOD_MASK_1;
        if (modifiers & 2)
            m |= XCB_MOD_MASK_CONTROL;
        if (modifiers & 4)
            m |= XCB_MOD_MASK_SHIFT;
        if (modifiers & 8)
            m |= XCB_MOD_MASK_4;
        return m;
    }

    void ungrab(const Grab& g)
    {
        for (uint16_t locks : lockStates())
            xcb_ungrab_key(connection_, g.code, root_, g.mods | locks);
        // A round trip: the key is free for others once this returns.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    QPointer<QGuiApplication> app_;
    Display* display_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    uint16_t numLock_ = XCB_MOD_MASK_2;
    std::vector<Grab> grabs_;
};

} // namespace

HotKeyRegistrar* x11HotKeys()
{
    // One registrar serves the whole program and stays owned here. The connection is tested on
    // every call, so the answer can change from null once a GUI application runs on X11.
    static X11HotKeys keys;
    return keys.available() ? &keys : nullptr;
}

} // namespace util

#else

namespace util {

HotKeyRegistrar* x11HotKeys()
{
    return nullptr;
}

} // namespace util

#endif
