/*
 * Makes the receipt rows for an order's lines and posts the ones that arrived. addReceiptRows
 * gives each unmatched line a row with the full quantity due; postReceipts passes the quantities
 * to the items, reduces what is due and dates the order. receiptOfLine ties rows to lines for both
 * addReceiptRows and receivedOfLine. A non-empty UPDATED is what marks a row as posted throughout.
 */
#include "data/rules/PurchaseReceipts.h"

#include "platform/picture/Date.h"
#include "data/rules/LineReturns.h"

#include <algorithm>

namespace rules {

// An item number on the row decides alone, even if the stock number has changed since. Without
// one, stock and part number must both agree, so an older row matches every line that shares the
// two.
bool receiptOfLine(const data::Ststrend& row, const data::PurDescription& line)
{
    if (row.ItemNo_ != 0)
        return row.ItemNo_ == line.ItemNo;
    return row.STOCKNO == line.StockNo.str() && row.PARTNO == line.PARTNO.str();
}

// Unposted rows are skipped, as they have taken nothing off order yet. For a row with an item
// number the drop in its due is used, since AMOUNTRECEIVED holds only one posting: quantity 10
// received as 3 and 3 leaves 4 due and counts 6.
double receivedOfLine(const std::vector<data::Ststrend>& receipts, const data::PurDescription& line)
{
    double q = 0;
    for (const data::Ststrend& r : receipts) {
        if (r.UPDATED.empty() || !receiptOfLine(r, line))
            continue;
        // A row's due started at the line's quantity and each posting took its part off.
        q += r.ItemNo_ != 0 ? std::max(0.0, double(line.QUANTITY) - double(r.AMOUNTDUE)) : double(r.AMOUNTRECEIVED);
    }
    return q;
}

// Can be run again on the same order: lines that already have a receipt are passed over. The
// existing rows are read once, before the loop, so two new lines of the same stock number each get
// their own row.
files::PostResult addReceiptRows(data::Context& ctx, files::Int32 orderNo, int* added)
{
    files::FileManager& receipts = ctx.Access.Ststrend;
    if (added)
        *added = 0;
    files::Posting p(ctx.connection());
    p.writes(receipts).walks(ctx.Access.PurDescription);
    if (!p.begin())
        return p.end();
    std::vector<data::PurDescription> lines;
    std::vector<data::Ststrend> have;
    if (!p.check(rowsOf(ctx.Access.PurDescription, data::PurDescription::PurOrderItem_Key, orderNo, lines)) ||
        !p.check(rowsOf(receipts, data::Ststrend::PurOrderNo_Key, orderNo, have)))
        return p.end();
    for (const data::PurDescription& line : lines) {
        if (std::any_of(have.begin(), have.end(), [&](const data::Ststrend& r) { return receiptOfLine(r, line); }))
            continue;
        data::Ststrend& sts = ctx.STS;
        data::Ststrend::table().clear(sts);
        sts.PORDERNO = line.PurOrderNo;
        sts.PODATE = line.Date;
        sts.Vendor = line.Vendor.str();
        sts.ACCOUNTNO = line.ACCOUNTNO.str();
        sts.STOCKNO = line.StockNo.str();
        sts.PARTNO = line.PARTNO.str();
        sts.COST = line.COST;
        // Starts as a full delivery, so posting the row unchanged brings its due to 0.
        sts.AMOUNTRECEIVED = line.QUANTITY;
        sts.AMOUNTDUE = line.QUANTITY;
        sts.DESCRIPTION = line.DESCRIPTION.str();
        sts.ItemNo_ = line.ItemNo;
        if (receipts.tryInsert() != files::Level::Benign)
            return p.fail(receipts);
        if (added)
            ++*added;
    }
    return p.end();
}

ReceiptPosting postReceipts(data::Context& ctx, files::Int32 orderNo, const std::vector<files::Int32>& recordNos)
{
    ReceiptPosting out;
    files::FileManager& receipts = ctx.Access.Ststrend;
    files::FileManager& orders = ctx.Access.PurOrder;
    files::Posting p(ctx.connection());
    p.writes(receipts).writes(ctx.Access.Stock).writes(orders);
    if (!p.begin()) {
        out.result = p.end();
        return out;
    }
    const files::Date today = ctx.world().today();
    for (const files::Int32 no : recordNos) {
        data::Ststrend& sts = ctx.STS;
        data::Ststrend::table().clear(sts);
        sts.RECORDNO = no;
        if (receipts.tryFetch(data::Ststrend::RecordNo_Key) != files::Level::Benign) {
            // A row that is gone is skipped; any other read error stops the loop.
            if (receipts.status() != files::Status::RecordNotFound)
                p.fail(receipts);
            if (!p.ok())
                break;
            continue;
        }
        // Tags are shared by every station: another order's rows are its own list's business.
        if (sts.PORDERNO != orderNo || (!sts.UPDATED.empty() && sts.AMOUNTDUE <= 0))
            continue;
        // A copy is handed on, while `sts` still names the shared buffer. receiveOrdered must
        // leave that buffer on this row, because the update below writes it.
        const data::Ststrend row = sts;
        bool found = false;
        // A row with neither number has no item to look for, yet it is still marked posted.
        if (!row.STOCKNO.empty() || !row.PARTNO.empty()) {
            if (!p.check(receiveOrdered(ctx, row, found)))
                break;
            if (!found) {
                // The row stays unposted and is reported by its stock number, or its part number
                // if that is blank; the other rows go on.
                out.missing.push_back(row.STOCKNO.empty() ? row.PARTNO.str() : row.STOCKNO.str());
                continue;
            }
        }
        sts.UPDATED = "U";
        if (sts.DateReceived == 0)
            sts.DateReceived = today;
        sts.MONTH = picture::month(sts.DateReceived);
        // Received beyond what was due leaves nothing due, not a negative figure.
        sts.AMOUNTDUE = std::max(0.0, double(sts.AMOUNTDUE) - double(sts.AMOUNTRECEIVED));
        if (receipts.tryUpdate() != files::Level::Benign) {
            p.fail(receipts);
            break;
        }
        ++out.posted;
    }
    if (p.ok() && out.posted > 0) {
        // All posted rows of the order are read, not just today's, so posting a row with an
        // earlier date does not set the order's date back.
        std::vector<data::Ststrend> rows;
        if (p.check(rowsOf(receipts, data::Ststrend::PurOrderNo_Key, orderNo, rows))) {
            for (const data::Ststrend& r : rows)
                if (!r.UPDATED.empty())
                    out.received = std::max(out.received, files::Date(r.DateReceived));
            data::PurOrder::table().clear(ctx.PUR);
            ctx.PUR.POrderNo = orderNo;
            if (orders.tryFetch(data::PurOrder::POrderNo_Key) == files::Level::Benign) {
                ctx.PUR.DateRecveived = out.received;
                if (orders.tryUpdate() != files::Level::Benign)
                    p.fail(orders);
            } else if (orders.status() != files::Status::RecordNotFound) {
                p.fail(orders);
            }
        }
    }
    out.result = p.end();
    // A failed posting leaves nothing behind, so the counts and names gathered on the way are
    // cleared too.
    if (!out.result) {
        out.posted = 0;
        out.missing.clear();
        out.received = 0;
    }
    return out;
}

} // namespace rules
