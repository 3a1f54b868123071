// The credit memo form and its line form as an operator uses them: an
// invoice taken over and its goods returned, the memo saved and voided, what
// closing the form starts, a second memo for the same invoice, and a saved
// memo whose posted figures stay as they were posted.

#include "data/Globals.h"
#include "platform/window/DocumentLines.h"
#include "data/rules/CreditMemoPosting.h"
#include "data/rules/RunningTotals.h"
#include "tables/credits/CreditFormRules.h"
#include "tables/credits/CreditLineForm.h"
#include "tables/credits/CreditMemoForm.h"
#include "tables/credits/CreditMemoList.h"
#include "tests/shared/PostingWorld.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <set>
#include <string>

namespace {

using files::Level;
using tables::credits::CreditMemoForm;
using testing_support::settle;
using testing_support::type;

// Seeds one consistent starting point for the tests: customer C1 owes 30, which is all of invoice
// 1001, which in turn is three BOLT at 10. BOLT and NUT both start with 7 in stock. The expected
// figures in the tests are worked from these numbers, so changing one here means changing the
// others too.
struct Program : testing_support::TablesProgram, testing_support::DocumentFixture<Program> {
    Program()
    {
        customer([](data::Customer& c) {
            c.CustomerNo = "C1";
            c.Customer_ = "Baker";
            c.LName = "Baker";
            c.Balance = 30;
        });
        invoice([](data::Invoice& i) {
            i.InvoiceNo = 1001;
            i.CustomerNo = "C1";
            i.CUSTOMER = "Baker";
            i.LName = "Baker";
            i.TotalDue = 30;
            i.AmountOwed = 30;
            i.RETAIL = 30;
        });
        data::Context c(tw.world());
        EXPECT_EQ(c.Access.Stock.open(), Level::Benign);
        for (const char* no : {"BOLT", "NUT"})
            addItem(no, 7, [no](data::Stock& s) {
                // NUT starts with 2 on back order so that the line test can see a return settle
                // them.
                s.Description = no;
                // The invoice's item has none on back order: a void puts its stock back as it was.
                s.AmountBackOrdered = std::string(no) == "NUT" ? 2 : 0;
                s.Retail = 10;
            });
        EXPECT_EQ(c.Access.Description.open(), Level::Benign);
        // The invoice's single line. Its amount, 3 x 10 = 30, has to agree with the invoice's
        // total, because crediting the whole invoice is expected to bring what it owes to 0.
        c.DEC.InvoiceNo = 1001;
        c.DEC.ItemNo = 1;
        c.DEC.StockNo = "BOLT";
        c.DEC.DESCRIPTION = "Bolt";
        c.DEC.QUANTITY = 3;
        c.DEC.PRICE = 10;
        c.DEC.AMOUNT = 30;
        c.DEC.BackOrder = 1;
        EXPECT_EQ(c.Access.Description.insert(), Level::Benign);
        // Every question answered Yes unless a test says otherwise.
        person.reply = errors::Yes;
        standInDocuments({"Prn:CreditMemoReceipt", "Prn:CreditMemo", "Prn:CreditMemoReverse", "WIN:EMAILCREDITMEMO"});
    }
    // Closes the forms while the fixture and its tables still exist, then lets their pending
    // events run.
    ~Program()
    {
        runtime::Runtime::get().closeAll();
        settle();
    }
    // The flag is raised before the start so that the form opens on a new memo; a save is expected
    // to lower it again. The result is null if anything but a memo form comes up, so callers check
    // it first.
    CreditMemoForm* newMemo()
    {
        data::GLO().NewCreditMemo = 1;
        auto* form = qobject_cast<CreditMemoForm*>(runtime::Runtime::get().start("Upd:CreditMemo"));
        settle();
        return form;
    }
    // Reads the stored memos in order of their number, voided ones included, until a read does not
    // succeed. The tests rely on that order when they take the first one.
    std::vector<data::Credit> memos()
    {
        data::Context c(tw.world());
        std::vector<data::Credit> out;
        c.Access.Credit.open();
        for (c.Access.Credit.setAtStart(data::Credit::CreditMemoNo_Key); c.Access.Credit.tryNext() == Level::Benign;)
            out.push_back(c.CRE);
        return out;
    }
};

// Refers to the record inside the form, so it must not be used after the form has closed.
const data::Credit& memoOf(window::Form* form)
{
    return static_cast<const data::Credit&>(form->record());
}

// Gives the line form on the screen, or null if there is none. A hidden form is passed over, so a
// null result also means that a line form was closed.
window::Form* shownLineForm()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Upd::CreditMemoDescription*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

} // namespace

