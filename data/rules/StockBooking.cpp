/*
 * Keeps stock amounts, back orders and serial numbers in step with invoice lines and with the
 * components of special items. Calls for an invoice line open a Files, check it with start, work
 * through findItem, addToStored and markSerials, and close with finish. Component changes run
 * inside walking and go through moveComponent, which gets a positive amount for stock taken and a
 * negative one for stock given back. Items are read into the shared STO buffer and serial numbers
 * into SEN, so each findItem replaces the item that later steps see.
 */
#include "data/rules/StockBooking.h"

#include "platform/files/View.h"
#include "platform/world/World.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace rules {

namespace {

// Stands in a line's SERIALNO when the numbers are listed in its DESCRIPTION instead, after
// SerialLabel.
constexpr std::string_view SeeDescription = "- See Description -";
constexpr std::string_view SerialLabel = "Serial #(s):";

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
    // A posting that could not begin is not reported here. The caller has to ask start before it
    // reads or writes.
    explicit Files(data::Context& ctx) : posting(ctx.connection(), files::Posting::Reports::Silent)
    {
        posting.writes(ctx.Access.Stock).writes(ctx.Access.SerialNo);
        posting.begin();
    }
    files::Posting posting;

    StockResult start(data::Context&) const
    {
        if (!posting.ok())
            return failure(*posting.result().file, posting.result().status);
        return {};
    }
    // Decides the posting's fate by the result. Returning from a call without coming here leaves
    // the posting incomplete, so its writes are rolled back.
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
        // Ending can fail although each step went well, and then Done becomes Failed. Stock is
        // named when the error carries no file.
        if (const files::PostResult e = posting.end(); !e)
            return failure(e.file ? *e.file : ctx.Access.Stock, e.status);
        return r;
    }
};

// Gives the serial numbers of a line: none for an empty field, the field itself as one number, or
// the list read out of the description.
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
    // The last label is used, so the same words earlier in the description are not taken for the
    // list.
    const std::size_t at = text.rfind(SerialLabel);
    if (at == std::string::npos)
        return out;
    std::string current;
    for (std::size_t i = at + SerialLabel.size(); i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ')
            continue;
        // In "A1, B2, C" the commas store A1 and B2, while C meets no comma or full stop and is
        // dropped. A full stop also ends the list, so later text is not read.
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

// Either flag, the item's or the setup's, is enough to leave the amounts alone.
bool StockBooking::tracked(const data::Stock& sto, const data::SetUp& set)
{
    return !sto.DoNotTrackStock && !set.DONOTTRACKSTOCK;
}

// Takes the status f holds at this moment, so it has to follow the failed step before f is used
// again.
StockResult StockBooking::failed(files::FileManager& f) const
{
    return failure(f, f.status());
}

// When this is false the callers return a plain success and write nothing, so quotes and labor
// lines pass through without touching stock.
bool StockBooking::booksStock(const data::Description& line, const data::Invoice& inv) const
{
    return !inv.Quotes && !line.LABORBUTTON && !line.StockNo.empty() && !(line.StockNo == ctx_.SET.LABORCHARGESTRING);
}

bool StockBooking::findItem(const data::Description& line, StockResult& r)
{
    return findItem(line.StockNo.str(), r);
}

// Loads the item into STO. False has two meanings that the caller tells apart by r: unchanged when
// there is no such item, Failed when the read went wrong.
bool StockBooking::findItem(const std::string& stockNo, StockResult& r)
{
    files::FileManager& stock = ctx_.Access.Stock;
    stock.table().clear(ctx_.STO);
    ctx_.STO.StockNo = stockNo;
    if (stock.tryFetch(data::Stock::StockNo_Key) == files::Level::Benign)
        return true;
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
        // Read now, because the auction branch below may delete the record before the serial
        // numbers are marked.
        const bool serialised = sto.SerialNoHistory != 0;
        if (tracked(sto, ctx_.SET)) {
            const double q = line.QUANTITY;
            if (auction) {
                if (const files::PostResult w = addToStored(stock, {{"AmountInStock", -q}}); !w)
                    return failure(stock, w.status);
                // This relies on STO holding the amount after the addition, so the test has to
                // stay behind addToStored.
                if (sto.AmountInStock == 0 && deleteSoldOutAuctionItems &&
                    ctx_.Relate.Stock.tryDeleteRecord() != files::Level::Benign)
                    return failed(stock);
            } else {
                // The stock before the sale. The back order is worked out from it before the
                // addition changes the amount.
                const double inStock = sto.AmountInStock;
                // Goods shipped by the vendor give no back order, though the quantity still comes
                // off the amount in stock.
                if (vendorShips)
                    backOrder = 0;
                else if (inStock < 0)
                    backOrder = q;
                else if (ctx_.SET.PROHIBITESELLING && q > inStock)
                    return outcome(StockResult::Refused);
                else if (inStock - q < 0)
                    backOrder = q - inStock;
                if (const files::PostResult w =
                        addToStored(stock, {{"AmountInStock", -q}, {"AmountBackOrdered", backOrder}});
                    !w)
                    return failure(stock, w.status);
            }
        }
        // An auction item is passed over because its record may just have been deleted.
        if (!auction && !sto.SoldCustomerHistory) {
            sto.SoldCustomerHistory = 1;
            if (stock.tryUpdate() != files::Level::Benign)
                return failed(stock);
        }
        // This stands outside the tracking test, so serial numbers are marked even for an item
        // whose amounts are not tracked.
        if (serialised)
            r = markSerials(line, true);
    }
    // A stock number that is not on file leaves r good, so such a line ends with its back order
    // cleared.
    if (r) {
        line.BackOrder = backOrder != 0;
        line.AMOUNTBACKORDERED = backOrder;
    }
    return f.finish(ctx_, r);
}

