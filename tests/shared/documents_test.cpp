/*
 * Exercises the ship-to address, payment terms, shipping and picture windows of a document, both
 * through the plain rule functions and through the windows on screen. A window test builds a
 * Program, stores a set-up record, fills the buffers of the caller context and opens a window by
 * name. The test then types and clicks in that window: Ok writes the entries back to the caller's
 * buffers, Cancel leaves them as they were. Set-up values and buffers must therefore be in place
 * before the window opens. The result is read from the buffers, the stored customer and the
 * messages recorded by the scripted operator.
 */
#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "platform/picture/Date.h"
#include "platform/runtime/Runtime.h"
#include "shared/Procedures.h"
#include "shared/documents/DocumentWindows.h"
#include "shared/documents/PictureViewer.h"
#include "shared/documents/ShipToRules.h"
#include "shared/documents/ShippingRules.h"
#include "shared/documents/TermsRules.h"
#include "shared/forms/ShippingMethodForm.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

using documents::ShipTo;

using testing_support::Operator;
using testing_support::click;
using testing_support::settle;
using testing_support::type;

namespace {

// An aggregate whose field order matters: setUp({"Canadian (HST)"}) sets the tax type and keeps
// the other defaults, and {"United States (TAX)", 5, "Post"} sets tax type, charge and method in
// that order.
struct SetUpValues {
    const char* taxType = "United States (TAX)";
    double shippingAmount = 0;
    const char* shippingMethod = "";
};

// A program with the document windows registered, without a frame; the
// caller stands for the document's form and its context's buffers.
struct Program {
    // Declared before caller, which is built from its world; members are destroyed in reverse
    // order, so the context goes before the world it uses.
    testing_support::TestWorld tw;
    Operator person;
    data::Context caller{tw.world()};
    // Written when the called window finishes. The value -1 marks a window that has not answered
    // yet.
    int answer = -1;
    Program()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        routines::registerProcedures(rt);
        routines::registerDocumentWindows(rt);
        // The globals outlive a single Program, so they are reset here; otherwise values set by an
        // earlier test would carry over. The two pictures are assigned after the reset because it
        // would wipe them.
        data::GLO() = data::Globals{};
        data::GLO().CurrencyName = "@n-15.2";
        data::GLO().DateName = "@d02b";
    }
    // The runtime is shared by the whole process and holds a plain pointer to person. This body
    // runs before the members are destroyed, so the pointer is cleared while person still exists.
    ~Program() { runtime::Runtime::get().errors().setPresenter(nullptr); }

    void setUp(const SetUpValues& v)
    {
        // A context of its own keeps this insert out of the caller's buffers.
        data::Context ctx(tw.world());
        ctx.Access.SetUp.open();
        ctx.SET.RECORDNO = 1;
        ctx.SET.DisplayTaxType = v.taxType;
        ctx.SET.SHIPPINGAMOUNT = v.shippingAmount;
        ctx.SET.ShippingMethod = v.shippingMethod;
        // ASSERT_EQ leaves just the function it stands in, which must return void. A failed insert
        // is thus reported here, while the test that called setUp goes on.
        ASSERT_EQ(ctx.Access.SetUp.insert(), files::Level::Benign);
        ctx.Access.SetUp.close();
    }

    // A customer stored and, as the form leaves it, in the caller's buffer.
    void addCustomer(const char* no, const char* billingZip, const char* shipZip)
    {
        {
            data::Context ctx(tw.world());
            ctx.Access.Customer.open();
            ctx.CUS.CustomerNo = no;
            ctx.CUS.ZipCode = billingZip;
            ctx.CUS.SZipCode = shipZip;
            ctx.CUS.SCity = "Oldtown";
            // Deliberately not a bar code value, so a test can tell a value that was kept from one
            // worked out anew from a postal code.
            ctx.CUS.SUpscsValue = "OLDVALUE";
            ASSERT_EQ(ctx.Access.Customer.insert(), files::Level::Benign);
            ctx.Access.Customer.close();
        }
        // The insert above went through another context, so the caller's customer buffer has to be
        // filled separately. Reading the record back also shows that it can be found by its
        // number.
        caller.CUS = stored(no);
    }

    // Reads through a fresh context, so the result is what the file holds and not what a window
    // left in the caller's buffer. The record is returned by value because the context ends with
    // this function.
    data::Customer stored(const char* no)
    {
        data::Context ctx(tw.world());
        ctx.Access.Customer.open();
        ctx.CUS.CustomerNo = no;
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), files::Level::Benign);
        ctx.Access.Customer.close();
        return ctx.CUS;
    }

    QWidget* open(const char* name)
    {
        // Reset first, so that the answer of an earlier window cannot pass for the answer of this
        // one.
        answer = -1;
        // The call runs until the window waits for the operator and then returns here with the
        // window open. The rest of callOn runs when the window closes, and that is when answer is
        // set.
        callOn(name, caller, answer);
        return qobject_cast<QWidget*>(caller.window.data());
    }

    // A coroutine that outlives the statement calling it. It keeps references to ctx and out, so
    // both must exist until the window has closed; here they are members of Program. Being static,
    // it depends on no other part of the object.
    static runtime::Task callOn(const char* name, data::Context& ctx, int& out)
    {
        out = co_await runtime::call(name, ctx);
    }
};

