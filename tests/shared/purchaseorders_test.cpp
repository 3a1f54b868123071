// Purchase orders without their window: a line's amounts, the order's
// totals, the save with its charge, running totals and vendor balance, the
// counters its lines move, the one inverse for a cancelled new order (also
// when a dead station left it behind), a voided and a deleted order, and
// receiving an order's goods into stock.

#include "platform/picture/Date.h"
#include "data/rules/DocumentKind.h"
#include "data/rules/PurchaseOrders.h"
#include "data/rules/PurchaseReceipts.h"
#include "data/rules/Unpost.h"
#include "data/rules/VendorPayments.h"
#include "tests/shared/OrderWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using files::Level;
using testing_support::Dump;

// These strings go into SetUp.DisplayTaxType, which selects the tax rule, so their spelling has to
// match what the rules compare against.
const char* const US = "United States (TAX)";
const char* const GstPst = "Canadian (GST/PST)";
const char* const Australia = "Australia (GST)";

// The first row of numbers is what a case feeds in. The second row is what orderLineAmounts must
// leave in the line, except after, which is its return value.
struct LineCase {
    const char* name;
    const char* system;
    double quantity, cost, lineDiscount, vendorDiscount, rate;
    double amount, amountCost, discount, after, tax, withTax;
};

// The discount comes off first and the tax falls on the rest: 50 less 10% is 45, 10% of that is
// 4.5, and the line comes to 49.5. AMOUNT is rounded to three decimals while AMOUNTCOST keeps the
// full product, so 3 x 1.23456 gives 3.704 beside 3.70368.
TEST(OrderLines, AmountsDiscountsAndTaxes)
{
    const LineCase cases[] = {
        {"rounded to a tenth of a cent", "", 3, 1.23456, 0, 0, 0, 3.704, 3.70368, 0, 0, 0, 3.704},
        {"a line discount taxes what is left", US, 1, 50, 10, 0, 0.1, 50, 50, 5, 45, 4.5, 49.5},
        {"the vendor's discount on every line", US, 2, 50, 0, 5, 0, 100, 100, 5, 95, 0, 95},
        {"Australia owes the retail figure", Australia, 1, 100, 0, 0, 0.1, 110, 100, 0, 0, 10, 110},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        data::SetUp set;
        // Tax on purchase orders is switched on just for the cases that name a tax system.
        set.TAXPURCHASEORDER = c.system[0] != 0;
        set.DisplayTaxType = c.system;
        data::PurOrder order;
        order.VENDORDISCOUNT = c.vendorDiscount;
        order.TAXRATE = c.rate;
        data::PurDescription line;
        line.QUANTITY = c.quantity;
        line.COST = c.cost;
        line.LINEITEMDISCOUNT = c.lineDiscount;
        // Each line is taxable, so in a case with a tax system an expected tax of 0 comes from the
        // rate and not from this flag.
        line.TAXABLE = 1;
        // The return value is the amount after discount, and it is 0 when there was no discount. A
        // caller must not read that 0 as a free line: the Australian case returns 0 for a line of
        // 110.
        const double after = rules::orderLineAmounts(line, order, data::Vendor{}, set);
        EXPECT_NEAR(line.AMOUNT, c.amount, 1e-9);
        EXPECT_NEAR(line.AMOUNTCOST, c.amountCost, 1e-9);
        EXPECT_NEAR(line.DISCOUNTAMOUNT, c.discount, 1e-9);
        EXPECT_NEAR(after, c.after, 1e-9);
        EXPECT_NEAR(line.TAX, c.tax, 1e-9);
        // In the Australian case the 10 of tax is already inside AMOUNT (100 plus 10%), so the
        // figure with tax stays 110 and the tax is not added twice.
        EXPECT_NEAR(line.AMOUNTWITHTAX, c.withTax, 1e-9);
    }
}

