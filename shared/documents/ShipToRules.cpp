/*
 * Moves ship-to addresses between customer and ShipTo, decides when a document's address is
 * locked, and keeps bar-code values in step with postal codes. The wording of prompt and title
 * comes from the tax type.
 */
#include "shared/documents/ShipToRules.h"

#include "shared/routine/PostalCode.h"
#include "shared/routine/Routine.h"

namespace documents {

ShipTo shipToOf(const data::Customer& c)
{
    // The customer spells its address lines differently from the documents, so the template does
    // not fit. The values are positional and must follow ShipTo's field order.
    return {c.SName,  c.SCompany, c.SAddress, c.SAddress2, c.SAddress3, c.SCity,
            c.SState, c.SZipCode, c.SCounty,  c.SCountry,  c.SATTN,     c.SPHONENO};
}

void putCustomerShipTo(data::Customer& c, const ShipTo& s)
{
    // Compared before the fields are overwritten; afterwards the codes would always be equal.
    const bool newZip = !(c.SZipCode == s.SZipCode);
    c.SName = s.SName;
    c.SCompany = s.SCompany;
    c.SAddress = s.SADDRESS;
    c.SAddress2 = s.SADDRESS2;
    c.SAddress3 = s.SADDRESS3;
    c.SCity = s.SCity;
    c.SState = s.SState;
    c.SZipCode = s.SZipCode;
    c.SCounty = s.SCounty;
    c.SCountry = s.SCountry;
    c.SATTN = s.SATTN;
    c.SPHONENO = s.SPHONENO;
    if (newZip)
        c.SUpscsValue = fillin::postalBarCodeValue(c.SZipCode.str());
}

bool shipToLocked(const data::Invoice& d)
{
    return d.AmountPaid != 0;
}

bool shipToLocked(const data::Credit& d)
{
    return d.TotalDue != 0;
}

bool shipToLocked(const data::PurOrder& d)
{
    return d.AmountPaid != 0;
}

QString statePrompt(std::string_view displayTaxType)
{
    return rules::taxWords(displayTaxType).statePrompt;
}

QString shipToTitle(std::string_view displayTaxType)
{
    return QStringLiteral("View/Change Customer %1 Address...").arg(rules::taxWords(displayTaxType).shipping);
}

std::optional<std::string> shipToBarCode(std::string_view oldZip, std::string_view newZip,
                                         std::string_view customerShipZip)
{
    // Trailing blanks do not count. With old and new both "12345", a customer code of "12345"
    // gives nullopt, but "54321" gives the value for "12345".
    if (files::rtrim(oldZip) == files::rtrim(newZip) && files::rtrim(newZip) == files::rtrim(customerShipZip))
        return std::nullopt;
    return fillin::postalBarCodeValue(files::rtrim(newZip));
}

} // namespace documents