// Finds a field by its object name and reports the name if there is none. Where a missing field is
// a valid result, as with COD on a purchase order, the tests call findChild directly.
QLineEdit* entry(QWidget* w, const char* name)
{
    auto* e = w->findChild<QLineEdit*>(name);
    EXPECT_TRUE(e) << name;
    return e;
}

// Finds a prompt through the buddy link between label and field, so the test does not depend on
// the label's own name or place. Without such a label the result is an empty string, which fails
// the comparison.
QString labelFor(QWidget* w, QWidget* buddy)
{
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->buddy() == buddy)
            return l->text();
    return {};
}

} // namespace

// The value is the digits of the code plus a check digit that brings their sum to a multiple of
// ten. For K1A 0B1 the digits 1, 0 and 1 add up to 2, so 8 follows and the value is 1018.
TEST(ShipToRules, theBarCodeValueFollowsTheShipToPostalCode)
{
    struct Case {
        const char *oldZip, *newZip, *customerShipZip;
        std::optional<std::string> value; // nullopt: kept
    } cases[] = {
        {"99999", "12345", "99999", "123455"},          // digit sum 15, check digit 5
        {"", "12345-6789", "", "1234567895"},           // digit sum 45, check digit 5
        {"", "1234567890", "1234567890", "1234567890"}, // ten digits leave no room for the check digit
        {"12345", "12345", "12345", std::nullopt},      // unchanged and the customer's own: kept
        {"12345", "12345", "54321", "123455"},          // not the customer's: the document's own code
        {"54321", "12345", "12345", "123455"},          // changed to the customer's new code
        {"12345", "K1A 0B1", "", "1018"},               // only the digits count
        {"12345", "", "", ""},                          // no code: no bar code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldZip) + " > " + c.newZip + " / " + c.customerShipZip);
        EXPECT_EQ(documents::shipToBarCode(c.oldZip, c.newZip, c.customerShipZip), c.value);
    }

    data::Customer cus;
    // The billing code differs from the ship-to code so that a mix-up would show: 77777 adds up to
    // 35 and would give 777775.
    cus.ZipCode = "77777";
    cus.SZipCode = "11111";
    cus.SUpscsValue = "111115";
    ShipTo s = documents::shipToOf(cus);
    s.SCity = "Newtown";
    documents::putCustomerShipTo(cus, s);
    EXPECT_EQ(cus.SUpscsValue, "111115") << "same ship-to code: its value stays";
    s.SZipCode = "12345";
    // The new code is compared with the one still in the customer record, 11111. As 12345 differs,
    // the value is worked out again: sum 15, check digit 5.
    documents::putCustomerShipTo(cus, s);
    EXPECT_EQ(cus.SUpscsValue, "123455") << "from the ship-to code, never the billing code";
}

