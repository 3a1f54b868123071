/*
 * Applies a bulk change to a selection of stock items, and removes items together with the rows
 * that hang on them. For a bulk change, a view picks the items and each one passes through STO to
 * be changed and stored, all in one posting. Removing a saved item and cancelling a draft share
 * unbookStockItem, which takes the item from STO and deletes its dependent rows before the item
 * itself. Stamping a draft also works in STO, but puts the form's edits back afterwards.
 */
#include "data/rules/StockTools.h"

#include "data/DraftCancellers.h"
#include "data/tagging/Tagging.h"
#include "platform/expr/Expression.h"
#include "platform/files/View.h"
#include "data/rules/StockBooking.h"

#include <QString>

#include <algorithm>

namespace rules {

namespace {

// Turns the position of an exact match into the enum's value: the first text, at 0, becomes 1,
// because 0 is None. The texts and the enums must therefore keep the same order. An unknown text
// gives None.
template <class E>
E ofText(const std::vector<std::string>& texts, const std::string& text)
{
    const auto at = std::find(texts.begin(), texts.end(), text);
    return at == texts.end() ? E::None : E(int(at - texts.begin()) + 1);
}

std::string rightTrimmed(std::string s)
{
    // A string of blanks alone becomes empty: find_last_not_of returns npos, and npos + 1 wraps to
    // 0.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

double* stockValue(data::Stock& sto, std::size_t i)
{
    // The order is that of StockChange::values, cost first and then the price levels, so i must be
    // 0 to 6. The array ends with the call, but the pointer handed out leads into sto and stays
    // good as long as sto does.
    double* values[] = {&sto.Cost,    &sto.Retail,  &sto.Retail2, &sto.Retail3,
                        &sto.Retail4, &sto.Retail5, &sto.Retail6};
    return values[i];
}

// The view of the selected items; false when nothing can match.
bool selectionView(files::View& v, const StockChange& c, const std::string& queryFilter)
{
    if (c.selection == StockSelection::QueryResults) {
        const QString text = QString::fromStdString(queryFilter).trimmed();
        // An empty query sets no filter, so every item is selected; a text that cannot be parsed
        // against the Stock fields selects none.
        if (text.isEmpty())
            return true;
        QString why;
        const std::optional<expr::Expression> e =
            expr::Expression::parse(text, expr::Scope{&data::Stock::table(), {}, {}, {}}, &why);
        if (!e)
            return false;
        files::Condition typed = e->condition();
        typed.typed = true;
        v.setFilter(std::move(typed));
        return true;
    }
    const std::string name = rightTrimmed(c.name);
    // The stored names hold 20 characters: a longer one is no item's.
    if (name.size() > 20)
        return false;
    v.setRange({files::Value(name)});
    // The key compares without regard to case; the names must match exactly.
    const StockSelection by = c.selection;
    // The name and the selection are captured by value because the filter runs later, while
    // changeStock reads the view, when the locals here are gone.
    v.setFilter(files::Condition{{}, {}, [by, name](const files::Row& row) {
                                     const auto& sto = static_cast<const data::Stock&>(*row.record);
                                     const std::string stored = by == StockSelection::Category       ? sto.Catagory.str()
                                                                : by == StockSelection::Manufacturer ? sto.Manufactur.str()
                                                                                                     : sto.Vendor.str();
                                     return stored == name;
                                 }});
    return true;
}

// The key must be on the same field that selectionView sets its range for and compares; a new
// selection by name needs a case in both places.
const files::KeyDesc* selectionKey(StockSelection s)
{
    switch (s) {
    case StockSelection::Category:
        return &data::Stock::Catagory_Key.get();
    case StockSelection::Manufacturer:
        return &data::Stock::Manufactur_Key.get();
    case StockSelection::Vendor:
        return &data::Stock::Vendor_Key.get();
    default:
        return nullptr; // file order
    }
}

// Deletes the records of R whose key starts with the stock number, through the file's buffer.
template <class R>
files::PostResult deleteRowsOf(files::FileManager& file, R& buffer, const files::KeyRef& key,
                               const std::string& stockNo)
{
    // The rows are all read before the first delete, so the deletes cannot disturb the reading.
    std::vector<R> rows;
    if (const files::Status st = files::readRange<R>(file.connection(), key.get(), {files::Value(stockNo)}, rows);
        st != files::Status::Ok) {
        // The range was read over the connection, not through the file manager, so the status is
        // noted on the file before failedOn builds the result from it.
        file.note(st);
        return files::failedOn(file);
    }
    for (const R& row : rows) {
        // The delete works on the file's own buffer, so `buffer` must be the one that belongs to
        // `file`.
        buffer = row;
        if (file.tryDeleteRecord() != files::Level::Benign)
            return files::failedOn(file);
    }
    return {};
}

} // namespace

const std::vector<std::string>& stockSelectionTexts()
{
    static const std::vector<std::string> t{"All Inventory Items", "Category Type", "Manufactures Name",
                                            "Vendors Name", "Query Results"};
    return t;
}

const std::vector<std::string>& priceChangeTexts()
{
    static const std::vector<std::string> t{
        "Increase Cost/Price by a PerCent", "Increase Cost/Price by an Amount", "Decrease Cost/Price by a PerCent",
        "Decrease Cost/Price by an Amount", "Set All Items to Cost/Price",      "Set All Amounts to Zero"};
    return t;
}

StockSelection stockSelectionOf(const std::string& text)
{
    // The match is exact, so trailing blanks are cut first; leading blanks or different letter
    // case still give None.
    return ofText<StockSelection>(stockSelectionTexts(), rightTrimmed(text));
}

PriceChange priceChangeOf(const std::string& text)
{
    return ofText<PriceChange>(priceChangeTexts(), rightTrimmed(text));
}

bool StockChange::asksForChange() const
{
    // Zero counts as not entered, whatever the kind of change: SetTo with seven zeros and nothing
    // else asks for nothing. ZeroAmounts needs no figures and counts by itself.
    const bool value = std::any_of(values.begin(), values.end(), [](double v) { return v != 0; });
    return value || amountInStock != 0 || minAmount != 0 || maxAmount != 0 || markUp || taxable ||
           change == PriceChange::ZeroAmounts;
}

void applyStockChange(data::Stock& sto, const StockChange& c)
{
    // Percentages apply to the value as it stands, so a decrease does not undo an equal increase:
    // 80 plus 25 percent is 100, and 100 less 25 percent is 75.
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        double& v = *stockValue(sto, i);
        const double e = c.values[i];
        switch (c.change) {
        case PriceChange::IncreasePercent:
            v = v + v * e / 100;
            break;
        case PriceChange::IncreaseAmount:
            v = v + e;
            break;
        case PriceChange::DecreasePercent:
            v = v - v * e / 100;
            break;
        case PriceChange::DecreaseAmount:
            v = v - e;
            break;
        case PriceChange::SetTo:
            v = e;
            break;
        case PriceChange::ZeroAmounts:
        case PriceChange::None:
            break;
        }
    }
    // ZeroAmounts ignores any amounts entered and leaves cost and prices alone. In the other
    // branch an entered 0 means no change, so this is the only way to bring the amounts to 0.
    if (c.change == PriceChange::ZeroAmounts) {
        sto.AmountInStock = 0;
        sto.MinAmount = 0;
        sto.MaxAmount = 0;
    } else {
        if (c.amountInStock != 0)
            sto.AmountInStock = c.amountInStock;
        if (c.minAmount != 0)
            sto.MinAmount = c.minAmount;
        if (c.maxAmount != 0)
            sto.MaxAmount = c.maxAmount;
    }
    if (c.markUp)
        sto.InventoryMarkUp = 1;
    if (c.taxable)
        sto.Taxable = 1;
}

StockChangeResult changeStock(data::Context& ctx, const StockChange& c, const std::string& queryFilter)
{
    StockChangeResult out;
    if (c.selection == StockSelection::None)
        return out;
    files::FileManager& stock = ctx.Access.Stock;
    files::View v(ctx.connection(), data::Stock::table(), selectionKey(c.selection));
    // All must not reach selectionView, which would treat it as a selection by name. Both early
    // returns come before the posting begins, with a count of 0.
    if (c.selection != StockSelection::All && !selectionView(v, c, queryFilter))
        return out;
    v.setPageSize(200);
    files::Posting p(ctx.connection());
    p.writes(stock);
    if (p.begin()) {
        data::Stock row;
        files::Status st;
        while ((st = v.next(row)) == files::Status::Ok) {
            ctx.STO = row;
            // The change touches none of the fields the selection keys are on (category, maker,
            // vendor), so an updated row keeps its place in the walk.
            applyStockChange(ctx.STO, c);
            if (stock.tryUpdate() != files::Level::Benign) {
                p.fail(stock);
                break;
            }
            ++out.changed;
        }
        // RecordNotFound is the normal end of the view. After a failed update st is still Ok, so
        // that failure is not recorded a second time here.
        if (st != files::Status::Ok && st != files::Status::RecordNotFound) {
            stock.note(st);
            p.fail(stock);
        }
    }
    static_cast<files::PostResult&>(out) = p.end();
    // Items counted before a failure were rolled back with the posting, so they no longer count as
    // changed.
    if (!p.ok())
        out.changed = 0;
    return out;
}

std::vector<std::string> taggedStockNumbers(data::Context& ctx)
{
    return data::tagPositions(ctx, data::StockTags);
}

namespace {

// The item in STO and what hangs on it, inside the caller's posting: its components when it is
// assembled (given back to stock), its serial numbers, the item (its stock receipts follow by the relations) and, for a
// saved item, one off the count. A draft was never counted.
files::PostResult unbookStockItem(data::Context& ctx, bool counted)
{
    const std::string stockNo = ctx.STO.StockNo.str();
    if (!stockNo.empty()) {
        // Its components, the special items it had on hand giving them back first. A new item's
        // reserved record holds none of its form's edits, the special-item mark included.
        if (ctx.STO.SpecialItem.str() == "S" || ctx.STO._draft) {
            // The components go back while their rows still exist, since those rows say how much
            // each one gets: with 3 on hand and a row amount of 2, 6 return to stock. Only then
            // are the rows deleted.
            if (files::PostResult r = StockBooking(ctx).returnComponents(stockNo, ctx.STO.AmountInStock); !r)
                return r;
            if (files::PostResult r =
                    deleteRowsOf<data::Special>(ctx.Access.Special, ctx.SPE, data::Special::StockNo_Key, stockNo);
                !r)
                return r;
        }
        if (files::PostResult r =
                deleteRowsOf<data::SerialNo>(ctx.Access.SerialNo, ctx.SEN, data::SerialNo::StockNo_Key, stockNo);
            !r)
            return r;
    }
    // A draft without a number has no rows: the relations would take every blank one.
    files::FileManager& stock = ctx.Access.Stock;
    const files::Level l = stockNo.empty() ? stock.tryDeleteRecord() : ctx.Relate.Stock.tryDeleteRecord();
    if (l != files::Level::Benign)
        return files::failedOn(stock);
    // Left to the end, so that a delete that failed has already returned and the count is not
    // moved for an item that stays.
    if (counted)
        return RunningTotals(ctx).moveCount(CountedFile::Stock, -1);
    return {};
}

// Declares the files for both users of unbookStockItem, so a file newly touched there must be
// added here too. Ststrend is listed although no code here deletes from it by name: the receipts
// go through the relations.
files::Posting& stockRemovalPosting(files::Posting& p, data::Context& ctx)
{
    p.writes(ctx.Access.Stock)
        .walks(ctx.Access.Special)
        .walks(ctx.Access.SerialNo)
        .walks(ctx.Access.Ststrend)
        .writes(ctx.Access.TotalInv);
    return p;
}

} // namespace

StockRemovalResult removeStockItem(data::Context& ctx, std::string stockNo)
{
    StockRemovalResult out;
    files::FileManager& stock = ctx.Access.Stock;
    files::Posting p(ctx.connection(), files::Posting::Reports::Silent);
    stockRemovalPosting(p, ctx);
    // Failures after begin() leave through here, so the posting is marked failed and ended before
    // the result is handed back.
    auto failed = [&](const files::PostResult& r) {
        p.fail(r);
        static_cast<files::PostResult&>(out) = p.end();
        return out;
    };
    if (!p.begin()) {
        static_cast<files::PostResult&>(out) = p.end();
        return out;
    }
    stock.table().clear(ctx.STO);
    ctx.STO.StockNo = stockNo;
    if (stock.tryFetch(data::Stock::StockNo_Key) != files::Level::Benign) {
        if (stock.status() != files::Status::RecordNotFound)
            return failed(files::failedOn(stock));
        // Nothing has been written at this point. `missing` tells the caller so, and the tag is
        // cleared as well, or it would keep pointing to an item that is gone.
        p.end();
        out.missing = true;
        data::CLRTAGPOS_(ctx, data::StockTags, stockNo);
        return out;
    }
    if (files::PostResult r = unbookStockItem(ctx, true); !r)
        return failed(r);
    static_cast<files::PostResult&>(out) = p.end();
    // The tag goes only after the posting has ended well; an item whose removal failed stays
    // tagged and can be tried again.
    if (out)
        data::CLRTAGPOS_(ctx, data::StockTags, stockNo);
    return out;
}

bool stampStockDraft(data::Context& ctx)
{
    data::Stock& sto = ctx.STO;
    // An item with no reserved record, or one already saved, has nothing to stamp, which counts as
    // success.
    if (sto._id == 0 || !sto._draft)
        return true;
    files::FileManager& stock = ctx.Access.Stock;
    // Rereading the reserved record overwrites STO, so the form's edits are set aside here. The
    // update then stores the new number alone and none of those edits.
    const data::Stock typed = sto;
    files::Posting p(ctx.connection());
    p.writes(stock).walks(ctx.Access.Ststrend);
    if (p.begin()) {
        if (stock.tryReget(typed._id) != files::Level::Benign)
            p.fail(stock);
        else if (sto.StockNo.str() != typed.StockNo.str()) {
            // Through the relations: rows booked under the number typed before move with it.
            sto.StockNo = typed.StockNo.str();
            if (ctx.Relate.Stock.tryUpdate() != files::Level::Benign)
                p.fail(stock);
        }
    }
    // Taken before the edits go back into STO, because they carry the version from before the
    // update and the form's later save needs the new one. After a failure the old version stays,
    // matching the record as rolled back.
    const std::int64_t rowver = sto._rowver;
    const bool ok = bool(p.end());
    sto = typed;
    if (ok)
        sto._rowver = rowver;
    return ok;
}

bool cancelStockDraft(data::Context& ctx, std::int64_t id)
{
    // The first callback does the work and the second declares its files. unbookStockItem reads
    // from STO, so the draft must be there when the first one runs; false keeps the count as it
    // is.
    return data::cancelDraftRecord(
        ctx, ctx.Access.Stock, id, [&] { return unbookStockItem(ctx, false); },
        [&](files::Posting& p) { stockRemovalPosting(p, ctx); });
}

} // namespace rules
