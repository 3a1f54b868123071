/*
 * Registers the credit memo list, the memo form and the line form under the names by which they
 * are opened, such as the Upd:CreditMemoDescription that the memo's lines use.
 */
#include "tables/credits/CreditWindows.h"

#include "data/DraftCancellers.h"
#include "platform/runtime/Runtime.h"
#include "tables/credits/CreditLineForm.h"
#include "tables/credits/CreditMemoForm.h"
#include "tables/credits/CreditMemoList.h"

namespace tables {

void registerCreditWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Brw:CreditMemo", Brw::CreditMemo);
    rt.registerProcedure("Upd:CreditMemo", Upd::CreditMemo);
    rt.registerProcedure("Upd:CreditMemoDescription", Upd::openCreditMemoDescription);
    data::registerDroppedDrafts<data::Crscription>();
}

} // namespace tables
