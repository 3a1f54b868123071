#include "platform/world/Install.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

QString folderOr(const QString& programFolder)
{
    return programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
}

// The installed place first: beside an installed program (/usr/bin) another
// package's "open" may stand. A build tree has no such place, so there the
// one beside the program is taken, and named in a message when it is missing.
template <class Holds>
QString firstOf(const QString& programFolder, const QString& beside, const QString& installed, Holds holds)
{
    const QDir dir(folderOr(programFolder));
    const QString inInstall = QDir::cleanPath(dir.filePath(installed));
    if (holds(inInstall))
        return inInstall;
    return QDir::cleanPath(dir.filePath(beside));
}

} // namespace

QString companionProgram(const QString& name, const QString& programFolder)
{
    return firstOf(programFolder, name, QStringLiteral("../lib/corvanta/") + name,
                   [](const QString& p) { return QFileInfo(p).isFile() && QFileInfo(p).isExecutable(); });
}

QString companionFolder(const QString& name, const QString& programFolder)
{
    return firstOf(programFolder, name, QStringLiteral("../share/corvanta/") + name,
                   [](const QString& p) { return QFileInfo(p).isDir(); });
}

bool canShowWindow()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").toLower();
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    const bool desktop = platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
    return !desktop || !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace platform
