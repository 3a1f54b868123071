#pragma once

#include <QString>

namespace util {

// The keysym name of a virtual-key code ("a", "F1", "Tab", "KP_Add"): letters
// as lower case, digits, the function, cursor, pad and modifier keys, the US
// punctuation keys; blank for a code with no key. The portal's shortcut
// triggers and X11 both name keys so.
QString keySymName(int virtualKey);
// The keysym of a virtual-key code (X11's, which the portal's input takes
// too); 0 for none.
unsigned long keySym(int virtualKey);

} // namespace util
