#pragma once

#include "exchange/ExportModel.h"
#include "exchange/ImportModel.h"
#include "platform/window/Controls.h"

namespace runtime {
class Runtime;
}

namespace exchange {

// The states of the import window's controls: Empty file and Update records
// exclude each other; Next ends at the end of the file, Auto once Next has
// shown a second line.
window::ControlStates importStates(const ImportModel& m, bool atEnd, bool nextShown);
// The export window's: Remove, Shift and Picture need entries in the export list.
window::ControlStates exportStates(const ExportModel& m);

// The seven imports and seven exports under their procedure names.
void registerExchangeWindows(runtime::Runtime& rt);

} // namespace exchange
