/*
 * Keeps a customer's balance and credit left in step with the invoices and finance records. The
 * free functions turn a document or a record into an amount; the class adds such amounts to the
 * stored customer, or sums the ledger anew in recompute. Both ways start with fetch, which loads
 * CUS, and finish with settle, which rounds the balance, refreshes the credit left and writes the
 * record. move and changeLedger wrap several calls of change in an outer posting, so that these
 * succeed or fail together.
 */
#include "data/rules/CustomerBalance.h"

#include <algorithm>

#include "platform/files/View.h"
#include "platform/picture/Picture.h"

#include <QString>

#include <string>

namespace rules {

namespace {

void fail(BalanceResult& r, const files::PostResult& p)
{
    r.file = p.file;
    r.status = p.status;
}

} // namespace

double creditLeft(double limit, double balance)
{
    // A limit of 1000 with a balance of 300 leaves 700. A balance of -50 would leave 1050 and is
    // cut to 1000; one of 1200 leaves -200.
    const double left = picture::cents(limit - balance);
    return left > limit ? limit : left;
}

bool overCreditLimit(double limit, double creditLeft)
{
    // A limit of 0 means no limit. With a limit, exactly 0 left already counts as over.
    return limit > 0 && creditLeft <= 0;
}

double invoiceShare(const data::Invoice& inv)
{
    if (inv.Quotes || inv.VoidInvoice)
        return 0;
    // Customer credit used on the invoice is added to what is still owed: 70 owed and 30 used give
    // 100.
    return picture::cents(inv.AmountOwed + (inv.USECUSTOMERCREDIT ? inv.AMOUNTCUSTOMERCREDIT : 0));
}

CreditApplied creditApplied(const data::Invoice& inv)
{
    if (!inv.USECUSTOMERCREDIT)
        return {};
    // A total of 80 against a credit of 100 applies 80; a total of 120 applies 100.
    const double applied =
        picture::cents(inv.TotalDue <= inv.AMOUNTCUSTOMERCREDIT ? inv.TotalDue : inv.AMOUNTCUSTOMERCREDIT);
    return {-applied, applied};
}

double ledgerAmount(const data::Finance& fin)
{
    const std::string& terms = fin.DisplayPaymentTerms.str();
    if (terms == "CREDIT")
        return 0;
    const bool document = fin.InvoiceNo != 0 || fin.CreditMemoNo != 0;
    const QString kind = QString::fromStdString(terms);
    const bool charge = kind.compare("FC", Qt::CaseInsensitive) == 0 || kind.compare("INIBAL", Qt::CaseInsensitive) == 0;
    // A record that names an invoice or a memo, or is of kind FC or INIBAL, counts with its own
    // sign. Others are turned round: an AmountDue of 40 lowers the balance by 40.
    return document || charge ? fin.AmountDue : -fin.AmountDue;
}

bool emptyOpening(const data::Finance& fin)
{
    const bool opening = fin.InitialBalance != 0 ||
                         fin.DisplayPaymentTerms.qstr().compare(QStringLiteral("INIBAL"), Qt::CaseInsensitive) == 0;
    return opening && picture::cents(fin.AmountDue) == 0 && picture::cents(fin.AmountPaid) == 0;
}

CustomerBalance::CustomerBalance(data::Context& ctx) : ctx_(ctx) {}

bool CustomerBalance::fetch(std::string_view customerNo, BalanceResult& r)
{
    files::FileManager& cus = ctx_.Access.Customer;
    // Put into the field's own type first, so the test for blank sees the number as the record
    // would hold it. Blank and unknown numbers return false without a failure.
    const decltype(data::Customer::CustomerNo) no(customerNo);
    if (no.str().empty())
        return false;
    ctx_.CUS = data::Customer{};
    ctx_.CUS.CustomerNo = no;
    if (cus.tryFetch(data::Customer::CustomerNo_Key) == files::Level::Benign)
        return r.found = true;
    if (cus.status() != files::Status::RecordNotFound)
        fail(r, files::failedOn(cus));
    return false;
}

void CustomerBalance::settle(BalanceResult& r, Marks marks, bool haveUpdate)
{
    // Needs the customer in CUS, as fetch leaves it. The record is written only when a field here
    // changes or `haveUpdate` says the caller has changed one already.
    data::Customer& c = ctx_.CUS;
    bool write = haveUpdate;
    auto set = [&write](auto& field, auto value) {
        if (field != value) {
            field = value;
            write = true;
        }
    };
    // The addition is relative; the stored figure is kept to the cent.
    set(c.Balance, picture::cents(c.Balance));
    if (c.CreditLimit != 0)
        set(c.CreditLeft, creditLeft(c.CreditLimit, c.Balance));
    if (marks == Marks::Invoiced) {
        set(c.FinancePresent, files::UInt8(1));
        set(c.InventoryPresent, files::UInt8(1));
    }
    if (write && ctx_.Access.Customer.tryUpdate() != files::Level::Benign)
        return fail(r, files::failedOn(ctx_.Access.Customer));
    r.overLimit = overCreditLimit(c.CreditLimit, c.CreditLeft);
}

namespace {
// Ends the posting with the outcome of its work: a failure rolls it back.
BalanceResult ended(files::Posting& p, BalanceResult r)
{
    if (!r)
        p.fail(r);
    // A failure already in `r` is kept over one from end, so the caller sees the first cause.
    if (const files::PostResult e = p.end(); !e && r)
        fail(r, e);
    return r;
}
} // namespace

BalanceResult CustomerBalance::change(std::string_view customerNo, double amount, Marks marks)
{
    BalanceResult r;
    files::FileManager& cus = ctx_.Access.Customer;
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    p.writes(cus);
    if (!p.begin())
        return ended(p, r);
    if (fetch(customerNo, r)) {
        // An amount that rounds to 0 skips the addition but still settles, so the marks and the
        // credit left are brought up to date.
        if (double d = picture::cents(amount); d != 0) {
            if (files::PostResult added = addToStored(cus, {{"Balance", d}}); !added) {
                fail(r, added);
                return ended(p, r);
            }
        }
        settle(r, marks, false);
    }
    return ended(p, r);
}

BalanceResult CustomerBalance::move(std::string_view fromCustomer, double fromShare, std::string_view toCustomer,
                                    double toShare, Marks marks)
{
    const QString from = QString::fromUtf8(fromCustomer.data(), qsizetype(fromCustomer.size())).trimmed();
    const QString to = QString::fromUtf8(toCustomer.data(), qsizetype(toCustomer.size())).trimmed();
    // For one and the same customer, shares of 100 before and 130 after become a single change of
    // 30.
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        return change(toCustomer, toShare - fromShare, marks);
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    p.writes(ctx_.Access.Customer);
    if (!p.begin())
        return ended(p, {});
    // The old customer gets no marks, and on success the result is that of the new customer.
    if (BalanceResult old = change(fromCustomer, -fromShare); !old)
        return ended(p, old);
    return ended(p, change(toCustomer, toShare, marks));
}

BalanceResult CustomerBalance::changeLedger(const std::vector<data::Finance>& before,
                                           const std::vector<data::Finance>& after)
{
    // Customer numbers compare as their key does: trimmed, in any case.
    struct Share {
        std::string customerNo;
        double amount = 0;
    };
    std::vector<Share> shares;
    auto add = [&shares](const data::Finance& fin, double sign) {
        const std::string no = fin.CustomerNo.str();
        const QString key = QString::fromStdString(no).trimmed();
        auto it = std::find_if(shares.begin(), shares.end(), [&key](const Share& s) {
            return QString::fromStdString(s.customerNo).trimmed().compare(key, Qt::CaseInsensitive) == 0;
        });
        // Amounts gather per customer: a charge that goes from 50 to 80 nets to one change of 30.
        if (it == shares.end())
            it = shares.insert(shares.end(), Share{no, 0});
        it->amount += sign * picture::cents(ledgerAmount(fin));
    };
    for (const data::Finance& fin : before)
        add(fin, -1);
    for (const data::Finance& fin : after)
        add(fin, 1);
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    p.writes(ctx_.Access.Customer);
    if (!p.begin())
        return ended(p, {});
    BalanceResult r;
    for (const Share& s : shares)
        if (picture::cents(s.amount) != 0)
            if (r = change(s.customerNo, s.amount); !r)
                break;
    return ended(p, r);
}

BalanceResult CustomerBalance::recompute(std::string_view customerNo, FinanceMark mark)
{
    BalanceResult r;
    files::FileManager& cus = ctx_.Access.Customer;
    files::FileManager& fin = ctx_.Access.Finance;
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    p.writes(cus).writes(fin);
    if (!p.begin())
        return ended(p, r);
    if (!fetch(customerNo, r))
        return ended(p, r);

    double balance = 0;
    bool any = false;
    bool activity = false;
    files::View ledger(ctx_.connection(), data::Finance::table(), &data::Finance::CustomerNo_Key.get());
    ledger.setRange({files::Value(ctx_.CUS.CustomerNo.str())});
    data::Finance row;
    files::Status st;
    while ((st = ledger.next(row)) == files::Status::Ok) {
        any = true;
        activity = activity || !emptyOpening(row);
        balance += picture::cents(ledgerAmount(row));
    }
    // RecordNotFound is the normal end of the range. Another status means the sum is incomplete,
    // so the work fails before the balance is replaced.
    if (st != files::Status::RecordNotFound) {
        fail(r, {&fin, st});
        return ended(p, r);
    }
    ctx_.CUS.Balance = picture::cents(balance);
    if (mark != FinanceMark::Keep) {
        // In the last case a customer with a balance of 0 is still marked when some record is more
        // than an empty opening.
        const bool present = mark == FinanceMark::AnyRecord     ? any
                             : mark == FinanceMark::OpenBalance ? ctx_.CUS.Balance != 0
                                                                : ctx_.CUS.Balance != 0 || activity;
        ctx_.CUS.FinancePresent = present ? 1 : 0;
    }
    // The stored balance is replaced, so the record is written in any case.
    settle(r, Marks::None, true);
    return ended(p, r);
}

} // namespace rules
