#pragma once

#include "util/routines/HotKeyClass.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QMetaType>
#include <QVariantMap>

#include <memory>

namespace util {

// A shortcut as the portal speaks of it, (sa{sv}): its id and its options
// ("description", "preferred_trigger").
struct PortalShortcut {
    QString id;
    QVariantMap options;
};
QDBusArgument& operator<<(QDBusArgument& a, const PortalShortcut& s);
const QDBusArgument& operator>>(const QDBusArgument& a, PortalShortcut& s);
// Makes PortalShortcut and its lists known to QtDBus.
void registerPortalTypes();

// The desktop portal's global shortcuts on that bus (the session bus of a
// Wayland desktop); null when the bus offers none. The portal answers after
// the registration pass: the keys it did not bind are then refused.
std::unique_ptr<HotKeyRegistrar> portalHotKeys(const QDBusConnection& bus);

// The trigger the portal is asked for ("CTRL+ALT+F1"); blank for a key with no name.
QString portalTrigger(int modifiers, int virtualKey);

} // namespace util

Q_DECLARE_METATYPE(util::PortalShortcut)