// Credits invoice 1001 in full, checks each posted figure, then voids the memo from the list and
// compares the whole set of tables with the state before.
TEST(CreditMemoForm, anOperatorCreditsAWholeInvoiceAndVoidsItBackToWhereItWas)
{
    Program p;
    // Taken before the form opens, because typing the invoice number already moves stock, well
    // before the memo is saved.
    const testing_support::Dump before = p.tables();
    const double totalBefore = p.totals(rules::totals::CreditMemos).TOTALDUE;
    CreditMemoForm* form = p.newMemo();
    ASSERT_TRUE(form);
    type(form, "INVOICENO", "1001");
    settle();
    EXPECT_TRUE(p.person.saw(tables::credits::WholeInvoiceQuestion));
    // The invoice's goods are back in stock.
    EXPECT_DOUBLE_EQ(p.stock("BOLT").AmountInStock, 10);
    EXPECT_EQ(form->lines()->lines().size(), 1u);
    EXPECT_EQ(memoOf(form).CustomerNo.qstr(), "C1");
    EXPECT_FALSE(form->control("CUSTOMERNO")->isEnabled()) << "the invoice's customer stays";
    EXPECT_FALSE(form->control("DISPLAYPAYMENTTERMS")->isEnabled()) << "the invoice still owes";
    // A saved form may be deleted as it closes. The guarded pointer turns null then, so the check
    // below accepts either a deleted or a hidden form.
    const QPointer<CreditMemoForm> shown(form);
    p.save(form);
    ASSERT_TRUE(!shown || !shown->isVisible()) << p.person.texts().join('\n').toStdString();
    const std::vector<data::Credit> saved = p.memos();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_DOUBLE_EQ(saved[0].TotalDue, 30);
    EXPECT_EQ(saved[0]._draft, 0);
    // The credit of 30 settles the invoice: what it owes falls from 30 to 0, its paid amount
    // becomes 30, and the customer's balance drops from 30 to 0.
    EXPECT_DOUBLE_EQ(p.storedInvoice(1001)->AmountOwed, 0);
    EXPECT_DOUBLE_EQ(p.storedInvoice(1001)->AmountPaid, 30);
    EXPECT_DOUBLE_EQ(p.stored("C1")->Balance, 0);
    EXPECT_DOUBLE_EQ(p.totals(rules::totals::CreditMemos).TOTALDUE, totalBefore + 30);
    runtime::Runtime::get().closeAll();
    settle();

    lists::ListFrame* list = p.open("Brw:CreditMemo");
    ASSERT_TRUE(list);
    settle();
    QTest::mouseClick(list->button(QStringLiteral("Void")), Qt::LeftButton);
    settle();
    runtime::Runtime::get().closeAll();
    settle();
    // Invoice, balance, stock, finance and totals are back; the memo stays, void, with its lines.
    EXPECT_EQ(testing_support::changed(before, p.tables()),
              (std::set<std::string>{"Credit", "Crscription", "TotalInv"}));
    EXPECT_DOUBLE_EQ(p.totals(rules::totals::CreditMemos).TOTALDUE, totalBefore);
    EXPECT_EQ(p.memos().at(0).VoidCreditMemo, 1);
}

// Credits the same invoice twice. The second memo must name the first one in its message and take
// the customer, but not the goods.
TEST(CreditMemoForm, aSecondMemoForTheSameInvoiceTakesOnlyItsHeader)
{
    Program p;
    CreditMemoForm* first = p.newMemo();
    ASSERT_TRUE(first);
    type(first, "INVOICENO", "1001");
    settle();
    const QPointer<CreditMemoForm> saved(first);
    p.save(first);
    ASSERT_TRUE(!saved || !saved->isVisible());
    // Read from the table while only one memo exists, as the expected message is built from this
    // number.
    const files::Int32 firstNo = p.memos().at(0).CreditMemoNo;
    runtime::Runtime::get().closeAll();
    settle();

    CreditMemoForm* second = p.newMemo();
    ASSERT_TRUE(second);
    type(second, "INVOICENO", "1001");
    settle();
    EXPECT_TRUE(p.person.saw(tables::credits::creditedAlreadyText(1001, firstNo)));
    EXPECT_TRUE(second->lines()->lines().empty()) << "its goods came back once";
    // A second return of the three bolts would have made it 13.
    EXPECT_DOUBLE_EQ(p.stock("BOLT").AmountInStock, 10);
    EXPECT_EQ(memoOf(second).CustomerNo.qstr(), "C1") << "the header is taken";
}