// Prompt and title are separate choices. Both Canadian systems and VAT ask for a province, but VAT
// alone speaks of delivery. Any other text listed here, the empty one included, falls back to ST:
// and the shipping title.
TEST(ShipToRules, promptAndTitleFollowTheTaxSystem)
{
    struct Case {
        const char* tax;
        const char* state;
        const char* title;
    } cases[] = {
        {"Canadian (GST/PST)", "PROV:", "View/Change Customer Shipping Address..."},
        {"Canadian (HST)", "PROV:", "View/Change Customer Shipping Address..."},
        {"European (VAT)", "PROV:", "View/Change Customer Delivery Address..."},
        {"Australia (GST)", "ST:", "View/Change Customer Shipping Address..."},
        {"United States (TAX)", "ST:", "View/Change Customer Shipping Address..."},
        {"", "ST:", "View/Change Customer Shipping Address..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(documents::statePrompt(c.tax), c.state) << c.tax;
        EXPECT_EQ(documents::shipToTitle(c.tax), c.title) << c.tax;
    }
}

TEST(ShippingAddressWindow, okWritesTheDocumentAndOnYesTheCustomer)
{
    struct Case {
        const char* window;
        unsigned reply;
        const char* zip;
        const char* wantDocValue;
        const char* wantCusZip;
        const char* wantCusValue;
    } cases[] = {
        // Yes: the customer takes the address and the value of its new ship-to code.
        {"Win:ChangeShippingAddressInvoice", errors::Yes, "12345", "123455", "12345", "123455"},
        // No: the customer stays; the document's value comes from its own new code, not the billing code.
        {"Win:ChangeShippingAddressCreditMemo", errors::No, "12345-6789", "1234567895", "55555", "OLDVALUE"},
        {"Win:ChangeShippingAddressPurchaseOrder", errors::Yes, "1234567890", "1234567890", "1234567890", "1234567890"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // Each case needs its own Program, because it stores customer C1 again and expects exactly
        // one message in shown.
        Program p;
        p.setUp({});
        p.addCustomer("C1", "99999", "55555");
        p.caller.INV = {};
        p.caller.CRE = {};
        p.caller.PUR = {};
        // The three document buffers are filled alike, so the window name alone decides which of
        // them takes the new address. The checks below read the buffer that belongs to that
        // window.
        p.caller.INV.CustomerNo = p.caller.CRE.CustomerNo = p.caller.PUR.CustomerNo = "C1";
        p.caller.INV.SZipCode = p.caller.CRE.SZipCode = p.caller.PUR.SZipCode = "55555";
        p.caller.INV.SUPSCSVALUE = p.caller.CRE.SUPSCSVALUE = p.caller.PUR.SUPSCSVALUE = "OLDVALUE";
        // Set before Ok is clicked, because the question about the customer is answered from here
        // while the click is being handled.
        p.person.reply = c.reply;

        QWidget* w = p.open(c.window);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "View/Change Customer Shipping Address...");
        EXPECT_EQ(entry(w, "SZIPCODE")->text(), "55555");
        type(w, "SNAME", "Ann Smith");
        type(w, "SCITY", "Newtown");
        type(w, "SZIPCODE", c.zip);
        click(w, "OK");
        EXPECT_EQ(p.answer, platform::RequestCompleted);
        ASSERT_EQ(p.person.shown.size(), 1u);
        EXPECT_EQ(p.person.shown[0].text, "Would you like to update the Customer Record with these changes?");
        EXPECT_EQ(p.person.shown[0].caption, "Excuse Me...");
        EXPECT_EQ(p.person.shown[0].icon, errors::Icon::Information);
        EXPECT_EQ(p.person.shown[0].defaultButton, errors::No);

        ShipTo got;
        std::string value;
        const std::string_view which = c.window;
        if (which.ends_with("Invoice")) {
            got = documents::shipToOf(p.caller.INV);
            value = p.caller.INV.SUPSCSVALUE.str();
        } else if (which.ends_with("CreditMemo")) {
            got = documents::shipToOf(p.caller.CRE);
            value = p.caller.CRE.SUPSCSVALUE.str();
        } else {
            got = documents::shipToOf(p.caller.PUR);
            value = p.caller.PUR.SUPSCSVALUE.str();
        }
        EXPECT_EQ(got.SName, "Ann Smith");
        EXPECT_EQ(got.SCity, "Newtown");
        EXPECT_EQ(got.SZipCode, c.zip);
        EXPECT_EQ(value, c.wantDocValue);

        // Read from the file, since the answer Yes has to reach the stored record and not just the
        // caller's buffer.
        const data::Customer cus = p.stored("C1");
        EXPECT_EQ(cus.SZipCode, c.wantCusZip);
        EXPECT_EQ(cus.SUpscsValue, c.wantCusValue);
        EXPECT_EQ(cus.SCity, c.reply == errors::Yes ? "Newtown" : "Oldtown");
        EXPECT_EQ(cus.ZipCode, "99999") << "the billing address is not the ship-to address";
    }
}

TEST(ShippingAddressWindow, cancelAndUnchangedOkLeaveTheDocumentAsItWas)
{
    Program p;
    p.setUp({});
    p.addCustomer("C1", "99999", "55555");
    p.caller.INV.CustomerNo = "C1";
    p.caller.INV.SName = "Ann";
    p.caller.INV.SZipCode = "55555";
    // The digits of 55555 add up to 25, so a value worked out anew would be 555555. Ending in 0,
    // this one shows whether the stored value was kept.
    p.caller.INV.SUPSCSVALUE = "555550";
    p.caller.INV.TotalDue = 10;
    // A copy and not a reference, as it must hold the state from before the windows open.
    const data::Invoice before = p.caller.INV;

    // Cancel, and Esc, after typing: nothing asked, nothing changed.
    for (const bool esc : {false, true}) {
        QWidget* w = p.open("Win:ChangeShippingAddressInvoice");
        ASSERT_TRUE(w);
        type(w, "SNAME", "Bob");
        type(w, "SZIPCODE", "12345");
        if (esc) {
            QTest::keyClick(w, Qt::Key_Escape);
            settle();
        } else {
            click(w, "Cancel");
        }
        EXPECT_EQ(p.answer, platform::RequestCancelled);
        EXPECT_TRUE(documents::shipToOf(p.caller.INV) == documents::shipToOf(before));
        EXPECT_EQ(p.caller.INV.SUPSCSVALUE, "555550");
    }
    EXPECT_TRUE(p.person.shown.empty());

    // Ok without a change asks nothing and keeps the value of the customer's code.
    QWidget* w = p.open("Win:ChangeShippingAddressInvoice");
    click(w, "OK");
    EXPECT_EQ(p.answer, platform::RequestCompleted);
    EXPECT_TRUE(p.person.shown.empty());
    EXPECT_EQ(p.caller.INV.SUPSCSVALUE, "555550");
    EXPECT_EQ(p.stored("C1").SUpscsValue, "OLDVALUE");

    // A document without a customer takes the new address; Yes changes no customer.
    p.caller.INV.CustomerNo = "";
    // With Yes as the reply, a write to the customer would show in the stored record below. The
    // buffer still holds C1, so the blank number on the document is what has to prevent it.
    p.person.reply = errors::Yes;
    w = p.open("Win:ChangeShippingAddressInvoice");
    type(w, "SZIPCODE", "12345");
    click(w, "OK");
    EXPECT_EQ(p.caller.INV.SZipCode, "12345");
    EXPECT_EQ(p.caller.INV.SUPSCSVALUE, "123455");
    EXPECT_EQ(p.stored("C1").SZipCode, "55555");
    EXPECT_EQ(p.caller.CUS.CustomerNo, "C1") << "the form's customer stays in the buffer";
}

// The sign matters for one document type: a credit memo locks at any total other than zero, so -1
// locks it too. A locked window still lets the operator read the address, ask for help and leave.
TEST(ShippingAddressWindow, aDocumentWithMoneyAgainstItOnlyShowsItsAddress)
{
    struct Case {
        const char* window;
        double amount; // INV:AmountPaid, CRE:TotalDue, PUR:AmountPaid
        bool locked;
    } cases[] = {
        {"Win:ChangeShippingAddressInvoice", 5, true},        {"Win:ChangeShippingAddressInvoice", 0, false},
        {"Win:ChangeShippingAddressCreditMemo", 5, true},     {"Win:ChangeShippingAddressCreditMemo", -1, true},
        {"Win:ChangeShippingAddressCreditMemo", 0, false},    {"Win:ChangeShippingAddressPurchaseOrder", 5, true},
        {"Win:ChangeShippingAddressPurchaseOrder", 0, false},
    };
    Program p;
    p.setUp({"Canadian (HST)"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + std::to_string(c.amount));
        // The amount goes into all three documents, and each window looks at the field of its own.
        p.caller.INV.AmountPaid = c.amount;
        p.caller.CRE.TotalDue = c.amount;
        p.caller.PUR.AmountPaid = c.amount;
        QWidget* w = p.open(c.window);
        ASSERT_TRUE(w);
        EXPECT_EQ(labelFor(w, entry(w, "SSTATE")), "PROV:");
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            EXPECT_EQ(e->isEnabled(), !c.locked) << e->objectName().toStdString();
        EXPECT_EQ(w->findChild<QPushButton*>("OK")->isEnabled(), !c.locked);
        EXPECT_TRUE(w->findChild<QPushButton*>("Cancel")->isEnabled());
        EXPECT_TRUE(w->findChild<QPushButton*>("Help")->isEnabled());
        // Closes the window before the next case opens one on the same caller context.
        click(w, "Cancel");
    }
}

// The amounts are indexed by term: 0 for 30 days, 1 for 60 and 2 for 90. An amount of zero counts
// as not set and becomes the total plus the percentage, as in 200 + 200 * 2 / 100 = 204.
TEST(PaymentTerms, openingAmountsComeFromTheTotalDue)
{
    struct Case {
        double totalDue, amount, percentage, want;
    } cases[] = {
        {200, 0, 2, 204},       // the total raised by the percentage
        {200, 150, 2, 150},     // a set amount stays
        {200, 0, 0, 0},         // no percentage: stays zero
        {33.33, 0, 1.5, 33.83}, // unrounded
    };
    for (const Case& c : cases) {
        data::Invoice inv;
        inv.TotalDue = c.totalDue;
        inv.SIXTYDAYS = c.amount;
        inv.TERMS60DAYS = c.percentage;
        // The tolerance is needed because 33.33 with 1.5 percent gives 33.82995, while the table
        // states 33.83.
        EXPECT_NEAR(documents::openingTerms(inv).amount[1], c.want, 0.005) << c.totalDue << " " << c.percentage;
    }
    EXPECT_EQ(documents::openingTerms(data::Invoice{}).amount[0], 0);
    data::Invoice inv;
    inv.TotalDue = 33.33;
    inv.TERMS90DAYS = 1.5;
    // Compared exactly and with the same order of operations, so an amount rounded to 33.83 would
    // fail here.
    EXPECT_EQ(documents::openingTerms(inv).amount[2], 33.33 + 33.33 * 1.5 / 100) << "no rounding";
}

TEST(PaymentTermsWindow, okWritesTheTermsAndCancelLeavesThem)
{
    Program p;
    p.setUp({});
    p.caller.INV.TotalDue = 200;
    p.caller.INV.TERMS30DAYS = 2;
    p.caller.INV.TERMNAME2 = "Net 60";
    p.caller.INV.SIXTYDAYS = 123.456;
    const data::Invoice before = p.caller.INV;

    QWidget* w = p.open("Win:InvoiceTerm");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Select Terms for Payment...");
    EXPECT_EQ(w->findChild<QGroupBox*>()->title(), "Enter Payment Terms");
    // The document holds zero for this term; 204.00 is the total of 200 raised by 2 percent, shown
    // by the window and not yet written.
    EXPECT_EQ(entry(w, "THIRTYDAYS")->text(), "204.00");
    EXPECT_EQ(entry(w, "SIXTYDAYS")->text(), "123.46");
    type(w, "TERMNAME1", "Net 30");
    click(w, "Cancel");
    EXPECT_EQ(p.answer, platform::RequestCancelled);
    EXPECT_TRUE(documents::termsOf(p.caller.INV) == documents::termsOf(before)) << "not even the default amount";

    w = p.open("Win:InvoiceTerm");
    type(w, "TERMNAME1", "Net 30");
    // The entry may hold a thousands separator; it is read as 1000.5 below.
    type(w, "NINETYDAYS", "1,000.5");
    click(w, "OK");
    EXPECT_EQ(p.answer, platform::RequestCompleted);
    EXPECT_EQ(p.caller.INV.TERMNAME1, "Net 30");
    EXPECT_EQ(p.caller.INV.THIRTYDAYS, 204);
    EXPECT_EQ(p.caller.INV.SIXTYDAYS, 123.456) << "an amount not touched is not rounded to the picture";
    EXPECT_EQ(p.caller.INV.NINETYDAYS, 1000.5);

    // Reopened after the total changed: the amount is set and stays.
    p.caller.INV.TotalDue = 500;
    w = p.open("Win:InvoiceTerm");
    EXPECT_EQ(entry(w, "THIRTYDAYS")->text(), "204.00");
    // Letters are not taken at all; a figure the picture cannot read is refused with why.
    type(w, "SIXTYDAYS", "abc");
    EXPECT_EQ(entry(w, "SIXTYDAYS")->text(), "123.46") << "not even over the amount selected";
    EXPECT_TRUE(p.person.shown.empty());
    // Digits and points are taken as they are typed, so this text gets into the field and is
    // refused as a whole when it is read as a number.
    type(w, "SIXTYDAYS", "1.2.3");
    click(w, "OK");
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].text, "This entry takes a number; \"1.2.3\" is not one.");
    EXPECT_EQ(p.caller.window.data(), w) << "still open";
    click(w, "Cancel");
    EXPECT_EQ(p.caller.INV.SIXTYDAYS, 123.456);

    // Any positive payment locks the terms.
    for (const double paid : {-5.0, 0.0, 0.01}) {
        p.caller.INV.AmountPaid = paid;
        w = p.open("Win:InvoiceTerm");
        EXPECT_EQ(w->findChild<QGroupBox*>()->isEnabled(), paid <= 0) << paid;
        click(w, "Cancel");
    }
}

