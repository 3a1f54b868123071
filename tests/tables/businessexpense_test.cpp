/*
 * Checks business expenses at two levels: the plain rules for payment methods, copies and overdue
 * dates, then the list and form worked by a scripted operator. The window tests share one pattern:
 * take the running totals, act through the form, adjust the expected totals by hand and compare
 * them with the stored record. An expense adds its paid amount, its unpaid rest, its amount
 * without tax, its tax and one item; a delete takes the same shares out. Answers to questions are
 * queued before the button that raises them is pressed.
 */
#include "data/Globals.h"
#include "data/Stations.h"
#include "platform/access/Access.h"
#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "data/rules/RunningTotals.h"
#include "tables/expenses/ExpenseRules.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using testing_support::click;
using testing_support::settle;
using testing_support::shown;
using testing_support::type;

// The program runs with this fixed day as its current date, so tests can write dates as offsets
// such as Today - 1 and get the same result on each run.
constexpr std::int32_t Today = 81000;

// A snapshot of the running totals for business expenses, compared as a whole. Equality on doubles
// is exact, which suits the whole amounts used in these tests.
struct Totals {
    double paid = 0, due = 0, withoutTax = 0, tax = 0;
    std::int32_t items = 0;
    bool operator==(const Totals&) const = default;
};

// GoogleTest prints a failed comparison through this operator; without it the two sides would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& o, const Totals& t)
{
    return o << "paid " << t.paid << " due " << t.due << " w/o tax " << t.withoutTax << " tax " << t.tax << " items "
             << t.items;
}

struct Program : testing_support::TablesProgram {
    Program() : TablesProgram(Today) {}
    // A derived destructor runs before that of its base, so the windows are closed while the
    // base's members still exist.
    ~Program() { closeWindows(); }

    // Reads the stored record anew on each call, so a snapshot taken earlier does not change with
    // later postings. When there is no such record yet the result is all zeros, and a test can
    // start from that as its "before".
    Totals totals()
    {
        data::Context ctx(tw.world());
        std::vector<data::TotalInv> out;
        files::readRange<data::TotalInv>(ctx.connection(), data::TotalInv::RecordNo_Key.get(),
                                         {files::Value(std::int64_t(rules::totals::BusinessExpenses))}, out);
        if (out.empty())
            return {};
        // The record's own names differ from the meaning here: TOTALCOST holds what was paid and
        // RETAIL the amount without tax.
        const data::TotalInv& t = out.front();
        return {t.TOTALCOST, t.TOTALDUE, t.RETAIL, t.TAX, t.TotalItems};
    }

    // Walks the accounts in record-number order, so the expense saved last comes last. Tests rely
    // on this when they take index 2 for the third one.
    std::vector<data::Account> expenses()
    {
        data::Context ctx(tw.world());
        files::View v(ctx.connection(), data::Account::table(), &data::Account::RecordNo_Key.get());
        std::vector<data::Account> out;
        data::Account a;
        while (v.next(a) == files::Status::Ok)
            out.push_back(a);
        return out;
    }
};

// Null when no expense form is showing, which the tests use to see that Cancel has closed it.
// After each OK the form is looked up again instead of reusing an earlier pointer.
window::Form* expenseForm()
{
    return testing_support::shownFormOf("Upd:BusinessExpense");
}

void press(lists::ListFrame* list, const char* button)
{
    testing_support::pressButton(list, button);
}

// An expense typed into the open form, then OK.
void enter(window::Form* f, const char* due, const char* paid, const char* withoutTax, const char* tax,
           const char* description)
{
    type(f, "AmountDue", due);
    type(f, "AmountPaid", paid);
    type(f, "AmountWOTax", withoutTax);
    type(f, "AmountTax", tax);
    type(f, "Description", description);
    click(f->okButton());
    // The save must have run its course before a caller reads the totals.
    settle();
}

} // namespace

