#include "reports/labels/LabelReports.h"

#include "platform/runtime/Runtime.h"

namespace reports {

void registerLabelReports(runtime::Runtime& rt)
{
    rt.registerProcedure(QStringLiteral("Prn:CustomerLabel"), Prn::CustomerLabel);
    rt.registerProcedure(QStringLiteral("Prn:CustomerLabelwithBarCode"), Prn::CustomerLabelwithBarCode);
    registerEnvelopes(rt);
}

} // namespace reports
