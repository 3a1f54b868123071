/*
 * Checks how payments move the books: the payment's own row, the paid and owed amounts of its
 * invoice, and the customer's balance and credit left. Program writes the starting records, opens
 * the history windows on contexts it keeps alive, and reads the stored records back. The
 * FinanceRules tests call the rule functions directly; the others work the windows through their
 * buttons and entries, let the event loop settle and compare what was stored. Starting records are
 * written without any posting, so a test sets a balance that suits its invoices itself.
 */
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "platform/access/Session.h"
#include "platform/runtime/Runtime.h"
#include "platform/report/Previewer.h"
#include "platform/window/Form.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"
#include "shared/Procedures.h"
#include "tables/Procedures.h"
#include "shared/lists/ListFrame.h"
#include "tables/customers/CustomerRules.h"
#include "tables/customers/CustomerWindows.h"
#include "tables/customers/PaymentForm.h"
#include "platform/files/View.h"
#include "tests/shared/PostingWorld.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QThread>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using testing_support::Operator;
using testing_support::settle;
using testing_support::type;

// The program's date in these tests. Records are dated as offsets from it, so a date that was kept
// can be told from one that was set during the test.
constexpr std::int32_t Today = 81000;

// The world of one test: records to start from, windows to work and the stored result to compare.
// The writing helpers put rows straight into the tables, so none of them moves an invoice's
// amounts or a customer's balance as the payment form would. What a test expects therefore depends
// on the figures it passed in, not on a sum of the rows.
struct Program : testing_support::TablesProgram {
    // One context for each window asked for. The windows refer to these contexts, so they are held
    // by pointer: the vector may grow without moving a context that an open window still uses.
    std::vector<std::unique_ptr<data::Context>> callers;

    // The histories show one customer's or invoice's rows: a view filtered on
    // its key's next field, which only a range should fix, stops the test
    // (views are strict in every test run).
    Program() : TablesProgram(Today) {}
    // Closing the windows in the destructor's body comes before the members are destroyed, so no
    // window outlives the context in callers that it refers to.
    ~Program() { closeWindows(); }

    // The number doubles as the last name. The test's own function runs last, so it can add fields
    // or replace both of these.
    template <typename F> void customer(const char* no, F fill)
    {
        TablesProgram::customer([&](data::Customer& c) {
            c.CustomerNo = no;
            c.LName = no;
            fill(c);
        });
    }
    // An invoice of the customer: its total, what was paid of it, and its charge record.
    void invoice(std::int32_t no, const char* customerNo, double total, double paid)
    {
        // Writes two records: the invoice and the charge row that stands for it in the finance
        // table. For a total of 100 with 30 paid, 70 is owed and the date paid is ten days back;
        // with nothing paid the date is 0. The 30 appears on the invoice alone, so a test that
        // needs the payment's row calls payment() too, and one that needs the customer's balance
        // sets it in customer().
        TablesProgram::invoice([&](data::Invoice& i) {
            i.InvoiceNo = no;
            i.CustomerNo = customerNo;
            i.TotalDue = total;
            i.AmountPaid = paid;
            i.AmountOwed = total - paid;
            i.DatePaid = paid != 0 ? Today - 10 : 0;
        });
        finance([&](data::Finance& f) {
            f.CustomerNo = customerNo;
            f.InvoiceNo = no;
            f.CheckInvoice = 1;
            f.InvoiceTotal = total;
            f.AmountDue = total;
            f.Date = Today - 20;
        });
    }
    // The order matters: the buffer is cleared first, then the new row gets its number, then the
    // test fills in its fields and the row is inserted. Clearing later would wipe the number. The
    // fields a test leaves out keep their cleared values, so a row is a payment or an opening
    // balance only when its function says so.
    template <typename F> void finance(F fill)
    {
        data::Context ctx(tw.world());
        ctx.Access.Finance.open();
        data::Finance::table().clear(ctx.FIN);
        ASSERT_EQ(ctx.Access.Finance.primeAutoInc(), files::Level::Benign);
        fill(ctx.FIN);
        ASSERT_EQ(ctx.Access.Finance.insert(), files::Level::Benign);
    }
    // A payment, against an invoice or not, as the form writes one.
    void payment(std::int32_t invoiceNo, const char* customerNo, double amount, const char* kind = "Cash")
    {
        // The sign of the amount due tells the two sorts of payment apart. A payment of 50 against
        // an invoice stores 50 paid and -50 due, which offsets the charge of that invoice; without
        // an invoice both are +50. The date is ten days back, later than the charge that invoice()
        // writes.
        finance([&](data::Finance& f) {
            f.CustomerNo = customerNo;
            f.InvoiceNo = invoiceNo;
            f.AmountPaid = amount;
            f.AmountDue = invoiceNo != 0 ? -amount : amount;
            f.DisplayPaymentTerms = kind;
            f.Date = Today - 10;
        });
    }

    // A customer that is not there is reported as a failure and comes back as an empty record, so
    // the test goes on without touching a missing value.
    data::Customer stored(const char* no)
    {
        const std::optional<data::Customer> c = TablesProgram::stored(no);
        EXPECT_TRUE(c) << no;
        return c.value_or(data::Customer{});
    }
    data::Invoice storedInvoice(std::int32_t no)
    {
        const std::optional<data::Invoice> i = TablesProgram::storedInvoice(no);
        EXPECT_TRUE(i) << no;
        return i.value_or(data::Invoice{});
    }
    // Reads the customer's finance rows through the key on the customer number, charges and
    // payments alike. A caller that wants payments alone has to skip the rows with CheckInvoice
    // set.
    std::vector<data::Finance> ledger(const char* no)
    {
        data::Context ctx(tw.world());
        files::View v(ctx.connection(), data::Finance::table(), &data::Finance::CustomerNo_Key.get());
        v.setRange({files::Value(std::string(no))});
        std::vector<data::Finance> out;
        data::Finance f;
        while (v.next(f) == files::Status::Ok)
            out.push_back(f);
        return out;
    }

    // The customer list's call: the history on a context whose Customer buffer holds the customer.
    lists::ListFrame* history(const char* no)
    {
        // A new context for each call, as a separate caller would have. The search below compares
        // the window's context with this one, so a history opened by an earlier call is not
        // mistaken for the one asked for now.
        callers.push_back(std::make_unique<data::Context>(tw.world()));
        data::Context& ctx = *callers.back();
        ctx.CUS = stored(no);
        // The context is a parameter and not a capture because the lambda is a temporary: it is
        // gone when this statement ends, while the coroutine may still be waiting and would read a
        // dead capture. The reference stays valid since callers keeps the context.
        [](data::Context& c) -> runtime::Task { co_await runtime::call("Brw:CustomerFinanceHistory", c); }(ctx);
        settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<lists::ListFrame*>(w);
                f && f->isVisible() && &f->context() == &ctx && f->objectName() == "Brw:CustomerFinanceHistory")
                return f;
        // No window on this context is an expected result too: while one history is open, another
        // call brings that one forward and opens none of its own. Tests use the null for exactly
        // that.
        return nullptr;
    }
    // An invoice form's or list's call: the payments of the invoice in the Invoice buffer.
    lists::ListFrame* payments(std::int32_t invoiceNo, int financeState)
    {
        callers.push_back(std::make_unique<data::Context>(tw.world()));
        data::Context& ctx = *callers.back();
        // The window takes its invoice from this buffer, so it is filled before the call. The
        // customer's buffer is filled only when the invoice's customer exists; for an invoice of
        // an unknown customer it stays as the new context made it.
        ctx.INV = storedInvoice(invoiceNo);
        if (const std::optional<data::Customer> c = TablesProgram::stored(ctx.INV.CustomerNo.str().c_str()))
            ctx.CUS = *c;
        // The parameters are taken by value, so they live in the coroutine and not in the calling
        // statement. The state passed in them chooses how the window treats the invoice: with 1,
        // the charge of a new invoice takes the first payment itself.
        [](data::Context& c, platform::Parameters params) -> runtime::Task {
            co_await runtime::call("Brw:InvoiceFinanceHistory", c, std::move(params));
        }(ctx, platform::Parameters{{QStringLiteral("financeState"), financeState}});
        settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<lists::ListFrame*>(w);
                f && f->isVisible() && &f->context() == &ctx && f->objectName() == "Brw:InvoiceFinanceHistory")
                return f;
        return nullptr;
    }
    // Reads by invoice number and not by customer, so the count includes the charge: an invoice
    // with two payments gives three rows.
    std::vector<data::Finance> rowsOf(std::int32_t invoiceNo)
    {
        std::vector<data::Finance> out;
        data::Context ctx(tw.world());
        EXPECT_EQ(files::readRange<data::Finance>(ctx.connection(), data::Finance::InvoiceNo_Key.get(),
                                                  {files::Value(std::int64_t(invoiceNo))}, out),
                  files::Status::Ok);
        return out;
    }
};

