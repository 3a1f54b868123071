#include "tables/credits/CreditWindows.h"

#include "data/Stations.h"
#include "platform/runtime/Runtime.h"
#include "shared/rules/CreditMemoPosting.h"
#include "tables/credits/CreditMemoList.h"

namespace tables {

void registerCreditWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Brw:CreditMemo", Brw::CreditMemo);
    data::registerDraftCanceller(QStringLiteral("Credit"), rules::cancelCreditDraft);
}

} // namespace tables
