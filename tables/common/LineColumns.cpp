/*
 * Builds the columns that document line lists share and works out the figures they show. The
 * computed columns look their fields up by name once, when the column is made, and read them from
 * each row later. Price and extended amount pass through shownPrice and shownExtended before they
 * are formatted, so a line discount shows in the list only.
 */
#include "tables/common/LineColumns.h"

#include "data/Globals.h"
#include "platform/picture/Picture.h"
#include "shared/routine/Routine.h"
#include "data/rules/TaxSystem.h"
#include "tables/common/Pictures.h"

namespace tables {

double shownPrice(double price, double lineDiscount)
{
    // A price of 80 with a line discount of 25 shows as 80 * (1 - 25 / 100) = 60.
    return lineDiscount != 0 ? price * (1 - lineDiscount / 100) : price;
}

double shownExtended(double amount, double discountAmount, double lineDiscount, const data::SetUp& set)
{
    // Under the Australian system the amount shows as stored. Elsewhere 100 with a discount amount
    // of 15 shows as 85.
    if (lineDiscount != 0 && rules::taxSystem(set.DisplayTaxType) != rules::TaxSystem::Australia)
        return amount - discountAmount;
    return amount;
}

QString listPicture(const data::SetUp& set, int which)
{
    const data::Globals& g = data::GLO();
    return moneyPicture(set, (which == 2 ? g.CurrencyName2 : g.CurrencyName).qstr(), which);
}

namespace columns {

namespace {
const auto Right = Qt::AlignRight | Qt::AlignVCenter;

// A number field of the row's line, 0 when the table has none.
std::function<double(const files::Row&)> number(const files::TableDesc& t, const char* name)
{
    const files::FieldDesc* f = t.field(name);
    // The function keeps the field's pointer, so the field description must live as long as the
    // column.
    return [f](const files::Row& r) { return f ? files::toReal(f->get(*r.record)) : 0.0; };
}
} // namespace

window::ListColumn itemNo()
{
    return {QStringLiteral("#"), QStringLiteral("ItemNo"), QStringLiteral("@n3"), 4, Right};
}

window::ListColumn discountMark(const files::TableDesc& lines)
{
    window::ListColumn mark(QStringLiteral("D"), QString(), QString(), 2);
    mark.text = [discount = number(lines, "LINEITEMDISCOUNT")](const files::Row& r) {
        return discount(r) != 0 ? QStringLiteral("D") : QString();
    };
    return mark;
}

window::ListColumn price(const files::TableDesc& lines, const QString& money)
{
    window::ListColumn c(QStringLiteral("Price"), QString(), QString(), 11, Right);
    c.text = [money, price = number(lines, "PRICE"), discount = number(lines, "LINEITEMDISCOUNT")](
                 const files::Row& r) { return picture::format(money, shownPrice(price(r), discount(r))).trimmed(); };
    return c;
}

window::ListColumn extended(const files::TableDesc& lines, const QString& money, const data::SetUp& set)
{
    window::ListColumn c(QStringLiteral("Extended"), QString(), QString(), 12, Right);
    // The set-up is captured by value: the column keeps the tax system it was built with, even if
    // the settings change later.
    c.text = [money, set, amount = number(lines, "AMOUNT"), discountAmount = number(lines, "DISCOUNTAMOUNT"),
              discount = number(lines, "LINEITEMDISCOUNT")](const files::Row& r) {
        return picture::format(money, shownExtended(amount(r), discountAmount(r), discount(r), set)).trimmed();
    };
    return c;
}

} // namespace columns

} // namespace tables
