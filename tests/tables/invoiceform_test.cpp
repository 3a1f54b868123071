/*
 * Checks the invoice window at three levels. First come plain rule functions that take records and
 * return control states, tax rates, fill-in values and refusals, then the line file that deletes
 * and moves invoice lines in the database, and last the whole form driven by typing and clicking.
 * The rule tests run from tables of cases on fresh records. The line and form tests each build
 * their own TestWorld and usually read the result back through a second data context or a count,
 * so they see what was stored and not what a buffer holds. The form tests also share process-wide
 * state (the runtime, its message presenter and the globals), which has to be put back before the
 * next test.
 */
#include "data/Context.h"
#include "data/Library.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/picture/Date.h"
#include "platform/runtime/Runtime.h"
#include "shared/Procedures.h"
#include "tables/common/LineColumns.h"
#include "platform/window/DocumentLines.h"
#include "tables/invoices/InvoiceForm.h"
#include "tables/invoices/InvoiceFormRules.h"
#include "tables/invoices/InvoiceLines.h"
#include "tables/invoices/InvoiceRemovalWindow.h"
#include "tables/invoices/InvoiceWindows.h"

#include "tests/shared/PostingWorld.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"
#include <map>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using files::Level;
using testing_support::settle;
using testing_support::type;

namespace {

// The tax system is stored as its display text: the tests write these strings straight into
// DisplayTaxType.
const char* const GstPst = "Canadian (GST/PST)";
const char* const US = "United States (TAX)";
const char* const Vat = "European (VAT)";

// ---------------------------------------------------------------------------
// Control states

enum class Tri { Keep, On, Off };
// An empty optional becomes Keep, which means the rules leave that control as it is. That is a
// different answer from false, which becomes Off, so the two must not be merged.
Tri tri(const std::optional<bool>& v)
{
    return !v ? Tri::Keep : *v ? Tri::On : Tri::Off;
}

// One row of the table below, filled by position, so the order of the members matters. A row may
// stop early: the members it leaves out take the defaults here, and as the test compares each of
// them, a value left out still states an expectation (Keep or false).
struct StateCase {
    const char* name;
    // Changes records that start out default-built, so a row sets just the fields that its
    // condition depends on.
    std::function<void(data::Invoice&, data::Customer&, data::SetUp&)> setUp;
    // Input to the rules, not an expectation: true for a new invoice, false for a change.
    bool insert = true;
    bool lockAll = false;
    bool keepLocked = false;
    Tri customerButton = Tri::Keep;
    Tri insertLine = Tri::Keep;
    Tri changeLine = Tri::Keep;
    Tri discountGroup = Tri::Keep;
    Tri ok = Tri::Keep;
    Tri payment = Tri::Keep;
    Tri shippingAddress = Tri::Keep;
    Tri currencyShown = Tri::Keep;
};

// Several rows meet more than one condition on purpose, because the order in which the rules look
// at them is what is tested. A new condition needs a row that also meets the one it must beat or
// give way to.
TEST(InvoiceControls, FirstMatchingConditionDecides)
{
    using T = Tri;
    // A customer counts as chosen here when the invoice and the customer record carry the same
    // number. One row passes this lambda directly as its whole set-up.
    auto chosen = [](data::Invoice& i, data::Customer& c, data::SetUp&) {
        i.CustomerNo = "C1";
        c.CustomerNo = "C1";
    };
    // After the set-up a row reads: insert, lockAll, keepLocked, then customer button, insert
    // line, change line, discount group, OK, payment, shipping address and currency rate.
    const StateCase cases[] = {
        {"void locks everything",
         [&](data::Invoice& i, data::Customer& c, data::SetUp& s) {
             chosen(i, c, s);
             i.VoidInvoice = 1;
             // The next row shows that this value alone gives keepLocked. Here lockAll is expected
             // and keepLocked is not, so the void condition has to win over it.
             i.ReBill = 2;
         },
         true, true},
        {"kept by the close-out changes nothing more",
         [](data::Invoice& i, data::Customer&, data::SetUp&) { i.ReBill = 2; }, true, false, true},
        {"made from a purchase order",
         [&](data::Invoice& i, data::Customer& c, data::SetUp& s) {
             chosen(i, c, s);
             // Without ACCESSINVOICEPO the four line and customer controls go off although a
             // customer is chosen. OK, payment and shipping address stay Keep, so the rules do not
             // touch them.
             i.POORGINAL = 1;
         },
         true, false, false, T::Off, T::Off, T::Off, T::Off},
        {"purchase order with access is an ordinary invoice",
         [&](data::Invoice& i, data::Customer& c, data::SetUp& s) {
             chosen(i, c, s);
             i.POORGINAL = 1;
             // With this flag the purchase order condition no longer applies and the result is the
             // one for an invoice with a chosen customer.
             s.ACCESSINVOICEPO = 1;
         },
         true, false, false, T::Keep, T::On, T::Keep, T::On, T::On, T::On, T::On, T::Off},
        {"no customer yet", [](data::Invoice&, data::Customer&, data::SetUp&) {}, true, false, false, T::Keep, T::Off,
         T::Keep, T::Off, T::Off, T::Off, T::Off},
        {"customer chosen, a quote takes no payment",
         [&](data::Invoice& i, data::Customer& c, data::SetUp& s) {
             chosen(i, c, s);
             // Compared with an ordinary new invoice, payment is the one control that differs: Off
             // where the others expect On.
             i.Quotes = 1;
         },
         true, false, false, T::Keep, T::On, T::Keep, T::On, T::On, T::Off, T::On, T::Off},
        {"customer chosen on a change: discount group off", chosen, false, false, false, T::Keep, T::On, T::Keep,
         T::Off, T::On, T::On, T::On, T::Off},
        {"line discounts keep the invoice discount off",
         [&](data::Invoice& i, data::Customer& c, data::SetUp& s) {
             chosen(i, c, s);
             // Turns the invoice-wide discount group off while the other controls stay as for any
             // chosen customer, so the two kinds of discount are not open together.
             i.LINEITEMDISCOUNT = 1;
         },
         true, false, false, T::Keep, T::On, T::Keep, T::Off, T::On, T::On, T::On, T::Off},
        {"another currency shows the rate",
         [&](data::Invoice& i, data::Customer& c, data::SetUp& s) {
             chosen(i, c, s);
             i.DISPLAYCURRENCYTYPE = "Euro";
             // The two currencies must differ for the rate to show. The other rows with a chosen
             // customer and no payment leave both texts alone and expect the rate hidden.
             s.DISPLAYCURRENCYTYPE = "Dollar";
         },
         true, false, false, T::Keep, T::On, T::Keep, T::On, T::On, T::On, T::On, T::On},
        {"paid and still owing: lines open, customer fixed",
         [&](data::Invoice& i, data::Customer& c, data::SetUp& s) {
             chosen(i, c, s);
             i.AmountPaid = 10;
             // Paid 10 and still owing 5: the amount owed is what keeps insert and change open,
             // while the payment already fixes the customer.
             i.AmountOwed = 5;
         },
         true, false, false, T::Off, T::On, T::On, T::Off},
        {"paid in full: lines closed",
         [&](data::Invoice& i, data::Customer& c, data::SetUp& s) {
             chosen(i, c, s);
             // AmountOwed stays 0 here, and that alone turns the two line controls from On in the
             // row above to Off.
             i.AmountPaid = 10;
         },
         true, false, false, T::Off, T::Off, T::Off, T::Off},
        {"credit used on an insert with something due",
         [&](data::Invoice& i, data::Customer& c, data::SetUp& s) {
             chosen(i, c, s);
             i.AmountPaid = 10;
             i.USECUSTOMERCREDIT = 1;
             // A payment that came from the customer's credit does not close a new invoice: lines
             // and customer stay open although AmountPaid is 10. TotalDue above 0 is what also
             // turns OK and payment on.
             i.TotalDue = 20;
         },
         true, false, false, T::On, T::On, T::On, T::Off, T::On, T::On, T::On},
        {"credit used on an insert with nothing due",
         [&](data::Invoice& i, data::Customer& c, data::SetUp& s) {
             chosen(i, c, s);
             i.AmountPaid = 10;
             // TotalDue stays 0, so OK and payment move from On to Keep. The other controls match
             // the row above.
             i.USECUSTOMERCREDIT = 1;
         },
         true, false, false, T::On, T::On, T::On, T::Off, T::Keep, T::Keep, T::On},
        {"credit used on a change: nothing changes",
         [&](data::Invoice& i, data::Customer& c, data::SetUp& s) {
             chosen(i, c, s);
             i.AmountPaid = 10;
             i.USECUSTOMERCREDIT = 1;
             // The same data as the insert with something due, but insert is false, and then each
             // control is expected to be Keep.
             i.TotalDue = 20;
         },
         false},
    };
    // The four records are built anew for each row, so nothing that one row sets can reach the
    // next.
    for (const StateCase& c : cases) {
        data::Invoice inv;
        data::Customer cus;
        data::SetUp set;
        data::SetRep ser;
        // Set for each row, so the shipping address results hold for a company that prints
        // shipping. No row covers the setting switched off.
        ser.PRINTSHIPPING = 1;
        c.setUp(inv, cus, set);
        const tables::InvoiceControls s = tables::invoiceControls(inv, cus, set, ser, c.insert);
        EXPECT_EQ(s.lockAll, c.lockAll) << c.name;
        EXPECT_EQ(s.keepLocked, c.keepLocked) << c.name;
        EXPECT_EQ(tri(s.customerButton), c.customerButton) << c.name;
        EXPECT_EQ(tri(s.insertLine), c.insertLine) << c.name;
        EXPECT_EQ(tri(s.changeLine), c.changeLine) << c.name;
        EXPECT_EQ(tri(s.discountGroup), c.discountGroup) << c.name;
        EXPECT_EQ(tri(s.ok), c.ok) << c.name;
        EXPECT_EQ(tri(s.payment), c.payment) << c.name;
        EXPECT_EQ(tri(s.shippingAddress), c.shippingAddress) << c.name;
        // The row's name goes into each message, since a failure inside the loop would otherwise
        // not tell which condition broke.
        EXPECT_EQ(tri(s.currencyRateShown), c.currencyShown) << c.name;
    }
}

// The memo sign and the credit display are not part of the first-match choice above. Voiding the
// invoice hides the sign even though the memo text is still there, while the credit of 5 stays
// visible.
TEST(InvoiceControls, MemoSignAndCreditInEveryCase)
{
    data::Invoice inv;
    data::Customer cus;
    data::SetUp set;
    data::SetRep ser;
    inv.Memos = "Deliver at the back door";
    inv.AMOUNTCUSTOMERCREDIT = 5;
    EXPECT_TRUE(tables::invoiceControls(inv, cus, set, ser, true).memoSign);
    EXPECT_TRUE(tables::invoiceControls(inv, cus, set, ser, true).creditShown);
    inv.VoidInvoice = 1;
    EXPECT_FALSE(tables::invoiceControls(inv, cus, set, ser, true).memoSign) << "a void invoice shows no memo sign";
    EXPECT_TRUE(tables::invoiceControls(inv, cus, set, ser, true).creditShown);
}

// ---------------------------------------------------------------------------
// Customer fill-in

struct RateCase {
    const char* name;
    const char* system;
    // Inputs: the rate on the customer record and the company's rate, which stands in for it in
    // some cases.
    double customerRate, setupRate;
    // These have defaults but stand before members that need a value, so each row has to spell out
    // all three to reach the expected rates.
    bool noPst = false, noGst = false, graduated = false;
    // Expected rates on the invoice after the call.
    double taxRate, countyRate, cityRate, gstRate;
};

// Which rate wins depends on the system. For US with customer 0.07 and setup 0.08 the customer's
// 0.07 is taken along with county 0.01 and city 0.02; with graduated tax the setup's 0.08 is taken
// instead and county and city become 0. Under GST/PST a customer rate of 0 means none was given,
// so the setup rate is used, and if that is 0 too the invoice keeps its 0.2.
TEST(CustomerFillIn, TaxRatesPerSystem)
{
    // The invoice starts with rates of its own, so "kept" is visible.
    const RateCase cases[] = {
        {"GST/PST: customer rate", GstPst, 0.07, 0.08, false, false, false, 0.07, 0.3, 0.4, 0.05},
        {"GST/PST: setup rate when the customer's is 0", GstPst, 0, 0.08, false, false, false, 0.08, 0.3, 0.4, 0.05},
        {"GST/PST: both 0 keep the invoice's", GstPst, 0, 0, false, false, false, 0.2, 0.3, 0.4, 0.05},
        {"GST/PST: no PST, no GST", GstPst, 0.07, 0.08, true, true, false, 0, 0.3, 0.4, 0},
        {"US: customer's three rates", US, 0.07, 0.08, false, false, false, 0.07, 0.01, 0.02, 0.5},
        {"US: graduated takes the setup rate", US, 0.07, 0.08, false, false, true, 0.08, 0, 0, 0.5},
        {"US: no PST clears all three", US, 0.07, 0.08, true, false, false, 0, 0, 0, 0.5},
        {"VAT: customer rate, no county or city", Vat, 0.19, 0.2, false, false, false, 0.19, 0, 0, 0.5},
        {"VAT: no PST", Vat, 0.19, 0.2, true, false, false, 0, 0, 0, 0.5},
    };
    for (const RateCase& c : cases) {
        data::Invoice inv;
        inv.TAXRATE = 0.2;
        inv.COUNTYTAXRATE = 0.3;
        inv.CITYTAXRATE = 0.4;
        inv.GSTTAXRATE = 0.5;
        data::Customer cus;
        cus.TaxAmount = c.customerRate;
        // Given in each row, but only the US rows take them over. GST/PST leaves the invoice's 0.3
        // and 0.4 alone, and VAT sets both to 0.
        cus.CountyTax = 0.01;
        cus.CityTax = 0.02;
        cus.NoPSTTax = c.noPst;
        cus.NoGSTTax = c.noGst;
        data::SetUp set;
        set.DisplayTaxType = c.system;
        set.CUSTOMERTAXRATE = c.setupRate;
        set.GraduatedTax = c.graduated;
        // Copied to the invoice under GST/PST alone, unless the customer pays no GST. The US and
        // VAT rows expect the starting 0.5 to remain.
        set.GST = 0.05;
        // The labor rate is taken from the setup whatever the tax system, which is why it is
        // expected outside the table.
        set.LABORRATE = 40;
        tables::customerTaxRates(inv, cus, set);
        EXPECT_DOUBLE_EQ(inv.TAXRATE, c.taxRate) << c.name;
        EXPECT_DOUBLE_EQ(inv.COUNTYTAXRATE, c.countyRate) << c.name;
        EXPECT_DOUBLE_EQ(inv.CITYTAXRATE, c.cityRate) << c.name;
        EXPECT_DOUBLE_EQ(inv.GSTTAXRATE, c.gstRate) << c.name;
        EXPECT_DOUBLE_EQ(inv.LABORRATE, 40) << c.name;
    }
}

TEST(CustomerFillIn, CreditEmailDiscountAndSalesPerson)
{
    // A negative balance is money the customer has with the company. The first two rows enclose
    // the limit: one cent of credit is offered, half a cent is not. The rest show that a change, a
    // credit already offered and a zero balance each prevent the offer.
    struct Credit {
        double balance;
        bool insert, offered, expected;
    };
    for (const Credit& c :
         {Credit{-0.01, true, false, true}, Credit{-0.005, true, false, false}, Credit{-50, false, false, false},
          Credit{-50, true, true, false}, Credit{0, true, false, false}})
        EXPECT_EQ(tables::offersCredit(c.insert, c.offered, c.balance), c.expected)
            << c.balance << " insert " << c.insert << " offered " << c.offered;

    data::Customer cus;
    cus.CustomerNo = "C1";
    cus.Customer_ = "Ann Lee";
    cus.Balance = -25;
    cus.CustomerDiscount = 10;
    cus.SalesNo.clear();
    // No shipping on the customer, together with ALWAYSSHIPPING on the company, is the combination
    // that lets the company's 7.5 through.
    cus.ShippingAmount = 0;
    data::SetUp set;
    set.ALWAYSSHIPPING = 1;
    set.SHIPPINGAMOUNT = 7.5;
    data::Invoice inv;
    // Filled beforehand, as for an operator with a sales id, so the test can tell a blank that was
    // copied from a field that was left alone.
    inv.SalesmanNo = "OP1";
    inv.Salesman = "Operator";
    // The last argument says whether OK was already pressed. With false the customer's discount of
    // 10 is copied; the second call below passes true and the discount stays 0.
    tables::fillFromCustomer(inv, cus, set, false);
    EXPECT_EQ(inv.CUSTOMER, "Ann Lee");
    EXPECT_TRUE(inv.SalesmanNo.empty()) << "the customer's blank sales person replaces the operator's";
    EXPECT_DOUBLE_EQ(inv.SHIPPING, 7.5) << "the company's shipping when the customer has none";
    EXPECT_DOUBLE_EQ(inv.CUSTOMERDISCOUNT, 10);
    // Turns the balance of -25 into a positive credit of 25 and books the same amount as paid.
    tables::useCredit(inv, cus);
    EXPECT_DOUBLE_EQ(inv.AMOUNTCUSTOMERCREDIT, 25);
    EXPECT_DOUBLE_EQ(inv.AmountPaid, 25);

    // A fresh invoice, because the first one already carries a discount of 10 and could not show
    // that the second call leaves it out.
    data::Invoice kept;
    tables::fillFromCustomer(kept, cus, set, true);
    EXPECT_DOUBLE_EQ(kept.CUSTOMERDISCOUNT, 0) << "once OK was pressed the discount is the operator's";

    // The question needs both conditions: the e-mail mode and a customer without an address. The
    // next two checks remove one at a time.
    EXPECT_TRUE(tables::asksToPrintInstead(tables::SaveMode::Email, cus));
    EXPECT_FALSE(tables::asksToPrintInstead(tables::SaveMode::Print, cus));
    cus.EmailAddress = "ann@example.com";
    EXPECT_FALSE(tables::asksToPrintInstead(tables::SaveMode::Email, cus));
}

// ---------------------------------------------------------------------------
// The line file

class Lines : public ::testing::Test {
protected:
    // The order of these three members matters: the context is built on the world and the line
    // file on the context, and they are destroyed in reverse.
    testing_support::TestWorld tw;
    data::Context ctx{tw.world()};
    window::LineFile file{tables::invoiceLines(ctx)};

