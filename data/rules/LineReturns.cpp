/*
 * Keeps the stock file in step when a credit memo's return is undone and when purchase order lines
 * are placed, changed, dropped or received. The functions look the item up into ctx.STO, change it
 * there or relative to the stored value, and write it in a savepoint, handing any failure back
 * unreported. ctx.STO is shared by all of these steps, so whatever item the caller had there is
 * replaced. An item that is not found is no failure: the call succeeds and changes nothing.
 * Quantities move only for items that StockBooking::tracked accepts.
 */
#include "data/rules/LineReturns.h"

#include "data/rules/StockBooking.h"

#include "platform/files/View.h"

#include <algorithm>
#include <cmath>

namespace rules {

namespace {

// The item with this key value in STO; false and no failure when it is not stored.
bool findItem(data::Context& ctx, const files::KeyRef& key, files::PostResult& r)
{
    // The caller puts the key value into ctx.STO first. A false result with r still good means
    // that the item does not exist, so callers can simply return r and succeed; a read error is
    // the only thing that sets r.
    files::FileManager& stock = ctx.Access.Stock;
    if (stock.tryFetch(key) == files::Level::Benign)
        return true;
    if (stock.status() != files::Status::RecordNotFound)
        r = files::failedOn(stock);
    return false;
}

bool findByStockNo(data::Context& ctx, const std::string& stockNo, files::PostResult& r)
{
    // Clearing first keeps the fields of the previously loaded item from mixing with this lookup.
    // An empty number is answered with false before any read, though ctx.STO is cleared by then.
    ctx.Access.Stock.table().clear(ctx.STO);
    ctx.STO.StockNo = stockNo;
    return !stockNo.empty() && findItem(ctx, data::Stock::StockNo_Key, r);
}

files::PostResult written(files::FileManager& f)
{
    return f.tryUpdate() == files::Level::Benign ? files::PostResult{} : files::failedOn(f);
}

// One change of the stock file in a savepoint of the caller's posting.
template <class Change> files::PostResult inStock(data::Context& ctx, Change change)
{
    // The change runs only if the savepoint opened. Its result goes through check, so that end()
    // closes the savepoint knowing of a failure and gives the caller one result for both cases.
    files::Posting p(ctx.connection(), files::Posting::Reports::Silent);
    p.writes(ctx.Access.Stock);
    if (p.begin())
        p.check(change());
    return p.end();
}

} // namespace

bool returnedToStock(data::Context& ctx, const data::Crscription& line)
{
    if (!line.ADDITEMTOSTOCK || line.STOCKNO.empty())
        return false;
    // The order of the tests matters: the file must be usable before the lookup, and tracked()
    // reads the item that the lookup put into ctx.STO.
    files::FileInUse use(ctx.Access.Stock);
    files::PostResult r;
    return use.ok() && findByStockNo(ctx, line.STOCKNO.str(), r) && StockBooking::tracked(ctx.STO, ctx.SET);
}

files::PostResult takeReturnOut(data::Context& ctx, const data::Crscription& line)
{
    return inStock(ctx, [&]() -> files::PostResult {
        files::PostResult r;
        // Mirrors the conditions of returnedToStock, so only a return that could have raised the
        // stock is taken out again.
        if (!line.ADDITEMTOSTOCK || !findByStockNo(ctx, line.STOCKNO.str(), r) ||
            !StockBooking::tracked(ctx.STO, ctx.SET))
            return r;
        if (!line.AUCTIONITEM)
            return addToStored(ctx.Access.Stock, {{"AmountInStock", -double(line.QUANTITY)}});
        // An auction item is counted in whole units before the subtraction: 5.7 on hand less 2
        // becomes 3, not 3.7. Other items move relative to the stored value and keep their
        // fraction.
        ctx.STO.AmountInStock = std::trunc(double(ctx.STO.AmountInStock)) - line.QUANTITY;
        return written(ctx.Access.Stock);
    });
}

namespace {

// The serial number a return made free is sold again to the invoice the memo
// credits (on that invoice's date), as it was before the return.
files::PostResult serialBackToSale(data::Context& ctx, const data::Crscription& line)
{
    if (line.SERIALNO.empty())
        return {};
    // Built in memory to carry the serial number into sellSerials; nothing here inserts it as an
    // invoice line. It starts with the memo line's date, which stands if no invoice is found.
    data::Description sale;
    sale.StockNo = line.STOCKNO;
    sale.SERIALNO = line.SERIALNO;
    sale.DESCRIPTION = line.DESCRIPTION.str();
    sale.Date = line.DATE;
    std::vector<data::Credit> memo;
    if (files::PostResult r = rowsOf(ctx.Access.Credit, data::Credit::CreditMemoNo_Key, line.CreditMemoNo, memo); !r)
        return r;
    // A memo that names no invoice, or one whose invoice is gone, still sells the serial number,
    // but without an invoice number.
    if (!memo.empty() && memo.front().INVOICENO != 0) {
        std::vector<data::Invoice> invoice;
        if (files::PostResult r =
                rowsOf(ctx.Access.Invoice, data::Invoice::InvoiceNo_Key, memo.front().INVOICENO, invoice);
            !r)
            return r;
        if (!invoice.empty()) {
            sale.InvoiceNo = invoice.front().InvoiceNo;
            sale.Date = invoice.front().Date;
        }
    }
    return StockBooking(ctx).sellSerials(sale);
}

} // namespace

files::PostResult takeMemoReturnOut(data::Context& ctx, const data::Crscription& line)
{
    return inStock(ctx, [&]() -> files::PostResult {
        files::PostResult r;
        if (!line.ADDITEMTOSTOCK || !findByStockNo(ctx, line.STOCKNO.str(), r) ||
            !StockBooking::tracked(ctx.STO, ctx.SET))
            return r;
        // Unlike takeReturnOut, this lowers auction items relative to the stored value too, with
        // no cut to whole units.
        if (r = addToStored(ctx.Access.Stock, {{"AmountInStock", -double(line.QUANTITY)}}); !r)
            return r;
        if (!line.AUCTIONITEM && ctx.STO.SerialNoHistory)
            if (r = serialBackToSale(ctx, line); !r)
                return r;
        // An auction item at or below its minimum is deleted from the stock file; an ordinary item
        // stays there whatever its amount.
        if (line.AUCTIONITEM && ctx.STO.AmountInStock <= ctx.STO.MinAmount)
            return ctx.Access.Stock.tryDeleteRecord() == files::Level::Benign ? files::PostResult{}
                                                                              : files::failedOn(ctx.Access.Stock);
        return r;
    });
}

namespace {

// The item an order line or receipt names: by its stock number, by its part
// number when it has none (the first item of that part number).
bool findOrdered(data::Context& ctx, const std::string& stockNo, const std::string& partNo, files::PostResult& r)
{
    // A stock number that is not found does not fall back to the part number, so a line can't
    // reach a different item by accident of a shared part number.
    if (!stockNo.empty())
        return findByStockNo(ctx, stockNo, r);
    ctx.Access.Stock.table().clear(ctx.STO);
    ctx.STO.PartNo = partNo;
    return !partNo.empty() && findItem(ctx, data::Stock::PartNo_Key, r);
}

bool findOrdered(data::Context& ctx, const data::PurDescription& line, files::PostResult& r)
{
    return findOrdered(ctx, line.StockNo.str(), line.PARTNO.str(), r);
}

// The one rule that takes a quantity off order (the item in STO): customers
// get back what the line took of their wait, on order never goes below 0,
// and once nothing stays on order the item stops being on order; otherwise
// its date stays, or becomes the one a cancel kept.
void offOrder(data::Stock& sto, double quantity, std::optional<files::Date> keptDate)
{
    // With 10 on order and customers waiting for 3, taking 4 off leaves 6 on order and 7 waited
    // for. Taking 12 off leaves 0 on order, not -2, and clears the order marks.
    if (sto.AmountBackOrdered > 0)
        sto.AmountBackOrdered = double(sto.AmountBackOrdered) + quantity;
    sto.BackOrderAmount = std::max(0.0, double(sto.BackOrderAmount) - quantity);
    if (sto.BackOrderAmount == 0) {
        sto.BackOrdered = 0;
        sto.BackOrderDate = 0;
        sto.POrderNo = 0;
    } else if (keptDate) {
        sto.BackOrderDate = *keptDate;
    }
}

void onOrder(data::Stock& sto, const data::PurDescription& line)
{
    // The opposite of offOrder: with customers waiting for 3, a line of 10 brings the wait down to
    // 0 and raises the amount on order by 10. The date and order number are those of the latest
    // line placed.
    sto.BackOrdered = 1;
    if (sto.AmountBackOrdered > 0)
        sto.AmountBackOrdered = std::max(0.0, double(sto.AmountBackOrdered) - line.QUANTITY);
    sto.BackOrderAmount = double(sto.BackOrderAmount) + line.QUANTITY;
    sto.BackOrderDate = line.Date;
    sto.POrderNo = line.PurOrderNo;
    sto.SoldVendorHistory = 1;
}

// An item a line added goes with its order only while nothing of it is on
// hand and no invoice line sold it.
bool itemMayGo(data::Context& ctx, const data::Stock& sto, files::PostResult& r)
{
    // The cheap test comes first and spares the read of the invoice lines.
    if (sto.AmountInStock != 0)
        return false;
    std::vector<data::Description> sold;
    const files::Status st = files::readRange<data::Description>(
        ctx.connection(), data::Description::StockNo_Key.get(), {files::Value(sto.StockNo.str())}, sold);
    // The read does not go through the file manager, so its status is noted there before failedOn
    // builds the result. False then means failure and not merely that the item stays; callers tell
    // them apart by r.
    if (st != files::Status::Ok) {
        ctx.Access.Description.note(st);
        r = files::failedOn(ctx.Access.Description);
        return false;
    }
    return sold.empty();
}

} // namespace

files::PostResult takeOffOrder(data::Context& ctx, const data::PurDescription& line, double quantity,
                               std::optional<files::Date> keptDate, bool newItemGoes)
{
    return inStock(ctx, [&]() -> files::PostResult {
        files::PostResult r;
        if (!findOrdered(ctx, line, r))
            return r;
        // Comes before the tracking test, so an item the line added can be deleted even when its
        // stock is not tracked. If it has to stay, the code goes on and takes the quantity off
        // order as for any other item.
        if (newItemGoes && line.NEWITEM) {
            const data::Stock item = ctx.STO;
            if (itemMayGo(ctx, item, r))
                return ctx.Access.Stock.tryDeleteRecord() == files::Level::Benign ? files::PostResult{}
                                                                                  : files::failedOn(ctx.Access.Stock);
            if (!r)
                return r;
        }
        if (!StockBooking::tracked(ctx.STO, ctx.SET))
            return r;
        offOrder(ctx.STO, quantity, keptDate);
        return written(ctx.Access.Stock);
    });
}

files::PostResult dropOrderedLine(data::Context& ctx, const data::PurDescription& line)
{
    // The item stays in the stock file even if this line added it, and the date of what is still
    // on order is left alone.
    return takeOffOrder(ctx, line, line.QUANTITY, std::nullopt, false);
}

files::PostResult dropCancelledOrderLine(data::Context& ctx, const data::PurDescription& line, files::Date keptDate)
{
    // Takes the whole line off; keptDate goes to whatever other lines still have on order.
    return takeOffOrder(ctx, line, line.QUANTITY, keptDate, true);
}

files::PostResult placeOnOrder(data::Context& ctx, const data::PurDescription& line)
{
    return inStock(ctx, [&]() -> files::PostResult {
        files::PostResult r;
        // addOrderedItem has already put the quantity of a new item on order, so counting it here
        // would double it. The lookup uses the stock number only, without trying the part number.
        if (line.NEWITEM || !findByStockNo(ctx, line.StockNo.str(), r) || !StockBooking::tracked(ctx.STO, ctx.SET))
            return r;
        onOrder(ctx.STO, line);
        ctx.STO.PartNo = line.PARTNO;
        return written(ctx.Access.Stock);
    });
}

files::PostResult changeOnOrder(data::Context& ctx, const data::PurDescription& stored,
                                const data::PurDescription& line)
{
    const bool sameItem = stored.StockNo == line.StockNo.str() && stored.PARTNO == line.PARTNO.str();
    // Another item means undoing the stored line on the old one and placing the new line on the
    // other. These are two savepoints, so if the second fails the caller's rollback has to undo
    // the first.
    if (!sameItem) {
        if (files::PostResult r = dropOrderedLine(ctx, stored); !r)
            return r;
        return placeOnOrder(ctx, line);
    }
    return inStock(ctx, [&]() -> files::PostResult {
        files::PostResult r;
        if (!findOrdered(ctx, line, r) || !StockBooking::tracked(ctx.STO, ctx.SET))
            return r;
        // Only the difference moves: from 10 to 6 takes 4 off order, from 6 to 10 adds 4. An
        // unchanged quantity takes the else branch with 0, which still refreshes the date and
        // order number.
        const double by = double(line.QUANTITY) - double(stored.QUANTITY);
        data::Stock& sto = ctx.STO;
        if (by < 0) {
            offOrder(sto, -by, line.Date);
            // Written at once, because the lines below would give an item with nothing on order a
            // date and order number again.
            if (sto.BackOrderAmount == 0)
                return written(ctx.Access.Stock);
        } else {
            sto.BackOrderAmount = double(sto.BackOrderAmount) + by;
            if (sto.AmountBackOrdered > 0)
                sto.AmountBackOrdered = std::max(0.0, double(sto.AmountBackOrdered) - by);
            sto.BackOrdered = 1;
        }
        sto.BackOrderDate = line.Date;
        sto.POrderNo = line.PurOrderNo;
        sto.SoldVendorHistory = 1;
        return written(ctx.Access.Stock);
    });
}

files::PostResult addOrderedItem(data::Context& ctx, data::PurDescription& line, const data::PurOrder& order)
{
    files::FileManager& stock = ctx.Access.Stock;
    files::Posting p(ctx.connection(), files::Posting::Reports::Silent);
    p.writes(stock);
    if (!p.begin())
        return p.end();
    data::Stock::table().clear(ctx.STO);
    if (stock.primeAutoInc() != files::Level::Benign)
        return p.fail(stock);
    data::Stock& sto = ctx.STO;
    sto.StockNo = line.StockNo.str();
    sto.Vendor = line.Vendor.str();
    sto.AccountNo = order.AccountNo.str();
    sto.Catagory = line.CATAGORY.str();
    sto.PartNo = line.PARTNO.str();
    // On order only: receiving puts it on hand.
    sto.AmountInStock = 0;
    sto.PackageSize = line.PACKAGESIZE.str();
    sto.Cost = line.COST;
    sto.Description = line.DESCRIPTION.str();
    sto.SoldVendorHistory = 1;
    // Without stock tracking the item is still created, but with nothing on order.
    if (!ctx.SET.DONOTTRACKSTOCK) {
        sto.BackOrdered = 1;
        sto.BackOrderAmount = line.QUANTITY;
        sto.BackOrderDate = line.Date;
        sto.POrderNo = line.PurOrderNo;
    }
    if (stock.tryInsert() != files::Level::Benign)
        return p.fail(stock);
    // Set only after the insert succeeded, and only in the caller's buffer. placeOnOrder relies on
    // it to skip the line, and a cancelled order to know that the item may go.
    line.NEWITEM = 1;
    return p.end();
}

files::PostResult receiveOrdered(data::Context& ctx, const data::Ststrend& row, bool& found)
{
    // Set before any step can fail. It becomes true for an item that is found but not tracked as
    // well, whose stock and cost then stay as they are.
    found = false;
    return inStock(ctx, [&]() -> files::PostResult {
        files::PostResult r;
        if (!findOrdered(ctx, row.STOCKNO.str(), row.PARTNO.str(), r))
            return r;
        found = true;
        if (!StockBooking::tracked(ctx.STO, ctx.SET))
            return r;
        data::Stock& sto = ctx.STO;
        const double q = row.AMOUNTRECEIVED;
        const double onHand = sto.AmountInStock;
        // The average needs the amount on hand from before the receipt: 10 at 4 plus 5 at 7 makes
        // 75 / 15, a cost of 5. Without averaging, a receipt with cost 0 leaves the item's cost
        // unchanged.
        if (ctx.SET.USEAVERAGECOST) {
            // Nothing left on hand to average with: the receipt's cost is the item's.
            sto.Cost = onHand + q > 0 ? (onHand * sto.Cost + q * row.COST) / (onHand + q) : double(row.COST);
        } else if (row.COST != 0) {
            sto.Cost = row.COST;
        }
        sto.AmountInStock = onHand + q;
        // The customers' wait is the sale's business, not the receipt's.
        sto.BackOrderAmount = std::max(0.0, double(sto.BackOrderAmount) - q);
        // Receiving 12 against 10 on order ends at 0, and the item then loses its order marks; a
        // partial receipt keeps them for the rest.
        if (sto.BackOrderAmount == 0) {
            sto.BackOrdered = 0;
            sto.BackOrderDate = 0;
            sto.POrderNo = 0;
        }
        return written(ctx.Access.Stock);
    });
}

} // namespace rules
