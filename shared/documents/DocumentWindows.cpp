/*
 * Ties each procedure name to the function in Win that builds its window, so a window can be
 * started by name through the runtime.
 */
#include "shared/documents/DocumentWindows.h"

#include "platform/runtime/Runtime.h"
#include "shared/documents/PaymentTermsWindow.h"
#include "shared/documents/PictureViewer.h"
#include "shared/documents/ShippingAddressWindow.h"
#include "shared/documents/ShippingMethodWindow.h"

namespace routines {

// Callers must use these names exactly. The payment terms and picture windows also pass their name
// to SmallWindow as their procedure, so the two spellings should change together.
void registerDocumentWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Win:ChangeShippingAddressInvoice", Win::ChangeShippingAddressInvoice);
    rt.registerProcedure("Win:ChangeShippingAddressCreditMemo", Win::ChangeShippingAddressCreditMemo);
    rt.registerProcedure("Win:ChangeShippingAddressPurchaseOrder", Win::ChangeShippingAddressPurchaseOrder);
    rt.registerProcedure("Win:InvoiceTerm", Win::InvoiceTerm);
    rt.registerProcedure("Win:ShippingMethodInvoice", Win::ShippingMethodInvoice);
    rt.registerProcedure("Win:ShippingMethodPurchaseOrder", Win::ShippingMethodPurchaseOrder);
    rt.registerProcedure("Win:ViewLargerImage", Win::ViewLargerImage);
}

} // namespace routines