// Gives the payment form on screen, or null when there is none. Tests use both answers: null after
// OK shows that the form accepted the payment and closed, the same pointer after OK shows that it
// refused and stayed open.
tables::PaymentForm* paymentForm()
{
    return testing_support::shownForm<tables::PaymentForm>();
}

void chooseKind(window::Form* form, const char* kind)
{
    type(form, "DisplayPaymentTerms", kind);
}

// The history row of this invoice (by the Inv # column) that carries a payment.
int paymentRow(lists::ListFrame* list, std::int32_t invoiceNo)
{
    const auto* m = list->list()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        const auto* f = static_cast<const data::Finance*>(m->row(r)->record.get());
        // The charge carries the same invoice number as its payments, so the number alone would
        // also match the charge; its CheckInvoice flag rules it out. With several payments the
        // first row wins.
        if (f->InvoiceNo == invoiceNo && !f->CheckInvoice)
            return r;
    }
    return -1;
}

// Settles first, since a button's state follows the highlighted row and may still be catching up
// with a row chosen just before. A button that is missing or disabled is reported and not clicked.
// The assertion leaves this helper only, so the test goes on and its next check shows what did not
// happen.
void press(lists::ListFrame* list, const char* button)
{
    settle();
    QPushButton* b = list->button(QString::fromLatin1(button));
    ASSERT_TRUE(b) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    testing_support::click(b);
}

} // namespace

TEST(FinanceRules, rowActionsKindsCardsAndColours)
{
    using namespace tables::customers;
    // Two invoices that differ in the amount owed alone. A null pointer in the table below stands
    // for a row whose invoice was not found, or that has none.
    data::Invoice owing, settled;
    owing.AmountOwed = 70;
    settled.AmountOwed = 0;
    // A row with an amount paid can be opened; it can also be deleted unless its invoice is
    // settled or it belongs to a credit memo, and in those two cases opening it means viewing. So
    // a payment of 30 on an invoice that owes 70 gives change and remove, and the same payment on
    // a settled invoice gives change and view. A credit memo's own record has nothing paid and can
    // only be deleted, and a charge allows none of the three.
    struct RowCase {
        const char* what;
        std::int32_t invoiceNo, creditNo;
        bool charge;
        double paid;
        const data::Invoice* invoice;
        bool change, remove, view;
    } rows[] = {
        {"charge", 1, 0, true, 0, &owing, false, false, false},
        {"payment, no document", 0, 0, false, 25, nullptr, true, true, false},
        {"payment, invoice owing", 1, 0, false, 30, &owing, true, true, false},
        {"payment, invoice paid", 1, 0, false, 30, &settled, true, false, true},
        {"payment, credit memo", 0, 5, false, 30, nullptr, true, false, true},
        {"credit memo record", 0, 5, false, 0, nullptr, false, true, false},
        {"payment, invoice gone", 1, 0, false, 30, nullptr, true, true, false},
    };
    for (const RowCase& c : rows) {
        data::Finance f;
        f.InvoiceNo = c.invoiceNo;
        f.CreditMemoNo = c.creditNo;
        f.CheckInvoice = c.charge;
        f.AmountPaid = c.paid;
        const HistoryRowActions a = historyRowActions(&f, c.invoice);
        EXPECT_EQ(a.change, c.change) << c.what;
        EXPECT_EQ(a.remove, c.remove) << c.what;
        EXPECT_EQ(a.view, c.view) << c.what;
        // The buttons for the documents behind a row depend on the numbers in the row, not on
        // finding the record: the payment whose invoice is gone still offers the invoice.
        EXPECT_EQ(a.invoice, c.invoiceNo != 0) << c.what;
        EXPECT_EQ(a.credit, c.creditNo != 0) << c.what;
    }
    // An empty list has no row to pass, and null must not allow a change.
    EXPECT_FALSE(historyRowActions(nullptr, nullptr).change);

    // Kinds compare without regard to case: the list's "PayPal" is the rule's "Paypal".
    EXPECT_FALSE(kindDetails("PayPal").keepsCard);
    // The prompt follows the word that was stored: both spellings mean the same kind, but each is
    // shown in its own spelling.
    EXPECT_EQ(kindDetails("cheque").checkPrompt, "Cheque #:");
    EXPECT_EQ(kindDetails("Check").checkPrompt, "Check #:");
    EXPECT_TRUE(kindDetails("VISA").card);
    EXPECT_EQ(kindDetails("Debit").cardPrompt, "Debit Card #:");
    EXPECT_EQ(kindDetails("Debit").expiryPrompt, "Valid From:");
    EXPECT_TRUE(kindDetails("Money Order").moneyOrder);
    EXPECT_TRUE(kindDetails("Money Order").keepsCard);
    EXPECT_FALSE(kindDetails("Wire Transfer").keepsCard);
    // One asterisk for each digit, so 123 becomes three of them. A code of 0 is left readable.
    EXPECT_EQ(maskedCheckCode("123"), "***");
    EXPECT_EQ(maskedCheckCode("0"), "0");

    // Amounts within half a cent of zero on either side keep the default colour, which an invalid
    // QColor stands for, so a rounding remainder does not look like a debt. Two cents owed is
    // already red and two cents in credit blue.
    struct ColourCase {
        double balance;
        QColor colour;
    } colours[] = {{0.005, QColor()}, {0.02, QColor(255, 0, 0)}, {-0.02, QColor(0, 0, 255)}, {-0.005, QColor()}};
    for (const ColourCase& c : colours)
        EXPECT_EQ(historyBalanceColour(c.balance), c.colour) << c.balance;
}

TEST(FinanceRules, proposedDetailsFromTheStoredCards)
{
    using namespace tables::customers;
    // Two cards of the same kind, spelled with different case, cannot be told apart by kind, so
    // the choices add the last four digits. Further down the second becomes a MasterCard and the
    // kinds alone are enough.
    data::Customer c;
    c.DisplayPaymentTerms = "Visa";
    c.CreditCardNo = "4111111111111111";
    c.VinNo = 123;
    c.DisplayPaymentTerms1 = "visa";
    c.CreditCardNo1 = "4222222222222222";
    EXPECT_EQ(cardChoices(c), (QStringList{"Visa-1111", "visa-2222"}));
    // The wording changes only when both things hold: the question comes from the invoice's form
    // and the two kinds differ. Whether None is the default depends on the form alone, so the
    // second card's kind does not change it.
    struct QuestionCase {
        const char* second; // the secondary card's kind
        bool invoice;       // the invoice's payment form, else the customer's
        const char* text;
        bool noneByDefault;
    } questions[] = {{"visa", false, "Please select a Credit Card to use.", false},
                     {"MasterCard", false, "Please select a Credit Card to use.", false},
                     {"visa", true, "Please select a Credit Card to use.", true},
                     {"MasterCard", true, "Please select Credit Card for use.", true}};
    for (const QuestionCase& q : questions) {
        data::Customer two = c;
        two.DisplayPaymentTerms1 = q.second;
        const CardQuestion asked = cardQuestion(two, q.invoice);
        EXPECT_EQ(asked.text, q.text) << q.second << " " << q.invoice;
        EXPECT_EQ(asked.noneByDefault, q.noneByDefault) << q.second << " " << q.invoice;
    }
    data::Finance f;
    // The last argument is the place of the chosen choice, counted from zero: 1 takes the second
    // card and its number. With -1 nothing was chosen, and as there were two cards to choose from
    // the payment becomes Cash.
    proposePayment(f, c, 1);
    EXPECT_EQ(f.CreditCardNo.qstr(), "4222222222222222");
    proposePayment(f, c, -1);
    EXPECT_EQ(f.DisplayPaymentTerms.qstr(), "Cash");
    c.DisplayPaymentTerms1 = "MasterCard";
    EXPECT_EQ(cardChoices(c), (QStringList{"Visa", "MasterCard"}));
    // Without a number the second card does not count, so there is nothing to choose. The same -1
    // then proposes the one card left, with its code, where with two cards it meant Cash.
    c.CreditCardNo1 = "";
    EXPECT_TRUE(cardChoices(c).isEmpty());
    data::Finance one;
    proposePayment(one, c, -1);
    EXPECT_EQ(one.DisplayPaymentTerms.qstr(), "Visa");
    EXPECT_EQ(one.CreditCardVinNo, 123);
    // With no card and no payment terms on file, Cash is what remains.
    c.CreditCardNo = "";
    c.DisplayPaymentTerms = "";
    data::Finance none;
    proposePayment(none, c, -1);
    EXPECT_EQ(none.DisplayPaymentTerms.qstr(), "Cash");
}