// A customer's fixed charge wins over a typed one, and the company's charge fills in just when the
// charge is still zero. A method already typed stays; a blank one takes the customer's method, or
// else the company's. Locking protects the charge alone, so the method is still filled in.
TEST(ShippingRules, theAddShippingFlagSetsOrClearsTheDefaults)
{
    data::Customer fixed;
    fixed.ShippingAmount = 7.5;
    fixed.ShippingMethod = "Courier";
    data::Customer none;
    data::SetUp set;
    set.SHIPPINGAMOUNT = 5;
    set.ShippingMethod = "Post";
    struct Case {
        const char* what;
        bool add;
        double charge;
        const char* method;
        const data::Customer* cus;
        double wantCharge;
        const char* wantMethod;
        bool locked = false;
    } cases[] = {
        {"customer's fixed charge overrides", true, 9, "", &fixed, 7.5, "Courier"},
        {"company's charge for none", true, 0, "", &none, 5, "Post"},
        {"a charge typed stays", true, 3, "Own", &none, 3, "Own"},
        {"cleared", false, 9, "Courier", &fixed, 0, ""},
        {"purchase order: no defaults", true, 0, "", nullptr, 0, ""},
        {"a paid charge keeps its amount", true, 9, "", &fixed, 9, "Courier", true},
        {"a paid charge of zero stays zero", true, 0, "", &none, 0, "Post", true},
    };
    for (const Case& c : cases) {
        documents::Shipping s;
        s.ADDSHIPPING = c.add;
        s.SHIPPING = c.charge;
        s.SHIPPINGMETHOD = c.method;
        // The tracking number is no part of the defaults and must come through every case, even
        // the one that clears charge and method.
        s.SHIPPINGTRACKINGNO = "T1";
        // Customer and company defaults are left out together, which is how a purchase order is
        // handled: its charge and method stay as they are.
        documents::followAddShipping(s, c.cus, c.cus ? &set : nullptr, c.locked);
        EXPECT_EQ(s.SHIPPING, c.wantCharge) << c.what;
        EXPECT_EQ(s.SHIPPINGMETHOD, c.wantMethod) << c.what;
        EXPECT_EQ(s.SHIPPINGTRACKINGNO, "T1") << c.what;
    }

    // VAT replaces the word shipping by delivery throughout, and the document type supplies the
    // rest of each caption.
    const documents::ShippingCaptions eu =
        documents::shippingCaptions(documents::ShippingDocument::PurchaseOrder, "European (VAT)");
    EXPECT_EQ(eu.title, "Purchase Order Delivery Information");
    EXPECT_EQ(eu.addShipping, "Add Delivery to Purchase Order?");
    EXPECT_EQ(eu.taxShipping, "Tax Delivery Charges?");
    EXPECT_EQ(eu.addToMemo, "Add Delivery Information to Purchase Order Memo?");
    EXPECT_EQ(eu.dateShipped, "Date Delivered:");
    const documents::ShippingCaptions us =
        documents::shippingCaptions(documents::ShippingDocument::Invoice, "Canadian (HST)");
    EXPECT_EQ(us.title, "Invoice Shipping Information");
    EXPECT_EQ(us.addShipping, "Add Shipping to Invoice?");
    EXPECT_EQ(us.addToMemo, "Add Shipping Information to Invoice Memo?");
    EXPECT_EQ(us.dateShipped, "Date Shipped:");
}

