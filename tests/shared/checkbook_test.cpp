/*
 * Tests how cheque book entries move the running totals, first as pure arithmetic and then against
 * real tables. The arithmetic tests give checkBookChange an entry before and after an edit and
 * compare the change it returns, with no database involved. The table tests post, edit, void and
 * delete entries through CheckBookEntries and read back the cheque book totals, the business
 * expense totals and the expenses themselves. The last two cover a posting that the database
 * refuses and a draft that is cancelled without ever being posted.
 */
#include "data/rules/CheckBookEntries.h"
#include "data/rules/RunningTotals.h"
#include "tests/shared/PostingWorld.h"

#include <gtest/gtest.h>

namespace rules {

// How a failed case prints.
std::ostream& operator<<(std::ostream& os, const rules::CheckBookChange& c)
{
    // The balance is printed only when the change sets it outright, which tells a set balance from
    // one that is merely moved.
    if (c.balance)
        os << "balance := " << *c.balance << "; ";
    const rules::CheckBookFigures& f = c.add;
    return os << "balance " << f.TOTALCOST << ", deposits " << f.LABOR << ", cheques " << f.TOTALDUE << ", charges "
              << f.RETAIL << ", count " << f.GST;
}

} // namespace rules

namespace {

using files::Level;
using rules::CheckBookChange;
using rules::CheckBookEntries;
using rules::CheckBookFigures;

data::ChckBook entry(const char* kind, double amount, std::int32_t no = 0)
{
    data::ChckBook e;
    e.DisplayItem = kind;
    // The flags come from the same kind text that is displayed, so an entry's wording and its
    // Deposit and InitialBalance flags can't disagree.
    const rules::KindFlags f = rules::kindFlags(QString::fromLatin1(kind));
    e.Deposit = f.deposit;
    e.InitialBalance = f.initialBalance;
    e.Amount = amount;
    e.CheckNo = no;
    return e;
}

// Works on its own copy, so the caller's entry stays usable as the state before the void.
data::ChckBook voided(data::ChckBook e)
{
    e.VoidCheck = 1;
    return e;
}

TEST(CheckBookChange, eachEntryAddsItsShareAndTakesOutExactlyThat)
{
    const data::ChckBook opening = entry("Initial Balance", 500);
    const data::ChckBook cheque = entry("Check", 40, 101);
    const data::ChckBook cheque45 = entry("Check", 45, 101);
    const data::ChckBook deposit = entry("Deposit", 200);
    const data::ChckBook charge = entry("Service Charge", 3.5);
    const data::ChckBook numberedCharge = entry("Service Charge", 3.5, 7);
    const data::ChckBook card = entry("Credit Card", 12);
    // A null before stands for a new entry and a null after for a deleted one; with both given,
    // the case is an edit.
    struct Case {
        const char* what;
        const data::ChckBook* before;
        const data::ChckBook* after;
        CheckBookChange change;
    };
    const data::ChckBook voidedDeposit = voided(deposit), voidedOpening = voided(opening), voidedCheque = voided(cheque);
    const data::ChckBook opening600 = entry("Initial Balance", 600);
    // Each change holds an optional balance to set, then amounts to add to balance, deposits,
    // cheques, charges and count. An edit takes out the old share and adds the new one: an opening
    // balance of 500 that becomes a deposit of 200 gives -500 + 200 = -300 on the balance and +200
    // on deposits. An entry that becomes the opening balance sets the balance instead, so a cheque
    // of 40 leaves only the cheque total and count, with nothing added to the balance. Changing an
    // existing opening balance from 500 to 600 adds 100 rather than setting 600, which keeps what
    // other entries did since.
    const Case cases[] = {
        {"an opening balance sets the balance", nullptr, &opening, {500.0, {}}},
        {"a cheque", nullptr, &cheque, {{}, {-40, 0, 40, 0, 1}}},
        {"a cheque's new amount moves by the difference", &cheque, &cheque45, {{}, {-5, 0, 5, 0, 0}}},
        {"a deposit", nullptr, &deposit, {{}, {200, 200, 0, 0, 0}}},
        {"a charge without a number", nullptr, &charge, {{}, {-3.5, 0, 0, 3.5, 0}}},
        {"a numbered charge counts as a cheque", nullptr, &numberedCharge, {{}, {-3.5, 0, 3.5, 0, 1}}},
        {"a card payment only leaves the balance", nullptr, &card, {{}, {-12, 0, 0, 0, 0}}},
        {"a deleted cheque", &cheque, nullptr, {{}, {40, 0, -40, 0, -1}}},
        {"a voided deposit", &deposit, &voidedDeposit, {{}, {-200, -200, 0, 0, 0}}},
        {"a voided cheque", &cheque, &voidedCheque, {{}, {40, 0, -40, 0, -1}}},
        {"a voided opening balance", &opening, &voidedOpening, {{}, {-500, 0, 0, 0, 0}}},
        {"an opening balance changed", &opening, &opening600, {{}, {100, 0, 0, 0, 0}}},
        {"a cheque that became the opening balance", &cheque, &opening, {500.0, {0, 0, -40, 0, -1}}},
        {"an opening balance that became a deposit", &opening, &deposit, {{}, {-300, 200, 0, 0, 0}}},
        {"a voided entry deleted", &voidedCheque, nullptr, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::checkBookChange(c.before, c.after), c.change) << c.what;

    // Deleting the same cheque as a normal entry would give 40 back to the balance; the draft mark
    // alone makes the change empty.
    data::ChckBook draft = cheque;
    draft._draft = 1;
    EXPECT_EQ(rules::checkBookChange(&draft, nullptr), CheckBookChange{}) << "a draft posted nothing";
}

TEST(CheckBookChange, aZeroAmountIsRefusedWhereItMatters)
{
    EXPECT_EQ(rules::missingAmount(entry("Initial Balance", 0)), "You need to enter an Amount for the Initial Balance.");
    EXPECT_EQ(rules::missingAmount(entry("Deposit", 0)), "You need to enter an Amount for the Deposit.");
    EXPECT_EQ(rules::missingAmount(entry("Check", 0, 5)), "You need to enter an Amount for the Check.");
    // A zero card payment is accepted, unlike a zero opening balance, deposit or cheque; an empty
    // message means nothing is missing.
    EXPECT_TRUE(rules::missingAmount(entry("Credit Card", 0)).isEmpty());
    EXPECT_TRUE(rules::missingAmount(entry("Check", 1, 5)).isEmpty());
}

// The figures the cheque book and the expenses move.
std::vector<double> figures(const data::TotalInv& t)
{
    // One vector lets a single EXPECT_EQ compare all the figures exactly, and a failure prints
    // both sides.
    return {t.TOTALCOST, t.LABOR, t.TOTALDUE, t.RETAIL, t.GST, double(t.TotalItems)};
}

// Posts through ctx and reads results through db, so the checks see what reached the tables and
// not just what ctx holds in memory.
struct Book : testing_support::PostingWorld {
    Book()
    {
        for (data::Context* c : {&ctx, &db})
            for (files::FileManager* f : {&c->Access.ChckBook, &c->Access.Account, &c->Access.TotalInv})
                EXPECT_EQ(f->open(), Level::Benign) << f->table().label();
        // The balance starts at 120 so that setting and adding give different results: an opening
        // balance of 500 must end at 500, not 620. The record is read first, so its other figures
        // are written back unchanged.
        db.TOT = total(rules::totals::CheckBook);
        db.TOT.TOTALCOST = 120;
        EXPECT_EQ(db.Access.TotalInv.tryUpdate(), Level::Benign);
    }
    bool add(data::ChckBook e)
    {
        ctx.CHE = e;
        // A new entry has no state before it, and its insert is handed to post as a callable that
        // reports success as a bool. An edit, as in change, passes the earlier state and no
        // callable.
        return bool(CheckBookEntries(ctx).post(
            nullptr, [this] { return ctx.Access.ChckBook.tryInsert() == Level::Benign; }));
    }
    bool change(const std::function<void(data::ChckBook&)>& edit)
    {
        // The copy must be taken before edit runs, because post works out the difference between
        // it and the edited ctx.CHE.
        const data::ChckBook before = ctx.CHE;
        edit(ctx.CHE);
        return bool(CheckBookEntries(ctx).post(&before));
    }
    std::vector<data::Account> expenses()
    {
        std::vector<data::Account> out;
        files::View v(db.connection(), data::Account::table(), &data::Account::RecordNo_Key.get());
        data::Account a;
        while (v.next(a) == files::Status::Ok)
            out.push_back(a);
        return out;
    }
};

TEST(CheckBookEntries, aBookedChequeKeepsOneExpenseThroughChangesAndLeavesWithItsVoid)
{
    Book b;
    ASSERT_TRUE(b.add(entry("Initial Balance", 500)));
    EXPECT_DOUBLE_EQ(b.total(rules::totals::CheckBook).TOTALCOST, 500) << "set, not added to 120";
    // Baseline for the expense totals, taken after the opening balance and before the cheque, so
    // later differences belong to the cheque alone.
    const data::TotalInv expenses = b.total(rules::totals::BusinessExpenses);

    data::ChckBook cheque = entry("Check", 40, 101);
    // Marks the cheque to be booked as a business expense as well; the expense takes its
    // description from PaidTo.
    cheque.AddToPO = 1;
    cheque.PaidTo = "Printer";
    cheque.Category = "Office";
    cheque.Date = 81000;
    ASSERT_TRUE(b.add(cheque));
    data::TotalInv t = b.total(rules::totals::CheckBook);
    EXPECT_DOUBLE_EQ(t.TOTALCOST, 460);
    EXPECT_DOUBLE_EQ(t.TOTALDUE, 40);
    EXPECT_DOUBLE_EQ(t.GST, 1);
    ASSERT_EQ(b.expenses().size(), 1u);
    EXPECT_EQ(b.expenses()[0].DisplayPaymentTerms.qstr(), "Check");
    EXPECT_EQ(b.expenses()[0].CheckNo, 101);
    EXPECT_EQ(b.expenses()[0].Description.qstr(), "Printer");
    EXPECT_DOUBLE_EQ(b.total(rules::totals::BusinessExpenses).TOTALCOST - expenses.TOTALCOST, 40);
    EXPECT_EQ(b.total(rules::totals::BusinessExpenses).TotalItems - expenses.TotalItems, 1);

    // The amount and the number change in separate posts. The first moves the balance from 460 to
    // 455; the second must move no figure and has to find the expense booked under 101 to renumber
    // it.
    ASSERT_TRUE(b.change([](data::ChckBook& e) { e.Amount = 45; }));
    ASSERT_TRUE(b.change([](data::ChckBook& e) { e.CheckNo = 102; }));
    t = b.total(rules::totals::CheckBook);
    EXPECT_DOUBLE_EQ(t.TOTALCOST, 455);
    EXPECT_DOUBLE_EQ(t.GST, 1) << "still one cheque";
    ASSERT_EQ(b.expenses().size(), 1u) << "renumbered, not a second expense";
    EXPECT_EQ(b.expenses()[0].CheckNo, 102);
    EXPECT_DOUBLE_EQ(b.expenses()[0].AmountPaid, 45);
    EXPECT_DOUBLE_EQ(b.total(rules::totals::BusinessExpenses).TOTALCOST - expenses.TOTALCOST, 45);
    EXPECT_DOUBLE_EQ(b.total(rules::totals::BusinessExpenses).TOTALDUE, expenses.TOTALDUE) << "paid in full";

    // A void keeps the entry, marked and dated, but takes its share out: 455 + 45 brings the
    // balance back to 500. The expense it booked is removed too.
    ASSERT_TRUE(CheckBookEntries(b.ctx).unpost(b.ctx.CHE._id, CheckBookEntries::Removal::Void, 81005));
    EXPECT_EQ(b.ctx.CHE.VoidCheck, 1);
    EXPECT_EQ(b.ctx.CHE.VoidCheckDate, 81005);
    t = b.total(rules::totals::CheckBook);
    EXPECT_DOUBLE_EQ(t.TOTALCOST, 500);
    EXPECT_DOUBLE_EQ(t.TOTALDUE, 0);
    EXPECT_DOUBLE_EQ(t.GST, 0);
    EXPECT_TRUE(b.expenses().empty());
    EXPECT_EQ(figures(b.total(rules::totals::BusinessExpenses)), figures(expenses)) << "record 17 as before the cheque";
    // Voiding again must not pay the cheque back twice, which would make the balance 545.
    CheckBookEntries(b.ctx).unpost(b.ctx.CHE._id, CheckBookEntries::Removal::Void, 81006);
    EXPECT_DOUBLE_EQ(b.total(rules::totals::CheckBook).TOTALCOST, 500) << "voided once only";

    // Deleting the voided cheque takes nothing more out.
    ASSERT_TRUE(CheckBookEntries(b.ctx).unpost(b.ctx.CHE._id, CheckBookEntries::Removal::Delete));
    EXPECT_DOUBLE_EQ(b.total(rules::totals::CheckBook).TOTALCOST, 500);
}

TEST(CheckBookEntries, aRefusedExpenseLeavesEntryAndTotalsAsTheyWere)
{
    Book b;
    {
        // The trigger sits on the expense table, not the cheque book, so the refusal hits only the
        // booked expense. The snapshot then shows that the entry and its totals are undone along
        // with it.
        files::Statement s = b.db.connection().prepare(
            files::Store::Data, "CREATE TRIGGER refuse BEFORE INSERT ON \"Account\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
        ASSERT_EQ(s.step(), SQLITE_DONE);
    }
    const testing_support::Dump before = b.snapshot();
    data::ChckBook cheque = entry("Check", 40, 101);
    // Without this the cheque would book no expense and the trigger would have nothing to refuse.
    cheque.AddToPO = 1;
    EXPECT_FALSE(b.add(cheque));
    EXPECT_EQ(b.snapshot(), before);
    EXPECT_EQ(b.reported(), 1u);
}

// A station that died with a new entry open reserved its number and posted
// nothing: the clean-up takes the number back, records 17 and 18 as they were.
TEST(CheckBookEntries, aDeadStationsNewEntryLeavesRecords17And18AsTheyWere)
{
    Book b;
    const data::TotalInv book = b.total(rules::totals::CheckBook);
    const data::TotalInv expenses = b.total(rules::totals::BusinessExpenses);
    b.ctx.CHE = entry("Check", 70, 300);
    b.ctx.CHE.AddToPO = 1;
    // Reserves the record and its _id without going through post, so no total has moved when the
    // clean-up starts.
    ASSERT_EQ(b.ctx.Access.ChckBook.primeAutoInc(), Level::Benign);
    const std::int64_t id = b.ctx.CHE._id;
    ASSERT_NE(id, 0);
    // A context of its own plays the other station: it shares the database but not the open entry
    // in b.ctx, and is given only the id.
    data::Context cleaner(b.tw.world());
    EXPECT_TRUE(rules::cancelCheckBookDraft(cleaner, id));
    EXPECT_EQ(figures(b.total(rules::totals::CheckBook)), figures(book));
    EXPECT_EQ(figures(b.total(rules::totals::BusinessExpenses)), figures(expenses));
    b.db.Access.ChckBook.setAtStart(data::ChckBook::RecordNo_Key);
    // Neither the reserved cheque book record nor an expense may remain, although the draft had
    // AddToPO set.
    EXPECT_NE(b.db.Access.ChckBook.tryNext(), Level::Benign);
    EXPECT_TRUE(b.expenses().empty());
}

} // namespace
