/*
 * Puts the purchase order and receiving windows within reach of the runtime by string name, and
 * signs up two record types for the clean-up of dropped drafts.
 */
#include "tables/purchasing/PurchaseOrderWindows.h"

#include "data/DraftCancellers.h"
#include "platform/runtime/Runtime.h"
#include "tables/memos/MemoWindows.h"
#include "tables/purchasing/PurchaseOrderForm.h"
#include "tables/purchasing/PurchaseOrderLineForm.h"
#include "tables/purchasing/PurchaseOrderList.h"
#include "tables/purchasing/ReceiveInventory.h"

namespace tables {

void registerPurchaseOrderWindows(runtime::Runtime& rt)
{
    // These strings are what callers ask for: the receiving list names its form
    // "Upd:ReceiveVendorInventory", so a name changed here must change there too.
    rt.registerProcedure("Upd:PurchaseOrder", Upd::PurchaseOrder);
    rt.registerProcedure("Upd:PurchaseOrderDescription", Upd::PurchaseOrderDescription);
    rt.registerProcedure("Win:PurchaseOrderMemo", Win::PurchaseOrderMemo);
    rt.registerProcedure("Brw:PurchaseOrder", Brw::PurchaseOrder);
    rt.registerProcedure("Brw:ReceiveVendorInventory", Brw::ReceiveVendorInventory);
    rt.registerProcedure("Upd:ReceiveVendorInventory", Upd::ReceiveVendorInventory);
    data::registerDroppedDrafts<data::PurDescription>();
    data::registerDroppedDrafts<data::Ststrend>();
}

} // namespace tables
