/*
 * Stores an invoice together with what follows from it: stock for lines not yet booked, the charge
 * and credit records in finance, the customer's balance and the running totals. save() writes the
 * record and calls post(), which hands the work to postInvoice(); the outer posting undoes the
 * record when anything after it fails or is refused. InvoiceEdit holds the invoice as it was
 * opened, so an edit takes the old figures off and puts the new ones on. Before the save,
 * paymentStep() sets up the charge, copyLines() fills a draft from another invoice and cancel()
 * undoes a draft.
 */
#include "data/rules/InvoiceSave.h"

#include "data/tagging/Tagging.h"
#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "data/rules/InvoiceRemoval.h"
#include "data/rules/StockBooking.h"
#include "data/rules/UnbookedLines.h"

#include <algorithm>

namespace rules {

namespace {

// Sets the record of applied customer credit apart from the other finance records of an invoice;
// writeCredit() writes the same text that isCredit() looks for.
constexpr std::string_view CreditTerms = "CREDIT";

files::PostResult financeOf(data::Context& ctx, files::Int32 invoiceNo, std::vector<data::Finance>& out)
{
    return rowsOf(ctx.Access.Finance, data::Finance::InvoiceNo_Key, invoiceNo, out);
}

// In item order.
files::PostResult linesOf(data::Context& ctx, files::Int32 invoiceNo, std::vector<data::Description>& out)
{
    return rowsOf(ctx.Access.Description, data::Description::InvoiceNo_Key, invoiceNo, out);
}

bool isCredit(const data::Finance& f)
{
    return f.DisplayPaymentTerms.str() == CreditTerms;
}

// The charge record is the invoice's first finance record that is not its "CREDIT" record.
const data::Finance* chargeOf(const std::vector<data::Finance>& rows)
{
    // Which record counts as the charge depends on the order of the rows, so they have to come in
    // as financeOf() gives them.
    for (const data::Finance& f : rows)
        if (!isCredit(f))
            return &f;
    return nullptr;
}

// Leaves the amount due to the callers, which set it afterwards and in some cases from the
// InvoiceTotal filled here.
void fillCharge(data::Finance& fin, const data::Invoice& inv)
{
    fin.InvoiceNo = inv.InvoiceNo;
    fin.CustomerNo = inv.CustomerNo;
    fin.Date = inv.Date;
    fin.Month = picture::month(inv.Date);
    fin.Year = picture::year(inv.Date);
    fin.InvoiceTotal = inv.TotalDue;
}

// The rest of what the save puts into the charge record.
void fillChargeDetails(data::Finance& fin, const data::Invoice& inv)
{
    fin.ThirtyDays = inv.THIRTYDAYS;
    fin.SixtyDays = inv.SIXTYDAYS;
    fin.NinetyDays = inv.NINETYDAYS;
    fin.Tax = inv.Tax;
    fin.GST = inv.GST;
    fin.CountyTax = inv.COUNTYTAX;
    fin.CityTax = inv.CITYTAX;
    fin.Salesman = inv.Salesman.str().substr(0, 15);
}

} // namespace

// An invoice opened with 40.00 paid and now showing 100.00 gives 60.00. For a new invoice the
// whole amount paid counts, and atOpen is not consulted.
double InvoiceEdit::paidDuringEdit(const data::Invoice& now) const
{
    return picture::cents(now.AmountPaid - (insert ? 0.0 : double(atOpen.AmountPaid)));
}

InvoiceSave::InvoiceSave(data::Context& ctx) : ctx_(ctx) {}

// Has to run before the record is written, so that these corrections are stored with it.
void InvoiceSave::prepare(data::Invoice& inv, const InvoiceEdit& edit)
{
    // Annual and monthly reports select on these, whichever way the date got in.
    inv.Month = picture::month(inv.Date);
    inv.Year = picture::year(inv.Date);
    if (!inv.ADDSHIPPING)
        inv.ShippingDate = 0;
    // A new quote is stamped Q, and a quote turned into an invoice loses the stamp; other values
    // of Printed are left alone.
    if (inv.Quotes) {
        if (edit.insert)
            inv.Printed = "Q";
    } else if (inv.Printed.str() == "Q") {
        inv.Printed.clear();
    }
}

files::PostResult InvoiceSave::bookLines(const data::Invoice& inv, const std::vector<data::Description>& lines,
                                         InvoiceSaveResult& out)
{
    StockBooking booking(ctx_);
    files::FileManager& dec = ctx_.Access.Description;
    // Each line is a copy that goes through the booking and is then stored, with whatever the
    // booking set in it.
    for (data::Description line : lines) {
        const StockResult r = booking.bookSale(line, inv);
        // A refusal comes back as success with refusedStockNo set, because no file has failed. The
        // caller must test for both.
        if (r.kind == StockResult::Refused) {
            out.refusedStockNo = line.StockNo.str();
            return {};
        }
        if (!r)
            return r;
        ctx_.DEC = line;
        if (dec.tryUpdate() != files::Level::Benign)
            return files::failedOn(dec);
    }
    return {};
}

files::PostResult InvoiceSave::writeCharge(const InvoiceEdit& edit, const data::Invoice& inv)
{
    files::FileManager& f = ctx_.Access.Finance;
    std::vector<data::Finance> rows;
    if (files::PostResult r = financeOf(ctx_, inv.InvoiceNo, rows); !r)
        return r;
    data::Finance& fin = ctx_.FIN;
    if (const data::Finance* charge = chargeOf(rows)) {
        // Brought up to date whatever the Payment button wrote: lines added since count.
        fin = *charge;
        fillCharge(fin, inv);
        fillChargeDetails(fin, inv);
        // With a total of 120.00 and 70.00 owed, a charge record that has 50.00 paid on it shows
        // 70.00 due; one with nothing paid on it shows the full 120.00.
        fin.AmountDue = fin.AmountPaid == 0 ? double(fin.InvoiceTotal) : double(inv.AmountOwed);
        return f.tryUpdate() == files::Level::Benign ? files::PostResult{} : files::failedOn(f);
    }
    f.table().clear(fin);
    fillCharge(fin, inv);
    fillChargeDetails(fin, inv);
    // An edited invoice can lack a charge record, for example when it was a quote until now. What
    // is still owed is then due rather than the total.
    fin.AmountDue = edit.insert ? inv.TotalDue : inv.AmountOwed;
    fin.CheckInvoice = 1;
    return f.tryInsert() == files::Level::Benign ? files::PostResult{} : files::failedOn(f);
}

// Brings the "CREDIT" record in line with the credit the invoice uses. insertMissing is set for
// new invoices; in an edit only a record that is already there is changed.
files::PostResult InvoiceSave::writeCredit(const data::Invoice& inv, bool insertMissing)
{
    if (!inv.USECUSTOMERCREDIT)
        return {};
    files::FileManager& f = ctx_.Access.Finance;
    std::vector<data::Finance> rows;
    if (files::PostResult r = financeOf(ctx_, inv.InvoiceNo, rows); !r)
        return r;
    const auto credit = std::find_if(rows.begin(), rows.end(), isCredit);
    const CreditApplied applied = creditApplied(inv);
    data::Finance& fin = ctx_.FIN;
    if (credit != rows.end()) {
        fin = *credit;
        fin.AmountDue = applied.amountDue;
        fin.AmountPaid = applied.amountPaid;
        return f.tryUpdate() == files::Level::Benign ? files::PostResult{} : files::failedOn(f);
    }
    if (!insertMissing)
        return {};
    f.table().clear(fin);
    fin.InvoiceNo = inv.InvoiceNo;
    fin.CustomerNo = inv.CustomerNo;
    fin.Date = inv.Date;
    fin.DisplayPaymentTerms = std::string(CreditTerms);
    fin.AmountDue = applied.amountDue;
    fin.AmountPaid = applied.amountPaid;
    fin.CheckInvoice = 1;
    return f.tryInsert() == files::Level::Benign ? files::PostResult{} : files::failedOn(f);
}

InvoiceSaveResult InvoiceSave::postInvoice(const InvoiceEdit& edit, const data::Invoice& inv)
{
    InvoiceSaveResult out;
    // Copies r into out and tells whether it failed, so calls joined by || stop at the first
    // failure with its file and status in out.
    auto failed = [&out](const files::PostResult& r) {
        out.file = r.file;
        out.status = r.status;
        return !r;
    };
    RunningTotals totals(ctx_);
    const TotalsEntry now = invoiceEntry(inv);
    // A new invoice has nothing in the totals yet, so there is no earlier entry to take off.
    const TotalsEntry before = edit.insert ? TotalsEntry{} : invoiceEntry(edit.atOpen);
    // Copied lines are booked now (a quote's never are): the draft's note of them goes.
    std::vector<files::Int32> copied;
    if (edit.insert) {
        if (const files::Status st = unbookedLines(ctx_.connection(), inv.InvoiceNo, copied); st != files::Status::Ok) {
            failed({&ctx_.Access.Description, st});
            return out;
        }
    }
    if (!copied.empty()) {
        if (const files::Status st = clearUnbooked(ctx_.connection(), inv.InvoiceNo); st != files::Status::Ok) {
            failed({&ctx_.Access.Description, st});
            return out;
        }
    }
    // A quote touches the running totals only: it takes no stock and leaves no charge and no share
    // of the balance.
    if (inv.Quotes) {
        failed(edit.insert ? totals.add(now) : totals.move(before, now));
        return out;
    }
    // A serial-number choice belongs to one line; several left over are stale.
    if (edit.insert && data::CNTTAG_(ctx_, data::SerialTags) > 1)
        data::NEWTAG_(ctx_, data::SerialTags);

    std::vector<data::Description> toBook;
    if (!edit.insert && edit.atOpen.Quotes) {
        if (failed(linesOf(ctx_, inv.InvoiceNo, toBook)))
            return out;
    } else if (!copied.empty()) {
        std::vector<data::Description> lines;
        if (failed(linesOf(ctx_, inv.InvoiceNo, lines)))
            return out;
        for (const data::Description& d : lines)
            if (std::find(copied.begin(), copied.end(), d.RECORDNO) != copied.end())
                toBook.push_back(d);
    }
    // Nothing may follow a refused sale, so the charge, the balance and the totals are not
    // reached.
    if (failed(bookLines(inv, toBook, out)) || !out.refusedStockNo.empty())
        return out;
    if (failed(writeCharge(edit, inv)) || failed(writeCredit(inv, edit.insert)))
        return out;

    // The payment form took the payments of this edit off the balance already.
    const std::string fromCustomer = edit.insert ? std::string() : edit.atOpen.CustomerNo.str();
    // The old share comes off the customer the invoice was opened with and the new one goes onto
    // the present customer, which also covers a change of customer during the edit. A new invoice
    // passes no earlier customer and a share of 0.
    const double fromShare = edit.insert ? 0.0 : invoiceShare(edit.atOpen);
    const BalanceResult b =
        CustomerBalance(ctx_).move(fromCustomer, fromShare, inv.CustomerNo.str(),
                                   invoiceShare(inv) + edit.paidDuringEdit(inv), CustomerBalance::Marks::Invoiced);
    if (failed(b))
        return out;
    out.overLimit = b.overLimit;
    failed(edit.insert ? totals.add(now) : totals.move(before, now));
    return out;
}

namespace {
// The files every posting of an invoice reaches: the lines, stock and
// finance buffers are walked through, the customer and totals written.
files::Posting& invoiceFiles(files::Posting& p, data::Context& ctx)
{
    return p.walks(ctx.Access.Description)
        .walks(ctx.Access.Finance)
        .walks(ctx.Access.Stock)
        .writes(ctx.Access.Customer)
        .writes(ctx.Access.TotalInv);
}

// A refused sale is no file's failure: nothing is reported.
void refuseOn(files::Posting& p, const InvoiceSaveResult& out)
{
    // The file's failure is tested first, as it has a status to pass on. A result that is false
    // although its status is Ok is a refusal.
    if (out.status != files::Status::Ok)
        p.fail(out);
    else if (!out)
        p.refuse();
}

// Only the posting's part is replaced, so a failure in ending the posting reaches the caller while
// refusedStockNo and overLimit survive.
InvoiceSaveResult withResult(InvoiceSaveResult out, const files::PostResult& r)
{
    static_cast<files::PostResult&>(out) = r;
    return out;
}
} // namespace

InvoiceSaveResult InvoiceSave::post(const InvoiceEdit& edit)
{
    // A copy, because the posting works through the shared buffers and the amounts must all come
    // from the invoice as it stood at the start.
    const data::Invoice inv = ctx_.INV;
    // Silent, since the result is handed back for the caller to report; under save() the outer
    // posting does that.
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    invoiceFiles(p, ctx_);
    if (!p.begin())
        return withResult({}, p.end());
    InvoiceSaveResult out = postInvoice(edit, inv);
    refuseOn(p, out);
    return withResult(out, p.end());
}

InvoiceSaveResult InvoiceSave::save(const InvoiceEdit& edit, const WriteRecord& write)
{
    files::FileManager& file = ctx_.Access.Invoice;
    prepare(ctx_.INV, edit);
    files::Posting p(ctx_.connection());
    p.writes(file);
    invoiceFiles(p, ctx_);
    if (!p.begin())
        return withResult({}, p.end());
    // A write passed in by the caller replaces the plain insert or update and answers true when
    // the record is stored. The record goes first, so a failed write ends the save before anything
    // is booked.
    const bool written = write ? write() : (edit.insert ? file.tryInsert() : file.tryUpdate()) == files::Level::Benign;
    if (!written) {
        p.fail(file);
        return withResult({}, p.end());
    }
    InvoiceSaveResult out = post(edit);
    // post() has ended its own posting by now, but the invoice record was written under this one.
    // Failing or refusing it here takes the record back too.
    refuseOn(p, out);
    return withResult(out, p.end());
}

// Gives the invoice a charge record ahead of the save. Only the main fields are filled;
// writeCharge() adds the taxes, the ageing amounts and the salesman later.
files::PostResult InvoiceSave::paymentStep(const InvoiceEdit& edit, int& testData)
{
    const data::Invoice& inv = ctx_.INV;
    files::FileManager& f = ctx_.Access.Finance;
    files::Posting p(ctx_.connection());
    p.walks(f).walks(ctx_.Access.Description).walks(ctx_.Access.Stock);
    if (!p.begin())
        return p.end();
    // Turning a quote into an invoice, or the reverse, counts as a new charge even though the
    // invoice itself is already stored.
    const bool newCharge = edit.insert || inv.Quotes != edit.atOpen.Quotes;
    std::vector<data::Finance> rows;
    if (!p.check(financeOf(ctx_, inv.InvoiceNo, rows)))
        return p.end();
    const data::Finance* charge = chargeOf(rows);
    // The state handed back is 1 for a new charge, 2 for an invoice that should have one already,
    // and 3 when a charge was inserted and customer credit is in use. In state 2 a missing charge
    // is not created.
    int state = newCharge ? 1 : 2;
    data::Finance& fin = ctx_.FIN;
    if (charge) {
        fin = *charge;
        fillCharge(fin, inv);
        // Differs from writeCharge() for a new charge with nothing paid on its record: with a
        // total of 120.00 and 70.00 owed it shows 70.00 here, where the save puts 120.00.
        fin.AmountDue = (newCharge || fin.AmountPaid != 0) ? double(inv.AmountOwed) : double(fin.InvoiceTotal);
        if (f.tryUpdate() != files::Level::Benign)
            p.fail(f);
    } else if (newCharge) {
        f.table().clear(fin);
        fillCharge(fin, inv);
        fin.AmountDue = inv.TotalDue;
        fin.CheckInvoice = 1;
        if (f.tryInsert() != files::Level::Benign)
            p.fail(f);
        else if (inv.USECUSTOMERCREDIT) {
            state = 3;
            p.check(writeCredit(inv, true));
        }
    }
    const files::PostResult out = p.end();
    // testData changes only once the posting has gone through, so after a failure the caller still
    // has its old value.
    if (p.ok())
        testData = state;
    return out;
}

files::PostResult InvoiceSave::cancel(const InvoiceEdit& edit)
{
    // Leaving the edit of a stored invoice undoes nothing here; only a draft is unposted.
    if (!edit.insert)
        return {};
    Unpost how;
    how.kind = Unpost::Kind::Cancel;
    return unpostInvoice(ctx_, ctx_.INV, how);
}

// Copies the lines without booking them. Their record numbers are noted as unbooked in the same
// posting, and postInvoice() relies on that note to take the stock when the draft is saved.
files::PostResult InvoiceSave::copyLines(files::Int32 from)
{
    const data::Invoice& inv = ctx_.INV;
    files::FileManager& f = ctx_.Access.Description;
    files::Posting p(ctx_.connection());
    p.walks(f).walks(ctx_.Access.Finance).walks(ctx_.Access.Stock);
    if (!p.begin())
        return p.end();
    std::vector<files::Int32> copied;
    // The source lines are read in full before the first insert, so the new rows cannot turn up
    // among them.
    std::vector<data::Description> sources;
    if (!p.check(linesOf(ctx_, from, sources)))
        return p.end();
    for (const data::Description& source : sources) {
        data::Description& dec = ctx_.DEC;
        dec = source;
        // Clearing the row identity makes the copy a new record instead of a second version of the
        // source line.
        dec._id = 0;
        dec._rowver = 0;
        dec.RECORDNO = 0; // numbered after the highest
        dec.InvoiceNo = inv.InvoiceNo;
        dec.Date = inv.Date;
        dec.MONTH = picture::month(inv.Date);
        dec.YEAR = picture::year(inv.Date);
        if (f.tryInsert() != files::Level::Benign) {
            p.fail(f);
            break;
        }
        // Read after the insert, when the buffer holds the number the new line was given.
        copied.push_back(dec.RECORDNO);
    }
    // After a failed insert no note is written, as the lines it would name are taken back with the
    // posting.
    if (p.ok()) {
        if (const files::Status st = markUnbooked(ctx_.connection(), inv.InvoiceNo, copied); st != files::Status::Ok)
            p.fail(files::PostResult{&f, st});
    }
    return p.end();
}

} // namespace rules
