/*
 * Saves an invoice together with everything it posts: stock, finance records, customer balance and
 * running totals. save prepares the record in ctx_.INV, writes it and calls post inside the same
 * transaction, so the record and its postings stand or fall together. paymentStep writes the
 * charge record ahead of the save, and writeCharge later brings it up to date. copyLines adds
 * another invoice's lines and notes their numbers in the InvoiceEdit; postInvoice books stock for
 * those lines at the save, and cancel deletes them without returning any.
 */
#include "shared/rules/InvoiceSave.h"

#include "data/tagging/Tagging.h"
#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "shared/rules/StockBooking.h"

#include <algorithm>

namespace rules {

namespace {

constexpr std::string_view CreditTerms = "CREDIT";
constexpr files::Int32 SerialTags = 11;

double cents(double x)
{
    return picture::round(x, 2);
}

// Reads all rows into a vector, so callers can update or delete them while looping.
template <class R> std::vector<R> rowsOf(data::Context& ctx, const files::KeyRef& key, files::Int32 invoiceNo)
{
    return files::readRange<R>(ctx.connection(), key.get(), {files::Value(std::int64_t(invoiceNo))});
}

std::vector<data::Finance> financeOf(data::Context& ctx, files::Int32 invoiceNo)
{
    return rowsOf<data::Finance>(ctx, data::Finance::InvoiceNo_Key, invoiceNo);
}

// In item order.
std::vector<data::Description> linesOf(data::Context& ctx, files::Int32 invoiceNo)
{
    return rowsOf<data::Description>(ctx, data::Description::InvoiceNo_Key, invoiceNo);
}

bool isCredit(const data::Finance& f)
{
    return f.DisplayPaymentTerms.str() == CreditTerms;
}

// The charge record is the invoice's first finance record that is not its "CREDIT" record.
const data::Finance* chargeOf(const std::vector<data::Finance>& rows)
{
    // The pointer leads into the caller's vector, which has to outlive it.
    for (const data::Finance& f : rows)
        if (!isCredit(f))
            return &f;
    return nullptr;
}

// The fields that paymentStep and writeCharge both set. AmountDue is left out because each caller
// has its own rule for it.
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
    // A longer name is cut to its first 15 characters.
    fin.Salesman = inv.Salesman.str().substr(0, 15);
}

} // namespace

// What was paid since the form opened: 50 paid at opening and 80 now gives 30. A new invoice
// counts from zero, so its whole AmountPaid belongs to the edit. Rounding to cents keeps
// floating-point residue from passing for a payment.
double InvoiceEdit::paidDuringEdit(const data::Invoice& now) const
{
    return cents(now.AmountPaid - (insert ? 0.0 : double(atOpen.AmountPaid)));
}

InvoiceSave::InvoiceSave(data::Context& ctx) : ctx_(ctx) {}

void InvoiceSave::prepare(data::Invoice& inv, const InvoiceEdit& edit)
{
    if (!inv.ADDSHIPPING)
        inv.ShippingDate = 0;
    if (inv.Quotes) {
        // Only a new quote gets the mark, so editing a quote leaves its Printed value as it is.
        if (edit.insert)
            inv.Printed = "Q";
    } else if (inv.Printed.str() == "Q") {
        // The quote has become an invoice and must not keep the quote's mark; other values of
        // Printed stay.
        inv.Printed.clear();
    }
}

// Books the given lines in order and stops at the first problem. A refusal by the stock booking is
// not a file error: the stock number goes into out while the returned result is a success, so the
// caller has to test both.
PostResult InvoiceSave::bookLines(const data::Invoice& inv, const std::vector<data::Description>& lines,
                                  InvoiceSaveResult& out)
{
    StockBooking booking(ctx_);
    files::FileManager& dec = ctx_.Access.Description;
    // Each line is a copy that goes to bookSale and is then written back, so whatever the booking
    // sets in it is stored.
    for (data::Description line : lines) {
        const StockResult r = booking.bookSale(line, inv);
        if (r.kind == StockResult::Refused) {
            out.refusedStockNo = line.StockNo.str();
            return {};
        }
        if (!r)
            return r;
        ctx_.DEC = line;
        if (dec.tryUpdate() != files::Level::Benign)
            return failedOn(dec);
    }
    return {};
}

