/*
 * Builds a customer's statement from the Finance entries, and posts or removes the finance charge
 * on what was owed before the period. Posting reads the entries, runs them through
 * statementLedger, then adds the entry and raises the customer's balance inside one transaction;
 * removal takes both back in the same way. Both load their entry into the shared FIN buffer, so a
 * record held there is lost.
 */
#include "data/rules/Statement.h"

#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "data/rules/CustomerBalance.h"

namespace rules {

StatementLedger statementLedger(const std::vector<data::Finance>& entries, std::int32_t startDate, double currencyRate,
                                std::optional<std::int32_t> endDate)
{
    StatementLedger l;
    // Each entry is a copy, so the conversion below leaves the caller's amounts in their own
    // currency.
    for (data::Finance fin : entries) {
        if (fin.DisplayPaymentTerms.str() == "CREDIT" || (endDate && fin.Date.value > *endDate))
            continue;
        fin.InvoiceTotal = fin.InvoiceTotal * currencyRate;
        fin.AmountDue = fin.AmountDue * currencyRate;
        fin.AmountPaid = fin.AmountPaid * currencyRate;
        // Worked out after the conversion, so the balances are in the statement's currency too.
        const double amount = ledgerAmount(fin);
        if (fin.Date.value < startDate) {
            // Rounding at each entry keeps the balance equal to the sum of rounded steps: 10.004
            // twice gives 20.00, where rounding once at the end would give 20.01.
            l.previousBalance = picture::cents(l.previousBalance + amount);
            continue;
        }
        l.periodBalance = picture::cents(l.periodBalance + amount);
        // An "FC" entry from before the period does not set this; it goes into the previous
        // balance like other entries.
        if (fin.DisplayPaymentTerms.str() == "FC")
            l.chargeInPeriod = true;
        l.lines.push_back({fin, l.periodBalance});
    }
    return l;
}

files::Status readLedgerEntries(data::Context& ctx, std::string_view customerNo, std::vector<data::Finance>& out)
{
    out.clear();
    const decltype(data::Customer::CustomerNo) no(customerNo);
    files::View ledger(ctx.connection(), data::Finance::table(), &data::Finance::CustomerNo_Key.get());
    ledger.setRange({files::Value(no.str())});
    data::Finance row;
    files::Status st;
    while ((st = ledger.next(row)) == files::Status::Ok)
        out.push_back(row);
    // Running out of rows is how a complete read ends, so it is reported as Ok.
    return st == files::Status::RecordNotFound ? files::Status::Ok : st;
}

double financeCharge(double previousBalance, double ratePercent)
{
    // Not rounded here: 200 at 1.5 percent is 3, but 0.20 gives 0.003. postFinanceCharge rounds it
    // to cents.
    return previousBalance * ratePercent / 100;
}

FinanceChargeResult postFinanceCharge(data::Context& ctx, std::string_view customerNo, std::int32_t startDate,
                                      double ratePercent, std::int32_t today)
{
    FinanceChargeResult r;
    if (ratePercent == 0)
        return r;
    files::FileManager& fin = ctx.Access.Finance;
    // BEGIN IMMEDIATE: a statement posting at the same time waits here and
    // then sees this one's entry.
    files::Posting p(ctx.connection(), files::Posting::Reports::Silent);
    p.writes(fin).writes(ctx.Access.Customer);
    if (!p.begin()) {
        static_cast<files::PostResult&>(r) = p.end();
        return r;
    }
    std::vector<data::Finance> entries;
    if (files::Status st = readLedgerEntries(ctx, customerNo, entries); st != files::Status::Ok) {
        r.file = &fin;
        r.status = st;
        return r;
    }
    // The stored entries are in the company's currency; so is the charge.
    const StatementLedger l = statementLedger(entries, startDate, 1);
    const double charge = picture::cents(financeCharge(l.previousBalance, ratePercent));
    // The charge is tested after rounding, so a balance too small to yield a cent gets no entry.
    if (l.chargeInPeriod || l.previousBalance <= 0 || charge == 0)
        return r;

    data::Finance& f = ctx.FIN;
    fin.table().clear(f);
    f.CustomerNo = std::string(customerNo);
    f.DisplayPaymentTerms = std::string("FC");
    f.Date = today;
    f.Month = picture::month(today);
    f.Year = picture::year(today);
    f.AmountDue = charge;
    f.CreditCardAuthorizeNo = std::string("0");
    if (fin.tryInsert() != files::Level::Benign) {
        static_cast<files::PostResult&>(r) = files::failedOn(fin);
        return r;
    }
    // Taken before the buffer is cleared, as the caller needs it to remove the charge later.
    const std::int32_t recordNo = f.RECORDNO;
    fin.table().clear(f);
    const BalanceResult b = CustomerBalance(ctx).change(customerNo, charge);
    if (!b) {
        r.file = b.file;
        r.status = b.status;
        return r;
    }
    // No charge for a customer that is gone: the transaction is undone.
    if (!b.found) {
        p.refuse();
        return r;
    }
    // The result says posted only after the transaction has ended well; until then the entry and
    // the balance can still be undone.
    if (const files::PostResult e = p.end(); !e) {
        static_cast<files::PostResult&>(r) = e;
        return r;
    }
    r.posted = true;
    r.amount = charge;
    r.recordNo = recordNo;
    return r;
}

files::PostResult removeFinanceCharge(data::Context& ctx, std::int32_t recordNo)
{
    files::FileManager& fin = ctx.Access.Finance;
    files::Posting p(ctx.connection(), files::Posting::Reports::Silent);
    p.writes(fin).writes(ctx.Access.Customer);
    if (!p.begin())
        return p.end();
    data::Finance& f = ctx.FIN;
    fin.table().clear(f);
    f.RECORDNO = recordNo;
    if (fin.tryFetch(data::Finance::RecordNo_Key) != files::Level::Benign) {
        if (fin.status() != files::Status::RecordNotFound)
            return files::failedOn(fin);
        return p.end();
    }
    if (f.DisplayPaymentTerms.str() != "FC")
        return p.end();
    // Both are copied out now, because the buffer is cleared before the balance is changed.
    const std::string customerNo = f.CustomerNo.str();
    const double amount = f.AmountDue;
    if (fin.tryDeleteRecord() != files::Level::Benign)
        return files::failedOn(fin);
    fin.table().clear(f);
    // The amount comes from the stored entry, so the balance falls by what the entry says and not
    // by a charge worked out anew.
    if (const BalanceResult b = CustomerBalance(ctx).change(customerNo, -amount); !b) {
        files::PostResult e;
        e.file = b.file;
        e.status = b.status;
        return e;
    }
    return p.end();
}

} // namespace rules