TEST(OrderTotals, ShippingTaxesAndTheVendorsShippingShare)
{
    data::SetUp set;
    set.DisplayTaxType = US;
    data::PurOrder order;
    order.TAXSHIPPING = 1;
    order.SHIPPING = 10;
    order.TAXRATE = 0.06;
    order.COUNTYTAXRATE = 0.01;
    order.CITYTAXRATE = 0.005;
    rules::OrderLineSums sums;
    sums.cost = 100;
    sums.tax = 3;
    sums.countyTax = 0.5;
    sums.cityTax = 0.25;
    rules::orderTotals(order, sums, data::Vendor{}, set);
    EXPECT_NEAR(order.TAX, 3.6, 1e-9);
    EXPECT_NEAR(order.COUNTYTAX, 0.6, 1e-9);
    EXPECT_NEAR(order.CITYTAX, 0.3, 1e-9);
    EXPECT_DOUBLE_EQ(order.TOTALDUE, 114.5);
    EXPECT_DOUBLE_EQ(order.AmountOwed, 114.5);

    // Long distance: the provincial tax on shipping includes its GST.
    set.DisplayTaxType = GstPst;
    data::Vendor far;
    far.LongDistance = 1;
    data::PurOrder canadian;
    canadian.TAXSHIPPING = 1;
    canadian.SHIPPING = 5;
    canadian.GSTTAXRATE = 0.07;
    canadian.TAXRATE = 0.08;
    rules::orderTotals(canadian, rules::OrderLineSums{100}, far, set);
    // GST is 5 x 0.07 = 0.35, and the provincial tax is then taken on 5.35, giving 0.428. The
    // taxes keep their fractions, and the total of 105.778 is rounded to cents as 105.78.
    EXPECT_NEAR(canadian.GST, 0.35, 1e-9);
    EXPECT_NEAR(canadian.TAX, 5.35 * 0.08, 1e-9);
    EXPECT_DOUBLE_EQ(canadian.TOTALDUE, 105.78);

    // The vendor's percentage of the total after discount, in one event.
    data::Vendor share;
    share.UseShippingPerCent = 1;
    share.ShippingAmount = 5;
    data::PurOrder big;
    // TOTALDISCOUNT holds the total after discount and is not subtracted from the goods. It is the
    // base for the vendor's 5%, so shipping is 10 and the total 200 + 10 = 210.
    big.TOTALDISCOUNT = 200;
    set.DisplayTaxType = "";
    rules::orderTotals(big, rules::OrderLineSums{200}, share, set);
    EXPECT_DOUBLE_EQ(big.SHIPPING, 10);
    EXPECT_DOUBLE_EQ(big.TOTALDUE, 210);
}

// Adds three stock items with known counters to the shared order world, plus helpers that save the
// order in ctx.PUR, pay on it and read results back from the tables. Tests compare against the
// seeded 7 in stock and the waits of 0 or 5, so changing a seed shifts expected numbers
// throughout.
struct World : testing_support::OrderWorld {
    World()
    {
        // BOLT is on no order and customers wait for none; NUT is on order
        // for 4 since an earlier day, and customers wait for 5; for PIN
        // customers wait for 5, and it is on no order.
        for (const char* no : {"BOLT", "NUT", "PIN"}) {
            const bool nut = std::string(no) == "NUT";
            db.STO = data::Stock{};
            db.STO.StockNo = no;
            db.STO.PartNo = std::string("P-") + no;
            db.STO.AmountInStock = 7;
            db.STO.AmountBackOrdered = std::string(no) == "BOLT" ? 0 : 5;
            db.STO.BackOrderAmount = nut ? 4 : 0;
            db.STO.BackOrdered = nut;
            db.STO.BackOrderDate = nut ? 80000 : 0;
            // EXPECT and not ASSERT, because a fatal assertion returns from its function and
            // cannot be used in a constructor.
            EXPECT_EQ(db.Access.Stock.insert(), Level::Benign);
        }
    }
    // Sets the order's money by hand instead of summing its lines, then saves it. For an existing
    // order atOpen must be the order as it was last stored, since totals and vendor balance move
    // by the difference from it; a new order leaves it blank.
    files::PostResult save(double total, bool insert, const data::PurOrder& atOpen = {})
    {
        ctx.PUR.TOTALDUE = total;
        ctx.PUR.COST = total;
        // Payments made before the save are already in AmountPaid, so they have to come off here
        // or the save would store them as still owed.
        ctx.PUR.AmountOwed = total - ctx.PUR.AmountPaid;
        rules::OrderEdit edit;
        edit.insert = insert;
        edit.atOpen = atOpen;
        return rules::PurchaseOrderSave(ctx).save(edit);
    }
    // NUT is left out because its seed differs, with 4 on order since day 80000. The cancel tests
    // that call this put only BOLT and PIN on their orders.
    void expectCountersAsSeeded()
    {
        for (const char* no : {"BOLT", "PIN"}) {
            const data::Stock sto = storedItem(no);
            EXPECT_DOUBLE_EQ(sto.AmountInStock, 7) << no;
            EXPECT_DOUBLE_EQ(sto.AmountBackOrdered, std::string(no) == "PIN" ? 5 : 0) << no;
            EXPECT_DOUBLE_EQ(sto.BackOrderAmount, 0) << no;
            EXPECT_EQ(sto.BackOrdered, 0) << no;
            EXPECT_EQ(sto.BackOrderDate, 0) << no;
            EXPECT_EQ(sto.POrderNo, 0) << no;
        }
    }
    // Reads the stored vendor afresh by key, so a test sees the balance in the table and not one
    // left over in a buffer.
    data::Vendor vendor()
    {
        db.VEN = data::Vendor{};
        db.VEN.Vendor_ = "ACME";
        EXPECT_EQ(db.Access.Vendor.tryFetch(data::Vendor::Vendor_Key), Level::Benign);
        return db.VEN;
    }
    // Pays on whichever order is in ctx.PUR, so that order has to be started first. A failed
    // ASSERT here leaves this helper only, and the calling test runs on.
    void pay(double amount)
    {
        ctx.VEF = data::VenFin{};
        ctx.VEF.Vendor = "ACME";
        ctx.VEF.POrderNo = ctx.PUR.POrderNo;
        ctx.VEF.Date = 81000;
        ctx.VEF.Category = "Vendor";
        ctx.VEF.AmountPaid = amount;
        rules::vendorPaymentAmounts(ctx.VEF);
        ASSERT_TRUE(rules::VendorPayments(ctx).save(nullptr));
    }
};

