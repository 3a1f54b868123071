/*
 * Books the effect of invoice lines on stock amounts, back orders and serial numbers, and takes it
 * back again. A sale, its undoing and a return first ask whether the line counts as stock, then
 * open a posting, load the item into ctx_.STO, add differences to its stored figures and mark the
 * serial numbers the line lists. A completed run passes its result through finish, which ends the
 * posting and can still turn success into failure. STO and SEN are shared buffers, overwritten by
 * each lookup.
 */
#include "shared/rules/StockBooking.h"

#include <string_view>

namespace rules {

namespace {

constexpr std::string_view SeeDescription = "- See Description -";
constexpr std::string_view SerialLabel = "Serial #(s):";

// The result keeps a pointer to the file manager, so the caller can report the error on the right
// file.
StockResult failure(files::FileManager& f, files::Status st)
{
    StockResult r;
    r.kind = StockResult::Failed;
    r.file = &f;
    r.status = st;
    return r;
}

StockResult outcome(StockResult::Kind kind)
{
    StockResult r;
    r.kind = kind;
    return r;
}

} // namespace

// The files of one call and its posting: a savepoint inside the caller's,
// rolled back unless the call completes; the caller reports.
struct StockBooking::Files {
    explicit Files(data::Context& ctx) : posting(ctx.connection(), Posting::Reports::Silent)
    {
        // Both files belong to one posting because a call may change an item and its serial
        // numbers, which must stand or fall together.
        posting.writes(ctx.Access.Stock).writes(ctx.Access.SerialNo);
        posting.begin();
    }
    Posting posting;

