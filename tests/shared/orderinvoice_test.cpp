// The customer's invoice a drop-shipment order makes at its first save:
// priced at the customer's level, taxed by the company's system, saved with
// the order or not at all, asked about the credit limit before anything is
// written, and undone by the invoice's own inverse.

#include "data/rules/CustomerBalance.h"
#include "data/rules/DocumentKind.h"
#include "data/rules/InvoiceRemoval.h"
#include "data/rules/OrderInvoice.h"
#include "data/rules/PurchaseOrders.h"
#include "data/rules/Unpost.h"
#include "tests/shared/OrderWorld.h"

#include <gtest/gtest.h>

namespace {

using files::Level;
using testing_support::Dump;
namespace totals = rules::totals;

// What a test says of a stock item. Left out, level3 gives the third price no label, so a customer
// whose level is "Dealer" finds no match and pays the retail price.
struct Item {
    const char* stockNo;
    double inStock;
    double retail; // STO:Retail; Retail2..6 are 2x..6x it
    const char* level3 = "";
    double weight = 0;
};

// Two sets of record buffers are in play: the rules work on those of ctx, while db seeds records
// and reads them back, so a check does not disturb the order being edited in ctx.PUR.
struct World : testing_support::OrderWorld {
    World() { ctx.SET.DisplayTaxType = ""; }
    // A limit of 0 means no limit is set, and the credit left is then stored as 0 without being
    // worked out. With a balance of 50 and a limit of 100, 50 are left. The record stays in
    // db.CUS, where a test can change it and update it.
    void customer(double balance = 0, double limit = 0)
    {
        db.CUS = data::Customer{};
        db.CUS.CustomerNo = "C1";
        db.CUS.LName = "Smith";
        db.CUS.FName = "Ann";
        db.CUS.DefaultPriceLabel = "Dealer";
        db.CUS.Balance = balance;
        db.CUS.CreditLimit = limit;
        db.CUS.CreditLeft = limit != 0 ? rules::creditLeft(limit, balance) : 0.0;
        ASSERT_EQ(db.Access.Customer.insert(), Level::Benign);
    }
    // Price level n is n times the retail price, so the price on a line tells which level was
    // picked: for a retail price of 10, a price of 30 can come only from the third. The cost is
    // half the retail price.
    void item(const Item& i)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = i.stockNo;
        db.STO.PartNo = std::string("P-") + i.stockNo;
        db.STO.AmountInStock = i.inStock;
        db.STO.Cost = i.retail / 2;
        db.STO.Retail = i.retail;
        db.STO.Retail2 = 2 * i.retail;
        db.STO.Retail3 = 3 * i.retail;
        db.STO.Retail4 = 4 * i.retail;
        db.STO.Retail5 = 5 * i.retail;
        db.STO.Retail6 = 6 * i.retail;
        db.STO.Price1 = "List";
        db.STO.Price3 = i.level3;
        db.STO.Weight = i.weight;
        ASSERT_EQ(db.Access.Stock.insert(), Level::Benign);
    }
    // A new drop-shipment order for C1.
    void dropShipment()
    {
        // Has to come first: the fields below are filled into the order it starts in ctx.PUR.
        newOrder();
        ctx.PUR.CustomerNo = "C1";
        ctx.PUR.CustomerLName = "Smith";
        ctx.PUR.SalesmanNo = "S1";
        ctx.PUR.SName = "Ann Smith";
        ctx.PUR.SCity = "Leeds";
    }
    // A line of the customer's, taxable both ways unless told.
    void customerLine(files::Int32 itemNo, const char* stockNo, double quantity)
    {
        // The function given to line() fills in the fields particular to these tests. It reads
        // StockNo, which line() must have set by then.
        line(itemNo, stockNo, quantity, [](data::PurDescription& d) {
            d.CUSTOMERNO = "C1";
            d.DESCRIPTION = std::string("about ") + d.StockNo.str();
            d.TAXABLE = 1;
            d.GSTTAXABLE = 1;
        });
    }
    // Works from the order in ctx.PUR as it stands, so the order and its lines have to be there
    // before the call.
    rules::OrderInvoice draft()
    {
        rules::OrderInvoice d;
        EXPECT_EQ(rules::draftOrderInvoice(ctx, ctx.PUR, d), files::Status::Ok);
        return d;
    }
    // A null invoice saves the order without a link. For a change, insert is false and atOpen is
    // the order as it was stored before, against which the totals are moved by the difference.
    files::PostResult save(double total, const rules::OrderInvoice* invoice, bool insert = true,
                           const data::PurOrder& atOpen = {})
    {
        ctx.PUR.TOTALDUE = total;
        ctx.PUR.COST = total;
        ctx.PUR.AmountOwed = total;
        rules::OrderEdit edit;
        edit.insert = insert;
        edit.atOpen = atOpen;
        return rules::PurchaseOrderSave(ctx).save(edit, {}, invoice);
    }
    // Reads all lines that carry the number through the invoice number key. An unknown number
    // gives an empty list.
    std::vector<data::Description> invoiceLines(files::Int32 no)
    {
        std::vector<data::Description> out;
        files::readRange<data::Description>(db.connection(), data::Description::InvoiceNo_Key.get(),
                                            {files::Value(std::int64_t(no))}, out);
        return out;
    }
    // Reads into db's buffer and returns a copy, so the order in ctx.PUR stays as the save left
    // it.
    data::PurOrder storedOrder(files::Int32 no)
    {
        db.PUR = data::PurOrder{};
        db.PUR.POrderNo = no;
        EXPECT_EQ(db.Access.PurOrder.tryFetch(data::PurOrder::POrderNo_Key), Level::Benign);
        return db.PUR;
    }
};

