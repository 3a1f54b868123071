/*
 * Finds recurring invoices that have fallen due and bills them again as new ones. rebillDueDate
 * turns a cycle and a date into a due day, and rebillDueOf, rebillable and dueInvoices build on
 * it. rebill then stops the old invoice from recurring and inserts a copy that carries the cycle
 * on, with its finance record, customer balance, lines and running totals, all in one posting. The
 * helpers pass records through the context's buffers, so rebill keeps its own copies of the
 * invoice before, stopped and made.
 */
#include "data/rules/Recurring.h"

#include "data/tagging/Tagging.h"
#include "platform/picture/Date.h"
#include "data/rules/CustomerBalance.h"
#include "data/rules/StockBooking.h"

#include <algorithm>

namespace rules {

namespace {

// A failure must not carry the status Ok, so that one is replaced by FileSystem.
RebillResult failure(files::FileManager& f, files::Status st)
{
    RebillResult r;
    r.kind = RebillResult::Failed;
    r.file = &f;
    r.status = st == files::Status::Ok ? files::Status::FileSystem : st;
    return r;
}

RebillResult failure(const files::PostResult& p)
{
    RebillResult r;
    r.kind = RebillResult::Failed;
    r.file = p.file;
    r.status = p.status;
    return r;
}

RebillResult outcome(RebillResult::Kind kind)
{
    RebillResult r;
    r.kind = kind;
    return r;
}

// What the rebill does to the running totals: the old invoice leaves the
// categories it no longer belongs to once it stops recurring (record 7), and
// the copy is added. Counted relatively: a recount of the invoice file in each
// rebill would cost as much as the file is large.
files::PostResult postTotals(data::Context& ctx, const data::Invoice& before, const data::Invoice& stopped,
                             const data::Invoice& made)
{
    RunningTotals totals(ctx);
    if (files::PostResult p = totals.move(invoiceEntry(before), invoiceEntry(stopped)); !p)
        return p;
    return totals.add(invoiceEntry(made));
}

// The old invoice's first finance record, copied for the new one.
files::PostResult copyFinance(data::Context& ctx, files::Int32 oldNo, const data::Invoice& made, std::int32_t today)
{
    // Having no finance record on the old invoice is not an error: nothing is copied and the
    // rebill goes on. The copy starts unpaid, with the whole total due, whatever was paid on the
    // old one.
    files::FileManager& fin = ctx.Access.Finance;
    fin.table().clear(ctx.FIN);
    ctx.FIN.InvoiceNo = oldNo;
    if (fin.tryFetch(data::Finance::InvoiceNo_Key) != files::Level::Benign)
        return fin.status() == files::Status::RecordNotFound ? files::PostResult{} : files::failedOn(fin);
    ctx.FIN.RECORDNO = 0;
    ctx.FIN.InvoiceNo = made.InvoiceNo;
    ctx.FIN.Date = today;
    ctx.FIN.Year = picture::year(today);
    ctx.FIN.Month = picture::month(today);
    ctx.FIN.AmountPaid = 0;
    ctx.FIN.AmountDue = made.TotalDue;
    ctx.FIN.InvoiceTotal = made.TotalDue;
    if (fin.tryInsert() != files::Level::Benign)
        return files::failedOn(fin);
    return {};
}

// The old invoice's lines, added again under the new number, each booked
// against stock as a sale.
RebillResult copyLines(data::Context& ctx, files::Int32 oldNo, const data::Invoice& made, std::int32_t today)
{
    files::FileManager& dec = ctx.Access.Description;
    std::vector<data::Description> lines;
    {
        // The lines are collected and the view closed before the first insert, so the walk does
        // not run over a table that is being added to. Reaching the end of the range shows as
        // RecordNotFound; any other status is a real failure.
        files::View v(ctx.connection(), data::Description::table(), &data::Description::InvoiceNo_Key.get());
        v.setRange({files::Value(std::int64_t(oldNo))});
        data::Description row;
        files::Status st;
        while ((st = v.next(row)) == files::Status::Ok)
            lines.push_back(row);
        if (st != files::Status::RecordNotFound)
            return failure(dec, st);
    }
    StockBooking stock(ctx);
    for (const data::Description& line : lines) {
        ctx.DEC = line;
        ctx.DEC.RECORDNO = 0;
        ctx.DEC.InvoiceNo = made.InvoiceNo;
        ctx.DEC.Date = today;
        ctx.DEC.MONTH = picture::month(today);
        ctx.DEC.YEAR = picture::year(today);
        // Stock is booked before the line is inserted, so a refusal or failure stops the rebill
        // without this line being written.
        StockResult booked = stock.bookSale(ctx.DEC, made);
        if (booked.kind == StockResult::Refused)
            return outcome(RebillResult::Refused);
        if (!booked)
            return failure(booked);
        if (dec.tryInsert() != files::Level::Benign)
            return failure(dec, dec.status());
    }
    return {};
}

} // namespace

// Dates are day numbers, so a cycle of "2 Weeks" from day 1000 falls due on 1014. The names are
// matched exactly, including case, and "Bi-Annual" means every two years. An unknown cycle or a
// date of 0 or less gives 0, which callers read as not due.
std::int32_t rebillDueDate(std::string_view cycle, std::int32_t d)
{
    if (d <= 0)
        return 0;
    if (cycle == "Daily")
        return d + 1;
    if (cycle == "1 Week")
        return d + 7;
    if (cycle == "2 Weeks")
        return d + 14;
    if (cycle == "3 Weeks")
        return d + 21;
    if (cycle == "Monthly")
        return picture::addMonths(d, 1);
    if (cycle == "Quarterly")
        return picture::addMonths(d, 3);
    if (cycle == "Semi-Annual")
        return picture::addMonths(d, 6);
    if (cycle == "Annual")
        return picture::addYears(d, 1);
    if (cycle == "Bi-Annual")
        return picture::addYears(d, 2);
    return 0;
}

// Due from the day itself onward: "1 Week" from day 1000 is false on 1006 and true on 1007 and
// later. The test for 0 comes first, or an unknown cycle would always be due.
bool rebillDue(std::string_view cycle, std::int32_t d, std::int32_t t)
{
    const std::int32_t due = rebillDueDate(cycle, d);
    return due > 0 && t >= due;
}

// Void invoices, drafts and those not marked to recur give 0, the same answer as an unknown cycle.
std::int32_t rebillDueOf(const data::Invoice& inv)
{
    if (inv.ReBill != 1 || inv.VoidInvoice || inv._draft)
        return 0;
    return rebillDueDate(inv.DISPLAYREBILLCYCLE.str(), inv.Date);
}

bool rebillable(const data::Invoice& inv, std::int32_t today)
{
    const std::int32_t due = rebillDueOf(inv);
    return due > 0 && today >= due;
}

// Walks the invoices with ReBill at 1, passing over void ones but not testing whether they are
// due. A visitor that returns false ends the walk early, which counts as success, as does reaching
// the end.
files::Status forEachRecurring(data::Context& ctx, const std::function<bool(const data::Invoice&)>& visit)
{
    files::FileInUse use(ctx.Access.Invoice);
    if (!use.ok())
        return files::failedOn(ctx.Access.Invoice).status;
    files::View v(ctx.connection(), data::Invoice::table(), &data::Invoice::InvoiceRebill_Key.get());
    v.setRange({files::Value(std::int64_t(1))});
    data::Invoice row;
    files::Status st;
    while ((st = v.next(row)) == files::Status::Ok) {
        if (row.VoidInvoice)
            continue;
        if (!visit(row))
            return files::Status::Ok;
    }
    return st == files::Status::RecordNotFound ? files::Status::Ok : st;
}

// A quick yes or no that stops at the first match. The test against 0 is needed because 0, meaning
// no due day, would otherwise pass as earlier than today. A failure to open or prepare also
// answers false.
bool anyRebillDue(data::Context& ctx, std::int32_t today)
{
    files::FileInUse use(ctx.Access.Invoice);
    if (!use.ok())
        return false;
    // The index holds only the invoices that recur, by due day.
    const std::string due = files::quoteName(data::Invoice::RebillDue);
    files::Statement s =
        ctx.connection().prepare(files::Store::Data, "SELECT 1 FROM " + data::Invoice::table().sqlName() + " WHERE " +
                                                         due + " <> 0 AND " + due + " <= ? LIMIT 1");
    if (!s.valid())
        return false;
    s.bindInt(1, today);
    return s.step() == SQLITE_ROW;
}

// Returns the numbers in ascending order, not in the order of the walk. If the walk breaks off,
// the numbers found so far are still returned, so `status` is what tells a complete list from a
// partial one.
std::vector<files::Int32> dueInvoices(data::Context& ctx, std::int32_t today, files::Status* status)
{
    std::vector<files::Int32> out;
    const files::Status st = forEachRecurring(ctx, [&](const data::Invoice& inv) {
        if (rebillable(inv, today))
            out.push_back(inv.InvoiceNo);
        return true;
    });
    std::sort(out.begin(), out.end());
    if (status)
        *status = st;
    return out;
}

// Clears the identity and everything about payment and shipping, and keeps the rest, including the
// cycle. It must therefore be given the invoice as it was before it was stopped, or the copy would
// carry "None". The next due day counts from `today`: a weekly invoice due on day 1007 but billed
// on 1010 is next due on 1017.
data::Invoice nextInvoice(const data::Invoice& old, std::int32_t today)
{
    data::Invoice n = old;
    n._id = 0;
    n._rowver = 0;
    n._draft = 0;
    n.RECORDNO = 0;
    n.InvoiceNo = 0;
    n.Date = today;
    n.Month = picture::month(today);
    n.Year = picture::year(today);
    n.ReBill = 1;
    n.AmountOwed = old.TotalDue;
    n.AmountPaid = 0;
    n.DatePaid = 0;
    n.USECUSTOMERCREDIT = 0;
    n.AMOUNTCUSTOMERCREDIT = 0;
    n.Printed = old.Quotes ? "Q" : "";
    n.SHIPPINGTRACKINGNO = "";
    n.ShippingDate = 0;
    return n;
}

// The new invoice has to be inserted before its finance record and lines, which need its number.
// Every failure returns before the final p.end(), and an invoice that is gone or no longer due is
// Skipped, not failed.
RebillResult rebill(data::Context& ctx, files::Int32 invoiceNo, std::int32_t today)
{
    files::FileManager& inv = ctx.Access.Invoice;
    files::Posting p(ctx.connection(), files::Posting::Reports::Silent);
    p.writes(inv).walks(ctx.Access.Finance).walks(ctx.Access.Description);
    if (!p.begin()) {
        const files::PostResult r = p.end();
        return failure(*r.file, r.status);
    }
    // Read again under the write lock: a station that billed it first has
    // stopped it recurring.
    inv.table().clear(ctx.INV);
    ctx.INV.InvoiceNo = invoiceNo;
    if (inv.tryFetch(data::Invoice::InvoiceNo_Key) != files::Level::Benign) {
        if (inv.status() != files::Status::RecordNotFound)
            return failure(inv, inv.status());
        p.end(); // nothing written
        return outcome(RebillResult::Skipped);
    }
    if (!rebillable(ctx.INV, today)) {
        p.end();
        return outcome(RebillResult::Skipped);
    }

    // Kept for two uses: the copy is made from it, and the totals are moved from it to the stopped
    // state.
    const data::Invoice before = ctx.INV;
    ctx.INV.ReBill = 0;
    ctx.INV.DISPLAYREBILLCYCLE = "None";
    if (inv.tryUpdate() != files::Level::Benign)
        return failure(inv, inv.status());
    const data::Invoice stopped = ctx.INV;

    ctx.INV = nextInvoice(before, today);
    if (inv.tryInsert() != files::Level::Benign)
        return failure(inv, inv.status());
    // Taken after the insert, so it holds the new invoice number that the following steps write
    // into their records.
    const data::Invoice made = ctx.INV;

    // A quote keeps to record 6: no finance record, balance or stock.
    if (!made.Quotes) {
        if (files::PostResult p = copyFinance(ctx, invoiceNo, made, today); !p)
            return failure(p);
        if (BalanceResult b = CustomerBalance(ctx).change(made.CustomerNo.str(), invoiceShare(made)); !b)
            return failure(b);
    }
    // Outside the test for quotes, so a quote's lines are copied as well.
    if (RebillResult lines = copyLines(ctx, invoiceNo, made, today); lines.kind != RebillResult::Rebilled)
        return lines;
    if (files::PostResult p = postTotals(ctx, before, stopped, made); !p)
        return failure(p);
    if (const files::PostResult r = p.end(); !r)
        return failure(r);

    // Tagged only once the posting has succeeded, so a failed rebill leaves no tag on a number
    // that was not stored.
    SETTAG_(ctx, data::InvoiceTags, made.InvoiceNo);
    ctx.INV = made;
    RebillResult r;
    r.newInvoiceNo = made.InvoiceNo;
    return r;
}

// E-mail goes before print when both are set, and ReverseLogo matters only for printing. With
// neither set the result is null, so callers must test it before using it as text.
const char* followUp(const data::SetRep& ser)
{
    if (ser.EMAILINVOICE)
        return "Win:ProcessTaggedInvoice";
    if (ser.PRINTINVOICE)
        return ser.ReverseLogo ? "Prn:InvoiceTaggedReverse" : "Prn:InvoiceTagged";
    return nullptr;
}

} // namespace rules
