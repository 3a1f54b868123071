/*
 * Runs the check book's lists, entry form and reconciliation window as an operator would, then
 * compares what the windows show with what the tables hold. The window tests build a Program on a
 * fixed day, put entries in through store or by typing them into the form, press buttons on the
 * list, and read the outcome back through entries and book. The two rule tests need no window and
 * call the rule functions on entries held in memory. Because windows react through the event loop,
 * the tests settle after clicks and selections before they look at a button, a figure or a global.
 */
#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/files/View.h"
#include "platform/report/Previewer.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"
#include "data/rules/CheckBookEntries.h"
#include "data/rules/RunningTotals.h"
#include "tables/checkbook/CheckBookRules.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace {

using testing_support::click;
using testing_support::settle;
using testing_support::type;

// The day the program under test takes as today. Entries are dated by counting back from it, so
// stored gives 80997, and reconciling is expected to write exactly 81000 into RecDate.
constexpr std::int32_t Today = 81000;

// Closes the windows in its own destructor, whose body runs before the base class is torn down, so
// no window is left open over a world that is already gone.
struct Program : testing_support::TablesProgram {
    Program() : TablesProgram(Today) {}
    ~Program() { closeWindows(); }

    // Reads the check book's record of running totals from the table on each call, so a test
    // compares what was really stored and not what a window still holds. If the record is absent,
    // a default-constructed one comes back in place of an error.
    data::TotalInv book()
    {
        data::Context ctx(tw.world());
        std::vector<data::TotalInv> out;
        files::readRange<data::TotalInv>(ctx.connection(), data::TotalInv::RecordNo_Key.get(),
                                         {files::Value(std::int64_t(rules::totals::CheckBook))}, out);
        return out.empty() ? data::TotalInv{} : out.front();
    }
    // Walks the table in RecordNo_Key order until the read gives anything but Ok. No filter
    // applies, so voided and reconciled entries are returned too, whichever tab or mode a list is
    // showing.
    std::vector<data::ChckBook> entries()
    {
        data::Context ctx(tw.world());
        files::View v(ctx.connection(), data::ChckBook::table(), &data::ChckBook::RecordNo_Key.get());
        std::vector<data::ChckBook> out;
        data::ChckBook e;
        while (v.next(e) == files::Status::Ok)
            out.push_back(e);
        return out;
    }
    // Entries written straight into the file, as another station left them.
    void store(std::initializer_list<data::ChckBook> es)
    {
        // These inserts leave the running totals alone: the test of the printed cheque stores one
        // this way and still expects a GST of 0. Enter through the form when a test is about
        // totals.
        data::Context ctx(tw.world());
        ctx.Access.ChckBook.open();
        for (const data::ChckBook& e : es) {
            // The insert writes the context's own record buffer, so each entry has to be copied
            // there first.
            ctx.CHE = e;
            // A fatal assertion returns from store alone, which is why store must be void; the
            // calling test carries on after it.
            ASSERT_EQ(ctx.Access.ChckBook.insert(), files::Level::Benign);
        }
    }
};

// Builds an entry in memory without running the kind rules. The Deposit flag follows from the
// kind's name, but InitialBalance is not set for any kind. For example, stored("Deposit", 90, 0)
// has Deposit set, no number, an empty Printed mark and the date 80997.
data::ChckBook stored(const char* kind, double amount, std::int32_t no, const char* printed = "",
                      bool voided = false)
{
    data::ChckBook e;
    e.DisplayItem = kind;
    e.Deposit = QString::fromLatin1(kind) == QLatin1String("Deposit");
    e.Amount = amount;
    e.CheckNo = no;
    e.Printed = printed;
    e.VoidCheck = voided;
    e.Date = Today - 3;
    e.Description = kind;
    return e;
}

// Finds the entry form that is on the screen now. After a successful save the tests ask again and
// do not reuse the old pointer, because batch entry goes on with a form ready for the next entry.
window::Form* entryForm()
{
    return testing_support::shownFormOf("Upd:CheckBook");
}

void press(lists::ListFrame* list, const char* button)
{
    testing_support::pressButton(list, button);
}