TEST(OrderInvoice, AnOrderBecomesTheCustomersInvoiceAndItsInverseTakesItBack)
{
    World w;
    w.customer();
    // 7 in stock at a retail price of 10, with "Dealer" as the label of the third price and a
    // weight of 0.5 each.
    w.item({"BOLT", 7, 10, "Dealer", 0.5});
    w.item({"NUT", 1, 2});
    // Selling beyond stock is prohibited, yet the vendor ships: nothing is refused or back-ordered.
    w.ctx.SET.PROHIBITESELLING = 1;
    w.dropShipment();
    w.customerLine(1, "BOLT", 2);
    w.customerLine(2, "NUT", 3);
    // No stock record exists for GONE. The draft names it with its line number and leaves it off
    // the invoice instead of failing.
    w.customerLine(3, "GONE", 1);
    const Dump seeded = w.snapshot();
    const data::TotalInv invoicesBefore = w.total(totals::Invoices);
    const data::TotalInv linkedBefore = w.total(totals::OrdersWithInvoice);

    const rules::OrderInvoice draft = w.draft();
    EXPECT_EQ(w.snapshot(), seeded) << "the draft writes nothing";
    EXPECT_EQ(draft.missing, std::vector<std::string>{"3: GONE"});
    ASSERT_EQ(draft.lines.size(), 2u);
    const data::Description& bolt = draft.lines[0];
    EXPECT_DOUBLE_EQ(bolt.PRICE, 30) << "the customer's level is the item's third label";
    EXPECT_EQ((std::vector<double>{bolt.PRICE1, bolt.PRICE2, bolt.PRICE3, bolt.PRICE4, bolt.PRICE5, bolt.PRICE6}),
              (std::vector<double>{10, 20, 30, 40, 50, 60}));
    // The weight is that of the whole line: 2 pieces of 0.5.
    EXPECT_DOUBLE_EQ(bolt.WEIGHT, 1);
    EXPECT_DOUBLE_EQ(draft.lines[1].PRICE, 2) << "no label of NUT matches: its retail price";
    EXPECT_EQ(draft.inv.TOTALITEMS, 2) << "the lines it has, not the order's three";
    // 2 bolts at 30 and 3 nuts at 2 make 66. The cost in the next check is 2 times 5 plus 3 times
    // 1, which is 13.
    EXPECT_DOUBLE_EQ(draft.inv.RETAIL, 66);
    EXPECT_DOUBLE_EQ(draft.inv.COST, 13);
    EXPECT_DOUBLE_EQ(draft.inv.TotalDue, 66);
    // The order number is padded with zeros to eight digits, so order 12 would read 00000012.
    EXPECT_EQ(draft.inv.POnumber.str(), std::string(8 - std::to_string(w.ctx.PUR.POrderNo).size(), '0') +
                                            std::to_string(w.ctx.PUR.POrderNo));
    EXPECT_EQ(draft.inv.SCity.str(), "Leeds") << "shipped where the order ships";

    // The order's own total of 40 differs from the invoice's 66 on purpose, so the totals below
    // show which of the two each category takes.
    ASSERT_TRUE(w.save(40, &draft));
    // The save itself puts the new invoice number into the order's buffer.
    const files::Int32 no = w.ctx.PUR.InvoiceNo;
    ASSERT_NE(no, 0);
    EXPECT_EQ(w.storedOrder(w.ctx.PUR.POrderNo).InvoiceNo, no) << "the order is stored linked";
    const data::Invoice inv = w.stored(no);
    EXPECT_EQ(inv.POORGINAL, 1);
    EXPECT_EQ(inv.CustomerNo.str(), "C1");
    EXPECT_EQ(inv.LName.str(), "Smith");
    EXPECT_EQ(w.invoiceLines(no).size(), 2u);
    EXPECT_DOUBLE_EQ(w.storedItem("BOLT").AmountInStock, 5);
    const data::Stock nut = w.storedItem("NUT");
    // One in stock less three sold gives -2, and nothing is put on back order for the shortage.
    EXPECT_DOUBLE_EQ(nut.AmountInStock, -2);
    EXPECT_DOUBLE_EQ(nut.AmountBackOrdered, 0);
    EXPECT_EQ(nut.SoldCustomerHistory, 1);
    const data::Customer cus = w.storedCustomer("C1");
    EXPECT_DOUBLE_EQ(cus.Balance, 66);
    EXPECT_EQ(cus.FinancePresent, 1);
    std::vector<data::Finance> fin;
    files::readRange<data::Finance>(w.db.connection(), data::Finance::InvoiceNo_Key.get(),
                                    {files::Value(std::int64_t(no))}, fin);
    ASSERT_EQ(fin.size(), 1u);
    EXPECT_DOUBLE_EQ(fin[0].AmountDue, 66);
    EXPECT_EQ(fin[0].CheckInvoice, 1);
    EXPECT_DOUBLE_EQ(w.total(totals::Invoices).TOTALDUE, invoicesBefore.TOTALDUE + 66);
    EXPECT_DOUBLE_EQ(w.total(totals::InvoicePOnumber).TOTALDUE, 66);
    // This category follows the order's amount, 40, and not the 66 of the invoice linked to it.
    EXPECT_DOUBLE_EQ(w.total(totals::OrdersWithInvoice).TOTALDUE, linkedBefore.TOTALDUE + 40);
    EXPECT_EQ(w.total(totals::OrdersWithInvoice).TotalItems, 1);

    // A change of the linked order moves category 22 by the difference.
    const data::PurOrder atOpen = w.storedOrder(w.ctx.PUR.POrderNo);
    // The buffer starts from the stored order so that it carries the link to the invoice. The same
    // record serves as atOpen, and the total then moves by 55 less 40.
    w.ctx.PUR = atOpen;
    ASSERT_TRUE(w.save(55, nullptr, false, atOpen));
    EXPECT_DOUBLE_EQ(w.total(totals::OrdersWithInvoice).TOTALDUE, linkedBefore.TOTALDUE + 55);
    EXPECT_EQ(w.snapshot().at("Invoice").size(), 1u) << "a change makes no second invoice";

    // The void takes the order out of 22 with 2, 15 and 16; the customer's invoice stays.
    rules::Unpost how;
    how.kind = rules::Unpost::Kind::Void;
    how.today = 81005;
    // Read again after the change, so that the void takes back the 55 now stored and not the
    // earlier 40.
    const data::PurOrder linked = w.storedOrder(w.ctx.PUR.POrderNo);
    ASSERT_TRUE(rules::unpostOrder(w.ctx, linked, how));
    EXPECT_DOUBLE_EQ(w.total(totals::OrdersWithInvoice).TOTALDUE, linkedBefore.TOTALDUE);
    EXPECT_EQ(w.total(totals::OrdersWithInvoice).TotalItems, 1) << "a void order is still counted";
    EXPECT_EQ(w.stored(no).VoidInvoice, 0);

    // The invoice's own void gives back what its save took: stock, balance, every amount of its totals.
    ASSERT_TRUE(rules::unpostStored(w.ctx, rules::invoiceKind(), no,
                                    rules::Unpost{.kind = rules::Unpost::Kind::Void, .today = 81006}));
    EXPECT_DOUBLE_EQ(w.storedItem("BOLT").AmountInStock, 7);
    EXPECT_DOUBLE_EQ(w.storedItem("NUT").AmountInStock, 1);
    EXPECT_DOUBLE_EQ(w.storedItem("NUT").AmountBackOrdered, 0);
    EXPECT_DOUBLE_EQ(w.storedCustomer("C1").Balance, 0);
    // Compares the amounts and leaves TotalItems out, since a void takes back the money but may
    // leave the document counted, as seen with the order above.
    auto amounts = [](const data::TotalInv& t) {
        return std::vector<double>{t.COST, t.RETAIL, t.DISCOUNT, t.COD, t.SHIPPING, t.TAX, t.GST, t.TOTALDUE};
    };
    EXPECT_EQ(amounts(w.total(totals::Invoices)), amounts(invoicesBefore)) << "totals 1 as before";
}

