/*
 * Posts what follows from saving a credit memo, and undoes it for a cancel, a void or a delete.
 * The posting functions copy their record first, open a Posting that knows the files in
 * creditFiles, and run helpers that hand a PostResult up; the first failure ends the work. The
 * context's record buffers carry the data between steps, so a step loads its buffer before it
 * fetches, inserts, updates or deletes. The save notes how much credit reached the invoice, and
 * the inverse reads that note to take the same amount off again.
 */
#include "data/rules/CreditMemoPosting.h"

#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "data/rules/CustomerBalance.h"
#include "data/rules/DocumentKind.h"
#include "data/rules/LineReturns.h"
#include "data/rules/StockBooking.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace rules {

namespace {

// Acts on the record in the file's buffer, so the caller loads that record first. A level other
// than Benign becomes a failure that names the file.
files::PostResult deleted(files::FileManager& f)
{
    return f.tryDeleteRecord() == files::Level::Benign ? files::PostResult{} : files::failedOn(f);
}

files::PostResult written(files::FileManager& f)
{
    return f.tryUpdate() == files::Level::Benign ? files::PostResult{} : files::failedOn(f);
}

// The files a credit memo's postings reach; their buffers are walked
// through and put back, the caller keeps its own.
files::Posting& creditFiles(files::Posting& p, data::Context& ctx)
{
    // A step that loads the buffer of another file needs that file in this list, or the caller's
    // record in that buffer is lost.
    for (files::FileManager* f : {&ctx.Access.Credit, &ctx.Access.Crscription, &ctx.Access.Finance,
                                  &ctx.Access.Invoice, &ctx.Access.Customer, &ctx.Access.Stock,
                                  &ctx.Access.SerialNo, &ctx.Access.TotalInv})
        p.walks(*f);
    return p;
}

// Runs one step as a posting. The step runs only when begin succeeds; end gives the final outcome
// in either case, a failed begin included.
template <class Step> files::PostResult inPosting(data::Context& ctx, Step step)
{
    files::Posting p(ctx.connection(), files::Posting::Reports::Once);
    creditFiles(p, ctx);
    if (p.begin())
        p.check(step());
    return p.end();
}

// The invoice by its number in INV; false and no failure when it is not stored.
bool findInvoice(data::Context& ctx, files::Int32 invoiceNo, files::PostResult& r)
{
    files::FileManager& invoices = ctx.Access.Invoice;
    // Cleared before the number is looked at, so that number 0 leaves INV blank instead of holding
    // an earlier invoice.
    invoices.table().clear(ctx.INV);
    ctx.INV.InvoiceNo = invoiceNo;
    if (invoiceNo == 0)
        return false;
    if (invoices.tryFetch(data::Invoice::InvoiceNo_Key) == files::Level::Benign)
        return true;
    // Only a status other than RecordNotFound fills `r`. A caller therefore passes a fresh result
    // and tells a missing invoice from a failed read by it.
    if (invoices.status() != files::Status::RecordNotFound)
        r = files::failedOn(invoices);
    return false;
}

// What a memo's save applied to its invoice is noted beside the memo, in
// the save's transaction: the credit above what the invoice owed never went
// onto it, so its void or delete takes back only what did. Every save notes
// it, so a number used again never finds an earlier memo's note. One
// statement on the memo's note: `rows` sees each row it returns.
files::PostResult onAppliedNote(data::Context& ctx, const char* sql, files::Int32 memoNo,
                                const std::optional<double>& applied,
                                const std::function<void(sqlite3_stmt*)>& rows = {})
{
    files::Connection& conn = ctx.connection();
    if (const files::Status st = conn.ensureTable(data::Credit::table()); st != files::Status::Ok)
        return {&ctx.Access.Credit, st};
    files::Statement s = conn.prepare(files::Store::Data, sql);
    if (!s.valid())
        return {&ctx.Access.Credit, conn.lastStatus()};
    s.bindInt(1, memoNo);
    // Only the insert has a second parameter; the delete passes no amount.
    if (applied)
        s.bindReal(2, *applied);
    int rc;
    // Stepped until SQLite reports done, so the statement runs to its end even when nobody looks
    // at the rows. Another code is a failure, reported on Credit.
    while ((rc = s.step()) == SQLITE_ROW)
        if (rows)
            rows(s.get());
    if (rc != SQLITE_DONE)
        return {&ctx.Access.Credit, conn.fail(files::Store::Data, rc)};
    return {};
}

// A 0 is noted too: it tells takeCreditBack that nothing reached the invoice, where a missing note
// makes it take the whole credit.
files::PostResult noteApplied(data::Context& ctx, files::Int32 memoNo, double applied)
{
    return onAppliedNote(ctx, "INSERT OR REPLACE INTO \"_creditApplied\" (\"CreditMemoNo\", \"Applied\") VALUES (?, ?)",
                         memoNo, applied);
}

// The note of the memo, taken out as its credit is taken back; none for a
// memo saved before notes were kept.
files::PostResult takeAppliedNote(data::Context& ctx, files::Int32 memoNo, std::optional<double>& applied)
{
    // Reset first, so that a memo without a note leaves the value empty and not at some earlier
    // amount.
    applied.reset();
    return onAppliedNote(ctx, "DELETE FROM \"_creditApplied\" WHERE \"CreditMemoNo\" = ? RETURNING \"Applied\"",
                         memoNo, std::nullopt,
                         [&applied](sqlite3_stmt* row) { applied = sqlite3_column_double(row, 0); });
}

// Moves the credit onto the invoice's paid side: at most what the invoice
// owes, and `applied` says how much went.
files::PostResult applyToInvoice(data::Context& ctx, files::Int32 invoiceNo, double credit, double& applied)
{
    applied = 0;
    files::PostResult r;
    if (!findInvoice(ctx, invoiceNo, r))
        return r;
    // An overpaid invoice counts as owing 0. A credit of 100 on an invoice owing 60 applies 60:
    // AmountPaid rises by 60, AmountOwed falls by 60, and the other 40 stays off the invoice.
    applied = picture::cents(std::min(credit, std::max(0.0, double(ctx.INV.AmountOwed))));
    if (applied == 0)
        return {};
    return addToStored(ctx.Access.Invoice, {{"AmountPaid", applied}, {"AmountOwed", -applied}});
}

// Takes back what the save applied (the whole credit when no note says),
// never leaving the invoice with less than nothing paid.
files::PostResult takeFromInvoice(data::Context& ctx, files::Int32 invoiceNo, double applied)
{
    files::PostResult r;
    if (!findInvoice(ctx, invoiceNo, r))
        return r;
    // With 60 to take back but only 45 paid, 45 moves from AmountPaid to AmountOwed.
    const double amount = picture::cents(std::min(applied, std::max(0.0, double(ctx.INV.AmountPaid))));
    if (amount == 0)
        return {};
    return addToStored(ctx.Access.Invoice, {{"AmountPaid", -amount}, {"AmountOwed", amount}});
}

// Reads the lines into a vector before they are worked on, so callers can delete or insert lines
// while they loop.
files::PostResult linesOf(data::Context& ctx, files::Int32 memoNo, std::vector<data::Crscription>& lines)
{
    return rowsOf(ctx.Access.Crscription, data::Crscription::CreditMemoNo_Key, memoNo, lines);
}

// Takes the credit back: the memo's finance records go, the invoice and
// the customer get a credit to account back, the totals lose the memo.
files::PostResult takeCreditBack(data::Context& ctx, const data::Credit& cre, const Unpost& how)
{
    // The finance records and the note go whatever `how.creditBack` says; that flag decides only
    // about the invoice and the customer.
    std::vector<data::Finance> finance;
    if (files::PostResult r = rowsOf(ctx.Access.Finance, data::Finance::CreditMemoNo_Key, cre.CreditMemoNo, finance);
        !r)
        return r;
    for (const data::Finance& fin : finance) {
        ctx.FIN = fin;
        if (files::PostResult r = deleted(ctx.Access.Finance); !r)
            return r;
    }
    std::optional<double> applied;
    if (files::PostResult r = takeAppliedNote(ctx, cre.CreditMemoNo, applied); !r)
        return r;
    if (how.creditBack && creditToAccount(cre)) {
        // The invoice gives back what the note says, the customer the whole total. With 100
        // credited and 60 applied, AmountPaid falls by at most 60 while the customer's balance
        // rises by 100, which mirrors postCreditMemo.
        if (files::PostResult r = takeFromInvoice(ctx, cre.INVOICENO, applied.value_or(picture::cents(cre.TotalDue)));
            !r)
            return r;
        // A customer who is not stored is no failure: change finds no record and alters nothing.
        if (BalanceResult b = CustomerBalance(ctx).change(cre.CustomerNo.str(), picture::cents(cre.TotalDue)); !b)
            return b;
    }
    return {};
}

// The returned lines of the memo take their goods out again; the lines go unless kept.
files::PostResult takeLinesBack(data::Context& ctx, const data::Credit& cre, bool giveBack, bool keepLines)
{
    std::vector<data::Crscription> lines;
    if (files::PostResult r = linesOf(ctx, cre.CreditMemoNo, lines); !r)
        return r;
    for (const data::Crscription& line : lines) {
        // The two flags are independent: a void gives the goods back and keeps the lines, while
        // deleting a memo already void only deletes them.
        if (giveBack) {
            if (files::PostResult r = takeMemoReturnOut(ctx, line); !r)
                return r;
        }
        if (!keepLines) {
            ctx.CRS = line;
            if (files::PostResult r = deleted(ctx.Access.Crscription); !r)
                return r;
        }
    }
    return {};
}

// Runs inside the posting that unpostCreditMemo opens. A cancel is done after the lines, as a memo
// that was never saved has no credit or totals to undo; a void keeps the memo and its lines; a
// delete removes both.
files::PostResult unposted(data::Context& ctx, const data::Credit& cre, const Unpost& how)
{
    RunningTotals totals(ctx);
    switch (how.kind) {
    case Unpost::Kind::Cancel:
        return takeLinesBack(ctx, cre, true, false);
    case Unpost::Kind::Void: {
        // A second void would take the goods and the credit back twice, so it fails before
        // anything is touched.
        if (cre.VoidCreditMemo)
            return {&ctx.Access.Credit, files::Status::RecordChanged};
        files::PostResult r = takeLinesBack(ctx, cre, true, true);
        if (r)
            r = takeCreditBack(ctx, cre, how);
        if (!r)
            return r;
        // Marked in a copy, because totals.move needs both the entry of the memo as it was and
        // that of the voided one.
        data::Credit voided = cre;
        markVoided(creditMemoKind(), voided, how.today);
        ctx.CRE = voided;
        if (r = written(ctx.Access.Credit); !r)
            return r;
        return totals.move(creditEntry(cre), creditEntry(voided));
    }
    case Unpost::Kind::Delete:
        break;
    }
    // A void memo took its returns and its credit back when it was voided.
    const bool live = !cre.VoidCreditMemo;
    // The lines are deleted either way; `live` and `how.returnStock` together decide only whether
    // their goods leave the stock.
    files::PostResult r = takeLinesBack(ctx, cre, live && how.returnStock, false);
    if (r && live)
        r = takeCreditBack(ctx, cre, how);
    if (!r)
        return r;
    ctx.CRE = cre;
    if (r = deleted(ctx.Access.Credit); !r)
        return r;
    return totals.takeOut(creditEntry(cre));
}

// Puts `quantity` of the item into stock; a first return also lowers the
// item's back order (when `backOrder`) and frees the serial numbers.
files::PostResult intoStock(data::Context& ctx, const std::string& stockNo, double quantity, bool backOrder)
{
    files::FileManager& stock = ctx.Access.Stock;
    stock.table().clear(ctx.STO);
    ctx.STO.StockNo = stockNo;
    // A missing stock number, or one that is not in the stock file, leaves no stock to move and
    // gives a good result. So does an item that is not tracked.
    if (stockNo.empty())
        return {};
    if (stock.tryFetch(data::Stock::StockNo_Key) != files::Level::Benign)
        return stock.status() == files::Status::RecordNotFound ? files::PostResult{} : files::failedOn(stock);
    if (!StockBooking::tracked(ctx.STO, ctx.SET))
        return {};
    std::vector<std::pair<std::string, double>> change{{"AmountInStock", quantity}};
    const double onOrder = ctx.STO.AmountBackOrdered;
    // Lowers the back order by no more than is on it: a return of 5 against a back order of 3 adds
    // 5 to stock and takes 3 off the order, a return of 2 takes off 2.
    if (backOrder && onOrder != 0)
        change.emplace_back("AmountBackOrdered", -std::min(quantity, onOrder));
    return addToStored(stock, change);
}

// The serial numbers of a line free again, as an invoice line lists them.
files::PostResult freeSerials(data::Context& ctx, const std::string& stockNo, const std::string& serialNo,
                              const std::string& description)
{
    if (serialNo.empty())
        return {};
    // A temporary invoice line carries the three values, since StockBooking takes the serial
    // numbers from a Description.
    data::Description dec;
    dec.StockNo = stockNo;
    dec.SERIALNO = serialNo;
    dec.DESCRIPTION = description;
    return StockBooking(ctx).freeSerials(dec);
}

} // namespace