TEST(OrderSave, ChargeVendorBalanceAndTotalsMoveByTheDifference)
{
    World w;
    // Totals are read before the order exists, so the later checks measure what this order added.
    const double before2 = w.total(rules::totals::PurchaseOrders).TOTALDUE;
    const double before15 = w.total(rules::totals::OrderCustomerLName).TOTALDUE;
    w.newOrder();
    w.ctx.PUR.SalesmanNo = "S1";
    ASSERT_TRUE(w.save(120, true));
    EXPECT_DOUBLE_EQ(w.vendor().Balance, 120);
    EXPECT_EQ(w.vendor().FinancePresent, 1);
    EXPECT_DOUBLE_EQ(w.total(rules::totals::PurchaseOrders).TOTALDUE, before2 + 120);
    EXPECT_DOUBLE_EQ(w.total(rules::totals::OrderSalesmanNo).TOTALDUE, 120);
    EXPECT_DOUBLE_EQ(w.total(rules::totals::OrderCustomerLName).TOTALDUE, before15) << "no customer last name";
    EXPECT_EQ(w.total(rules::totals::PurchaseOrders).TotalItems, 1);

    // Copied after the first save, so it holds the stored 120. The second save to 150 then moves
    // balance and totals by 30, and the item count stays at 1 because the order was counted
    // already.
    const data::PurOrder atOpen = w.ctx.PUR;
    ASSERT_TRUE(w.save(150, false, atOpen));
    EXPECT_DOUBLE_EQ(w.vendor().Balance, 150) << "+30 only";
    EXPECT_DOUBLE_EQ(w.total(rules::totals::PurchaseOrders).TOTALDUE, before2 + 150);
    EXPECT_EQ(w.total(rules::totals::PurchaseOrders).TotalItems, 1);
    std::vector<data::VenFin> rows;
    files::readRange<data::VenFin>(w.db.connection(), data::VenFin::POrderNo_Key.get(),
                                   {files::Value(std::int64_t(w.ctx.PUR.POrderNo))}, rows);
    ASSERT_EQ(rows.size(), 1u) << "one charge, brought up to date";
    EXPECT_DOUBLE_EQ(rows[0].AmountDue, 150);
    // Month and Year are derived from the charge's day number, 81000.
    EXPECT_EQ(rows[0].Month, picture::month(81000));
    EXPECT_EQ(rows[0].Year, picture::year(81000));

    // A refused save changes nothing.
    const Dump stored = w.snapshot();
    // Makes the write of the charge fail. The order, its running totals and the vendor balance
    // belong to the same save, so none of them may keep the 175.
    w.refuse("VenFin");
    const data::PurOrder open = w.ctx.PUR;
    EXPECT_FALSE(w.save(175, false, open));
    EXPECT_EQ(w.snapshot(), stored);
}

TEST(OrderSave, PaymentsDuringANewOrderReachItsBufferAndItsBalance)
{
    World w;
    w.newOrder();
    w.ctx.PUR.TOTALDUE = 200;
    w.ctx.PUR.AmountOwed = 200;
    // Posts the charge of 200 for an order not yet saved, so the payment has something to stand
    // against. The save afterwards must find this charge and reuse it: the two rows expected below
    // are the charge and the payment, and the balance is 200 - 80 = 120.
    ASSERT_TRUE(rules::PurchaseOrderSave(w.ctx).paymentStep(w.ctx.PUR));
    w.pay(80);
    EXPECT_DOUBLE_EQ(w.ctx.PUR.AmountPaid, 80) << "the payment's order fields are in the caller's buffer";
    EXPECT_EQ(w.ctx.PUR.Vendor.str(), "ACME") << "and nothing else of it changed";
    ASSERT_TRUE(w.save(200, true));
    EXPECT_DOUBLE_EQ(w.vendor().Balance, 120);
    std::vector<data::VenFin> rows;
    files::readRange<data::VenFin>(w.db.connection(), data::VenFin::POrderNo_Key.get(),
                                   {files::Value(std::int64_t(w.ctx.PUR.POrderNo))}, rows);
    EXPECT_EQ(rows.size(), 2u) << "the save wrote no second charge";
}

