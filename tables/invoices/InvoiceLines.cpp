/*
 * Supplies the general line list with what is particular to an invoice: its file and key, its
 * columns, the refusal text and the return of stock. The configuration holds callbacks that read
 * the context when called, so they follow the invoice and settings current at that moment.
 */
#include "tables/invoices/InvoiceLines.h"

#include "data/rules/StockBooking.h"
#include "tables/common/LineColumns.h"

namespace tables {

QString lineActionRefusal(const data::Invoice& inv, const data::SetUp& set)
{
    // Both conditions are needed: an invoice of 100.00 with 40.00 paid still owes 60.00 and its
    // lines may change.
    if (inv.AmountPaid != 0 && inv.AmountOwed == 0)
        return QStringLiteral("You cannot Add, Change, or Delete an item once a payment has been made.");
    if (inv.POORGINAL && !set.ACCESSINVOICEPO)
        return QStringLiteral(
            "Since this Invoice was created from a Purchase Order, you cannot Add, Change, or Delete an item.");
    return {};
}

// The callbacks capture the context by reference, so it must outlive the returned configuration.
window::LinesConfig invoiceLines(data::Context& ctx)
{
    window::LinesConfig c;
    c.file = &ctx.Access.Description;
    c.key = &data::Description::InvoiceNo_Key.get();
    c.documentNo = [&ctx] { return ctx.INV.InvoiceNo; };
    c.lineForm = QStringLiteral("Upd:InvoiceDescription");
    c.columns = [&ctx] {
        const files::TableDesc& t = data::Description::table();
        const QString money = listPicture(ctx.SET, 0);
        const QString quantity = listPicture(ctx.SET, 2);
        const auto right = Qt::AlignRight | Qt::AlignVCenter;
        return std::vector<window::ListColumn>{
            columns::itemNo(),
            columns::discountMark(t),
            {QStringLiteral("Stock #"), QStringLiteral("StockNo"), QStringLiteral("@s20"), 14},
            {QStringLiteral("Description"), QStringLiteral("DESCRIPTION"), QStringLiteral("@s40"), 30},
            {QStringLiteral("Quantity"), QStringLiteral("QUANTITY"), quantity, 9, right},
            {QStringLiteral("Back Order"), QStringLiteral("AMOUNTBACKORDERED"), quantity, 9, right},
            columns::price(t, money),
            columns::extended(t, money, ctx.SET),
        };
    };
    c.gridLines = ctx.SET.SPREADSHEETSTYLE != 0;
    c.refusal = [&ctx] { return lineActionRefusal(ctx.INV, ctx.SET); };
    // Every way a line goes gives its stock and serial numbers back.
    c.giveBack = [&ctx](const files::Record& line, window::LineEnd) -> files::PostResult {
        // The cast relies on the configured file being Description, which makes each record handed
        // back one of its lines.
        return rules::StockBooking(ctx).returnLine(static_cast<const data::Description&>(line), ctx.INV);
    };
    return c;
}

} // namespace tables
