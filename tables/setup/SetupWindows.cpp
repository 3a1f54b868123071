/*
 * Ties the setup and memo windows to the procedure names by which the runtime opens them, and
 * registers the dropped drafts of the three record types that those windows edit, so a new window
 * here needs its name added too.
 */
#include "tables/setup/SetupWindows.h"

#include "data/DraftCancellers.h"
#include "platform/runtime/Runtime.h"
#include "tables/memos/MemoWindows.h"
#include "tables/setup/ReportSetupForm.h"
#include "tables/setup/SetupForm.h"

namespace tables {

void registerSetupWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Upd:SetUp", Upd::SetUp);
    rt.registerProcedure("Upd:SetRep", Upd::SetRep);
    rt.registerProcedure("Win:InvoiceMemo", Win::InvoiceMemo);
    rt.registerProcedure("Win:CreditMemo", Win::CreditMemo);
    rt.registerProcedure("Brw:StandardMemo", Brw::StandardMemo);
    rt.registerProcedure("Upd:StandardMemo", Upd::StandardMemo);
    data::registerDroppedDrafts<data::Memos>();
    data::registerDroppedDrafts<data::SetUp>();
    data::registerDroppedDrafts<data::SetRep>();
}

} // namespace tables
