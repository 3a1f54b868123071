#pragma once

#include <QString>

namespace help {

// Opens a window's help page ("idh_brwinvoices.htm") from the program's help
// folder in the desktop's browser. False when the page is not there.
bool showTopic(const QString& page);
// The help's first page.
bool showContents();
// The file a page is read from.
QString pagePath(const QString& page);

} // namespace help
