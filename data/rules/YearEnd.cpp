/*
 * Clears a closed year's documents, lines and ledger rows, each call in a posting of its own. The
 * close functions take a document out of the running totals and delete it with its lines; the drop
 * functions delete a line or receipt whose document no longer exists; the fold functions replace
 * old ledger rows by one opening row dated the day after the cut-off. Steps are chained through
 * the posting's check, so the first failure stops the rest and fails the posting as a whole.
 * Closing an invoice and folding a ledger allow for a run that is started again.
 */
#include "data/rules/YearEnd.h"

#include "data/RunMarks.h"

#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "data/rules/CustomerBalance.h"
#include "data/rules/RunningTotals.h"
#include "data/rules/VendorBalance.h"

#include <QString>

#include <vector>

namespace rules::yearend {

namespace {

using files::Posting;
using files::PostResult;

bool termsAre(const std::string& terms, const char* what)
{
    return QString::fromStdString(terms).compare(QString::fromLatin1(what), Qt::CaseInsensitive) == 0;
}

// The rows of R whose key's leading field holds `value`, read without the
// context's buffers.
template <class R>
PostResult rowsWith(files::FileManager& file, const files::KeyRef& key, files::Value value, std::vector<R>& out)
{
    const files::Status st = files::readRange<R>(file.connection(), key.get(), {std::move(value)}, out);
    if (st == files::Status::Ok)
        return {};
    // The read goes past the file manager, so its status is noted there for failedOn to report.
    file.note(st);
    return files::failedOn(file);
}

template <class R>
PostResult deleteAll(files::FileManager& file, const std::vector<R>& rows)
{
    // Stops at the first row that fails; the rows already deleted come back only through the
    // enclosing posting.
    for (const R& r : rows)
        if (PostResult d = deleteRow(file, r._id); !d)
            return d;
    return {};
}

// Whether a record of the document's file holds that number.
template <class R>
PostResult exists(files::FileManager& file, const files::KeyRef& key, std::int64_t no, bool& found)
{
    std::vector<R> rows;
    PostResult r = rowsWith(file, key, files::Value(no), rows);
    // Also false after a failed read, so the result must be checked before found is used.
    found = !rows.empty();
    return r;
}

PostResult fetched(files::FileManager& file, std::int64_t id)
{
    return file.tryReget(id) == files::Level::Benign ? PostResult{} : files::failedOn(file);
}

// A line or receipt whose document is gone goes; one with its document stays.
// `line` is the lines file's buffer, `docNo` the document number it names.
template <class Line, class Doc>
PostResult dropOrphan(data::Context& ctx, files::FileManager& lines, const Line& line, files::FileManager& docs,
                      const files::KeyRef& docKey, std::int64_t id, std::int64_t (*docNo)(const Line&), bool* gone)
{
    Posting p(ctx.connection());
    p.writes(lines);
    bool dropped = false;
    bool found = false;
    // The order counts: line refers to the buffer that fetched fills, so docNo may be called only
    // after it, and found means something only once the lookup has passed.
    if (p.begin() && p.check(fetched(lines, id)) && p.check(exists<Doc>(docs, docKey, docNo(line), found)) && !found)
        dropped = p.check(lines.tryDeleteRecord() == files::Level::Benign ? PostResult{} : files::failedOn(lines));
    const PostResult r = p.end();
    // True only when the posting itself has ended well, so a deletion that was undone is not
    // counted.
    if (gone)
        *gone = dropped && r;
    return r;
}

// The rows of R whose key holds the document's number, deleted with it.
template <class R>
bool dropRowsOf(Posting& p, files::FileManager& file, const files::KeyRef& key, std::int64_t no)
{
    std::vector<R> rows;
    return p.check(rowsWith(file, key, files::Value(no), rows)) && p.check(deleteAll(file, rows));
}

// One document's posting: its file, the files of what goes with it and the
// totals; the document read into its buffer before `body` runs.
template <class Body>
PostResult documentPosting(data::Context& ctx, files::FileManager& docs, std::initializer_list<files::FileManager*> with,
                           std::int64_t id, Body body)
{
    Posting p(ctx.connection());
    p.writes(docs);
    for (files::FileManager* f : with)
        p.writes(*f);
    p.writes(ctx.Access.TotalInv);
    // The body runs only once the document is read, and it reports failures through the posting,
    // whose end gives the result.
    if (p.begin() && p.check(fetched(docs, id)))
        body(p);
    return p.end();
}

PostResult ended(Posting& p)
{
    return p.end();
}

} // namespace

PostResult closeInvoice(data::Context& ctx, std::int64_t id)
{
    files::FileManager& invoices = ctx.Access.Invoice;
    return documentPosting(ctx, invoices, {&ctx.Access.Description}, id, [&](Posting& p) {
        // A copy, since the buffer is changed below while the totals need the entry as it was.
        const data::Invoice inv = ctx.INV;
        RunningTotals totals(ctx);
        // An invoice marked 1 is kept through this close and marked 2; the next year's close finds
        // the 2 and deletes it like the others.
        if (inv.ReBill == 1) {
            // Kept for the next year's rebilling: it stays in the totals as it stays in the file.
            ctx.INV.ReBill = 2;
            if (p.check(invoices.tryUpdate() == files::Level::Benign ? PostResult{} : files::failedOn(invoices)))
                p.check(totals.move(invoiceEntry(inv), invoiceEntry(ctx.INV)));
            // A close-out run again after a kill must not take it for one an earlier year kept.
            const QString run = QString::fromLatin1(data::runs::CloseOut);
            // The mark is made before the posting ends, and a mark that fails takes the change to
            // 2 down with it. Otherwise a repeated run would find 2 without a mark and delete the
            // invoice.
            if (p.ok() && data::unfinishedRun(ctx.connection(), run) && !data::noteDone(ctx.connection(), run, id)) {
                invoices.note(files::Status::FileSystem);
                p.fail(invoices);
            }
            return;
        }
        if (inv.ReBill == 2 && data::wasDone(ctx.connection(), QString::fromLatin1(data::runs::CloseOut), id))
            return; // kept by this very close-out before it was killed
        if (p.check(totals.takeOut(invoiceEntry(inv))) &&
            dropRowsOf<data::Description>(p, ctx.Access.Description, data::Description::Invoice_Key, inv.InvoiceNo))
            p.check(deleteRow(invoices, id));
    });
}

PostResult closeCreditMemo(data::Context& ctx, std::int64_t id)
{
    return documentPosting(ctx, ctx.Access.Credit, {&ctx.Access.Crscription}, id, [&](Posting& p) {
        const data::Credit cre = ctx.CRE;
        // The entry and the number come from the copy, so nothing here depends on what the totals
        // or the deletions leave in the buffer.
        if (p.check(RunningTotals(ctx).takeOut(creditEntry(cre))) &&
            dropRowsOf<data::Crscription>(p, ctx.Access.Crscription, data::Crscription::CreditMemoNo_Key, cre.CreditMemoNo))
            p.check(deleteRow(ctx.Access.Credit, id));
    });
}

PostResult closePurchaseOrder(data::Context& ctx, std::int64_t id)
{
    return documentPosting(ctx, ctx.Access.PurOrder, {&ctx.Access.PurDescription, &ctx.Access.Ststrend}, id, [&](Posting& p) {
        const data::PurOrder order = ctx.PUR;
        // Lines and stock receipts both carry the order's number and go with it, so none is left
        // for the drop functions to find.
        if (p.check(RunningTotals(ctx).takeOut(orderEntry(order))) &&
            dropRowsOf<data::PurDescription>(p, ctx.Access.PurDescription, data::PurDescription::PurOrderNo_Key, order.POrderNo) &&
            dropRowsOf<data::Ststrend>(p, ctx.Access.Ststrend, data::Ststrend::PurOrderNo_Key, order.POrderNo))
            p.check(deleteRow(ctx.Access.PurOrder, id));
    });
}

PostResult closeBusinessExpense(data::Context& ctx, std::int64_t id)
{
    return documentPosting(ctx, ctx.Access.Account, {}, id, [&](Posting& p) {
        if (p.check(RunningTotals(ctx).takeOut(expenseEntry(ctx.ACC))))
            p.check(deleteRow(ctx.Access.Account, id));
    });
}

PostResult dropInvoiceLine(data::Context& ctx, std::int64_t id, bool* gone)
{
    // The buffer passed must be the one that belongs to the lines file beside it, since dropOrphan
    // fetches through the file and then reads the document number from the buffer.
    return dropOrphan<data::Description, data::Invoice>(ctx, ctx.Access.Description, ctx.DEC, ctx.Access.Invoice, data::Invoice::InvoiceNo_Key, id,
        [](const data::Description& l) { return std::int64_t(l.InvoiceNo); }, gone);
}

PostResult dropCreditMemoLine(data::Context& ctx, std::int64_t id, bool* gone)
{
    return dropOrphan<data::Crscription, data::Credit>(ctx, ctx.Access.Crscription, ctx.CRS, ctx.Access.Credit, data::Credit::CreditMemoNo_Key, id,
        [](const data::Crscription& l) { return std::int64_t(l.CreditMemoNo); }, gone);
}

PostResult dropPurchaseOrderLine(data::Context& ctx, std::int64_t id, bool* gone)
{
    return dropOrphan<data::PurDescription, data::PurOrder>(ctx, ctx.Access.PurDescription, ctx.PUD, ctx.Access.PurOrder, data::PurOrder::POrderNo_Key, id,
        [](const data::PurDescription& l) { return std::int64_t(l.PurOrderNo); }, gone);
}

PostResult dropStockReceipt(data::Context& ctx, std::int64_t id, bool* gone)
{
    return dropOrphan<data::Ststrend, data::PurOrder>(ctx, ctx.Access.Ststrend, ctx.STS, ctx.Access.PurOrder, data::PurOrder::POrderNo_Key, id,
        [](const data::Ststrend& l) { return std::int64_t(l.PORDERNO); }, gone);
}

PostResult foldCustomer(data::Context& ctx, const std::string& customerNo, std::int32_t cutoff)
{
    files::FileManager& fin = ctx.Access.Finance;
    Posting p(ctx.connection());
    p.writes(fin).writes(ctx.Access.Customer);
    if (!p.begin())
        return ended(p);
    std::vector<data::Finance> rows;
    if (!p.check(rowsWith(fin, data::Finance::CustomerNo_Key, files::Value(customerNo), rows)))
        return ended(p);
    // Dates are day numbers: with a cut-off of 80000 the opening is dated 80001.
    const std::int32_t opening = cutoff + 1;
    double carried = 0;
    // An opening of this very cut-off (a close-out run again) takes what is
    // folded: never a second opening beside it.
    std::int64_t kept = 0;
    for (const data::Finance& row : rows) {
        const bool credit = termsAre(row.DisplayPaymentTerms.str(), "CREDIT");
        const bool sameOpening = row.Date == opening && termsAre(row.DisplayPaymentTerms.str(), OpeningTerms);
        // CREDIT rows are deleted whatever their date and carry nothing; the others go when dated
        // on or before the cut-off, and later ones stay.
        if (!credit && !sameOpening && row.Date > cutoff)
            continue;
        if (!credit)
            carried += picture::cents(ledgerAmount(row));
        // The first opening found is reused; a second one of the same day is added in and deleted.
        if (sameOpening && kept == 0) {
            kept = row._id;
            continue;
        }
        if (!p.check(deleteRow(fin, row._id)))
            return ended(p);
    }
    // Reading the kept row back fills the buffer, so fields not set below keep their stored
    // values; a new opening starts from a cleared buffer.
    if (kept != 0 && !p.check(fetched(fin, kept)))
        return ended(p);
    if (kept == 0)
        fin.table().clear(ctx.FIN);
    ctx.FIN.CustomerNo = customerNo;
    // Written even when nothing was carried, so a customer without old rows gets an opening of
    // 0.00.
    ctx.FIN.AmountDue = picture::cents(carried);
    ctx.FIN.Date = opening;
    ctx.FIN.Year = picture::year(opening);
    ctx.FIN.Month = picture::month(opening);
    ctx.FIN.InitialBalance = 1;
    ctx.FIN.DisplayPaymentTerms = OpeningTerms;
    ctx.FIN.CheckInvoice = 1;
    const files::Level written = kept != 0 ? fin.tryUpdate() : fin.tryInsert();
    // The balance is recomputed last, once the old rows are gone and the opening is written, and
    // in the same posting.
    if (p.check(written == files::Level::Benign ? PostResult{} : files::failedOn(fin)))
        p.check(CustomerBalance(ctx).recompute(customerNo, CustomerBalance::FinanceMark::OpenBalance));
    return ended(p);
}

PostResult foldVendor(data::Context& ctx, const std::string& vendor, std::int32_t cutoff)
{
    files::FileManager& fin = ctx.Access.VenFin;
    files::FileManager& vendors = ctx.Access.Vendor;
    Posting p(ctx.connection());
    p.writes(fin).writes(vendors);
    if (!p.begin())
        return ended(p);
    vendors.table().clear(ctx.VEN);
    ctx.VEN.Vendor_ = vendor;
    // A vendor that cannot be read fails the posting. Its record is needed from the start, because
    // its stored name selects the rows and its name and account number go into the opening.
    if (!p.check(vendors.tryFetch(data::Vendor::Vendor_Key) == files::Level::Benign ? PostResult{} : files::failedOn(vendors)))
        return ended(p);
    std::vector<data::VenFin> rows;
    if (!p.check(rowsWith(fin, data::VenFin::Vendor_Key, files::Value(ctx.VEN.Vendor_.str()), rows)))
        return ended(p);
    const std::int32_t opening = cutoff + 1;
    double carried = 0;
    std::int64_t kept = 0;
    for (const data::VenFin& row : rows) {
        const bool sameOpening = row.Date == opening && termsAre(row.DisplayPaymentTerms.str(), OpeningTerms);
        // With a cut-off of 80000, old dues of 100.00 and -40.00 and an opening of 25.00 at 80001
        // give one opening of 85.00. A second run finds just that row to fold and writes 85.00
        // again.
        if (!sameOpening && row.Date > cutoff)
            continue;
        carried += picture::cents(row.AmountDue);
        if (sameOpening && kept == 0) {
            kept = row._id;
            continue;
        }
        if (!p.check(deleteRow(fin, row._id)))
            return ended(p);
    }
    if (kept != 0 && !p.check(fetched(fin, kept)))
        return ended(p);
    if (kept == 0)
        fin.table().clear(ctx.VEF);
    ctx.VEF.Vendor = ctx.VEN.Vendor_.str();
    ctx.VEF.AccountNo = ctx.VEN.AccountNo.str();
    ctx.VEF.AmountDue = picture::cents(carried);
    ctx.VEF.Date = opening;
    ctx.VEF.Year = picture::year(opening);
    ctx.VEF.Month = picture::month(opening);
    ctx.VEF.DisplayPaymentTerms = OpeningTerms;
    const files::Level written = kept != 0 ? fin.tryUpdate() : fin.tryInsert();
    if (!p.check(written == files::Level::Benign ? PostResult{} : files::failedOn(fin)))
        return ended(p);
    // The carried sum need not be the balance, since rows after the cut-off stay: 85.00 carried
    // and a later due of 15.00 make 100.00. The ledger is read after the opening is written, so
    // that it is counted too.
    const VendorLedger ledger = vendorLedger(ctx, ctx.VEN.Vendor_.str());
    // Without this check a read that broke off would store a partial sum as the balance.
    if (ledger.status != files::Status::Ok) {
        fin.note(ledger.status);
        p.fail(fin);
        return ended(p);
    }
    ctx.VEN.Balance = ledger.balance;
    ctx.VEN.FinancePresent = ledger.balance != 0 ? 1 : 0;
    p.check(vendors.tryUpdate() == files::Level::Benign ? PostResult{} : files::failedOn(vendors));
    return ended(p);
}

} // namespace rules::yearend
