#pragma once

namespace util {

// The X keysym of a virtual-key code (letters as lower case, digits, the
// function, cursor, pad and modifier keys, the US punctuation keys); 0 for a
// code with no key.
unsigned long x11KeySym(int virtualKey);

} // namespace util
