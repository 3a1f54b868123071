/*
 * Registers the label reports under the names by which the runtime starts them, then adds the
 * envelopes.
 */
#include "reports/labels/LabelReports.h"

#include "platform/runtime/Runtime.h"

namespace reports {

void registerLabelReports(runtime::Runtime& rt)
{
    rt.registerProcedure(QStringLiteral("Prn:CustomerLabel"), Prn::CustomerLabel);
    rt.registerProcedure(QStringLiteral("Prn:CustomerLabelwithBarCode"), Prn::CustomerLabelwithBarCode);
    // The name has to match the one InvoiceLabelRun passes to its base; the same holds for the two
    // inventory labels.
    rt.registerProcedure(QStringLiteral("Prn:InvoiceLabel"), Prn::InvoiceLabel);
    rt.registerProcedure(QStringLiteral("Prn:UserLabel"), Prn::UserLabel);
    rt.registerProcedure(QStringLiteral("Prn:VendorLabel"), Prn::VendorLabel);
    rt.registerProcedure(QStringLiteral("Prn:VendorLabelwithBarCode"), Prn::VendorLabelwithBarCode);
    rt.registerProcedure(QStringLiteral("Prn:InventoryLabel"), Prn::InventoryLabel);
    rt.registerProcedure(QStringLiteral("Prn:InventoryLabelBarCode"), Prn::InventoryLabelBarCode);
    // Envelopes register themselves, as their start functions are local to their own source.
    registerEnvelopes(rt);
}

} // namespace reports