TEST(OrderLines, CountersOnOrderTakenOffByOneRule)
{
    World w;
    w.newOrder();
    w.line(1, "BOLT", 4);
    // The line alone has already put its 4 on order, before any save of the order.
    data::Stock bolt = w.storedItem("BOLT");
    EXPECT_DOUBLE_EQ(bolt.BackOrderAmount, 4);
    EXPECT_DOUBLE_EQ(bolt.AmountBackOrdered, 0) << "no customer waits";
    EXPECT_EQ(bolt.BackOrdered, 1);

    // 4 -> 6 moves on order by the difference.
    data::PurDescription changed = w.ctx.PUD;
    changed.QUANTITY = 6;
    // The old line and the new one are both passed, since the counter moves by 6 - 4 = 2 and not
    // by the new quantity.
    ASSERT_TRUE(rules::changeOnOrder(w.ctx, w.ctx.PUD, changed));
    EXPECT_DOUBLE_EQ(w.storedItem("BOLT").BackOrderAmount, 6);
    // Another item: the old one comes off order, the new one goes on.
    data::PurDescription moved = changed;
    moved.StockNo = "NUT";
    moved.PARTNO = "P-NUT";
    ASSERT_TRUE(rules::changeOnOrder(w.ctx, changed, moved));
    bolt = w.storedItem("BOLT");
    // 6 - 6 leaves nothing on order, so the flag, the date and the order number must be cleared
    // along with the amount.
    EXPECT_DOUBLE_EQ(bolt.BackOrderAmount, 0);
    EXPECT_EQ(bolt.BackOrdered, 0);
    EXPECT_EQ(bolt.BackOrderDate, 0);
    EXPECT_EQ(bolt.POrderNo, 0);
    // NUT had 4 on order, and the moved line brings 6. The same 6 is taken from the 5 that
    // customers wait for, which stops at 0 instead of going to -1.
    EXPECT_DOUBLE_EQ(w.storedItem("NUT").BackOrderAmount, 10);
    EXPECT_DOUBLE_EQ(w.storedItem("NUT").AmountBackOrdered, 0) << "the customers' wait, never below 0";

    // Taking off more than is on order stops at 0; found by stock number, not part number.
    data::PurDescription renamed = moved;
    renamed.PARTNO = "another part";
    // 19 is more than the 10 on order, so a plain subtraction would leave -9.
    renamed.QUANTITY = 19;
    ASSERT_TRUE(rules::dropOrderedLine(w.ctx, renamed));
    const data::Stock nut = w.storedItem("NUT");
    EXPECT_DOUBLE_EQ(nut.BackOrderAmount, 0);
    EXPECT_EQ(nut.BackOrdered, 0);
}

TEST(OrderLines, AnItemAddedFromALineIsOnOrderOnly)
{
    World w;
    w.newOrder();
    // Starts from a blank line record, so nothing from an earlier line reaches the new item.
    data::PurDescription::table().clear(w.ctx.PUD);
    w.ctx.PUD.PurOrderNo = w.ctx.PUR.POrderNo;
    w.ctx.PUD.StockNo = "WASHER";
    w.ctx.PUD.PARTNO = "P-W";
    w.ctx.PUD.QUANTITY = 5;
    w.ctx.PUD.Date = 81000;
    // Creates the stock record from the line and marks the line as NEWITEM in the caller's buffer.
    // The ordered 5 counts as on order and not as in stock, because nothing has arrived.
    ASSERT_TRUE(rules::addOrderedItem(w.ctx, w.ctx.PUD, w.ctx.PUR));
    EXPECT_EQ(w.ctx.PUD.NEWITEM, 1);
    const data::Stock washer = w.storedItem("WASHER");
    EXPECT_DOUBLE_EQ(washer.AmountInStock, 0);
    EXPECT_DOUBLE_EQ(washer.BackOrderAmount, 5);
}

// The order trades at the vendor's rate; a rate never set is par, not zero.
TEST(OrderFill, TheVendorsRateAndARateNeverSet)
{
    const data::SetUp set{};
    for (const auto& [stored, taken] : {std::pair{1.25, 1.25}, std::pair{0.0, 1.0}}) {
        SCOPED_TRACE(stored);
        data::Vendor vendor{};
        vendor.CurrencyRate = stored;
        data::PurOrder order{};
        rules::fillOrderFromVendor(order, vendor, set, false);
        EXPECT_DOUBLE_EQ(order.CURRENCYRATE, taken);
    }
}

