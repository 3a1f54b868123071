#pragma once

// The ship-to address of an invoice, credit memo or purchase order as the
// address window edits it, and what its Ok does to the document and customer.

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Purchasing.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace documents {

using files::Text;

// The twelve ship-to fields every document and the customer carry.
struct ShipTo {
    Text<35> SName;
    Text<40> SCompany;
    Text<40> SADDRESS;
    Text<40> SADDRESS2;
    Text<40> SADDRESS3;
    Text<25> SCity;
    Text<3> SState;
    Text<10> SZipCode;
    Text<20> SCounty;
    Text<25> SCountry;
    Text<40> SATTN;
    Text<30> SPHONENO;

    bool operator==(const ShipTo&) const = default;
};

// The three documents spell their ship-to fields alike.
template <class Doc> ShipTo shipToOf(const Doc& d)
{
    return {d.SName,  d.SCompany, d.SADDRESS, d.SADDRESS2, d.SADDRESS3, d.SCity,
            d.SState, d.SZipCode, d.SCounty,  d.SCountry,  d.SATTN,     d.SPHONENO};
}

template <class Doc> void putShipTo(Doc& d, const ShipTo& s)
{
    d.SName = s.SName;
    d.SCompany = s.SCompany;
    d.SADDRESS = s.SADDRESS;
    d.SADDRESS2 = s.SADDRESS2;
    d.SADDRESS3 = s.SADDRESS3;
    d.SCity = s.SCity;
    d.SState = s.SState;
    d.SZipCode = s.SZipCode;
    d.SCounty = s.SCounty;
    d.SCountry = s.SCountry;
    d.SATTN = s.SATTN;
    d.SPHONENO = s.SPHONENO;
}

ShipTo shipToOf(const data::Customer& c);

// Puts a changed ship-to address into the customer. The customer's bar-code
// value follows its ship-to postal code, which it is printed with.
void putCustomerShipTo(data::Customer& c, const ShipTo& s);

// A document with money received against it keeps the address it was billed with.
bool shipToLocked(const data::Invoice& d);
bool shipToLocked(const data::Credit& d);
bool shipToLocked(const data::PurOrder& d);

// "PROV:" under the Canadian and European tax systems, "ST:" under the others.
QString statePrompt(std::string_view displayTaxType);
QString shipToTitle(std::string_view displayTaxType);

// The document's bar-code value after its ship-to postal code went from
// oldZip to newZip: the value of newZip, unless the code is unchanged and is
// the customer's own ship-to code, whose value the document already carries
// (nullopt: keep the value).
std::optional<std::string> shipToBarCode(std::string_view oldZip, std::string_view newZip,
                                         std::string_view customerShipZip);

// The window's Ok on the document: the address typed, and the bar-code value
// that goes with its postal code.
template <class Doc> void takeShipTo(Doc& d, const ShipTo& typed, std::string_view customerShipZip)
{
    const std::string oldZip = d.SZipCode.str();
    putShipTo(d, typed);
    if (const std::optional<std::string> v = shipToBarCode(oldZip, d.SZipCode.str(), customerShipZip))
        d.SUPSCSVALUE = *v;
}

} // namespace documents