    // Opens the two files that the helpers below write through the shared context. If one of these
    // assertions fails, the test body is skipped but TearDown still runs.
    void SetUp() override
    {
        ctx.INV.InvoiceNo = 7;
        ASSERT_EQ(ctx.Access.Description.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Stock.open(), Level::Benign);
    }
    void TearDown() override
    {
        ctx.Access.Stock.close();
        ctx.Access.Description.close();
    }
    // Line i gets text "Li", item "Si", quantity i and amount 10 * i. The text stays with a line
    // when its number changes, so it tells which line ended up where. The stock records themselves
    // are not made here; a test that looks at stock calls addItem.
    void addLines(int n)
    {
        for (int i = 1; i <= n; ++i) {
            // Empties the buffer first, so that nothing from the line inserted before is stored
            // again with this one.
            data::Description::table().clear(ctx.DEC);
            ctx.DEC.InvoiceNo = 7;
            ctx.DEC.ItemNo = i;
            ctx.DEC.DESCRIPTION = "L" + std::to_string(i);
            ctx.DEC.StockNo = "S" + std::to_string(i);
            ctx.DEC.QUANTITY = i;
            ctx.DEC.AMOUNT = 10 * i;
            ASSERT_EQ(ctx.Access.Description.insert(), Level::Benign);
        }
    }
    void addItem(const char* no, double inStock)
    {
        data::Stock::table().clear(ctx.STO);
        ctx.STO.StockNo = no;
        ctx.STO.AmountInStock = inStock;
        ASSERT_EQ(ctx.Access.Stock.insert(), Level::Benign);
    }
    // Reads through a context of its own, which gives the stored figure and leaves the STO buffer
    // of the test alone. It uses EXPECT because a gtest ASSERT cannot be used in a function that
    // returns a value.
    double inStock(const char* no)
    {
        data::Context reader(tw.world());
        reader.Access.Stock.open();
        reader.STO.StockNo = no;
        EXPECT_EQ(reader.Access.Stock.tryFetch(data::Stock::StockNo_Key), Level::Benign);
        const double n = reader.STO.AmountInStock;
        reader.Access.Stock.close();
        return n;
    }
    // Copies each record out, so the result does not change with later work on the file. The cast
    // relies on this line file holding Description records and no others.
    std::vector<data::Description> lines()
    {
        std::vector<data::Description> out;
        for (const files::RecordPtr& r : file.lines(7))
            out.push_back(static_cast<const data::Description&>(*r));
        return out;
    }
    // The descriptions in item order, with their numbers.
    std::vector<std::string> order()
    {
        // Item number and text are joined into one word: "4L5" is the line made as L5 now standing
        // at number 4.
        std::vector<std::string> out;
        for (const data::Description& d : lines())
            out.push_back(std::to_string(d.ItemNo) + d.DESCRIPTION.str());
        return out;
    }
    // Deletes and moves are addressed by record id and not by item number. Numbers shift with each
    // change, so look the id up again just before each call. Returns 0 when no line has that
    // number.
    std::int64_t idOf(int itemNo)
    {
        for (const data::Description& d : lines())
            if (d.ItemNo == itemNo)
                return d._id;
        return 0;
    }
    using Order = std::vector<std::string>;
};

// The deletion has to do four things together: remove the line, close the gap in the numbers,
// return the quantity to stock and free the serial numbers.
TEST_F(Lines, DeleteLineThreeOfFiveGivesItsStockAndSerialsBackAndClosesTheGap)
{
    addLines(5);
    addItem("S3", 10);
    ASSERT_EQ(ctx.Access.SerialNo.open(), Level::Benign);
    for (const char* serial : {"A1", "B2", "C3"}) {
        data::SerialNo::table().clear(ctx.SEN);
        ctx.SEN.STOCKNO = "S3";
        ctx.SEN.SERIALNO = serial;
        // Marks the serial as sold on this invoice; after the deletion this must be 0 again.
        ctx.SEN.INVOICENO = 7;
        ASSERT_EQ(ctx.Access.SerialNo.insert(), Level::Benign);
    }
    // Brings the stored line into the DEC buffer, because addLines left the last line there and
    // the update below writes whatever the buffer holds.
    ctx.Access.Description.tryReget(idOf(3));
    // With this marker in the field, the serial numbers stand in the description instead. Three
    // are listed there, matching the quantity of 3, and each one must be freed.
    ctx.DEC.SERIALNO = "- See Description -";
    ctx.DEC.DESCRIPTION = "L3 Serial #(s): A1, B2, C3.";
    ASSERT_EQ(ctx.Access.Description.update(), Level::Benign);

    const window::LineChange c = file.deleteLine(7, idOf(3));
    ASSERT_TRUE(c.done);
    EXPECT_EQ(c.itemNo, 2) << "the line before the deleted one is highlighted";
    EXPECT_EQ(order(), (Order{"1L1", "2L2", "3L4", "4L5"}));
    EXPECT_DOUBLE_EQ(inStock("S3"), 13);
    for (const char* serial : {"A1", "B2", "C3"}) {
        // Both key parts are set again on each pass, since the fetch fills the buffer from the
        // record it finds.
        ctx.SEN.STOCKNO = "S3";
        ctx.SEN.SERIALNO = serial;
        ASSERT_EQ(ctx.Access.SerialNo.tryFetch(data::SerialNo::StockNo_Key), Level::Benign);
        EXPECT_EQ(ctx.SEN.Counter, 1) << serial << " is free again";
        EXPECT_EQ(ctx.SEN.INVOICENO, 0) << serial;
    }
    ctx.Access.SerialNo.close();

    // Deleting the first line has no line before it, and here each remaining line moves down by
    // one. No stock record was added for S1, and the deletion is still expected to succeed.
    ASSERT_TRUE(file.deleteLine(7, idOf(1)).done);
    EXPECT_EQ(order(), (Order{"1L2", "2L4", "3L5"}));
}

// A move gives the line its new number and shifts the lines between the old and the new place by
// one. Lines outside that stretch keep their numbers.
TEST_F(Lines, MovesShiftTheLinesOnTheWay)
{
    addLines(6);
    struct Move {
        int from;
        window::LineMove how;
        // False when the line is already at that end. Such a move is not an error: done is false
        // but the error text must still be empty.
        bool moves;
        Order after;
    };
    // The rows build on one another, so each starts from the order the row above left, and none
    // can be removed or moved alone. In the first, L4 takes number 1, L1 to L3 go up by one, and
    // L5 and L6 stay. In the fifth, L1 stands at 2 and goes to 6, so the lines at 3 to 6 each go
    // down by one.
    const Move moves[] = {
        {4, window::LineMove::Top, true, {"1L4", "2L1", "3L2", "4L3", "5L5", "6L6"}},
        {1, window::LineMove::Up, false, {"1L4", "2L1", "3L2", "4L3", "5L5", "6L6"}},
        {6, window::LineMove::Down, false, {"1L4", "2L1", "3L2", "4L3", "5L5", "6L6"}},
        {4, window::LineMove::Down, true, {"1L4", "2L1", "3L2", "4L5", "5L3", "6L6"}},
        {2, window::LineMove::Bottom, true, {"1L4", "2L2", "3L5", "4L3", "5L6", "6L1"}},
        {3, window::LineMove::Up, true, {"1L4", "2L5", "3L2", "4L3", "5L6", "6L1"}},
    };
    for (const Move& m : moves) {
        const window::LineChange c = file.move(7, idOf(m.from), m.how);
        EXPECT_EQ(c.done, m.moves) << m.from;
        EXPECT_TRUE(c.error.isEmpty()) << c.error.toStdString();
        EXPECT_EQ(order(), m.after) << "moving line " << m.from;
    }
}

TEST_F(Lines, FailedRenumberingKeepsTheDeletedLineAndItsStock)
{
    addLines(4);
    addItem("S2", 10);
    files::Statement s = ctx.connection().prepare(
        files::Store::Data, "CREATE TRIGGER refuse BEFORE UPDATE ON \"Description\" WHEN NEW.\"ItemNo\" = 3 "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Preparing the statement does not create the trigger; it has to be stepped, and SQLITE_DONE
    // is what a statement without rows returns on success.
    ASSERT_EQ(s.step(), SQLITE_DONE);
    const window::LineChange c = file.deleteLine(7, idOf(2));
    EXPECT_FALSE(c.done);
    // The section name in the message tells at which step the work stopped, so it is checked as
    // well as the failure.
    EXPECT_TRUE(c.error.contains("Section = Put Upd Seq|")) << c.error.toStdString();
    EXPECT_EQ(order(), (Order{"1L1", "2L2", "3L3", "4L4"}));
    EXPECT_DOUBLE_EQ(inStock("S2"), 10) << "no stock given back for a line that stays";
}

// A move takes several updates, and a failure in the last one is the hardest case: the shifted
// lines were already renumbered by then.
TEST_F(Lines, FailedUpdateRollsTheWholeMoveBack)
{
    addLines(6);
    // The database refuses the last step (line 4 taking number 1): every earlier step must be undone.
    files::Statement s = ctx.connection().prepare(
        files::Store::Data, "CREATE TRIGGER refuse BEFORE UPDATE ON \"Description\" WHEN NEW.\"ItemNo\" = 1 "
                            "AND NEW.\"DESCRIPTION\" = 'L4' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_EQ(s.step(), SQLITE_DONE);
    const window::LineChange c = file.move(7, idOf(4), window::LineMove::Top);
    EXPECT_FALSE(c.done);
    EXPECT_TRUE(c.error.startsWith("Record swap error: |")) << c.error.toStdString();
    // The key fields in the message name the place the line was to take, number 1, and not the
    // number 4 it came from.
    EXPECT_TRUE(c.error.contains("Key Field DEC:InvoiceNo = 7|Key Field DEC:ItemNo = 1|Section = Final Move|"))
        << c.error.toStdString();
    EXPECT_EQ(order(), (Order{"1L1", "2L2", "3L3", "4L4", "5L5", "6L6"}));
}

// The price shown is the stored price less the line's percentage: 20 less 25 % is 15. The extended
// amount subtracts the stored discount amount instead: 40 less 10 is 30.
TEST(LineRows, ShownPriceRefusalsAndDiscountMark)
{
    data::Description d;
    d.PRICE = 20;
    d.AMOUNT = 40;
    d.LINEITEMDISCOUNT = 25;
    d.DISCOUNTAMOUNT = 10;
    data::SetUp set;
    EXPECT_DOUBLE_EQ(tables::shownPrice(d.PRICE, d.LINEITEMDISCOUNT), 15);
    EXPECT_DOUBLE_EQ(tables::shownExtended(d.AMOUNT, d.DISCOUNTAMOUNT, d.LINEITEMDISCOUNT, set), 30);
    // Under this tax system the extended amount is shown as stored, 40, with the discount amount
    // not taken off.
    set.DisplayTaxType = "Australia (GST)";
    EXPECT_DOUBLE_EQ(tables::shownExtended(d.AMOUNT, d.DISCOUNTAMOUNT, d.LINEITEMDISCOUNT, set), 40);
    d.LINEITEMDISCOUNT = 0;
    EXPECT_DOUBLE_EQ(tables::shownPrice(d.PRICE, d.LINEITEMDISCOUNT), 20);

    data::Invoice inv;
    EXPECT_TRUE(tables::lineActionRefusal(inv, set).isEmpty());
    // Paid with nothing owed closes the lines. Owing 5 opens them again, as the form's control
    // rules do for the same amounts.
    inv.AmountPaid = 50;
    EXPECT_EQ(tables::lineActionRefusal(inv, set),
              "You cannot Add, Change, or Delete an item once a payment has been made.");
    inv.AmountOwed = 5;
    EXPECT_TRUE(tables::lineActionRefusal(inv, set).isEmpty()) << "still owing: lines may change";
    // The purchase order is refused even though the invoice still owes money, so this reason does
    // not depend on the payment. The access flag below lifts it.
    inv.POORGINAL = 1;
    EXPECT_TRUE(tables::lineActionRefusal(inv, set).startsWith("Since this Invoice was created from a Purchase Order"));
    set.ACCESSINVOICEPO = 1;
    EXPECT_TRUE(tables::lineActionRefusal(inv, set).isEmpty());
}

// ---------------------------------------------------------------------------
// The form as an operator uses it

struct Program : testing_support::DocumentFixture<Program> {
    testing_support::TestWorld tw;
    // Stands in for the operator: it records each message in shown and replies from answers.
    // Helpers used below but not declared here, such as addItem, inStock and count, come from the
    // base.
    testing_support::Operator person;
    // Connects the process-wide runtime to this test's world and operator, registers the
    // procedures and windows that the form is started through, and resets the session so that no
    // sign-on is carried over from an earlier test.
    Program()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        routines::registerProcedures(rt);
        tables::registerInvoiceWindows(rt);
        accesskit::Session::instance().reset();
    }
    // The runtime outlives this object, so without this it would keep a pointer to a destroyed
    // operator.
    ~Program() { runtime::Runtime::get().errors().setPresenter(nullptr); }

    // Writes the single setup record, number 1, updating it when it exists and inserting it
    // otherwise, so a test need not know what its world starts with.
    void setUp(const char* system, double rate)
    {
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.SetUp.open(), Level::Benign);
        c.SET.RECORDNO = 1;
        const bool found = c.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) == Level::Benign;
        // The key is set again so that record 1 is written whatever the fetch left in the buffer.
        c.SET.RECORDNO = 1;
        c.SET.DisplayTaxType = system;
        c.SET.CUSTOMERTAXRATE = rate;
        ASSERT_EQ(found ? c.Access.SetUp.update() : c.Access.SetUp.insert(), Level::Benign);
        c.Access.SetUp.close();
    }
    // Switches on e-mailing of invoices in the second settings record, with the same
    // update-or-insert steps as setUp. The test calls it before it opens the form, whose OK button
    // then reads "Save and Email".
    void emailInvoices()
    {
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.SetRep.open(), Level::Benign);
        c.SER.RECORDNO = 1;
        const bool found = c.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key) == Level::Benign;
        c.SER.RECORDNO = 1;
        c.SER.EMAILINVOICE = 1;
        ASSERT_EQ(found ? c.Access.SetRep.update() : c.Access.SetRep.insert(), Level::Benign);
        c.Access.SetRep.close();
    }
    // A negative balance gives the customer a credit. The name goes into both Customer_ and LName.
    void addCustomer(const char* no, const char* name, double taxRate, double balance = 0)
    {
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.Customer.open(), Level::Benign);
        c.CUS.CustomerNo = no;
        c.CUS.Customer_ = name;
        c.CUS.LName = name;
        c.CUS.TaxAmount = taxRate;
        c.CUS.Balance = balance;
        ASSERT_EQ(c.Access.Customer.insert(), Level::Benign);
        c.Access.Customer.close();
    }
    // A line as the line form writes it.
    void addLine(int invoiceNo, int itemNo, double amount, double tax, const char* stockNo = "")
    {
        // Stores the line alone and takes nothing from stock. A test about stock therefore passes
        // addItem the quantity left after the sale. The quantity is always 1, so price and amount
        // are the same.
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.Description.open(), Level::Benign);
        c.DEC.InvoiceNo = invoiceNo;
        c.DEC.ItemNo = itemNo;
        c.DEC.QUANTITY = 1;
        c.DEC.PRICE = amount;
        c.DEC.AMOUNT = amount;
        c.DEC.TAX = tax;
        c.DEC.TAXABLE = 1;
        c.DEC.StockNo = stockNo;
        c.DEC.DESCRIPTION = std::string("Line ") + std::to_string(itemNo);
        ASSERT_EQ(c.Access.Description.insert(), Level::Benign);
        c.Access.Description.close();
    }
    // Starts the form by its registered name, as the program does, with the global flag telling it
    // that the invoice is new. The result is null if the procedure gives no InvoiceForm, so
    // callers assert it first.
    tables::InvoiceForm* newInvoice()
    {
        data::GLO().NewInvoice = 1;
        auto* f = qobject_cast<tables::InvoiceForm*>(runtime::Runtime::get().start("Upd:Invoice"));
        settle();
        return f;
    }
};