// One customer is followed through four postings. The balance goes 150, 80, 30, 20 and -30 while
// credit left goes 350, 420, 470, 480 and 500, the last held at the limit. The steps build on each
// other, so a change to an early amount shifts the figures expected after it.
TEST(PaymentForm, paymentsMoveInvoiceBalanceAndCreditLeft)
{
    Program p;
    // The two invoices below come to 170 while the balance is 150. The expected figures start from
    // the stored 150, so a posting that added up the invoices instead of moving the balance by the
    // payment would show.
    p.customer("S000000001", [](data::Customer& c) {
        c.Balance = 150;
        c.CreditLimit = 500;
        c.CreditLeft = 350;
    });
    p.invoice(1, "S000000001", 70, 0);
    p.invoice(2, "S000000001", 100, 0);
    lists::ListFrame* list = p.history("S000000001");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Browse Finance History of  S000000001");

    // A new payment naming an invoice that owes 70 proposes 70 and pays it off.
    press(list, "Insert");
    tables::PaymentForm* form = paymentForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Add Finance Information...");
    EXPECT_EQ(form->entry("CustomerNo")->text(), "S000000001");
    EXPECT_EQ(form->dropList("DisplayPaymentTerms")->currentText(), "Cash");
    type(form, "InvoiceNo", "1");
    EXPECT_EQ(form->entry("FINANCEAMOUNTPAID")->text(), "70.00");
    EXPECT_TRUE(form->checkBox("InitialBalance")->isHidden()) << "no opening balance against an invoice";
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(paymentForm());
    data::Invoice inv = p.storedInvoice(1);
    EXPECT_DOUBLE_EQ(inv.AmountPaid, 70);
    EXPECT_DOUBLE_EQ(inv.AmountOwed, 0);
    EXPECT_EQ(inv.DatePaid, Today);
    data::Customer cus = p.stored("S000000001");
    // 150 less the 70 paid leaves 80, and the same 70 comes back to the credit left: 350 becomes
    // 420.
    EXPECT_DOUBLE_EQ(cus.Balance, 80);
    EXPECT_DOUBLE_EQ(cus.CreditLeft, 420);

    // 50 against invoice 2, changed to 60 later: balance and credit left by the
    // difference, the payment's date and the invoice's date paid kept.
    press(list, "Insert");
    form = paymentForm();
    ASSERT_TRUE(form);
    // Measured while no invoice is named yet, to compare with the place of the entry once the
    // initial balance box above has gone.
    const int amountAt = form->entry("FINANCEAMOUNTPAID")->mapTo(form, QPoint(0, 0)).y();
    type(form, "InvoiceNo", "2");
    EXPECT_FALSE(form->control("INITIALBALANCE")->isVisible()) << "no initial balance against an invoice";
    EXPECT_EQ(form->entry("FINANCEAMOUNTPAID")->mapTo(form, QPoint(0, 0)).y(), amountAt)
        << "the entries below stay where the operator saw them";
    type(form, "FINANCEAMOUNTPAID", "50");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 30);
    {
        // As if paid ten days ago, the invoice's date paid set by another payment since.
        data::Context ctx(p.tw.world());
        ctx.Access.Finance.open();
        ctx.Access.Invoice.open();
        // Both records are written behind the window's back, with two different dates. Ten days
        // back on the payment and five on the invoice differ from each other and from Today, so
        // the checks after the change can tell which date was kept and whether one was copied over
        // the other.
        for (data::Finance& f : p.ledger("S000000001"))
            if (f.InvoiceNo == 2 && !f.CheckInvoice) {
                ctx.FIN = f;
                ctx.FIN.Date = Today - 10;
                ASSERT_EQ(ctx.Access.Finance.tryUpdate(), files::Level::Benign);
            }
        ctx.INV = p.storedInvoice(2);
        ctx.INV.DatePaid = Today - 5;
        ASSERT_EQ(ctx.Access.Invoice.tryUpdate(), files::Level::Benign);
    }
    // The list reads the rows again so that the change starts from the payment as it is now
    // stored, and the payment is looked up again because its row may have moved.
    list->list()->refresh();
    list->list()->setCurrentRow(paymentRow(list, 2));
    press(list, "Change");
    form = paymentForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Change Finance Information...");
    EXPECT_EQ(form->entry("FINANCEAMOUNTPAID")->text(), "50.00");
    EXPECT_TRUE(form->entry("InvoiceNo")->isReadOnly());
    EXPECT_FALSE(form->checkBox("InitialBalance")->isEnabled());
    type(form, "FINANCEAMOUNTPAID", "60");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    // Going from 50 to 60 posts 10: the invoice moves from 50 paid to 60 and from 50 owed to 40,
    // the balance from 30 to 20 and the credit left from 470 to 480. Posting the full 60 again
    // would leave the invoice with 110 paid.
    inv = p.storedInvoice(2);
    EXPECT_DOUBLE_EQ(inv.AmountPaid, 60);
    EXPECT_DOUBLE_EQ(inv.AmountOwed, 40);
    EXPECT_EQ(inv.DatePaid, Today - 5) << "the date paid stays unless the payment's date is edited";
    cus = p.stored("S000000001");
    EXPECT_DOUBLE_EQ(cus.Balance, 20);
    EXPECT_DOUBLE_EQ(cus.CreditLeft, 480) << "credit left moves by the difference, not by the whole payment";
    for (const data::Finance& f : p.ledger("S000000001"))
        if (f.InvoiceNo == 2 && !f.CheckInvoice) {
            EXPECT_EQ(f.Date, Today - 10);
            EXPECT_DOUBLE_EQ(f.AmountPaid, 60);
            EXPECT_DOUBLE_EQ(f.AmountDue, -60);
        }

    // A payment of 50 without an invoice on 480 left of 500: credit left stops at the limit.
    press(list, "Insert");
    form = paymentForm();
    ASSERT_TRUE(form);
    type(form, "FINANCEAMOUNTPAID", "50");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    cus = p.stored("S000000001");
    // The balance may go below zero: 20 less 50 is -30, a credit. The credit left would come to
    // 530 but is held at the limit of 500.
    EXPECT_DOUBLE_EQ(cus.Balance, -30);
    EXPECT_DOUBLE_EQ(cus.CreditLeft, 500);

    // The balance line follows, in blue for a credit.
    auto* balance = list->findChild<QLabel*>("BALANCE");
    EXPECT_EQ(balance->text(), "-30.00");
    EXPECT_TRUE(balance->styleSheet().contains("#0000ff")) << balance->styleSheet().toStdString();

    // The invoice tab's search finds the invoice number within this customer's rows.
    list->findChild<QTabBar*>()->setCurrentIndex(1);
    settle();
    // Five rows: the charges of the two invoices, the payment of each, and the payment without an
    // invoice.
    EXPECT_EQ(list->list()->model()->rowCount(), 5);
    // The highlight starts on the first row, so the search itself has to move it to invoice 2.
    list->list()->setCurrentRow(0);
    QTest::keyClicks(list->list()->locator(), "2");
    ASSERT_TRUE(list->list()->current());
    EXPECT_EQ(static_cast<const data::Finance*>(list->list()->current())->InvoiceNo, 2);
}

// An open invoice list follows a payment at once, without being used again:
// the paid invoice shows its new balance and the highlight stays where it was.
TEST(PaymentForm, anOpenInvoiceListFollowsThePaymentKeepingItsHighlight)
{
    Program p;
    p.customer("S000000001", [](data::Customer& c) { c.Balance = 170; });
    p.invoice(1, "S000000001", 70, 0);
    p.invoice(2, "S000000001", 100, 0);
    lists::ListFrame* invoices = p.open("Brw:Invoice");
    ASSERT_TRUE(invoices);
    const auto* rows = invoices->list()->model();
    // Reads what the open list shows and not the table, since the point is that the list follows.
    // A missing invoice gives -1, which cannot be confused with the 0 of a paid one.
    auto owed = [&](std::int32_t no) -> double {
        for (int r = 0; r < rows->rowCount(); ++r)
            if (const auto* i = static_cast<const data::Invoice*>(rows->row(r)->record.get()); i->InvoiceNo == no)
                return i->AmountOwed;
        return -1.0;
    };
    // The number of the highlighted invoice, or 0 when no row is highlighted.
    auto highlighted = [&] {
        const auto* i = static_cast<const data::Invoice*>(invoices->list()->current());
        return i ? i->InvoiceNo : 0;
    };
    // The row is found by its number, so the test does not depend on the list's order. Invoice 2
    // is highlighted and invoice 1 is paid: a highlight that jumped to the changed row would be
    // noticed.
    for (int r = 0; r < rows->rowCount(); ++r)
        if (static_cast<const data::Invoice*>(rows->row(r)->record.get())->InvoiceNo == 2)
            invoices->list()->setCurrentRow(r);
    ASSERT_EQ(highlighted(), 2);
    EXPECT_DOUBLE_EQ(owed(1), 70);

    lists::ListFrame* list = p.history("S000000001");
    ASSERT_TRUE(list);
    press(list, "Insert");
    tables::PaymentForm* form = paymentForm();
    ASSERT_TRUE(form);
    type(form, "InvoiceNo", "1");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    // The 70 proposed for invoice 1 settles it, and the list shows that without a refresh from the
    // test. Invoice 2 still owes its 100.
    EXPECT_DOUBLE_EQ(owed(1), 0);
    EXPECT_DOUBLE_EQ(owed(2), 100);
    EXPECT_EQ(highlighted(), 2);
}

