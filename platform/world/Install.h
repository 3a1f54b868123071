#pragma once

#include <QString>

namespace platform {

// Where the program's companions are: in the installed tree, where the main
// program alone is on the PATH (bin/corvapp) and the rest is private to it
// (lib/corvanta/open, share/corvanta/help), or else beside it, as in the build
// tree (bin/open, bin/help). The folder is the running program's by default.
QString companionProgram(const QString& name, const QString& programFolder = QString());
QString companionFolder(const QString& name, const QString& programFolder = QString());

// Whether a companion program can show a window: not on the headless
// platforms, and not without a display for the desktop ones (QApplication
// would abort there).
bool canShowWindow();

} // namespace platform
