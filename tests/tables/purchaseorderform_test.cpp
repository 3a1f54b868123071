// The purchase-order form and its line form as an operator uses them: a
// vendor typed, two lines entered (their items go on order), the order
// saved with its charge and the vendor's balance, a paid order's lines
// refused, and a cancelled new order that leaves nothing behind.

#include "data/Globals.h"
#include "platform/window/DocumentLines.h"
#include "data/rules/OrderInvoice.h"
#include "data/rules/RunningTotals.h"
#include "tables/purchasing/PurchaseOrderForm.h"
#include "tables/purchasing/PurchaseOrderLineForm.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

using files::Level;
using tables::purchasing::PurchaseOrderForm;
using testing_support::settle;
using testing_support::type;

// Each test builds a Program of its own, so the seeded figures hold at the start of every one: 7
// bolts at a cost of 2, 3 nuts at 0.50, and one vendor found by the account number A-7. The
// expected amounts further down are worked out from these, so a change here moves them.
struct Program : testing_support::TablesProgram, testing_support::DocumentFixture<Program> {
    Program()
    {
        addVendor("ACME", "A-7", "orders@acme.test");
        addItem("BOLT", 7, [](data::Stock& s) {
            s.PartNo = "P-BOLT";
            s.Description = "Bolt";
            s.Cost = 2;
        });
        addItem("NUT", 3, [](data::Stock& s) {
            s.PartNo = "P-NUT";
            s.Description = "Nut";
            s.Cost = 0.5;
        });
        // One reply for the whole fixture. A test that needs different answers in turn fills
        // person.answers instead, as the drop-shipment test does.
        person.reply = errors::Yes;
        standInDocuments({"Prn:PurchaseOrder", "Prn:PurchaseOrderReverse", "WIN:EMAILPURCHASEORDER"});
    }
    ~Program()
    {
        // A destructor's body runs before the base classes are torn down, so the windows close and
        // their pending events are served while the data they work on still exists.
        runtime::Runtime::get().closeAll();
        settle();
    }
    PurchaseOrderForm* newOrder()
    {
        // The form is started by name without parameters; the wish for a new order travels in this
        // global, so it has to be set before start. The cast gives null when no such form came up,
        // which is why callers assert the result.
        data::GLO().NewPurchaseOrder = 1;
        auto* form = qobject_cast<PurchaseOrderForm*>(runtime::Runtime::get().start("Upd:PurchaseOrder"));
        settle();
        return form;
    }
    // A line entered through the line form: its item typed, its quantity, OK, then Close.
    void enterLine(PurchaseOrderForm* form, const char* stockNo, const char* quantity)
    {
        QTest::mouseClick(form->lines()->button("INSERT"), Qt::LeftButton);
        settle();
        auto* line = testing_support::shownForm<tables::purchasing::PurchaseOrderLineForm>();
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // and fails again at its own checks.
        ASSERT_TRUE(line);
        type(line, "STOCKNO", stockNo);
        type(line, "QUANTITY", quantity);
        QTest::mouseClick(line->okButton(), Qt::LeftButton);
        settle();
        // The line form is still there after OK, ready for another line, so it has to be closed
        // separately. When OK was refused, the same click gives up the refused line.
        QTest::mouseClick(line->cancelButton(), Qt::LeftButton);
        settle();
    }
    // Reads the vendor through a context of its own, so the test sees what was stored and not what
    // a form still holds in memory. The record is returned by value because the context ends with
    // the function.
    data::Vendor vendor()
    {
        data::Context c(tw.world());
        c.Access.Vendor.open();
        c.VEN.Vendor_ = "ACME";
        EXPECT_EQ(c.Access.Vendor.tryFetch(data::Vendor::Vendor_Key), Level::Benign);
        return c.VEN;
    }
};

