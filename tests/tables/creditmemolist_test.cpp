/*
 * Drives the credit memo list through its window and checks both what the operator sees and what
 * reaches the data files. Program stores two customers, one invoice and three memos before a test
 * opens the list, and its destructor closes the windows left open. The helpers turn the list into
 * plain values: memo numbers in row order, a chosen row, and a digit per button. The void test
 * reads back through a context of its own, so it sees stored records and not the list's buffers.
 */
#include "data/rules/CreditMemoPosting.h"
#include "tables/credits/CreditMemoList.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

namespace {

using files::Level;
using testing_support::click;
using testing_support::settle;

struct Program : testing_support::TablesProgram {
    // The amounts fit together for the void test: invoice 1001 is paid in full with 100, and
    // voiding memo 1 for 40 must take customer A's balance from 60 to 100.
    Program()
    {
        data::Context ctx(tw.world());
        // EXPECT and not ASSERT, as a fatal assertion returns from its function and cannot be used
        // in a constructor.
        for (files::FileManager* f : {&ctx.Access.Customer, &ctx.Access.Invoice, &ctx.Access.Credit})
            EXPECT_EQ(f->open(), Level::Benign);
        ctx.CUS = data::Customer{};
        ctx.CUS.CustomerNo = "A";
        ctx.CUS.Balance = 60;
        ctx.CUS.EmailAddress = "ann@example.com";
        EXPECT_EQ(ctx.Access.Customer.insert(), Level::Benign);
        ctx.CUS = data::Customer{};
        ctx.CUS.CustomerNo = "B";
        EXPECT_EQ(ctx.Access.Customer.insert(), Level::Benign);
        ctx.INV = data::Invoice{};
        ctx.INV.InvoiceNo = 1001;
        ctx.INV.CustomerNo = "A";
        ctx.INV.TotalDue = 100;
        ctx.INV.AmountPaid = 100;
        EXPECT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
        memo(ctx, 1, "A", "Adams", "", 40, 0, "Returned");
        memo(ctx, 2, "B", "", "Bell Ltd", 15, 0, "");
        memo(ctx, 3, "A", "Adams", "", 5, 1, "");
    }
    static void memo(data::Context& ctx, files::Int32 no, const char* customerNo, const char* lname,
                     const char* company, double total, int voided, const char* memos)
    {
        ctx.CRE = data::Credit{};
        ctx.CRE.CreditMemoNo = no;
        // Memo 1 alone is tied to the invoice, so voiding it has an invoice to put right.
        ctx.CRE.INVOICENO = no == 1 ? 1001 : 0;
        ctx.CRE.CustomerNo = customerNo;
        ctx.CRE.LName = lname;
        ctx.CRE.CUSTOMER = lname;
        ctx.CRE.Company = company;
        ctx.CRE.TotalDue = total;
        ctx.CRE.VoidCreditMemo = files::UInt8(voided);
        ctx.CRE.Memos = memos;
        // Differs from the 81000 expected as VOIDDATE, so a copied date would show.
        ctx.CRE.Date = 80990;
        ctx.CRE.DISPLAYPAYMENTTERMS = rules::AccountCredit;
        EXPECT_EQ(ctx.Access.Credit.insert(), Level::Benign);
    }
    ~Program()
    {
        // Runs before the base class is torn down, so the test world still exists while the
        // windows close.
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        settle();
    }
};

std::vector<int> numbers(lists::ListFrame* list)
{
    std::vector<int> out;
    auto* model = list->list()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out.push_back(static_cast<const data::Credit&>(*model->row(r)->record).CreditMemoNo);
    return out;
}

void select(lists::ListFrame* list, int no)
{
    const std::vector<int> all = numbers(list);
    const auto at = std::find(all.begin(), all.end(), no);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_NE(at, all.end()) << no;
    list->list()->setCurrentRow(int(at - all.begin()));
}

// Copy Void Memo Email
QString states(lists::ListFrame* list)
{
    QString s;
    for (const char* b : {"Copy", "Void", "Memo", "Email"})
        s += list->button(b)->isEnabled() ? '1' : '0';
    return s;
}

TEST(CreditMemoList, TabsFilterTheirCategoriesAndAVoidMemoIsRedWithItsButtonsOff)
{
    Program p;
    lists::ListFrame* list = p.open("Brw:CreditMemo");
    ASSERT_TRUE(list);
    auto* bar = list->findChild<QTabBar*>();
    ASSERT_EQ(bar->count(), 6);
    EXPECT_EQ(numbers(list), (std::vector<int>{1, 2, 3}));
    bar->setCurrentIndex(3);
    EXPECT_EQ(numbers(list), (std::vector<int>{1, 3})) << "last names only";
    bar->setCurrentIndex(4);
    EXPECT_EQ(numbers(list), (std::vector<int>{2})) << "companies only";
    bar->setCurrentIndex(0);

    // Row 2 is memo 3, the void one; row 0 is memo 1, which must have no colour of its own.
    const auto* model = list->list()->model();
    EXPECT_EQ(model->data(model->index(2, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(model->data(model->index(0, 1), Qt::ForegroundRole).value<QColor>().isValid());

    select(list, 1);
    EXPECT_EQ(states(list), "1111");
    EXPECT_EQ(data::GLO().CreditMemoNo, 1);
    EXPECT_EQ(data::GLO().CustomerEmailAddress.str(), "ann@example.com");
    select(list, 3);
    EXPECT_EQ(states(list), "0001") << "void: no copy, void or memo";
    // Memo 2 belongs to customer B, who has no address, yet Email stays on; the refusal comes when
    // it is clicked.
    select(list, 2);
    EXPECT_EQ(states(list), "1101") << "no memo text";
    EXPECT_EQ(data::GLO().CustomerName.str(), "Bell Ltd") << "no customer name: the company";

    // E-mail to a customer without an address says why and starts nothing.
    click(list, "Email");
    settle();
    EXPECT_TRUE(p.person.saw("cannot be emailed without a Customer Email Address"));
}

TEST(CreditMemoList, VoidTakesTheCreditBackInTheOperatorsName)
{
    Program p;
    lists::ListFrame* list = p.open("Brw:CreditMemo");
    ASSERT_TRUE(list);
    select(list, 1);
    p.person.answers = {errors::No};
    click(list, "Void");
    settle();
    data::Context db(p.tw.world());
    db.Access.Credit.open();
    db.CRE.CreditMemoNo = 1;
    ASSERT_EQ(db.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key), Level::Benign);
    EXPECT_EQ(db.CRE.VoidCreditMemo, 0) << "No voids nothing";

    p.person.answers = {errors::Yes};
    click(list, "Void");
    settle();
    // CRE still holds number 1 from the fetch above, so the same key is read again.
    ASSERT_EQ(db.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key), Level::Benign);
    EXPECT_EQ(db.CRE.VoidCreditMemo, 1);
    EXPECT_EQ(db.CRE.VOIDDATE, 81000);
    db.Access.Customer.open();
    db.CUS.CustomerNo = "A";
    ASSERT_EQ(db.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign);
    EXPECT_DOUBLE_EQ(db.CUS.Balance, 100) << "the credit is back on the account";
    db.Access.Invoice.open();
    db.INV.InvoiceNo = 1001;
    ASSERT_EQ(db.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key), Level::Benign);
    // 40 of the 100 paid came from the memo: paid falls to 60 and 40 is owed again.
    EXPECT_DOUBLE_EQ(db.INV.AmountOwed, 40);
    EXPECT_DOUBLE_EQ(db.INV.AmountPaid, 60);
    EXPECT_EQ(states(list), "0001") << "the void memo's buttons follow at once";
}

} // namespace
