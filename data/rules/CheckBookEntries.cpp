/*
 * Turns the difference between an entry before and after a change into moves of the cheque book's
 * totals record, and carries a booked cheque over into the expenses. checkBookChange works the
 * difference out from the two entries alone; moveTotals applies it to the stored record. post and
 * unpost hold the outer posting: they change the row first, then move the totals, then book or
 * unbook the expense. Entry and expense pass through the shared ctx.CHE and ctx.ACC, so each step
 * relies on what the one before left there.
 */
#include "data/rules/CheckBookEntries.h"

#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "data/rules/BusinessExpenses.h"
#include "data/rules/PaymentKinds.h"
#include "data/rules/RunningTotals.h"
#include "data/rules/TotalsInCents.h"

#include <QStringList>

namespace rules {

namespace {

const QString InitialBalanceKind = QStringLiteral("Initial Balance");

// Null counts nothing as well, so new and deleted entries need no case of their own in
// checkBookChange.
bool counts(const data::ChckBook* e)
{
    return e && !e->_draft && e->VoidCheck == 0;
}

// What a counted entry other than an opening balance adds.
CheckBookFigures share(const data::ChckBook& e)
{
    const double amount = picture::cents(e.Amount);
    CheckBookFigures f;
    // The order decides: a deposit that carries a number is still a deposit, and a service charge
    // with a number counts as a cheque. A cheque of 40.00 gives TOTALCOST -40, TOTALDUE 40 and GST
    // 1.
    if (e.Deposit != 0) {
        f.TOTALCOST = amount;
        f.LABOR = amount;
    } else if (e.CheckNo != 0) {
        f.TOTALCOST = -amount;
        f.TOTALDUE = amount;
        f.GST = 1;
    } else if (sameKind(e.DisplayItem.qstr(), QStringLiteral("Service Charge"))) {
        f.TOTALCOST = -amount;
        f.RETAIL = amount;
    } else {
        f.TOTALCOST = -amount;
    }
    return f;
}

void addInto(CheckBookFigures& to, const CheckBookFigures& f, double sign)
{
    to.TOTALCOST += sign * f.TOTALCOST;
    to.LABOR += sign * f.LABOR;
    to.TOTALDUE += sign * f.TOTALDUE;
    to.RETAIL += sign * f.RETAIL;
    to.GST += sign * f.GST;
}

} // namespace

bool moneyIn(const data::ChckBook& entry)
{
    // Books kept before every kind set its flags may lack the opening balance's.
    return entry.Deposit != 0 || entry.InitialBalance != 0 || sameKind(entry.DisplayItem.qstr(), InitialBalanceKind);
}

double balanceChange(const data::ChckBook& entry)
{
    return moneyIn(entry) ? double(entry.Amount) : -double(entry.Amount);
}

const QStringList& checkBookKinds()
{
    static const QStringList kinds{"Check",          "Credit Card", "Debit Card", "Deposit",       "Direct Debit",
                                   "Initial Balance", "PayPal",      "Service Charge", "Standing Order"};
    return kinds;
}

KindFlags kindFlags(const QString& kind)
{
    return {sameKind(kind, QStringLiteral("Deposit")), sameKind(kind, InitialBalanceKind)};
}

CheckBookChange checkBookChange(const data::ChckBook* before, const data::ChckBook* after)
{
    CheckBookChange c;
    const bool wasOpening = counts(before) && before->InitialBalance != 0;
    const bool isOpening = counts(after) && after->InitialBalance != 0;
    if (wasOpening && isOpening) {
        // The balance is moved, not set, so what other entries did to it since stays in: an
        // opening balance changed from 500.00 to 650.00 adds 150.00.
        c.add.TOTALCOST = picture::cents(double(after->Amount) - double(before->Amount));
        return c;
    }
    if (wasOpening)
        c.add.TOTALCOST -= picture::cents(before->Amount);
    else if (counts(before))
        addInto(c.add, share(*before), -1);
    if (isOpening) {
        c.balance = picture::cents(after->Amount);
        // The set balance replaces the old share's effect on TOTALCOST, but the other figures
        // still go out: a deposit of 100.00 turned into an opening balance of 300.00 gives balance
        // 300 and LABOR -100.
        c.add.TOTALCOST = 0;
    } else if (counts(after)) {
        addInto(c.add, share(*after), 1);
    }
    // Rounding again drops the binary remainder a subtraction can leave, which would otherwise be
    // added to the record. GST is a count and needs none.
    for (double* v : {&c.add.TOTALCOST, &c.add.LABOR, &c.add.TOTALDUE, &c.add.RETAIL})
        *v = picture::cents(*v);
    return c;
}

bool bookedAsExpense(const data::ChckBook& entry)
{
    // A deposit or an opening balance left with a number from another kind is no payment.
    return entry.AddToPO != 0 && entry.CheckNo != 0 && entry.VoidCheck == 0 && entry.Deposit == 0 &&
           entry.InitialBalance == 0;
}

QString missingAmount(const data::ChckBook& entry)
{
    if (entry.Amount != 0)
        return {};
    if (entry.InitialBalance != 0)
        return QStringLiteral("You need to enter an Amount for the Initial Balance.");
    if (entry.Deposit != 0)
        return QStringLiteral("You need to enter an Amount for the Deposit.");
    if (entry.CheckNo != 0)
        return QStringLiteral("You need to enter an Amount for the Check.");
    // An entry with neither flag nor number, such as a card payment, may stand at zero.
    return {};
}

CheckBookEntries::CheckBookEntries(data::Context& ctx) : ctx_(ctx) {}

files::PostResult CheckBookEntries::moveTotals(const data::ChckBook* before, const data::ChckBook* after)
{
    const CheckBookChange c = checkBookChange(before, after);
    // An edit that touches no figure, such as a new payee, ends here without opening a posting.
    if (c == CheckBookChange{})
        return {};
    files::FileManager& tot = ctx_.Access.TotalInv;
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    p.walks(tot);
    if (!p.begin())
        return p.end();
    ctx_.TOT = data::TotalInv{};
    ctx_.TOT.RecordNo = files::UInt8(totals::CheckBook);
    if (tot.tryFetch(data::TotalInv::RecordNo_Key) != files::Level::Benign) {
        // A book without its totals record keeps its entries all the same.
        if (tot.status() != files::Status::RecordNotFound)
            p.fail(tot);
        return p.end();
    }
    // Read inside the posting's write transaction: no other station writes in between.
    const double balanceMove = c.balance ? picture::cents(*c.balance - double(ctx_.TOT.TOTALCOST)) : c.add.TOTALCOST;
    // A set balance has become a difference by now, like the other figures: with 120.00 stored, an
    // opening balance of 500.00 moves TOTALCOST by 380.00.
    std::vector<std::pair<std::string, double>> change;
    const std::pair<const char*, double> fields[] = {{"TOTALCOST", balanceMove},
                                                     {"LABOR", c.add.LABOR},
                                                     {"TOTALDUE", c.add.TOTALDUE},
                                                     {"RETAIL", c.add.RETAIL},
                                                     {"GST", c.add.GST}};
    for (const auto& [name, amount] : fields)
        if (amount != 0)
            change.emplace_back(name, amount);
    if (!change.empty())
        p.check(addToTotals(tot, change));
    return p.end();
}

// False means either no such expense or a failed read; only the latter fills `failure`, so callers
// must look at it before taking the expense as absent.
bool CheckBookEntries::findExpense(std::int32_t checkNo, files::PostResult& failure)
{
    files::FileManager& acc = ctx_.Access.Account;
    ctx_.ACC = data::Account{};
    ctx_.ACC.CheckNo = checkNo;
    if (acc.tryFetch(data::Account::CheckNo_Key) == files::Level::Benign)
        return true;
    if (acc.status() != files::Status::RecordNotFound)
        failure = files::failedOn(acc);
    return false;
}

files::PostResult CheckBookEntries::book(const data::ChckBook* before)
{
    const data::ChckBook& e = ctx_.CHE;
    if (!bookedAsExpense(e))
        return {};
    files::PostResult failure;
    std::optional<data::Account> stored;
    // A booked cheque keeps its one expense, under its new number when that changed.
    if (before && findExpense(bookedAsExpense(*before) ? before->CheckNo : e.CheckNo, failure))
        stored = ctx_.ACC;
    // The expense may be missing under the old number yet filed under the new one: a cheque
    // renumbered from 101 to 105 is looked up as 101, then as 105, and gets a new expense only
    // when both are absent.
    if (!failure.file && !stored && before && bookedAsExpense(*before) && before->CheckNo != e.CheckNo &&
        findExpense(e.CheckNo, failure))
        stored = ctx_.ACC;
    if (failure.file)
        return failure;
    // The lookup left its key in ctx.ACC, so a new expense starts from an empty record; a found
    // one keeps the fields not set below.
    if (!stored)
        ctx_.ACC = data::Account{};
    data::Account& a = ctx_.ACC;
    a.Date = e.Date;
    a.Description = e.PaidTo.str();
    // Paid in full by the cheque: nothing is left due in record 17.
    a.AmountPaid = picture::cents(e.Amount);
    a.AmountDue = a.AmountPaid;
    a.Year = picture::year(e.Date);
    a.Month = picture::month(e.Date);
    a.DisplayPaymentTerms = "Check";
    a.CheckNo = e.CheckNo;
    a.Category = e.Category.str();
    // `stored` was copied before the fields were overwritten, so record 17 moves by the difference
    // between the old and the new expense.
    return BusinessExpenses(ctx_).save(stored ? &*stored : nullptr);
}

files::PostResult CheckBookEntries::unbook(const data::ChckBook& entry)
{
    if (!bookedAsExpense(entry))
        return {};
    files::PostResult failure;
    // With no expense under the number, `failure` is still empty and the result is a success:
    // there is nothing to take out.
    if (!findExpense(entry.CheckNo, failure))
        return failure;
    return BusinessExpenses(ctx_).remove(ctx_.ACC._id);
}

files::PostResult CheckBookEntries::post(const data::ChckBook* before, const std::function<bool()>& write)
{
    files::FileManager& file = ctx_.Access.ChckBook;
    files::Posting p(ctx_.connection());
    p.writes(file).writes(ctx_.Access.TotalInv).writes(ctx_.Access.Account);
    if (!p.begin())
        return p.end();
    if (write ? !write() : file.tryUpdate() != files::Level::Benign) {
        p.fail(file);
        return p.end();
    }
    // As written: a new entry is no draft any more.
    const data::ChckBook after = ctx_.CHE;
    // The expense is booked only once the totals have moved; book reads the entry from ctx.CHE, as
    // the write left it.
    if (p.check(moveTotals(before, &after)))
        p.check(book(before));
    return p.end();
}

files::PostResult CheckBookEntries::unpost(std::int64_t id, Removal how, std::int32_t today)
{
    files::FileManager& file = ctx_.Access.ChckBook;
    files::Posting p(ctx_.connection(),
                     how == Removal::Cancel ? files::Posting::Reports::Silent : files::Posting::Reports::Once);
    p.writes(file).writes(ctx_.Access.TotalInv).writes(ctx_.Access.Account);
    if (!p.begin())
        return p.end();
    if (file.tryReget(id) != files::Level::Benign) {
        p.fail(file);
        return p.end();
    }
    // Copied before the row changes, because both the totals and the expense must be taken out by
    // the figures that were posted.
    const data::ChckBook stood = ctx_.CHE;
    if (how == Removal::Cancel && !stood._draft) {
        // A saved entry is no draft to give back.
        p.refuse();
        return p.end();
    }
    if (how == Removal::Void) {
        // A second voiding is refused, which keeps the date of the first.
        if (stood.VoidCheck != 0) {
            p.refuse();
            return p.end();
        }
        ctx_.CHE.VoidCheck = 1;
        ctx_.CHE.VoidCheckDate = today;
        if (file.tryUpdate() != files::Level::Benign) {
            p.fail(file);
            return p.end();
        }
    } else if ((how == Removal::Cancel && stood._draft ? file.cancelAutoInc() : file.tryDeleteRecord()) !=
               files::Level::Benign) {
        p.fail(file);
        return p.end();
    }
    const data::ChckBook now = ctx_.CHE;
    // Without the counts test, a draft that carries a cheque number could take out an expense it
    // never booked, one filed under the same number by a saved entry.
    if (p.check(moveTotals(&stood, how == Removal::Void ? &now : nullptr)) && counts(&stood))
        p.check(unbook(stood));
    ctx_.CHE = how == Removal::Void ? now : stood;
    return p.end();
}

bool cancelCheckBookDraft(data::Context& ctx, std::int64_t id)
{
    const files::PostResult r = CheckBookEntries(ctx).unpost(id, CheckBookEntries::Removal::Cancel);
    // A draft already gone counts as cancelled, so repeating the call does no harm.
    return bool(r) || r.status == files::Status::RecordNotFound;
}

} // namespace rules
