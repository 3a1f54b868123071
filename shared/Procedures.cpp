/*
 * Gathers the registrations of the shared windows in one call for start-up. The shipping method
 * form is registered here by name; the other windows come from their own areas' functions, which
 * are handed the same runtime.
 */
#include "shared/Procedures.h"

#include "data/DraftCancellers.h"
#include "exchange/ExchangeWindows.h"
#include "platform/runtime/Runtime.h"
#include "shared/archive/ArchiveWindows.h"
#include "shared/archive/YearEndWindows.h"
#include "shared/documents/DocumentWindows.h"
#include "shared/email/EmailWindows.h"
#include "shared/forms/ShippingMethodForm.h"
#include "shared/maintenance/MaintenanceWindow.h"
#include "shared/prompts/Prompts.h"
#include "data/rules/Unpost.h"
#include "shared/tagsets/TagSetWindow.h"
#include "shared/yearend/InvoiceNewNumbers.h"

namespace routines {

void registerProcedures(runtime::Runtime& rt)
{
    rt.registerProcedure("Upd:ShippingMethod", Upd::ShippingMethod);
    // This call and the next take no runtime: they register how drafts are dropped or cancelled,
    // not windows.
    data::registerDroppedDrafts<data::Shipping>();
    rules::registerDocumentDraftCancellers();
    registerPrompts(rt);
    registerTagSetWindow(rt);
    registerDocumentWindows(rt);
    registerEmailWindows(rt);
    exchange::registerExchangeWindows(rt);
    archive::registerArchiveWindows(rt);
    archive::registerYearEndWindows(rt);
    maintenance::registerMaintenanceWindow(rt);
    yearend::registerRenumberingWindow(rt);
}

} // namespace routines
