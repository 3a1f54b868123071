#include "shared/rules/InvoiceParty.h"

namespace rules {

void copyCustomerToInvoice(data::Invoice& inv, const data::Customer& cus)
{
    inv.CustomerNo = cus.CustomerNo.str();
    inv.LName = cus.LName.str();
    inv.FName = cus.FName.str();
    inv.CUSTOMER = cus.Customer_.str();
    inv.Company = cus.Company.str();
    inv.CURRENCYSYMBOL = cus.CurrencySymbol.str();
    inv.DISPLAYCURRENCYTYPE = cus.DisplayCurrencyType.str();
    inv.CURRENCYRATE = cus.CurrencyRate;
    inv.SName = cus.SName.str();
    inv.SCompany = cus.SCompany.str();
    inv.SADDRESS = cus.SAddress.str();
    inv.SADDRESS2 = cus.SAddress2.str();
    inv.SADDRESS3 = cus.SAddress3.str();
    inv.SCity = cus.SCity.str();
    inv.SCounty = cus.SCounty.str();
    inv.SState = cus.SState.str();
    inv.SCountry = cus.SCountry.str();
    inv.SZipCode = cus.SZipCode.str();
    inv.SUPSCSVALUE = cus.SUpscsValue.str();
    inv.SATTN = cus.SATTN.str();
    inv.SPHONENO = cus.SPHONENO.str();
    inv.TERMS30DAYS = cus.Terms30Days;
    inv.TERMS60DAYS = cus.Terms60Days;
    inv.TERMS90DAYS = cus.Terms90Days;
}

} // namespace rules
