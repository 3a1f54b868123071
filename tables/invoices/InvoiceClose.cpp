/*
 * Runs the shared document closing for the current invoice, then clears the customer number,
 * customer name and test flag.
 */
#include "tables/invoices/InvoiceClose.h"

namespace tables {

void closeInvoiceForm(data::Context& ctx, errors::ErrorManager& errors, const ClosePlan& plan)
{
    closeDocumentForm(ctx, errors, rules::invoiceKind(), ctx.INV.InvoiceNo, plan, NoEmailAddressText);
    data::Globals& g = data::GLO();
    ctx.INV.CustomerNo.clear();
    g.CustomerName.clear();
    g.TestData = 0;
}

} // namespace tables
