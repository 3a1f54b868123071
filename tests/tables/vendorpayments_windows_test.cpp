/*
 * Drives the vendor payment lists and their entry form through real windows, then compares stored
 * orders, vendor balances, expense totals and accounts with hand-worked amounts. A fixture seeds
 * one vendor, writes orders and payments through the posting rules, opens a list in a context it
 * keeps alive, and reads results back through fresh contexts. Button rules are also checked
 * directly, without windows. The window tests follow one rhythm: select a row, let events settle,
 * press a button, fill in the form, settle again, then read the records.
 */
#include "platform/files/View.h"
#include "data/rules/VendorPayments.h"
#include "tables/purchasing/VendorPaymentForm.h"
#include "tables/purchasing/VendorPaymentRules.h"
#include "tests/shared/PostingWorld.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

using tables::purchasing::VendorPaymentOf;
using testing_support::settle;
using testing_support::type;

// The day number the fixture runs on. Charges are dated 20 days earlier and payments 10 days
// earlier, so a DATEPAID equal to Today can't have been copied from either.
constexpr std::int32_t Today = 81000;

// Contexts in callers outlive the windows opened on them: the destructor body closes the windows
// first, and members are destroyed after it.
struct Program : testing_support::TablesProgram {
    std::vector<std::unique_ptr<data::Context>> callers;

    Program() : TablesProgram(Today)
    {
        // ACME must exist before a test adds orders or payments, since these name it as their
        // vendor. Its account A-7 is also what a new payment form is expected to propose.
        data::Context ctx(tw.world());
        ctx.Access.Vendor.open();
        ctx.VEN = data::Vendor{};
        ctx.VEN.Vendor_ = "ACME";
        ctx.VEN.AccountNo = "A-7";
        EXPECT_EQ(ctx.Access.Vendor.insert(), files::Level::Benign);
    }
    ~Program() { closeWindows(); }

    // An order of ACME with its charge, as the purchase-order form writes them.
    void order(std::int32_t no, double total)
    {
        data::Context ctx(tw.world());
        ctx.Access.PurOrder.open();
        ctx.PUR = data::PurOrder{};
        ctx.PUR.POrderNo = no;
        ctx.PUR.Vendor = "ACME";
        ctx.PUR.TOTALDUE = total;
        ctx.PUR.AmountOwed = total;
        ASSERT_EQ(ctx.Access.PurOrder.insert(), files::Level::Benign);
        // The charge is a finance row of its own, marked by CheckPurchaseOrder and carrying the
        // order's full total with nothing paid. It is saved in the same context as the order,
        // whose record is still in the buffer then.
        ctx.VEF = data::VenFin{};
        ctx.VEF.Vendor = "ACME";
        ctx.VEF.POrderNo = no;
        ctx.VEF.CheckPurchaseOrder = 1;
        ctx.VEF.AmountTotal = total;
        ctx.VEF.AmountDue = total;
        ctx.VEF.Date = Today - 20;
        ASSERT_TRUE(rules::VendorPayments(ctx).save(nullptr));
    }
    // A payment as the forms save one, against an order or none.
    void pay(std::int32_t orderNo, double amount)
    {
        // An orderNo of 0 makes a payment that belongs to no order. The amount goes in positive;
        // vendorPaymentAmounts must run before save, as it settles the row's amounts from
        // AmountPaid.
        data::Context ctx(tw.world());
        ctx.VEF = data::VenFin{};
        ctx.VEF.Vendor = "ACME";
        ctx.VEF.AccountNo = "A-7";
        ctx.VEF.POrderNo = orderNo;
        ctx.VEF.Date = Today - 10;
        ctx.VEF.Category = "Vendor";
        ctx.VEF.DisplayPaymentTerms = "Cash";
        ctx.VEF.AmountPaid = amount;
        rules::vendorPaymentAmounts(ctx.VEF);
        ASSERT_TRUE(rules::VendorPayments(ctx).save(nullptr));
    }
    // Reads through a context of its own, so a test sees what was stored and not what a window
    // still holds in its buffers. With several matches the first in key order is returned; with no
    // match, nullopt.
    template <typename R> std::optional<R> read(const files::KeyRef& key, files::Value v)
    {
        data::Context ctx(tw.world());
        std::vector<R> out;
        files::readRange<R>(ctx.connection(), key.get(), {std::move(v)}, out);
        if (out.empty())
            return std::nullopt;
        return out.front();
    }
    data::PurOrder storedOrder(std::int32_t no)
    {
        // A missing order comes back as a default record, so this does not tell an absent order
        // from an empty one.
        return read<data::PurOrder>(data::PurOrder::POrderNo_Key, files::Value(std::int64_t(no))).value_or(data::PurOrder{});
    }
    data::Vendor vendor()
    {
        return read<data::Vendor>(data::Vendor::Vendor_Key, files::Value(std::string("ACME"))).value_or(data::Vendor{});
    }
    double expenses()
    {
        data::Context ctx(tw.world());
        std::vector<data::TotalInv> out;
        files::readRange<data::TotalInv>(ctx.connection(), data::TotalInv::RecordNo_Key.get(),
                                         {files::Value(std::int64_t(rules::totals::BusinessExpenses))}, out);
        // The total's record may not exist until something has been posted to it; its absence
        // counts as 0.
        return out.empty() ? 0.0 : double(out.front().TOTALCOST);
    }
    std::size_t accounts()
    {
        data::Context ctx(tw.world());
        files::View v(ctx.connection(), data::Account::table(), &data::Account::RecordNo_Key.get());
        std::size_t n = 0;
        data::Account a;
        // Walks the whole table in record order and stops at the first status other than Ok, so
        // the count is that of the rows read up to there.
        while (v.next(a) == files::Status::Ok)
            ++n;
        return n;
    }

