#pragma once

#include "platform/window/Controls.h"

namespace runtime {
class Runtime;
}

namespace maintenance {

// What the buttons of the maintenance window allow: tagging while some row
// is left to tag or untag, the actions on the tagged rows or else the
// highlighted one, nothing while a run is going.
window::ControlStates windowStates(int rows, int tagged, bool highlighted, bool running);

// "Win:FileMaintenance".
void registerMaintenanceWindow(runtime::Runtime& rt);

} // namespace maintenance
