#pragma once

namespace util {

// The X keysym of a virtual-key code (letters as lower case, digits, the
// function, cursor, pad and modifier keys, the US punctuation keys); 0 for a
// code with no key. Built where the X11 headers are (CORVANTA_X11).
unsigned long x11KeySym(int virtualKey);

} // namespace util
