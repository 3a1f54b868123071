// The row tests of every form built from a control table.

#include "data/rules/CreditMemoPosting.h"
#include "tables/credits/CreditMemoForm.h"
#include "tables/customers/PaymentForm.h"
#include "tables/invoices/InvoiceForm.h"
#include "tables/invoices/LineForm.h"
#include "tables/credits/CreditLineForm.h"
#include "tables/purchasing/PurchaseOrderForm.h"
#include "tables/purchasing/PurchaseOrderLineForm.h"
#include "tests/support/FormRows.h"
#include "tests/support/Operator.h"

#include "platform/window/DocumentLines.h"

#include <QPushButton>

namespace {

using testing_support::FormProgram;
using testing_support::FormRows;
using testing_support::settle;
using testing_support::shownForm;

// Packs twelve forms into FormRows values and hands them to the FormRowsTest suite, one test
// instance per value. A value carries a name, a step that seeds the records the form needs, a step
// that opens the form and returns it, and in some cases the names of controls set apart because
// their entry depends on more than the row itself. The seeding helpers build on each other: the
// invoice, payment and credit memo records rest on customer C1. Records must be written before the
// opening step runs, since the lists find what they change in the tables. An opening step that
// can't reach its form gives back a null pointer.
void aCustomer(FormProgram& p)
{
    p.customer([](data::Customer& c) {
        c.CustomerNo = "C1";
        c.Customer_ = "Baker";
        c.LName = "Baker";
    });
}

// Leaves invoice 1 of customer C1 with a single line of one PAINT at 10, and 20 PAINT in stock.
// The ASSERT macros return from this function alone, so a failure here is recorded but doesn't by
// itself stop the caller.
void anInvoiceWithALine(FormProgram& p)
{
    aCustomer(p);
    p.invoice([](data::Invoice& i) {
        i.InvoiceNo = 1;
        i.CustomerNo = "C1";
        i.CUSTOMER = "Baker";
        i.USEPERCENTDISCOUNT = 1;
        i.DISPLAYREBILLCYCLE = "None";
    });
    // The context holds the record buffers (STO, DEC) that the inserts write from, so the fields
    // have to be filled before each insert.
    data::Context c(p.tw.world());
    ASSERT_EQ(c.Access.Stock.open(), files::Level::Benign);
    c.STO.StockNo = "PAINT";
    c.STO.AmountInStock = 20;
    ASSERT_EQ(c.Access.Stock.insert(), files::Level::Benign);
    ASSERT_EQ(c.Access.Description.open(), files::Level::Benign);
    c.DEC.StockNo = "PAINT";
    // Ties the line to the invoice saved above, which has number 1. With a different number the
    // invoice would show no line for lineForm to change.
    c.DEC.InvoiceNo = 1;
    c.DEC.ItemNo = 1;
    c.DEC.QUANTITY = 1;
    c.DEC.PRICE = 10;
    c.DEC.DESCRIPTION = "Paint";
    ASSERT_EQ(c.Access.Description.insert(), files::Level::Benign);
}

FormRows setup()
{
    // The form needs no seeded records and no list: its procedure is started directly, and the
    // form is taken by its base type.
    return {"Setup", {}, [](FormProgram&) {
                runtime::Runtime::get().start("Upd:SetUp");
                return shownForm<window::Form>();
            }};
}

FormRows customer()
{
    // The sales person's number is looked up in a list.
    return {"Customer", aCustomer, [](FormProgram& p) { return p.changeThrough("Brw:Customer"); }, {"SALESNO"}};
}

FormRows vendor()
{
    return {"Vendor",
            [](FormProgram& p) {
                data::Context ctx(p.tw.world());
                ASSERT_EQ(ctx.Access.Vendor.open(), files::Level::Benign);
                // The buffer is cleared before the number is primed. The other way round, clearing
                // would wipe the number just given.
                data::Vendor::table().clear(ctx.VEN);
                ASSERT_EQ(ctx.Access.Vendor.primeAutoInc(), files::Level::Benign);
                ctx.VEN.Vendor_ = "Northwind";
                ctx.VEN.AccountNo = "NW-1";
                ASSERT_EQ(ctx.Access.Vendor.insert(), files::Level::Benign);
            },
            [](FormProgram& p) { return p.changeThrough("Brw:Vendor"); },
            {"SALESNO"}};
}

FormRows payment()
{
    return {"Payment",
            [](FormProgram& p) {
                // The customer must exist first, because the opening step reads C1 back and opens
                // that customer's history.
                aCustomer(p);
                data::Context c(p.tw.world());
                ASSERT_EQ(c.Access.Finance.open(), files::Level::Benign);
                ASSERT_EQ(c.Access.Finance.primeAutoInc(), files::Level::Benign);
                c.FIN.CustomerNo = "C1";
                c.FIN.AmountPaid = 50;
                c.FIN.AmountDue = 50;
                c.FIN.DisplayPaymentTerms = "Cash";
                c.FIN.Date = 81000;
                ASSERT_EQ(c.Access.Finance.insert(), files::Level::Benign);
            },
            [](FormProgram& p) -> window::Form* {
                // The procedure keeps a reference to this context after the step has returned, so
                // the program owns it. Held by pointer, it also stays at its address when the
                // vector grows.
                p.callers.push_back(std::make_unique<data::Context>(p.tw.world()));
                data::Context& ctx = *p.callers.back();
                // If C1 isn't stored, a blank customer is used instead of reading an empty
                // optional.
                ctx.CUS = p.stored("C1").value_or(data::Customer{});
                // The context comes in as a parameter, not as a capture. Captures live in the
                // lambda object, which is gone at the end of this statement, while the coroutine
                // may still be suspended.
                [](data::Context& c) -> runtime::Task {
                    co_await runtime::call("Brw:CustomerFinanceHistory", c);
                }(ctx);
                // Lets the started procedure get as far as showing its list before the list is
                // looked for.
                settle();
                lists::ListFrame* list = shownForm<lists::ListFrame>();
                if (!list)
                    return nullptr;
                QTest::mouseClick(list->button(QStringLiteral("Change")), Qt::LeftButton);
                return shownForm<tables::PaymentForm>();
            },
            // Who paid and for which invoice are where the history row came from.
            {"CUSTOMERNO", "INVOICENO"}};
}

FormRows referer()
{
    return {"Referer",
            [](FormProgram& p) {
                data::Context c(p.tw.world());
                ASSERT_EQ(c.Access.Referer.open(), files::Level::Benign);
                c.REF.SHORTNAME = "WEB";
                c.REF.FULLNAME = "The web site";
                ASSERT_EQ(c.Access.Referer.insert(), files::Level::Benign);
            },
            [](FormProgram& p) { return p.changeThrough("Brw:Referer"); }};
}

FormRows shippingMethod()
{
    return {"ShippingMethod", {}, [](FormProgram& p) { return p.changeThrough("Brw:ShippingMethod"); }};
}

FormRows invoice()
{
    // The customer and the sales person are looked up as they are typed.
    return {"Invoice", anInvoiceWithALine, [](FormProgram& p) { return p.changeThrough("Brw:Invoice"); },
            {"SALESMANNO", "CUSTOMERNO", "CUSTOMER"}};
}

FormRows lineForm()
{
    return {"InvoiceLine", anInvoiceWithALine,
            [](FormProgram& p) -> window::Form* {
                // The line form is reached as the operator reaches it, through the invoice's own
                // lines. The invoice is checked for null first, as its lines are used right after.
                window::Form* invoice = p.changeThrough("Brw:Invoice");
                if (!invoice || !invoice->lines())
                    return nullptr;
                QTest::mouseClick(invoice->lines()->button("CHANGE"), Qt::LeftButton);
                return shownForm<Upd::InvoiceDescription>();
            },
            // A stock number fills the line from the item; a labor line is another kind of line.
            {"STOCKNO", "LABORBUTTON"}};
}

// Saves memo 1 for C1 and the PAINT item, but no memo line. creditLine adds the line itself, while
// creditMemo does without one.
void aSavedCreditMemo(FormProgram& p)
{
    aCustomer(p);
    data::Context c(p.tw.world());
    ASSERT_EQ(c.Access.Credit.open(), files::Level::Benign);
    c.CRE.CreditMemoNo = 1;
    c.CRE.CustomerNo = "C1";
    c.CRE.CUSTOMER = "Baker";
    c.CRE.Date = 81000;
    c.CRE.DISPLAYPAYMENTTERMS = rules::AccountCredit;
    ASSERT_EQ(c.Access.Credit.insert(), files::Level::Benign);
    ASSERT_EQ(c.Access.Stock.open(), files::Level::Benign);
    c.STO.StockNo = "PAINT";
    c.STO.AmountInStock = 20;
    ASSERT_EQ(c.Access.Stock.insert(), files::Level::Benign);
}

FormRows creditMemo()
{
    // The sales person is looked up as it is typed.
    return {"CreditMemo", aSavedCreditMemo, [](FormProgram& p) { return p.changeThrough("Brw:CreditMemo"); },
            {"SALESMANNO"}};
}

// The memo's line opened for change on a caller's context that holds the
// memo, as the memo's lines call it.
window::Form* changeCreditLine(FormProgram& p)
{
    // Owned by the program for the same reason as in the payment step: the called procedure works
    // on this context after the function has returned.
    p.callers.push_back(std::make_unique<data::Context>(p.tw.world()));
    data::Context& ctx = *p.callers.back();
    // Plain tests with a null return, because the ASSERT macros return nothing and can't be used
    // in a function that returns a pointer.
    if (ctx.Access.Credit.open() != files::Level::Benign || ctx.Access.Crscription.open() != files::Level::Benign)
        return nullptr;
    ctx.CRE.CreditMemoNo = ctx.CRS.CreditMemoNo = 1;
    ctx.CRS.ItemNo = 1;
    if (ctx.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key) != files::Level::Benign ||
        ctx.Access.Crscription.tryFetch(data::Crscription::CreditMemoNo_Key) != files::Level::Benign)
        return nullptr;
    // The request has to be in the context before the call, since the called form reads from there
    // that it is to change a record.
    ctx.GlobalRequest = platform::ChangeRecord;
    [](data::Context& c) -> runtime::Task { co_await runtime::call("Upd:CreditMemoDescription", c); }(ctx);
    settle();
    return shownForm<Upd::CreditMemoDescription>();
}