// Three number fields serve all the methods, and some share one: Wire Transfer and Money Order
// both use MONEYORDERNO and differ in the prompt alone.
TEST(ExpenseRules, theMethodShowsItsNumberWithItsPrompt)
{
    using tables::expenses::expenseMethodStates;
    struct Case {
        const char* method;
        const char* shownName; // null: none
        const char* prompt;
    };
    const Case cases[] = {
        {"Cash", nullptr, nullptr},
        {"Standing Order", nullptr, nullptr},
        {"Check", "CHECKNO", "Check #:"},
        {"Cheque", "CHECKNO", "Cheque #:"},
        {"Credit Card", "CREDITCARDNO", "Credit Card #:"},
        {"Debit Card", "CREDITCARDNO", "Debit Card #:"},
        {"Direct Debit", "CREDITCARDNO", "Account #:"},
        {"Wire Transfer", "MONEYORDERNO", "Wire Transfer #:"},
        {"Money Order", "MONEYORDERNO", "Money Order #:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const window::ControlStates s = expenseMethodStates(QString::fromLatin1(c.method));
        // A known method returns a state for all three fields, the hidden ones included, so
        // switching methods also hides the field of the previous one. For Cash and Standing Order
        // all three come back hidden.
        ASSERT_EQ(s.size(), 3u);
        for (const window::ControlState& st : s) {
            // With a null shownName this is false for each field, and the same loop covers the
            // methods without a number.
            const bool on = c.shownName && st.name == QLatin1String(c.shownName);
            EXPECT_EQ(st.visible, on) << st.name.toStdString();
            if (on)
                EXPECT_EQ(st.caption, QString::fromLatin1(c.prompt));
            else
                EXPECT_FALSE(st.caption);
        }
    }
    EXPECT_TRUE(expenseMethodStates(QStringLiteral("Barter")).empty()) << "an unknown method changes nothing";
}

TEST(ExpenseRules, aCopyStartsTodayInCashWithoutThePaymentsNumbers)
{
    // The source carries a card, a check and a money order number at once, though its method is
    // Credit Card, so that the clearing of each can be seen. Its date and _id also differ from
    // what a fresh record should hold.
    data::Account from;
    from.Category = "Rent";
    from.Description = "Office";
    from.AmountDue = 500;
    from.AmountPaid = 200;
    from.DisplayPaymentTerms = "Credit Card";
    from.CreditCardNo = "4111111111111111";
    from.CheckNo = 77;
    from.MoneyOrderNo = "MO-1";
    from.Date = Today - 40;
    from._id = 9;
    data::Account fresh;
    // Category, description and amounts come from the source, while date, method, numbers and
    // identity start anew.
    tables::expenses::primeExpense(fresh, Today, &from);
    EXPECT_EQ(fresh._id, 0) << "a new record, not the copied one";
    EXPECT_EQ(fresh.Category.qstr(), "Rent");
    EXPECT_EQ(fresh.Description.qstr(), "Office");
    EXPECT_EQ(fresh.AmountDue, 500);
    EXPECT_EQ(fresh.AmountPaid, 200);
    EXPECT_EQ(fresh.Date, Today);
    EXPECT_EQ(fresh.DisplayPaymentTerms.qstr(), "Cash");
    EXPECT_TRUE(fresh.CreditCardNo.empty());
    EXPECT_EQ(fresh.CheckNo, 0);
    EXPECT_TRUE(fresh.MoneyOrderNo.empty());

    using tables::expenses::expenseOverdue;
    // One record is altered step by step from an overdue start. Unpaid and due yesterday counts as
    // overdue if the first argument is true; a payment date, a later due date or no due date each
    // undo that.
    data::Account a;
    a.DateDue = Today - 1;
    EXPECT_TRUE(expenseOverdue(true, a, Today));
    EXPECT_FALSE(expenseOverdue(false, a, Today));
    a.DatePaid = Today;
    EXPECT_FALSE(expenseOverdue(true, a, Today)) << "paid on any date";
    // Cleared again so that the next check depends on the due date and not on the payment.
    a.DatePaid = 0;
    a.DateDue = Today + 1;
    EXPECT_FALSE(expenseOverdue(true, a, Today));
    a.DateDue = 0;
    EXPECT_FALSE(expenseOverdue(true, a, Today)) << "no due date";
}

// The road of an operator: add an expense, see record 17 follow, cancel a
// delete, add another, copy one, then delete.
TEST(BusinessExpenseList, addingCopyingAndDeletingMoveRecord17)
{
    Program p;
    const Totals before = p.totals();
    lists::ListFrame* list = p.open("Brw:BusinessExpense");
    ASSERT_TRUE(list);
    press(list, "Insert");
    window::Form* f = expenseForm();
    ASSERT_TRUE(f);
    EXPECT_EQ(data::GLO().Category.qstr(), "BUSINESS EXPENSE");
    EXPECT_EQ(f->control(QStringLiteral("DisplayPaymentTerms"))->property("currentText").toString(), "Cash");
    // Due 100 with 40 paid leaves 60 owing, so the totals gain 40 paid, 60 due, 90 without tax, 10
    // tax and one item.
    enter(f, "100.00", "40.00", "90.00", "10.00", "Paper");
    Totals after = before;
    after.paid += 40;
    after.due += 60;
    after.withoutTax += 90;
    after.tax += 10;
    after.items += 1;
    EXPECT_EQ(p.totals(), after);
    // The form stays open for the next one; Close ends it.
    f = expenseForm();
    ASSERT_TRUE(f) << "batch insert";
    // Cancel must discard the empty form that followed the first save: one expense stays stored
    // and the global category is emptied again.
    click(f, "Cancel");
    settle();
    EXPECT_FALSE(expenseForm());
    EXPECT_TRUE(data::GLO().Category.empty());
    ASSERT_EQ(p.expenses().size(), 1u);
    EXPECT_EQ(p.expenses()[0].Year, picture::year(Today)) << "kept with the date for the reports";
    EXPECT_EQ(p.expenses()[0].Month, picture::month(Today));
    EXPECT_EQ(list->findChild<QLabel*>("TOTALCOST")->text(), "40.00");

    // A delete answered No, then an insert: only the insert moves the totals.
    p.person.answers.push_back(errors::No);
    press(list, "Delete");
    EXPECT_EQ(p.totals(), after);
    press(list, "Insert");
    f = expenseForm();
    ASSERT_TRUE(f);
    // Paid in full and without tax: 20 - 20 leaves nothing owing, so the due and tax totals stay
    // as they are.
    enter(f, "20.00", "20.00", "20.00", "0.00", "Stamps");
    click(expenseForm(), "Cancel");
    settle();
    after.paid += 20;
    after.withoutTax += 20;
    after.items += 1;
    EXPECT_EQ(p.totals(), after);

    // Copy: the highlighted expense's amounts, today's date and cash.
    list->list()->table()->setFocus();
    // Which expense stands in the first row is left open; the amounts expected below are read from
    // the stored copy.
    list->list()->table()->selectRow(0);
    settle();
    press(list, "Copy");
    f = expenseForm();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->entry(QStringLiteral("AmountDue"))->text().isEmpty());
    click(f->okButton());
    settle();
    // Saving a copy also leaves a form open for the next expense, so it has to be cancelled before
    // going on.
    click(expenseForm(), "Cancel");
    settle();
    ASSERT_EQ(p.expenses().size(), 3u);
    EXPECT_EQ(p.expenses()[2].DisplayPaymentTerms.qstr(), "Cash");
    EXPECT_EQ(p.expenses()[2].Date, Today);
    const data::Account copied = p.expenses()[2];
    after.paid += copied.AmountPaid;
    after.due += copied.AmountDue - copied.AmountPaid;
    after.withoutTax += copied.AmountWOTax;
    after.tax += copied.AmountTax;
    after.items += 1;
    EXPECT_EQ(p.totals(), after);

    // Delete, answered Yes: the expense's share goes out again.
    const std::size_t n = p.expenses().size();
    // Refreshed first, so that the current record is taken from rows that include the copy.
    list->list()->refresh();
    settle();
    const auto* shownRow = list->currentRecord<data::Account>();
    ASSERT_TRUE(shownRow);
    // Copied by value before the delete, since the pointer refers to the list's current row and
    // that row is about to go.
    const data::Account gone = *shownRow;
    p.person.answers.push_back(errors::Yes);
    press(list, "Delete");
    EXPECT_EQ(p.expenses().size(), n - 1);
    // The exact reverse of an insert: the due total loses the unpaid rest, AmountDue - AmountPaid,
    // not the full amount.
    after.paid -= gone.AmountPaid;
    after.due -= gone.AmountDue - gone.AmountPaid;
    after.withoutTax -= gone.AmountWOTax;
    after.tax -= gone.AmountTax;
    after.items -= 1;
    EXPECT_EQ(p.totals(), after);
}

