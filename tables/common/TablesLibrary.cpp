/*
 * Keeps the managers as a part of the current world, and passes start and end on to the reports
 * and routines libraries only when the managers accept the call, so a refused one goes no further.
 */
#include "tables/common/TablesLibrary.h"

#include "data/Library.h"
#include "platform/world/World.h"
#include "reports/framework/ReportsLibrary.h"

namespace tables {

Managers& managers()
{
    return platform::World::current().part<Managers>();
}

} // namespace tables

namespace TABLES {

void INIT(errors::ErrorManager* errorManager, settings::SettingsManager* settingsManager)
{
    if (!tables::managers().init(errorManager, settingsManager))
        return;
    REPORTS::INIT(errorManager, settingsManager);
    ROUTINES::INIT(errorManager, settingsManager);
}

void KILL()
{
    if (!tables::managers().kill())
        return;
    REPORTS::KILL();
    ROUTINES::KILL();
}

} // namespace TABLES
