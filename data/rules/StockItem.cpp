/*
 * Works out the figures of a single stock item and writes small changes to its stored rows. The
 * price, cost and shortage functions are plain calculations on their arguments and touch no file.
 * The functions that write fill the shared buffers STS and STO and let the file managers store
 * them, inside a posting whose end() gives the result.
 */
#include "data/rules/StockItem.h"

#include "platform/files/Posting.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"

namespace rules {

double markedUpRetail(double cost, double markupPercent)
{
    // Only the markup is rounded, so a fraction of a cent in the cost stays: 10.005 at 10 percent
    // gives 10.005 + 1.00 = 11.005.
    return cost + picture::round(cost * markupPercent / 100, 2);
}

AveragedStock averageCost(double onHand, double oldCost, double added, double newCost)
{
    const double total = onHand + added;
    if (total <= 0)
        return {newCost, total};
    // 10 on hand at 2.00 and 5 added at 5.00 give (20 + 25) / 15 = 3.00 for 15 on hand. The test
    // above also keeps a total of 0 out of this division.
    return {(onHand * oldCost + added * newCost) / total, total};
}

double followLabelPrice(double label, double remembered, const std::array<double, 6>& prices)
{
    // Once the label takes a price other than `remembered`, the test fails for the rest. With
    // label and remembered at 5 and prices 5, 7, 9, the label stops at 7.
    for (double price : prices)
        if (label == remembered)
            label = price;
    return label;
}

std::array<double, 6> pricesOf(const data::Stock& sto)
{
    return {sto.Retail, sto.Retail2, sto.Retail3, sto.Retail4, sto.Retail5, sto.Retail6};
}

bool shortOfStock(const data::Stock& sto)
{
    return sto.DoNotTrackStock == 0 && sto.MinAmount >= sto.AmountInStock;
}

bool refusedForSale(const std::string& role, const data::Stock& sto, const data::SetUp& set)
{
    if (role != "Invoice" || sto.DoNotTrackStock != 0 || set.PROHIBITESELLING != 1)
        return false;
    // Unlike in shortOfStock, stock equal to the minimum still sells: with a minimum of 5, 5 on
    // hand passes and 4 is refused. The second test is for an item with a minimum of 0 and nothing
    // on hand.
    return sto.MinAmount > sto.AmountInStock || sto.AmountInStock == 0;
}

bool addReceiptRow(data::Context& ctx, const data::Stock& sto, double amount, std::int32_t& recordNo)
{
    files::FileManager& rows = ctx.Access.Ststrend;
    files::Posting p(ctx.connection());
    p.writes(rows);
    if (p.begin()) {
        rows.table().clear(ctx.STS);
        // Read once, so that the date and the month of the row agree even around midnight.
        const std::int32_t today = ctx.world().today();
        ctx.STS.STOCKNO = sto.StockNo.str();
        ctx.STS.PARTNO = sto.PartNo.str();
        ctx.STS.DateReceived = today;
        ctx.STS.MONTH = picture::month(today);
        ctx.STS.AMOUNTRECEIVED = amount;
        // recordNo is set only after a successful insert; use it only when the function returns
        // true, as end() can still fail.
        if (rows.tryInsert() != files::Level::Benign)
            p.fail(rows);
        else
            recordNo = ctx.STS.RECORDNO;
    }
    return static_cast<bool>(p.end());
}

bool removeReceiptRows(data::Context& ctx, const std::vector<std::int32_t>& recordNos)
{
    files::FileManager& rows = ctx.Access.Ststrend;
    files::Posting p(ctx.connection());
    p.walks(rows);
    if (p.begin()) {
        for (std::int32_t no : recordNos) {
            rows.table().clear(ctx.STS);
            ctx.STS.RECORDNO = no;
            // A row another window took away meanwhile is gone already.
            if (rows.tryFetch(data::Ststrend::RecordNo_Key) != files::Level::Benign) {
                if (rows.status() == files::Status::RecordNotFound)
                    continue;
                p.fail(rows);
                break;
            }
            if (rows.tryDeleteRecord() != files::Level::Benign) {
                p.fail(rows);
                break;
            }
        }
    }
    return static_cast<bool>(p.end());
}

files::PostResult setItemFields(data::Context& ctx, const std::string& stockNo,
                                const std::vector<std::pair<std::string, files::Value>>& fields)
{
    data::Stock& sto = ctx.STO;
    files::FileManager& stock = ctx.Access.Stock;
    // Decided before STO is touched: the search below puts stockNo into STO, after which this
    // would always hold.
    const bool held = sto.StockNo.str() == stockNo;
    if (held && (sto._id == 0 || sto._draft != 0)) {
        for (const auto& [name, value] : fields)
            data::Stock::table().field(name)->set(sto, value);
        return {};
    }
    files::Posting p(ctx.connection(), files::Posting::Reports::Silent);
    if (held)
        p.writes(stock);
    else
        p.walks(stock);
    if (p.begin()) {
        if (!held) {
            stock.table().clear(sto);
            sto.StockNo = stockNo;
        }
        // A held item is not fetched, as that would overwrite the form's unsaved edits. A missing
        // one ends without p.fail, so the posting succeeds with nothing changed.
        if (!held && stock.tryFetch(data::Stock::StockNo_Key) != files::Level::Benign) {
            if (stock.status() != files::Status::RecordNotFound)
                p.fail(stock);
        } else if (stock.trySetStored(fields) != files::Level::Benign) {
            p.fail(stock);
        }
    }
    return p.end();
}

} // namespace rules
