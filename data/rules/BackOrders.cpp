/*
 * Turns back-ordered invoice lines into new invoices once stock can cover them.
 * collectBackOrders() writes one TempFile row per customer with such lines, backOrderCustomers()
 * reads those rows back as a list, and invoiceBackOrders() makes one invoice for one customer. The
 * table calls work on record buffers in the shared context, such as ctx.TEM and ctx.DEC, so a
 * buffer is filled just before its call and may be overwritten by a later one. Results carry the
 * failed file and status, with counts and numbers beside them.
 */
#include "data/rules/BackOrders.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Session.h"
#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "data/rules/InvoiceParty.h"
#include "data/rules/InvoiceSave.h"
#include "data/rules/InvoiceTotals.h"
#include "data/rules/StockBooking.h"
#include "data/rules/TaxSystem.h"
#include "data/rules/UnbookedLines.h"

#include <map>

namespace rules {

namespace {

constexpr std::string_view BackOrderTerms = "BACKORDER";

// A rate from the customer when set, else the company's when set; else it stays.
void takeFirst(double& field, double first, double second)
{
    // Zero means not set: 5 and 6 give 5, 0 and 6 give 6, and 0 and 0 leave the field alone. A
    // customer rate of 0 therefore does not mean untaxed; the exemption checks in
    // backOrderTaxRates() do that.
    if (first != 0)
        field = first;
    else if (second != 0)
        field = second;
}

void fillHeader(data::Invoice& inv, const data::Customer& cus, const SalesPerson& sales, std::int32_t today)
{
    inv.POORGINAL = 0;
    copyCustomerToInvoice(inv, cus);
    inv.CUSTOMERDISCOUNT = cus.CustomerDiscount;
    inv.USEPERCENTDISCOUNT = 1;
    inv.Date = today;
    inv.POnumber.clear();
    inv.SalesmanNo = sales.no;
    inv.Salesman = sales.name;
    inv.BACKORDERINVOICE = 1;
    inv.ShippingDate = today;
}

// The new line of a moved back order: its quantity is what was owed.
data::Description movedLine(const data::Description& old, std::int32_t today, bool withoutAmounts)
{
    data::Description d = old;
    // The copy must lose the old row's identity before it is inserted as a new line; its own
    // number is read back after the insert.
    d._id = 0;
    d._rowver = 0;
    d._draft = 0;
    d.RECORDNO = 0;
    d.Date = today;
    d.MONTH = picture::month(today);
    d.YEAR = picture::year(today);
    // A line of 10 with 4 owed becomes a new line of 4 with nothing owed.
    d.QUANTITY = old.AMOUNTBACKORDERED;
    d.AMOUNTBACKORDERED = 0;
    d.BackOrder = 0;
    // computeLine() is skipped in this case, so the amounts copied from the old line have to be
    // cleared here.
    if (withoutAmounts) {
        d.AMOUNT = d.AMOUNTWITHTAX = d.DISCOUNTAMOUNT = d.TAX = d.CITYTAX = d.COUNTYTAX = d.GST = d.LABOR = 0;
        d.DELIVERYDATE = today;
    }
    return d;
}

void noAmounts(data::Invoice& inv)
{
    inv.Tax = inv.COUNTYTAX = inv.CITYTAX = inv.GST = inv.COST = inv.RETAIL = inv.WEIGHT = 0;
    inv.TOTALDISCOUNT = inv.TotalDue = inv.AmountOwed = 0;
}

} // namespace

SalesPerson signedOnSalesPerson(data::Context& ctx)
{
    SalesPerson out;
    const accesskit::Handle h = data::GLO().AppNumBuffer.APPNUM;
    const auto who = accesskit::Session::instance().find(h);
    if (!who || who->unrestricted || who->login.isEmpty())
        return out;
    out.no = who->login.trimmed().toStdString();
    files::FileInUse sales(ctx.Access.Salesman);
    data::Salesman::table().clear(ctx.SAL);
    ctx.SAL.SalesNo = out.no;
    // The number is kept even when no salesman record matches; then the name stays empty.
    if (sales.ok() && ctx.Access.Salesman.tryFetch(data::Salesman::SalesmanNo_Key) == files::Level::Benign)
        out.name = ctx.SAL.SALESMAN.str();
    return out;
}

BackOrderCollect collectBackOrders(data::Context& ctx)
{
    BackOrderCollect out;
    files::FileManager& temp = ctx.Access.TempFile;
    files::Posting p(ctx.connection());
    p.writes(temp);
    if (!p.begin()) {
        static_cast<files::PostResult&>(out) = p.end();
        return out;
    }
    // The rows of an earlier run go first (the key leaves blank numbers out).
    std::vector<data::TempFile> old;
    files::Status st = files::Status::Ok;
    {
        // The rows are read into a vector first, so the view is closed before the deletes start.
        files::View v(ctx.connection(), data::TempFile::table(), &data::TempFile::CustomerNo_Key.get());
        data::TempFile row;
        while ((st = v.next(row)) == files::Status::Ok)
            old.push_back(row);
    }
    // RecordNotFound is the normal end of the view; another status means the reading broke off.
    if (st != files::Status::RecordNotFound) {
        temp.note(st);
        p.fail(temp);
    }
    for (const data::TempFile& row : old) {
        ctx.TEM = row;
        if (p.ok() && temp.tryDeleteRecord() != files::Level::Benign)
            p.fail(temp);
    }
    if (p.ok()) {
        files::View lines(ctx.connection(), data::Description::table(), &data::Description::CustomerNo_Key.get());
        lines.setFilter(files::Condition{files::quoteName("BackOrder") + " = 1", {}, {}});
        data::Description dec;
        std::string last;
        while ((st = lines.next(dec)) == files::Status::Ok) {
            const std::string no = dec.CustomerNo.str();
            // Lines come in customer order, so comparing with the last number is enough: A, A, B
            // gives two rows. A repeated insert would break the unique CustomerNo_Key.
            if (no.empty() || no == last)
                continue;
            last = no;
            temp.table().clear(ctx.TEM);
            ctx.TEM.CUSTOMERNO = no;
            if (temp.tryInsert() != files::Level::Benign) {
                p.fail(temp);
                break;
            }
            ++out.customers;
        }
        if (p.ok() && st != files::Status::RecordNotFound) {
            ctx.Access.Description.note(st);
            p.fail(ctx.Access.Description);
        }
    }
    static_cast<files::PostResult&>(out) = p.end();
    // The count was raised row by row; a failed posting must not report it.
    if (!p.ok())
        out.customers = 0;
    return out;
}

std::vector<std::string> backOrderCustomers(data::Context& ctx, files::Status* status)
{
    std::vector<std::string> out;
    files::View v(ctx.connection(), data::TempFile::table(), &data::TempFile::CustomerNo_Key.get());
    data::TempFile row;
    files::Status st;
    while ((st = v.next(row)) == files::Status::Ok)
        out.push_back(row.CUSTOMERNO.str());
    // On a read error the list holds the rows read so far, so the status tells a partial list from
    // a complete one. Null is allowed and skips it.
    if (status)
        *status = st == files::Status::RecordNotFound ? files::Status::Ok : st;
    return out;
}

void backOrderTaxRates(data::Invoice& inv, const data::Customer& cus, const data::SetUp& set)
{
    // takeFirst() leaves a field alone when both rates are 0, and exempt cases skip it, so the
    // rates have to start at 0.
    inv.TAXRATE = inv.GSTTAXRATE = inv.COUNTYTAXRATE = inv.CITYTAXRATE = 0;
    // A tax number exempts the customer, except from Canadian PST/GST.
    const bool exempt = !cus.TaxNumber.str().empty();
    switch (taxSystem(set.DisplayTaxType)) {
    case TaxSystem::CanadianGstPst:
        if (!cus.NoPSTTax)
            takeFirst(inv.TAXRATE, cus.TaxAmount, set.CUSTOMERTAXRATE);
        // GST has no rate of its own per customer: it is the company's rate or 0.
        inv.GSTTAXRATE = cus.NoGSTTax ? 0 : double(set.GST);
        break;
    case TaxSystem::UnitedStates:
        if (!exempt && !cus.NoPSTTax) {
            takeFirst(inv.TAXRATE, cus.TaxAmount, set.CUSTOMERTAXRATE);
            takeFirst(inv.COUNTYTAXRATE, cus.CountyTax, set.CUSTOMERCOUNTYTAXRATE);
            takeFirst(inv.CITYTAXRATE, cus.CityTax, set.CUSTOMERCITYTAXRATE);
        }
        break;
    default:
        if (!exempt && !cus.NoGSTTax)
            takeFirst(inv.TAXRATE, cus.TaxAmount, set.CUSTOMERTAXRATE);
        break;
    }
}

// Finds the customer, picks the owed lines that stock covers, builds the invoice in memory and
// then writes it through InvoiceSave with a callback. It ends without an invoice when the customer
// is missing, nothing can move or a file fails. The running onHand figure is local and keeps two
// lines of this invoice from claiming the same pieces; the stock records are not written in this
// selection.
BackOrderInvoice invoiceBackOrders(data::Context& ctx, const std::string& customerNo, const SalesPerson& sales,
                                   std::int32_t today)
{
    BackOrderInvoice out;
    auto fail = [&out](const files::PostResult& r) {
        static_cast<files::PostResult&>(out) = r;
        return out;
    };
    files::FileManager& customers = ctx.Access.Customer;
    files::FileInUse useCustomers(customers);
    customers.table().clear(ctx.CUS);
    ctx.CUS.CustomerNo = customerNo;
    if (!useCustomers.ok() || customers.tryFetch(data::Customer::CustomerNo_Key) != files::Level::Benign) {
        if (useCustomers.ok() && customers.status() == files::Status::RecordNotFound) {
            out.customerMissing = true;
            return out;
        }
        customers.report(customers.status());
        return fail(files::failedOn(customers));
    }
    // A copy, so that later use of ctx.CUS cannot change the customer this invoice is built from.
    const data::Customer cus = ctx.CUS;

    std::vector<data::Description> owed;
    if (const files::Status st = files::readRange<data::Description>(
            ctx.connection(), data::Description::CustomerNoBackOrder_Key.get(),
            {files::Value(customerNo), files::Value(std::int64_t(1))}, owed);
        st != files::Status::Ok) {
        ctx.Access.Description.report(st);
        return fail({&ctx.Access.Description, st});
    }

    // What each item still has on hand for this invoice's lines; an item whose
    // stock is not tracked is never counted down.
    std::map<std::string, double> onHand;
    std::map<std::string, double> weight;
    std::map<std::string, bool> tracked;
    std::vector<data::Description> moved;
    {
        files::FileManager& stock = ctx.Access.Stock;
        files::FileInUse useStock(stock);
        for (const data::Description& line : owed) {
            const std::string no = line.StockNo.str();
            if (!onHand.count(no)) {
                stock.table().clear(ctx.STO);
                ctx.STO.StockNo = no;
                if (!useStock.ok() || stock.tryFetch(data::Stock::StockNo_Key) != files::Level::Benign)
                    continue; // no such item: the line waits
                onHand[no] = ctx.STO.AmountInStock;
                weight[no] = ctx.STO.Weight;
                tracked[no] = StockBooking::tracked(ctx.STO, ctx.SET);
            }
            // A line moves whole or not at all, and an exact fit moves. With 5 of a tracked item
            // on hand and lines owing 3, 4 and 2, the 3 moves and leaves 2, the 4 is short, and
            // the 2 moves and leaves 0.
            if (line.AMOUNTBACKORDERED > onHand[no]) {
                ++out.linesShort;
                continue;
            }
            if (tracked[no])
                onHand[no] -= line.AMOUNTBACKORDERED;
            moved.push_back(line);
        }
    }
    if (moved.empty())
        return out;

    const data::SetUp& set = ctx.SET;
    const bool withoutAmounts = set.ADDBACKORDERPRICE != 0;
    data::Invoice inv;
    ctx.Access.Invoice.table().clear(inv);
    fillHeader(inv, cus, sales, today);
    // The rates go into inv before the loop, since computeLine() is given inv.
    backOrderTaxRates(inv, cus, set);
    std::vector<data::Description> lines;
    LineSums sums;
    for (const data::Description& old : moved) {
        data::Description d = movedLine(old, today, withoutAmounts);
        if (!withoutAmounts)
            computeLine(d, inv, set, cus, weight[old.StockNo.str()]);
        sums.add(d);
        lines.push_back(d);
    }
    if (withoutAmounts)
        noAmounts(inv);
    else
        invoiceTotals(inv, sums, set, TotalsState{true, 0, false});

    // tryInsert() writes the current record, so the finished header has to be in ctx.INV before
    // the save runs.
    ctx.INV = inv;
    InvoiceEdit edit;
    edit.insert = true;
    files::FileManager& dec = ctx.Access.Description;
    const InvoiceSaveResult saved = InvoiceSave(ctx).save(edit, [&]() {
        if (ctx.Access.Invoice.tryInsert() != files::Level::Benign)
            return false;
        // The number is taken after the insert, because the charge record and the new lines below
        // must carry it.
        const files::Int32 no = ctx.INV.InvoiceNo;
        // The charge record, marked as a back order's; the save fills in its figures.
        files::FileManager& fin = ctx.Access.Finance;
        fin.table().clear(ctx.FIN);
        ctx.FIN.InvoiceNo = no;
        ctx.FIN.CustomerNo = customerNo;
        ctx.FIN.DisplayPaymentTerms = std::string(BackOrderTerms);
        ctx.FIN.CheckInvoice = 1;
        if (fin.tryInsert() != files::Level::Benign)
            return false;
        std::vector<files::Int32> numbers;
        for (const data::Description& old : moved) {
            // Loading the whole old record keeps its other fields in the update; clearing
            // BackOrder takes the line out of later collections.
            ctx.DEC = old;
            ctx.DEC.BackOrder = 0;
            if (dec.tryUpdate() != files::Level::Benign)
                return false;
        }
        for (data::Description d : lines) {
            d.InvoiceNo = no;
            ctx.DEC = d;
            if (dec.tryInsert() != files::Level::Benign)
                return false;
            // The insert leaves the new line's number in ctx.DEC, not in d.
            numbers.push_back(ctx.DEC.RECORDNO);
        }
        // The save books them out of stock.
        return markUnbooked(ctx.connection(), no, numbers) == files::Status::Ok;
    });
    if (!saved)
        return fail(saved);
    out.invoiceNo = ctx.INV.InvoiceNo;
    out.linesMoved = lines.size();
    // Tagging waits for a successful save, so a failed invoice leaves no tag. The invoice is
    // tagged by number, the customer by text key.
    if (ctx.SER.PRINTINVOICE || ctx.SER.EMAILINVOICE) {
        data::SETTAG_(ctx, data::InvoiceTags, out.invoiceNo);
        data::SETTAGPOS_(ctx, data::CustomerTags, customerNo);
    }
    return out;
}

} // namespace rules
