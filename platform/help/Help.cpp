#include "platform/help/Help.h"

#include "platform/shell/Shell.h"
#include "platform/world/World.h"

#include <QFileInfo>
#include <QUrl>

namespace help {

QString pagePath(const QString& page)
{
    // A page name is a file name of the help folder, never a path out of it.
    const QString name = QFileInfo(page.trimmed()).fileName();
    return platform::World::current().workPath(QStringLiteral("help/") + name);
}

bool showTopic(const QString& page)
{
    const QString file = pagePath(page);
    if (page.trimmed().isEmpty() || !QFileInfo(file).isFile())
        return false;
    return shell::desktop().openUrl(QUrl::fromLocalFile(file));
}

bool showContents()
{
    return showTopic(QStringLiteral("index.htm"));
}

} // namespace help