// The name must be that of a label inside the list, since the result of the search is used
// directly.
QString figure(lists::ListFrame* list, const char* name)
{
    return list->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// The kinds of the listed entries, top to bottom.
QStringList kinds(lists::ListFrame* list)
{
    QStringList out;
    auto* m = list->list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << static_cast<const data::ChckBook&>(*m->row(r)->record).DisplayItem.qstr();
    return out;
}

// Makes the first matching row, from the top, the current one. Without a match it records a
// failure but leaves the selection as it was and lets the test run on. The list must be one whose
// rows hold check book entries, because the records are cast without a check.
void selectWhere(lists::ListFrame* list, const std::function<bool(const data::ChckBook&)>& which)
{
    auto* m = list->list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (which(static_cast<const data::ChckBook&>(*m->row(r)->record))) {
            list->list()->setCurrentRow(r);
            // The buttons and globals that follow the current row are read right after this
            // returns, so the selection has to take effect here.
            settle();
            return;
        }
    ADD_FAILURE() << "no such row";
}

} // namespace

// Takes one entry of each kind through kindSettings and compares both flags and both prompts.
// Credit Card, Standing Order and PayPal are expected to get the same prompts as Check.
TEST(CheckBookRules, everyKindSetsBothFlagsAndItsPrompts)
{
    using tables::checkbook::kindSettings;
    struct Case {
        const char* kind;
        bool deposit, opening;
        const char* amountPrompt;
        const char* numberPrompt; // null: the number is disabled
    };
    const Case cases[] = {
        {"Check", false, false, "Amount:", "Check #:"},
        {"Debit Card", false, false, "Amount:", "Debit #:"},
        {"Service Charge", false, false, "Amount:", "SC #:"},
        {"Deposit", true, false, "Deposit:", nullptr},
        {"Initial Balance", false, true, "Balance:", nullptr},
        {"Credit Card", false, false, "Amount:", "Check #:"},
        {"Standing Order", false, false, "Amount:", "Check #:"},
        {"PayPal", false, false, "Amount:", "Check #:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Chosen right after a deposit that was an opening balance too: nothing is inherited.
        data::ChckBook e;
        e.Deposit = 1;
        e.InitialBalance = 1;
        e.DisplayItem = c.kind;
        // The call works in two ways at once: it changes the flags in the entry passed to it and
        // returns the states for the form's controls. Both results are checked below.
        const window::ControlStates s = kindSettings(e);
        EXPECT_EQ(e.Deposit != 0, c.deposit);
        EXPECT_EQ(e.InitialBalance != 0, c.opening);
        for (const window::ControlState& st : s) {
            if (st.name == QLatin1String("AMOUNT")) {
                EXPECT_EQ(st.caption, QString::fromLatin1(c.amountPrompt));
            }
            if (st.name == QLatin1String("CHECKNO")) {
                EXPECT_EQ(st.enabled, c.numberPrompt != nullptr);
                // A kind without a number has its control disabled, so there is no caption to
                // compare.
                if (c.numberPrompt) {
                    EXPECT_EQ(st.caption, QString::fromLatin1(c.numberPrompt));
                }
            }
        }
    }
    // The same entry goes through the rules twice. As an opening balance it gets "Initial Balance"
    // as its payee; turned into a cheque it must lose that text again, or the cheque would be made
    // out to it.
    data::ChckBook opening;
    opening.DisplayItem = "Initial Balance";
    kindSettings(opening);
    EXPECT_EQ(opening.PaidTo.qstr(), "Initial Balance");
    opening.DisplayItem = "Check";
    kindSettings(opening);
    EXPECT_TRUE(opening.PaidTo.empty()) << "the opening balance's texts go with it";

    // The reconcile lock of a card payment.
    data::ChckBook card;
    card.DisplayItem = "Credit Card";
    card.Reconciled = "R";
    for (const window::ControlState& st : kindSettings(card))
        EXPECT_EQ(st.enabled, false) << st.name.toStdString();
}

// The first entry satisfies every condition, and the later ones each break one: number 0, already
// marked "P", voided, or another kind. The deposit keeps number 5, so it is refused for its kind
// and not for a lack of number.
TEST(CheckBookRules, onlyNumberedUnvoidedChequesPrint)
{
    using tables::checkbook::printableCheque;
    EXPECT_TRUE(printableCheque(stored("Check", 10, 5)));
    EXPECT_FALSE(printableCheque(stored("Check", 10, 0))) << "no number";
    EXPECT_FALSE(printableCheque(stored("Check", 10, 5, "P")));
    EXPECT_FALSE(printableCheque(stored("Check", 10, 5, "", true)));
    EXPECT_FALSE(printableCheque(stored("Deposit", 10, 5)));
}

// The road of an operator: an opening balance, a cheque, a deposit refused
// for its zero amount and then saved, the totals under the list, a void.
TEST(CheckBookList, enteringAndVoidingMoveTheTotals)
{
    Program p;
    int printed = -1;
    // Stands in for the cheque document: it notes the number it was started with and returns no
    // window, so pressing Print leaves nothing on the screen to close.
    runtime::Runtime::get().registerProcedure(
        "Prn:CompanyCheck", [&printed](platform::ThreadContext&, const platform::Parameters& params) -> QWidget* {
            printed = params.value(QStringLiteral("CheckNo")).toInt();
            return nullptr;
        });
    lists::ListFrame* list = p.open("Brw:CheckBook");
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->button("Print")->isEnabled()) << "an empty book prints nothing";
    press(list, "Insert");
    window::Form* f = entryForm();
    ASSERT_TRUE(f);
    EXPECT_EQ(data::GLO().Category.qstr(), "CHECKBOOK");
    type(f, "DisplayItem", "Initial Balance");
    // The prompt changes in answer to the chosen kind, so pending events must run before it is
    // read.
    settle();
    EXPECT_EQ(f->prompt(QStringLiteral("Amount"))->text(), "Balance:");
    type(f, "Amount", "500.00");
    click(f->okButton());
    settle();
    EXPECT_DOUBLE_EQ(p.book().TOTALCOST, 500);
    EXPECT_EQ(kinds(list), QStringList{"Initial Balance"}) << "the saved entry shows while the form stays open";

    // Saving leads straight to the next entry. The prompt must be back to "Amount:" and the number
    // enabled, which shows that the opening balance's kind was not carried over.
    f = entryForm();
    ASSERT_TRUE(f) << "batch entry";
    EXPECT_EQ(f->prompt(QStringLiteral("Amount"))->text(), "Amount:") << "the next entry has no kind yet";
    EXPECT_TRUE(f->control(QStringLiteral("CheckNo"))->isEnabled());
    type(f, "DisplayItem", "Check");
    type(f, "CheckNo", "101");
    type(f, "Amount", "40.00");
    type(f, "PaidTo", "Stationer");
    click(f->okButton());
    settle();
    EXPECT_EQ(kinds(list), (QStringList{"Initial Balance", "Check"}));

    f = entryForm();
    ASSERT_TRUE(f);
    type(f, "DisplayItem", "Deposit");
    settle();
    EXPECT_FALSE(f->control(QStringLiteral("CheckNo"))->isEnabled());
    // No amount has been typed yet. The refusal must leave the form open with its input, because
    // the test goes on with the same form, adds only the amount and saves.
    click(f->okButton());
    settle();
    EXPECT_TRUE(p.person.saw(QStringLiteral("You need to enter an Amount for the Deposit.")));
    EXPECT_EQ(p.entries().size(), 2u) << "the refused deposit is not saved";
    type(f, "Amount", "200.00");
    click(f->okButton());
    settle();
    // Ends the batch entry; the form waiting for a fourth entry is dropped, so three rows are
    // expected below.
    click(entryForm(), "Cancel");
    settle();

    // The balance in TOTALCOST is 500 - 40 + 200 = 660. TOTALDUE holds the cheque's 40, LABOR the
    // deposit's 200 without the opening 500, and GST counts the one cheque.
    const data::TotalInv t = p.book();
    EXPECT_DOUBLE_EQ(t.TOTALCOST, 660);
    EXPECT_DOUBLE_EQ(t.TOTALDUE, 40);
    EXPECT_DOUBLE_EQ(t.LABOR, 200);
    EXPECT_DOUBLE_EQ(t.GST, 1);
    EXPECT_EQ(list->list()->model()->rowCount(), 3);
    EXPECT_EQ(figure(list, "TOTALCOST"), "660.00");
    EXPECT_EQ(figure(list, "LABOR"), "200.00");

    // Print and Void only for the cheque.
    selectWhere(list, [](const data::ChckBook& e) { return e.Deposit != 0; });
    EXPECT_FALSE(list->button("Print")->isEnabled());
    selectWhere(list, [](const data::ChckBook& e) { return e.CheckNo == 101; });
    // Selecting the row also puts the cheque's number into the globals.
    EXPECT_EQ(data::GLO().CheckNo, 101);
    press(list, "Print");
    EXPECT_EQ(printed, 101);
    EXPECT_TRUE(list->button("VOIDBUTTON")->isEnabled());
    // The answer is queued before the press, so that it is waiting when the confirmation comes up.
    p.person.answers.push_back(errors::Yes);
    press(list, "VOIDBUTTON");
    // The void gives the cheque's 40 back, 660 + 40 = 700, and takes it out of the count, which
    // falls from 1 to 0.
    EXPECT_DOUBLE_EQ(p.book().TOTALCOST, 700);
    EXPECT_DOUBLE_EQ(p.book().GST, 0);
    EXPECT_FALSE(list->button("VOIDBUTTON")->isEnabled());
    EXPECT_EQ(figure(list, "TOTALCOST"), "700.00");
    EXPECT_EQ(list->list()->model()->rowCount(), 3) << "a voided entry stays in the list";

    // Opening it shows its void date first, and it cannot be saved.
    p.person.shown.clear();
    press(list, "Change");
    f = entryForm();
    ASSERT_TRUE(f);
    EXPECT_TRUE(p.person.saw(QStringLiteral("This Check was Voided on ")));
    EXPECT_FALSE(f->okButton()->isEnabled());
    click(f, "Cancel");
    settle();
}