// Compared exactly: a text other than CashCredit, a blank one too, counts as credit to the
// account.
bool creditToAccount(const data::Credit& cre)
{
    return cre.DISPLAYPAYMENTTERMS.str() != CashCredit;
}

void fillCreditFinance(data::Finance& fin, const data::Credit& cre, const std::string& salesman)
{
    // A credit of 50 to the account gives AmountPaid 50 and AmountDue -50, the same -50 that
    // postCreditMemo adds to the customer's balance, so CustomerBalance::recompute arrives at the
    // same figure. A cash credit has AmountDue 0 and leaves the balance alone.
    const double credit = picture::cents(cre.TotalDue);
    fin.Date = cre.Date;
    fin.Month = picture::month(cre.Date);
    fin.Year = picture::year(cre.Date);
    fin.CreditMemoNo = cre.CreditMemoNo;
    fin.InvoiceNo = cre.INVOICENO;
    fin.CustomerNo = cre.CustomerNo;
    fin.Salesman = salesman.substr(0, 15);
    fin.DisplayPaymentTerms = creditToAccount(cre) ? std::string() : std::string(CashCredit);
    fin.AmountPaid = credit;
    fin.AmountDue = creditToAccount(cre) ? -credit : 0.0;
}

QString goneInvoiceText(files::Int32 invoiceNo)
{
    return QStringLiteral("Invoice %1 was deleted by another station.|The credit memo was not saved; "
                          "take the invoice number out or name another invoice.")
        .arg(invoiceNo);
}

