/*
 * Copies a customer's details and payment terms into an invoice, and sets the tax rates of an
 * invoice or credit memo. The company's tax system picks the branch, and the customer's exemption
 * marks are tested before rates are looked up. Zero means "not set" for a rate, so only an
 * exemption or an unused tax writes 0.
 */
#include "data/rules/InvoiceParty.h"

#include "data/rules/TaxSystem.h"

namespace rules {

void copyCustomerToInvoice(data::Invoice& inv, const data::Customer& cus)
{
    customerIntoDocument(inv, cus);
    shipToFromCustomer(inv, cus, true);
    inv.TERMS30DAYS = cus.Terms30Days;
    inv.TERMS60DAYS = cus.Terms60Days;
    inv.TERMS90DAYS = cus.Terms90Days;
}

namespace {
// A rate is taken only when it is set; otherwise the field keeps its value.
void take(double& field, double rate)
{
    if (rate != 0)
        field = rate;
}
void takeFirst(double& field, double first, double second)
{
    // With a customer rate of 0 and a default of 7 the field becomes 7; with both 0 it is left
    // alone.
    take(field, first != 0 ? first : second);
}
} // namespace

template <class Doc>
void documentTaxRates(Doc& inv, const data::Customer& cus, const data::SetUp& set, SingleRateExemption exemption)
{
    switch (taxSystem(set.DisplayTaxType)) {
    case TaxSystem::CanadianGstPst:
        if (cus.NoPSTTax)
            inv.TAXRATE = 0;
        else
            takeFirst(inv.TAXRATE, cus.TaxAmount, set.CUSTOMERTAXRATE);
        inv.GSTTAXRATE = cus.NoGSTTax ? 0 : double(set.GST);
        break;
    case TaxSystem::UnitedStates:
        if (cus.NoPSTTax) {
            inv.TAXRATE = inv.COUNTYTAXRATE = inv.CITYTAXRATE = 0;
        } else if (set.GraduatedTax) {
            // Graduated tax skips the customer's own rate.
            take(inv.TAXRATE, set.CUSTOMERTAXRATE);
            inv.COUNTYTAXRATE = inv.CITYTAXRATE = 0;
        } else {
            takeFirst(inv.TAXRATE, cus.TaxAmount, set.CUSTOMERTAXRATE);
            takeFirst(inv.COUNTYTAXRATE, cus.CountyTax, set.CUSTOMERCOUNTYTAXRATE);
            takeFirst(inv.CITYTAXRATE, cus.CityTax, set.CUSTOMERCITYTAXRATE);
        }
        break;
    default:
        if (exemption == SingleRateExemption::Gst ? cus.NoGSTTax : cus.NoPSTTax)
            inv.TAXRATE = 0;
        else
            takeFirst(inv.TAXRATE, cus.TaxAmount, set.CUSTOMERTAXRATE);
        // A single-rate system clears these even for exempt customers, so no earlier rates linger.
        inv.COUNTYTAXRATE = inv.CITYTAXRATE = 0;
        break;
    }
}

// The template body lives here, so each document type needs its own instantiation to link.
template void documentTaxRates(data::Invoice&, const data::Customer&, const data::SetUp&, SingleRateExemption);
template void documentTaxRates(data::Credit&, const data::Customer&, const data::SetUp&, SingleRateExemption);

} // namespace rules