PostResult InvoiceSave::writeCharge(const InvoiceEdit& edit, const data::Invoice& inv)
{
    files::FileManager& f = ctx_.Access.Finance;
    const std::vector<data::Finance> rows = financeOf(ctx_, inv.InvoiceNo);
    data::Finance& fin = ctx_.FIN;
    // The stored row is loaded whole before the fields are set, so the update keeps the rest of
    // it, AmountPaid among them.
    if (const data::Finance* charge = chargeOf(rows)) {
        // Brought up to date whatever the Payment button wrote: lines added since count.
        fin = *charge;
        fillCharge(fin, inv);
        fillChargeDetails(fin, inv);
        // With nothing paid on the charge the full total is due; otherwise what the invoice still
        // owes. For a total of 100, that is 100 unpaid, or 60 once 40 is paid and 60 is owed.
        fin.AmountDue = fin.AmountPaid == 0 ? double(fin.InvoiceTotal) : double(inv.AmountOwed);
        return f.tryUpdate() == files::Level::Benign ? PostResult{} : failedOn(f);
    }
    f.table().clear(fin);
    fillCharge(fin, inv);
    fillChargeDetails(fin, inv);
    fin.AmountDue = edit.insert ? inv.TotalDue : inv.AmountOwed;
    fin.CheckInvoice = 1;
    return f.tryInsert() == files::Level::Benign ? PostResult{} : failedOn(f);
}