FormRows creditLine()
{
    return {"CreditMemoLine",
            [](FormProgram& p) {
                aSavedCreditMemo(p);
                // A context of its own, as the one in aSavedCreditMemo ended with that function.
                // Number 1 and item 1 must match the keys changeCreditLine fetches.
                data::Context c(p.tw.world());
                ASSERT_EQ(c.Access.Crscription.open(), files::Level::Benign);
                c.CRS.CreditMemoNo = 1;
                c.CRS.ItemNo = 1;
                c.CRS.STOCKNO = "PAINT";
                c.CRS.QUANTITY = 1;
                c.CRS.PRICE = 10;
                c.CRS.DESCRIPTION = "Paint";
                ASSERT_EQ(c.Access.Crscription.insert(), files::Level::Benign);
            },
            changeCreditLine,
            // A stock number fills the line from the item.
            {"STOCKNO"}};
}

// Writes a vendor, a stock item, an order and its line, in that order. The order repeats the
// vendor's name and account number, and the line repeats the item's stock and part numbers, so the
// records agree with each other.
void anOrderWithALine(FormProgram& p)
{
    data::Context c(p.tw.world());
    ASSERT_EQ(c.Access.Vendor.open(), files::Level::Benign);
    data::Vendor::table().clear(c.VEN);
    ASSERT_EQ(c.Access.Vendor.primeAutoInc(), files::Level::Benign);
    c.VEN.Vendor_ = "Northwind";
    c.VEN.AccountNo = "NW-1";
    ASSERT_EQ(c.Access.Vendor.insert(), files::Level::Benign);
    ASSERT_EQ(c.Access.Stock.open(), files::Level::Benign);
    c.STO.StockNo = "BOLT";
    c.STO.PartNo = "P-BOLT";
    ASSERT_EQ(c.Access.Stock.insert(), files::Level::Benign);
    ASSERT_EQ(c.Access.PurOrder.open(), files::Level::Benign);
    ASSERT_EQ(c.Access.PurOrder.primeAutoInc(), files::Level::Benign);
    c.PUR.Vendor = "Northwind";
    c.PUR.AccountNo = "NW-1";
    c.PUR.Date = 81000;
    ASSERT_EQ(c.Access.PurOrder.insert(), files::Level::Benign);
    ASSERT_EQ(c.Access.PurDescription.open(), files::Level::Benign);
    // The order number was given by primeAutoInc and is still in the buffer after the insert.
    // Taking it from there keeps the line attached whatever number the order received.
    c.PUD.PurOrderNo = c.PUR.POrderNo;
    c.PUD.ItemNo = 1;
    c.PUD.StockNo = "BOLT";
    c.PUD.PARTNO = "P-BOLT";
    c.PUD.QUANTITY = 1;
    c.PUD.COST = 2;
    ASSERT_EQ(c.Access.PurDescription.insert(), files::Level::Benign);
}

