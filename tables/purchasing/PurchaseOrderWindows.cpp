#include "tables/purchasing/PurchaseOrderWindows.h"

#include "data/Stations.h"
#include "platform/runtime/Runtime.h"
#include "shared/rules/PurchaseOrders.h"
#include "tables/memos/MemoWindows.h"
#include "tables/purchasing/PurchaseOrderForm.h"
#include "tables/purchasing/PurchaseOrderLineForm.h"

namespace tables {

void registerPurchaseOrderWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Upd:PurchaseOrder", Upd::PurchaseOrder);
    rt.registerProcedure("Upd:PurchaseOrderDescription", Upd::PurchaseOrderDescription);
    rt.registerProcedure("Win:PurchaseOrderMemo", Win::PurchaseOrderMemo);
    data::registerDraftCanceller(QStringLiteral("PurOrder"), rules::cancelOrderDraft);
}

} // namespace tables