// The form reads the payment, another station writes it, and only then is OK pressed. The first OK
// must be refused before the invoice or the customer has moved; the second must post the
// difference from the stored 50. Posting at the refused attempt as well would count the 10 twice.
TEST(PaymentForm, aChangeRefusedAsChangedElsewherePostsOnceWhenRetried)
{
    Program p;
    p.customer("S000000001", [](data::Customer& c) { c.Balance = 50; });
    p.invoice(1, "S000000001", 100, 50);
    p.payment(1, "S000000001", 50);
    lists::ListFrame* list = p.history("S000000001");
    ASSERT_TRUE(list);
    list->list()->setCurrentRow(paymentRow(list, 1));
    press(list, "Change");
    tables::PaymentForm* form = paymentForm();
    ASSERT_TRUE(form);
    type(form, "FINANCEAMOUNTPAID", "60");
    {
        // Another station writes the payment meanwhile (its cheque number only).
        data::Context other(p.tw.world());
        other.Access.Finance.open();
        // The customer has one payment, so the row that is not the charge is the one open in the
        // form. The update goes through a context of its own, as another station's would.
        for (const data::Finance& f : p.ledger("S000000001"))
            if (!f.CheckInvoice)
                other.FIN = f;
        other.FIN.CheckNo = 77;
        ASSERT_EQ(other.Access.Finance.tryUpdate(), files::Level::Benign);
    }
    p.person.shown.clear();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(paymentForm(), form) << "the form stays open";
    EXPECT_TRUE(p.person.saw("changed by another station")) << p.person.texts().join("/").toStdString();
    EXPECT_DOUBLE_EQ(p.storedInvoice(1).AmountPaid, 50) << "nothing was posted";
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 50);
    // The second attempt goes from the stored 50 to 60, a difference of 10: paid 60, owed 40 and a
    // balance of 50 - 10 = 40. Had the refused attempt posted as well, the figures would be 70, 30
    // and 30.
    type(form, "FINANCEAMOUNTPAID", "60");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(paymentForm());
    EXPECT_DOUBLE_EQ(p.storedInvoice(1).AmountPaid, 60);
    EXPECT_DOUBLE_EQ(p.storedInvoice(1).AmountOwed, 40);
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 40) << "the difference, once";
}

TEST(PaymentForm, openingBalanceAndOnAccount)
{
    // Typed before or after the box is ticked, an opening balance of 250 raises
    // the balance by 250; changed to 300 it raises it by 50 more.
    for (const bool tickFirst : {true, false}) {
        // A new world for each pass, so both orders of typing and ticking start from a balance of
        // 10 and must come to the same figures.
        Program p;
        p.customer("S000000001", [](data::Customer& c) { c.Balance = 10; });
        p.invoice(1, "S000000001", 100, 0);
        lists::ListFrame* list = p.history("S000000001");
        ASSERT_TRUE(list);
        press(list, "Insert");
        tables::PaymentForm* form = paymentForm();
        ASSERT_TRUE(form);
        if (tickFirst)
            QTest::mouseClick(form->checkBox("InitialBalance"), Qt::LeftButton);
        type(form, "FINANCEAMOUNTPAID", "250");
        if (!tickFirst)
            QTest::mouseClick(form->checkBox("InitialBalance"), Qt::LeftButton);
        EXPECT_TRUE(form->entry("InvoiceNo")->isHidden());
        EXPECT_EQ(form->prompt("FINANCEAMOUNTPAID")->text(), "New Balance:");
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        settle();
        // An opening balance is a debt and not a payment, so it is added: 10 + 250 = 260.
        EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 260) << tickFirst;

        // The row is found by its flag, since it carries no invoice number that paymentRow() could
        // look for. The assertion further down stops the test if there is none.
        int row = -1;
        const auto* m = list->list()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (static_cast<const data::Finance*>(m->row(r)->record.get())->InitialBalance)
                row = r;
        ASSERT_GE(row, 0);
        EXPECT_EQ(m->cellText(row, 3), "INIBAL");
        list->list()->setCurrentRow(row);
        press(list, "Change");
        form = paymentForm();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->entry("FINANCEAMOUNTPAID")->text(), "250.00");
        type(form, "FINANCEAMOUNTPAID", "300");
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        settle();
        // Changed from 250 to 300, the row adds just the 50 between them: 260 + 50 = 310. Adding
        // the whole 300 would give 560.
        EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 310) << tickFirst;

        // What follows does not depend on the order of ticking and typing, so one pass is enough.
        if (!tickFirst)
            continue;
        // On Account is no payment against an invoice: refused, the kind must be chosen again.
        press(list, "Insert");
        form = paymentForm();
        ASSERT_TRUE(form);
        type(form, "InvoiceNo", "1");
        p.person.shown.clear();
        chooseKind(form, "On Account");
        ASSERT_EQ(p.person.shown.size(), 1u);
        EXPECT_EQ(p.person.shown[0].text, "Sorry, you cannot use On Account as a payment against an Invoice!");
        EXPECT_EQ(p.person.shown[0].caption, "Excuse me...");
        // The refused kind is not put back to the one before: the list is left with no choice, so
        // the operator has to pick again.
        EXPECT_EQ(form->dropList("DisplayPaymentTerms")->currentIndex(), -1);
        chooseKind(form, "Cheque");
        EXPECT_EQ(form->prompt("CheckNo")->text(), "Cheque #:");
        EXPECT_FALSE(form->entry("CheckNo")->isHidden());
        EXPECT_TRUE(form->entry("CreditCardNo")->isHidden());
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        settle();
        EXPECT_DOUBLE_EQ(p.storedInvoice(1).AmountPaid, 0) << "a cancelled payment posts nothing";
    }
}

