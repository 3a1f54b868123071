#include "tables/common/TablesLibrary.h"

#include "data/Library.h"
#include "platform/world/World.h"

namespace tables {

Managers::Managers()
    : ownSettings(std::make_unique<settings::SettingsManager>(platform::World::current())), settings(ownSettings.get())
{
}

Managers& managers()
{
    return platform::World::current().part<Managers>();
}

} // namespace tables

namespace TABLES {

void INIT(errors::ErrorManager* errorManager, settings::SettingsManager* settingsManager)
{
    tables::Managers& m = tables::managers();
    if (m.initDone)
        return;
    m.initDone = true;
    if (errorManager)
        m.errors = errorManager;
    if (settingsManager)
        m.settings = settingsManager;
    ROUTINES::INIT(errorManager, settingsManager);
}

void KILL()
{
    tables::Managers& m = tables::managers();
    if (m.killDone)
        return;
    m.killDone = true;
    ROUTINES::KILL();
}

} // namespace TABLES