// Adds the line's quantity to the item and takes the line's back order off it. An item that is
// missing or not tracked is a success with nothing written.
StockResult StockBooking::giveBack(const data::Description& line, bool floorBackOrder)
{
    StockResult r;
    if (!findItem(line, r) || !tracked(ctx_.STO, ctx_.SET))
        return r;
    files::FileManager& stock = ctx_.Access.Stock;
    const double onOrder = ctx_.STO.AmountBackOrdered;
    double backOrder = 0;
    // With 2 on back order and a line of 5, the floor turns -5 into -2 and leaves 0; without it
    // the item would go to -3. An item with no back order is left as it is.
    if (onOrder != 0) {
        backOrder = -line.AMOUNTBACKORDERED;
        if (floorBackOrder && onOrder + backOrder < 0)
            backOrder = -onOrder;
    }
    if (const files::PostResult w =
            addToStored(stock, {{"AmountInStock", line.QUANTITY}, {"AmountBackOrdered", backOrder}});
        !w)
        return failure(stock, w.status);
    return r;
}

// Takes the line as it was stored, since the amounts to reverse are those that were booked.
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
        r = giveBack(stored, false);
    } else {
        // A missing item does not stop this branch: giveBack succeeds without writing, and the
        // line's serial numbers are still freed.
        r = giveBack(stored, true);
        if (r)
            r = markSerials(stored, false);
    }
    return f.finish(ctx_, r);
}

