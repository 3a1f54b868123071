#include "data/Library.h"
#include "reports/framework/ReportsLibrary.h"
#include "frame/MainFrame.h"
#include "platform/runtime/MdiHost.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "shared/forms/ShippingMethodForm.h"
#include "tables/common/TablesLibrary.h"
#include "tables/reference/ShippingReferer.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("DunmereSoftware");
    QApplication::setApplicationName("Corvanta");
    platform::World world(platform::World::fromEnvironment());

    frame::MainFrame frame;
    runtime::MdiHost host(frame.mdiArea(), &frame);
    runtime::MessageBoxPresenter presenter;
    runtime::Runtime& rt = runtime::Runtime::get();
    rt.setHost(&host);
    rt.errors().setPresenter(&presenter);

    settings::SettingsManager settings(world);
    // The program's managers first, so the start-up's own messages are shown.
    REPORTS::INIT(&rt.errors(), &settings);
    ROUTINES::INIT(&rt.errors(), &settings);
    TABLES::INIT(&rt.errors(), &settings);
    data::Library::get().start();
    routines::registerProcedures(rt);
    tables::registerProcedures(rt);

    frame.show();
    const int code = app.exec();
    settings.flush();
    REPORTS::KILL();
    ROUTINES::KILL();
    TABLES::KILL();
    rt.setHost(nullptr);
    rt.errors().setPresenter(nullptr);
    return code;
}
