#pragma once

// The columns the document line lists share: the line number, the "D" of a
// line with its own discount, and price and extended amount as a line with
// such a discount shows them (the record itself unchanged).

#include "data/Context.h"
#include "platform/window/PagedList.h"

namespace tables {

double shownPrice(double price, double lineDiscount);
double shownExtended(double amount, double discountAmount, double lineDiscount, const data::SetUp& set);

// The pictures a line list shows money (0) and quantities (2) in: the
// company's currency names, else the routine's own pictures.
QString listPicture(const data::SetUp& set, int which);

namespace columns {
window::ListColumn itemNo();
// "D" for a line with a discount of its own; blank for every line without the field.
window::ListColumn discountMark(const files::TableDesc& lines);
window::ListColumn price(const files::TableDesc& lines, const QString& money);
window::ListColumn extended(const files::TableDesc& lines, const QString& money, const data::SetUp& set);
} // namespace columns

} // namespace tables