QString shown(QWidget* form, const char* name)
{
    auto* l = form->findChild<QLabel*>(name);
    return l ? l->text() : QStringLiteral("<none>");
}

TEST(InvoiceFormWindow, NewInvoiceTypedCustomerTotalsAndOk)
{
    Program p;
    p.setUp(US, 0.05);
    p.addCustomer("C100", "Baker", 0.08);
    tables::InvoiceForm* form = p.newInvoice();
    ASSERT_TRUE(form);
    // The form takes the flag back to 0 itself, so that the next start is not treated as a new
    // invoice by mistake.
    EXPECT_EQ(data::GLO().NewInvoice, 0);
    EXPECT_EQ(form->windowTitle(), "Add an Invoice...");
    const int number = form->findChild<QLineEdit*>("INVOICENO")->text().toInt();
    EXPECT_GT(number, 0) << "the number is reserved when the form opens";
    EXPECT_FALSE(form->okButton()->isEnabled()) << "no customer yet";
    EXPECT_FALSE(form->findChild<QPushButton*>("CUSTOMERBUTTON")->isEnabled()) << "the lookup is not there yet";
    EXPECT_FALSE(form->findChild<QPushButton*>("PAYMENTBUTTON")->isEnabled());

    // A number that is not a customer: a message, nothing filled in.
    type(form, "CUSTOMERNO", "C999");
    // This has to be an ASSERT, as back() on an empty list in the next line would be undefined.
    ASSERT_FALSE(p.person.shown.empty());
    EXPECT_EQ(p.person.shown.back().caption, "Whoops...");
    EXPECT_TRUE(form->findChild<QLineEdit*>("CUSTOMER")->text().isEmpty());

    type(form, "CUSTOMERNO", "C100");
    EXPECT_EQ(form->findChild<QLineEdit*>("CUSTOMER")->text(), "Baker");
    EXPECT_TRUE(form->okButton()->isEnabled());
    EXPECT_TRUE(form->findChild<QPushButton*>("INSERT")->isEnabled());
    // The US system names the tax "State Tax" and shows the county rate. The VAT test below
    // expects the opposite for both.
    EXPECT_EQ(shown(form, "TAXPROMPT"), "State Tax");
    EXPECT_TRUE(form->findChild<QLabel*>("COUNTYTAX")->isVisibleTo(form));

    // Lines as the line form writes them; the list sums them when read again.
    p.addLine(number, 1, 100, 8);
    p.addLine(number, 2, 50, 4);
    // The lines were stored without the form knowing. Refreshing makes it read them again: 100 +
    // 50 = 150 retail, 8 + 4 = 12 tax, 162 due.
    form->refreshWindow();
    EXPECT_EQ(shown(form, "RETAIL"), "150.00");
    EXPECT_EQ(shown(form, "TAX"), "12.00");
    EXPECT_EQ(shown(form, "TOTALDUE"), "162.00");
    EXPECT_EQ(form->lines()->list()->model()->rowCount(), 2);

    // A percent discount typed now is taken at once.
    type(form, "CUSTOMERDISCOUNT", "10");
    // Ten percent of the 150 retail is 15, which leaves 135. The tax of 12 is not reduced, so the
    // total stored below is 135 + 12 = 147.
    EXPECT_EQ(shown(form, "DISCOUNTAMOUNT"), "15.00");
    EXPECT_EQ(shown(form, "TOTALDISCOUNT"), "135.00");

    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    // A new context reads the record from the database, so these checks do not depend on what the
    // closed form had in its buffer.
    data::Context check(p.tw.world());
    ASSERT_EQ(check.Access.Invoice.open(), Level::Benign);
    check.INV.InvoiceNo = number;
    ASSERT_EQ(check.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key), Level::Benign);
    EXPECT_EQ(check.INV.CustomerNo, "C100");
    // The customer's 0.08 is used and not the company's 0.05.
    EXPECT_DOUBLE_EQ(check.INV.TAXRATE, 0.08);
    EXPECT_DOUBLE_EQ(check.INV.RETAIL, 150);
    EXPECT_DOUBLE_EQ(check.INV.TotalDue, 147);
    EXPECT_EQ(check.INV.TOTALITEMS, 2);
    EXPECT_EQ(check.INV.DISPLAYREBILLCYCLE, "None");
    EXPECT_EQ(check.INV.Date, p.tw.world().today());
    EXPECT_EQ(check.INV.Year, picture::year(p.tw.world().today())) << "the date was never typed";
    EXPECT_EQ(check.INV.Month, picture::month(p.tw.world().today()));
    EXPECT_EQ(check.INV.TERMNAME2, "60 Days");
    check.Access.Invoice.close();
    // The number is reserved by a stored row marked as a draft. Saving must turn that row into the
    // invoice, leaving exactly one that is not a draft.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"Invoice\" WHERE \"_draft\" = 0"), 1);
    // A form that closes must also give up its data context; one left open would show here.
    EXPECT_EQ(runtime::Runtime::get().openContexts(), 0);
}