TEST(PurchaseOrderForm, AnOrderOfTwoLinesGoesOnOrderAndIsSavedWithItsCharge)
{
    Program p;
    PurchaseOrderForm* form = p.newOrder();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->okButton()->isEnabled()) << "no vendor yet";
    // Lines wait for the vendor just as OK does: until an account is known, neither button can be
    // used.
    EXPECT_FALSE(form->lines()->button("INSERT")->isEnabled());
    type(form, "ACCOUNTNO", "A-7");
    settle();
    EXPECT_EQ(form->entry("Vendor")->text().trimmed(), "ACME");
    EXPECT_TRUE(form->okButton()->isEnabled());
    p.enterLine(form, "BOLT", "10");
    p.enterLine(form, "NUT", "4");
    // The lines and their on-order counts are stored as soon as each line is accepted, before the
    // order itself is saved. That is why cancelling a new order has work to undo.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"PurDescription\""), 2);
    EXPECT_DOUBLE_EQ(p.stock("BOLT").BackOrderAmount, 10);
    EXPECT_DOUBLE_EQ(p.stock("BOLT").AmountInStock, 7) << "on order, not on hand";
    EXPECT_DOUBLE_EQ(p.stock("NUT").BackOrderAmount, 4);
    auto* due = form->findChild<QLabel*>("TOTALDUE");
    ASSERT_TRUE(due);
    // 10 bolts at 2 make 20 and 4 nuts at 0.50 make 2, so 22.00 is due. The costs come from the
    // stock items, since only the number and quantity were typed.
    EXPECT_TRUE(due->text().contains("22.00")) << due->text().toStdString();

    // The total is read after the lines are entered and before the save, so the later check
    // measures what the save alone adds.
    const double before = p.totals(rules::totals::PurchaseOrders).TOTALDUE;
    // The form may delete itself once it has saved. A QPointer turns null when that happens, where
    // the plain pointer would dangle; the check below accepts a form that is gone or merely
    // hidden.
    const QPointer<PurchaseOrderForm> saved(form);
    p.save(form);
    EXPECT_TRUE(!saved || !saved->isVisible());
    EXPECT_DOUBLE_EQ(p.vendor().Balance, 22);
    EXPECT_DOUBLE_EQ(p.totals(rules::totals::PurchaseOrders).TOTALDUE, before + 22);
    // The save leaves one charge for the vendor, marked as coming from a purchase order, beside
    // the balance it raised.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"VenFin\" WHERE \"CheckPurchaseOrder\" = 1"), 1);
    // A new order is in the table as a draft while it is being entered; after the save its one row
    // must have lost that mark.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"PurOrder\" WHERE \"_draft\" = 0"), 1);
}

// The tax figures are those of the company's tax system, as on the invoice,
// whether or not orders are taxed.
TEST(PurchaseOrderForm, TheTaxCaptionsFollowTheCompanysTaxSystem)
{
    struct Case {
        const char* system;
        bool taxed;
        bool gst, countyCity;
    };
    // The two Canadian cases differ only in whether orders are taxed and expect the same captions,
    // which shows that the tax switch has no say. The third swaps GST for the county and city
    // figures.
    for (const Case& c : {Case{"Canadian (GST/PST)", false, true, false}, Case{"Canadian (GST/PST)", true, true, false},
                          Case{"United States (TAX)", false, false, true}}) {
        SCOPED_TRACE(std::string(c.system) + (c.taxed ? ", taxed" : ""));
        Program p;
        // The settings are stored before the form opens, and each case has a fresh Program, so
        // nothing carries over from the case before.
        p.setUp([&c](data::SetUp& s) {
            s.DisplayTaxType = c.system;
            s.TAXPURCHASEORDER = c.taxed;
        });
        PurchaseOrderForm* form = p.newOrder();
        ASSERT_TRUE(form);
        // isHidden tells whether the control itself was hidden. isVisible would also be false for
        // a control whose parent is not showing, and would blur the check.
        EXPECT_EQ(!form->control("GST")->isHidden(), c.gst);
        EXPECT_EQ(!form->control("COUNTYTAX")->isHidden(), c.countyCity);
        EXPECT_EQ(!form->control("CITYTAX")->isHidden(), c.countyCity);
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        settle();
    }
}

