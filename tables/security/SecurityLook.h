#pragma once

// What the sign-on windows and the rights editor take from the setup record:
// the update windows' background colour.

#include "data/Context.h"

class QWidget;

namespace tables::security {

struct SetupLook {
    long colour = 0; // SET:COLOR; 0: the window's own
};

// Reads record 1 of SetUp; defaults when it cannot be read.
SetupLook readSetupLook(data::Context& ctx);

// Paints the window's background in the setup colour (none when 0).
void applyColour(QWidget& window, const SetupLook& look);

} // namespace tables::security