    // The order form's or the vendor list's call, with the order and the vendor in the thread's buffers.
    lists::ListFrame* list(VendorPaymentOf of, std::int32_t orderNo, int financeState = 0)
    {
        // The context is held by pointer because later calls grow the vector: the open window
        // keeps referring to this object, and its address must not change.
        callers.push_back(std::make_unique<data::Context>(tw.world()));
        data::Context& ctx = *callers.back();
        ctx.VEN = vendor();
        // With orderNo 0 the order buffer stays as the new context made it, which is how the
        // vendor list is opened here.
        if (orderNo)
            ctx.PUR = storedOrder(orderNo);
        const QString name = of == VendorPaymentOf::Order ? QStringLiteral("Brw:PurchaseOrderFinanceHistory")
                                                          : QStringLiteral("Brw:VendorFinanceHistory");
        // The lambda is a coroutine that may still be suspended when this function returns. It
        // captures nothing and takes the name and parameters by value, so they live in its frame;
        // the context is a reference, kept valid by callers.
        [](data::Context& c, QString n, platform::Parameters params) -> runtime::Task {
            co_await runtime::call(n, c, std::move(params));
        }(ctx, name, platform::Parameters{{QStringLiteral("financeState"), financeState}});
        settle();
        // Several lists can exist at once, so the name alone is not enough: the frame must also be
        // visible and run on the context made above. If the call opened no such window, the result
        // is nullptr.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<lists::ListFrame*>(w);
                f && f->isVisible() && &f->context() == &ctx && f->objectName() == name)
                return f;
        return nullptr;
    }
};

tables::VendorPaymentForm* form()
{
    return testing_support::shownForm<tables::VendorPaymentForm>();
}

void press(lists::ListFrame* list, const char* button)
{
    // Pending events run first, because the buttons are enabled or disabled after the row
    // selection has been handled. A failed assertion leaves this helper but not the test, so
    // callers check for the form they expect next.
    settle();
    QPushButton* b = list->button(QString::fromLatin1(button));
    ASSERT_TRUE(b) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    testing_support::click(b);
}

// The row whose amount paid is this (a charge: 0).
int rowPaying(lists::ListFrame* list, double paid)
{
    // Compares amounts exactly and takes the first match, so a test needs distinct amounts to
    // address its rows. Payments without an order are found by their negative amount, such as -30.
    // No match gives -1.
    const auto* m = list->list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (static_cast<const data::VenFin*>(m->row(r)->record.get())->AmountPaid == paid)
            return r;
    return -1;
}

QString balanceOf(lists::ListFrame* list)
{
    return list->findChild<QLabel*>("BALANCE")->text();
}

} // namespace