// A line for less than nothing is refused with the reason; nothing goes on order.
TEST(PurchaseOrderForm, ANegativeQuantityIsRefused)
{
    Program p;
    PurchaseOrderForm* form = p.newOrder();
    ASSERT_TRUE(form);
    type(form, "ACCOUNTNO", "A-7");
    settle();
    // The OK inside enterLine is refused and its closing click then drops the line, so both the
    // refusal and the giving up must leave the tables alone.
    p.enterLine(form, "BOLT", "-2");
    EXPECT_TRUE(p.person.saw("less than nothing")) << p.person.texts().join('|').toStdString();
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"PurDescription\""), 0);
    EXPECT_DOUBLE_EQ(p.stock("BOLT").BackOrderAmount, 0);
}

TEST(PurchaseOrderForm, ACancelledNewOrderLeavesNoDraftAndTheCountersAsBefore)
{
    Program p;
    // Taken before the form opens, because opening a new order already reserves a number and
    // stores a draft.
    const testing_support::Dump before = p.tables();
    PurchaseOrderForm* form = p.newOrder();
    ASSERT_TRUE(form);
    type(form, "ACCOUNTNO", "A-7");
    settle();
    p.enterLine(form, "BOLT", "10");
    // Shows that the bolts really went on order, so the zero found after the cancel is an undo and
    // not a line that was never counted.
    EXPECT_DOUBLE_EQ(p.stock("BOLT").BackOrderAmount, 10);
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
    // Counted without the _draft condition that the saved order is checked with, so a draft left
    // behind would fail here.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"PurOrder\""), 0) << "the reserved number went back";
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"PurDescription\""), 0);
    const data::Stock bolt = p.stock("BOLT");
    EXPECT_DOUBLE_EQ(bolt.BackOrderAmount, 0);
    EXPECT_EQ(bolt.BackOrdered, 0);
    EXPECT_EQ(bolt.BackOrderDate, 0);
    // Compares all tables with the first dump and names those that differ. Stock alone may appear,
    // although the three counters checked above are back at zero.
    EXPECT_EQ(testing_support::changed(before, p.tables()), (std::set<std::string>{"Stock"}))
        << "only the item's mark that a vendor was asked for it";
}

TEST(PurchaseOrderForm, AnUnknownVendorIsNamedAndAPaidOrdersLinesAreRefused)
{
    Program p;
    PurchaseOrderForm* form = p.newOrder();
    ASSERT_TRUE(form);
    type(form, "ACCOUNTNO", "ZZ");
    settle();
    // No such vendor: the vendor lookup opens; cancelled, a new order's account is taken back.
    lists::ListFrame* lookup = nullptr;
    // The lookup is a window of its own and not a child of the form, so it is searched for among
    // the visible top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<lists::ListFrame*>(w); f && f->isVisible())
            lookup = f;
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->windowTitle(), "Select a Vendor for the Purchase Order...");
    QTest::mouseClick(lookup->button("Close"), Qt::LeftButton);
    settle();
    EXPECT_EQ(form->entry("AccountNo")->text(), "");
    EXPECT_FALSE(form->okButton()->isEnabled());
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();

    // A stored order with a payment: its lines stay as they were paid for.
    {
        // The block ends this context once the order is stored, so the form below works from a
        // record read back from the table.
        data::Context c(p.tw.world());
        ASSERT_EQ(c.Access.PurOrder.open(), Level::Benign);
        c.PUR = data::PurOrder{};
        c.PUR.POrderNo = 77;
        c.PUR.Vendor = "ACME";
        c.PUR.AccountNo = "A-7";
        c.PUR.Date = 81000;
        // The three amounts agree: 30 due less 10 paid leaves 20 owed. The payment is what locks
        // the lines.
        c.PUR.TOTALDUE = 30;
        c.PUR.AmountPaid = 10;
        c.PUR.AmountOwed = 20;
        ASSERT_EQ(c.Access.PurOrder.insert(), Level::Benign);
    }
    data::Context ctx(p.tw.world());
    ctx.Access.PurOrder.open();
    ctx.PUR.POrderNo = 77;
    ASSERT_EQ(ctx.Access.PurOrder.tryFetch(data::PurOrder::POrderNo_Key), Level::Benign);
    // Tells the form to change the record already fetched into the context, where newOrder asks
    // for a new one through the global.
    ctx.GlobalRequest = platform::ChangeRecord;
    // The form lives on this test's context: it goes before the context does.
    std::unique_ptr<PurchaseOrderForm> change(new PurchaseOrderForm(ctx, *data::Library::get().errors()));
    // Built directly and not through the runtime, the form has to be opened and shown by hand.
    ASSERT_TRUE(change->open());
    change->show();
    settle();
    EXPECT_FALSE(change->lines()->button("INSERT")->isEnabled());
    EXPECT_FALSE(change->control("ACCOUNTNO")->isEnabled());
    // A paid order is not locked as a whole: lines and account are closed, while shipping can
    // still be changed.
    EXPECT_TRUE(change->control("SHIPPINGBUTTON")->isEnabled());
    QTest::mouseClick(change->cancelButton(), Qt::LeftButton);
    settle();
    // The extra settle lets events left by the form's end run while the context is still alive.
    change.reset();
    settle();
}

} // namespace

