#pragma once

#include "platform/errors/ErrorManager.h"
#include "platform/settings/Settings.h"

#include <memory>

namespace settings {

// A library's error and settings managers: its own from the start, the
// program's pair once the program hands it over; and its once-only flags.
struct LibraryManagers {
    LibraryManagers();
    errors::ErrorManager own;
    std::unique_ptr<SettingsManager> ownSettings;
    errors::ErrorManager* errors = &own;
    SettingsManager* settings = nullptr;
    bool initDone = false;
    bool killDone = false;

    // The first call adopts the managers given (a null one keeps the own) and
    // says true; later calls change nothing and say false.
    bool init(errors::ErrorManager* e, SettingsManager* s);
    bool kill();
};

} // namespace settings
