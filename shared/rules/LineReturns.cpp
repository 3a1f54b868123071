/*
 * Adjusts the stock item behind a credit-memo or purchase-order line that is being removed. A
 * change finds the item by stock or part number, which loads it into ctx.STO, then edits its
 * figures there or deletes the record, all inside a silent nested posting. STO is shared with the
 * caller and overwritten by each lookup, so its figures mean something only after a lookup
 * succeeded. For the changes, a missing item counts as success, while a file error travels back in
 * the PostResult.
 */
#include "shared/rules/LineReturns.h"

#include "shared/rules/StockBooking.h"

#include <algorithm>
#include <cmath>

namespace rules {

namespace {

// The item with this key value in STO; false and no failure when it is not stored.
bool findItem(data::Context& ctx, const files::KeyRef& key, PostResult& r)
{
    files::FileManager& stock = ctx.Access.Stock;
    if (stock.tryFetch(key) == files::Level::Benign)
        return true;
    // A missing record leaves r untouched; another status is a real file error. The changes below
    // return r after a false result, so only the real error fails their posting.
    if (stock.status() != files::Status::RecordNotFound)
        r = failedOn(stock);
    return false;
}

bool findByStockNo(data::Context& ctx, const std::string& stockNo, PostResult& r)
{
    ctx.Access.Stock.table().clear(ctx.STO);
    ctx.STO.StockNo = stockNo;
    // An empty number ends here without reading the file, but STO has been cleared by then.
    return !stockNo.empty() && findItem(ctx, data::Stock::StockNo_Key, r);
}

PostResult written(files::FileManager& f)
{
    return f.tryUpdate() == files::Level::Benign ? PostResult{} : failedOn(f);
}

// One change of the stock file in a savepoint of the caller's posting.
template <class Change> PostResult inStock(data::Context& ctx, Change change)
{
    Posting p(ctx.connection(), Posting::Reports::Silent);
    p.writes(ctx.Access.Stock);
    // The change runs only if the posting began; end gives the result in both cases.
    if (p.begin())
        p.check(change());
    return p.end();
}

} // namespace

bool returnedToStock(data::Context& ctx, const data::Crscription& line)
{
    if (!line.ADDITEMTOSTOCK || line.STOCKNO.empty())
        return false;
    FileInUse use(ctx.Access.Stock);
    PostResult r;
    return use.ok() && findByStockNo(ctx, line.STOCKNO.str(), r) && StockBooking::tracked(ctx.STO, ctx.SET);
}

PostResult takeReturnOut(data::Context& ctx, const data::Crscription& line)
{
    return inStock(ctx, [&]() -> PostResult {
        PostResult r;
        if (!line.ADDITEMTOSTOCK || !findByStockNo(ctx, line.STOCKNO.str(), r) ||
            !StockBooking::tracked(ctx.STO, ctx.SET))
            return r;
        // The negative quantity is added to the stored amount: stock 10 and a line of 3 leave 7.
        if (!line.AUCTIONITEM)
            return addToStored(ctx.Access.Stock, {{"AmountInStock", -double(line.QUANTITY)}});
        // The fraction is cut off before subtracting: stock 5.5 and a line of 2 leave 3.
        ctx.STO.AmountInStock = std::trunc(double(ctx.STO.AmountInStock)) - line.QUANTITY;
        return written(ctx.Access.Stock);
    });
}

PostResult takeMemoReturnOut(data::Context& ctx, const data::Crscription& line)
{
    return inStock(ctx, [&]() -> PostResult {
        PostResult r;
        if (!line.ADDITEMTOSTOCK || !findByStockNo(ctx, line.STOCKNO.str(), r) ||
            !StockBooking::tracked(ctx.STO, ctx.SET))
            return r;
        if (r = addToStored(ctx.Access.Stock, {{"AmountInStock", -double(line.QUANTITY)}}); !r)
            return r;
        // Comes after the subtraction because it compares what is left: stock 3, minimum 1 and a
        // line of 2 leave 1, so the auction item is deleted.
        if (line.AUCTIONITEM && ctx.STO.AmountInStock <= ctx.STO.MinAmount)
            return ctx.Access.Stock.tryDeleteRecord() == files::Level::Benign ? PostResult{}
                                                                              : failedOn(ctx.Access.Stock);
        return r;
    });
}

PostResult dropOrderedLine(data::Context& ctx, const data::PurDescription& line)
{
    return inStock(ctx, [&]() -> PostResult {
        PostResult r;
        ctx.Access.Stock.table().clear(ctx.STO);
        ctx.STO.PartNo = line.PARTNO;
        if (line.PARTNO.empty() || !findItem(ctx, data::Stock::PartNo_Key, r) ||
            !StockBooking::tracked(ctx.STO, ctx.SET))
            return r;
        data::Stock& sto = ctx.STO;
        // Back orders of 5 less a line of 8 stop at 0 instead of falling to -3.
        sto.AmountBackOrdered = std::max(0.0, double(sto.AmountBackOrdered) - line.QUANTITY);
        sto.BackOrderAmount = double(sto.BackOrderAmount) - line.QUANTITY;
        // Nothing is on order any more, so the mark, date and order number are cleared together
        // with the amount.
        if (sto.BackOrderAmount <= 0) {
            sto.BackOrderAmount = 0;
            sto.BackOrdered = 0;
            sto.BackOrderDate = 0;
            sto.POrderNo = 0;
        }
        return written(ctx.Access.Stock);
    });
}

PostResult dropCancelledOrderLine(data::Context& ctx, const data::PurDescription& line, files::Date keptDate)
{
    return inStock(ctx, [&]() -> PostResult {
        PostResult r;
        if (!findByStockNo(ctx, line.StockNo.str(), r))
            return r;
        // Tested before tracking: an item this line added is deleted even when its stock is not
        // tracked.
        if (line.NEWITEM)
            return ctx.Access.Stock.tryDeleteRecord() == files::Level::Benign ? PostResult{}
                                                                              : failedOn(ctx.Access.Stock);
        data::Stock& sto = ctx.STO;
        if (!StockBooking::tracked(sto, ctx.SET))
            return r;
        if (sto.AmountBackOrdered > 0)
            sto.AmountBackOrdered = double(sto.AmountBackOrdered) + line.QUANTITY;
        sto.BackOrderAmount = double(sto.BackOrderAmount) - line.QUANTITY;
        if (sto.BackOrderAmount == 0)
            sto.BackOrdered = 0;
        sto.BackOrderDate = keptDate;
        return written(ctx.Access.Stock);
    });
}

} // namespace rules