namespace {

// One row of the drop-shipment test: the customer's limit, the operator's answers and what must
// follow. A limit of 0 stands for a customer without one, as no warning is expected there; a limit
// of 1 is matched by a balance of 1, so any further invoice goes over it.
struct DropShipCase {
    const char* name;
    double creditLimit;
    std::vector<unsigned> answers; // the invoice question, then the credit-limit warning
    bool invoiced;
    bool warned;
};

// A drop shipment saved for the customer C1: the invoice question, and the
// credit-limit warning before anything is written.
TEST(PurchaseOrderForm, ADropShipmentMakesTheCustomersInvoiceWhenAskedFor)
{
    // Yes has opposite effects in the two questions: to the first it asks for the invoice, to the
    // second it cancels it. The last two rows differ only in that second answer.
    const DropShipCase cases[] = {
        {"Yes: the invoice is made and handed to the order's document", 0, {errors::Yes}, true, false},
        {"No: the order alone", 0, {errors::No}, false, false},
        {"over the limit, Yes cancels the invoice", 1, {errors::Yes, errors::Yes}, false, true},
        {"over the limit, No keeps it", 1, {errors::Yes, errors::No}, true, true},
    };
    for (const DropShipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.setRep([](data::SetRep& s) { s.PRINTCUSTOMERSHIPPINGADDRESS = 1; });
        p.customer([&](data::Customer& cus) {
            cus.CustomerNo = "C1";
            cus.LName = "Smith";
            // A limit set is used up already.
            cus.CreditLimit = c.creditLimit;
            cus.Balance = c.creditLimit;
        });
        // The customer reaches the new order through this global, so it is set before the form is
        // started.
        data::GLO().CustomerNo = "C1";
        PurchaseOrderForm* form = p.newOrder();
        ASSERT_TRUE(form);
        type(form, "ACCOUNTNO", "A-7");
        settle();
        p.enterLine(form, "BOLT", "2");
        // Filled just before the save, so that nothing asked while the line was entered can use up
        // an answer. They are taken in order, the invoice question first.
        p.person.answers = c.answers;
        p.save(form);
        EXPECT_TRUE(p.person.saw(QString::fromLatin1(rules::OrderInvoiceQuestion)));
        EXPECT_EQ(p.person.saw(QStringLiteral("Warning, Customer has exceeded their Credit Limit!")), c.warned);
        EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"PurOrder\" WHERE \"_draft\" = 0"), 1) << "the order is saved";
        // Counts orders joined to an invoice by its number, marked as made from an order and
        // belonging to C1. The count of all invoices below it catches one that was made but not
        // linked.
        const std::int64_t linked = p.count("SELECT COUNT(*) FROM \"PurOrder\" JOIN \"Invoice\" ON "
                                            "\"Invoice\".\"InvoiceNo\" = \"PurOrder\".\"InvoiceNo\" "
                                            "WHERE \"Invoice\".\"POORGINAL\" = 1 AND \"Invoice\".\"CustomerNo\" = 'C1'");
        EXPECT_EQ(linked, c.invoiced ? 1 : 0);
        EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"Invoice\""), c.invoiced ? 1 : 0);
        // The fixture has 7 bolts and the line takes 2, so 5 are left when an invoice is made.
        EXPECT_DOUBLE_EQ(p.stock("BOLT").AmountInStock, c.invoiced ? 5 : 7) << "the invoice takes it out of stock";
        EXPECT_EQ(data::GLO().TestData, c.invoiced ? 3 : 0) << "the order's document prints the invoice too";
        if (c.invoiced) {
            // The count helper returns the first number of any query, and the table holds a single
            // order, so this reads that order's invoice number.
            EXPECT_EQ(data::GLO().InvoiceNo, p.count("SELECT \"InvoiceNo\" FROM \"PurOrder\""));
        }
    }
}

} // namespace