// A cheque marked "P" is locked against changes: the button reads View and the form opens with OK
// and the amount disabled, though Delete stays available. The second half tries a numbered cheque
// without an amount, which must be refused just as the deposit was.
TEST(CheckBookList, aPrintedChequeIsOnlyViewedAndAZeroAmountNumberedEntryIsRefused)
{
    Program p;
    p.store({stored("Check", 25, 7, "P")});
    lists::ListFrame* list = p.open("Brw:CheckBook");
    ASSERT_TRUE(list);
    settle();
    EXPECT_EQ(list->button("Change")->text(), "View");
    EXPECT_FALSE(list->button("Print")->isEnabled());
    EXPECT_FALSE(list->button("VOIDBUTTON")->isEnabled());
    EXPECT_TRUE(list->button("Delete")->isEnabled());
    press(list, "Change");
    window::Form* f = entryForm();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->okButton()->isEnabled());
    EXPECT_FALSE(f->control(QStringLiteral("Amount"))->isEnabled());
    click(f, "Cancel");
    settle();

    press(list, "Insert");
    f = entryForm();
    ASSERT_TRUE(f);
    type(f, "DisplayItem", "Check");
    type(f, "CheckNo", "8");
    click(f->okButton());
    settle();
    EXPECT_TRUE(p.person.saw(QStringLiteral("You need to enter an Amount for the Check.")));
    // Neither cheque may be counted: number 7 was written past the totals, and number 8 was
    // refused.
    EXPECT_DOUBLE_EQ(p.book().GST, 0);
    click(entryForm(), "Cancel");
    settle();
}

