/*
 * Takes a stored invoice or quote out of the books, by deleting it or by marking it void. remove
 * and voidInvoice both go through run, which opens the files and a transaction, fetches the
 * invoice and hands a copy to removeInvoice or voidStored. These undo, as far as each applies, the
 * lines and their stock, the credit memos, the finance records, the invoice itself, the customer's
 * balance and the running totals. The steps share the record buffers in ctx_, so each loads the
 * buffer it needs before it writes. The first failure ends the chain.
 */
#include "shared/rules/InvoiceRemoval.h"

#include "platform/files/View.h"
#include "platform/picture/Picture.h"
#include "shared/rules/CustomerBalance.h"
#include "shared/rules/StockBooking.h"

#include <string>
#include <vector>

namespace rules {

namespace {

constexpr std::string_view CreditTerms = "CREDIT";

// The whole range is read into a vector first, so the loops over it can delete or change those
// rows as they go.
template <class R> std::vector<R> rowsOf(data::Context& ctx, const files::KeyRef& key, files::Int32 no)
{
    return files::readRange<R>(ctx.connection(), key.get(), {files::Value(std::int64_t(no))});
}

// Deletes the record now in the file's buffer, so the caller has to fill that buffer first.
PostResult deleted(files::FileManager& f)
{
    return f.tryDeleteRecord() == files::Level::Benign ? PostResult{} : failedOn(f);
}

} // namespace

InvoiceRemoval::InvoiceRemoval(data::Context& ctx) : ctx_(ctx) {}

PostResult InvoiceRemoval::remove(files::Int32 invoiceNo, bool returnStock)
{
    return run(invoiceNo, Action::Delete, returnStock, {}, {});
}

PostResult InvoiceRemoval::voidInvoice(files::Int32 invoiceNo, std::string_view voidedBy, files::Date today)
{
    return run(invoiceNo, Action::Void, false, voidedBy, today);
}

PostResult InvoiceRemoval::run(files::Int32 invoiceNo, Action action, bool returnStock, std::string_view voidedBy,
                               files::Date today)
{
    const KeptBuffers kept(ctx_.INV, ctx_.DEC, ctx_.FIN, ctx_.STO, ctx_.SEN, ctx_.CRE, ctx_.CRS, ctx_.CUS, ctx_.TOT);
    files::FileManager& invoices = ctx_.Access.Invoice;
    PostResult out;
    {
        // tx is declared after the file uses and is therefore destroyed before them: the
        // transaction ends while the files are still in use.
        FileInUse inv(invoices), dec(ctx_.Access.Description), fin(ctx_.Access.Finance), cre(ctx_.Access.Credit),
            crs(ctx_.Access.Crscription), sto(ctx_.Access.Stock);
        const std::pair<const FileInUse*, files::FileManager*> used[] = {
            {&inv, &invoices},           {&dec, &ctx_.Access.Description}, {&fin, &ctx_.Access.Finance},
            {&cre, &ctx_.Access.Credit}, {&crs, &ctx_.Access.Crscription}, {&sto, &ctx_.Access.Stock}};
        // out is tested before each file, so the first one that failed to open is the one
        // reported. The steps below are skipped by the same test.
        for (const auto& [use, file] : used)
            if (out && !use->ok())
                out = failedOn(*file);
        files::Transaction tx(ctx_.connection());
        if (out && !tx.ok())
            out = {&invoices, tx.status()};
        if (out) {
            invoices.table().clear(ctx_.INV);
            ctx_.INV.InvoiceNo = invoiceNo;
            if (invoices.tryFetch(data::Invoice::InvoiceNo_Key) != files::Level::Benign)
                out = failedOn(invoices);
        }
        if (out) {
            // A copy, because the steps write to ctx_.INV. With a reference to it, voidStored
            // would see the old and the new invoice as the same record when it moves the totals.
            const data::Invoice stored = ctx_.INV;
            out = action == Action::Delete ? removeInvoice(stored, returnStock) : voidStored(stored, voidedBy, today);
        }
        // The commit's status becomes the result, so a commit that fails is reported like a
        // refused write.
        if (out && (out.status = tx.commit()) != files::Status::Ok)
            out.file = &invoices;
    }
    // Rolled back by now: the message may be shown.
    if (!out && out.file)
        out.file->report(out.status);
    return out;
}

PostResult InvoiceRemoval::removeInvoice(const data::Invoice& inv, bool returnStock)
{
    // Quotes and void invoices have no postings to take back here: their lines are deleted without
    // touching stock, and memos, finance and balance are left alone.
    const bool invoice = !inv.Quotes && !inv.VoidInvoice;
    PostResult r = returnLines(inv, invoice && returnStock, false);
    if (r && invoice)
        r = removeCreditMemos(inv.InvoiceNo);
    if (r && invoice)
        r = removeFinance(inv.InvoiceNo, false);
    if (!r)
        return r;
    // The buffer is loaded again from the copy, so that the delete acts on this invoice whatever
    // the earlier steps left there.
    ctx_.INV = inv;
    if (r = deleted(ctx_.Access.Invoice); !r)
        return r;
    if (invoice) {
        // A blank customer number is passed over.
        if (BalanceResult b = CustomerBalance(ctx_).recompute(inv.CustomerNo.str()); !b)
            return b;
    }
    // After the delete, so that the counts leave it out; a void invoice only refreshes them.
    return RunningTotals(ctx_).takeOut(invoiceEntry(inv));
}

PostResult InvoiceRemoval::voidStored(const data::Invoice& inv, std::string_view voidedBy, files::Date today)
{
    // Another station voided it, or it is a quote again: there is nothing to take back.
    if (inv.VoidInvoice || inv.Quotes)
        return {&ctx_.Access.Invoice, files::Status::RecordChanged};
    PostResult r = returnLines(inv, true, true);
    if (r)
        r = removeCreditMemos(inv.InvoiceNo);
    if (r)
        r = removeFinance(inv.InvoiceNo, true);
    if (!r)
        return r;
    // The stored and the voided form are both kept, since the running totals move from one to the
    // other.
    data::Invoice voided = inv;
    voided.VoidInvoice = 1;
    voided.VOIDDATE = today;
    voided.VOIDSALESMAN = std::string(voidedBy);
    ctx_.INV = voided;
    if (ctx_.Access.Invoice.tryUpdate() != files::Level::Benign)
        return failedOn(ctx_.Access.Invoice);
    if (BalanceResult b = CustomerBalance(ctx_).recompute(inv.CustomerNo.str()); !b)
        return b;
    return RunningTotals(ctx_).move(invoiceEntry(inv), invoiceEntry(voided));
}

// The two flags are independent: a void gives back and keeps the lines, a quote's delete does
// neither.
PostResult InvoiceRemoval::returnLines(const data::Invoice& inv, bool giveBack, bool keepLines)
{
    StockBooking booking(ctx_);
    for (const data::Description& line :
         rowsOf<data::Description>(ctx_, data::Description::Invoice_Key, inv.InvoiceNo)) {
        if (giveBack) {
            // The stock is given back first, because clearBackOrderMark reads the item again and
            // judges it by the back orders that remain.
            if (const StockResult s = booking.returnLine(line, inv); !s)
                return s;
            if (PostResult r = clearBackOrderMark(line); !r)
                return r;
        }
        if (!keepLines) {
            ctx_.DEC = line;
            if (PostResult r = deleted(ctx_.Access.Description); !r)
                return r;
        }
    }
    return {};
}

PostResult InvoiceRemoval::clearBackOrderMark(const data::Description& line)
{
    if (line.AMOUNTBACKORDERED <= 0 || line.LABORBUTTON || line.StockNo.empty())
        return {};
    files::FileManager& stock = ctx_.Access.Stock;
    data::Stock& sto = ctx_.STO;
    stock.table().clear(sto);
    sto.StockNo = line.StockNo;
    // An item that is no longer in the stock file has no mark to clear, so this does not stop the
    // removal; other errors do.
    if (stock.tryFetch(data::Stock::StockNo_Key) != files::Level::Benign)
        return stock.status() == files::Status::RecordNotFound ? PostResult{} : failedOn(stock);
    // The item has no back orders left once the line's are given back.
    if (!StockBooking::tracked(sto, ctx_.SET) || !sto.BackOrdered || sto.AmountBackOrdered > 0)
        return {};
    sto.BackOrdered = 0;
    sto.BackOrderDate = 0;
    return stock.tryUpdate() == files::Level::Benign ? PostResult{} : failedOn(stock);
}

PostResult InvoiceRemoval::removeCreditMemos(files::Int32 invoiceNo)
{
    RunningTotals totals(ctx_);
    for (const data::Credit& cre : rowsOf<data::Credit>(ctx_, data::Credit::Invoice_Key, invoiceNo)) {
        for (const data::Crscription& line :
             rowsOf<data::Crscription>(ctx_, data::Crscription::CreditMemoNo_Key, cre.CreditMemoNo)) {
            // A void memo took its returns back when it was voided.
            if (!cre.VoidCreditMemo) {
                if (PostResult r = takeBackReturn(line); !r)
                    return r;
            }
            ctx_.CRS = line;
            if (PostResult r = deleted(ctx_.Access.Crscription); !r)
                return r;
        }
        // The memo's own finance records go by its number, before removeFinance reads what is left
        // under the invoice.
        for (const data::Finance& fin : rowsOf<data::Finance>(ctx_, data::Finance::CreditMemoNo_Key, cre.CreditMemoNo))
            if (PostResult r = deleteFinance(fin); !r)
                return r;
        ctx_.CRE = cre;
        if (PostResult r = deleted(ctx_.Access.Credit); !r)
            return r;
        if (PostResult r = totals.takeOut(creditEntry(cre)); !r)
            return r;
    }
    return {};
}

PostResult InvoiceRemoval::takeBackReturn(const data::Crscription& line)
{
    if (!line.ADDITEMTOSTOCK || line.STOCKNO.empty())
        return {};
    files::FileManager& stock = ctx_.Access.Stock;
    stock.table().clear(ctx_.STO);
    ctx_.STO.StockNo = line.STOCKNO;
    if (stock.tryFetch(data::Stock::StockNo_Key) != files::Level::Benign)
        return stock.status() == files::Status::RecordNotFound ? PostResult{} : failedOn(stock);
    if (!StockBooking::tracked(ctx_.STO, ctx_.SET))
        return {};
    // The memo had put the returned quantity into stock, so it is subtracted: with 10 in stock and
    // a return of 3, 7 remain.
    return addToStored(stock, {{"AmountInStock", -double(line.QUANTITY)}});
}

// Without keepPayments every finance record of the invoice is deleted. With it, the "CREDIT" and
// credit memo records still go, the records after the charge stay as payments, and the charge is
// deleted only if nothing was paid on it.
PostResult InvoiceRemoval::removeFinance(files::Int32 invoiceNo, bool keepPayments)
{
    // Depends on the rows arriving in key order, since the charge is told from later payments only
    // by coming first.
    bool chargeSeen = false;
    for (const data::Finance& fin : rowsOf<data::Finance>(ctx_, data::Finance::InvoiceNo_Key, invoiceNo)) {
        const bool credit = fin.DisplayPaymentTerms.str() == CreditTerms;
        const bool memo = fin.CreditMemoNo != 0;
        // The charge is the invoice's first record that is not its "CREDIT" record.
        const bool charge = !credit && !memo && !chargeSeen;
        chargeSeen = chargeSeen || charge;
        if (keepPayments && !credit && !memo) {
            if (!charge)
                continue;
            if (fin.AmountPaid != 0) {
                // The charge that took the first payment stays as that payment alone.
                ctx_.FIN = fin;
                // A charge of 100 with 40 paid becomes a total of 0 and an amount due of -40, so
                // the 40 stays as the customer's credit.
                ctx_.FIN.InvoiceTotal = 0;
                ctx_.FIN.AmountDue = picture::round(-fin.AmountPaid, 2);
                ctx_.FIN.CheckInvoice = 0;
                if (ctx_.Access.Finance.tryUpdate() != files::Level::Benign)
                    return failedOn(ctx_.Access.Finance);
                continue;
            }
        }
        if (PostResult r = deleteFinance(fin); !r)
            return r;
    }
    return {};
}

PostResult InvoiceRemoval::deleteFinance(const data::Finance& fin)
{
    ctx_.FIN = fin;
    return deleted(ctx_.Access.Finance);
}

} // namespace rules