// Card data goes through three views: the choice between two cards of one kind, the form while the
// payment is written, which shows the data in full, and the same payment viewed later, masked. The
// invoice is paid off in between because a payment on a settled invoice can only be viewed.
TEST(PaymentForm, cardChoiceAndCardDataMaskedWhenViewed)
{
    Program p;
    p.customer("V000000001", [](data::Customer& c) {
        c.DisplayPaymentTerms = "Visa";
        c.CreditCardNo = "4111111111111111";
        c.CreditCardDate = "12/27";
        c.VinNo = 321;
        c.DisplayPaymentTerms1 = "Visa";
        c.CreditCardNo1 = "4222222222222222";
        c.CreditCardDate1 = "11/28";
        c.VinNo1 = 654;
        c.Balance = 40;
    });
    p.invoice(1, "V000000001", 40, 0);
    lists::ListFrame* list = p.history("V000000001");
    ASSERT_TRUE(list);

    QStringList offered;
    QString question;
    // Settled and checked here instead of through press(), which settles first: the timer below
    // would then fire before the question is up and find no box to answer.
    settle();
    ASSERT_TRUE(list->button("Insert")->isEnabled());
    // The question is modal: answered from the event loop it runs.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        question = box->windowTitle() + "|" + box->text();
        for (QAbstractButton* b : box->buttons())
            offered << b->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Visa-2222")
                b->click();
    });
    // This click does not return until the question is answered, so the answer had to be arranged
    // beforehand. By the next line the chosen card is already in the form.
    QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
    tables::PaymentForm* form = paymentForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(question, "Excuse me...|Please select a Credit Card to use.");
    // Sorted, as the order in which the message box lists its buttons is not what is being
    // checked.
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"&None", "Visa-1111", "Visa-2222"}));
    EXPECT_EQ(form->entry("CreditCardNo")->text(), "4222222222222222") << "in full while it is being written";
    EXPECT_EQ(form->entry("CreditCardVinNo")->text(), "654");
    type(form, "InvoiceNo", "1");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    // The invoice was for 40 and the amount proposed for it was left as it stood, so nothing is
    // owed any more. That is what turns the payment's Change into View below.
    EXPECT_DOUBLE_EQ(p.storedInvoice(1).AmountOwed, 0);

    // The paid invoice's payment is only viewed, with its card data masked.
    list->list()->setCurrentRow(paymentRow(list, 1));
    settle();
    QPushButton* change = list->button("Change");
    // The button changes its text but keeps its name, so press() still finds it as Change.
    EXPECT_EQ(change->text(), "View");
    EXPECT_EQ(change->toolTip(), "View Payment Method");
    EXPECT_FALSE(list->button("Delete")->isEnabled());
    press(list, "Change");
    form = paymentForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->viewOnly());
    EXPECT_FALSE(form->okButton()->isVisible());
    EXPECT_FALSE(form->entry("FINANCEAMOUNTPAID")->isEnabled());
    // The card number keeps its last four digits behind twelve asterisks. The date loses its first
    // character, so 11/28 reads *1/28, and the code 654 is masked completely.
    EXPECT_EQ(form->entry("CreditCardNo")->text(), "************2222");
    EXPECT_EQ(form->entry("CreditCardDate")->text(), "*1/28");
    EXPECT_EQ(form->entry("CreditCardVinNo")->text(), "***");
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();

    // No row of the list shows card data, and no message named it.
    const auto* m = list->list()->model();
    // Goes through all cells for pieces of both card numbers and for the date and code of the card
    // used. The pieces are short, so a number shown in part would be found as well.
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            for (const char* secret : {"4222", "4111", "11/28", "654"})
                EXPECT_FALSE(m->cellText(r, c).contains(QString::fromLatin1(secret))) << r << " " << c;
    for (const QString& t : p.person.texts())
        EXPECT_FALSE(t.contains("4222")) << t.toStdString();
}

TEST(FinanceHistory, deletingAPaymentTakesItBack)
{
    Program p;
    // The figures agree with one another: 100 invoiced less 30 paid is a balance of 70, and a
    // limit of 100 less 70 leaves 30. Deleting the payment must then bring them to 100 and 0.
    p.customer("S000000001", [](data::Customer& c) {
        c.Balance = 70;
        c.CreditLimit = 100;
        c.CreditLeft = 30;
    });
    p.invoice(1, "S000000001", 100, 30);
    p.payment(1, "S000000001", 30);
    lists::ListFrame* list = p.history("S000000001");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->list()->model()->rowCount(), 2);

    // The charge of the invoice is the invoice's own: neither changed nor deleted here.
    for (int r = 0; r < 2; ++r)
        if (r != paymentRow(list, 1)) {
            list->list()->setCurrentRow(r);
            settle();
            EXPECT_FALSE(list->button("Change")->isEnabled());
            EXPECT_FALSE(list->button("Delete")->isEnabled());
            EXPECT_TRUE(list->button("Invoice")->isEnabled()) << "the invoice behind the row opens";
            EXPECT_FALSE(list->button("Credit")->isEnabled()) << "no credit memo, and its form is not there yet";
        }
    list->list()->setCurrentRow(paymentRow(list, 1));
    settle();
    EXPECT_EQ(list->button("Change")->text(), "&Change") << "the invoice still owes";

    // The invoice behind the row opens for a change on the list's context.
    static int seenInvoice = 0, seenRequest = 0;
    // Registered under the name of the invoice form, this procedure opens no window and notes what
    // it was called with: the invoice in the caller's buffer and the request. It stays registered
    // after this block, so it writes to static variables and captures nothing.
    runtime::Runtime::get().registerProcedure(
        "Upd:Invoice", [](platform::ThreadContext& base, const platform::Parameters&) -> QWidget* {
            seenInvoice = data::dataContext(base).INV.InvoiceNo;
            seenRequest = base.GlobalRequest;
            return nullptr;
        });
    press(list, "Invoice");
    settle();
    EXPECT_EQ(seenInvoice, 1);
    EXPECT_EQ(seenRequest, platform::ChangeRecord);

    // No keeps everything; Yes deletes the row, the invoice and the balance follow.
    p.person.answers = {errors::No};
    press(list, "Delete");
    settle();
    EXPECT_EQ(p.ledger("S000000001").size(), 2u);
    EXPECT_DOUBLE_EQ(p.storedInvoice(1).AmountPaid, 30);
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 70);
    p.person.answers = {errors::Yes};
    press(list, "Delete");
    settle();
    EXPECT_EQ(p.ledger("S000000001").size(), 1u);
    // The delete gives back what the payment took: the invoice goes from 30 paid to 0 and owes its
    // 100 again, the balance goes from 70 to 100 and the credit left from 30 to 0.
    const data::Invoice inv = p.storedInvoice(1);
    EXPECT_DOUBLE_EQ(inv.AmountPaid, 0);
    EXPECT_DOUBLE_EQ(inv.AmountOwed, 100);
    const data::Customer cus = p.stored("S000000001");
    EXPECT_DOUBLE_EQ(cus.Balance, 100);
    EXPECT_DOUBLE_EQ(cus.CreditLeft, 0);
    EXPECT_EQ(list->list()->model()->rowCount(), 1);
    EXPECT_EQ(list->findChild<QLabel*>("BALANCE")->text(), "100.00");

    // An opening balance deleted takes its own amount back out.
    p.finance([](data::Finance& f) {
        f.CustomerNo = "S000000001";
        f.InitialBalance = 1;
        f.DisplayPaymentTerms = "INIBAL";
        f.AmountDue = 250;
        f.Date = Today - 30;
    });
    list->list()->refresh();
    const auto* m = list->list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (static_cast<const data::Finance*>(m->row(r)->record.get())->InitialBalance)
            list->list()->setCurrentRow(r);
    p.person.answers = {errors::Yes};
    press(list, "Delete");
    settle();
    // The opening balance was written straight into the table and had not been added to the
    // customer's 100. Its delete takes 250 out all the same, which gives 100 - 250 = -150.
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, -150);
}

// A payment or a delete whose invoice cannot be written posts nothing: the
// refusal is told once, the form stays with what was typed, and the same
// action goes through once the invoice can be written again.
TEST(FinanceHistory, aPostingTheInvoiceRefusesLeavesTheBooksAsTheyWere)
{
    Program p;
    p.customer("S000000001", [](data::Customer& c) { c.Balance = 100; });
    p.invoice(1, "S000000001", 100, 0);
    // Kept for the whole test, as the refusal below is switched on and off through this connection
    // while the windows work on their own.
    data::Context db(p.tw.world());
    // A trigger makes SQLite abort any update of the Invoice table. It is part of the database and
    // not of one connection, so it also stops the window's writes. RAISE(ABORT) undoes the one
    // statement and leaves an open transaction as it is, so rows written before it go away only if
    // the program rolls back. Switch it off before switching it on again: a second trigger of the
    // same name would be an error.
    auto refuse = [&](bool on) {
        ASSERT_EQ(db.connection().exec(files::Store::Data,
                                       on ? "CREATE TRIGGER refuse BEFORE UPDATE ON \"Invoice\" BEGIN "
                                            "SELECT RAISE(ABORT, 'refused'); END"
                                          : "DROP TRIGGER refuse"),
                  SQLITE_OK);
    };
    lists::ListFrame* list = p.history("S000000001");
    ASSERT_TRUE(list);

    refuse(true);
    press(list, "Insert");
    tables::PaymentForm* form = paymentForm();
    ASSERT_TRUE(form);
    type(form, "InvoiceNo", "1");
    type(form, "FINANCEAMOUNTPAID", "40");
    p.person.shown.clear();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.person.shown.size(), 1u) << "the refusal, once";
    ASSERT_EQ(paymentForm(), form) << "the form stays open";
    // The entry shows the number filled up with zeros to eight places, so 1 reads 00000001.
    EXPECT_EQ(form->entry("InvoiceNo")->text(), "00000001") << "what was typed stays";
    EXPECT_EQ(p.ledger("S000000001").size(), 1u) << "no payment was written";
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 100);
    // The stored balance alone would not show everything: a buffer left at 60 after the refusal
    // could carry the amount into a later posting.
    EXPECT_DOUBLE_EQ(list->context().CUS.Balance, 100) << "the customer's buffer is as it was";

    refuse(false);
    // Nothing is typed again. The 40 that was refused is still in the form and is posted once: 60
    // owed on the invoice and a balance of 60.
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(paymentForm());
    EXPECT_EQ(p.ledger("S000000001").size(), 2u);
    EXPECT_DOUBLE_EQ(p.storedInvoice(1).AmountOwed, 60);
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 60);

    // The payment's delete, refused the same way, then carried out.
    list->list()->refresh();
    // The payment was added after the list was opened, so its row is looked up in the refreshed
    // rows.
    list->list()->setCurrentRow(paymentRow(list, 1));
    settle();
    refuse(true);
    p.person.shown.clear();
    p.person.answers = {errors::Yes};
    press(list, "Delete");
    settle();
    EXPECT_EQ(p.person.shown.size(), 2u) << "the question and the refusal, once";
    EXPECT_EQ(p.ledger("S000000001").size(), 2u);
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 60);
    EXPECT_DOUBLE_EQ(p.storedInvoice(1).AmountOwed, 60);
    refuse(false);
    p.person.answers = {errors::Yes};
    press(list, "Delete");
    settle();
    EXPECT_EQ(p.ledger("S000000001").size(), 1u);
    // The second delete gives the 40 back once: 60 + 40 = 100 for the invoice and the balance
    // alike. A refused delete that had already moved one of them would leave 140.
    EXPECT_DOUBLE_EQ(p.storedInvoice(1).AmountOwed, 100);
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 100);
}