// Does nothing unless the invoice uses the customer's credit. An existing "CREDIT" record is
// updated rather than doubled; a missing one is added only when insertMissing is set, which
// postInvoice does for new invoices alone.
PostResult InvoiceSave::writeCredit(const data::Invoice& inv, bool insertMissing)
{
    if (!inv.USECUSTOMERCREDIT)
        return {};
    files::FileManager& f = ctx_.Access.Finance;
    const std::vector<data::Finance> rows = financeOf(ctx_, inv.InvoiceNo);
    const auto credit = std::find_if(rows.begin(), rows.end(), isCredit);
    const CreditApplied applied = creditApplied(inv);
    data::Finance& fin = ctx_.FIN;
    if (credit != rows.end()) {
        fin = *credit;
        fin.AmountDue = applied.amountDue;
        fin.AmountPaid = applied.amountPaid;
        return f.tryUpdate() == files::Level::Benign ? PostResult{} : failedOn(f);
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
    return f.tryInsert() == files::Level::Benign ? PostResult{} : failedOn(f);
}

// Does the postings in order: stock, charge, credit, balance, totals. The first failure or refused
// line ends it, and the caller then leaves its transaction uncommitted. A quote touches the totals
// and nothing else.
InvoiceSaveResult InvoiceSave::postInvoice(const InvoiceEdit& edit, const data::Invoice& inv)
{
    InvoiceSaveResult out;
    // Copies a step's file and status into out and returns true when the step failed, so steps can
    // be chained in a condition.
    auto failed = [&out](const PostResult& r) {
        out.file = r.file;
        out.status = r.status;
        return !r;
    };
    RunningTotals totals(ctx_);
    const TotalsEntry now = invoiceEntry(inv);
    // A new invoice has no earlier share of the totals, so its entry starts empty.
    const TotalsEntry before = edit.insert ? TotalsEntry{} : invoiceEntry(edit.atOpen);
    if (inv.Quotes) {
        failed(edit.insert ? totals.add(now) : totals.move(before, now));
        return out;
    }
    // A serial-number choice belongs to one line; several left over are stale.
    if (edit.insert && data::CNTTAG_(ctx_, SerialTags) > 1)
        data::NEWTAG_(ctx_, SerialTags);

    // Lines whose stock is still to be taken: all of them when a quote has become an invoice, or
    // the copied ones of a new invoice. Other lines are left out, as booking them again would take
    // their stock twice.
    std::vector<data::Description> toBook;
    if (!edit.insert && edit.atOpen.Quotes) {
        toBook = linesOf(ctx_, inv.InvoiceNo);
    } else if (edit.insert && !edit.copiedLines.empty()) {
        for (const data::Description& d : linesOf(ctx_, inv.InvoiceNo))
            if (std::find(edit.copiedLines.begin(), edit.copiedLines.end(), d.RECORDNO) != edit.copiedLines.end())
                toBook.push_back(d);
    }
    if (failed(bookLines(inv, toBook, out)) || !out.refusedStockNo.empty())
        return out;
    if (failed(writeCharge(edit, inv)) || failed(writeCredit(inv, edit.insert)))
        return out;

    // The payment form took the payments of this edit off the balance already.
    const std::string fromCustomer = edit.insert ? std::string() : edit.atOpen.CustomerNo.str();
    // An edited invoice takes its old share from the customer it had at opening and puts the new
    // share on the present one, who may be different. If a payment of 30 lowered the share from
    // 100 to 70, then 70 + 30 = 100 is posted, so the 30 does not come off twice.
    const double fromShare = edit.insert ? 0.0 : invoiceShare(edit.atOpen);
    const BalanceResult b =
        CustomerBalance(ctx_).move(fromCustomer, fromShare, inv.CustomerNo.str(),
                                   invoiceShare(inv) + edit.paidDuringEdit(inv), CustomerBalance::Marks::Invoiced);
    if (failed(b))
        return out;
    out.overLimit = b.overLimit;
    // The return value can be ignored here, since the lambda has already put any failure into out.
    failed(edit.insert ? totals.add(now) : totals.move(before, now));
    return out;
}

// Posts the invoice in ctx_.INV, whose record save has already written. Failures are returned
// without a message, because save's own transaction is still open at that point.
InvoiceSaveResult InvoiceSave::post(const InvoiceEdit& edit)
{
    const KeptBuffers kept(ctx_.DEC, ctx_.FIN, ctx_.STO);
    const data::Invoice inv = ctx_.INV;
    InvoiceSaveResult out;
    FileInUse fin(ctx_.Access.Finance), dec(ctx_.Access.Description), cus(ctx_.Access.Customer),
        tot(ctx_.Access.TotalInv);
    const std::pair<const FileInUse*, files::FileManager*> used[] = {{&fin, &ctx_.Access.Finance},
                                                                     {&dec, &ctx_.Access.Description},
                                                                     {&cus, &ctx_.Access.Customer},
                                                                     {&tot, &ctx_.Access.TotalInv}};
    for (const auto& [use, file] : used)
        if (!use->ok()) {
            // Assigns only the PostResult part of out, leaving the fields that InvoiceSaveResult
            // adds untouched.
            static_cast<PostResult&>(out) = failedOn(*file);
            return out;
        }
    files::Transaction tx(ctx_.connection());
    if (!tx.ok()) {
        out.file = &ctx_.Access.Invoice;
        out.status = tx.status();
        return out;
    }
    out = postInvoice(edit, inv);
    if (!out)
        return out; // rolled back
    if (const files::Status st = tx.commit(); st != files::Status::Ok) {
        out.file = &ctx_.Access.Invoice;
        out.status = st;
    }
    return out;
}

// The record is written before its postings. A caller may pass its own write function; without one
// the record is inserted or updated here, depending on edit.insert. The caller gets ctx_.INV back
// as prepared if anything fails.
InvoiceSaveResult InvoiceSave::save(const InvoiceEdit& edit, const WriteRecord& write)
{
    prepare(ctx_.INV, edit);
    // Taken after prepare and before the write, so that a failed save can put the buffer back with
    // the prepared values in it.
    const data::Invoice prepared = ctx_.INV;
    files::FileManager& file = ctx_.Access.Invoice;
    InvoiceSaveResult out;
    {
        FileInUse use(file);
        files::Transaction tx(ctx_.connection());
        if (!use.ok()) {
            static_cast<PostResult&>(out) = failedOn(file);
        } else if (!tx.ok()) {
            out.file = &file;
            out.status = tx.status();
        } else {
            const bool written =
                write ? write() : (edit.insert ? file.tryInsert() : file.tryUpdate()) == files::Level::Benign;
            if (!written)
                static_cast<PostResult&>(out) = failedOn(file);
            else if ((out = post(edit)) && (out.status = tx.commit()) != files::Status::Ok)
                out.file = &file;
        }
    }
    if (!out) {
        // Rolled back: the buffer's version and draft mark are the stored ones again.
        ctx_.INV = prepared;
        if (out.file)
            out.file->report(out.status);
    }
    return out;
}

// Makes sure the charge record exists and is up to date, in a transaction of its own. On success
// testData tells what applied: 1 for a new invoice or a changed quote flag, 2 for an ordinary
// edit, 3 when a new charge was inserted and the customer's credit was handled too. After a
// failure testData keeps its old value.
PostResult InvoiceSave::paymentStep(const InvoiceEdit& edit, int& testData)
{
    const KeptBuffers kept(ctx_.DEC, ctx_.FIN, ctx_.STO);
    const data::Invoice& inv = ctx_.INV;
    files::FileManager& f = ctx_.Access.Finance;
    PostResult out;
    {
        FileInUse use(f);
        files::Transaction tx(ctx_.connection());
        if (!use.ok() || !tx.ok()) {
            out = use.ok() ? PostResult{&f, tx.status()} : failedOn(f);
        } else {
            // An invoice whose quote flag changed since opening is treated like a new one, as a
            // former quote may have no charge yet.
            const bool newCharge = edit.insert || inv.Quotes != edit.atOpen.Quotes;
            const std::vector<data::Finance> rows = financeOf(ctx_, inv.InvoiceNo);
            const data::Finance* charge = chargeOf(rows);
            int state = newCharge ? 1 : 2;
            data::Finance& fin = ctx_.FIN;
            if (charge) {
                fin = *charge;
                fillCharge(fin, inv);
                // fillCharge has just set InvoiceTotal from the invoice, so an unpaid charge
                // follows the present total.
                fin.AmountDue = (newCharge || fin.AmountPaid != 0) ? double(inv.AmountOwed) : double(fin.InvoiceTotal);
                if (f.tryUpdate() != files::Level::Benign)
                    out = failedOn(f);
            } else if (newCharge) {
                f.table().clear(fin);
                fillCharge(fin, inv);
                fin.AmountDue = inv.TotalDue;
                fin.CheckInvoice = 1;
                if (f.tryInsert() != files::Level::Benign)
                    out = failedOn(f);
                else if (inv.USECUSTOMERCREDIT) {
                    state = 3;
                    out = writeCredit(inv, true);
                }
            }
            if (out && (out.status = tx.commit()) != files::Status::Ok)
                out.file = &f;
            if (out)
                testData = state;
        }
    }
    if (!out && out.file)
        out.file->report(out.status);
    return out;
}

// Undoes what a new invoice posted while its form was open; an existing invoice is left alone. The
// finance records go, the payments return to the balance, and the lines go after giving back their
// stock. The invoice record itself is not touched here.
PostResult InvoiceSave::cancel(const InvoiceEdit& edit)
{
    if (!edit.insert)
        return {};
    const KeptBuffers kept(ctx_.DEC, ctx_.FIN, ctx_.STO);
    const data::Invoice inv = ctx_.INV;
    PostResult out;
    {
        FileInUse fin(ctx_.Access.Finance), dec(ctx_.Access.Description), cus(ctx_.Access.Customer);
        files::Transaction tx(ctx_.connection());
        if (!fin.ok())
            out = failedOn(ctx_.Access.Finance);
        else if (!dec.ok())
            out = failedOn(ctx_.Access.Description);
        else if (!cus.ok())
            out = failedOn(ctx_.Access.Customer);
        else if (!tx.ok())
            out = {&ctx_.Access.Finance, tx.status()};
        // Keeps the first failure and ignores later ones, and tells whether the work may go on.
        auto step = [&out](const PostResult& r) {
            if (out && !r)
                out = r;
            return bool(out);
        };
        for (const data::Finance& f : financeOf(ctx_, inv.InvoiceNo)) {
            if (!out)
                break;
            ctx_.FIN = f;
            if (ctx_.Access.Finance.tryDeleteRecord() != files::Level::Benign)
                step(failedOn(ctx_.Access.Finance));
        }
        // The payments had lowered the customer's balance, so the same amount is added again: 30
        // paid means 30 more owed.
        if (const double paid = edit.paidDuringEdit(inv); out && paid != 0)
            step(CustomerBalance(ctx_).change(inv.CustomerNo.str(), paid));
        StockBooking booking(ctx_);
        for (const data::Description& line : linesOf(ctx_, inv.InvoiceNo)) {
            if (!out)
                break;
            const bool copy =
                std::find(edit.copiedLines.begin(), edit.copiedLines.end(), line.RECORDNO) != edit.copiedLines.end();
            // A copied line has taken no stock before the save, so returning it would add goods
            // that never left.
            if (!copy && !step(booking.returnLine(line, inv)))
                break;
            ctx_.DEC = line;
            if (ctx_.Access.Description.tryDeleteRecord() != files::Level::Benign)
                step(failedOn(ctx_.Access.Description));
        }
        if (out && (out.status = tx.commit()) != files::Status::Ok)
            out.file = &ctx_.Access.Finance;
    }
    if (!out && out.file)
        out.file->report(out.status);
    return out;
}

PostResult InvoiceSave::copyLines(files::Int32 from, InvoiceEdit& edit)
{
    const KeptBuffers kept(ctx_.DEC, ctx_.FIN, ctx_.STO);
    const data::Invoice& inv = ctx_.INV;
    files::FileManager& f = ctx_.Access.Description;
    PostResult out;
    std::vector<files::Int32> copied;
    {
        FileInUse use(f);
        files::Transaction tx(ctx_.connection());
        if (!use.ok() || !tx.ok())
            out = use.ok() ? PostResult{&f, tx.status()} : failedOn(f);
        for (const data::Description& source : linesOf(ctx_, from)) {
            if (!out)
                break;
            data::Description& dec = ctx_.DEC;
            dec = source;
            // The row's identity is cleared so that the insert makes a new record instead of
            // carrying over the source line's.
            dec._id = 0;
            dec._rowver = 0;
            dec.RECORDNO = 0; // numbered after the highest
            dec.InvoiceNo = inv.InvoiceNo;
            // The copy takes the new invoice's date, and its month and year are derived from that
            // date to agree with it.
            dec.Date = inv.Date;
            dec.MONTH = picture::month(inv.Date);
            dec.YEAR = picture::year(inv.Date);
            if (f.tryInsert() != files::Level::Benign)
                out = failedOn(f);
            else
                copied.push_back(dec.RECORDNO);
        }
        if (out && (out.status = tx.commit()) != files::Status::Ok)
            out.file = &f;
    }
    if (!out) {
        if (out.file)
            out.file->report(out.status);
        return out;
    }
    // Noted only after the commit, so edit does not list lines that were rolled back. Appending
    // keeps the lines of an earlier copy in the list.
    edit.copiedLines.insert(edit.copiedLines.end(), copied.begin(), copied.end());
    return out;
}

} // namespace rules
