/*
 * Takes back what an invoice posted: stock and serial numbers, credit memos, finance records, the
 * customer's balance and the running totals. unpostInvoice runs the steps inside one
 * files::Posting, and unposted picks them by kind: cancel, void or removal. Void and removal
 * snapshot the finance records first, change them, then move the balance by the difference. Cancel
 * instead gives payments back one by one, and touches neither the invoice header nor the running
 * totals. The steps share the context's record buffers, so each fills the buffer it needs before
 * it writes.
 */
#include "data/rules/InvoiceRemoval.h"

#include "platform/files/View.h"
#include "platform/picture/Picture.h"
#include "data/rules/CreditMemoPosting.h"
#include "data/rules/CustomerBalance.h"
#include "data/rules/DocumentKind.h"
#include "data/rules/StockBooking.h"
#include "data/rules/UnbookedLines.h"

#include <algorithm>
#include <string>
#include <vector>

namespace rules {

namespace {

constexpr std::string_view CreditTerms = "CREDIT";

// Acts on the record standing in the table's context buffer, so callers load that buffer first.
files::PostResult deleted(files::FileManager& f)
{
    return f.tryDeleteRecord() == files::Level::Benign ? files::PostResult{} : files::failedOn(f);
}

// The steps of the inverse, over the caller's context.
class InvoiceRemoval {
public:
    explicit InvoiceRemoval(data::Context& ctx) : ctx_(ctx) {}

    files::PostResult unposted(const data::Invoice& inv, const Unpost& how);

private:
    // Gives back each line's stock and serial numbers; deletes the lines unless they stay.
    files::PostResult returnLines(const data::Invoice& inv, bool giveBack, bool keepLines,
                                  const std::vector<files::Int32>& notBooked = {});
    files::PostResult clearBackOrderMark(const data::Description& line);
    files::PostResult removeCreditMemos(files::Int32 invoiceNo);
    files::PostResult giveBackPayments(files::Int32 invoiceNo);
    files::PostResult removeFinance(files::Int32 invoiceNo, bool keepPayments);
    files::PostResult deleteFinance(const data::Finance& fin);
    // Moves the balances by what the removal made of the invoice's finance
    // records (those of its credit memos among them), as they were before it.
    files::PostResult ledgerMoved(files::Int32 invoiceNo, const std::vector<data::Finance>& before);