// Calls the rule with hand-made rows, so no database or window is involved.
TEST(VendorPaymentRules, buttonsOfTheOrderAndTheVendorLists)
{
    using tables::purchasing::vendorPaymentActions;
    data::VenFin charge, paid, loose, chargePaid;
    charge.POrderNo = paid.POrderNo = chargePaid.POrderNo = 5;
    charge.CheckPurchaseOrder = chargePaid.CheckPurchaseOrder = 1;
    paid.AmountPaid = 40;
    chargePaid.AmountPaid = 100;
    loose.AmountPaid = -50;
    data::PurOrder owing, settled;
    owing.AmountOwed = 60;
    // The order list judges by the balance and gets no order. The vendor list judges by the row's
    // order instead: its cases pass a balance of 0 and still expect add to be allowed.
    struct Case {
        const char* what;
        VendorPaymentOf of;
        const data::VenFin* row;
        double balance;
        int state;
        const data::PurOrder* order;
        bool add, change, remove, view;
    };
    // A balance of -40 still allows adding, while exactly 0 closes the order to new payments. In
    // the settled cases change and view are both true: the button stays usable but opens the
    // payment for viewing. A charge can't be removed even after an amount was paid on it.
    const Case cases[] = {
        {"order: charge", VendorPaymentOf::Order, &charge, 60, 0, nullptr, true, false, false, false},
        {"order: payment", VendorPaymentOf::Order, &paid, 60, 0, nullptr, true, true, true, false},
        {"order: charge turned payment", VendorPaymentOf::Order, &chargePaid, -40, 0, nullptr, true, true, false, false},
        {"order: settled payment", VendorPaymentOf::Order, &paid, 0, 0, nullptr, false, true, false, true},
        {"order: settled charge", VendorPaymentOf::Order, &charge, 0, 0, nullptr, false, false, false, false},
        {"vendor: charge", VendorPaymentOf::Vendor, &charge, 0, 0, &owing, true, false, false, false},
        {"vendor: payment, order owing", VendorPaymentOf::Vendor, &paid, 0, 0, &owing, true, true, false, false},
        {"vendor: payment, order settled", VendorPaymentOf::Vendor, &paid, 0, 0, &settled, true, true, false, true},
        {"vendor: payment without order", VendorPaymentOf::Vendor, &loose, 0, 0, nullptr, true, true, true, false},
        {"vendor: empty", VendorPaymentOf::Vendor, nullptr, 0, 0, nullptr, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = vendorPaymentActions(c.of, c.row, c.balance, c.state, c.order);
        EXPECT_EQ(a.add, c.add);
        EXPECT_EQ(a.change, c.change);
        EXPECT_EQ(a.remove, c.remove);
        EXPECT_EQ(a.view, c.view);
    }
    // A new order's charge becomes its first payment through Change alone.
    const auto first = vendorPaymentActions(VendorPaymentOf::Order, &charge, 100, 1, nullptr);
    // State 1 overrides the ordinary result for the same charge, which would allow adding and
    // refuse changing.
    EXPECT_TRUE(first.firstPayment && first.change && !first.add && !first.remove);
}

// Order 1 has a charge of 100 and no payments, so the form opened by Insert proposes the full 100.
TEST(VendorPaymentForm, theKindShowsItsDetailsAndWireTransferKeepsItsPrompt)
{
    Program p;
    p.order(1, 100);
    lists::ListFrame* list = p.list(VendorPaymentOf::Order, 1);
    ASSERT_TRUE(list);
    press(list, "Insert");
    tables::VendorPaymentForm* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->entry("AmountPaid")->text(), "100.00") << "what the order owes";
    EXPECT_EQ(f->entry("AccountNo")->text().trimmed(), "A-7");
    const auto shown = [f](const char* name) { return f->control(QString::fromLatin1(name))->isVisible(); };
    const auto promptOf = [f](const char* name) { return f->prompt(QString::fromLatin1(name))->text(); };
    struct Case {
        const char* kind;
        bool check, moneyOrder, card;
        const char* moneyPrompt;
        const char* cardPrompt;
    };
    // The cases run on one open form and depend on their order, since prompts carry over. Debit
    // changes the card prompt, which then stays through Cash; Barter shows the money order field
    // because Money Order came just before it.
    const Case cases[] = {
        {"Check", true, false, false, "Money Order #:", "Credit Card #:"},
        {"MasterCard", false, false, true, "Money Order #:", "Credit Card #:"},
        {"Debit", false, false, true, "Money Order #:", "Debit Card #:"},
        {"Wire Transfer", false, true, false, "Wire Transfer #:", "Debit Card #:"},
        {"Money Order", false, true, false, "Wire Transfer #:", "Debit Card #:"}, // the prompt stays
        {"Barter", false, true, false, "Wire Transfer #:", "Debit Card #:"},      // unknown: nothing changes
        {"Cash", false, false, false, "Wire Transfer #:", "Debit Card #:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        type(f, "DisplayPaymentTerms", c.kind);
        // The fields are shown or hidden in response to the entry, so events must run before
        // visibility is read.
        settle();
        EXPECT_EQ(shown("CheckNo"), c.check);
        EXPECT_EQ(shown("MoneyOrderNo"), c.moneyOrder);
        EXPECT_EQ(shown("CreditCardNo"), c.card);
        EXPECT_EQ(promptOf("MoneyOrderNo"), c.moneyPrompt);
        EXPECT_EQ(promptOf("CreditCardNo"), c.cardPrompt);
    }
    EXPECT_EQ(promptOf("CheckNo"), "Check #:") << "the seeded company is in the United States";
    // A kind of one's own is stored as typed.
    type(f, "DisplayPaymentTerms", "Barter");
    testing_support::click(f->okButton());
    settle();
    const auto stored = p.read<data::VenFin>(data::VenFin::POrderNo_Key, files::Value(std::int64_t(1)));
    ASSERT_TRUE(stored);
    std::vector<data::VenFin> rows;
    data::Context probe(p.tw.world());
    files::readRange<data::VenFin>(probe.connection(), data::VenFin::POrderNo_Key.get(),
                                   {files::Value(std::int64_t(1))}, rows);
    ASSERT_EQ(rows.size(), 2u);
    // Both the charge and the payment carry order number 1, and their order under that key is not
    // assumed; CheckPurchaseOrder tells them apart.
    const data::VenFin& payment = rows[0].CheckPurchaseOrder ? rows[1] : rows[0];
    EXPECT_EQ(payment.DisplayPaymentTerms.qstr().trimmed(), "Barter");
    EXPECT_EQ(payment.Category.qstr().trimmed(), "Vendor");
}

// Follows one order of 100 through a changed payment and a final one, then opens the list of a
// second order that is already paid in full.
TEST(PurchaseOrderPayments, payingOffChangingAndDeletingMoveTheOrderVendorAndExpenses)
{
    Program p;
    p.order(1, 100);
    p.pay(1, 40);
    lists::ListFrame* list = p.list(VendorPaymentOf::Order, 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Browsing Purchase Order Payment History for PO #: 00000001");
    EXPECT_EQ(balanceOf(list), "60.00");
    list->list()->setCurrentRow(rowPaying(list, 0));
    settle();
    EXPECT_TRUE(list->button("Insert")->isEnabled());
    EXPECT_FALSE(list->button("Change")->isEnabled());
    EXPECT_FALSE(list->button("Delete")->isEnabled()) << "the charge is the order's own";
    list->list()->setCurrentRow(rowPaying(list, 40));
    settle();
    EXPECT_TRUE(list->button("Change")->isEnabled() && list->button("Delete")->isEnabled());

    // 40 -> 60: the order, the vendor and total 17 move by 20 only.
    press(list, "Change");
    tables::VendorPaymentForm* f = form();
    ASSERT_TRUE(f);
    type(f, "AmountPaid", "60");
    testing_support::click(f->okButton());
    settle();
    // The payment's old 40 has to be taken out before the new 60 counts. Adding 60 on top would
    // give 100 paid and nothing owed, instead of 60 and 40.
    EXPECT_DOUBLE_EQ(p.storedOrder(1).AmountPaid, 60);
    EXPECT_DOUBLE_EQ(p.storedOrder(1).AmountOwed, 40);
    EXPECT_DOUBLE_EQ(p.vendor().Balance, 40);
    EXPECT_DOUBLE_EQ(p.expenses(), 60);
    EXPECT_EQ(balanceOf(list), "40.00");

    // The rest, as proposed: paid off, and only viewing stays.
    press(list, "Insert");
    f = form();
    ASSERT_TRUE(f);
    // The proposal is the remainder, 100 - 60, not the order's total.
    EXPECT_EQ(f->entry("AmountPaid")->text(), "40.00");
    testing_support::click(f->okButton());
    settle();
    EXPECT_DOUBLE_EQ(p.storedOrder(1).AmountOwed, 0);
    EXPECT_EQ(p.storedOrder(1).DATEPAID, Today);
    EXPECT_DOUBLE_EQ(p.vendor().Balance, 0);
    EXPECT_DOUBLE_EQ(p.expenses(), 100);
    // One account entry per payment: changing the first from 40 to 60 left no extra entry behind.
    EXPECT_EQ(p.accounts(), 2u);
    EXPECT_EQ(balanceOf(list), "0.00");
    // The first payment is 60 by now, so 40 finds the one just added.
    list->list()->setCurrentRow(rowPaying(list, 40));
    settle();
    EXPECT_EQ(list->button("Change")->text(), "View");
    EXPECT_FALSE(list->button("Insert")->isEnabled());
    EXPECT_FALSE(list->button("Delete")->isEnabled());
    press(list, "Change");
    f = form();
    ASSERT_TRUE(f);
    // The Change button still opens the form on a settled order, but read-only, so the test leaves
    // it through Cancel.
    EXPECT_TRUE(f->viewOnly());
    testing_support::click(f->cancelButton());
    settle();
    list->close();
    settle();

    // A zeroed order takes no payment: a change that would pay it twice writes nothing.
    p.order(2, 50);
    p.pay(2, 50);
    data::Context probe(p.tw.world());
    {
        data::Context ctx(p.tw.world());
        std::vector<data::VenFin> rows;
        files::readRange<data::VenFin>(ctx.connection(), data::VenFin::POrderNo_Key.get(),
                                       {files::Value(std::int64_t(2))}, rows);
        for (data::VenFin& r : rows)
            if (!r.CheckPurchaseOrder) {
                // Order 2 is fully covered by this very payment. Passing the row in leaves it out
                // of the question, so the payment does not block its own change.
                EXPECT_FALSE(rules::orderZeroed(p.storedOrder(2), &r)) << "zeroed only without this payment";
            }
    }
    // Taken before the list opens and compared while it is still open, so anything written by
    // opening it would show up as a difference.
    const testing_support::Dump before = testing_support::dump(probe.connection());
    lists::ListFrame* second = p.list(VendorPaymentOf::Order, 2, 2);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->button("Insert")->isEnabled());
    EXPECT_EQ(testing_support::dump(probe.connection()), before);
    second->close();
    settle();
}

// Refuses the deletion first and accepts it second, so both answers are seen to matter.
TEST(PurchaseOrderPayments, deletingAPaymentTakesItBack)
{
    Program p;
    p.order(1, 100);
    p.pay(1, 25);
    lists::ListFrame* list = p.list(VendorPaymentOf::Order, 1);
    ASSERT_TRUE(list);
    list->list()->setCurrentRow(rowPaying(list, 25));
    // The answer is queued before the click, because the question comes up while the deletion is
    // being handled.
    p.person.answers = {errors::No};
    press(list, "Delete");
    settle();
    EXPECT_DOUBLE_EQ(p.storedOrder(1).AmountPaid, 25);
    p.person.answers = {errors::Yes};
    list->list()->setCurrentRow(rowPaying(list, 25));
    press(list, "Delete");
    settle();
    // All places a payment reaches return to the state after the charge alone: nothing paid, 100
    // owed to the vendor, no expense and no account entry.
    EXPECT_DOUBLE_EQ(p.storedOrder(1).AmountPaid, 0);
    EXPECT_DOUBLE_EQ(p.storedOrder(1).AmountOwed, 100);
    EXPECT_DOUBLE_EQ(p.vendor().Balance, 100);
    EXPECT_DOUBLE_EQ(p.expenses(), 0);
    EXPECT_EQ(p.accounts(), 0u);
    EXPECT_EQ(balanceOf(list), "100.00");
}

// In state 1 the list offers a single button, and the order's one row, its charge, is turned into
// the payment rather than getting a second row beside it.
TEST(PurchaseOrderPayments, aNewOrdersChargeBecomesItsFirstPayment)
{
    Program p;
    p.order(1, 250);
    lists::ListFrame* list = p.list(VendorPaymentOf::Order, 1, 1);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->button("Insert")->isHidden());
    EXPECT_TRUE(list->button("Delete")->isHidden());
    EXPECT_EQ(list->button("Change")->text(), "Add");
    press(list, "Change");
    tables::VendorPaymentForm* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->entry("AmountPaid")->text(), "250.00");
    testing_support::click(f->okButton());
    settle();
    EXPECT_DOUBLE_EQ(p.storedOrder(1).AmountOwed, 0);
    EXPECT_DOUBLE_EQ(p.vendor().Balance, 0);
    EXPECT_DOUBLE_EQ(p.expenses(), 250);
    EXPECT_EQ(balanceOf(list), "0.00");
}

