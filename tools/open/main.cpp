// open: makes the data files of a new data folder and their first records.
// No arguments; CORVANTA_HOME and CORVANTA_DATA name the folders as for the
// main program. Exit status 0 when everything was done, 1 otherwise, with
// the reason on stderr (the main program shows it).

#include "data/seed/Seed.h"
#include "platform/world/World.h"
#include "tools/ToolApplication.h"
#include "tools/open/WaitWindow.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    bool windowed = false;
    const std::unique_ptr<QCoreApplication> app = makeToolApplication(argc, argv, windowed);

    platform::World world(platform::World::fromEnvironment());

    std::unique_ptr<WaitWindow> window;
    if (windowed) {
        window = std::make_unique<WaitWindow>();
        window->showNow();
    }

    QString error;
    const files::Status st = data::createAndSeed(world, &error);
    if (st == files::Status::Ok)
        return 0;

    const QString text = QStringLiteral("The data files could not be created in %1.\n%2").arg(world.dataFolder(), error);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (window)
        window->showFailure(text);
    return 1;
}
