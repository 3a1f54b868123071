/*
 * Works out a purchase order's line amounts, taxes and totals, and posts the order to the finance,
 * vendor, stock and running-total records. Figures flow from orderLineAmounts through
 * OrderLineSums::add to orderTotals, and the total due then reaches the charge row through
 * fillOrderCharge. PurchaseOrderSave::save puts the record's write and post into one posting;
 * unpostOrder takes the effects back for cancel, delete and void. The steps share the record
 * buffers of the context, so an order is copied out of ctx.PUR before other rules run and put back
 * afterwards.
 */
#include "data/rules/PurchaseOrders.h"

#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "data/rules/DocumentKind.h"
#include "data/rules/InvoiceParty.h"
#include "data/rules/OrderInvoice.h"
#include "data/rules/PurchaseReceipts.h"
#include "data/rules/TaxSystem.h"
#include "data/rules/VendorPayments.h"

#include <algorithm>

namespace rules {

namespace {

// Zero means "not set": the first non-zero value wins, and with both at 0 the field keeps what it
// held. A vendor rate of 0 and a company rate of 0.07 give 0.07.
void take(double& field, double first, double second)
{
    if (first != 0)
        field = first;
    else if (second != 0)
        field = second;
}

// The charge row an order's save writes: the one marked as the order's own.
bool isCharge(const data::VenFin& row)
{
    return row.CheckPurchaseOrder != 0;
}

} // namespace

// Adds without resetting, so each reading of the lines must start from a fresh object. AMOUNTCOST
// is taken rather than AMOUNT because it stays free of discount and tax; orderTotals takes the
// discount off itself.
void OrderLineSums::add(const data::PurDescription& line)
{
    cost += line.AMOUNTCOST;
    discount += line.DISCOUNTAMOUNT;
    tax += line.TAX;
    gst += line.GST;
    countyTax += line.COUNTYTAX;
    cityTax += line.CITYTAX;
    ++count;
}

// The line's own discount percentage wins over the order's; the two are not combined. Quantity 3
// at cost 10 with a line discount of 10 gives AMOUNT 30, DISCOUNTAMOUNT 3 and a return of 27.
// AMOUNT starts again from quantity and cost on each call, so a repeated call does not discount or
// tax it twice.
double orderLineAmounts(data::PurDescription& line, const data::PurOrder& order, const data::Vendor& vendor,
                        const data::SetUp& set)
{
    line.AMOUNT = picture::round(line.QUANTITY * line.COST, 3);
    line.AMOUNTCOST = line.QUANTITY * line.COST;
    double after = 0;
    bool discounted = true;
    if (line.LINEITEMDISCOUNT != 0)
        line.DISCOUNTAMOUNT = line.AMOUNT * line.LINEITEMDISCOUNT / 100;
    else if (order.VENDORDISCOUNT != 0)
        line.DISCOUNTAMOUNT = order.VENDORDISCOUNT / 100 * line.AMOUNT;
    else
        discounted = false;
    if (discounted)
        after = line.AMOUNT - line.DISCOUNTAMOUNT;
    else
        line.DISCOUNTAMOUNT = 0;
    // Taxes are figured on the net amount when a discount applies, otherwise on the full one.
    // `after` cannot serve alone, as it stays 0 on a line without discount.
    const double base = discounted ? after : double(line.AMOUNT);
    const double start = after != 0 ? after : double(line.AMOUNT);
    // With purchase order tax switched off the line's total is its net amount, and neither the tax
    // system nor the taxable marks are looked at.
    if (!set.TAXPURCHASEORDER) {
        line.AMOUNTWITHTAX = line.AMOUNT - line.DISCOUNTAMOUNT;
        return after;
    }
    const bool taxable = line.TAXABLE == 1;
    const bool gstTaxable = line.GSTTAXABLE == 1;
    switch (taxSystem(set.DisplayTaxType.str())) {
    case TaxSystem::CanadianGstPst:
        line.GST = gstTaxable ? base * order.GSTTAXRATE : 0.0;
        // For a LongDistance vendor the second tax is charged on top of the GST. On a base of 100
        // with rates 0.05 and 0.1, GST is 5 and TAX is 10.5; otherwise TAX is 10. GST must
        // therefore be worked out first.
        line.TAX = taxable ? (gstTaxable && vendor.LongDistance ? base + line.GST : base) * order.TAXRATE : 0.0;
        line.AMOUNTWITHTAX = start + line.TAX + line.GST;
        break;
    case TaxSystem::UnitedStates:
        line.TAX = taxable ? base * order.TAXRATE : 0.0;
        line.COUNTYTAX = taxable ? base * order.COUNTYTAXRATE : 0.0;
        line.CITYTAX = taxable ? base * order.CITYTAXRATE : 0.0;
        line.AMOUNTWITHTAX = start + line.TAX + line.COUNTYTAX + line.CITYTAX;
        break;
    case TaxSystem::European:
    case TaxSystem::International:
    case TaxSystem::CanadianHst:
    case TaxSystem::Australia:
        line.TAX = taxable ? base * order.TAXRATE : 0.0;
        // Here a discounted line carries its net figure in AMOUNT: 100 less 10 at a rate of 0.1
        // gives AMOUNT 90, TAX 9 and AMOUNTWITHTAX 99. AMOUNTCOST still holds the 100 that the
        // order's cost is summed from.
        if (discounted) {
            line.AMOUNT = after;
            line.AMOUNTWITHTAX = after + line.TAX;
        } else if (taxSystem(set.DisplayTaxType.str()) == TaxSystem::Australia) {
            // Australia owes the retail figure: the amount includes its tax.
            line.AMOUNT = picture::round(line.AMOUNT + line.TAX, 3);
            // The tax is already inside AMOUNT, so adding it here would count it twice: 100 at 0.1
            // gives 110 in both fields.
            line.AMOUNTWITHTAX = line.AMOUNT;
        } else {
            line.AMOUNTWITHTAX = line.AMOUNT + line.TAX;
        }
        break;
    case TaxSystem::Other:
        break;
    }
    return after;
}

// The order of steps matters: percentage shipping reads TOTALDISCOUNT as the previous call left
// it, the taxes need the shipping, and only then is TOTALDISCOUNT replaced. At 5 per cent, an
// earlier TOTALDISCOUNT of 200 gives shipping of 10. A vendor with no percentage and an amount of
// 0 leaves the order's own shipping alone.
void orderTotals(data::PurOrder& order, const OrderLineSums& sums, const data::Vendor& vendor, const data::SetUp& set)
{
    order.COST = sums.cost;
    order.DISCOUNTAMOUNT = sums.discount;
    order.TOTALITEMS = sums.count;
    // Shipping stays outside the total after discount it is figured from.
    if (vendor.UseShippingPerCent)
        order.SHIPPING = picture::cents(vendor.ShippingAmount / 100 * order.TOTALDISCOUNT);
    else if (vendor.ShippingAmount != 0)
        order.SHIPPING = vendor.ShippingAmount;
    const TaxSystem system = taxSystem(set.DisplayTaxType.str());
    const double shipping = order.SHIPPING;
    if (order.TAXSHIPPING) {
        switch (system) {
        case TaxSystem::CanadianGstPst:
            if (vendor.LongDistance) {
                const double g = shipping * order.GSTTAXRATE;
                // The same tax on tax as for the lines: shipping of 10 at 0.05 and 0.1 has g at
                // 0.5 and adds 1.05 to TAX, against 1.00 in the other branch.
                order.TAX = (shipping + g) * order.TAXRATE + sums.tax;
                order.GST = g + sums.gst;
            } else {
                order.GST = shipping * order.GSTTAXRATE + sums.gst;
                order.TAX = shipping * order.TAXRATE + sums.tax;
            }
            break;
        case TaxSystem::UnitedStates:
            order.TAX = shipping * order.TAXRATE + sums.tax;
            order.COUNTYTAX = shipping * order.COUNTYTAXRATE + sums.countyTax;
            order.CITYTAX = shipping * order.CITYTAXRATE + sums.cityTax;
            break;
        default:
            order.TAX = shipping * order.TAXRATE + sums.tax;
            break;
        }
    } else if (system == TaxSystem::UnitedStates) {
        order.TAX = sums.tax;
        order.COUNTYTAX = sums.countyTax;
        order.CITYTAX = sums.cityTax;
    } else {
        order.GST = sums.gst;
        order.TAX = sums.tax;
    }
    order.TOTALDISCOUNT = order.COST - order.DISCOUNTAMOUNT;
    // Only the taxes that belong to the current system enter the total, so an amount left in GST
    // or COUNTYTAX under another system does not raise what is due.
    double taxes = order.TAX;
    if (system == TaxSystem::CanadianGstPst)
        taxes += order.GST;
    else if (system == TaxSystem::UnitedStates)
        taxes += order.COUNTYTAX + order.CITYTAX;
    // Cost 200, discount 20, shipping 10 and taxes 18 come to 208; with 50 paid, 158 is owed.
    // Nothing stops AmountOwed going below zero when more was paid than is due.
    order.TOTALDUE = picture::cents(order.TOTALDISCOUNT + order.SHIPPING + taxes);
    order.AmountOwed = picture::cents(order.TOTALDUE - order.AmountPaid);
}

// Names, zone and currency are overwritten with the vendor's each time, while the shipping method
// falls back from vendor to company and otherwise stays as it was. The tax rates are worked on in
// local copies and stored together at the end.
void fillOrderFromVendor(data::PurOrder& order, const data::Vendor& vendor, const data::SetUp& set, bool okPressed)
{
    order.Vendor = vendor.Vendor_.str();
    order.AccountNo = vendor.AccountNo.str();
    order.LNAME = vendor.LName.str();
    order.FNAME = vendor.FName.str();
    if (!vendor.ShippingMethod.empty())
        order.SHIPPINGMETHOD = vendor.ShippingMethod.str();
    else if (!set.ShippingMethod.empty())
        order.SHIPPINGMETHOD = set.ShippingMethod.str();
    order.SHIPPINGZONE = vendor.ShippingZone.str();
    order.CURRENCYSYMBOL = vendor.CurrencySymbol.str();
    order.DISPLAYCURRENCYTYPE = vendor.DisplayCurrencyType.str();
    // A vendor whose rate was never set (0, as an import leaves it) trades at par:
    // a rate of 0 would print and mail every amount of the order as 0.
    order.CURRENCYRATE = partyRate(vendor.CurrencyRate);
    order.CURRENCYLOCATION = vendor.CurrencyLocation;
    if (order.SalesmanNo.empty()) {
        order.SalesmanNo = vendor.SalesNo.str();
        order.SALESMAN = vendor.Salesman.str();
    }
    // A discount of 0 counts as none. Once OK has been pressed a 0 is left standing, so choosing
    // the vendor again does not bring the discount back.
    if (order.VENDORDISCOUNT == 0 && !okPressed)
        order.VENDORDISCOUNT = vendor.VendorDiscount;
    // The order's present rates are the starting point because take leaves its field alone when
    // vendor and company both have 0; an exempt vendor sets 0 outright.
    double rate = order.TAXRATE, county = order.COUNTYTAXRATE, city = order.CITYTAXRATE;
    switch (taxSystem(set.DisplayTaxType.str())) {
    case TaxSystem::CanadianGstPst:
        if (vendor.NoPSTTax)
            rate = 0;
        else
            take(rate, vendor.TaxAmount, set.CUSTOMERTAXRATE);
        // The GST rate comes from the company's settings alone; the vendor can only be exempt from
        // it.
        order.GSTTAXRATE = vendor.NoGSTTax ? 0.0 : double(set.GST);
        break;
    case TaxSystem::UnitedStates:
        // One mark exempts the vendor from all three rates, since state, county and city tax are
        // charged together on a taxable line.
        if (vendor.NoPSTTax) {
            rate = county = city = 0;
        } else {
            take(rate, vendor.TaxAmount, set.CUSTOMERTAXRATE);
            take(county, vendor.CountyTax, set.CUSTOMERCOUNTYTAXRATE);
            take(city, vendor.CityTax, set.CUSTOMERCITYTAXRATE);
        }
        break;
    default:
        // The remaining systems use a single rate, and here NoGSTTax, not NoPSTTax, exempts the
        // vendor from it.
        county = city = 0;
        if (vendor.NoGSTTax)
            rate = 0;
        else
            take(rate, vendor.TaxAmount, set.CUSTOMERTAXRATE);
        break;
    }
    order.TAXRATE = rate;
    order.COUNTYTAXRATE = county;
    order.CITYTAXRATE = city;
}

// The last name decides how the customer is shown: with one, the person's names are taken; without
// one, the company name stands as the customer.
void fillOrderFromCustomer(data::PurOrder& order, const data::Customer& cus)
{
    order.CustomerNo = cus.CustomerNo.str();
    if (!cus.LName.empty()) {
        order.CustomerLName = cus.LName.str();
        order.CustomerFName = cus.FName.str();
        order.Customer = cus.Customer_.str();
    } else {
        order.Customer = cus.Company.str();
    }
    shipToFromCustomer(order, cus, true);
}

// Sets the figures only. The row's identity and its CheckPurchaseOrder mark are the caller's,
// which lets the same function fill a new row and refresh a stored one.
void fillOrderCharge(data::VenFin& vef, const data::PurOrder& order)
{
    vef.POrderNo = order.POrderNo;
    vef.Vendor = order.Vendor.str();
    vef.AccountNo = order.AccountNo.str();
    vef.Date = order.Date;
    vef.Month = picture::month(order.Date);
    vef.Year = picture::year(order.Date);
    vef.AmountTotal = order.TOTALDUE;
    // The payments are rows of their own, each taking its amount off: the
    // charge is due with the whole total, so the order's rows sum to what it owes.
    vef.AmountDue = order.TOTALDUE;
    vef.AmountPaid = 0;
    vef.DisplayPaymentTerms = order.PAYMENTTERMS.str();
}

// ---------------------------------------------------------------------------
// Saving

PurchaseOrderSave::PurchaseOrderSave(data::Context& ctx) : ctx_(ctx) {}

// Finds the order's marked row among its finance rows and updates it, or inserts one. With
// `insertMissing` false an absent charge is a success with nothing written. It opens no posting of
// its own, so it has to run inside the caller's, where a failure after the vendor's balance has
// moved fails the whole.
files::PostResult PurchaseOrderSave::writeCharge(const data::PurOrder& order, bool insertMissing)
{
    files::FileManager& fin = ctx_.Access.VenFin;
    std::vector<data::VenFin> rows;
    if (files::PostResult r = rowsOf(fin, data::VenFin::POrderNo_Key, order.POrderNo, rows); !r)
        return r;
    const auto charge = std::find_if(rows.begin(), rows.end(), isCharge);
    if (charge == rows.end() && !insertMissing)
        return {};
    const data::PurOrder caller = ctx_.PUR;
    std::optional<data::VenFin> before;
    data::VenFin::table().clear(ctx_.VEF);
    if (charge != rows.end()) {
        // Read again by its id so that the buffer holds the complete stored row; `before` then
        // keeps the old due for the vendor rule. A charge going from 100 to 130 is a change of 30,
        // not a new 130.
        if (fin.tryReget(charge->_id) != files::Level::Benign)
            return files::failedOn(fin);
        before = ctx_.VEF;
    } else {
        ctx_.VEF.CheckPurchaseOrder = 1;
    }
    fillOrderCharge(ctx_.VEF, order);
    // The vendor rule: the balance moves by the change of the charge's due.
    files::PostResult r = VendorPayments(ctx_).post(before ? &*before : nullptr);
    // Put back before the result is tested, so the caller finds its order in the buffer on failure
    // as well.
    ctx_.PUR = caller;
    if (!r)
        return r;
    if ((before ? fin.tryUpdate() : fin.tryInsert()) != files::Level::Benign)
        return files::failedOn(fin);
    return {};
}

// Expects the order's record to be written already. The charge, the totals and the vendor's marks
// follow one another, and the first failure ends the posting. It is silent because save, which
// runs it inside its own posting, is the one that reports.
files::PostResult PurchaseOrderSave::post(const OrderEdit& edit)
{
    data::PurOrder& order = ctx_.PUR;
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    p.writes(ctx_.Access.VenFin).writes(ctx_.Access.TotalInv).writes(ctx_.Access.Vendor);
    p.walks(ctx_.Access.PurOrder);
    if (!p.begin())
        return p.end();
    // The steps below work from this copy, not from the shared buffer, which is set from it again
    // at the end.
    const data::PurOrder saved = order;
    if (!p.check(writeCharge(saved, true)))
        return p.end();
    RunningTotals totals(ctx_);
    // A new order is added whole. A changed one is moved from its state at open, so `atOpen` must
    // be the stored order: a wrong one would take out amounts that were never put in.
    if (!p.check(edit.insert ? totals.add(orderEntry(saved)) : totals.move(orderEntry(edit.atOpen), orderEntry(saved))))
        return p.end();
    files::FileManager& vendors = ctx_.Access.Vendor;
    data::Vendor::table().clear(ctx_.VEN);
    ctx_.VEN.Vendor_ = saved.Vendor.str();
    // The vendor is fetched after writeCharge, so the update below starts from the record with its
    // balance already moved. It is written only when a mark is missing.
    if (vendors.tryFetch(data::Vendor::Vendor_Key) == files::Level::Benign) {
        if (!ctx_.VEN.FinancePresent || !ctx_.VEN.InventoryPresent) {
            ctx_.VEN.FinancePresent = 1;
            ctx_.VEN.InventoryPresent = 1;
            if (vendors.tryUpdate() != files::Level::Benign)
                p.fail(vendors);
        }
    } else if (vendors.status() != files::Status::RecordNotFound) {
        // A vendor that is not on file is no reason to refuse the order; any other read error is.
        p.fail(vendors);
    }
    order = saved;
    return p.end();
}

// The dates are settled before the record is written, since post comes after the write and does
// not store the order again.
files::PostResult PurchaseOrderSave::save(const OrderEdit& edit, const WriteRecord& write, const OrderInvoice* invoice)
{
    files::FileManager& file = ctx_.Access.PurOrder;
    files::Posting p(ctx_.connection());
    p.writes(file);
    if (!p.begin())
        return p.end();
    data::PurOrder& order = ctx_.PUR;
    // An order with money paid and no payment date is dated today; a date already there is kept.
    if (order.DATEPAID == 0 && order.AmountPaid > 0)
        order.DATEPAID = ctx_.world().today();
    order.MONTH = picture::month(order.Date);
    if (!order.ADDSHIPPING)
        order.ShippingDate = 0;
    // The invoice must come before the order's own write, or the link to it would miss the stored
    // record. On a change of an existing order the invoice is ignored.
    if (invoice && edit.insert && !p.check(saveOrderInvoice(ctx_, *invoice, order)))
        return p.end();
    // A caller's `write` replaces the insert or update entirely and answers only true or false, so
    // its failure is reported against the order file.
    const bool written = write ? write() : (edit.insert ? file.tryInsert() : file.tryUpdate()) == files::Level::Benign;
    if (!written)
        p.fail(file);
    else
        p.check(post(edit));
    return p.end();
}

// Leaves the running totals and the vendor's marks alone; those belong to post. The charge has to
// exist before payments are listed, hence the insert when it is missing.
files::PostResult PurchaseOrderSave::paymentStep(const data::PurOrder& order)
{
    files::Posting p(ctx_.connection());
    p.writes(ctx_.Access.VenFin).writes(ctx_.Access.Vendor);
    p.walks(ctx_.Access.PurOrder).walks(ctx_.Access.Account).walks(ctx_.Access.TotalInv);
    if (p.begin())
        p.check(writeCharge(order, true));
    return p.end();
}

// The source lines are all read before the first insert, so the loop does not depend on a file it
// is adding to. One line that fails to insert or to go on order fails the whole copy.
files::PostResult PurchaseOrderSave::copyLines(files::Int32 from)
{
    files::FileManager& lines = ctx_.Access.PurDescription;
    files::Posting p(ctx_.connection());
    p.writes(lines).writes(ctx_.Access.Stock);
    if (!p.begin())
        return p.end();
    std::vector<data::PurDescription> source;
    if (!p.check(rowsOf(lines, data::PurDescription::PurOrderNo_Key, from, source)))
        return p.end();
    const data::PurOrder& order = ctx_.PUR;
    for (const data::PurDescription& line : source) {
        data::PurDescription::table().clear(ctx_.PUD);
        if (lines.primeAutoInc() != files::Level::Benign)
            return p.fail(lines);
        // The assignment of the source line below overwrites the whole buffer, including the id,
        // draft mark and record number just primed, so these are held aside and put back. Without
        // that the copy would carry the source's identity.
        const auto id = ctx_.PUD._id;
        const auto recordNo = ctx_.PUD.RECORDNO;
        const auto draft = ctx_.PUD._draft;
        ctx_.PUD = line;
        ctx_.PUD._id = id;
        ctx_.PUD._rowver = 0;
        ctx_.PUD._draft = draft;
        ctx_.PUD.RECORDNO = recordNo;
        ctx_.PUD.PurOrderNo = order.POrderNo;
        ctx_.PUD.Date = order.Date;
        ctx_.PUD.Month = picture::month(order.Date);
        // The copy added no item: the source's stays whatever becomes of this order.
        ctx_.PUD.NEWITEM = 0;
        if (lines.tryInsert() != files::Level::Benign)
            return p.fail(lines);
        const data::PurDescription copied = ctx_.PUD;
        if (!p.check(placeOnOrder(ctx_, copied)))
            return p.end();
    }
    return p.end();
}

// ---------------------------------------------------------------------------
// The inverse

files::PostResult unpostOrder(data::Context& ctx, const data::PurOrder& order, const Unpost& how)
{
    using Kind = Unpost::Kind;
    files::FileManager& lines = ctx.Access.PurDescription;
    files::FileManager& fin = ctx.Access.VenFin;
    files::FileManager& receipts = ctx.Access.Ststrend;
    files::Posting p(ctx.connection());
    p.writes(lines).writes(fin).writes(receipts).writes(ctx.Access.Stock).writes(ctx.Access.TotalInv);
    p.walks(ctx.Access.PurOrder).walks(ctx.Access.Vendor).walks(ctx.Access.Account).walks(ctx.Access.Description);
    if (!p.begin())
        return p.end();
    // All three sets are read before anything is deleted, because the amount still on order for a
    // line depends on receipts that are removed further down.
    std::vector<data::PurDescription> rows;
    std::vector<data::VenFin> money;
    std::vector<data::Ststrend> received;
    if (!p.check(rowsOf(lines, data::PurDescription::PurOrderNo_Key, order.POrderNo, rows)) ||
        !p.check(rowsOf(fin, data::VenFin::POrderNo_Key, order.POrderNo, money)) ||
        !p.check(rowsOf(receipts, data::Ststrend::PurOrderNo_Key, order.POrderNo, received)))
        return p.end();

    // Lines: what receipts have not posted comes off order.
    for (const data::PurDescription& line : rows) {
        if (how.kind == Kind::Cancel) {
            if (!p.check(dropCancelledOrderLine(ctx, line, how.keptDate)))
                return p.end();
        } else if (how.returnStock) {
            // Only the part not yet received is still on order: quantity 10 with 4 received leaves
            // 6 to take off, and with 12 received it leaves 0, not -2.
            const double open = std::max(0.0, double(line.QUANTITY) - receivedOfLine(received, line));
            if (!p.check(takeOffOrder(ctx, line, open, std::nullopt, true)))
                return p.end();
        }
        if (how.kind != Kind::Void && !p.check(deleteRow(lines, line._id)))
            return p.end();
    }
    // Receipts not posted go; a void keeps the posted ones as the history of what came.
    for (const data::Ststrend& r : received)
        if ((how.kind != Kind::Void || r.UPDATED.empty()) && !p.check(deleteRow(receipts, r._id)))
            return p.end();
    // Finance rows, each taken back on its own vendor; a void keeps the payments.
    const data::PurOrder caller = ctx.PUR;
    for (const data::VenFin& row : money) {
        // For a void only the charge row is deleted and taken back.
        if (how.kind == Kind::Void && !isCharge(row))
            continue;
        if (!p.check(deleteRow(fin, row._id)) || !p.check(VendorPayments(ctx).takeBack(row))) {
            ctx.PUR = caller;
            return p.end();
        }
    }
    ctx.PUR = caller;
    // A cancel ends here: it touches neither the order's record nor the running totals.
    if (how.kind == Kind::Cancel)
        return p.end();
    RunningTotals totals(ctx);
    files::FileManager& orders = ctx.Access.PurOrder;
    if (how.kind == Kind::Delete) {
        // A void order left the totals when it was voided: only its count goes.
        if (p.check(deleteRow(orders, order._id)))
            p.check(totals.takeOut(orderEntry(order)));
        return p.end();
    }
    // The stored record is read again inside the posting because the order passed in may be older
    // than what another station has written since.
    if (orders.tryReget(order._id) != files::Level::Benign)
        return p.fail(orders);
    // Another station voided it first: its postings are already taken back.
    if (ctx.PUR.VoidPurchaseOrder)
        return p.fail({&orders, files::Status::RecordChanged});
    markVoided(purchaseOrderKind(), ctx.PUR, how.today);
    // The buffer is the record written: the mark goes in before the write.
    if (orders.tryUpdate() != files::Level::Benign)
        return p.fail(orders);
    const data::PurOrder voided = ctx.PUR;
    ctx.PUR = caller;
    // The totals move from the order as given to the record as voided, so both copies are needed;
    // the buffer alone holds just one state.
    p.check(totals.move(orderEntry(order), orderEntry(voided)));
    return p.end();
}

} // namespace rules
