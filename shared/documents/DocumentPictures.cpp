/*
 * Lays one document's currency over a copy of the company's SetUp to get its money pictures, and
 * builds the path of its PDF.
 */
#include "shared/documents/DocumentPictures.h"

#include "platform/world/World.h"

namespace fillin {

DocumentPictures documentPictures(const data::SetUp& company, const QString& currencyType,
                                  const QString& currencySymbol, std::optional<int> currencyLocation,
                                  const MoneyPictures& fallback, const QString& date)
{
    DocumentPictures d;
    d.date = date;
    data::SetUp own = company;
    own.DISPLAYCURRENCYTYPE = currencyType.toStdString();
    own.CURRENCYSYMBOL = currencySymbol.trimmed().toStdString();
    if (currencyLocation)
        own.CURRENCYLOCATION = files::UInt8(*currencyLocation);
    // Tried in order: the document's currency, the company's unchanged SetUp, then the caller's
    // pictures, so money is filled in each case.
    if (auto p = moneyPictures(own))
        d.money = *p;
    else if (auto c = moneyPictures(company))
        d.money = *c;
    else
        d.money = fallback;
    return d;
}

QString documentPdfPath(const platform::World& world, const QString& prefix, int number)
{
    // Eight is the least width, not a limit: 123456789 keeps its nine digits.
    return world.workPath(QStringLiteral("Pdf/%1%2.pdf").arg(prefix).arg(number, 8, 10, QLatin1Char('0')));
}

} // namespace fillin
