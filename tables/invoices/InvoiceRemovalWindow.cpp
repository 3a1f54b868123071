#include "tables/invoices/InvoiceRemovalWindow.h"

#include "data/Library.h"
#include "platform/access/Access.h"
#include "shared/rules/DocumentKind.h"
#include "shared/rules/NewRecords.h"
#include "shared/rules/Unpost.h"

namespace tables::invoices {

std::string signedOnOperator(data::Context& ctx)
{
    return rules::signedOnLogin(ctx).toStdString();
}

bool confirmAndVoid(data::Context& ctx, files::Int32 invoiceNo)
{
    errors::ErrorManager& errors = *data::Library::get().errors();
    if (!errors.askYes(QString::fromLatin1(VoidQuestion), errors::caption::ExcuseMe, errors::No))
        return false;
    return bool(rules::unpostStored(ctx, rules::invoiceKind(), invoiceNo,
                                    rules::Unpost{.kind = rules::Unpost::Kind::Void, .today = ctx.world().today()}));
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