// The invoice is checked before the first write; then come the finance record, the invoice, the
// customer, the note and the totals. A failure at one of these steps is handed to the posting and
// leaves through p.end(), which gives the caller its result.
files::PostResult postCreditMemo(data::Context& ctx, const std::string& salesman, files::Int32* goneInvoice)
{
    const data::Credit cre = ctx.CRE;
    files::Posting p(ctx.connection(), files::Posting::Reports::Silent);
    creditFiles(p, ctx);
    if (!p.begin())
        return p.end();
    // Read inside the save's transaction: no station can delete it between this look and the commit.
    if (cre.INVOICENO != 0) {
        files::PostResult r;
        if (!findInvoice(ctx, cre.INVOICENO, r)) {
            // A good `r` here means the number is simply not stored. Only then is `goneInvoice`
            // set, so a caller can tell this from a read that failed; the failure is made by hand
            // because findInvoice reports none.
            if (r) {
                if (goneInvoice)
                    *goneInvoice = cre.INVOICENO;
                r = files::PostResult{&ctx.Access.Invoice, files::Status::RecordNotFound};
            }
            p.fail(r);
            return p.end();
        }
    }
    files::FileManager& finance = ctx.Access.Finance;
    finance.table().clear(ctx.FIN);
    fillCreditFinance(ctx.FIN, cre, salesman);
    if (finance.tryInsert() != files::Level::Benign) {
        p.fail(finance);
        return p.end();
    }
    double applied = 0;
    if (creditToAccount(cre)) {
        // A memo without an invoice number applies nothing and leaves `applied` at 0, yet the
        // customer's balance still falls by the whole credit.
        if (!p.check(applyToInvoice(ctx, cre.INVOICENO, picture::cents(cre.TotalDue), applied)))
            return p.end();
        if (!p.check(CustomerBalance(ctx).change(cre.CustomerNo.str(), -picture::cents(cre.TotalDue))))
            return p.end();
    }
    if (!p.check(noteApplied(ctx, cre.CreditMemoNo, applied)))
        return p.end();
    p.check(RunningTotals(ctx).add(creditEntry(cre)));
    return p.end();
}