// One tax system with the customer's exemptions, the price of a single piece, and the figures
// expected on the line and as the amount due.
struct TaxCase {
    const char* name;
    const char* system;
    bool longDistance, noPst, noGst;
    double price, tax, gst, county, amount, withTax, due;
};

TEST(OrderInvoice, TaxesByTheCompanysSystemWithShippingOutsideTheTotal)
{
    // In the first case GST is 5% of 100, which is 5, and PST is 7% of 105, which is 7.35, making
    // 112.35. Australia's 10% stands in the tax column and is already part of the amount, 110. The
    // US line adds 7 for the state and 1 for the county.
    const TaxCase cases[] = {
        {"GST/PST long distance: PST on the price and its GST", "Canadian (GST/PST)", true, false, false, 100, 7.35,
         5, 0, 100, 112.35, 112.35},
        {"GST/PST without PST", "Canadian (GST/PST)", false, true, false, 100, 0, 5, 0, 100, 105, 105},
        {"Australia owes the retail figure with its tax", "Australia (GST)", false, false, false, 100, 10, 0, 0,
         110, 110, 110},
        {"US state and county", "United States (TAX)", false, false, false, 100, 7, 0, 1, 100, 108, 108},
        {"VAT, the customer free of GST", "European (VAT)", false, false, true, 100, 0, 0, 0, 100, 100, 100},
    };
    for (const TaxCase& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.ctx.SET.DisplayTaxType = c.system;
        w.ctx.SET.GST = 0.05;
        w.ctx.SET.CUSTOMERTAXRATE = std::string(c.system) == "Australia (GST)" ? 0.1 : 0.07;
        w.ctx.SET.CUSTOMERCOUNTYTAXRATE = 0.01;
        // Recorded on the invoice but kept out of the amount due: the first case owes 112.35 and
        // not 121.35.
        w.ctx.SET.SHIPPINGAMOUNT = 9;
        w.customer();
        // customer() left C1 in db.CUS, so the exemptions can be set there and written back before
        // the draft reads them.
        w.db.CUS.LongDistance = c.longDistance;
        w.db.CUS.NoPSTTax = c.noPst;
        w.db.CUS.NoGSTTax = c.noGst;
        ASSERT_EQ(w.db.Access.Customer.tryUpdate(), Level::Benign);
        w.item({"BOLT", 5, c.price});
        w.dropShipment();
        w.customerLine(1, "BOLT", 1);
        const rules::OrderInvoice d = w.draft();
        ASSERT_EQ(d.lines.size(), 1u);
        // The tolerance allows for the rounding of binary fractions in products such as 105 times
        // 0.07.
        EXPECT_NEAR(d.lines[0].TAX, c.tax, 1e-9);
        EXPECT_NEAR(d.lines[0].GST, c.gst, 1e-9);
        EXPECT_NEAR(d.lines[0].COUNTYTAX, c.county, 1e-9);
        EXPECT_NEAR(d.lines[0].AMOUNT, c.amount, 1e-9);
        EXPECT_NEAR(d.lines[0].AMOUNTWITHTAX, c.withTax, 1e-9);
        EXPECT_DOUBLE_EQ(d.inv.SHIPPING, 9);
        EXPECT_DOUBLE_EQ(d.inv.TotalDue, c.due);
        EXPECT_DOUBLE_EQ(d.inv.AmountOwed, c.due);
    }
}