TEST(OrderCancel, ANewOrderLeavesEveryTableAsBefore)
{
    World w;
    w.newOrder();
    // Taken after newOrder, so the reserved order row is part of the starting state, and the
    // comparison shows what the lines, the charge and the payment left behind.
    const Dump reserved = testing_support::dump(w.db.connection(), false);
    w.line(1, "BOLT", 3);
    w.line(2, "PIN", 1);
    w.ctx.PUR.TOTALDUE = 50;
    w.ctx.PUR.AmountOwed = 50;
    ASSERT_TRUE(rules::PurchaseOrderSave(w.ctx).paymentStep(w.ctx.PUR));
    w.pay(20);
    // The charge of 50 less the payment of 20. The cancel has to take back both, or the vendor
    // would keep a balance for an order that never was.
    EXPECT_DOUBLE_EQ(w.vendor().Balance, 30);
    rules::Unpost how;
    how.kind = rules::Unpost::Kind::Cancel;
    how.keptDate = 80000;
    ASSERT_TRUE(rules::unpostOrder(w.ctx, w.ctx.PUR, how));
    const Dump after = testing_support::dump(w.db.connection(), false);
    // The order's own draft is given back by the form afterwards; the items
    // keep the mark that a vendor was asked for them.
    EXPECT_EQ(testing_support::changed(reserved, after), (std::set<std::string>{"PurOrder", "Stock"}));
    // The Stock table as a whole does differ, so the counters are checked field by field. PIN's
    // wait went from 5 to 4 with its line and must be back at 5.
    w.expectCountersAsSeeded();
}

TEST(OrderCancel, ADeadStationsNewOrderIsUndoneByTheNext)
{
    World w;
    // Taken before newOrder, unlike in the test above, so the order row itself must be gone as
    // well after the cancel.
    const Dump before = testing_support::dump(w.db.connection(), false);
    w.newOrder();
    w.line(1, "BOLT", 3);
    w.line(2, "PIN", 1);
    const std::int64_t id = w.ctx.PUR._id;
    // A second context with its own buffers plays the next station. It knows the abandoned order
    // just by its id, so the undo has to work from what is stored.
    data::Context next(w.tw.world());
    for (files::FileManager* f : {&next.Access.PurOrder, &next.Access.PurDescription, &next.Access.Stock})
        EXPECT_EQ(f->open(), Level::Benign);
    EXPECT_TRUE(rules::cancelDraft(next, rules::purchaseOrderKind(), id));
    EXPECT_EQ(testing_support::changed(before, testing_support::dump(w.db.connection(), false)),
              std::set<std::string>{"Stock"});
    w.expectCountersAsSeeded();
}

// ---------------------------------------------------------------------------
// Receiving

// The receipt rows of an order, in record-number order.
std::vector<data::Ststrend> receipts(World& w, files::Int32 orderNo)
{
    std::vector<data::Ststrend> rows;
    EXPECT_EQ(files::readRange<data::Ststrend>(w.db.connection(), data::Ststrend::PurOrderNo_Key.get(),
                                               {files::Value(std::int64_t(orderNo))}, rows),
              files::Status::Ok);
    // Sorted by record number because the tests pick rows by position, with rows[0] expected to be
    // the first line's receipt.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.RECORDNO < b.RECORDNO; });
    return rows;
}

// Record numbers are how postReceipts is told which rows are tagged.
std::vector<files::Int32> numbersOf(const std::vector<data::Ststrend>& rows)
{
    std::vector<files::Int32> out;
    for (const data::Ststrend& r : rows)
        out.push_back(r.RECORDNO);
    return out;
}

// A saved order of two lines: BOLT 4, PIN 2, each at its cost.
files::Int32 savedOrder(World& w)
{
    // On return ctx.PUR holds this order, which pay() relies on. The total of 60 is set by the
    // save helper and does not come from the lines.
    w.newOrder();
    w.line(1, "BOLT", 4);
    w.line(2, "PIN", 2);
    EXPECT_TRUE(w.save(60, true));
    return w.ctx.PUR.POrderNo;
}

// onHand, cost and onOrder are the item before posting, received and receiptCost are entered on
// the receipt row, and the after fields are the item once posted. afterDue is what the row itself
// still expects.
struct ReceiptCase {
    const char* name;
    bool average;
    double onHand, cost, onOrder;
    double received, receiptCost;
    double afterOnHand, afterCost, afterOnOrder;
    double afterDue;
};

