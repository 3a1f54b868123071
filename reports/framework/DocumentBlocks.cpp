#include "reports/framework/DocumentBlocks.h"

#include "shared/routine/Routine.h"

#include <QStringList>

namespace reports {

namespace {

template <class T> QString clip(const T& text)
{
    QString s = text.qstr();
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// The pieces with the gap before each piece after the first.
QString joined(std::initializer_list<QString> pieces, std::initializer_list<const char*> gaps)
{
    QString out;
    auto gap = gaps.begin();
    bool first = true;
    for (const QString& p : pieces) {
        if (!first && gap != gaps.end())
            out += QLatin1String(*gap++);
        first = false;
        out += p;
    }
    return out;
}

} // namespace

Letterhead letterhead(const data::SetUp& set, const data::SetRep& ser)
{
    using routine::TaxSystem;
    Letterhead l;
    const QString email = clip(set.EMAILADDRESS), web = clip(set.WEBSITEADDRESS);
    l[6] = email;
    l[7] = web;
    const TaxSystem tax = routine::taxSystem(set.DisplayTaxType.str());
    const QString place =
        tax == TaxSystem::European
            ? joined({clip(set.CITY), clip(set.COUNTY), clip(set.ZIPCODE), clip(set.STATE), clip(set.COUNTRY)},
                     {" ", " ", " ", "  "})
            : joined({clip(set.CITY), clip(set.STATE), clip(set.ZIPCODE), clip(set.COUNTRY)}, {" ", " ", "  "});
    l[0] = clip(set.COMPANYNAME);
    l[1] = clip(set.ADDRESS);
    std::size_t free = 0;
    if (tax == TaxSystem::CanadianGstPst || tax == TaxSystem::CanadianHst) {
        l[2] = clip(set.CITY) + QLatin1Char(' ') + clip(set.STATE);
        l[3] = clip(set.ZIPCODE) + QLatin1Char(' ') + clip(set.COUNTRY);
        free = 4;
    } else if (!clip(set.ADDRESS2).isEmpty()) {
        l[2] = clip(set.ADDRESS2);
        if (!clip(set.ADDRESS3).isEmpty()) {
            l[3] = clip(set.ADDRESS3);
            l[4] = place;
            free = 5;
        } else {
            l[3] = place;
            free = 4;
        }
    } else {
        l[2] = place;
        free = 3;
    }
    const QString phone = clip(set.PHONENO), fax = clip(set.FAXNO);
    // Only a fax: the e-mail and web lines stay where they are.
    if (phone.isEmpty() && !fax.isEmpty())
        return l;
    QStringList moved;
    if (!phone.isEmpty())
        moved << clip(ser.PHONESTRING) + QLatin1Char(' ') + phone + (fax.isEmpty() ? QString() : " / Fax: " + fax);
    moved << email << web;
    for (std::size_t i = free; i < l.size(); ++i)
        l[i] = i - free < std::size_t(moved.size()) ? moved[qsizetype(i - free)] : QString();
    return l;
}

Letterhead documentLetterhead(const data::SetUp& set, const data::SetRep& ser, int printChoice)
{
    if (printChoice != 0 || ser.PRINTNOHEADER)
        return {};
    return letterhead(set, ser);
}

ShipTo invoiceShipTo(const data::Invoice& inv, const data::SetRep& ser, const data::SetUp& set)
{
    using routine::TaxSystem;
    ShipTo s;
    if (clip(inv.SADDRESS).isEmpty() || !ser.PRINTSHIPPING)
        return s;
    s.name = clip(inv.SName);
    s.company = clip(inv.SCompany);
    s.address = clip(inv.SADDRESS);
    s.address2 = clip(inv.SADDRESS2);
    s.address3 = clip(inv.SADDRESS3);
    s.phone = clip(inv.SPHONENO);
    switch (routine::taxSystem(set.DisplayTaxType.str())) {
    case TaxSystem::CanadianGstPst:
    case TaxSystem::CanadianHst:
        s.address2 = clip(inv.SCity) + QLatin1Char(' ') + clip(inv.SState);
        s.address3 = clip(inv.SZipCode) + QLatin1Char(' ') + clip(inv.SCountry);
        break;
    case TaxSystem::UnitedStates:
    case TaxSystem::Australia:
        // The state at its full three characters.
        s.place = clip(inv.SCity) + QLatin1Char(' ') + inv.SState.qstr().leftJustified(3, QLatin1Char(' ')) +
                  QLatin1Char(' ') + clip(inv.SZipCode) + QLatin1Char(' ') + clip(inv.SCountry);
        break;
    case TaxSystem::European:
        s.place = joined({clip(inv.SCity), clip(inv.SCounty), clip(inv.SZipCode), clip(inv.SCountry)}, {" ", " ", " "});
        break;
    case TaxSystem::International:
        s.place = joined({clip(inv.SZipCode), clip(inv.SCity), clip(inv.SCountry)}, {" ", " "});
        break;
    case TaxSystem::Other:
        break;
    }
    if (s.company.isEmpty()) {
        s.company = s.name;
        s.name.clear();
    }
    if (s.address2.isEmpty()) {
        s.address2 = s.place;
        s.address3.clear();
        s.place.clear();
    } else if (s.address3.isEmpty()) {
        s.address3 = s.place;
        s.place.clear();
    }
    return s;
}

TaxCaptions taxCaptions(const data::SetRep& ser, const data::SetUp& set, const data::Customer& cus,
                        const QString& customerTaxNo)
{
    using routine::TaxSystem;
    TaxCaptions t;
    if (!ser.DISPLAYTAXNO)
        return t;
    const bool alternate = cus.UseAlternateLanguage != 0;
    const QString taxCaption = clip(alternate ? ser.TAXNOSTRING1 : ser.TAXNOSTRING);
    const QString abnCaption = clip(alternate ? ser.ABNSTRING1 : ser.ABNSTRING);
    const QString customer = customerTaxNo.trimmed();
    t.taxNoCaption = taxCaption;
    t.taxNo = clip(set.GSTNUMBER);
    const TaxSystem tax = routine::taxSystem(set.DisplayTaxType.str());
    if (tax == TaxSystem::CanadianGstPst) {
        t.abnCaption = abnCaption;
        t.abn = clip(set.ABNUMBER);
        if (!customer.isEmpty())
            t.customerTaxNo = QStringLiteral("PST#: ") + customer;
        return t;
    }
    if (!customer.isEmpty())
        t.customerTaxNo = taxCaption + QLatin1Char(' ') + customer;
    if (tax == TaxSystem::Australia) {
        t.abnCaption = abnCaption;
        t.abn = clip(set.ABNUMBER);
    }
    return t;
}

} // namespace reports
