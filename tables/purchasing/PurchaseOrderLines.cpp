/*
 * Sets up how the lines of the order in ctx.PUR are listed, when they may change and what a
 * removed line gives back. The callbacks hold ctx by reference and read it when they run, so the
 * context must outlive the configuration and hold the right order at that time.
 */
#include "tables/purchasing/PurchaseOrderLines.h"

#include "data/rules/LineReturns.h"
#include "tables/common/LineColumns.h"

namespace tables {

window::LinesConfig purchaseOrderLines(data::Context& ctx, std::function<files::Date()> keptBackOrderDate)
{
    window::LinesConfig c;
    c.file = &ctx.Access.PurDescription;
    c.key = &data::PurDescription::PurOrderItem_Key.get();
    c.documentNo = [&ctx] { return ctx.PUR.POrderNo; };
    c.lineForm = QStringLiteral("Upd:PurchaseOrderDescription");
    c.columns = [&ctx] {
        const QString money = listPicture(ctx.SET, 0);
        const auto right = Qt::AlignRight | Qt::AlignVCenter;
        // An order line has no discount mark of its own: its "D" stays blank.
        window::ListColumn mark(QStringLiteral("D"), QString(), QString(), 2, Qt::AlignCenter);
        mark.text = [](const files::Row&) { return QString(); };
        return std::vector<window::ListColumn>{
            columns::itemNo(),
            mark,
            {QStringLiteral("Part #"), QStringLiteral("PARTNO"), QStringLiteral("@s15"), 14},
            {QStringLiteral("Description"), QStringLiteral("DESCRIPTION"), QStringLiteral("@s60"), 40},
            {QStringLiteral("Quantity"), QStringLiteral("QUANTITY"), listPicture(ctx.SET, 2), 9, right},
            {QStringLiteral("Cost"), QStringLiteral("COST"), money, 11, right},
            {QStringLiteral("Extended"), QStringLiteral("AMOUNT"), money, 12, right},
        };
    };
    c.gridLines = ctx.SET.SPREADSHEETSTYLE != 0;
    // An empty text lets the change through. An AmountPaid other than 0 refuses it, a negative one
    // included.
    c.refusal = [&ctx] {
        return ctx.PUR.AmountPaid != 0
                   ? QStringLiteral("You cannot Add, Change, or Delete an item once a payment has been made.")
                   : QString();
    };
    // The kept date is read when a line is cancelled, not when the configuration is made, so it is
    // the one noted last. A line that goes for another reason is dropped without it.
    c.giveBack = [&ctx, kept = std::move(keptBackOrderDate)](const files::Record& r, window::LineEnd why) {
        const auto& line = static_cast<const data::PurDescription&>(r);
        return why == window::LineEnd::Cancelled ? rules::dropCancelledOrderLine(ctx, line, kept())
                                                 : rules::dropOrderedLine(ctx, line);
    };
    return c;
}

} // namespace tables
