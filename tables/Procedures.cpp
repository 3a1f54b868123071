#include "tables/Procedures.h"

#include "tables/reference/ShippingReferer.h"
#include "tables/security/RightsEditor.h"

namespace tables {

void registerProcedures(runtime::Runtime& rt)
{
    registerReferenceWindows(rt);
    registerSecurityProcedures(rt);
}

} // namespace tables
