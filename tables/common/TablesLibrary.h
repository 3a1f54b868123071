#pragma once

#include "platform/settings/LibraryManagers.h"

#include <memory>

namespace tables {

// The tables library's error and settings managers: its own until the
// program hands over its pair.
struct Managers : settings::LibraryManagers {};
Managers& managers();

} // namespace tables

namespace TABLES {
// Hands over the program's managers (either may be null) and passes them on,
// as received, to the reports and data libraries; runs once per process.
void INIT(errors::ErrorManager* errorManager, settings::SettingsManager* settingsManager);
// Marks the library's end and ends the reports and data libraries; runs once
// per process.
void KILL();
} // namespace TABLES