TEST(InvoiceFormWindow, CancelOfANewInvoiceGivesItsNumberAndLinesBack)
{
    Program p;
    p.setUp(Vat, 0.2);
    p.addCustomer("C1", "Smith", 0);
    tables::InvoiceForm* form = p.newInvoice();
    ASSERT_TRUE(form);
    const int number = form->findChild<QLineEdit*>("INVOICENO")->text().toInt();
    EXPECT_EQ(shown(form, "TAXPROMPT"), "VAT");
    EXPECT_FALSE(form->findChild<QLabel*>("COUNTYTAX")->isVisibleTo(form));
    EXPECT_EQ(form->findChild<QPushButton*>("SHIPPINGBUTTON")->text(), "Delivery");
    type(form, "CUSTOMER", "Smith");
    EXPECT_EQ(form->findChild<QLineEdit*>("CUSTOMERNO")->text(), "C1") << "found by the typed name";
    // A stocked line whose sale took one of five.
    p.addItem("NUT", 4);
    // One sold, with four left in the stock record, so the cancel must bring the stock to 5.
    p.addLine(number, 1, 10, 2, "NUT");
    form->refreshWindow();
    EXPECT_EQ(shown(form, "TOTALDUE"), "12.00");

    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
    // Counts drafts as well, so the row that reserved the number must really be gone and not just
    // be left unsaved.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"Invoice\""), 0) << "the reserved number went back";
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"Description\""), 0) << "no line stays under a number given back";
    EXPECT_DOUBLE_EQ(p.inStock("NUT"), 5) << "its stock is back";

    // The next new invoice takes the same number and starts empty; a
    // customer handed over by the caller is filled in and fixed.
    data::GLO().CustomerNo = "C1";
    tables::InvoiceForm* next = p.newInvoice();
    // Globals live on after the form and the test, so the customer is cleared as soon as the form
    // has started.
    data::GLO().CustomerNo.clear();
    ASSERT_TRUE(next);
    // Getting the same number proves it was released. The empty list checked next proves that no
    // line of the cancelled invoice shows up under it.
    EXPECT_EQ(next->findChild<QLineEdit*>("INVOICENO")->text().toInt(), number);
    EXPECT_EQ(next->lines()->list()->model()->rowCount(), 0);
    EXPECT_EQ(next->findChild<QLineEdit*>("CUSTOMER")->text(), "Smith");
    EXPECT_FALSE(next->findChild<QLineEdit*>("CUSTOMERNO")->isEnabled());
    EXPECT_TRUE(next->okButton()->isEnabled());
    next->close();
    settle();
}

