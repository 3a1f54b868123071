/*
 * Gives a library its own error and settings managers, then lets the first init() point it at the
 * program's pair.
 */
#include "platform/settings/LibraryManagers.h"

#include "platform/world/World.h"

namespace settings {

LibraryManagers::LibraryManagers()
    : ownSettings(std::make_unique<SettingsManager>(platform::World::current())), settings(ownSettings.get())
{
}

bool LibraryManagers::init(errors::ErrorManager* e, SettingsManager* s)
{
    if (initDone)
        return false;
    // Set even when both pointers are null, so a later init() cannot swap managers either.
    initDone = true;
    if (e)
        errors = e;
    if (s)
        settings = s;
    return true;
}

bool LibraryManagers::kill()
{
    if (killDone)
        return false;
    killDone = true;
    return true;
}

} // namespace settings