TEST(FinanceHistory, oneWindowInTheProcessEachCustomerWithItsOwnRowsAndColours)
{
    Program p;
    // The balances sit on either side of the colour limits: half a cent keeps the default, two
    // cents owed is red and two cents in credit is blue. The first customer has two rows, since it
    // gets a credit memo row next to the payment given to each customer.
    struct Case {
        const char* no;
        double balance;
        const char* colour; // in the style sheet; empty: the default colour
        int rows;
    } cases[] = {{"A000000001", 0.005, "", 2}, {"B000000002", 0.02, "#ff0000", 1}, {"C000000003", -0.02, "#0000ff", 1}};
    for (const Case& c : cases) {
        p.customer(c.no, [&](data::Customer& cu) { cu.Balance = c.balance; });
        p.payment(0, c.no, 10);
    }
    p.finance([](data::Finance& f) {
        f.CustomerNo = "A000000001";
        f.CreditMemoNo = 7;
        f.AmountDue = -5;
        f.Date = Today;
    });
    {
        // The credit memo itself has to be on file as well as the finance row that names it,
        // because the window opens it from its number later on.
        data::Context ctx(p.tw.world());
        ctx.Access.Credit.open();
        data::Credit::table().clear(ctx.CRE);
        ASSERT_EQ(ctx.Access.Credit.primeAutoInc(), files::Level::Benign);
        ctx.CRE.CreditMemoNo = 7;
        ctx.CRE.CustomerNo = "A000000001";
        ASSERT_EQ(ctx.Access.Credit.insert(), files::Level::Benign);
    }
    // Counts the visible history windows whatever context they are on. history() looks at one
    // context only and could not show that a second window had opened.
    auto openHistories = [] {
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "Brw:CustomerFinanceHistory" && w->isVisible())
                ++open;
        return open;
    };
    // Each customer in turn, once the one before is closed: its own rows only.
    for (const Case& c : cases) {
        lists::ListFrame* w = p.history(c.no);
        ASSERT_TRUE(w) << c.no;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Browse Finance History of  ") + c.no);
        const QString style = w->findChild<QLabel*>("BALANCE")->styleSheet();
        if (*c.colour)
            EXPECT_TRUE(style.contains(QString::fromLatin1(c.colour))) << c.no << style.toStdString();
        else
            EXPECT_TRUE(style.isEmpty()) << c.no << style.toStdString();
        EXPECT_EQ(w->list()->model()->rowCount(), c.rows) << c.no;
        auto* tabs = w->findChild<QTabBar*>();
        ASSERT_TRUE(tabs);
        // Compared as text, not as pointers. The two customers without a credit memo only need to
        // show that their credit memo tab is empty, although the first customer's memo is in the
        // same table; the rest of the loop belongs to the first customer.
        if (std::string_view(c.no) != "A000000001") {
            tabs->setCurrentIndex(2);
            settle();
            EXPECT_EQ(w->list()->model()->rowCount(), 0) << "no credit memo, no row";
            // The tab is kept for the next opening: back to the first.
            tabs->setCurrentIndex(0);
            settle();
            w->close();
            settle();
            continue;
        }
        // The credit-memo tab shows only rows with a credit memo, still of that customer.
        tabs->setCurrentIndex(2);
        settle();
        ASSERT_EQ(w->list()->model()->rowCount(), 1);
        EXPECT_EQ(w->list()->model()->cellText(0, 2), "00000007");
        // Its credit memo opens in the credit-memo form.
        EXPECT_TRUE(w->button("Credit")->isEnabled());
        static int seenMemo = 0, seenRequest = 0;
        runtime::Runtime::get().registerProcedure(
            "Upd:CreditMemo", [](platform::ThreadContext& base, const platform::Parameters&) -> QWidget* {
                seenMemo = data::dataContext(base).CRE.CreditMemoNo;
                seenRequest = base.GlobalRequest;
                return nullptr;
            });
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(2);
        w->list()->setCurrentRow(0);
        press(w, "Credit");
        settle();
        EXPECT_EQ(seenMemo, 7);
        EXPECT_EQ(seenRequest, platform::ChangeRecord);
        // Opening the memo fills the credit buffer of the window's own context; the customer's
        // buffer there must still hold the customer whose rows are shown.
        EXPECT_EQ(w->context().CUS.CustomerNo.qstr(), "A000000001");
        tabs->setCurrentIndex(0);
        settle();
        EXPECT_EQ(w->list()->model()->rowCount(), 2);
        // A header sort orders the same customer's rows.
        QHeaderView* header = w->list()->table()->horizontalHeader();
        // The middle of the heading of column 6, in the coordinates of the header's viewport, so
        // that the click lands on the column and not on an edge that resizes it.
        const QPoint at(header->sectionViewportPosition(6) + header->sectionSize(6) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        settle();
        ASSERT_EQ(w->list()->model()->rowCount(), 2);
        // The payment has 10 due and is ten days old, the credit memo has -5 due and is from
        // today. Oldest first would put the payment on top; ordered by the amount due, -5.00 comes
        // first.
        EXPECT_EQ(w->list()->model()->cellText(0, 6), "-5.00") << "by Due, not by date";
        w->close();
        settle();
    }

    // While one is open, asking again, for its customer or another, only
    // brings it forward, still on its first customer's rows.
    lists::ListFrame* first = p.history("A000000001");
    ASSERT_TRUE(first);
    for (const char* again : {"A000000001", "B000000002"}) {
        // Each call adds a context even when no window opens on it. The count proves that the call
        // was made, so the null above means that no window appeared on the new context and not
        // that nothing was tried.
        const std::size_t callers = p.callers.size();
        EXPECT_FALSE(p.history(again)) << again;
        EXPECT_EQ(p.callers.size(), callers + 1);
        EXPECT_EQ(openHistories(), 1) << again;
        EXPECT_EQ(first->windowTitle(), QStringLiteral("Browse Finance History of  A000000001"));
        EXPECT_EQ(first->list()->model()->rowCount(), 2);
    }
    // Closed, another can be opened.
    first->close();
    settle();
    EXPECT_TRUE(p.history("B000000002"));
    EXPECT_EQ(openHistories(), 1);
}

TEST(FinanceHistory, theCustomerListOpensItForTheHighlightedCustomer)
{
    Program p;
    for (const char* no : {"A000000001", "B000000002"}) {
        p.customer(no, [](data::Customer&) {});
        p.payment(0, no, 10);
    }
    p.payment(0, "B000000002", 20);
    // Started on its own, without a context from callers: this time the history is called by the
    // customer list itself.
    auto* customers = qobject_cast<lists::ListFrame*>(runtime::Runtime::get().start("Brw:Customer"));
    ASSERT_TRUE(customers);
    // One payment for the first customer and two for the second, so the row count alone tells
    // which customer's history has opened.
    for (int row : {0, 1}) {
        customers->list()->setCurrentRow(row);
        const QString no = static_cast<const data::Customer*>(customers->list()->current())->CustomerNo.qstr();
        press(customers, "Finance");
        settle();
        lists::ListFrame* history = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<lists::ListFrame*>(w);
                f && f->isVisible() && f->objectName() == "Brw:CustomerFinanceHistory")
                history = f;
        ASSERT_TRUE(history) << no.toStdString();
        // The list is locked while the history works on its context. Moving the highlight would
        // otherwise put another customer into the buffer that the history still reads.
        EXPECT_FALSE(customers->isEnabled()) << "called on the list's own context";
        EXPECT_EQ(history->list()->model()->rowCount(), row == 0 ? 1 : 2) << no.toStdString();
        // The count could match by chance, so the customer number of each row is compared with the
        // highlighted one.
        for (int r = 0; r < history->list()->model()->rowCount(); ++r)
            EXPECT_EQ(
                static_cast<const data::Finance*>(history->list()->model()->row(r)->record.get())->CustomerNo.qstr(),
                no);
        // The history has to be closed before the next round: it releases the list, and a second
        // history would not open while this one is up.
        QTest::mouseClick(history->button("Close"), Qt::LeftButton);
        settle();
        EXPECT_TRUE(customers->isEnabled());
    }
    customers->close();
    settle();
}