TEST(InvoiceFormWindow, VoidInvoiceOpensLockedAndAnInvoiceStaysAnInvoice)
{
    Program p;
    p.setUp(US, 0.05);
    struct Case {
        const char* name;
        bool voided;
        bool quote;
    };
    // The three cases differ just in the void and quote marks. The void one must open locked with
    // a message, and only the quote may still change its quote mark.
    for (const Case& c : {Case{"void", true, false}, Case{"invoice", false, false}, Case{"quote", false, true}}) {
        data::Context ctx(p.tw.world());
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        data::Invoice::table().clear(ctx.INV);
        ctx.INV.CustomerNo = "C1";
        ctx.INV.CUSTOMER = "Ann";
        ctx.INV.VoidInvoice = c.voided;
        ctx.INV.VOIDDATE = p.tw.world().today();
        ctx.INV.VOIDSALESMAN = "JS";
        ctx.INV.Quotes = c.quote;
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
        ctx.Access.Invoice.close();
        // Messages from the earlier cases are dropped, so the count of one below belongs to this
        // case.
        p.person.shown.clear();
        ctx.GlobalRequest = platform::ChangeRecord;
        // Called directly and not through the runtime, so the test owns the window. The context is
        // declared before it and is therefore destroyed after it, which the form needs because it
        // works on that context.
        std::unique_ptr<QWidget> w(Upd::Invoice(ctx, {}));
        ASSERT_TRUE(w) << c.name;
        EXPECT_EQ(w->windowTitle(), "Change the Invoice...");
        auto* form = static_cast<tables::InvoiceForm*>(w.get());
        if (c.voided) {
            ASSERT_EQ(p.person.shown.size(), 1u);
            EXPECT_TRUE(p.person.shown[0].text.startsWith("This Invoice was Voided on "));
            EXPECT_TRUE(p.person.shown[0].text.endsWith(" by Sales Id#: JS"));
            EXPECT_EQ(p.person.shown[0].caption, "Excuse me...");
        }
        EXPECT_EQ(form->okButton()->isEnabled(), !c.voided) << c.name;
        EXPECT_EQ(form->findChild<QPushButton*>("INSERT")->isEnabled(), !c.voided) << c.name;
        EXPECT_EQ(form->findChild<QLineEdit*>("PONUMBER")->isEnabled(), !c.voided) << c.name;
        // Cancel is the way out of a locked window, so it must stay enabled in each case, the void
        // one included.
        EXPECT_TRUE(form->cancelButton()->isEnabled()) << c.name;
        EXPECT_EQ(form->findChild<QWidget*>("QUOTES")->isEnabled(), c.quote)
            << c.name << ": a saved invoice never turns back into a quote";
    }
}