// Runs three set-ups through the same save and compares what closing starts. In the first, e-mail
// is on as well, yet only the receipt starts and nothing is said about an address, so the receipt
// printer comes first.
TEST(CreditMemoForm, closingAfterASaveStartsTheReceiptOrSaysWhyNoEmailGoes)
{
    struct Case {
        const char* name;
        bool receiptPrinter;
        bool email;
        std::vector<std::string> started;
        bool noAddressMessage;
    };
    const Case cases[] = {
        {"receipt printer", true, true, {"Prn:CreditMemoReceipt"}, false},
        {"e-mail without an address", false, true, {}, true},
        {"save only", false, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new program for each case, so no memo or message from the case before is found.
        Program p;
        // Must be set before the form opens, as the caption of its OK button already depends on
        // it.
        p.setRep([&](data::SetRep& ser) {
            // Any printer name counts as having a receipt printer; an empty one means there is
            // none.
            ser.ReceiptPrinter = c.receiptPrinter ? "Till" : "";
            ser.PRINTINVOICE = 0;
            ser.EMAILINVOICE = c.email;
        });
        CreditMemoForm* form = p.newMemo();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->okButton()->text(), c.email ? QStringLiteral("Save and Email") : QStringLiteral("Save"));
        type(form, "INVOICENO", "1001");
        settle();
        const QPointer<CreditMemoForm> saved(form);
        p.save(form);
        ASSERT_TRUE(!saved || !saved->isVisible());
        EXPECT_EQ(Program::started(), c.started);
        EXPECT_EQ(p.person.saw(QString::fromLatin1(tables::credits::NoCreditEmailText)), c.noAddressMessage);
        // The number stays in the globals after the form has closed, where a document started next
        // can find it, and the flag for a new memo is lowered.
        EXPECT_EQ(data::GLO().CreditMemoNo, p.memos().at(0).CreditMemoNo);
        EXPECT_EQ(data::GLO().NewCreditMemo, 0);
    }
}

// Opens a saved memo for change. The posted amounts, the invoice number and the lines are locked,
// while the order number can still be edited and saved.
TEST(CreditMemoForm, aSavedMemoKeepsWhatItPostedAndItsLines)
{
    Program p;
    CreditMemoForm* form = p.newMemo();
    ASSERT_TRUE(form);
    type(form, "INVOICENO", "1001");
    settle();
    p.save(form);
    runtime::Runtime::get().closeAll();
    settle();
    lists::ListFrame* list = p.open("Brw:CreditMemo");
    ASSERT_TRUE(list);
    settle();
    QTest::mouseClick(list->button(QStringLiteral("Change")), Qt::LeftButton);
    settle();
    auto* change = qobject_cast<CreditMemoForm*>(testing_support::shownForm<CreditMemoForm>());
    ASSERT_TRUE(change);
    for (const char* posted : {"SHIPPING", "LABOR", "INVOICENO"})
        EXPECT_TRUE(change->entry(QString::fromLatin1(posted))->isReadOnly()) << posted;
    EXPECT_FALSE(change->lines()->button("INSERT")->isEnabled());
    EXPECT_TRUE(change->entry("PONUMBER")->isEnabled() && !change->entry("PONUMBER")->isReadOnly());
    type(change, "PONUMBER", "R-7");
    // Noted before the save, so that the comparison afterwards shows whether changing the memo
    // posted it a second time.
    const double balance = p.stored("C1")->Balance;
    // The form called from the list may be gone once its save has run.
    const QPointer<CreditMemoForm> changed(change);
    p.save(change);
    EXPECT_TRUE(!changed || !changed->isVisible());
    EXPECT_EQ(p.memos().at(0).PONUMBER.qstr(), "R-7");
    EXPECT_DOUBLE_EQ(p.stored("C1")->Balance, balance) << "a change posts nothing";
}

// A copy request a list left behind is no part of a new memo from the frame:
// the memo starts blank, and the request is gone.
TEST(CreditMemoForm, aNewMemoFromTheFrameIsNoCopyOfTheMemoLastCopied)
{
    Program p;
    CreditMemoForm* form = p.newMemo();
    ASSERT_TRUE(form);
    type(form, "INVOICENO", "1001");
    settle();
    p.save(form);
    runtime::Runtime::get().closeAll();
    settle();
    // The one line of the first memo is the starting count; a copy would raise it to 2.
    ASSERT_EQ(p.count("SELECT COUNT(*) FROM \"Crscription\""), 1);
    // Plants a leftover copy request that names the memo just saved, as if a list had set it.
    data::GLO().CopyFlag = 1;
    data::GLO().CreditMemoNo = p.memos().at(0).CreditMemoNo;

    form = p.newMemo();
    ASSERT_TRUE(form);
    EXPECT_EQ(data::GLO().CopyFlag, 0);
    EXPECT_TRUE(form->lines()->lines().empty()) << "no line of the memo copied before";
    // Checks the table as well as the form, since a copied line could have been stored without
    // being shown.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"Crscription\""), 1);
}