TEST(ShippingRules, theMemoNoteFollowsTheMemo)
{
    documents::Shipping s;
    s.SHIPPINGMETHOD = "Courier";
    s.ShippingDate = picture::date(2026, 3, 5);
    s.SHIPPINGTRACKINGNO = "1Z99";
    s.WEIGHT = 12.5;
    // The tracking number is padded to 24 characters, so the weight starts in the same column:
    // 1Z99 has 4 and takes 20 blanks, T-NEW further down has 5 and takes 19.
    const QString pad(20, ' ');
    EXPECT_EQ(documents::shippingNote(documents::ShippingDocument::Invoice, s, "@d02b"),
              "Shipping Method: Courier Date: 03/05/2026\r\nTracking #: 1Z99" + pad + " Weight: 12.5\r\n");
    // A date of zero prints as nothing after its prompt. The weight is still 12.5 in the record,
    // but the note of a purchase order leaves it out.
    s.ShippingDate = 0;
    EXPECT_EQ(documents::shippingNote(documents::ShippingDocument::PurchaseOrder, s, "@d02b"),
              "Shipping Method: Courier Date: \r\nTracking #: 1Z99" + pad + "\r\n");

    // An empty memo takes the note without a line break in front. Otherwise trailing blanks are
    // dropped and a line break is put between memo and note.
    EXPECT_EQ(documents::memoWithNote("", "N\r\n"), "N\r\n");
    EXPECT_EQ(documents::memoWithNote("Call first   ", "N\r\n"), "Call first\r\nN\r\n");
    // The memo holds 1000 characters: 995 and the line break make 997, which leaves room for three
    // letters of the note.
    const files::Text<1000> full(std::string(995, 'x'));
    EXPECT_EQ(documents::memoWithNote(full, "Note").str(), std::string(995, 'x') + "\r\nNot") << "cut to the memo";
}