// With averaging, 10 at 2 and 10 at 4 give (20 + 40) / 20 = 3; without it the receipt's cost of 4
// replaces the old one. A cost of 0 is ignored when replacing but does enter the average: (20 + 0)
// / 20 = 1. When -5 on hand plus 5 received makes 0, there is no quantity to divide by, so the
// receipt's cost is taken.
TEST(Receiving, StockCostAndOnOrderByTheCompanysCosting)
{
    const ReceiptCase cases[] = {
        {"averaged", true, 10, 2, 10, 10, 4, 20, 3, 0, 0},
        {"replaced", false, 10, 2, 10, 10, 4, 20, 4, 0, 0},
        {"a cost of 0 is no cost", false, 10, 2, 10, 10, 0, 20, 2, 0, 0},
        {"a cost of 0 pulls the average down", true, 10, 2, 10, 10, 0, 20, 1, 0, 0},
        {"nothing came", false, 10, 2, 10, 0, 4, 10, 4, 10, 10},
        {"more than was on order", false, 10, 2, 4, 10, 4, 20, 4, 0, 0},
        {"nothing left on hand to average with", true, -5, 2, 10, 5, 4, 0, 4, 5, 5},
    };
    for (const ReceiptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so no stock or order carries over from the case before.
        World w;
        w.db.STO = w.storedItem("BOLT");
        w.db.STO.AmountInStock = c.onHand;
        w.db.STO.Cost = c.cost;
        ASSERT_EQ(w.db.Access.Stock.tryUpdate(), Level::Benign);
        w.newOrder();
        w.line(1, "BOLT", 10);
        ASSERT_TRUE(w.save(20, true));
        // What else stood on order for the item.
        w.db.STO = w.storedItem("BOLT");
        // Overrides the 10 that the line put on order. With 4 on order and 10 received the counter
        // must stop at 0, while the receipt row still counts its own due from the line's 10.
        w.db.STO.BackOrderAmount = c.onOrder;
        ASSERT_EQ(w.db.Access.Stock.tryUpdate(), Level::Benign);
        ASSERT_TRUE(rules::addReceiptRows(w.ctx, w.ctx.PUR.POrderNo));
        std::vector<data::Ststrend> rows = receipts(w, w.ctx.PUR.POrderNo);
        ASSERT_EQ(rows.size(), 1u);
        w.db.STS = rows[0];
        w.db.STS.AMOUNTRECEIVED = c.received;
        w.db.STS.COST = c.receiptCost;
        ASSERT_EQ(w.db.Access.Ststrend.tryUpdate(), Level::Benign);

        w.ctx.SET.USEAVERAGECOST = c.average;
        const rules::ReceiptPosting r = rules::postReceipts(w.ctx, w.ctx.PUR.POrderNo, numbersOf(rows));
        ASSERT_TRUE(r.result);
        // A row counts as posted even when nothing came: that case leaves stock at 10 and the due
        // at 10, yet still takes the new cost and the mark.
        EXPECT_EQ(r.posted, 1);
        const data::Stock bolt = w.storedItem("BOLT");
        EXPECT_DOUBLE_EQ(bolt.AmountInStock, c.afterOnHand);
        EXPECT_DOUBLE_EQ(bolt.Cost, c.afterCost);
        EXPECT_DOUBLE_EQ(bolt.BackOrderAmount, c.afterOnOrder);
        EXPECT_EQ(bolt.BackOrdered, c.afterOnOrder > 0);
        EXPECT_EQ(bolt.POrderNo, c.afterOnOrder > 0 ? w.ctx.PUR.POrderNo : 0) << "cleared once none stays on order";
        EXPECT_DOUBLE_EQ(bolt.AmountBackOrdered, 0) << "the customers' wait is not the receipt's";
        const data::Ststrend row = receipts(w, w.ctx.PUR.POrderNo)[0];
        EXPECT_EQ(row.UPDATED.str(), "U");
        // No date was entered on the row, so posting fills in today's.
        EXPECT_EQ(row.DateReceived, w.ctx.world().today());
        EXPECT_DOUBLE_EQ(row.AMOUNTDUE, c.afterDue);
    }
}

