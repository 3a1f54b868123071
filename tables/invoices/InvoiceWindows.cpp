/*
 * Binds the invoice form, list and print selection to the names that start them; a changed name
 * must change wherever it is started.
 */
#include "tables/invoices/InvoiceWindows.h"

#include "platform/runtime/Runtime.h"
#include "tables/invoices/InvoiceForm.h"
#include "tables/invoices/InvoiceList.h"
#include "tables/invoices/InvoicePrintSelection.h"

namespace tables {

void registerInvoiceWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Upd:Invoice", Upd::Invoice);
    rt.registerProcedure("Brw:Invoice", Brw::Invoice);
    rt.registerProcedure(InvoicePrintSelectionName, Brw::GetInvoicePickListPrintMulitple);
}

} // namespace tables
