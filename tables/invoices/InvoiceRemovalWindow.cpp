#include "tables/invoices/InvoiceRemovalWindow.h"

#include "data/rules/DocumentKind.h"
#include "data/rules/Unpost.h"
#include "tables/common/DocumentRemoval.h"
#include "tables/invoices/InvoiceList.h"

namespace tables::invoices {

bool confirmAndVoid(data::Context& ctx, files::Int32 invoiceNo)
{
    return tables::confirmAndVoid(ctx, invoiceListKind(), invoiceNo).value_or(false);
}

bool removeConfirmed(data::Context& ctx, errors::ErrorManager& errors, const data::Invoice& inv)
{
    const bool asks = !inv.Quotes && !inv.VoidInvoice;
    const bool returnStock =
        asks && errors.askYes(QString::fromLatin1(ReturnStockQuestion), errors::caption::ExcuseMe, errors::No);
    return bool(
        rules::unpostStored(ctx, rules::invoiceKind(), inv.InvoiceNo, rules::Unpost{.returnStock = returnStock}));
}

} // namespace tables::invoices
