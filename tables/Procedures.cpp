#include "tables/Procedures.h"

#include "tables/invoices/InvoiceWindows.h"
#include "tables/reference/ShippingReferer.h"
#include "tables/security/RightsEditor.h"

namespace tables {

void registerProcedures(runtime::Runtime& rt)
{
    registerReferenceWindows(rt);
    registerInvoiceWindows(rt);
    registerSecurityProcedures(rt);
}

} // namespace tables
