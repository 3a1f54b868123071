/*
 * Builds the settings by which the document-lines layer shows and changes the lines of the credit
 * memo open on the context. The memo number, columns, refusal and stock steps are closures that
 * read the context or ask the form when they are called. The context must therefore outlive the
 * returned config.
 */
#include "tables/credits/CreditMemoLines.h"

#include "data/rules/LineReturns.h"
#include "tables/common/LineColumns.h"

namespace tables {

window::LinesConfig creditMemoLines(data::Context& ctx, std::function<bool()> saved)
{
    window::LinesConfig c;
    c.file = &ctx.Access.Crscription;
    c.key = &data::Crscription::CreditMemoNo_Key.get();
    c.documentNo = [&ctx] { return ctx.CRE.CreditMemoNo; };
    c.lineForm = QStringLiteral("Upd:CreditMemoDescription");
    c.columns = [&ctx] {
        const files::TableDesc& t = data::Crscription::table();
        const QString money = listPicture(ctx.SET, 0);
        return std::vector<window::ListColumn>{
            columns::itemNo(),
            columns::discountMark(t),
            {QStringLiteral("Stock #"), QStringLiteral("STOCKNO"), QStringLiteral("@s20"), 14},
            {QStringLiteral("Description"), QStringLiteral("DESCRIPTION"), QStringLiteral("@s40"), 30},
            {QStringLiteral("Quantity"), QStringLiteral("QUANTITY"), listPicture(ctx.SET, 2), 9,
             Qt::AlignRight | Qt::AlignVCenter},
            columns::price(t, money),
            columns::extended(t, money, ctx.SET),
        };
    };
    // Read once, when the config is built; the columns above read their pictures from the settings
    // at each call.
    c.gridLines = ctx.SET.SPREADSHEETSTYLE != 0;
    // An empty answer means no refusal.
    c.refusal = [saved = std::move(saved)] {
        return saved() ? QStringLiteral("You cannot Add, Change, or Delete an item once a Credit Memo has been saved.")
                       : QString();
    };
    // The question stays empty for a line whose goods did not go back into stock, since there is
    // nothing to take out.
    c.giveBackQuestion = [&ctx](const files::Record& r) {
        const auto& line = static_cast<const data::Crscription&>(r);
        if (!rules::returnedToStock(ctx, line))
            return QString();
        return line.AUCTIONITEM ? QStringLiteral("This is an Auction Item. Do you wish to remove it from Inventory?")
                                : QStringLiteral("Do you wish to remove Item from Inventory?");
    };
    // A cancelled line goes through takeMemoReturnOut, every other ending through takeReturnOut.
    c.giveBack = [&ctx](const files::Record& r, window::LineEnd why) {
        const auto& line = static_cast<const data::Crscription&>(r);
        return why == window::LineEnd::Cancelled ? rules::takeMemoReturnOut(ctx, line)
                                                 : rules::takeReturnOut(ctx, line);
    };
    return c;
}

} // namespace tables
