#pragma once

// What the operator and rights windows take from the setup record: the
// background colour and whether lists scroll or page with buttons.

#include "data/Context.h"

class QAbstractItemView;
class QBoxLayout;
class QWidget;

namespace security {

struct SetupLook {
    long colour = 0;       // SET:COLOR; 0: the window's own
    bool scrollBar = true; // SET:SETSCROLLBAR
};

// Reads record 1 of SetUp; defaults when it cannot be read.
SetupLook readSetupLook(data::Context& ctx);

// Paints the window's background in the setup colour (none when 0).
void applyColour(QWidget& window, const SetupLook& look);

// Without the scroll bar, buttons that move through the list stand in for it;
// they are added to the layout beside the list.
void applyScrolling(QAbstractItemView& list, QBoxLayout& beside, const SetupLook& look);

} // namespace security