TEST(ShippingWindow, invoiceDefaultsShowAtOnceButReachTheDocumentOnlyByOk)
{
    Program p;
    p.setUp({"United States (TAX)", 5, "Post"});
    // Set in the buffer alone, with no customer stored; the window takes the fixed charge from the
    // caller's customer buffer.
    p.caller.CUS.ShippingAmount = 7.5;
    p.caller.INV.SHIPPINGTRACKINGNO = "T-OLD";
    p.caller.INV.Memos = "Fragile";
    const data::Invoice before = p.caller.INV;

    QWidget* w = p.open("Win:ShippingMethodInvoice");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Invoice Shipping Information");
    auto* add = w->findChild<QCheckBox*>("ADDSHIPPING");
    EXPECT_EQ(add->text(), "Add Shipping to Invoice?");
    EXPECT_FALSE(entry(w, "SHIPPING")->isEnabled());
    EXPECT_FALSE(entry(w, "SHIPPINGTRACKINGNO")->isEnabled());
    click(add);
    settle();
    EXPECT_TRUE(entry(w, "SHIPPINGTRACKINGNO")->isEnabled());
    EXPECT_EQ(entry(w, "SHIPPING")->text(), "7.50");
    // The customer has a fixed charge but no method, so the method comes from the company's
    // set-up.
    EXPECT_EQ(w->findChild<QComboBox*>("SHIPPINGMETHOD")->currentText(), "Post");
    type(w, "SHIPPING", "9.00");
    EXPECT_EQ(entry(w, "SHIPPING")->text(), "7.50") << "the customer's fixed charge comes back";
    type(w, "SHIPPINGTRACKINGNO", "T-NEW");
    click(w, "Cancel");
    EXPECT_EQ(p.answer, platform::RequestCancelled);
    EXPECT_TRUE(documents::shippingOf(p.caller.INV) == documents::shippingOf(before)) << "Cancel changes nothing";

    // Ok writes them, and the memo box adds a note each time.
    p.caller.CUS.ShippingAmount = 0;
    for (int round = 0; round < 2; ++round) {
        w = p.open("Win:ShippingMethodInvoice");
        // The first round's Ok has stored the flag, so a click in the second round would clear it.
        if (!w->findChild<QCheckBox*>("ADDSHIPPING")->isChecked())
            click(w, "ADDSHIPPING");
        EXPECT_EQ(entry(w, "SHIPPING")->text(), round == 0 ? "5.00" : "3.00");
        type(w, "SHIPPING", "3");
        type(w, "SHIPPINGTRACKINGNO", "T-NEW");
        type(w, "SHIPPINGDATE", "03/05/2026");
        type(w, "WEIGHT", "2.5");
        type(w, "COD", "1.25");
        click(w, "ADDTOMEMO");
        click(w, "OK");
        EXPECT_EQ(p.answer, platform::RequestCompleted);
    }
    // A reference, so the checks after the last Ok below see the new contents of the document.
    const data::Invoice& inv = p.caller.INV;
    EXPECT_EQ(inv.ADDSHIPPING, 1);
    EXPECT_EQ(inv.SHIPPING, 3);
    EXPECT_EQ(inv.SHIPPINGMETHOD, "Post");
    EXPECT_EQ(inv.SHIPPINGTRACKINGNO, "T-NEW");
    EXPECT_EQ(std::int32_t(inv.ShippingDate), picture::date(2026, 3, 5));
    EXPECT_EQ(inv.WEIGHT, 2.5);
    EXPECT_EQ(inv.COD, 1.25);
    const std::string note =
        "Shipping Method: Post Date: 03/05/2026\r\nTracking #: T-NEW" + std::string(19, ' ') + " Weight: 2.5\r\n";
    // The note ends with a line break and another is put before the next note, so a blank line
    // separates the two.
    EXPECT_EQ(inv.Memos.str(), "Fragile\r\n" + note + "\r\n" + note);

    // Clearing the flag clears charge and method and keeps the rest.
    w = p.open("Win:ShippingMethodInvoice");
    click(w, "ADDSHIPPING");
    click(w, "OK");
    EXPECT_EQ(inv.SHIPPING, 0);
    EXPECT_EQ(inv.SHIPPINGMETHOD, "");
    EXPECT_EQ(inv.SHIPPINGTRACKINGNO, "T-NEW");
    EXPECT_EQ(inv.COD, 1.25);
}