// Tags the deposit and cheque 8, reconciles them, and checks that the third entry, cheque 7, is
// left untouched in the table and in the list.
TEST(ReconcileCheck, marksTheTaggedEntriesReconciledToday)
{
    Program p;
    p.store({stored("Check", 25, 7), stored("Deposit", 90, 0), stored("Check", 30, 8)});
    // A second context on the same world, so the test can set and count tags itself beside the
    // window. It needs the tag file open for that.
    data::Context ctx(p.tw.world());
    ctx.Relate.TagFile_.open();
    // With a tag already present, the count of 0 below proves that the window clears old tags when
    // it starts, and not merely that there were none.
    data::SETTAG_(ctx, data::ChequeTags, 99); // left by another window
    // The Mode parameter decides the title, the rows and the caption of the action button.
    // Starting returns a general window, so the cast gives null if something other than a list
    // came up.
    auto* list = qobject_cast<lists::ListFrame*>(
        runtime::Runtime::get().start("Brw:ReconcileCheck", {{QStringLiteral("Mode"), QStringLiteral("Reconcile")}}));
    ASSERT_TRUE(list);
    settle();
    EXPECT_EQ(list->windowTitle(), "Select Checks to Reconcile...");
    EXPECT_EQ(data::CNTTAG_(ctx, data::ChequeTags), 0) << "starts with nothing tagged";
    EXPECT_EQ(list->list()->model()->rowCount(), 3) << "the deposit without a number too";
    QPushButton* reconcile = list->findChild<QPushButton*>("RECONCILEBUTTON");
    ASSERT_TRUE(reconcile);
    EXPECT_EQ(reconcile->text(), "&Reconcile");
    EXPECT_FALSE(reconcile->isEnabled());
    selectWhere(list, [](const data::ChckBook& e) { return e.Deposit != 0; });
    press(list, "Tag");
    selectWhere(list, [](const data::ChckBook& e) { return e.CheckNo == 8; });
    press(list, "Tag");
    ASSERT_TRUE(reconcile->isEnabled());
    click(reconcile);
    settle();
    int reconciled = 0;
    // The entries are told apart by the same conditions that chose the rows for tagging, so the
    // order in which they are read does not matter. The counter makes sure that both were really
    // met.
    for (const data::ChckBook& e : p.entries()) {
        if (e.Deposit != 0 || e.CheckNo == 8) {
            EXPECT_EQ(e.Reconciled.qstr(), "R");
            EXPECT_EQ(e.RecDate, Today);
            ++reconciled;
        } else {
            EXPECT_TRUE(e.Reconciled.empty());
        }
    }
    EXPECT_EQ(reconciled, 2);
    EXPECT_EQ(list->list()->model()->rowCount(), 1) << "the reconciled leave the list";
    EXPECT_EQ(data::CNTTAG_(ctx, data::ChequeTags), 0);
    EXPECT_FALSE(reconcile->isEnabled());
}

