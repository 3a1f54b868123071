#include "data/Context.h"
#include "data/Library.h"
#include "frame/About.h"
#include "frame/MainFrame.h"
#include "frame/UnfinishedRuns.h"
#include "platform/runtime/MdiHost.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/framework/ReportsLibrary.h"
#include "shared/archive/Archive.h"
#include "shared/Procedures.h"
#include "tables/common/TablesLibrary.h"
#include "tables/Procedures.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <cstdio>

namespace {

// corvapp [--screenshot FILE]: with the option, the frame is pictured once it shows and the program ends.
QString screenshotFile(const QStringList& args)
{
    const int i = args.indexOf(QStringLiteral("--screenshot"));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("DunmereSoftware");
    QApplication::setApplicationName("Corvanta");
    // Installed, the desktop matches the windows with the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("corvanta"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("corvanta"), QApplication::windowIcon()));
    const QString screenshot = screenshotFile(QApplication::arguments());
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
    // Books that exist but cannot be read are never taken for new ones: the reason was shown.
    if (!data::Library::get().stopReason().isEmpty()) {
        rt.setHost(nullptr);
        rt.errors().setPresenter(nullptr);
        return 1;
    }

    // The windows of the libraries, by name.
    reports::registerProcedures(rt);
    routines::registerProcedures(rt);
    tables::registerProcedures(rt);
    frame::registerProcedures(rt);

    {
        auto check = platform::ThreadContext::make(world);
        data::Context& ctx = data::dataContext(*check);
        // Scratch copies of the books that killed runs left go, then runs they left half done are settled.
        archive::removeLeftovers(QFileInfo(ctx.connection().path(files::Store::Data)).absolutePath());
        archive::removeLeftovers(QDir(world.workingFolder()).filePath(QStringLiteral("eoy")));
        if (!frame::settleUnfinishedRuns(ctx)) {
            rt.setHost(nullptr);
            rt.errors().setPresenter(nullptr);
            return 1;
        }
        frame::checkSetup(ctx);
    }

    int code = 0;
    const bool opened = frame.open();
    if (frame.signOnCancelled()) {
        // Cancel at the sign-on ends the program on the spot: nothing is shut down or written.
        rt.setHost(nullptr);
        rt.errors().setPresenter(nullptr);
        return 0;
    }
    if (opened) {
        if (!screenshot.isEmpty())
            QTimer::singleShot(1500, &frame, [&frame, &screenshot, &code] {
                if (!frame::saveScreenshot(&frame, screenshot)) {
                    std::fprintf(stderr, "The picture could not be written to %s\n", qPrintable(screenshot));
                    code = 1;
                }
                QApplication::exit(code);
            });
        const int result = app.exec();
        if (code == 0)
            code = result;
    }
    settings.flush();
    REPORTS::KILL();
    ROUTINES::KILL();
    TABLES::KILL();
    rt.closeAll();
    rt.setHost(nullptr);
    rt.errors().setPresenter(nullptr);
    return code;
}