// A payment locks the charge, and on an invoice COD as well. In the second row a customer credit
// of 4 beside a payment of 10 leaves the charge open. The zone can be changed in each case.
TEST(ShippingWindow, chargesOfPaidDocumentsStayLockedAndAustraliaHasNoShippingTax)
{
    struct Case {
        const char* window;
        const char* tax;
        double paid, credit;
        bool chargeLocked;
    } cases[] = {
        {"Win:ShippingMethodInvoice", "United States (TAX)", 10, 0, true},
        {"Win:ShippingMethodInvoice", "United States (TAX)", 10, 4, false}, // a customer credit frees it
        {"Win:ShippingMethodInvoice", "Australia (GST)", 0, 0, false},
        {"Win:ShippingMethodPurchaseOrder", "European (VAT)", 10, 0, true},
        {"Win:ShippingMethodPurchaseOrder", "Australia (GST)", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.tax + " " + std::to_string(c.paid));
        Program p;
        p.setUp({c.tax});
        const bool invoice = std::string_view(c.window).ends_with("Invoice");
        p.caller.INV.AmountPaid = c.paid;
        p.caller.INV.AMOUNTCUSTOMERCREDIT = c.credit;
        p.caller.INV.ADDSHIPPING = p.caller.PUR.ADDSHIPPING = 1;
        p.caller.INV.TAXSHIPPING = p.caller.PUR.TAXSHIPPING = 1;
        p.caller.PUR.AmountPaid = c.paid;
        p.caller.INV.SHIPPING = p.caller.PUR.SHIPPING = 4;
        // The fixed charge is there to be applied to an open invoice. On a purchase order it must
        // have no effect, so the 4 stays even where the charge is not locked.
        p.caller.CUS.ShippingAmount = 7.5;
        QWidget* w = p.open(c.window);
        ASSERT_TRUE(w);
        const bool australia = std::string_view(c.tax) == "Australia (GST)";
        // Asks whether the box would show if its window did, so the result does not depend on the
        // window being on screen.
        EXPECT_EQ(w->findChild<QCheckBox*>("TAXSHIPPING")->isVisibleTo(w), !australia);
        EXPECT_EQ(entry(w, "SHIPPING")->isEnabled(), !c.chargeLocked);
        EXPECT_TRUE(entry(w, "SHIPPINGZONE")->isEnabled());
        EXPECT_EQ(w->findChild<QLineEdit*>("COD") != nullptr, invoice);
        EXPECT_EQ(w->findChild<QLineEdit*>("WEIGHT") != nullptr, invoice);
        if (invoice) {
            EXPECT_EQ(entry(w, "COD")->isEnabled(), !c.chargeLocked);
        }
        click(w, "Cancel");
        EXPECT_EQ(invoice ? p.caller.INV.TAXSHIPPING : p.caller.PUR.TAXSHIPPING, 1) << "Cancel changes nothing";
        w = p.open(c.window);
        click(w, "OK");
        // Under the Australian system Ok clears the tax flag although its box is hidden, so a flag
        // of 1 left in the document does not survive.
        EXPECT_EQ(invoice ? p.caller.INV.TAXSHIPPING : p.caller.PUR.TAXSHIPPING, australia ? 0 : 1);
        const double wantCharge = invoice && !c.chargeLocked ? 7.5 : 4; // the customer's charge, unless paid
        EXPECT_EQ(invoice ? p.caller.INV.SHIPPING : p.caller.PUR.SHIPPING, wantCharge);
    }
}