// The reconciliation of what was just marked: Print (reconciling) starts the
// reconciliation report for the dates of the entries marked, first to last,
// without asking the range; it lists every entry of those dates with its
// mark, and its preview is titled as the report heads its pages.
TEST(ReconcileCheck, printRunsTheReconciliationOfTheMarkedDatesToItsPreview)
{
    Program p;
    // Works on a copy and replaces the three-day date that stored gave it.
    auto dated = [](data::ChckBook e, std::int32_t daysAgo) {
        e.Date = Today - daysAgo;
        return e;
    };
    // The dates decide the result. The marked deposit (80997) and cheque 8 (80995) span the range;
    // cheque 10 (80996) falls inside it unmarked, while cheques 7 (80990) and 9 (80980) fall
    // outside and must not appear.
    p.store({dated(stored("Check", 25, 7), 10), dated(stored("Deposit", 90, 0), 3), dated(stored("Check", 30, 8), 5),
             dated(stored("Check", 40, 9), 20), dated(stored("Check", 15, 10), 4)});
    runtime::Runtime& rt = runtime::Runtime::get();
    REPORTS::INIT(&rt.errors(), nullptr);
    reports::registerProcedures(rt);
    std::vector<reportkit::PageList> previewed;
    reports::setPagesObserver([&](const QString&, const reportkit::PageList& pages) { previewed.push_back(pages); });
    // Sends the report to the previewer, which the loop below waits for.
    data::GLO().PrintPreview = 1;

    auto* list = qobject_cast<lists::ListFrame*>(
        rt.start("Brw:ReconcileCheck", {{QStringLiteral("Mode"), QStringLiteral("Reconcile")}}));
    ASSERT_TRUE(list);
    settle();
    QPushButton* print = list->findChild<QPushButton*>("Print");
    ASSERT_TRUE(print);
    EXPECT_TRUE(print->isVisible());
    EXPECT_FALSE(print->isEnabled()) << "nothing marked yet";
    selectWhere(list, [](const data::ChckBook& e) { return e.Deposit != 0; });
    press(list, "Tag");
    selectWhere(list, [](const data::ChckBook& e) { return e.CheckNo == 8; });
    press(list, "Tag");
    click(list->findChild<QPushButton*>("RECONCILEBUTTON"));
    settle();
    ASSERT_TRUE(print->isEnabled());
    click(print);
    reportkit::Previewer* shown = nullptr;
    // The preview comes up some time after the click, so the test looks up to 400 times with a
    // pause of 10 ms, at least four seconds in all, and stops as soon as it is found. Each round
    // also fails the test if the window asking for dates is open.
    for (int i = 0; i < 400 && !shown; ++i) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            EXPECT_NE(w->objectName(), "Win:AskforDay") << "the range is the marked one";
            if (auto* v = qobject_cast<reportkit::Previewer*>(w); v && v->isVisible())
                shown = v;
            // The previewer may also sit inside another window, so the children are searched when
            // the window itself is not one.
            if (!shown)
                if (auto* v = w->findChild<reportkit::Previewer*>(); v && v->isVisible())
                    shown = v;
        }
        settle();
        QTest::qWait(10);
    }
    // The observer refers to the local vector and must not stay behind once that is gone.
    reports::setPagesObserver(nullptr);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->windowTitle(), "Check Reconcilation Report");
    ASSERT_EQ(previewed.size(), 1u);
    // Collects the mark and number fields of the first page in the order they were laid out. An
    // unmarked entry gives no mark line, so cheque 10 adds one line where cheque 8 adds two; the
    // deposit's missing number is printed as ten zeros.
    QStringList lines;
    for (const reportkit::Item& i : previewed[0][0].items)
        if (i.control == "CHE:CheckNo" || i.control == "CHE:Reconciled")
            lines << i.control + "=" + i.text.trimmed();
    // Five days ago to three: cheque 8 and the deposit marked, cheque 10 between them not.
    EXPECT_EQ(lines, (QStringList{"CHE:Reconciled=R", "CHE:CheckNo=0000000008", "CHE:CheckNo=0000000010",
                                  "CHE:Reconciled=R", "CHE:CheckNo=0000000000"}));
    shown->close();
    settle();
}