TEST(Receiving, RowsForEachLineOnceAndOnlyTheOrdersTaggedRowsPost)
{
    World w;
    const files::Int32 first = savedOrder(w);
    const files::Int32 other = savedOrder(w);
    int added = 0;
    ASSERT_TRUE(rules::addReceiptRows(w.ctx, first, &added));
    EXPECT_EQ(added, 2);
    // The count is set afresh by each call and not added to, so it drops from 2 to 0 here.
    ASSERT_TRUE(rules::addReceiptRows(w.ctx, first, &added));
    EXPECT_EQ(added, 0) << "every line has its row";
    const std::vector<data::Ststrend> rows = receipts(w, first);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ItemNo_, 1);
    EXPECT_EQ(rows[0].STOCKNO.str(), "BOLT");
    EXPECT_DOUBLE_EQ(rows[0].AMOUNTDUE, 4);
    // A new row starts out as received in full, so a complete delivery can be posted without
    // entering quantities.
    EXPECT_DOUBLE_EQ(rows[0].AMOUNTRECEIVED, 4);
    EXPECT_EQ(rows[1].ItemNo_, 2);
    ASSERT_TRUE(rules::addReceiptRows(w.ctx, other));
    const std::vector<data::Ststrend> others = receipts(w, other);

    // Nothing tagged changes nothing.
    const Dump before = w.snapshot();
    EXPECT_EQ(rules::postReceipts(w.ctx, first, {}).posted, 0);
    EXPECT_EQ(w.snapshot(), before);

    // BOLT of this order and BOLT of the other tagged: only this order's reaches stock.
    const double boltOnOrder = w.storedItem("BOLT").BackOrderAmount;
    // The second record number belongs to the other order and is passed over without an error.
    // BOLT had 4 on order from each order, so 8 drops to 4 and stock rises from 7 to 11.
    const rules::ReceiptPosting r = rules::postReceipts(w.ctx, first, {rows[0].RECORDNO, others[0].RECORDNO});
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.posted, 1);
    EXPECT_EQ(testing_support::changed(before, w.snapshot()),
              (std::set<std::string>{"Ststrend", "Stock", "PurOrder"}));
    EXPECT_DOUBLE_EQ(w.storedItem("BOLT").AmountInStock, 11);
    EXPECT_DOUBLE_EQ(w.storedItem("BOLT").BackOrderAmount, boltOnOrder - 4);
    EXPECT_TRUE(receipts(w, other)[0].UPDATED.empty());
    EXPECT_EQ(r.received, w.ctx.world().today());
    EXPECT_EQ(w.ctx.PUR.DateRecveived, w.ctx.world().today()) << "the order in the caller's buffer";

    // A refused write changes nothing at all.
    const Dump posted = w.snapshot();
    // The item's write fails, so the receipt row and the order's received date must stay as they
    // were too. Otherwise a row could be marked as posted with its goods missing from stock.
    w.refuse("Stock");
    EXPECT_FALSE(rules::postReceipts(w.ctx, first, {rows[1].RECORDNO}).result);
    EXPECT_EQ(w.snapshot(), posted);
}

TEST(Receiving, ARedeliveryPostsWhatCameAndAMissingItemIsNamed)
{
    World w;
    w.newOrder();
    w.line(1, "BOLT", 4);
    w.line(2, "GONE", 3);
    ASSERT_TRUE(w.save(30, true));
    const files::Int32 no = w.ctx.PUR.POrderNo;
    ASSERT_TRUE(rules::addReceiptRows(w.ctx, no));
    std::vector<data::Ststrend> rows = receipts(w, no);
    ASSERT_EQ(rows.size(), 2u);

    // 3 of 4 came on the first day, dated by the operator.
    w.db.STS = rows[0];
    w.db.STS.AMOUNTRECEIVED = 3;
    w.db.STS.DateReceived = 81002;
    ASSERT_EQ(w.db.Access.Ststrend.tryUpdate(), Level::Benign);
    // Both rows are tagged. An item without a stock record does not fail the posting: BOLT goes
    // through, and GONE is reported by name for the caller to show.
    rules::ReceiptPosting r = rules::postReceipts(w.ctx, no, numbersOf(rows));
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.posted, 1);
    EXPECT_EQ(r.missing, std::vector<std::string>{"GONE"});
    EXPECT_TRUE(receipts(w, no)[1].UPDATED.empty()) << "the row without an item stays unposted";
    EXPECT_DOUBLE_EQ(w.storedItem("BOLT").AmountInStock, 10);
    EXPECT_DOUBLE_EQ(w.storedItem("BOLT").BackOrderAmount, 1);
    EXPECT_EQ(w.storedItem("BOLT").BackOrderDate, 81000) << "still on order: its date stays";
    EXPECT_DOUBLE_EQ(receipts(w, no)[0].AMOUNTDUE, 1);
    EXPECT_EQ(r.received, 81002);

    // The last one later: the posted row posts its new quantity.
    w.db.STS = receipts(w, no)[0];
    // AMOUNTRECEIVED holds what came this time and not a running total: stock goes from 10 to 11
    // and the due from 1 to 0.
    w.db.STS.AMOUNTRECEIVED = 1;
    w.db.STS.DateReceived = 81009;
    ASSERT_EQ(w.db.Access.Ststrend.tryUpdate(), Level::Benign);
    r = rules::postReceipts(w.ctx, no, {rows[0].RECORDNO});
    ASSERT_TRUE(r.result);
    EXPECT_DOUBLE_EQ(w.storedItem("BOLT").AmountInStock, 11);
    EXPECT_DOUBLE_EQ(w.storedItem("BOLT").BackOrderAmount, 0);
    EXPECT_EQ(w.storedItem("BOLT").BackOrdered, 0);
    EXPECT_EQ(w.ctx.PUR.DateRecveived, 81009) << "the latest posted row's date";

    // Received in full: tagged again, it posts nothing.
    const Dump full = w.snapshot();
    EXPECT_EQ(rules::postReceipts(w.ctx, no, {rows[0].RECORDNO}).posted, 0);
    EXPECT_EQ(w.snapshot(), full);
}

// ---------------------------------------------------------------------------
// Void and delete