TEST(ShippingWindow, aMethodTypedThatTheListLacksCanBeAddedToIt)
{
    Program p;
    p.setUp({});
    {
        data::Context ctx(p.tw.world());
        ctx.Access.Shipping.open();
        ctx.SHI.SHIPPINGMETHOD = "Post";
        ASSERT_EQ(ctx.Access.Shipping.insert(), files::Level::Benign);
        ctx.Access.Shipping.close();
    }
    p.caller.PUR.ADDSHIPPING = 1;
    QWidget* w = p.open("Win:ShippingMethodPurchaseOrder");
    ASSERT_TRUE(w);
    auto* method = w->findChild<QComboBox*>("SHIPPINGMETHOD");
    ASSERT_EQ(method->count(), 1);
    // The list holds just Post, so leaving this name in the box opens the form for adding a
    // method.
    type(w, "SHIPPINGMETHOD", "Courier");
    // The context's window now names the form on top. Once the form closes, it names the shipping
    // window again, which is checked below.
    auto* form = qobject_cast<QWidget*>(p.caller.window.data());
    ASSERT_TRUE(form);
    ASSERT_NE(form, w) << "the shipping method form is open";
    EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(entry(form, "SHIPPINGMETHOD")->text(), "Courier") << "the name typed is offered";
    click(form, "OK");
    ASSERT_EQ(p.caller.window.data(), w);
    EXPECT_TRUE(w->isEnabled());
    // The open window has to read its list again after the form closes, so that the new method is
    // in it and chosen.
    EXPECT_EQ(method->count(), 2);
    EXPECT_EQ(method->currentText(), "Courier");
    click(w, "OK");
    EXPECT_EQ(p.answer, platform::RequestCompleted);
    EXPECT_EQ(p.caller.PUR.SHIPPINGMETHOD, "Courier");
}

TEST(PictureViewer, showsTheItemsPictureAndKeepsTheGripInTheCorner)
{
    Program p;
    p.setUp({});
    const QString file = p.tw.workPath("item.png");
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(file));

    // An empty name comes first: the window must open without a picture as well, with an empty
    // title.
    for (const QString& name : {QString(), file}) {
        p.caller.STO.ItemPicture = name;
        QWidget* w = p.open("Win:ViewLargerImage");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), name);
        auto* image = w->findChild<QLabel*>("Image");
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixmap().isNull(), name.isEmpty());
        const QSize opening = w->size();
        w->resize(opening - QSize(50, 50));
        EXPECT_EQ(w->size(), opening) << "never smaller than it opened";

        auto* grip = w->findChild<documents::GripControl*>();
        ASSERT_TRUE(grip);
        for (const QSize s : {opening + QSize(30, 10), opening + QSize(200, 150)}) {
            w->resize(s);
            settle();
            // The grip is a square of 20 placed by the window's current size, so it has to move
            // with every resize to stay in the corner.
            EXPECT_EQ(grip->geometry(), QRect(s.width() - 20, s.height() - 20, 20, 20));
        }
        const QImage drawn = grip->grab().toImage();
        // The colours come from the grip's own palette, since they differ from one desktop style
        // to another.
        const QRgb dark = grip->palette().color(QPalette::Dark).rgb();
        const QRgb light = grip->palette().color(QPalette::Base).rgb();
        // The positions are written as distances from the far edge of the 20 pixel square. Along
        // the bottom row column 8 is dark and column 7 light; along the right column row 15 is
        // light and row 17 dark.
        EXPECT_EQ(drawn.pixel(20 - 12, 19), dark);
        EXPECT_EQ(drawn.pixel(20 - 13, 19), light);
        EXPECT_EQ(drawn.pixel(19, 20 - 5), light);
        EXPECT_EQ(drawn.pixel(19, 20 - 3), dark);
        click(w, "Close");
        EXPECT_EQ(p.answer, platform::RequestCompleted);
    }
}
