#include "tables/customers/CustomerWindows.h"

#include "platform/runtime/Runtime.h"
#include "tables/customers/CustomerForm.h"
#include "tables/customers/CustomerLists.h"

namespace tables {

void registerCustomerWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Brw:Customer", Brw::Customer);
    rt.registerProcedure("Brw:GetCustomer", Brw::GetCustomer);
    rt.registerProcedure("Upd:Customer", Upd::Customer);
}

} // namespace tables