// Print reports on the window's own customer, whatever another history
// window or the customer list stored last.
TEST(FinanceHistory, printReportsOnTheWindowsCustomer)
{
    Program p;
    for (const char* no : {"A000000001", "B000000002"}) {
        p.customer(no, [](data::Customer&) {});
        p.finance([&](data::Finance& f) {
            f.CustomerNo = no;
            f.DisplayPaymentTerms = "Cash";
            f.AmountDue = 10;
            f.Date = Today;
        });
    }
    runtime::Runtime& rt = runtime::Runtime::get();
    // The report procedures are registered here because the Print button below calls into them.
    reports::registerProcedures(rt);
    std::vector<reportkit::PageList> printed;
    // The observer receives the pages of a report and keeps a copy. It refers to a local variable,
    // so it has to be taken away again before the test ends.
    reports::setPagesObserver([&](const QString&, const reportkit::PageList& pages) { printed.push_back(pages); });
    data::GLO().PrintPreview = 1;
    lists::ListFrame* a = p.history("A000000001");
    ASSERT_TRUE(a);
    // The customer list moves on to another customer: its Finance only brings this window forward.
    EXPECT_FALSE(p.history("B000000002"));
    // The global customer number names the other customer just before Print. If the report took it
    // as it stands, the pages would list B000000002.
    data::GLO().CustomerNo = "B000000002";
    press(a, "Print");
    QWidget* prompt = nullptr;
    // The prompt for the day may take a few turns of the event loop to appear. The loop stops as
    // soon as the window is found and gives up after 200 turns, when the assertion reports it.
    for (int i = 0; i < 200 && !(prompt = testing_support::windowNamed("Win:AskforDay")); ++i)
        settle();
    ASSERT_TRUE(prompt);
    testing_support::click(prompt->findChild<QPushButton*>("OK"));
    // The pages reach the previewer once the worker has read the records.
    QElapsedTimer waited;
    waited.start();
    // Events are handled in between because the pages arrive through this thread's event loop, and
    // the short sleep leaves the worker time to run. After a minute the wait ends and the check on
    // the number of reports fails instead of the test hanging.
    while (printed.empty() && waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    settle();
    // The previews opened by the report are closed here; the test has what it needs in its own
    // copy of the pages.
    for (QWidget* w : QApplication::topLevelWidgets())
        for (auto* run : w->findChildren<reports::ReportProcedure*>())
            if (run->previewer())
                run->previewer()->close();
    settle();
    reports::setPagesObserver(nullptr);
    ASSERT_EQ(printed.size(), 1u);
    QStringList customers;
    // The customer number printed on the first page is the proof: exactly one line is expected,
    // since each customer has one row.
    for (const reportkit::Item& i : printed[0][0].items)
        if (i.control == "FIN:CustomerNo")
            customers << i.text.trimmed();
    EXPECT_EQ(customers, QStringList{"A000000001"});
}

// A cheque recorded by clicking from entry to entry: after each edit the
// click puts the cursor where it lands, though the form lays out its details again.
TEST(PaymentForm, aChequeIsRecordedByClickingBetweenEntries)
{
    Program p;
    p.customer("S000000001", [](data::Customer& c) {
        c.Balance = 200;
        c.CreditLimit = 500;
        c.CreditLeft = 300;
    });
    lists::ListFrame* list = p.history("S000000001");
    ASSERT_TRUE(list);
    press(list, "Insert");
    tables::PaymentForm* form = paymentForm();
    ASSERT_TRUE(form);
    form->activateWindow();
    // Keyboard focus is what this test is about, and Qt reports a focus widget only while one of
    // the program's windows is active. Without the wait the checks below could see none.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->window()));

    // To the payment method from the date, and "Check" picked by its first letters.
    QLineEdit* date = form->entry("Date");
    QTest::mouseClick(date, Qt::LeftButton);
    QComboBox* kind = form->dropList("DisplayPaymentTerms");
    // Tab is pressed until the payment method has the focus, at most ten times, so the test does
    // not depend on how many entries lie between. It also stops if the focus is lost.
    for (int i = 0; i < 10 && QApplication::focusWidget() && QApplication::focusWidget() != kind; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), kind);
    // Four letters are needed: "Che" fits both Check and Cheque, and the fourth tells them apart.
    QTest::keyClicks(kind, "Chec");
    ASSERT_EQ(kind->currentText(), "Check");
    settle();

    QLineEdit* amount = form->entry("FINANCEAMOUNTPAID");
    QLineEdit* cheque = form->entry("CheckNo");
    ASSERT_TRUE(cheque->isVisible());
    QTest::mouseClick(amount, Qt::LeftButton);
    // Everything in the entry is selected first, so what is typed replaces the proposed amount and
    // is not added to it.
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(amount, "125");
    QTest::mouseClick(cheque, Qt::LeftButton);
    // Leaving the amount makes the form lay out its details again, which is the moment the focus
    // could be lost. The cheque number must have it, or the digits typed next would go elsewhere.
    EXPECT_EQ(QApplication::focusWidget(), cheque);
    QTest::keyClick(cheque, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cheque, "1001");
    EXPECT_EQ(amount->text(), "125.00");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(paymentForm());
    // The checks inside the loop run only for a row of this kind; without the flag the test would
    // pass when no payment was stored at all.
    bool found = false;
    for (const data::Finance& f : p.ledger("S000000001"))
        if (f.DisplayPaymentTerms.qstr() == "Check") {
            found = true;
            EXPECT_EQ(f.CheckNo, 1001);
            EXPECT_DOUBLE_EQ(f.AmountPaid, 125);
        }
    EXPECT_TRUE(found);
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 75);
}

TEST(FinanceRules, invoicePaymentButtonsFollowTheEndingBalance)
{
    using namespace tables::customers;
    // The state is the one the window is called with. In state 1 the charge of a new invoice takes
    // the first payment, so it can be opened although nothing was paid.
    struct Case {
        const char* what;
        bool charge;
        double paid, ending;
        int state;
        bool add, change, remove, view;
    } cases[] = {
        {"charge, invoice owing", true, 0, 40, 0, true, false, false, false},
        {"payment, invoice owing", false, 60, 40, 0, true, true, true, false},
        {"payment, invoice settled", false, 60, 0, 0, false, true, false, true},
        {"charge, invoice settled", true, 0, 0, 0, false, false, false, false},
        {"payment, overpaid", false, 120, -20, 0, false, true, true, false},
        {"charge, overpaid: never deleted here", true, 0, -20, 2, false, true, false, false},
        {"new invoice's charge", true, 0, 100, 1, false, true, false, false},
    };
    // Adding needs something still owed and a state other than the new invoice's. A payment can be
    // opened in any case; at an ending balance of exactly 0 it is viewed and cannot be deleted.
    // Overpaid by 20, the same payment can be changed and deleted again, so that the mistake can
    // be undone, but nothing can be added. A charge cannot be deleted in any of the cases.
    for (const Case& c : cases) {
        data::Finance f;
        f.CheckInvoice = c.charge;
        f.AmountPaid = c.paid;
        const InvoicePaymentActions a = invoicePaymentActions(&f, c.ending, c.state);
        EXPECT_EQ(a.add, c.add) << c.what;
        EXPECT_EQ(a.change, c.change) << c.what;
        EXPECT_EQ(a.remove, c.remove) << c.what;
        EXPECT_EQ(a.view, c.view) << c.what;
        EXPECT_EQ(a.firstPayment, c.state == 1) << c.what;
    }
    // An invoice without rows passes null, and then none of the three actions may be offered.
    const InvoicePaymentActions none = invoicePaymentActions(nullptr, 0, 0);
    EXPECT_FALSE(none.add || none.change || none.remove);
}

