#include "frame/MainFrame.h"
#include "platform/world/World.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("DunmereSoftware");
    QApplication::setApplicationName("Corvanta");
    platform::World world(platform::World::fromEnvironment());

    frame::MainFrame frame;
    frame.show();
    return app.exec();
}