TEST(BusinessExpenseForm, wireTransferThenMoneyOrderAndTheCardInFull)
{
    Program p;
    lists::ListFrame* list = p.open("Brw:BusinessExpense");
    ASSERT_TRUE(list);
    press(list, "Insert");
    window::Form* f = expenseForm();
    ASSERT_TRUE(f);
    // Asks the live form at each call, so it may be used just while that form exists.
    const auto visible = [f](const char* name) { return f->control(QString::fromLatin1(name))->isVisible(); };
    // A new expense starts with Cash, which has no number to show.
    EXPECT_FALSE(visible("MoneyOrderNo"));
    EXPECT_FALSE(visible("CheckNo"));
    EXPECT_FALSE(visible("CreditCardNo"));
    type(f, "DisplayPaymentTerms", "Wire Transfer");
    settle();
    EXPECT_TRUE(visible("MoneyOrderNo"));
    EXPECT_EQ(f->prompt(QStringLiteral("MoneyOrderNo"))->text(), "Wire Transfer #:");
    // Both methods use the same field, so here the prompt has to change while the field stays in
    // view.
    type(f, "DisplayPaymentTerms", "Money Order");
    settle();
    EXPECT_EQ(f->prompt(QStringLiteral("MoneyOrderNo"))->text(), "Money Order #:");
    type(f, "DisplayPaymentTerms", "Credit Card");
    settle();
    EXPECT_TRUE(visible("CreditCardNo"));
    EXPECT_FALSE(visible("MoneyOrderNo"));
    type(f, "CreditCardNo", "4111111111111111");
    type(f, "AmountDue", "5.00");
    click(f->okButton());
    settle();
    ASSERT_EQ(p.expenses().size(), 1u);
    EXPECT_EQ(p.expenses()[0].CreditCardNo.qstr(), "4111111111111111") << "stored in full";
}

