#pragma once

// Simulated input on a Wayland desktop: the desktop portal's remote desktop,
// keys by keysym and pointer buttons. Absolute pointer moves need a screen
// stream, which is not asked for, so they answer as failed.

#include "util/routines/PressKeyClass.h"

#include <QDBusConnection>

#include <functional>
#include <memory>

namespace util {

// A started remote-desktop session (keyboard and pointer) on the bus's
// portal; null when the bus offers none, or the user or the portal refused
// the session. Starting may wait for the user's consent: until giveUp says
// so, without limit. Its calls belong to the thread that opened it.
std::unique_ptr<InputSink> portalInput(const QDBusConnection& bus, const std::function<bool()>& giveUp = {});

// Where this desktop takes simulated input: on Wayland the portal on the
// session's bus where it offers the remote desktop, else XTest on X11, else
// null (nothing injected). A portal that refuses leaves no input at all.
std::unique_ptr<InputSink> desktopInput(const QDBusConnection& sessionBus, const std::function<bool()>& giveUp = {});

} // namespace util