TEST(InvoiceFormWindow, CustomerQuestionsAndTheLineButtons)
{
    Program p;
    p.setUp(US, 0.05);
    p.emailInvoices();
    p.addCustomer("C7", "Credit", 0.1, -20);
    p.addItem("BOLT", 5);
    tables::InvoiceForm* form = p.newInvoice();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->okButton()->text(), "Save and Email");
    const int number = form->findChild<QLineEdit*>("INVOICENO")->text().toInt();

    // No e-mail address: No to printing instead, Yes to the credit.
    p.person.shown.clear();
    // Answers are used in the order the questions come: No to printing, Yes to the credit. The
    // count and texts checked below confirm that order.
    p.person.answers = {errors::No, errors::Yes};
    type(form, "CUSTOMERNO", "C7");
    ASSERT_EQ(p.person.shown.size(), 2u);
    EXPECT_EQ(p.person.shown[0].text, tables::NoEmailQuestion);
    EXPECT_EQ(p.person.shown[1].text, tables::CreditQuestion);
    // Refusing to print does not leave the mode at e-mail: the button falls back from "Save and
    // Email" to a plain save.
    EXPECT_EQ(form->okButton()->text(), "Save");
    EXPECT_EQ(form->saveMode(), tables::SaveMode::Save);
    EXPECT_TRUE(form->findChild<QLabel*>("AMOUNTCUSTOMERCREDIT")->isVisibleTo(form));
    EXPECT_EQ(shown(form, "AMOUNTCUSTOMERCREDIT"), "20.00");

    // Three lines; the credit pays the first 20 of the 30 due.
    for (int i = 1; i <= 3; ++i)
        p.addLine(number, i, 10, 0, i == 2 ? "BOLT" : "");
    // Three lines of 10 make 30 due. The credit of 20 counts as paid, so 10 is still owed.
    form->refreshWindow();
    EXPECT_EQ(shown(form, "AMOUNTPAID"), "20.00");
    EXPECT_EQ(shown(form, "AMOUNTOWED"), "10.00");

    // The customer typed again: the credit is not offered a second time.
    p.person.shown.clear();
    type(form, "CUSTOMER", "");
    type(form, "CUSTOMERNO", "C7");
    EXPECT_EQ(form->findChild<QLineEdit*>("CUSTOMER")->text(), "Credit");
    // Neither the e-mail question nor the credit question may come back when the same customer is
    // entered again.
    EXPECT_TRUE(p.person.shown.empty());

    // Delete the second line: its stock comes back and line 3 becomes 2.
    window::PagedList* list = form->lines()->list();
    // Rows count from 0 while item numbers count from 1, so row 1 is the second line, the one that
    // holds the BOLT.
    list->setCurrentRow(1);
    p.person.answers = {errors::Yes};
    QTest::mouseClick(form->findChild<QPushButton*>("DELETE"), Qt::LeftButton);
    settle();
    EXPECT_DOUBLE_EQ(p.inStock("BOLT"), 6);
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->cellText(1, 0).trimmed(), "2");
    EXPECT_EQ(list->model()->cellText(1, 3), "Line 3");
    EXPECT_EQ(list->currentRow(), 0) << "the line before the deleted one is highlighted";
    EXPECT_EQ(shown(form, "TOTALDUE"), "20.00");

    // Move the last line to the top.
    list->setCurrentRow(1);
    QTest::mouseClick(form->findChild<QPushButton*>("MOVEBEGIN"), Qt::LeftButton);
    settle();
    EXPECT_EQ(list->model()->cellText(0, 3), "Line 3");
    EXPECT_EQ(list->currentRow(), 0) << "the moved line stays highlighted";
    form->close();
    settle();
}

// An invoice of C1 as its sale left it: two of BOLT sold from five, a charge of 20.
data::Invoice storeSoldInvoice(Program& p, files::Int32 no)
{
    // The balance of 20 equals the charge stored below, so the books agree from the start and
    // removing the charge must bring the balance to 0.
    p.addCustomer("C1", "Smith", 0, 20);
    p.addItem("BOLT", 3);
    p.addLine(no, 1, 10, 0, "BOLT");
    p.addLine(no, 2, 10, 0, "BOLT");
    data::Context c(p.tw.world());
    EXPECT_EQ(c.Access.Finance.open(), Level::Benign);
    // The ledger entry of the sale. Tests that delete the invoice expect it to go along with it.
    c.FIN.InvoiceNo = no;
    c.FIN.CustomerNo = "C1";
    c.FIN.InvoiceTotal = 20;
    c.FIN.AmountDue = 20;
    EXPECT_EQ(c.Access.Finance.insert(), Level::Benign);
    EXPECT_EQ(c.Access.Invoice.open(), Level::Benign);
    data::Invoice::table().clear(c.INV);
    c.INV.InvoiceNo = no;
    c.INV.CustomerNo = "C1";
    c.INV.CUSTOMER = "Smith";
    c.INV.POnumber = "PO-9";
    c.INV.Date = 80000;
    c.INV.RETAIL = c.INV.TotalDue = c.INV.AmountOwed = 20;
    // The tracking number and the printed mark belong to this one sale. They are set here so that
    // the copy test can show they are not carried over.
    c.INV.SHIPPINGTRACKINGNO = "1Z999";
    c.INV.ShippingDate = 80001;
    c.INV.Printed = "Y";
    EXPECT_EQ(c.Access.Invoice.insert(), Level::Benign);
    // Returns a copy of the buffer as it stands after the insert. Callers place it in their own
    // context to act as the list's current record, or to update it.
    return c.INV;
}

