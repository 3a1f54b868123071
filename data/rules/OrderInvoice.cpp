/*
 * Turns a purchase order into a customer invoice in two steps, a draft in memory and then a save.
 * draftOrderInvoice fills the header first, because each line is computed against it, then adds
 * the lines' amounts to the header and closes the totals. saveOrderInvoice puts the draft into
 * ctx.INV and runs InvoiceSave, whose callback inserts the invoice and then books and inserts its
 * lines. The order receives the invoice number only once that save has passed.
 */
#include "data/rules/OrderInvoice.h"

#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "data/rules/CustomerBalance.h"
#include "data/rules/InvoiceParty.h"
#include "data/rules/InvoiceSave.h"
#include "data/rules/InvoiceTotals.h"
#include "data/rules/StockBooking.h"
#include "data/rules/TaxSystem.h"

#include <cstdio>
#include <optional>

namespace rules {

namespace {

void shipToFromOrder(data::Invoice& inv, const data::PurOrder& order)
{
    inv.SName = order.SName.str();
    inv.SCompany = order.SCompany.str();
    inv.SADDRESS = order.SADDRESS.str();
    inv.SADDRESS2 = order.SADDRESS2.str();
    inv.SADDRESS3 = order.SADDRESS3.str();
    inv.SCity = order.SCity.str();
    inv.SCounty = order.SCounty.str();
    inv.SState = order.SState.str();
    inv.SCountry = order.SCountry.str();
    inv.SZipCode = order.SZipCode.str();
    inv.SPHONENO = order.SPHONENO.str();
    inv.SUPSCSVALUE = order.SUPSCSVALUE.str();
    inv.SATTN = order.SATTN.str();
}

// `cus` is null when no stored customer has the order's number; the invoice then carries that
// number, no customer details, and tax rates worked out from a blank customer.
void fillHeader(data::Invoice& inv, const data::PurOrder& order, const data::Customer* cus, const data::SetUp& set)
{
    inv.POORGINAL = 1;
    if (cus) {
        customerIntoDocument(inv, *cus);
        inv.CURRENCYLOCATION = cus->CurrencyLocation;
        inv.TERMS30DAYS = cus->Terms30Days;
        inv.TERMS60DAYS = cus->Terms60Days;
        inv.TERMS90DAYS = cus->Terms90Days;
    } else {
        inv.CustomerNo = order.CustomerNo.str();
    }
    inv.Date = order.Date;
    inv.Month = picture::month(order.Date);
    inv.Year = picture::year(order.Date);
    char number[16];
    // The order number is padded with zeros to eight digits, so order 1234 becomes 00001234.
    // Sixteen bytes hold any int with its sign and end mark.
    std::snprintf(number, sizeof number, "%08d", int(order.POrderNo));
    inv.POnumber = number;
    inv.SalesmanNo = order.SalesmanNo.str();
    inv.Salesman = order.SALESMAN.str();
    // This runs after the customer's details are in, so the order's ship-to address replaces
    // whatever they put in those fields.
    shipToFromOrder(inv, order);
    const double shipping = cus ? double(cus->ShippingAmount) : 0.0;
    // A customer amount of 0 means none was set: with 0 on the customer and 15 in the settings,
    // the invoice gets 15.
    inv.SHIPPING = shipping != 0 ? shipping : double(set.SHIPPINGAMOUNT);
    documentTaxRates(inv, cus ? *cus : data::Customer{}, set, SingleRateExemption::Gst);
}

// The item's figures as every invoice line takes them; what was ordered from the order's line.
data::Description lineOf(const data::PurDescription& pud, const data::Stock& sto, const data::Invoice& inv,
                         const data::SetUp& set, std::string_view level)
{
    data::Description d;
    data::Description::table().clear(d);
    // The item's figures go in first, so the order's own description, quantity, package size and
    // tax flags below take their place.
    fillFromStock(d, sto, set, false);
    d.ItemNo = pud.ItemNo;
    d.CustomerNo = pud.CUSTOMERNO.str();
    d.VENDORNO = pud.ACCOUNTNO.str();
    d.VENDOR = pud.Vendor.str();
    d.CATAGORY = pud.CATAGORY.str();
    d.SUBCATAGORY = pud.SUBCATAGORY.str();
    d.DESCRIPTION = pud.DESCRIPTION.str();
    d.QUANTITY = pud.QUANTITY;
    d.PACKAGESIZE = pud.PACKAGESIZE.str();
    d.TAXABLE = pud.TAXABLE;
    d.GSTTAXABLE = pud.GSTTAXABLE;
    d.Date = inv.Date;
    d.MONTH = picture::month(inv.Date);
    d.YEAR = picture::year(inv.Date);
    // The selling price comes from the stock item at the customer's level, not from the order
    // line.
    d.PRICE = priceOfLevel(sto, level);
    return d;
}

// The total leaves shipping out, and under Australian tax the retail figure
// already holds the tax.
void totalsOf(data::Invoice& inv, const data::SetUp& set)
{
    inv.TOTALDISCOUNT = inv.RETAIL;
    double due = inv.RETAIL;
    // Which sums are added depends on the tax system. With retail 100, GST 5 and Tax 7, the
    // Canadian case gives 112, while the default case adds Tax alone and gives 107.
    switch (taxSystem(set.DisplayTaxType)) {
    case TaxSystem::CanadianGstPst: due += inv.GST + inv.Tax; break;
    case TaxSystem::UnitedStates: due += inv.Tax + inv.COUNTYTAX + inv.CITYTAX; break;
    case TaxSystem::Australia: break;
    default: due += inv.Tax; break;
    }
    // Rounding happens once, on the finished sum, and the amount owed is copied from the rounded
    // figure so the two agree.
    inv.TotalDue = picture::round(due, 2);
    inv.AmountOwed = inv.TotalDue;
}

} // namespace

double priceOfLevel(const data::Stock& sto, std::string_view level)
{
    if (level.empty())
        return sto.Retail;
    // Each label is paired with its own price, Price1 with Retail and Price2 with Retail2, and
    // compared exactly, case included. A new customer's level "NONE" therefore gives Retail unless
    // an item uses that label for another price.
    const std::pair<const std::string&, double> levels[] = {
        {sto.Price1.str(), sto.Retail},  {sto.Price2.str(), sto.Retail2}, {sto.Price3.str(), sto.Retail3},
        {sto.Price4.str(), sto.Retail4}, {sto.Price5.str(), sto.Retail5}, {sto.Price6.str(), sto.Retail6},
    };
    for (const auto& [label, price] : levels)
        if (label == level)
            return price;
    return sto.Retail;
}

files::Status draftOrderInvoice(data::Context& ctx, const data::PurOrder& order, OrderInvoice& out)
{
    // The result is emptied first, so a draft made again into the same object keeps no lines,
    // missing items or warning from before.
    out = OrderInvoice{};
    files::Connection& conn = ctx.connection();
    // Reports a failed read on the file it came from and passes the status on; the draft is then
    // incomplete and must not be saved.
    auto failed = [](files::FileManager& f, files::Status st) {
        f.report(st);
        return st;
    };
    std::vector<data::Customer> customers;
    if (files::Status st = files::readRange<data::Customer>(conn, data::Customer::CustomerNo_Key.get(),
                                                            {files::Value(order.CustomerNo.str())}, customers);
        st != files::Status::Ok)
        return failed(ctx.Access.Customer, st);
    const data::Customer* cus = customers.empty() ? nullptr : &customers.front();
    std::vector<data::PurDescription> rows;
    if (files::Status st = files::readRange<data::PurDescription>(
            conn, data::PurDescription::PurOrderNo_Key.get(), {files::Value(std::int64_t(order.POrderNo))}, rows);
        st != files::Status::Ok)
        return failed(ctx.Access.PurDescription, st);

    const data::SetUp& set = ctx.SET;
    data::Invoice& inv = out.inv;
    data::Invoice::table().clear(inv);
    fillHeader(inv, order, cus, set);
    const data::Customer none{};
    const std::string level = cus ? cus->DefaultPriceLabel.str() : std::string();
    for (const data::PurDescription& pud : rows) {
        std::vector<data::Stock> items;
        if (files::Status st = files::readRange<data::Stock>(conn, data::Stock::StockNo_Key.get(),
                                                             {files::Value(pud.StockNo.str())}, items);
            st != files::Status::Ok)
            return failed(ctx.Access.Stock, st);
        // A line with a blank stock number counts as missing even if a stored item has a blank
        // number too. The draft goes on with the next line.
        if (pud.StockNo.empty() || items.empty()) {
            out.missing.push_back(std::to_string(pud.ItemNo) + ": " + pud.StockNo.str());
            continue;
        }
        const data::Stock& sto = items.front();
        data::Description d = lineOf(pud, sto, inv, set, level);
        computeLine(d, inv, set, cus ? *cus : none, sto.Weight);
        // The header's sums start from the cleared record and grow line by line, so totalsOf can
        // run only after the loop.
        inv.Tax += d.TAX;
        inv.COUNTYTAX += d.COUNTYTAX;
        inv.CITYTAX += d.CITYTAX;
        inv.GST += d.GST;
        inv.COST += d.AMOUNTCOST;
        inv.RETAIL += d.AMOUNT;
        inv.WEIGHT += d.WEIGHT;
        out.lines.push_back(d);
    }
    // The invoice counts the lines it has, not those of the order.
    inv.TOTALITEMS = files::Int32(out.lines.size());
    totalsOf(inv, set);
    // The limit is tested against the balance as it would stand afterwards: a balance of 450 and
    // an invoice of 100 are tested as 550. Without a customer there is no warning.
    if (cus)
        out.overLimit = overCreditLimit(cus->CreditLimit, creditLeft(cus->CreditLimit, cus->Balance + inv.AmountOwed));
    return files::Status::Ok;
}

files::PostResult saveOrderInvoice(data::Context& ctx, const OrderInvoice& draft, data::PurOrder& order)
{
    files::FileManager& invoices = ctx.Access.Invoice;
    files::FileManager& lines = ctx.Access.Description;
    files::Posting p(ctx.connection(), files::Posting::Reports::Silent);
    p.walks(invoices).walks(lines).walks(ctx.Access.Finance).walks(ctx.Access.Stock);
    p.walks(ctx.Access.Customer).walks(ctx.Access.TotalInv).walks(ctx.Access.SerialNo);
    if (!p.begin())
        return p.end();
    ctx.INV = draft.inv;
    InvoiceEdit edit;
    edit.insert = true;
    // Keeps the reason a line failed, since the callback can only return false. A failed insert of
    // the invoice itself leaves it empty, and the save's own result is used instead.
    std::optional<files::PostResult> lineFailure;
    const InvoiceSaveResult saved = InvoiceSave(ctx).save(edit, [&]() {
        if (invoices.tryInsert() != files::Level::Benign)
            return false;
        // Copied after the insert, so the lines take their number from the invoice as stored, not
        // from the draft.
        const data::Invoice inv = ctx.INV;
        StockBooking booking(ctx);
        booking.vendorShips = true;
        // Each line is a copy, so the number given to it here does not reach the caller's draft.
        for (data::Description d : draft.lines) {
            d.InvoiceNo = inv.InvoiceNo;
            if (const StockResult r = booking.bookSale(d, inv); !r) {
                lineFailure = static_cast<const files::PostResult&>(r);
                return false;
            }
            ctx.DEC = d;
            if (lines.tryInsert() != files::Level::Benign) {
                lineFailure = files::failedOn(lines);
                return false;
            }
        }
        return true;
    });
    if (lineFailure) {
        // A line failure whose status is still Ok is a refusal by the booking, not a file error,
        // so the posting is refused without an error to pass on.
        if (lineFailure->status != files::Status::Ok)
            p.fail(*lineFailure);
        else
            p.refuse();
    } else if (p.check(saved)) {
        order.InvoiceNo = ctx.INV.InvoiceNo;
    }
    return p.end();
}

} // namespace rules