// Differs from undoSale where an auction item is no longer on file: the item is created again from
// the line instead of being reported missing.
StockResult StockBooking::returnLine(const data::Description& line, const data::Invoice& inv)
{
    if (!booksStock(line, inv))
        return {};
    Files f(ctx_);
    StockResult r = f.start(ctx_);
    if (!r)
        return r;
    if (line.AUCTIONITEM) {
        // A result of its own, so that a failed read is told apart from an item that is not there.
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

StockResult StockBooking::freeSerials(const data::Description& line)
{
    return serialsMarked(line, false);
}

StockResult StockBooking::sellSerials(const data::Description& line)
{
    return serialsMarked(line, true);
}

// Changes serial numbers alone. The item's amounts stay, and neither booksStock nor tracked is
// asked.
StockResult StockBooking::serialsMarked(const data::Description& line, bool sold)
{
    Files f(ctx_);
    StockResult r = f.start(ctx_);
    if (!r)
        return r;
    return f.finish(ctx_, markSerials(line, sold));
}

StockResult StockBooking::markSerials(const data::Description& line, bool sold)
{
    // Stops at the first failure; the numbers marked before it are undone with the caller's
    // posting. A line without numbers is a success.
    for (const std::string& number : lineSerialNumbers(line))
        if (StockResult r = markSerial(line.StockNo.str(), number, sold, line.Date, line.InvoiceNo); !r)
            return r;
    return {};
}

StockResult StockBooking::markSerial(const std::string& stockNo, const std::string& number, bool sold, files::Date date,
                                     files::Int32 invoiceNo)
{
    files::FileManager& serials = ctx_.Access.SerialNo;
    data::SerialNo& sen = ctx_.SEN;
    serials.table().clear(sen);
    sen.STOCKNO = stockNo;
    sen.SERIALNO = number;
    // A number with no record is passed over as a success, so a line may name numbers that are not
    // on file.
    if (serials.tryFetch(data::SerialNo::StockNo_Key) != files::Level::Benign)
        return serials.status() == files::Status::RecordNotFound ? StockResult{} : failed(serials);
    // Counter is 1 for a free number and 0 for a used one. Freeing also clears the date and the
    // invoice, so no trace of the sale stays on the record.
    sen.Counter = sold ? 0 : 1;
    sen.DATESOLD = sold ? date : files::Date();
    sen.INVOICENO = sold ? invoiceNo : 0;
    if (serials.tryUpdate() != files::Level::Benign)
        return failed(serials);
    return {};
}

// Runs a step inside one posting over Stock and SerialNo. A failed step is handed to the posting
// before it ends, so that what the step wrote is undone.
template <class Step> StockResult StockBooking::walking(Step step)
{
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    p.walks(ctx_.Access.Stock).walks(ctx_.Access.SerialNo);
    if (!p.begin())
        return failure(*p.result().file, p.result().status);
    const StockResult r = step();
    if (!r)
        p.fail(r);
    // The error from ending counts only when the step went well; otherwise the step's own result
    // is the one to report.
    if (const files::PostResult e = p.end(); !e && r)
        return failure(e.file ? *e.file : ctx_.Access.Stock, e.status);
    return r;
}

// An item not on file has 0 on hand. Component amounts are multiplied by this, so a special item
// without a record moves no stock.
StockResult StockBooking::storedOnHand(const std::string& specialNo, double& onHand)
{
    onHand = 0;
    files::FileManager& stock = ctx_.Access.Stock;
    stock.table().clear(ctx_.STO);
    ctx_.STO.StockNo = specialNo;
    if (stock.tryFetch(data::Stock::StockNo_Key) == files::Level::Benign)
        onHand = ctx_.STO.AmountInStock;
    else if (stock.status() != files::Status::RecordNotFound)
        return failed(stock);
    return {};
}

// Marks as many of the component's numbers as units move: used when taken is above 0, free when it
// is below.
StockResult StockBooking::moveComponentSerials(const std::string& stockNo, double taken, const std::string& own)
{
    std::vector<data::SerialNo> serials;
    if (const files::Status st = files::readRange<data::SerialNo>(
            ctx_.connection(), data::SerialNo::StockNo_Key.get(), {files::Value(stockNo)}, serials);
        st != files::Status::Ok)
        return failure(ctx_.Access.SerialNo, st);
    const bool taking = taken > 0;
    // Taken, free numbers become used, the row's own first; given back, those
    // that special items used (sold to no invoice) go free, the row's own last,
    // as it stays with the special items while any is left.
    auto movable = [taking](const data::SerialNo& sen) {
        return taking ? sen.Counter != 0 : sen.Counter == 0 && sen.INVOICENO == 0;
    };
    // With numbers A, B, C and own B, taking gives B, A, C and giving back gives A, C, B. With own
    // empty the order stays, and the stable partition keeps the key order among the rest.
    std::stable_partition(serials.begin(), serials.end(), [&own, taking](const data::SerialNo& sen) {
        return (!own.empty() && sen.SERIALNO.str() == own) == taking;
    });
    const files::Date on = taking ? files::Date(ctx_.world().today()) : files::Date();
    // Serial numbers move whole, so the amount is rounded: 2.6 moves 3. If fewer can be moved, the
    // loop simply runs out and the call still succeeds.
    int left = int(std::lround(std::fabs(taken)));
    for (const data::SerialNo& sen : serials) {
        if (left == 0)
            break;
        if (!movable(sen))
            continue;
        // Invoice 0 marks a number used by a special item. Giving back looks for just that, and so
        // never frees a number sold on an invoice.
        if (StockResult r = markSerial(stockNo, sen.SERIALNO.str(), taking, on, 0); !r)
            return r;
        --left;
    }
    return {};
}

// Takes units of a component out of stock, or gives them back when taken is negative. A zero
// amount and a missing or untracked item are successes that write nothing.
StockResult StockBooking::moveComponent(const std::string& stockNo, double taken, const std::string& own)
{
    StockResult r;
    if (taken == 0 || !findItem(stockNo, r) || !tracked(ctx_.STO, ctx_.SET))
        return r;
    if (ctx_.STO.SerialNoHistory)
        if (r = moveComponentSerials(stockNo, taken, own); !r)
            return r;
    const data::Stock& sto = ctx_.STO;
    double backOrder = 0;
    // Where units are on back order, the figure follows the move but stops at zero: with 4 on back
    // order, taking 3 makes 7, and giving back 6 is cut to 4 and leaves 0.
    if (sto.AmountBackOrdered != 0)
        backOrder = sto.AmountBackOrdered + taken < 0 ? -sto.AmountBackOrdered : taken;
    else if (taken > 0 && sto.AmountInStock - taken < 0)
        backOrder = taken;
    if (const files::PostResult w =
            addToStored(ctx_.Access.Stock, {{"AmountInStock", -taken}, {"AmountBackOrdered", backOrder}});
        !w)
        return failure(ctx_.Access.Stock, w.status);
    return r;
}

// A null before is a row added, a null after a row deleted. Each unit of the special item on hand
// holds AMOUNT units of the component, so a changed row moves stock for all those on hand.
StockResult StockBooking::componentRowChanged(const std::string& specialNo, const data::Special* before,
                                              const data::Special* after)
{
    return walking([&]() -> StockResult {
        double m = 0;
        if (StockResult r = storedOnHand(specialNo, m); !r)
            return r;
        const double was = before ? before->AMOUNT : 0, now = after ? after->AMOUNT : 0;
        // The serial numbers move with the stock, so another number on the row is another component.
        const bool same = before && after && before->STOCKNO1 == after->STOCKNO1 && before->SERIALNO == after->SERIALNO;
        // One net move: with 10 on hand and AMOUNT going from 2 to 3, 10 more units are taken. The
        // serial numbers already used stay used.
        if (same)
            return moveComponent(after->STOCKNO1.str(), m * (now - was), after->SERIALNO.str());
        // The old component goes back first, so that when only the serial number changed, the
        // units just freed can be taken again below.
        if (before)
            if (StockResult r = moveComponent(before->STOCKNO1.str(), -m * was, before->SERIALNO.str()); !r)
                return r;
        if (after)
            if (StockResult r = moveComponent(after->STOCKNO1.str(), m * now, after->SERIALNO.str()); !r)
                return r;
        return {};
    });
}

namespace {

// The saved component rows of a special item.
StockResult componentRows(data::Context& ctx, const std::string& specialNo, std::vector<data::Special>& rows)
{
    // Read into a list of its own, so rows is untouched when the read fails.
    std::vector<data::Special> all;
    const files::Status st = files::readRange<data::Special>(ctx.connection(), data::Special::StockNo_Key.get(),
                                                             {files::Value(specialNo)}, all);
    if (st != files::Status::Ok)
        return failure(ctx.Access.Special, st);
    rows.clear();
    for (const data::Special& row : all)
        if (!row._draft) // a row whose form has not saved it moved nothing yet
            rows.push_back(row);
    return {};
}

} // namespace

StockResult StockBooking::specialItemSaving(const data::Stock& item)
{
    // Often STO itself, which the walk reads the stored record into.
    const data::Stock saving = item;
    return walking([&]() -> StockResult {
        files::FileManager& stock = ctx_.Access.Stock;
        // An item with no stored record has no earlier amount to compare with, so no components
        // move.
        if (saving._id == 0 || stock.tryReget(saving._id) != files::Level::Benign)
            return {};
        // Its rows are under the number stored; the write moves them with a new one.
        const std::string specialNo = ctx_.STO.StockNo.str();
        // Going from 4 to 10 on hand gives 6, and a row with AMOUNT 2 then takes 12 units. This
        // and the number above are copied now, because moveComponent reads each component into
        // STO.
        const double d = saving.AmountInStock - ctx_.STO.AmountInStock;
        std::vector<data::Special> rows;
        if (d == 0 || specialNo.empty())
            return {};
        if (StockResult r = componentRows(ctx_, specialNo, rows); !r)
            return r;
        for (const data::Special& row : rows)
            if (StockResult r = moveComponent(row.STOCKNO1.str(), d * row.AMOUNT, row.SERIALNO.str()); !r)
                return r;
        return {};
    });
}

// Gives back the components held in onHand units of the special item: 5 on hand with AMOUNT 2
// returns 10. The amount comes from the caller and is not read from the stock file.
StockResult StockBooking::returnComponents(const std::string& specialNo, double onHand)
{
    return walking([&]() -> StockResult {
        std::vector<data::Special> rows;
        if (StockResult r = componentRows(ctx_, specialNo, rows); !r)
            return r;
        for (const data::Special& row : rows)
            if (StockResult r = moveComponent(row.STOCKNO1.str(), -onHand * row.AMOUNT, row.SERIALNO.str()); !r)
                return r;
        return {};
    });
}

// Builds a new stock record from the line of an auction item that has left the file. Its posting
// is nested in the one returnLine has open, so both succeed or fail together.
StockResult StockBooking::recreateAuctionItem(const data::Description& line)
{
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
    // The returned quantity is the whole stock of the new record. returnLine therefore does not
    // call giveBack as well, which would count it twice.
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

// Moves the item's back order by the difference between two states of a line. Only the stock
// number of after is used, so both have to be lines of the same item.
StockResult StockBooking::moveBackOrder(const data::Description& before, const data::Description& after)
{
    // The amount counts only while the BackOrder flag is set: clearing the flag on a line of 4
    // gives -4, even if the amount is still there.
    auto owed = [](const data::Description& d) { return d.BackOrder ? double(d.AMOUNTBACKORDERED) : 0.0; };
    const double by = owed(after) - owed(before);
    if (by == 0 || after.StockNo.empty())
        return {};
    Files f(ctx_);
    StockResult r = f.start(ctx_);
    if (!r)
        return r;
    // For a missing or untracked item the posting ends with nothing changed, and the call succeeds
    // unless the read failed.
    if (findItem(after, r) && tracked(ctx_.STO, ctx_.SET))
        if (const files::PostResult w = addToStored(ctx_.Access.Stock, {{"AmountBackOrdered", by}}); !w)
            r = failure(ctx_.Access.Stock, w.status);
    return f.finish(ctx_, r);
}

} // namespace rules
