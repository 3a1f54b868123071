#include "tables/invoices/InvoiceWindows.h"

#include "platform/runtime/Runtime.h"
#include "tables/invoices/InvoiceForm.h"

namespace tables {

void registerInvoiceWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Upd:Invoice", Upd::Invoice);
}

} // namespace tables