TEST(ReconcileCheck, printModeListsOnlyPrintableChequesAndStartsTheDocumentWithTheTags)
{
    Program p;
    // Four of the five must be filtered out: the deposit, the printed cheque, the voided one and
    // the service charge. That leaves cheque 7 alone.
    p.store({stored("Check", 25, 7), stored("Deposit", 90, 0), stored("Check", 30, 8, "P"),
             stored("Check", 40, 9, "", true), stored("Service Charge", 3, 0)});
    int startedWith = -1;
    // Counts the tags at the moment the document starts. The list closes on Print, so this catches
    // a list that clears its tags too early.
    Program::standIn(QStringLiteral("Prn:CompanyCheckTagged"), [&startedWith](platform::ThreadContext& base) {
        startedWith = data::CNTTAG_(data::dataContext(base), data::ChequeTags);
    });
    auto* list = qobject_cast<lists::ListFrame*>(
        runtime::Runtime::get().start("Brw:ReconcileCheck", {{QStringLiteral("Mode"), QStringLiteral("Print")}}));
    ASSERT_TRUE(list);
    settle();
    EXPECT_EQ(list->windowTitle(), "Select Checks to Print...");
    ASSERT_EQ(list->list()->model()->rowCount(), 1);
    EXPECT_EQ(static_cast<const data::ChckBook&>(*list->list()->model()->row(0)->record).CheckNo, 7);
    QPushButton* print = list->findChild<QPushButton*>("RECONCILEBUTTON");
    ASSERT_TRUE(print);
    EXPECT_EQ(print->text(), "Print");
    press(list, "Tag");
    ASSERT_TRUE(print->isEnabled());
    // Closing may delete the list, and the guarded pointer then turns null instead of dangling.
    QPointer<lists::ListFrame> held(list);
    click(print);
    settle();
    EXPECT_FALSE(held && held->isVisible()) << "Print closes the list";
    EXPECT_EQ(startedWith, 1) << "the document finds the tags in place";
    EXPECT_EQ(p.entries()[0].Printed.qstr(), "") << "the fake document printed nothing";
}