namespace {

// A new memo for C1 with the line form open on its first line.
void openFirstLine(Program& p, CreditMemoForm*& form, window::Form*& line)
{
    // The customer is typed and no invoice, so the memo starts without lines. The forms come back
    // through the parameters because the fatal assertions need a void function; callers wrap the
    // call to stop when it fails.
    form = p.newMemo();
    ASSERT_TRUE(form);
    type(form, "CUSTOMERNO", "C1");
    settle();
    QTest::mouseClick(form->lines()->button("INSERT"), Qt::LeftButton);
    settle();
    line = shownLineForm();
    ASSERT_TRUE(line);
}

} // namespace

// Returns 3 NUT, raises the line to 5 and then cancels the memo, checking after each step that
// stock moves by the difference alone.
TEST(CreditMemoDescription, aReturnedLineMovesOnlyWhatItsQuantityChanged)
{
    Program p;
    CreditMemoForm* form = nullptr;
    window::Form* line = nullptr;
    ASSERT_NO_FATAL_FAILURE(openFirstLine(p, form, line));
    type(line, "STOCKNO", "NUT");
    EXPECT_TRUE(line->entry("PRICE")->text().trimmed().startsWith(QStringLiteral("10.00"))) << "filled from the item";
    type(line, "QUANTITY", "3");
    QTest::mouseClick(line->okButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(p.person.saw(tables::credits::ReturnQuestion));
    // The return puts 3 on the 7 in stock and brings the 2 on back order to 0.
    EXPECT_DOUBLE_EQ(p.stock("NUT").AmountInStock, 10);
    EXPECT_DOUBLE_EQ(p.stock("NUT").AmountBackOrdered, 0);
    ASSERT_TRUE(line->isVisible()) << "ready for the next line";
    // After the save the form stands ready for another line. Cancelling it drops that empty line,
    // and the saved one remains.
    QTest::mouseClick(line->cancelButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(form->lines()->lines().size(), 1u);

    // Change works on the current row, so the line is selected first.
    form->lines()->list()->setCurrentRow(0);
    QTest::mouseClick(form->lines()->button("CHANGE"), Qt::LeftButton);
    settle();
    line = shownLineForm();
    ASSERT_TRUE(line);
    type(line, "QUANTITY", "5");
    QTest::mouseClick(line->okButton(), Qt::LeftButton);
    settle();
    // The line already returned 3, so raising it to 5 adds 2: 10 + 2 = 12. Posting the full 5
    // again would give 15.
    EXPECT_DOUBLE_EQ(p.stock("NUT").AmountInStock, 12) << "two more back, not five";
    settle();

    // Cancel takes the returns back out and leaves no memo behind.
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
    // Cancelling the memo reverses all 5 returned, 12 - 5 = 7, which is the stock the test began
    // with.
    EXPECT_DOUBLE_EQ(p.stock("NUT").AmountInStock, 7);
    EXPECT_TRUE(p.memos().empty());
}

// A clear restocking check holds no fee; set on the line, the fee starts at
// the company's and the amount follows it.
TEST(CreditMemoDescription, theRestockingFeeStartsAtTheCompanysFee)
{
    Program p;
    // Set before the memo opens. With the percentage switched off, the 5 is a sum of money, and
    // with the standing fee off, a new line begins with the check box clear and a fee of 0.
    p.setUp([](data::SetUp& s) {
        s.RESTOCKINGFEE = 5;
        s.ALWAYSRESTOCKFEE = 0;
        s.USERESTOCKINGPERCENT = 0;
    });
    CreditMemoForm* form = nullptr;
    window::Form* line = nullptr;
    ASSERT_NO_FATAL_FAILURE(openFirstLine(p, form, line));
    type(line, "STOCKNO", "NUT");
    EXPECT_EQ(line->entry("RESTOCKINGFEE")->text().trimmed().toDouble(), 0);
    testing_support::click(line, "RESTOCKINGCHECK");
    settle();
    EXPECT_EQ(line->entry("RESTOCKINGFEE")->text().trimmed().toDouble(), 5);
    EXPECT_TRUE(line->control("RESTOCKINGAMOUNT")->property("text").toString().contains("5.00"));
    // The line form is closed before the memo it belongs to, and neither is saved.
    QTest::mouseClick(line->cancelButton(), Qt::LeftButton);
    settle();
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
}
