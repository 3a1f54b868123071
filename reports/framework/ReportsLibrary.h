#pragma once

#include "platform/settings/LibraryManagers.h"

#include <memory>

namespace runtime {
class Runtime;
}

namespace reports {

// Makes the library's report procedures known to the runtime by their names.
void registerProcedures(runtime::Runtime& rt);

// The report library's error and settings managers: its own until the
// program hands over its pair.
struct Managers : settings::LibraryManagers {};
Managers& managers();

} // namespace reports

namespace REPORTS {
// Hands over the program's managers (either may be null) and passes them on,
// as received, to the data library; runs once per process.
void INIT(errors::ErrorManager* errorManager, settings::SettingsManager* settingsManager);
// Marks the library's end and ends the data library; runs once per process.
void KILL();
} // namespace REPORTS