FormRows purchaseOrder()
{
    // The vendor and the sales person are looked up as they are typed.
    return {"PurchaseOrder", anOrderWithALine, [](FormProgram& p) { return p.changeThrough("Brw:PurchaseOrder"); },
            {"ACCOUNTNO", "VENDOR", "SALESMANNO"}};
}

FormRows orderLine()
{
    return {"PurchaseOrderLine", anOrderWithALine,
            [](FormProgram& p) -> window::Form* {
                // Goes through the order's lines as lineForm does through the invoice's, and gives
                // null if the order form or its lines didn't come up.
                window::Form* order = p.changeThrough("Brw:PurchaseOrder");
                if (!order || !order->lines())
                    return nullptr;
                QTest::mouseClick(order->lines()->button("CHANGE"), Qt::LeftButton);
                return shownForm<tables::purchasing::PurchaseOrderLineForm>();
            },
            // A stock number fills the line from the item.
            {"STOCKNO"}};
}

} // namespace

namespace testing_support {
// The functions called here just pack names and steps; records are written when a test runs the
// steps. formName makes the instance names, which googletest requires to be unique, so a new form
// needs a name not yet in the list.
INSTANTIATE_TEST_SUITE_P(Forms, FormRowsTest,
                         testing::Values(setup(), customer(), vendor(), payment(), referer(), shippingMethod(), invoice(),
                                         lineForm(), creditMemo(), creditLine(), purchaseOrder(), orderLine()),
                         formName);
} // namespace testing_support