TEST(OrderInvoice, TheCreditLimitIsKnownBeforeAnythingIsWritten)
{
    // 50.00 of a 100.00 limit left, and an invoice of 80.00.
    auto order = [](World& w, double balance) {
        w.customer(balance, 100);
        w.item({"BOLT", 5, 80});
        w.dropShipment();
        w.customerLine(1, "BOLT", 1);
    };
    {
        World w;
        order(w, 50);
        const Dump seeded = w.snapshot();
        // 80 is more than the 50 left. The draft just reports this, and the caller decides whether
        // to pass the invoice to the save.
        EXPECT_TRUE(w.draft().overLimit);
        EXPECT_EQ(w.snapshot(), seeded);
        // Yes cancels the invoice: the order is saved unlinked and nothing of an invoice is written.
        ASSERT_TRUE(w.save(40, nullptr));
        EXPECT_EQ(w.ctx.PUR.InvoiceNo, 0);
        EXPECT_TRUE(w.snapshot().at("Invoice").empty());
        EXPECT_EQ(w.snapshot().at("Stock"), seeded.at("Stock"));
        EXPECT_EQ(w.snapshot().at("Customer"), seeded.at("Customer"));
    }
    {
        // No keeps it: the credit left goes below 0.
        World w;
        order(w, 50);
        const rules::OrderInvoice kept = w.draft();
        ASSERT_TRUE(w.save(40, &kept));
        // 50 left less 80 is -30, and the balance grows from 50 to 130. The save does not refuse
        // an invoice over the limit once it is handed one.
        EXPECT_DOUBLE_EQ(w.storedCustomer("C1").CreditLeft, -30);
        EXPECT_DOUBLE_EQ(w.storedCustomer("C1").Balance, 130);
    }
    {
        World w;
        // With nothing owed the whole 100 is left, which covers the 80.
        order(w, 0);
        EXPECT_FALSE(w.draft().overLimit) << "under the limit there is no question";
    }
}

TEST(OrderInvoice, ARefusedSaveLeavesNeitherOrderNorInvoice)
{
    World w;
    w.customer();
    w.item({"BOLT", 5, 10});
    w.dropShipment();
    w.customerLine(1, "BOLT", 2);
    const rules::OrderInvoice d = w.draft();
    // Taken after the order's lines are stored, so the comparison below covers just what the save
    // would write.
    const Dump before = w.snapshot();
    // From here on writing the customer is refused. The invoice has to raise the customer's
    // balance, so the save fails with part of its work done and must undo it all.
    w.refuse("Customer");
    EXPECT_FALSE(w.save(40, &d));
    EXPECT_EQ(w.snapshot(), before);
    EXPECT_EQ(w.ctx.PUR.InvoiceNo, 0) << "the buffer is as it was";
    // A refused save also has to tell of the failure, not just return false.
    EXPECT_GE(w.reported(), 1u);
}

} // namespace
