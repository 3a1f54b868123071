#include "tables/vendors/VendorWindows.h"

#include "data/Stations.h"
#include "tables/vendors/VendorForm.h"
#include "tables/vendors/VendorHistory.h"
#include "tables/vendors/VendorInventory.h"
#include "tables/vendors/VendorLists.h"

namespace tables {

void registerVendorWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Brw:Vendor", Brw::Vendor);
    rt.registerProcedure("Brw:GetVendor", Brw::GetVendor);
    rt.registerProcedure("Upd:Vendor", Upd::Vendor);
    rt.registerProcedure("Brw:VendorInventory", Brw::VendorInventory);
    rt.registerProcedure("Brw:VendorInventoryHistory", Brw::VendorInventoryHistory);
    // A vendor is counted only once saved: the reserved record is all there is to undo.
    data::registerDraftCanceller(QStringLiteral("Vendor"), [](data::Context& ctx, std::int64_t id) {
        return data::dropDraft<data::Vendor>(ctx.connection(), id);
    });
}

} // namespace tables