// A line changed by another station while it was open: the refused OK puts
// nothing on order, and the next OK moves what is on order from the other
// station's quantity, not from the one the form opened with.
TEST(PurchaseOrderForm, ALineChangedElsewhereMovesWhatIsOnOrderFromTheOtherStationsQuantity)
{
    Program p;
    PurchaseOrderForm* form = p.newOrder();
    ASSERT_TRUE(form);
    type(form, "ACCOUNTNO", "A-7");
    settle();
    p.enterLine(form, "BOLT", "10");
    ASSERT_DOUBLE_EQ(p.stock("BOLT").BackOrderAmount, 10);
    QTest::mouseClick(form->lines()->button("CHANGE"), Qt::LeftButton);
    settle();
    auto* line = testing_support::shownForm<tables::purchasing::PurchaseOrderLineForm>();
    ASSERT_TRUE(line);
    {
        // The other station's line form: the line and its counters in one go.
        data::Context other(p.tw.world());
        files::FileManager& f = other.Access.PurDescription;
        ASSERT_EQ(f.open(), Level::Benign);
        ASSERT_EQ(other.Access.Stock.open(), Level::Benign);
        // Only one order exists, so the count helper can fetch its number as a plain value.
        other.PUD.PurOrderNo = files::Int32(p.count("SELECT \"POrderNo\" FROM \"PurOrder\""));
        other.PUD.ItemNo = 1;
        ASSERT_EQ(f.tryFetch(data::PurDescription::PurOrderItem_Key), Level::Benign);
        // Copied before the quantity changes: changeOnOrder needs the old line as well as the new
        // one, and moves the counter by the difference, here from 10 to 12.
        const data::PurDescription before = other.PUD;
        other.PUD.QUANTITY = 12;
        ASSERT_TRUE(rules::changeOnOrder(other, before, other.PUD));
        ASSERT_EQ(f.update(), Level::Benign);
    }
    ASSERT_DOUBLE_EQ(p.stock("BOLT").BackOrderAmount, 12);
    // The open form still holds the line as it was at 10. Its OK must notice that the stored line
    // has changed since, before it touches the counter.
    type(line, "QUANTITY", "15");
    QTest::mouseClick(line->okButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(p.person.saw("This record was changed by another station."));
    EXPECT_DOUBLE_EQ(p.stock("BOLT").BackOrderAmount, 12) << "the refused OK put nothing on order";

    type(line, "QUANTITY", "15");
    QTest::mouseClick(line->okButton(), Qt::LeftButton);
    settle();
    // From the other station's 12, going to 15 adds 3 and gives 15. Reckoned from the 10 the form
    // opened with it would add 5 and give 17.
    EXPECT_DOUBLE_EQ(p.stock("BOLT").BackOrderAmount, 15);
}