files::PostResult unpostCreditMemo(data::Context& ctx, const data::Credit& cre, const Unpost& how)
{
    // Copied because `cre` may be the context's own CRE, which the void and delete paths
    // overwrite.
    const data::Credit stored = cre;
    return inPosting(ctx, [&] { return unposted(ctx, stored, how); });
}

files::PostResult removeCreditLine(data::Context& ctx, const data::Crscription& line)
{
    const data::Crscription stored = line;
    // The goods come out first, then CRS is loaded for the delete. Both belong to one posting, so
    // a failed delete does not leave the stock lowered.
    return inPosting(ctx, [&] {
        files::PostResult r = takeMemoReturnOut(ctx, stored);
        if (!r)
            return r;
        ctx.CRS = stored;
        return deleted(ctx.Access.Crscription);
    });
}

files::PostResult returnCreditLine(data::Context& ctx, data::Crscription& line, double returned)
{
    const bool first = !line.ADDITEMTOSTOCK;
    // A line of 5 with 3 already returned moves 2; cut down to 2 it moves -1, which takes one out
    // again. On a first return the whole quantity moves and `returned` is ignored.
    const double change = line.QUANTITY - (first ? 0.0 : returned);
    const data::Crscription now = line;
    files::PostResult r = inPosting(ctx, [&]() -> files::PostResult {
        if (!now.AUCTIONITEM) {
            if (files::PostResult s = intoStock(ctx, now.STOCKNO.str(), change, first); !s)
                return s;
            return first ? freeSerials(ctx, now.STOCKNO.str(), now.SERIALNO.str(), std::string()) : files::PostResult{};
        }
        // An auction item is looked up here and not through intoStock, because intoStock passes
        // over a missing stock record and this one has to be created again.
        files::FileManager& stock = ctx.Access.Stock;
        stock.table().clear(ctx.STO);
        ctx.STO.StockNo = now.STOCKNO;
        if (now.STOCKNO.empty())
            return {};
        if (stock.tryFetch(data::Stock::StockNo_Key) == files::Level::Benign)
            return StockBooking::tracked(ctx.STO, ctx.SET) ? addToStored(stock, {{"AmountInStock", change}})
                                                           : files::PostResult{};
        if (stock.status() != files::Status::RecordNotFound)
            return files::failedOn(stock);
        // With no stock record to ask whether the item is tracked, the company's setting alone
        // decides.
        if (ctx.SET.DONOTTRACKSTOCK)
            return {};
        // A sold-out auction item comes back from its line, as from an invoice line.
        data::Description dec;
        dec.StockNo = now.STOCKNO;
        dec.DESCRIPTION = now.DESCRIPTION.str();
        dec.CATAGORY = now.CATAGORY;
        dec.Date = now.DATE;
        dec.PACKAGESIZE = now.PACKAGESIZE;
        dec.QUANTITY = now.QUANTITY;
        dec.COST = now.COST;
        dec.PRICE1 = now.PRICE;
        dec.TAXABLE = now.TAXABLE;
        dec.GSTTAXABLE = now.GSTTAXABLE;
        dec.AUCTIONITEM = now.AUCTIONITEM;
        dec.COMMENTS = now.COMMENTS.str();
        return StockBooking(ctx).recreateAuctionItem(dec);
    });
    // Marked only after the posting has ended well: a return that failed leaves the line unmarked,
    // so the next try still counts as a first return.
    if (r)
        line.ADDITEMTOSTOCK = 1;
    return r;
}

