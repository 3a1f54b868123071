#pragma once

#include "platform/world/Install.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

// The application of a companion program: with widgets when a window can be
// shown, else without (no display, or a headless platform), under the
// organisation and name the main program's settings use.
inline std::unique_ptr<QCoreApplication> makeToolApplication(int& argc, char** argv, bool& windowed)
{
    windowed = platform::canShowWindow();
    std::unique_ptr<QCoreApplication> app;
    if (windowed)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("DunmereSoftware"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvanta"));
    return app;
}
