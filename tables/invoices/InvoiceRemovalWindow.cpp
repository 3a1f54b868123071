#include "tables/invoices/InvoiceRemovalWindow.h"

#include "shared/rules/InvoiceRemoval.h"
#include "tables/common/DocumentRemoval.h"
#include "tables/invoices/InvoiceList.h"

namespace tables::invoices {

bool confirmAndVoid(data::Context& ctx, files::Int32 invoiceNo)
{
    ctx.INV.InvoiceNo = invoiceNo;
    return tables::confirmAndVoid(ctx, invoiceListKind()).value_or(false);
}

bool removeConfirmed(data::Context& ctx, errors::ErrorManager& errors, const data::Invoice& inv)
{
    const bool asks = !inv.Quotes && !inv.VoidInvoice;
    const bool returnStock =
        asks && errors.askYes(QString::fromLatin1(ReturnStockQuestion), errors::caption::ExcuseMe, errors::No);
    return bool(rules::InvoiceRemoval(ctx).remove(inv.InvoiceNo, returnStock));
}

} // namespace tables::invoices