    // The constructor cannot return whether the posting began, so each call asks here before it
    // touches a file.
    StockResult start(data::Context&) const
    {
        if (!posting.ok())
            return failure(*posting.result().file, posting.result().status);
        return {};
    }
    StockResult finish(data::Context& ctx, StockResult r)
    {
        if (r.kind == StockResult::Failed) {
            posting.fail(r);
            posting.end();
            return r;
        }
        // A refusal wrote nothing: the buffers keep the item it read.
        if (r.kind != StockResult::Done) {
            posting.end();
            return r;
        }
        // Ending the posting can fail although each write succeeded, and the booking then counts
        // as failed. The stock file is named when the posting names none.
        if (const PostResult e = posting.end(); !e)
            return failure(e.file ? *e.file : ctx.Access.Stock, e.status);
        return r;
    }
};

std::vector<std::string> lineSerialNumbers(const data::Description& dec)
{
    std::vector<std::string> out;
    const std::string& field = dec.SERIALNO.str();
    if (field.empty())
        return out;
    if (field != SeeDescription) {
        out.push_back(field);
        return out;
    }
    // "Serial #(s): A1, B2, C3." at the end of the description. A list cut
    // short leaves out its unfinished last number: it may be part of another.
    const std::string& text = dec.DESCRIPTION.str();
    // The last label counts, so the same words earlier in the description do not start the list.
    const std::size_t at = text.rfind(SerialLabel);
    if (at == std::string::npos)
        return out;
    std::string current;
    for (std::size_t i = at + SerialLabel.size(); i < text.size(); ++i) {
        const char c = text[i];
        // Blanks are dropped inside a number too: "A 1, B2." gives A1 and B2.
        if (c == ' ')
            continue;
        // Only a comma or full stop completes a number: "A1,, B2, C" gives A1 and B2, skipping the
        // empty entry and leaving C out. Text after the full stop is not read.
        if (c == ',' || c == '.') {
            if (!current.empty())
                out.push_back(current);
            current.clear();
            if (c == '.')
                break;
            continue;
        }
        current += c;
    }
    return out;
}

StockBooking::StockBooking(data::Context& ctx) : ctx_(ctx) {}

bool StockBooking::tracked(const data::Stock& sto, const data::SetUp& set)
{
    return !sto.DoNotTrackStock && !set.DONOTTRACKSTOCK;
}

StockResult StockBooking::failed(files::FileManager& f) const
{
    return failure(f, f.status());
}

// Quotes, labour lines, lines without a stock number and lines with the setup's labour-charge
// number leave stock alone. The callers then return a default result, which counts as success.
bool StockBooking::booksStock(const data::Description& line, const data::Invoice& inv) const
{
    return !inv.Quotes && !line.LABORBUTTON && !line.StockNo.empty() && !(line.StockNo == ctx_.SET.LABORCHARGESTRING);
}

bool StockBooking::findItem(const data::Description& line, StockResult& r)
{
    files::FileManager& stock = ctx_.Access.Stock;
    stock.table().clear(ctx_.STO);
    ctx_.STO.StockNo = line.StockNo;
    if (stock.tryFetch(data::Stock::StockNo_Key) == files::Level::Benign)
        return true;
    // Not found leaves r as it was, so the caller decides what a missing item means: a sale goes
    // on, while undoing an auction sale stops.
    if (stock.status() != files::Status::RecordNotFound)
        r = failed(stock);
    return false;
}

StockResult StockBooking::bookSale(data::Description& line, const data::Invoice& inv)
{
    if (!booksStock(line, inv))
        return {};
    Files f(ctx_);
    StockResult r = f.start(ctx_);
    if (!r)
        return r;
    // The line's back order is that of this booking; it changes only when the booking completes.
    double backOrder = 0;
    if (findItem(line, r)) {
        files::FileManager& stock = ctx_.Access.Stock;
        data::Stock& sto = ctx_.STO;
        const bool auction = line.AUCTIONITEM != 0;
        // Read now because a sold-out auction item may be deleted below, before its serial numbers
        // are marked.
        const bool serialised = sto.SerialNoHistory != 0;
        if (tracked(sto, ctx_.SET)) {
            const double q = line.QUANTITY;
            if (auction) {
                if (const PostResult w = addToStored(stock, {{"AmountInStock", -q}}); !w)
                    return failure(stock, w.status);
                // Tests the amount after the sale, so the item goes only when this line took
                // exactly the last of it and the deletion option is on.
                if (sto.AmountInStock == 0 && deleteSoldOutAuctionItems &&
                    ctx_.Relate.Stock.tryDeleteRecord() != files::Level::Benign)
                    return failed(stock);
            } else {
                // The back order is worked out from the amount before the sale. For 5 units sold,
                // stock 8 gives 0, stock 3 gives 2 and stock -1 gives 5, since stock already below
                // zero covers no part of the line. A vendor shipment has no back order.
                const double inStock = sto.AmountInStock;
                if (vendorShips)
                    backOrder = 0;
                else if (inStock < 0)
                    backOrder = q;
                else if (ctx_.SET.PROHIBITESELLING && q > inStock)
                    return outcome(StockResult::Refused);
                else if (inStock - q < 0)
                    backOrder = q - inStock;
                // The whole quantity leaves stock even when part of it is back-ordered: 3 less 5
                // is stored as -2, with 2 added to the back orders. A refusal has returned before
                // this first write.
                if (const PostResult w = addToStored(stock, {{"AmountInStock", -q}, {"AmountBackOrdered", backOrder}});
                    !w)
                    return failure(stock, w.status);
            }
        }
        // Written only while the mark is not yet set. Auction items are left out, as the record
        // may just have been deleted.
        if (!auction && !sto.SoldCustomerHistory) {
            sto.SoldCustomerHistory = 1;
            if (stock.tryUpdate() != files::Level::Benign)
                return failed(stock);
        }
        if (serialised)
            r = markSerials(line, true);
    }
    // After a failure the line keeps its old back order. A line whose item is not stored also
    // passes here and gets zero.
    if (r) {
        line.BackOrder = backOrder != 0;
        line.AMOUNTBACKORDERED = backOrder;
    }
    return f.finish(ctx_, r);
}

// Adds the line's quantity to stock and takes its back order off the item's. It needs the caller's
// posting to be open; a missing or untracked item is left alone and counts as success.
StockResult StockBooking::giveBack(const data::Description& line, bool floorBackOrder)
{
    StockResult r;
    if (!findItem(line, r) || !tracked(ctx_.STO, ctx_.SET))
        return r;
    files::FileManager& stock = ctx_.Access.Stock;
    const double onOrder = ctx_.STO.AmountBackOrdered;
    double backOrder = 0;
    // An item with no back orders keeps zero. With 4 on the item and 6 on the line, the floor
    // limits the change to -4 and leaves 0; without the floor the result is -2.
    if (onOrder != 0) {
        backOrder = -line.AMOUNTBACKORDERED;
        if (floorBackOrder && onOrder + backOrder < 0)
            backOrder = -onOrder;
    }
    if (const PostResult w = addToStored(stock, {{"AmountInStock", line.QUANTITY}, {"AmountBackOrdered", backOrder}});
        !w)
        return failure(stock, w.status);
    return r;
}

StockResult StockBooking::undoSale(const data::Description& stored, const data::Invoice& inv)
{
    if (!booksStock(stored, inv))
        return {};
    Files f(ctx_);
    StockResult r = f.start(ctx_);
    if (!r)
        return r;
    if (stored.AUCTIONITEM) {
        // A sold-out auction item has left the stock file; its line cannot change.
        if (!findItem(stored, r))
            return r.kind == StockResult::Failed ? r : outcome(StockResult::ItemMissing);
        // giveBack looks the item up again; the lookup above only serves to tell a missing item
        // from an untracked one.
        r = giveBack(stored, false);
    } else {
        r = giveBack(stored, true);
        if (r)
            r = markSerials(stored, false);
    }
    return f.finish(ctx_, r);
}

StockResult StockBooking::returnLine(const data::Description& line, const data::Invoice& inv)
{
    if (!booksStock(line, inv))
        return {};
    Files f(ctx_);
    StockResult r = f.start(ctx_);
    if (!r)
        return r;
    if (line.AUCTIONITEM) {
        // A return, unlike the undoing of a sale, accepts that the auction item is gone: it is
        // created again from the line, unless the setup turns stock tracking off.
        StockResult found;
        if (findItem(line, found))
            r = giveBack(line, false);
        else if (found.kind == StockResult::Failed)
            r = found;
        else if (!ctx_.SET.DONOTTRACKSTOCK)
            r = recreateAuctionItem(line);
    } else {
        r = giveBack(line, true);
        if (r)
            r = markSerials(line, false);
    }
    return f.finish(ctx_, r);
}

// Frees the line's serial numbers without changing stock amounts, and without asking whether the
// line books stock.
StockResult StockBooking::freeSerials(const data::Description& line)
{
    Files f(ctx_);
    StockResult r = f.start(ctx_);
    if (!r)
        return r;
    return f.finish(ctx_, markSerials(line, false));
}

// Sets each serial number of the line to sold or free within the caller's posting. A number that
// has no record is skipped; another file error stops the loop, and the caller's finish then fails
// the posting.
StockResult StockBooking::markSerials(const data::Description& line, bool sold)
{
    files::FileManager& serials = ctx_.Access.SerialNo;
    data::SerialNo& sen = ctx_.SEN;
    for (const std::string& number : lineSerialNumbers(line)) {
        serials.table().clear(sen);
        sen.STOCKNO = line.StockNo;
        sen.SERIALNO = number;
        if (serials.tryFetch(data::SerialNo::StockNo_Key) != files::Level::Benign) {
            if (serials.status() == files::Status::RecordNotFound)
                continue;
            return failed(serials);
        }
        // countSerials takes a nonzero Counter as available, so freeing a number sets 1 and
        // empties its sale date and invoice number.
        sen.Counter = sold ? 0 : 1;
        sen.DATESOLD = sold ? line.Date : files::Date();
        sen.INVOICENO = sold ? line.InvoiceNo : 0;
        if (serials.tryUpdate() != files::Level::Benign)
            return failed(serials);
    }
    return {};
}

StockResult StockBooking::recreateAuctionItem(const data::Description& line)
{
    // This posting sits inside the one returnLine opened, so the new item still depends on the
    // outer one completing.
    Files f(ctx_);
    StockResult r = f.start(ctx_);
    if (!r)
        return r;
    data::Stock& sto = ctx_.STO;
    ctx_.Access.Stock.table().clear(sto);
    sto.StockNo = line.StockNo;
    sto.Vendor = line.VENDOR;
    sto.AccountNo = line.VENDORNO;
    sto.Description = line.DESCRIPTION;
    sto.Catagory = line.CATAGORY;
    sto.DateAdded = line.Date;
    sto.PackageSize = line.PACKAGESIZE;
    sto.AmountInStock = line.QUANTITY;
    sto.Location = line.LOCATION;
    sto.Cost = line.COST;
    sto.Retail = line.PRICE1;
    sto.Retail2 = line.PRICE2;
    sto.Retail3 = line.PRICE3;
    sto.Retail4 = line.PRICE4;
    sto.Retail5 = line.PRICE5;
    sto.Retail6 = line.PRICE6;
    sto.Taxable = line.TAXABLE;
    sto.GST = line.GSTTAXABLE;
    // The line's weight is that of all its units.
    sto.Weight = line.QUANTITY != 0 ? line.WEIGHT / line.QUANTITY : line.WEIGHT;
    sto.SpecialItem = std::to_string(int(line.LISTSPECIALITEM));
    sto.AuctionItem = line.AUCTIONITEM;
    sto.Comments = line.COMMENTS;
    if (ctx_.Access.Stock.tryInsert() != files::Level::Benign)
        return failed(ctx_.Access.Stock);
    return f.finish(ctx_, r);
}

} // namespace rules