files::Int32 memoCrediting(data::Context& ctx, files::Int32 invoiceNo, files::Int32 self)
{
    std::vector<data::Credit> memos;
    if (invoiceNo == 0 || !rowsOf(ctx.Access.Credit, data::Credit::Invoice_Key, invoiceNo, memos))
        return 0;
    // Void memos and drafts do not count, and neither does the memo itself, so it can take the
    // same invoice over again.
    for (const data::Credit& cre : memos)
        if (cre.CreditMemoNo != self && !cre.VoidCreditMemo && !cre._draft)
            return cre.CreditMemoNo;
    return 0;
}

void takeOverHeader(data::Credit& cre, const data::Invoice& inv, bool whole)
{
    cre.CustomerNo = inv.CustomerNo;
    cre.LName = inv.LName;
    cre.FName = inv.FName;
    cre.CUSTOMER = inv.CUSTOMER;
    cre.SalesmanNo = inv.SalesmanNo;
    cre.PONUMBER = inv.POnumber;
    cre.CUSTOMERDISCOUNT = inv.CUSTOMERDISCOUNT;
    cre.TOTALDISCOUNT = inv.TOTALDISCOUNT;
    cre.LINEITEMDISCOUNT = inv.LINEITEMDISCOUNT;
    cre.TAXRATE = inv.TAXRATE;
    cre.COUNTYTAXRATE = inv.COUNTYTAXRATE;
    cre.CITYTAXRATE = inv.CITYTAXRATE;
    cre.GSTTAXRATE = inv.GSTTAXRATE;
    // A header-only take-over leaves the memo's own tax amounts, shipping, labor, cost and
    // currency in place.
    if (whole) {
        cre.USEDISCOUNTPERCENT = inv.USEPERCENTDISCOUNT;
        cre.SHIPPING = inv.SHIPPING;
        cre.LABOR = inv.LABOR;
        cre.LABORRATE = inv.LABORRATE;
        cre.COST = inv.COST;
        cre.DISPLAYCURRENCYTYPE = inv.DISPLAYCURRENCYTYPE;
        cre.CURRENCYRATE = inv.CURRENCYRATE;
        cre.CURRENCYLOCATION = inv.CURRENCYLOCATION;
        cre.TAX = inv.Tax;
        cre.COUNTYTAX = inv.COUNTYTAX;
        cre.CITYTAX = inv.CITYTAX;
        cre.GST = inv.GST;
    }
}