TEST(BusinessExpenseList, overdueRowsInRedAndTotalsOnlyWithTheirRight)
{
    Program p;
    // Red rows depend on this setting, so it is switched on before the list is opened.
    p.setUp([](data::SetUp& s) { s.REDLINEBUSINESSEXPENSES = 1; });
    {
        data::Context ctx(p.tw.world());
        ctx.Access.Account.open();
        // Both expenses were due yesterday and differ in the payment date, so the colour can be
        // put down to that.
        for (const auto& [due, paid] : {std::pair{Today - 1, 0}, std::pair{Today - 1, Today}}) {
            // The buffer is reset for each row; otherwise the second insert would start with the
            // first one's values, its _id among them.
            ctx.ACC = data::Account{};
            ctx.ACC.Date = Today - 5;
            ctx.ACC.DateDue = due;
            ctx.ACC.DatePaid = paid;
            ctx.ACC.Description = paid ? "paid" : "owing";
            ASSERT_EQ(ctx.Access.Account.insert(), files::Level::Benign);
        }
    }
    lists::ListFrame* list = p.open("Brw:BusinessExpense");
    ASSERT_TRUE(list);
    settle();
    const auto* m = list->list()->model();
    ASSERT_EQ(m->rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        // The expected colour follows from the record in the row, so the test does not depend on
        // the order of the list.
        const auto& a = static_cast<const data::Account&>(*m->row(r)->record);
        const QVariant colour = m->data(m->index(r, 0), Qt::ForegroundRole);
        SCOPED_TRACE(a.Description.str());
        if (a.DatePaid == 0)
            EXPECT_EQ(colour.value<QColor>(), QColor(255, 0, 0));
        else
            EXPECT_NE(colour.value<QColor>(), QColor(255, 0, 0));
    }
    EXPECT_TRUE(shown(list, "TotalsGroup"));
    EXPECT_TRUE(list->button("Copy")->isEnabled());
    // A caption over a figure is plain text: no mnemonic mark shows in it.
    auto* chequePrompt = list->findChild<QLabel*>("CHECKNOPROMPT");
    ASSERT_TRUE(chequePrompt);
    // Either spelling passes; a mark such as "&" in the text would fail.
    EXPECT_TRUE(chequePrompt->text() == "Cheque #" || chequePrompt->text() == "Check #")
        << chequePrompt->text().toStdString();
    // Closed before the change of operator, so that the next open builds the window under the
    // clerk's rights.
    list->close();
    settle();

    // An operator without the Totals and Copy rights.
    files::Connection conn(p.tw.world());
    const accesskit::Handle boss = accesskit::ds_LoginText(conn, "", "");
    int clerk = 0;
    ASSERT_NO_FATAL_FAILURE(p.bossAndClerk(conn, boss, clerk));
    // All bits on except 6 and 7: 0xFFFFFFFF without 0x40 and 0x80 is 0xFFFFFF3F. That withholds
    // Totals and Copy and leaves the rest.
    const std::uint32_t mask = 0xFFFFFFFFu & ~(1u << 6) & ~(1u << 7);
    // The rights are kept under "BusinessExpenses", not under the procedure name
    // "Brw:BusinessExpense" that opens the list.
    ASSERT_EQ(accesskit::ds_SetAccessEx(conn, boss, "BusinessExpenses", clerk, mask), accesskit::ChangeResult::Done);
    data::GLO().AppNumBuffer.APPNUM = accesskit::ds_LoginText(conn, "clerk", "secret-clerk");
    // Without a login the checks below would say nothing about the clerk's rights.
    ASSERT_NE(data::GLO().AppNumBuffer.APPNUM, 0);
    list = p.open("Brw:BusinessExpense");
    ASSERT_TRUE(list);
    settle();
    EXPECT_FALSE(shown(list, "TotalsGroup"));
    EXPECT_FALSE(list->button("Copy")->isEnabled());
    // Insert still works, which shows that the mask took away no more than intended.
    EXPECT_TRUE(list->button("Insert")->isEnabled());
}

// A station that died with a new expense open leaves its number reserved and
// nothing posted: the clean-up takes the number back, record 17 as it was.
TEST(BusinessExpenseForm, aDeadStationsNewExpenseLeavesRecord17AsItWas)
{
    Program p;
    const Totals before = p.totals();
    data::Context ctx(p.tw.world());
    ctx.Access.Account.open();
    ctx.ACC = data::Account{};
    ctx.ACC.AmountDue = 70;
    // Reserves a number and puts it in _id without completing the insert, the state a station
    // leaves when it stops with the form open.
    ASSERT_EQ(ctx.Access.Account.primeAutoInc(), files::Level::Benign);
    const std::int64_t id = ctx.ACC._id;
    ASSERT_NE(id, 0);
    // A second Context stands in for the station that cleans up; it knows the draft by its number
    // alone.
    data::Context cleaner(p.tw.world());
    EXPECT_TRUE(tables::expenses::cancelExpenseDraft(cleaner, id));
    // The 70 due was never posted, so taking it out of the totals here would show up as a
    // difference.
    EXPECT_EQ(p.totals(), before);
    EXPECT_TRUE(p.expenses().empty());
}