TEST(InvoiceFormWindow, DeleteRequestAsksAboutTheStockAndRemovesTheInvoiceWithItsPostings)
{
    struct Case {
        const char* name;
        std::vector<unsigned> answers; // the delete confirmation, then the stock question
        bool completed;
        double inStock;
    };
    const Case cases[] = {
        {"Yes to the stock", {errors::Yes, errors::Yes}, true, 5},
        {"No to the stock", {errors::Yes, errors::No}, true, 3},
        {"confirmation cancelled", {errors::No}, false, 3},
    };
    // Each case gets a whole new world, since a completed deletion leaves nothing for the next one
    // to work on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.setUp(US, 0.05);
        const data::Invoice stored = storeSoldInvoice(p, 1);
        data::Context ctx(p.tw.world());
        ctx.INV = stored; // the list's buffer
        ctx.GlobalRequest = platform::DeleteRecord;
        p.person.answers = c.answers;
        // The deletion runs entirely inside this call, so its outcome is read from GlobalResponse
        // and from the tables.
        EXPECT_EQ(Upd::Invoice(ctx, {}), nullptr) << "a delete shows no window";
        EXPECT_EQ(ctx.GlobalResponse, c.completed ? platform::RequestCompleted : platform::RequestCancelled);
        // One message per prepared answer: when the confirmation is refused, the stock question
        // must never be asked.
        ASSERT_EQ(p.person.shown.size(), c.answers.size());
        if (c.answers.size() == 2) {
            const errors::Message& asked = p.person.shown[1];
            EXPECT_EQ(asked.text, tables::invoices::ReturnStockQuestion);
            EXPECT_EQ(asked.caption, "Excuse me...");
            EXPECT_EQ(asked.buttons, unsigned(errors::Yes | errors::No));
            // No is the default, so pressing Enter by habit does not change the stock.
            EXPECT_EQ(asked.defaultButton, unsigned(errors::No));
        }
        // Works as a factor: 0 after a completed deletion and 1 after a cancelled one, so 2 * kept
        // lines and 20 * kept balance cover both outcomes.
        const std::int64_t kept = c.completed ? 0 : 1;
        EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"Invoice\""), kept);
        EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"Description\""), 2 * kept);
        EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"Finance\""), kept);
        EXPECT_EQ(p.count("SELECT CAST(\"Balance\" AS INTEGER) FROM \"Customer\""), 20 * kept)
            << "the balance follows the ledger";
        // Two lines of one BOLT each bring 3 back to 5. After a No the goods count as gone and the
        // stock stays at 3.
        EXPECT_DOUBLE_EQ(p.inStock("BOLT"), c.inStock);
    }
}

TEST(InvoiceFormWindow, CopyStartsANewNumberWithTheLinesAndTakesTheirStockAtSave)
{
    Program p;
    p.setUp(US, 0.05);
    const data::Invoice source = storeSoldInvoice(p, 7);
    // The copy is requested through globals: the flag, the source invoice's number and its
    // customer must all be set before the form is opened.
    data::Globals& g = data::GLO();
    g.NewInvoice = 0;
    g.CopyFlag = 1;
    g.InvoiceNo = 7;
    g.CustomerNo = "C1";
    data::Context ctx(p.tw.world());
    ctx.INV = source; // the list primes the insert without clearing the buffer
    // A copy of a void invoice is a live invoice.
    ctx.INV.VoidInvoice = 1;
    ctx.INV.VOIDDATE = 80002;
    ctx.GlobalRequest = platform::InsertRecord;
    std::unique_ptr<QWidget> w(Upd::Invoice(ctx, {}));
    g.CustomerNo.clear();
    ASSERT_TRUE(w);
    auto* form = static_cast<tables::InvoiceForm*>(w.get());
    // The form clears the flag, so the next insert does not become a copy as well.
    EXPECT_EQ(g.CopyFlag, 0);
    const int number = form->findChild<QLineEdit*>("INVOICENO")->text().toInt();
    // The copy needs a number of its own, and 7 is already taken by the source.
    EXPECT_GT(number, 7);
    EXPECT_EQ(form->findChild<QLineEdit*>("PONUMBER")->text(), "PO-9");
    EXPECT_EQ(form->lines()->list()->model()->rowCount(), 2);
    EXPECT_TRUE(ctx.INV.SHIPPINGTRACKINGNO.empty());
    EXPECT_TRUE(ctx.INV.Printed.empty());
    EXPECT_EQ(ctx.INV.VoidInvoice, 0);
    EXPECT_FALSE(p.person.saw("Voided"));
    EXPECT_DOUBLE_EQ(p.inStock("BOLT"), 3) << "copied lines take their stock when the copy is saved";
    ASSERT_TRUE(form->okButton()->isEnabled());

    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    // The two copied lines take one each, so 3 becomes 1. The source invoice was sold earlier and
    // takes nothing again.
    EXPECT_DOUBLE_EQ(p.inStock("BOLT"), 1);
    const std::string copy = std::to_string(number);
    EXPECT_EQ(p.count(("SELECT COUNT(*) FROM \"Description\" WHERE \"InvoiceNo\" = " + copy).c_str()), 2);
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"Description\" WHERE \"InvoiceNo\" = 7"), 2);
    EXPECT_EQ(p.count(("SELECT COUNT(*) FROM \"Invoice\" WHERE \"_draft\" = 0 AND \"POnumber\" = 'PO-9' AND "
                       "\"Printed\" = '' AND \"InvoiceNo\" = " +
                       copy)
                          .c_str()),
              1);
}

TEST(InvoiceFormWindow, VoidAsksFirstAndVoidsInTheNameOfItsSalesId)
{
    Program p;
    p.setUp(US, 0.05);
    data::Invoice stored = storeSoldInvoice(p, 1);
    {
        data::Context c(p.tw.world());
        ASSERT_EQ(c.Access.Invoice.open(), Level::Benign);
        c.INV = stored;
        c.INV.SalesmanNo = "JS";
        ASSERT_EQ(c.Access.Invoice.update(), Level::Benign);
    }
    files::Connection conn(p.tw.world());
    const accesskit::Handle first = accesskit::ds_LoginText(conn, "", "");
    accesskit::NewUser clerk;
    clerk.login = "clerk";
    clerk.password = "secret-clerk";
    ASSERT_EQ(accesskit::ds_InsertUserEx(conn, first, clerk), accesskit::InsertResult::Done);
    // Signs on a user whose name is not the invoice's sales id. Without that difference, the last
    // check could not tell whose name went into the void.
    data::GLO().AppNumBuffer.APPNUM = accesskit::ds_LoginText(conn, "clerk", "secret-clerk");
    ASSERT_NE(data::GLO().AppNumBuffer.APPNUM, 0);
    data::Context ctx(p.tw.world());
    // No comes first and must leave the invoice and the stock of 3 as they were, because the Yes
    // then works on the same invoice and must bring the stock to 5.
    for (const unsigned answer : {errors::No, errors::Yes}) {
        p.person.shown.clear();
        p.person.answers = {answer};
        const bool voided = tables::invoices::confirmAndVoid(ctx, 1);
        EXPECT_EQ(voided, answer == errors::Yes);
        ASSERT_EQ(p.person.shown.size(), 1u);
        EXPECT_EQ(p.person.shown[0].text, tables::invoices::VoidQuestion);
        EXPECT_EQ(p.person.shown[0].caption, "Excuse me...");
        EXPECT_EQ(p.person.shown[0].defaultButton, unsigned(errors::No));
        EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"Invoice\" WHERE \"VoidInvoice\" = 1"), voided ? 1 : 0);
        EXPECT_DOUBLE_EQ(p.inStock("BOLT"), voided ? 5 : 3);
    }
    // The sign-on is a global, so it is taken back for the tests that follow.
    data::GLO().AppNumBuffer.APPNUM = 0;
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"Invoice\" WHERE \"VOIDSALESMAN\" = 'JS'"), 1)
        << "the invoice's own sales id, not the operator signed on";
}

} // namespace