    data::Context& ctx_;
};

} // namespace

// The first failing step ends the work, and its file and status come back through the posting. The
// invoice is passed as a copy because the caller's reference may be the context's own INV buffer,
// which the steps overwrite.
files::PostResult unpostInvoice(data::Context& ctx, const data::Invoice& inv, const Unpost& how)
{
    files::Posting p(ctx.connection());
    for (files::FileManager* f : {&ctx.Access.Invoice, &ctx.Access.Description, &ctx.Access.Finance,
                                  &ctx.Access.Credit, &ctx.Access.Crscription, &ctx.Access.Stock,
                                  &ctx.Access.SerialNo, &ctx.Access.Customer, &ctx.Access.TotalInv})
        p.walks(*f);
    if (p.begin())
        p.check(InvoiceRemoval(ctx).unposted(data::Invoice(inv), how));
    return p.end();
}

files::PostResult InvoiceRemoval::unposted(const data::Invoice& stored, const Unpost& how)
{
    const data::Invoice inv = stored;
    if (how.kind == Unpost::Kind::Cancel) {
        std::vector<files::Int32> unbooked;
        files::PostResult r;
        if (const files::Status st = unbookedLines(ctx_.connection(), inv.InvoiceNo, unbooked); st != files::Status::Ok)
            r = {&ctx_.Access.Description, st};
        // Lines listed as unbooked are deleted like the others but give no stock back, since
        // returning them would add stock that was never taken.
        if (r)
            r = returnLines(inv, true, false, unbooked);
        if (r) {
            if (const files::Status st = clearUnbooked(ctx_.connection(), inv.InvoiceNo); st != files::Status::Ok)
                r = {&ctx_.Access.Description, st};
        }
        // Must come before removeFinance, which deletes the records the payments are read from.
        if (r)
            r = giveBackPayments(inv.InvoiceNo);
        if (r)
            r = removeFinance(inv.InvoiceNo, false);
        return r;
    }
    if (how.kind == Unpost::Kind::Void) {
        // Another station voided it, or it is a quote again: there is nothing to take back.
        if (inv.VoidInvoice || inv.Quotes)
            return {&ctx_.Access.Invoice, files::Status::RecordChanged};
        std::vector<data::Finance> ledgerBefore;
        // Read before any step touches the finance records; taken later, the snapshot would
        // already lack the removed ones and the balance would move too little.
        files::PostResult r = rowsOf(ctx_.Access.Finance, data::Finance::InvoiceNo_Key, inv.InvoiceNo, ledgerBefore);
        if (r)
            r = returnLines(inv, true, true);
        if (r)
            r = removeCreditMemos(inv.InvoiceNo);
        if (r)
            r = removeFinance(inv.InvoiceNo, true);
        if (!r)
            return r;
        // A separate copy is marked, so inv keeps its state before voiding, which the running
        // totals need as their starting figure.
        data::Invoice voided = inv;
        markVoided(invoiceKind(), voided, how.today);
        ctx_.INV = voided;
        if (ctx_.Access.Invoice.tryUpdate() != files::Level::Benign)
            return files::failedOn(ctx_.Access.Invoice);
        if (files::PostResult b = ledgerMoved(inv.InvoiceNo, ledgerBefore); !b)
            return b;
        return RunningTotals(ctx_).move(invoiceEntry(inv), invoiceEntry(voided));
    }
    const bool invoice = !inv.Quotes && !inv.VoidInvoice;
    std::vector<data::Finance> ledgerBefore;
    // For a quote or a void invoice the snapshot stays empty and the balance step below is
    // skipped.
    files::PostResult r = invoice
                              ? rowsOf(ctx_.Access.Finance, data::Finance::InvoiceNo_Key, inv.InvoiceNo, ledgerBefore)
                              : files::PostResult{};
    // The lines are deleted in either case; their stock comes back only for a live invoice and
    // when the caller asked for it.
    if (r)
        r = returnLines(inv, invoice && how.returnStock, false);
    if (r && invoice)
        r = removeCreditMemos(inv.InvoiceNo);
    if (r && invoice)
        r = removeFinance(inv.InvoiceNo, false);
    if (!r)
        return r;
    // Loaded again because the earlier steps work through the shared buffers, and the delete needs
    // this invoice in INV.
    ctx_.INV = inv;
    if (r = deleted(ctx_.Access.Invoice); !r)
        return r;
    if (invoice)
        if (r = ledgerMoved(inv.InvoiceNo, ledgerBefore); !r)
            return r;
    // One off the counts (a void invoice took its amounts out when it was voided).
    return RunningTotals(ctx_).takeOut(invoiceEntry(inv));
}

files::PostResult InvoiceRemoval::returnLines(const data::Invoice& inv, bool giveBack, bool keepLines,
                                              const std::vector<files::Int32>& notBooked)
{
    StockBooking booking(ctx_);
    std::vector<data::Description> lines;
    // All lines are read into memory first, since the loop deletes from the same table and reuses
    // its buffer.
    if (files::PostResult r = rowsOf(ctx_.Access.Description, data::Description::Invoice_Key, inv.InvoiceNo, lines); !r)
        return r;
    for (const data::Description& line : lines) {
        const bool booked = std::find(notBooked.begin(), notBooked.end(), line.RECORDNO) == notBooked.end();
        if (giveBack && booked) {
            if (const StockResult s = booking.returnLine(line, inv); !s)
                return s;
            // Runs after returnLine because it judges the item by the back orders that remain: if
            // the line held all 3 of them, the mark can go only once those 3 are given back.
            if (files::PostResult r = clearBackOrderMark(line); !r)
                return r;
        }
        if (!keepLines) {
            ctx_.DEC = line;
            if (files::PostResult r = deleted(ctx_.Access.Description); !r)
                return r;
        }
    }
    return {};
}

files::PostResult InvoiceRemoval::clearBackOrderMark(const data::Description& line)
{
    // A line that back-ordered nothing, a labor line or one without a stock number has no mark to
    // clear.
    if (line.AMOUNTBACKORDERED <= 0 || line.LABORBUTTON || line.StockNo.empty())
        return {};
    files::FileManager& stock = ctx_.Access.Stock;
    data::Stock& sto = ctx_.STO;
    stock.table().clear(sto);
    sto.StockNo = line.StockNo;
    // An item no longer on file is passed over, so a deleted stock record does not block the
    // removal; other failures are reported.
    if (stock.tryFetch(data::Stock::StockNo_Key) != files::Level::Benign)
        return stock.status() == files::Status::RecordNotFound ? files::PostResult{} : files::failedOn(stock);
    // The item has no back orders left once the line's are given back.
    if (!StockBooking::tracked(sto, ctx_.SET) || !sto.BackOrdered || sto.AmountBackOrdered > 0)
        return {};
    sto.BackOrdered = 0;
    sto.BackOrderDate = 0;
    return stock.tryUpdate() == files::Level::Benign ? files::PostResult{} : files::failedOn(stock);
}

files::PostResult InvoiceRemoval::removeCreditMemos(files::Int32 invoiceNo)
{
    std::vector<data::Credit> memos;
    if (files::PostResult r = rowsOf(ctx_.Access.Credit, data::Credit::Invoice_Key, invoiceNo, memos); !r)
        return r;
    // The invoice goes or is voided, and the balance then moves by what its
    // finance records lost, the memos' among them: none gets the credit back here.
    Unpost how;
    how.creditBack = false;
    for (const data::Credit& cre : memos)
        if (files::PostResult r = unpostCreditMemo(ctx_, cre, how); !r)
            return r;
    return {};
}

// Adds each payment back to the balance: 40.00 paid raises it by 40.00. "CREDIT" records,
// credit-memo records and records with nothing paid are left out.
files::PostResult InvoiceRemoval::giveBackPayments(files::Int32 invoiceNo)
{
    std::vector<data::Finance> finance;
    if (files::PostResult r = rowsOf(ctx_.Access.Finance, data::Finance::InvoiceNo_Key, invoiceNo, finance); !r)
        return r;
    // Each on the customer it was paid for, which the invoice may no longer name.
    for (const data::Finance& fin : finance)
        if (fin.DisplayPaymentTerms.str() != CreditTerms && fin.CreditMemoNo == 0 && fin.AmountPaid != 0)
            if (files::PostResult r =
                    CustomerBalance(ctx_).change(fin.CustomerNo.str(), picture::round(fin.AmountPaid, 2));
                !r)
                return r;
    return {};
}

// Without keepPayments every record found goes. With it, a list of "CREDIT", charge, payment and
// credit memo loses the first and last, keeps the payment untouched, and keeps the charge only if
// something was paid on it.
files::PostResult InvoiceRemoval::removeFinance(files::Int32 invoiceNo, bool keepPayments)
{
    bool chargeSeen = false;
    std::vector<data::Finance> finance;
    if (files::PostResult r = rowsOf(ctx_.Access.Finance, data::Finance::InvoiceNo_Key, invoiceNo, finance); !r)
        return r;
    for (const data::Finance& fin : finance) {
        const bool credit = fin.DisplayPaymentTerms.str() == CreditTerms;
        const bool memo = fin.CreditMemoNo != 0;
        // The charge is the invoice's first record that is not its "CREDIT" record.
        const bool charge = !credit && !memo && !chargeSeen;
        // Remembered across the loop so that only one record counts as the charge; later ones are
        // treated as payments.
        chargeSeen = chargeSeen || charge;
        if (keepPayments && !credit && !memo) {
            if (!charge)
                continue;
            // A charge with nothing paid falls through to the delete below.
            if (fin.AmountPaid != 0) {
                // The charge that took the first payment stays as that payment alone.
                ctx_.FIN = fin;
                ctx_.FIN.InvoiceTotal = 0;
                // The negative amount due lets the kept payment count in the customer's favour:
                // 40.00 paid becomes -40.00 due.
                ctx_.FIN.AmountDue = picture::round(-fin.AmountPaid, 2);
                ctx_.FIN.CheckInvoice = 0;
                if (ctx_.Access.Finance.tryUpdate() != files::Level::Benign)
                    return files::failedOn(ctx_.Access.Finance);
                continue;
            }
        }
        if (files::PostResult r = deleteFinance(fin); !r)
            return r;
    }
    return {};
}

// Call it only after the finance records have been changed, as it reads them again for comparison.
// A charge with 60.00 due and 40.00 paid that was turned into -40.00 due lowers the balance by
// 100.00.
files::PostResult InvoiceRemoval::ledgerMoved(files::Int32 invoiceNo, const std::vector<data::Finance>& before)
{
    std::vector<data::Finance> after;
    if (files::PostResult r = rowsOf(ctx_.Access.Finance, data::Finance::InvoiceNo_Key, invoiceNo, after); !r)
        return r;
    return CustomerBalance(ctx_).changeLedger(before, after);
}

files::PostResult InvoiceRemoval::deleteFinance(const data::Finance& fin)
{
    ctx_.FIN = fin;
    return deleted(ctx_.Access.Finance);
}

} // namespace rules
