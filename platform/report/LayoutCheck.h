#pragma once

#include "platform/report/Fonts.h"
#include "platform/report/Page.h"

#include <QRectF>
#include <QStringList>

// What a page's texts cover on paper, and the faults of a printed page that an
// operator sees at once: texts printed over each other or running into each
// other on a line, a line crowding a box's caption, a text cut or touched by
// a rule or a box edge, a text touched by bars or a picture, anything beyond
// the paper.
namespace reportkit {

// The ink of a text item: its glyphs' extent where its alignment puts it.
QRectF inkOf(const Item& item, TextMeasure& measure);

// One line per fault, "page 2: ..."; empty when the pages are clean.
QStringList layoutFaults(const Page& page, int pageNumber, TextMeasure& measure);
QStringList layoutFaults(const PageList& pages);

} // namespace reportkit