namespace {

// Every stored table but the given ones and the tag files, each row as text
// without its row version (which every save moves).
testing_support::Dump storedTables(Program& p, const std::set<std::string>& leftOut)
{
    data::Context c(p.tw.world());
    testing_support::Dump out = testing_support::dump(c.connection(), false);
    // The loop header has no increment because erase already returns the next entry; stepping
    // again would skip one or run past the end. The rfind with position 0 tests whether the name
    // begins with "TagFile".
    for (auto t = out.begin(); t != out.end();)
        t = leftOut.count(t->first) || t->first.rfind("TagFile", 0) == 0 ? out.erase(t) : std::next(t);
    return out;
}

// Opens a stored invoice the way the list does: the record is fetched into the context's buffer,
// the file is closed again and the form works from the buffer. The context must outlive the
// returned form. The result can be null, so callers assert it.
std::unique_ptr<tables::InvoiceForm> changeForm(data::Context& ctx, files::Int32 no)
{
    EXPECT_EQ(ctx.Access.Invoice.open(), Level::Benign);
    data::Invoice::table().clear(ctx.INV);
    ctx.INV.InvoiceNo = no;
    EXPECT_EQ(ctx.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key), Level::Benign);
    ctx.Access.Invoice.close();
    ctx.GlobalRequest = platform::ChangeRecord;
    auto* form = static_cast<tables::InvoiceForm*>(Upd::Invoice(ctx, {}));
    if (form)
        form->show(); // on screen, for the operator to type into
    settle();
    return std::unique_ptr<tables::InvoiceForm>(form);
}

} // namespace

// Two stations change the same stored invoice; the second one's OK is refused,
// reads the stored record again and shows it, and its next OK posts only the
// difference from what is stored: the books end as the first station left
// them, but for the second station's own change.
TEST(InvoiceFormWindow, ARefusedSaveReadsTheStoredInvoiceAndTheNextOkPostsFromIt)
{
    struct Case {
        const char* name;
        // The quote case sells a stocked item, so that turning it into an invoice elsewhere moves
        // both the balance and the stock.
        bool quote;
        // What the first station's operator changes before its OK.
        std::function<void(tables::InvoiceForm&, data::Context&)> elsewhere;
        // What the second station's window shows once its save was refused.
        std::function<void(tables::InvoiceForm&)> shows;
    };
    const Case cases[] = {
        {"shipping changed elsewhere", false,
         [](tables::InvoiceForm& f, data::Context& ctx) {
             // As the shipping window leaves the form's buffer.
             ctx.INV.ADDSHIPPING = 1;
             // Adds 10 to an invoice of 20, which gives the 30 that the second station must show
             // after its refused save.
             ctx.INV.SHIPPING = 10;
             f.refreshWindow();
         },
         [](tables::InvoiceForm& f) {
             EXPECT_EQ(shown(&f, "SHIPPING"), "10.00");
             EXPECT_EQ(shown(&f, "TOTALDUE"), "30.00");
         }},
        {"quote turned into an invoice elsewhere", true,
         [](tables::InvoiceForm& f, data::Context&) {
             QTest::mouseClick(f.findChild<QCheckBox*>("QUOTES"), Qt::LeftButton);
             settle();
         },
         [](tables::InvoiceForm& f) {
             EXPECT_FALSE(f.findChild<QCheckBox*>("QUOTES")->isChecked());
             EXPECT_FALSE(f.findChild<QCheckBox*>("QUOTES")->isEnabled()) << "an invoice never turns back";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        // With a tax rate of 0 the totals are just the line and the shipping.
        p.setUp(US, 0);
        p.addCustomer("C1", "Smith", 0);
        p.addItem("BOLT", 5);
        tables::InvoiceForm* made = p.newInvoice();
        ASSERT_TRUE(made);
        const int number = made->findChild<QLineEdit*>("INVOICENO")->text().toInt();
        type(made, "CUSTOMERNO", "C1");
        p.addLine(number, 1, 20, 0, c.quote ? "BOLT" : "");
        made->refreshWindow();
        if (c.quote)
            QTest::mouseClick(made->findChild<QCheckBox*>("QUOTES"), Qt::LeftButton);
        QTest::mouseClick(made->okButton(), Qt::LeftButton);
        settle();
        ASSERT_EQ(p.count("SELECT COUNT(*) FROM \"Invoice\" WHERE \"_draft\" = 0"), 1);

        // The second station opens its form before the first one saves, so it holds a record that
        // will be out of date. Opening it later would remove the conflict this test is about.
        data::Context second(p.tw.world());
        std::unique_ptr<tables::InvoiceForm> late = changeForm(second, number);
        ASSERT_TRUE(late);
        // Declared outside the block below, so it outlives the first station's form and its
        // response can still be read.
        data::Context first(p.tw.world());
        {
            std::unique_ptr<tables::InvoiceForm> early = changeForm(first, number);
            ASSERT_TRUE(early);
            c.elsewhere(*early, first);
            QTest::mouseClick(early->okButton(), Qt::LeftButton);
            settle();
            ASSERT_EQ(first.GlobalResponse, platform::RequestCompleted);
        }
        // The reference for both comparisons below. The Invoice table is left out because the
        // second station's purchase order number is meant to change it.
        const auto afterFirst = storedTables(p, {"Invoice"});
        // Makes sure the dump really holds the customer; two empty dumps would compare equal and
        // prove nothing.
        ASSERT_EQ(afterFirst.count("Customer"), 1u);

        p.person.shown.clear();
        type(late.get(), "PONUMBER", "PO-2");
        QTest::mouseClick(late->okButton(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(p.person.saw("This record was changed by another station."));
        EXPECT_NE(second.GlobalResponse, platform::RequestCompleted);
        c.shows(*late);
        // All the postings of the refused save must be rolled back, not just the invoice record
        // itself.
        EXPECT_EQ(storedTables(p, {"Invoice"}), afterFirst) << "the refused save left nothing";

        // Typed again, because reading the stored record replaced what was on the form.
        type(late.get(), "PONUMBER", "PO-2");
        QTest::mouseClick(late->okButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(second.GlobalResponse, platform::RequestCompleted);
        // Posting again from the old record would add the first station's 10 of shipping or its 20
        // charge and stock a second time, and the tables would differ.
        EXPECT_EQ(storedTables(p, {"Invoice"}), afterFirst)
            << "balance, totals, charge and stock are as the first station left them";
        EXPECT_EQ(p.count(("SELECT COUNT(*) FROM \"Invoice\" WHERE \"POnumber\" = 'PO-2' AND \"Quotes\" = 0 AND "
                           "\"InvoiceNo\" = " +
                           std::to_string(number))
                              .c_str()),
                  1);
        // A quote of 20 becomes a charge of 20. The ordinary invoice ends at 20 + 10 of shipping =
        // 30.
        EXPECT_EQ(p.count("SELECT CAST(\"Balance\" AS INTEGER) FROM \"Customer\""), c.quote ? 20 : 30);
        // The quote's one BOLT leaves the stock when it becomes an invoice, 5 to 4. The other case
        // has no stocked item.
        EXPECT_DOUBLE_EQ(p.inStock("BOLT"), c.quote ? 4 : 5);
    }
}

// A frame that is not maximised gives the form less room than it asks: the
// form scrolls, its lines keep a few rows and the totals their own places.
TEST(InvoiceFormWindow, aSmallWindowScrollsAndKeepsTheLinesAndTotalsInView)
{
    Program p;
    p.setUp(US, 0.05);
    tables::InvoiceForm* form = p.newInvoice();
    ASSERT_TRUE(form);
    form->resize(700, 420);
    settle();
    QTableView* table = form->lines()->list()->table();
    EXPECT_GE(table->height(), table->minimumHeight());
    // Measured in rows and not in pixels, so the check holds for whatever row height the style
    // gives.
    EXPECT_GE(table->minimumHeight(), 4 * table->verticalHeader()->defaultSectionSize()) << "a few lines in view";
    std::vector<QRect> taken;
    for (QLabel* l : form->findChild<QWidget*>("TOTALSGROUP")->findChildren<QLabel*>())
        if (l->isVisibleTo(form)) {
            // Converted to the form's coordinates, because labels with different parents could not
            // be compared by their own positions.
            const QRect r(l->mapTo(form, QPoint(0, 0)), l->size());
            // Each label is compared with those already collected, which covers every pair once.
            for (const QRect& other : taken)
                EXPECT_FALSE(r.intersects(other)) << l->objectName().toStdString();
            taken.push_back(r);
        }
    // Guards the overlap check: with few or no visible labels it would pass without having
    // compared much.
    EXPECT_GE(taken.size(), 20u);
    form->close();
    settle();
}
