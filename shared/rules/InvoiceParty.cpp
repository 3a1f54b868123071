/*
 * Fills an invoice from its customer through two helpers, then copies the three payment terms
 * fields.
 */
#include "shared/rules/InvoiceParty.h"

namespace rules {

void copyCustomerToInvoice(data::Invoice& inv, const data::Customer& cus)
{
    customerIntoDocument(inv, cus);
    shipToFromCustomer(inv, cus, true);
    inv.TERMS30DAYS = cus.Terms30Days;
    inv.TERMS60DAYS = cus.Terms60Days;
    inv.TERMS90DAYS = cus.Terms90Days;
}

} // namespace rules