TEST(InvoicePayments, payChangeAndDeleteMoveInvoiceAndBalanceByTheDifference)
{
    Program p;
    // The 40 still owed on the invoice: 100 charged less 60 paid. Paying the rest must bring both
    // to 0.
    p.customer("S000000001", [](data::Customer& c) { c.Balance = 40; });
    p.invoice(1, "S000000001", 100, 60);
    p.payment(1, "S000000001", 60);
    lists::ListFrame* list = p.payments(1, 0);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Browse Invoice Payment History of Invoice #: 00000001");
    auto* ending = list->findChild<QLabel*>("ENDINGBALANCE");
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->text(), "40.00");
    QPushButton* add = list->button("Insert");
    QPushButton* change = list->button("Change");
    QPushButton* remove = list->button("Delete");
    // The charge is dated ten days before the payment and comes first, so row 0 is the charge and
    // row 1 the payment.
    list->list()->setCurrentRow(0); // the charge
    settle();
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(change->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    list->list()->setCurrentRow(1);
    settle();
    EXPECT_TRUE(add->isEnabled() && change->isEnabled() && remove->isEnabled());

    // The rest, as proposed: settled, and only viewing stays.
    press(list, "Insert");
    tables::PaymentForm* form = paymentForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->entry("FINANCEAMOUNTPAID")->text(), "40.00");
    // The invoice is given by the window, so its number must not accept typing; the form may do
    // that by disabling the entry or by making it read-only.
    EXPECT_FALSE(form->entry("InvoiceNo")->isEnabled() && !form->entry("InvoiceNo")->isReadOnly());
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    data::Invoice inv = p.storedInvoice(1);
    EXPECT_DOUBLE_EQ(inv.AmountPaid, 100);
    EXPECT_DOUBLE_EQ(inv.AmountOwed, 0);
    EXPECT_EQ(inv.DatePaid, Today);
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 0);
    EXPECT_EQ(ending->text(), "0.00");
    // The same payment that could be changed and deleted a moment ago. The row has not changed,
    // only the invoice has been settled by the other payment, so the buttons must follow the
    // invoice as well as the row.
    list->list()->setCurrentRow(1);
    settle();
    EXPECT_EQ(change->text(), "View");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    press(list, "Change");
    form = paymentForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->viewOnly());
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
}

TEST(InvoicePayments, aChangedPaymentAndADeletedOneMoveByTheirAmountsOnly)
{
    Program p;
    // 200 invoiced less the 90 paid in two parts leaves 110. The payments are 50 and 40 so that
    // they can be told apart by amount.
    p.customer("S000000001", [](data::Customer& c) { c.Balance = 110; });
    p.invoice(1, "S000000001", 200, 90);
    p.payment(1, "S000000001", 50);
    p.payment(1, "S000000001", 40);
    lists::ListFrame* list = p.payments(1, 2);
    ASSERT_TRUE(list);
    int forty = -1, fifty = -1;
    for (int r = 0; r < list->list()->model()->rowCount(); ++r) {
        // The line below picks the variable to assign to by the amount paid. For the charge, which
        // has nothing paid, it assigns the row number to itself and so changes nothing.
        const auto* f = static_cast<const data::Finance*>(list->list()->model()->row(r)->record.get());
        (f->AmountPaid == 40 ? forty : f->AmountPaid == 50 ? fifty : r) = r;
    }
    ASSERT_GE(forty, 0);
    list->list()->setCurrentRow(forty);
    press(list, "Change");
    tables::PaymentForm* form = paymentForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->entry("FINANCEAMOUNTPAID")->text(), "40.00");
    type(form, "FINANCEAMOUNTPAID", "50");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    // From 40 to 50 is a difference of 10: the invoice goes from 90 paid to 100, so 100 is owed,
    // and the balance goes from 110 to 100.
    EXPECT_DOUBLE_EQ(p.storedInvoice(1).AmountPaid, 100);
    EXPECT_DOUBLE_EQ(p.storedInvoice(1).AmountOwed, 100);
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 100);
    EXPECT_EQ(list->findChild<QLabel*>("ENDINGBALANCE")->text(), "100.00");

    // No keeps it; Yes takes the 50 back out of the invoice and onto the balance.
    list->list()->setCurrentRow(fifty);
    // Both payments now stand at 50, so the row number found before the change is what still
    // points at the other one. Whichever of them goes, 50 must come back.
    p.person.answers = {errors::No};
    press(list, "Delete");
    settle();
    EXPECT_EQ(p.rowsOf(1).size(), 3u);
    p.person.answers = {errors::Yes};
    press(list, "Delete");
    settle();
    EXPECT_EQ(p.rowsOf(1).size(), 2u);
    const data::Invoice inv = p.storedInvoice(1);
    // The delete takes 50 from the 100 paid and adds it to what is owed and to the balance, both
    // now 150. The charge and the changed payment are the two rows left.
    EXPECT_DOUBLE_EQ(inv.AmountPaid, 50);
    EXPECT_DOUBLE_EQ(inv.AmountOwed, 150);
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 150);
}

TEST(InvoicePayments, theNewInvoicesChargeBecomesItsFirstPayment)
{
    Program p;
    p.customer("S000000001", [](data::Customer& c) {
        c.Balance = 100;
        c.DisplayPaymentTerms = "Check";
    });
    p.invoice(1, "S000000001", 100, 0);
    // State 1: the window is called for an invoice just made, whose charge is its one row so far.
    lists::ListFrame* list = p.payments(1, 1);
    ASSERT_TRUE(list);
    // There is no payment yet to delete and no second row to insert, so both buttons go, and
    // Change, now labelled Add, records the payment on the charge itself.
    EXPECT_TRUE(list->button("Insert")->isHidden());
    EXPECT_TRUE(list->button("Delete")->isHidden());
    EXPECT_EQ(list->button("Change")->text(), "Add");
    press(list, "Change");
    tables::PaymentForm* form = paymentForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->entry("FINANCEAMOUNTPAID")->text(), "100.00");
    // The kind comes from the customer's own payment terms. It is not the Cash proposed to a
    // customer without any.
    EXPECT_EQ(form->dropList("DisplayPaymentTerms")->currentText(), "Check");
    // The sticky prompts: a debit card's stay, and a check's number follows its word.
    chooseKind(form, "Debit");
    EXPECT_TRUE(form->entry("CreditCardNo")->isVisible());
    chooseKind(form, "Cheque");
    EXPECT_TRUE(form->entry("CheckNo")->isVisible());
    EXPECT_FALSE(form->entry("CreditCardNo")->isVisible());
    type(form, "FINANCEAMOUNTPAID", "30");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_DOUBLE_EQ(p.storedInvoice(1).AmountPaid, 30);
    EXPECT_DOUBLE_EQ(p.stored("S000000001").Balance, 70);
    const std::vector<data::Finance> rows = p.rowsOf(1);
    // Still one row: the form changed the charge and did not add a payment beside it. Its amount
    // due falls by the 30 paid, from 100 to 70, where a separate payment would have left the
    // charge at 100 with a row of -30.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].CheckInvoice) << "the charge carries the first payment";
    EXPECT_DOUBLE_EQ(rows[0].AmountDue, 70);
}

TEST(InvoicePayments, aZeroedInvoiceOrAMissingCustomerTakesNoPayment)
{
    Program p;
    p.customer("S000000001", [](data::Customer&) {});
    // The first invoice is paid in full and so has nothing left to pay. The second owes its 100
    // but names a customer that was not written, so there is no balance to post to.
    p.invoice(1, "S000000001", 100, 100);
    p.payment(1, "S000000001", 100);
    p.invoice(2, "GONE", 100, 0);
    for (std::int32_t no : {1, 2}) {
        SCOPED_TRACE(no);
        // Everything stored is copied before the window opens. Comparing the whole copy also
        // catches a change to a table that the test did not think of.
        data::Context probe(p.tw.world());
        const testing_support::Dump before = testing_support::dump(probe.connection());
        // State 1 is used for both invoices, as it lets the form open on the charge even though
        // the first invoice is already settled. The refusal then has to come from the form's OK.
        lists::ListFrame* list = p.payments(no, 1);
        ASSERT_TRUE(list);
        p.person.shown.clear();
        press(list, "Change");
        tables::PaymentForm* form = paymentForm();
        ASSERT_TRUE(form);
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(p.person.saw(no == 1 ? "already Zeroed out" : "is not on file")) << p.person.texts().join("/").toStdString();
        // Compared while the form is still open, so the result shows what the refused OK did and
        // not what closing the form may have put back.
        EXPECT_EQ(testing_support::dump(probe.connection()), before);
        // The form has to go before its list, and both before the next invoice, so that the next
        // round finds its own form.
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        list->close();
        settle();
    }
}