TEST(OrderVoid, WhatReceiptsDidNotPostComesOffOrderAndThePaymentsStay)
{
    World w;
    const double before2 = w.total(rules::totals::PurchaseOrders).TOTALDUE;
    const files::Int32 no = savedOrder(w);
    w.pay(20);
    EXPECT_DOUBLE_EQ(w.vendor().Balance, 40);
    ASSERT_TRUE(rules::addReceiptRows(w.ctx, no));
    std::vector<data::Ststrend> rows = receipts(w, no);
    w.db.STS = rows[0];
    w.db.STS.AMOUNTRECEIVED = 3; // 3 of BOLT's 4
    ASSERT_EQ(w.db.Access.Ststrend.tryUpdate(), Level::Benign);
    // Only BOLT's row is posted. PIN's receipt stays open, so the void has one row to keep and one
    // to remove.
    ASSERT_TRUE(rules::postReceipts(w.ctx, no, {rows[0].RECORDNO}).result);
    EXPECT_DOUBLE_EQ(w.storedItem("BOLT").BackOrderAmount, 1);

    w.db.PUR = data::PurOrder{};
    w.db.PUR.POrderNo = no;
    ASSERT_EQ(w.db.Access.PurOrder.tryFetch(data::PurOrder::POrderNo_Key), Level::Benign);
    // The sales id is stored on the order first, because the void is expected to copy it into
    // VOIDSALESMAN.
    w.db.PUR.SalesmanNo = "S1";
    ASSERT_EQ(w.db.Access.PurOrder.tryUpdate(), Level::Benign);
    data::PurOrder order = w.ctx.PUR;
    rules::Unpost how;
    how.kind = rules::Unpost::Kind::Void;
    how.today = 81005;
    ASSERT_TRUE(rules::unpostOrder(w.ctx, order, how));

    w.db.PUR = data::PurOrder{};
    w.db.PUR.POrderNo = no;
    ASSERT_EQ(w.db.Access.PurOrder.tryFetch(data::PurOrder::POrderNo_Key), Level::Benign);
    EXPECT_EQ(w.db.PUR.VoidPurchaseOrder, 1) << "the mark is stored";
    EXPECT_EQ(w.db.PUR.VOIDDATE, 81005);
    EXPECT_EQ(w.db.PUR.VOIDSALESMAN.str(), "S1") << "the order's own sales id";
    const data::Stock bolt = w.storedItem("BOLT");
    EXPECT_DOUBLE_EQ(bolt.BackOrderAmount, 0) << "the one not received";
    EXPECT_DOUBLE_EQ(bolt.AmountInStock, 10) << "what came stays";
    EXPECT_EQ(bolt.BackOrdered, 0);
    const data::Stock pin = w.storedItem("PIN");
    EXPECT_DOUBLE_EQ(pin.BackOrderAmount, 0);
    // PIN's line of 2 had lowered the wait from 5 to 3, and the void adds the 2 back.
    EXPECT_DOUBLE_EQ(pin.AmountBackOrdered, 5) << "the customers' wait given back";
    EXPECT_EQ(receipts(w, no).size(), 1u) << "the posted receipt stays, the open one goes";
    std::vector<data::VenFin> money;
    files::readRange<data::VenFin>(w.db.connection(), data::VenFin::POrderNo_Key.get(),
                                   {files::Value(std::int64_t(no))}, money);
    ASSERT_EQ(money.size(), 1u);
    EXPECT_EQ(money[0].CheckPurchaseOrder, 0) << "the payment stays, the charge goes";
    // The balance was 60 - 20 = 40. Removing the charge of 60 and keeping the payment leaves -20,
    // the money the vendor now holds.
    EXPECT_DOUBLE_EQ(w.vendor().Balance, -20);
    EXPECT_DOUBLE_EQ(w.total(rules::totals::PurchaseOrders).TOTALDUE, before2);
    // Voiding takes the amounts out of the running totals but leaves the count; the delete below
    // is what lowers it to 0.
    EXPECT_EQ(w.total(rules::totals::PurchaseOrders).TotalItems, 1) << "a void order is still counted";

    // Deleting the void order takes its lines and its count, and nothing off order twice.
    const Dump voided = w.snapshot();
    how.kind = rules::Unpost::Kind::Delete;
    // The void has already taken the open quantities off order and given the wait back, so the
    // delete must leave Stock exactly as the void left it.
    how.returnStock = false;
    order = w.db.PUR;
    ASSERT_TRUE(rules::unpostOrder(w.ctx, order, how));
    EXPECT_EQ(w.total(rules::totals::PurchaseOrders).TotalItems, 0);
    EXPECT_EQ(w.snapshot().at("PurDescription").size(), 0u);
    EXPECT_EQ(w.snapshot().at("Stock"), voided.at("Stock"));
}

} // namespace