TEST(VendorFinanceHistory, balanceRowsStoredBalanceAndAPaymentWithoutAnOrder)
{
    Program p;
    p.order(1, 500);
    p.pay(1, 200);
    p.pay(0, 50);
    {
        // A balance out of step with the rows is set right as the list closes.
        data::Context ctx(p.tw.world());
        ctx.Access.Vendor.open();
        ctx.VEN.Vendor_ = "ACME";
        // The key field has to be filled before the fetch. Fetching the whole record first means
        // the update changes the balance and keeps the vendor's other fields.
        ASSERT_EQ(ctx.Access.Vendor.tryFetch(data::Vendor::Vendor_Key), files::Level::Benign);
        ctx.VEN.Balance = 999;
        ASSERT_EQ(ctx.Access.Vendor.tryUpdate(), files::Level::Benign);
    }
    lists::ListFrame* list = p.list(VendorPaymentOf::Vendor, 0);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Browsing Finance History of ACME");
    EXPECT_EQ(list->list()->model()->rowCount(), 3);
    // Worked out from the rows, 500 - 200 - 50, and not taken from the 999 stored with the vendor.
    EXPECT_EQ(balanceOf(list), "250.00");
    EXPECT_FALSE(list->button("Print")->isEnabled()) << "the report is not there yet";
    list->list()->setCurrentRow(rowPaying(list, 200));
    settle();
    EXPECT_TRUE(list->button("Change")->isEnabled());
    EXPECT_FALSE(list->button("Delete")->isEnabled()) << "deleted from the order's own list";
    EXPECT_TRUE(list->findChild<QPushButton*>("PurOrd")->isEnabled()) << "the row's order opens in its form";

    // A new payment without an order is stored negated; its expense and total 17 are positive.
    press(list, "Insert");
    tables::VendorPaymentForm* f = form();
    ASSERT_TRUE(f);
    // Emptying the order number is what makes this a payment without an order.
    type(f, "POrderNo", "");
    type(f, "AmountPaid", "30");
    testing_support::click(f->okButton());
    settle();
    // The balance falls by 30 from 250, while expenses rise by 30 from the 200 + 50 already
    // posted.
    EXPECT_EQ(balanceOf(list), "220.00");
    EXPECT_DOUBLE_EQ(p.expenses(), 280);
    list->list()->setCurrentRow(rowPaying(list, -30));
    settle();
    // Deletable here because no order depends on it, unlike the payment of 200 above.
    ASSERT_TRUE(list->button("Delete")->isEnabled());
    p.person.answers = {errors::Yes};
    press(list, "Delete");
    settle();
    EXPECT_EQ(balanceOf(list), "250.00");
    EXPECT_DOUBLE_EQ(p.expenses(), 250);
    EXPECT_DOUBLE_EQ(p.storedOrder(1).AmountPaid, 200) << "orders are left alone";
    // The list must be closed before the vendor is read: closing is what replaces the stored 999
    // with the 250 worked out from the rows.
    list->close();
    settle();
    EXPECT_DOUBLE_EQ(p.vendor().Balance, 250);
}
