/*
 * Decides what an invoice line takes from its stock item or from labor, which quantities it
 * accepts, and how it is booked. The filling, labor and quantity rules work on the records passed
 * in; postLine opens a posting on the stock file and bookLine works inside it through the
 * context's shared buffers. Refusals come back as a verdict or a StockResult, and the caller owns
 * the rollback.
 */
#include "tables/invoices/LineFormRules.h"

#include "data/Stations.h"

#include "data/tagging/Tagging.h"
#include "platform/picture/Picture.h"
#include "data/rules/InvoiceTotals.h"
#include "data/rules/SerialNumbers.h"

namespace tables {

namespace {

std::string plain(double v)
{
    return picture::plainText(v).toStdString();
}

rules::StockResult failedPosting(const files::PostResult& e)
{
    rules::StockResult r;
    r.kind = rules::StockResult::Failed;
    r.file = e.file;
    r.status = e.status;
    return r;
}

// The line's booking inside postLine's posting, which has the stock file open.
rules::StockResult bookLine(data::Context& ctx, data::Description& dec, const LinePosting& how)
{
    rules::StockBooking booking(ctx);
    booking.deleteSoldOutAuctionItems = how.deleteSoldOutAuction;
    if (how.stored) {
        // The old sale goes back first, so the new quantity is booked against the full stock: with
        // 2 on hand and 3 on the stored line, a change to 4 books against 5.
        if (rules::StockResult r = booking.undoSale(*how.stored, ctx.INV); !r)
            return r;
    }
    if (how.createItem) {
        // Nothing of it is on hand yet: the line's sale back-orders all it sells.
        data::Stock& sto = ctx.STO;
        // The buffer may still hold another item; without clearing it, fields not set below would
        // be stored with the new one.
        ctx.Access.Stock.table().clear(sto);
        sto.StockNo = dec.StockNo;
        sto.AccountNo = ctx.PUR.AccountNo;
        sto.Catagory = dec.CATAGORY;
        sto.PackageSize = dec.PACKAGESIZE;
        sto.Cost = dec.COST;
        sto.Description = dec.DESCRIPTION;
        sto.SoldCustomerHistory = 1;
        if (ctx.Access.Stock.tryInsert() != files::Level::Benign)
            return failedPosting(files::failedOn(ctx.Access.Stock));
    }
    rules::StockResult r = booking.bookSale(dec, ctx.INV);
    if (!r)
        return r;
    if (!ctx.SET.ADDBACKORDERPRICE) {
        // The back order just booked changes what the line charges.
        const double weight = ctx.STO.StockNo == dec.StockNo.str() ? double(ctx.STO.Weight) : 0.0;
        // The weight counts only while the stock buffer holds this line's item; otherwise 0 is
        // passed rather than another item's weight.
        rules::computeLine(dec, ctx.INV, ctx.SET, ctx.CUS, weight);
    }
    return r;
}

} // namespace

// Labels travel with their prices because skipped levels shift the positions: prices 10, 0, 8, 0,
// 0, 0 give two entries, and index 1 is then level 3.
std::vector<PriceLevel> priceLevels(const data::Description& dec)
{
    const double prices[] = {dec.PRICE1, dec.PRICE2, dec.PRICE3, dec.PRICE4, dec.PRICE5, dec.PRICE6};
    const std::string* labels[] = {&dec.PRICELABEL1.str(), &dec.PRICELABEL2.str(), &dec.PRICELABEL3.str(),
                                   &dec.PRICELABEL4.str(), &dec.PRICELABEL5.str(), &dec.PRICELABEL6.str()};
    std::vector<PriceLevel> out;
    for (int i = 0; i < 6; ++i)
        if (i == 0 || prices[i] > 0)
            out.push_back({prices[i], *labels[i]});
    return out;
}

std::optional<double> defaultLevelPrice(const std::vector<PriceLevel>& levels, std::string_view defaultLabel)
{
    std::optional<double> price;
    while (!defaultLabel.empty() && defaultLabel.back() == ' ')
        defaultLabel.remove_suffix(1);
    // A customer without a default level would otherwise take the last unlabelled one.
    if (defaultLabel.empty())
        return price;
    // There is no early exit, so the last match wins: two levels with the wanted label at 10 and 8
    // give 8.
    for (const PriceLevel& l : levels)
        if (l.label == defaultLabel)
            price = l.price;
    return price;
}

// The fill comes first because priceLevels reads the six prices from the line, not from the stock
// item. Without a matching level, the price left by the fill stays.
void fillLine(data::Description& dec, const data::Stock& sto, const data::SetUp& set, const data::Invoice& inv,
              std::string_view rememberedStockNo)
{
    rules::fillFromStock(dec, sto, set, !(sto.StockNo == rememberedStockNo));
    if (const std::optional<double> p = defaultLevelPrice(priceLevels(dec), inv.DEFAULTPRICELABEL.str()))
        dec.PRICE = *p;
}

void startLabor(data::Description& dec, const data::SetUp& set)
{
    dec.LABORBUTTON = 1;
    if (set.TAXABLE) {
        dec.TAXABLE = 1;
        dec.GSTTAXABLE = 1;
    }
    dec.StockNo = set.LABORCHARGESTRING;
    dec.DESCRIPTION = set.LABORGLOBALTEXT;
    dec.PRICE = set.LABORRATE;
}

// Sets fixed blanks and zeros, tax flags included; what the line held before startLabor does not
// come back.
void endLabor(data::Description& dec)
{
    dec.LABORBUTTON = 0;
    dec.TAXABLE = 0;
    dec.GSTTAXABLE = 0;
    dec.StockNo = "";
    dec.DESCRIPTION = "";
    dec.PRICE = 0;
    dec.LABOR = 0;
}

QuantityCheck checkQuantity(const data::Description& dec, const data::Stock& sto, const data::SetUp& set, double onHand,
                            bool changedLine)
{
    QuantityCheck c;
    c.onHand = onHand;
    if (dec.LABORBUTTON)
        return c;
    const double q = dec.QUANTITY;
    const bool tracked = rules::StockBooking::tracked(sto, set);
    // An auction line ends here whatever the verdict, so the checks below do not apply to it. With
    // ADDNEWITEMSTOSTOCK set, a new line may exceed the stock but a changed one may not.
    if (dec.AUCTIONITEM) {
        if (q > onHand && tracked && (changedLine || !set.ADDNEWITEMSTOSTOCK))
            c.verdict = QuantityCheck::OnlyOnHand;
        return c;
    }
    // With ADDNEWITEMSTOSTOCK on and PROHIBITESELLING off, an oversale is Fine. Under the
    // prohibition the remainder counts too: 10 on hand, 8 sold and a minimum of 3 leave 2, which
    // is Prohibited.
    if (q > onHand && tracked && !set.PROHIBITESELLING && !set.ADDNEWITEMSTOSTOCK)
        c.verdict = QuantityCheck::AskOverStock;
    else if (set.PROHIBITESELLING && tracked && (q > onHand || onHand - q < sto.MinAmount))
        c.verdict = QuantityCheck::Prohibited;
    return c;
}

std::string quantityQuestion(double quantity, double onHand)
{
    return "The Quantity you entered (" + plain(quantity) + ") is greater than the Quantity on hand (" + plain(onHand) +
           ").  Do you wish to continue?";
}

std::string onlyOnHandMessage(double quantity, double onHand)
{
    return "The Quantity you entered (" + plain(quantity) + ") is greater than the Quantity on hand (" + plain(onHand) +
           ").  You can only use the amount on hand!";
}

// An empty list leaves the line untouched, quantity included. For A1 and B2 the description ends
// in "Serial #(s): A1, B2." and the quantity is 2.
void applySerials(data::Description& dec, const std::vector<std::string>& serials)
{
    if (serials.size() <= 1) {
        if (!serials.empty()) {
            dec.SERIALNO = serials.front();
            dec.QUANTITY = 1;
        }
        return;
    }
    // Each piece is added to the description without its trailing blanks.
    std::string text = dec.DESCRIPTION.str() + " Serial #(s):";
    for (const std::string& s : serials)
        text += " " + s + ",";
    text.back() = '.';
    dec.DESCRIPTION = text;
    dec.QUANTITY = double(serials.size());
    dec.SERIALNO = std::string(SeeDescription);
}

// Each fetch goes through the context's SEN buffer, replacing the record it held. An empty result
// means either no stored tagged numbers or a file that did not open.
std::vector<std::string> taggedSerials(data::Context& ctx)
{
    std::vector<std::string> out;
    files::FileInUse serials(ctx.Access.SerialNo);
    if (!serials.ok() || ctx.Relate.TagFile_.open() != files::Level::Benign)
        return out;
    for (files::Int32 n = data::FSTTAG_(ctx, data::SerialTags); n != 0; n = data::NXTTAG_(ctx, data::SerialTags)) {
        ctx.Access.SerialNo.table().clear(ctx.SEN);
        ctx.SEN.RECORDNO = n;
        if (ctx.Access.SerialNo.tryFetch(data::SerialNo::RecordNo_Key) == files::Level::Benign)
            out.push_back(ctx.SEN.SERIALNO.str());
    }
    ctx.Relate.TagFile_.close();
    return out;
}

bool cancelLineDraft(files::Connection& conn, std::int64_t id)
{
    return data::dropDraft<data::Description>(conn, id);
}

rules::StockResult postLine(data::Context& ctx, data::Description& dec, const LinePosting& how)
{
    // The stock file stays in use for the whole posting: when it cannot be
    // opened (busy, or held by another station) nothing is booked.
    files::Posting p(ctx.connection(), files::Posting::Reports::Silent);
    p.writes(ctx.Access.Stock);
    if (!p.begin())
        return failedPosting(p.end());
    // A refusal wrote nothing the caller does not roll back: the buffers keep the item it read.
    rules::StockResult r = bookLine(ctx, dec, how);
    // Only a Failed booking is handed to the posting; other refusals come back as r once end
    // succeeds. The result of end is checked even after a good booking.
    if (r.kind == rules::StockResult::Failed)
        p.fail(r);
    if (const files::PostResult e = p.end(); !e)
        return failedPosting(e);
    return r;
}

} // namespace tables