TakeOverResult takeOverInvoice(data::Context& ctx, const TakeOver& how)
{
    TakeOverResult out;
    const data::Invoice inv = ctx.INV;
    // The refusal comes before the posting, so the memo, its lines and the stock stay as they are.
    // A header-only take-over is not checked.
    if (how.whole) {
        out.creditedBy = memoCrediting(ctx, inv.InvoiceNo, ctx.CRE.CreditMemoNo);
        if (out.creditedBy != 0)
            return out;
    }
    out.owing = inv.AmountOwed != 0;
    // The header is built in a copy that reaches CRE only after the posting has ended well, so a
    // failure leaves the memo's header as it was.
    data::Credit cre = ctx.CRE;
    cre.INVOICENO = inv.InvoiceNo;
    takeOverHeader(cre, inv, how.whole);
    std::vector<files::Int32> lines;
    const files::PostResult r = inPosting(ctx, [&]() -> files::PostResult {
        // What the previous take-over wrote goes first, with its returns.
        std::vector<data::Crscription> present;
        if (files::PostResult s = linesOf(ctx, cre.CreditMemoNo, present); !s)
            return s;
        // Lines not listed in `how.previous` stay. A listed number that is no longer among the
        // memo's lines is passed over.
        for (const data::Crscription& line : present) {
            if (std::find(how.previous.begin(), how.previous.end(), line.RECORDNO) == how.previous.end())
                continue;
            if (files::PostResult s = takeMemoReturnOut(ctx, line); !s)
                return s;
            ctx.CRS = line;
            if (files::PostResult s = deleted(ctx.Access.Crscription); !s)
                return s;
        }
        if (!how.whole)
            return {};
        std::vector<data::Description> invoiceLines;
        if (files::PostResult s =
                rowsOf(ctx.Access.Description, data::Description::Invoice_Key, inv.InvoiceNo, invoiceLines);
            !s)
            return s;
        const data::SetUp& set = ctx.SET;
        files::FileManager& crs = ctx.Access.Crscription;
        for (const data::Description& dec : invoiceLines) {
            crs.table().clear(ctx.CRS);
            data::Crscription& line = ctx.CRS;
            line.CreditMemoNo = cre.CreditMemoNo;
            line.LABORBUTTON = dec.LABORBUTTON;
            line.CATAGORY = dec.CATAGORY;
            line.PONUMBER = dec.PONUMBER;
            line.PACKAGESIZE = dec.PACKAGESIZE;
            line.DESCRIPTION = dec.DESCRIPTION.str();
            line.QUANTITY = dec.QUANTITY;
            line.COST = dec.COST;
            line.AMOUNTCOST = dec.AMOUNTCOST;
            line.PRICE = dec.PRICE;
            line.AMOUNT = dec.AMOUNT;
            line.DISCOUNTAMOUNT = dec.DISCOUNTAMOUNT;
            line.LINEITEMDISCOUNT = dec.LINEITEMDISCOUNT;
            line.TAX = dec.TAX;
            line.COUNTYTAX = dec.COUNTYTAX;
            line.CITYTAX = dec.CITYTAX;
            line.GST = dec.GST;
            line.TAXABLE = dec.TAXABLE;
            line.GSTTAXABLE = dec.GSTTAXABLE;
            line.STOCKNO = dec.StockNo;
            line.SERIALNO = dec.SERIALNO;
            line.DATE = cre.Date;
            // Marked as returned because intoStock below moves the goods in the same posting. A
            // later returnCreditLine then moves only a difference.
            line.ADDITEMTOSTOCK = 1;
            if (set.ALWAYSRESTOCKFEE) {
                // The fee is worked out from AMOUNT, so that field has to be set by now. For an
                // amount of 80, a fee of 15 gives 12 as a percentage and 15 as a flat sum.
                line.RESTOCKINGCHECK = 1;
                line.RESTOCKINGFEE = set.RESTOCKINGFEE;
                line.RESTOCKINGAMOUNT = set.USERESTOCKINGPERCENT ? line.AMOUNT * set.RESTOCKINGFEE / 100
                                                                 : double(set.RESTOCKINGFEE);
            }
            if (crs.tryInsert() != files::Level::Benign)
                return files::failedOn(crs);
            // Read after the insert, because the cleared record gets its number there.
            lines.push_back(ctx.CRS.RECORDNO);
            // Only an invoice line with BackOrder set lowers the item's back order.
            if (files::PostResult s = intoStock(ctx, dec.StockNo.str(), dec.QUANTITY, dec.BackOrder != 0); !s)
                return s;
            // The serial numbers of a "- See Description -" line are those its description lists.
            if (files::PostResult s = freeSerials(ctx, dec.StockNo.str(), dec.SERIALNO.str(), dec.DESCRIPTION.str());
                !s)
                return s;
        }
        return {};
    });
    // Assigns just the PostResult part, so `creditedBy` and `owing` keep what was set above.
    static_cast<files::PostResult&>(out) = r;
    if (r) {
        ctx.CRE = cre;
        out.lines = std::move(lines);
    }
    return out;
}