// The compact list the expense list opens: the tab the full list stored,
// a booked cheque added here reaching the expenses, and its delete taking
// the cheque and its expense out again.
TEST(GetCheckBook, sharesTheTabAndBooksAndUnbooksTheExpense)
{
    Program p;
    lists::ListFrame* full = p.open("Brw:CheckBook");
    ASSERT_TRUE(full);
    auto* tabs = full->findChild<QTabBar*>();
    ASSERT_TRUE(tabs);
    // Tab positions count from 0, so this is the third tab.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    settle();
    ASSERT_EQ(full->currentTab(), 2);
    click(full, "Close");
    settle();

    lists::ListFrame* expenses = p.open("Brw:BusinessExpense");
    ASSERT_TRUE(expenses);
    // The compact list is opened by the expense list's button, which hands nothing back, so it is
    // looked up among the visible windows by its procedure name.
    press(expenses, "CheckBook");
    lists::ListFrame* list = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<lists::ListFrame*>(w); l && l->isVisible() && l->procedure() == QLatin1String("Brw:GetCheckBook"))
            list = l;
    ASSERT_TRUE(list);
    EXPECT_EQ(list->currentTab(), 2) << "tab 3 of either list";
    EXPECT_EQ(list->findChild<QTabBar*>()->tabText(2), "Rec&onciled");
    EXPECT_FALSE(list->findChild<QPushButton*>("VOIDBUTTON"));

    press(list, "Insert");
    window::Form* f = entryForm();
    ASSERT_TRUE(f);
    type(f, "DisplayItem", "Check");
    type(f, "CheckNo", "201");
    type(f, "Amount", "55.00");
    // This check box is what books the cheque as an expense; the account record read below must
    // carry its number and amount.
    click(f->checkBox(QStringLiteral("AddToPO")));
    click(f->okButton());
    settle();
    click(entryForm(), "Cancel");
    settle();
    EXPECT_DOUBLE_EQ(p.book().GST, 1);
    EXPECT_EQ(list->findChild<QLabel*>("GST")->text().toDouble(), 1);
    {
        // The context and view live in this inner block, so both are gone before the delete
        // further down changes the same tables.
        data::Context ctx(p.tw.world());
        files::View v(ctx.connection(), data::Account::table(), &data::Account::RecordNo_Key.get());
        data::Account a;
        ASSERT_EQ(v.next(a), files::Status::Ok);
        EXPECT_EQ(a.CheckNo, 201);
        EXPECT_DOUBLE_EQ(a.AmountPaid, 55);
    }

    // The list is still on the Reconciled tab it opened with. The first tab shows the new cheque,
    // which has to be the current row for Delete.
    QTest::mouseClick(list->findChild<QTabBar*>(), Qt::LeftButton, {}, list->findChild<QTabBar*>()->tabRect(0).center());
    settle();
    ASSERT_EQ(list->list()->model()->rowCount(), 1);
    p.person.answers.push_back(errors::Yes);
    press(list, "Delete");
    EXPECT_TRUE(p.entries().empty());
    EXPECT_DOUBLE_EQ(p.book().GST, 0);
    EXPECT_DOUBLE_EQ(p.book().TOTALCOST, 0);
    data::Context ctx(p.tw.world());
    files::View v(ctx.connection(), data::Account::table(), &data::Account::RecordNo_Key.get());
    data::Account a;
    // Any status but Ok on the first read means that no account record is left.
    EXPECT_NE(v.next(a), files::Status::Ok) << "the booked expense went with its cheque";
}
