#include "reports/framework/ReportsLibrary.h"

#include "data/Library.h"
#include "platform/world/World.h"

namespace reports {

Managers::Managers()
    : ownSettings(std::make_unique<settings::SettingsManager>(platform::World::current())), settings(ownSettings.get())
{
}

Managers& managers()
{
    return platform::World::current().part<Managers>();
}

} // namespace reports

namespace REPORTS {

void INIT(errors::ErrorManager* errorManager, settings::SettingsManager* settingsManager)
{
    reports::Managers& m = reports::managers();
    if (m.initDone)
        return;
    m.initDone = true;
    if (errorManager)
        m.errors = errorManager;
    if (settingsManager)
        m.settings = settingsManager;
    // The data library hands its error manager to every context's file managers.
    ROUTINES::INIT(errorManager, settingsManager);
}

void KILL()
{
    reports::Managers& m = reports::managers();
    if (m.killDone)
        return;
    m.killDone = true;
    ROUTINES::KILL();
}

} // namespace REPORTS
