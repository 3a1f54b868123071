/*
 * Picks the pictures for money and dates by trying a global, then the company's own picture, then
 * a fixed default. A global of blanks counts as not set, and formPictures makes the choices for a
 * whole document form.
 */
#include "tables/common/Pictures.h"

#include "data/Globals.h"
#include "shared/routine/Routine.h"

namespace tables {

QString moneyPicture(const data::SetUp& set, const QString& global, int index)
{
    if (!global.trimmed().isEmpty())
        return global.trimmed();
    // The index must be a slot the company's pictures have.
    if (const auto own = fillin::moneyPictures(set))
        return QString::fromStdString((*own)[std::size_t(index)]);
    return QStringLiteral("@n-12.2");
}

QString blankWhenZero(QString picture)
{
    picture = picture.trimmed();
    // @n-12.2 becomes @n-12.2b; a picture already ending in b or B is kept, so a second call adds
    // nothing.
    return picture.endsWith(QChar('b'), Qt::CaseInsensitive) ? picture : picture + QStringLiteral("b");
}

QString datePicture(const data::SetUp& set, const QString& global)
{
    if (!global.trimmed().isEmpty())
        return global.trimmed();
    if (const auto own = fillin::datePicture(set))
        return QString::fromStdString(*own);
    return QStringLiteral("@d2");
}

FormPictures formPictures(const data::SetUp& set)
{
    const data::Globals& g = data::GLO();
    return {datePicture(set, g.DateName.qstr()), moneyPicture(set, g.CurrencyName.qstr(), 0),
            moneyPicture(set, g.CurrencyName4.qstr(), 4), moneyPicture(set, g.CurrencyName6.qstr(), 6)};
}

} // namespace tables