files::PostResult copyCreditLines(data::Context& ctx, files::Int32 from, std::vector<files::Int32>* written)
{
    const data::Credit cre = ctx.CRE;
    std::vector<files::Int32> numbers;
    files::PostResult r = inPosting(ctx, [&]() -> files::PostResult {
        // The source lines are all read before the first insert, so a memo copied onto itself does
        // not run into its own new lines.
        std::vector<data::Crscription> source;
        if (files::PostResult s = linesOf(ctx, from, source); !s)
            return s;
        files::FileManager& crs = ctx.Access.Crscription;
        for (const data::Crscription& line : source) {
            ctx.CRS = line;
            // The copy is a record of its own and must not carry over the source line's _id and
            // _rowver.
            ctx.CRS._id = 0;
            ctx.CRS._rowver = 0;
            // Numbered after the highest record and after the memo's last line.
            ctx.CRS.RECORDNO = 0;
            ctx.CRS.ItemNo = 0;
            ctx.CRS.CreditMemoNo = cre.CreditMemoNo;
            ctx.CRS.DATE = cre.Date;
            // The copy put nothing back into stock.
            ctx.CRS.ADDITEMTOSTOCK = 0;
            if (crs.tryInsert() != files::Level::Benign)
                return files::failedOn(crs);
            numbers.push_back(ctx.CRS.RECORDNO);
        }
        return {};
    });
    // After a failure `written` is left untouched, since the numbers gathered belong to lines that
    // were not kept.
    if (r && written)
        *written = std::move(numbers);
    return r;
}

} // namespace rules
