#pragma once

#include "util/routines/HotKeyClass.h"

#include <QDBusConnection>

#include <memory>

namespace util {

// The desktop portal's global shortcuts on that bus (the session bus of a
// Wayland desktop); null when the bus offers none. The portal answers after
// the registration pass: the keys it did not bind are then refused.
std::unique_ptr<HotKeyRegistrar> portalHotKeys(const QDBusConnection& bus);

// The trigger the portal is asked for ("CTRL+ALT+F1"); blank for a key with no name.
QString portalTrigger(int modifiers, int virtualKey);

} // namespace util
