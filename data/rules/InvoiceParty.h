#pragma once

// What an invoice takes from its customer whoever makes it: the names, the
// currency, the ship-to address and the payment terms.

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Settings.h"
#include "data/rules/NewRecords.h"

namespace rules {

// The customer's numbers, names and currency into a document (an invoice, a credit memo).
template <class Doc> void customerIntoDocument(Doc& doc, const data::Customer& cus)
{
    doc.CustomerNo = cus.CustomerNo.str();
    doc.LName = cus.LName.str();
    doc.FName = cus.FName.str();
    doc.CUSTOMER = cus.Customer_.str();
    doc.Company = cus.Company.str();
    doc.CURRENCYSYMBOL = cus.CurrencySymbol.str();
    doc.DISPLAYCURRENCYTYPE = cus.DisplayCurrencyType.str();
    doc.CURRENCYRATE = partyRate(cus.CurrencyRate);
}

// The customer's ship-to block into a document; the phone too when `phone`.
template <class Doc> void shipToFromCustomer(Doc& doc, const data::Customer& cus, bool phone)
{
    doc.SName = cus.SName.str();
    doc.SCompany = cus.SCompany.str();
    doc.SADDRESS = cus.SAddress.str();
    doc.SADDRESS2 = cus.SAddress2.str();
    doc.SADDRESS3 = cus.SAddress3.str();
    doc.SCity = cus.SCity.str();
    doc.SCounty = cus.SCounty.str();
    doc.SState = cus.SState.str();
    doc.SCountry = cus.SCountry.str();
    doc.SZipCode = cus.SZipCode.str();
    doc.SUPSCSVALUE = cus.SUpscsValue.str();
    doc.SATTN = cus.SATTN.str();
    if (phone)
        doc.SPHONENO = cus.SPHONENO.str();
}

void copyCustomerToInvoice(data::Invoice& inv, const data::Customer& cus);

// Which of the customer's marks exempts it under a single-rate tax system:
// the forms read the PST mark, an invoice made from a purchase order the GST one.
enum class SingleRateExemption { Pst, Gst };

// The tax rates a document (an invoice, a credit memo) takes from its
// customer by the company's tax system: each the customer's when set, else
// the company's default when set, else the document's own stays.
template <class Doc>
void documentTaxRates(Doc& doc, const data::Customer& cus, const data::SetUp& set,
                      SingleRateExemption exemption = SingleRateExemption::Pst);

} // namespace rules
