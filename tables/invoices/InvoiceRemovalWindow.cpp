/*
 * Runs the shared confirm-and-void routine for the invoice kind; an absent result counts as not
 * voided.
 */
#include "tables/invoices/InvoiceRemovalWindow.h"

#include "tables/common/DocumentRemoval.h"
#include "tables/invoices/InvoiceList.h"

namespace tables::invoices {

bool confirmAndVoid(data::Context& ctx, files::Int32 invoiceNo)
{
    return tables::confirmAndVoid(ctx, invoiceListKind(), invoiceNo).value_or(false);
}

} // namespace tables::invoices
