#pragma once

// What a window shows the operator and what its help page says of it.

#include <QString>
#include <QStringList>

class QWidget;

namespace testing_support {

// The words of a help page without its markup, with those of the standard
// page of buttons and messages when it links there.
QString helpWords(const QString& page);
// The words on the buttons the operator sees in the window and, with `tabs`,
// on its tabs; signs such as the record moves are left out.
QStringList namesShown(QWidget* window, bool tabs = true);
// Those of the names the page does not name.
QStringList unnamed(const QString& page, const QStringList& names);

} // namespace testing_support
