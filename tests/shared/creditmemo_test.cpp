/*
 * Drives the credit memo rules against a real database: line figures, goods returned to stock, the
 * save, void, delete and cancel, taking over an invoice, copying lines and the document totals.
 * Most tests build a fresh Books, run a rule on the context ctx and read the outcome back through
 * the second context db, so they see what was stored and not what a buffer still holds. The order
 * matters: newMemo() reserves the memo first, lines are then written under its number, and save()
 * completes the record and posts it. Whole-table dumps taken before and after show that nothing
 * else moved. The figure tests need no database and call the calculations directly.
 */
#include "data/rules/CreditMemoPosting.h"
#include "data/rules/DocumentKind.h"
#include "data/rules/InvoiceTotals.h"
#include "data/rules/Unpost.h"
#include "tests/shared/PostingWorld.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using files::Level;

namespace {

using testing_support::changed;
using testing_support::dump;

// A fixed date, later than the 80000 on which the seeded serial numbers were sold.
constexpr files::Int32 Today = 80100;

// The common starting point: customer A owing 100 of a 500 limit, invoice 7 with 200 of 230 paid,
// and the two stock items its lines sold. Expected values in the tests are worked out from these
// numbers, so changing one here means recalculating them there.
struct Books : testing_support::PostingWorld {
    Books()
    {
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and a
        // constructor cannot do that. The void helpers below do use ASSERT, but a failure there
        // leaves only the helper; the constructor carries on.
        for (files::FileManager* f :
             {&db.Access.Customer, &db.Access.Invoice, &db.Access.Finance, &db.Access.TotalInv, &db.Access.Stock,
              &db.Access.Description, &db.Access.Credit, &db.Access.Crscription, &db.Access.SerialNo})
            EXPECT_EQ(f->open(), Level::Benign) << f->table().label();
        // Default settings, so that no restocking fee or tax system applies unless a test switches
        // it on.
        ctx.SET = data::SetUp{};
        customer("A", 100, 500);
        item("S1", 4);
        item("S2", 1, 2);
        serial("S1", "X1", 7);
        serial("S1", "X2", 7);
        db.INV = data::Invoice{};
        db.INV.InvoiceNo = 7;
        db.INV.CustomerNo = "A";
        db.INV.LName = "Hale";
        db.INV.TotalDue = 230;
        db.INV.AmountPaid = 200;
        db.INV.AmountOwed = 30;
        db.INV.SHIPPING = 6;
        db.INV.TAXRATE = 0.07;
        EXPECT_EQ(db.Access.Invoice.insert(), Level::Benign);
        // The three lines cover the cases a take-over has to tell apart: a serial number in its
        // own field, a back-ordered line without one, and a serial number that is found only in
        // the description text.
        invoiceLine(1, "S1", 2, false, "X1");
        invoiceLine(2, "S2", 3, true, "");
        invoiceLine(3, "S1", 1, false, "- See Description -", "Widget Serial #(s): X2.");
    }

    void customer(const char* no, double balance, double limit)
    {
        db.CUS = data::Customer{};
        db.CUS.CustomerNo = no;
        db.CUS.Balance = balance;
        db.CUS.CreditLimit = limit;
        // Kept consistent with the other two: A starts with 500 - 100 = 400 left.
        db.CUS.CreditLeft = limit - balance;
        ASSERT_EQ(db.Access.Customer.insert(), Level::Benign);
    }
    void item(const char* no, double inStock, double backOrdered = 0, bool auction = false)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        db.STO.AmountInStock = inStock;
        db.STO.AmountBackOrdered = backOrdered;
        db.STO.AuctionItem = auction;
        ASSERT_EQ(db.Access.Stock.insert(), Level::Benign);
    }
    void serial(const char* stockNo, const char* no, files::Int32 soldOn)
    {
        db.SEN = data::SerialNo{};
        db.SEN.STOCKNO = stockNo;
        db.SEN.SERIALNO = no;
        // Seeded as sold on the given invoice, so that a test can see a return clear both the
        // invoice number and the sale date.
        db.SEN.INVOICENO = soldOn;
        db.SEN.DATESOLD = 80000;
        ASSERT_EQ(db.Access.SerialNo.insert(), Level::Benign);
    }
    bool serialFree(const char* no)
    {
        // The key fields are set in an emptied record and the rest is fetched, so the three values
        // compared come from the table. The lookup is fixed to item S1, the only one seeded with
        // serial numbers. Free means all three together: counted as 1, on no invoice and with no
        // sale date.
        db.SEN = data::SerialNo{};
        db.SEN.STOCKNO = "S1";
        db.SEN.SERIALNO = no;
        EXPECT_EQ(db.Access.SerialNo.tryFetch(data::SerialNo::StockNo_Key), Level::Benign) << no;
        return db.SEN.Counter == 1 && db.SEN.INVOICENO == 0 && db.SEN.DATESOLD == 0;
    }
    void invoiceLine(files::Int32 itemNo, const char* stockNo, double quantity, bool backOrder, const char* serialNo,
                     const char* description = "")
    {
        db.DEC = data::Description{};
        db.DEC.InvoiceNo = 7;
        db.DEC.ItemNo = itemNo;
        db.DEC.StockNo = stockNo;
        db.DEC.QUANTITY = quantity;
        db.DEC.PRICE = 100;
        db.DEC.AMOUNT = 100 * quantity;
        db.DEC.BackOrder = backOrder;
        db.DEC.SERIALNO = serialNo;
        db.DEC.DESCRIPTION = description;
        ASSERT_EQ(db.Access.Description.insert(), Level::Benign);
    }
    // A new memo as its form reserves it, in ctx.CRE.
    void newMemo(const char* terms = rules::AccountCredit)
    {
        ctx.Access.Credit.open();
        // Clearing comes before the number is reserved, so a second memo in the same Books does
        // not start with the first one's fields. The first memo of a fresh Books gets number 1,
        // which several queries below rely on.
        ctx.Access.Credit.table().clear(ctx.CRE);
        ASSERT_EQ(ctx.Access.Credit.tryPrimeAutoInc(), Level::Benign);
        ctx.CRE.Date = Today;
        ctx.CRE.DISPLAYPAYMENTTERMS = terms;
        ctx.CRE.CustomerNo = "A";
        ctx.CRE.LName = "Hale";
        ctx.CRE.SalesmanNo = "JS";
    }
    // A line as the line form stores it, returned to stock when asked.
    data::Crscription memoLine(const char* stockNo, double quantity, bool returned, bool auction = false)
    {
        data::Crscription crs;
        crs.CreditMemoNo = ctx.CRE.CreditMemoNo;
        crs.STOCKNO = stockNo;
        crs.QUANTITY = quantity;
        crs.PRICE = 10;
        crs.AMOUNT = 10 * quantity;
        crs.AUCTIONITEM = auction;
        crs.DESCRIPTION = "Returned goods";
        if (returned) {
            // The 0 is the quantity this line has already returned, so all of it moves now. This
            // runs before the insert because it marks the line itself (ADDITEMTOSTOCK); stored
            // earlier, the record would lack the mark that a later delete or void goes by.
            EXPECT_TRUE(rules::returnCreditLine(ctx, crs, 0));
        }
        ctx.Access.Crscription.open();
        // The insert writes the context's own buffer, so the line is copied there first and handed
        // back from there, with whatever the insert filled in.
        ctx.CRS = crs;
        EXPECT_EQ(ctx.Access.Crscription.tryInsert(), Level::Benign);
        return ctx.CRS;
    }
    // The save: the record written, then its postings, in one transaction.
    files::PostResult save()
    {
        // The memo is inserted before its postings, and a failure of either is handed to the
        // posting, which undoes both. end() is reached on every path, even when begin() failed,
        // and its result is the one outcome the caller sees.
        files::Posting p(ctx.connection());
        p.writes(ctx.Access.Credit);
        if (p.begin()) {
            if (ctx.Access.Credit.tryInsert() != Level::Benign)
                p.fail(ctx.Access.Credit);
            else
                p.check(rules::postCreditMemo(ctx, "Jo Smith"));
        }
        return p.end();
    }
    data::Credit storedMemo(files::Int32 no)
    {
        db.CRE = data::Credit{};
        db.CRE.CreditMemoNo = no;
        EXPECT_EQ(db.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key), Level::Benign);
        return db.CRE;
    }
    std::int64_t count(const std::string& sql)
    {
        // Takes the first column of the first row, so the statement must be one that yields a row
        // even when nothing matches, as COUNT(*) does.
        files::Statement s = db.connection().prepare(files::Store::Data, sql);
        EXPECT_EQ(s.step(), SQLITE_ROW) << sql;
        return sqlite3_column_int64(s.get(), 0);
    }
    testing_support::Dump tables() { return dump(db.connection(), false); }
};

// One row of the table below: the inputs first, then the figures expected. Rows are filled by
// position, so a field inserted in the middle would shift every value after it.
struct LineCase {
    const char* name;
    const char* taxType;
    double quantity, price, taxRate, gstRate, customerDiscount, lineDiscount;
    bool longDistance = false, labor = false;
    double restockFee = 0;
    bool percentFee = false;
    // expected
    double amount, gst, tax, restocking, total, discountTotal;
};

TEST(CreditMemoLine, FiguresFollowTheTaxSystemDiscountsAndRestocking)
{
    // On 2 x 10 = 20, GST is 5% = 1 and PST 8% = 1.60, giving 22.60. For a long distance customer
    // PST is charged on 21, giving 1.68. A 10% line discount lowers the amount itself to 18. A 5%
    // customer discount displaces the line's 10%: the amount stays 20, the taxes are figured on 19
    // (0.95 and 1.52), and the total is 20 + 0.95 + 1.52 = 22.47.
    const char* gstPst = "Canadian (GST/PST)";
    // A restocking fee of 15 on 200 is 30 as a percentage, leaving 170, or 15 flat, leaving 185.
    // In the Australian row the amount of 110 already contains its tax of 10, and the 10% fee is
    // taken on the 100 before tax: 110 - 10 = 100, with no tax added on top.
    const LineCase cases[] = {
        {"gst and pst", gstPst, 2, 10, 0.08, 0.05, 0, 0, false, false, 0, false, 20, 1, 1.6, 0, 22.6, 0},
        {"pst on gst", gstPst, 2, 10, 0.08, 0.05, 0, 0, true, false, 0, false, 20, 1, 1.68, 0, 22.68, 0},
        {"line discount", gstPst, 2, 10, 0.08, 0.05, 0, 10, false, false, 0, false, 18, 0.9, 1.44, 0, 20.34, 18},
        {"customer discount first", gstPst, 2, 10, 0.08, 0.05, 5, 10, false, false, 0, false, 20, 0.95, 1.52, 0,
         22.47, 19},
        {"percent restocking", "European (VAT)", 1, 200, 0, 0, 0, 0, false, false, 15, true, 200, 0, 0, 30, 170, 0},
        {"flat restocking", "European (VAT)", 1, 200, 0, 0, 0, 0, false, false, 15, false, 200, 0, 0, 15, 185, 0},
        {"australian prices hold their tax", "Australia (GST)", 1, 100, 0.10, 0, 0, 0, false, false, 10, true, 110, 0,
         10, 10, 100, 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        data::SetUp set;
        set.DisplayTaxType = c.taxType;
        set.USERESTOCKINGPERCENT = c.percentFee;
        data::Customer cus;
        cus.LongDistance = c.longDistance;
        data::Credit cre;
        cre.TAXRATE = c.taxRate;
        cre.GSTTAXRATE = c.gstRate;
        cre.CUSTOMERDISCOUNT = c.customerDiscount;
        data::Crscription crs;
        crs.QUANTITY = c.quantity;
        crs.PRICE = c.price;
        crs.TAXABLE = 1;
        crs.GSTTAXABLE = 1;
        crs.LINEITEMDISCOUNT = c.lineDiscount;
        // The fee counts through this check mark, so it is set just for the rows that have a fee.
        crs.RESTOCKINGCHECK = c.restockFee != 0;
        crs.RESTOCKINGFEE = c.restockFee;
        crs.GST = 99; // a stale figure never survives
        // The return value is the line after its discount, 18 or 19 in the discount rows, and 0
        // where no discount applies.
        const double shown = rules::computeCreditLine(crs, cre, set, cus);
        // Compared within a tolerance, since products such as 21 x 0.08 have no exact binary
        // value.
        EXPECT_NEAR(crs.AMOUNT, c.amount, 1e-9);
        EXPECT_NEAR(crs.GST, c.gst, 1e-9);
        EXPECT_NEAR(crs.TAX, c.tax, 1e-9);
        EXPECT_NEAR(crs.RESTOCKINGAMOUNT, c.restocking, 1e-9);
        EXPECT_NEAR(crs.AMOUNTWITHTAX, c.total, 1e-9);
        EXPECT_NEAR(shown, c.discountTotal, 1e-9);
    }
}

TEST(CreditMemoLine, LaborWithoutARateFiguresOnlyTheLabor)
{
    data::SetUp set;
    set.DisplayTaxType = "United States (TAX)";
    data::Credit cre;
    data::Crscription crs;
    crs.LABORBUTTON = 1;
    crs.TAXABLE = 1;
    crs.QUANTITY = 1.5;
    // 1.5 x 40.0001 is 60.00015, so expecting exactly 60 shows that labor is rounded.
    crs.PRICE = 40.0001;
    // A leftover tax figure: the memo has no rate, so it must end as 0 and not stay at 3.
    crs.TAX = 3;
    rules::computeCreditLine(crs, cre, set, data::Customer{});
    EXPECT_DOUBLE_EQ(crs.LABOR, 60);
    EXPECT_EQ(crs.TAX + crs.COUNTYTAX + crs.CITYTAX, 0);
    EXPECT_EQ(crs.AMOUNT, 0);
}

TEST(CreditMemoReturns, OnlyTheDifferenceMovesAndAFirstReturnLowersTheBackOrder)
{
    Books b;
    b.newMemo();
    data::Crscription crs;
    crs.STOCKNO = "S2";
    crs.QUANTITY = 3;
    // S2 starts with 1 in stock and 2 on back order. Returning 3 gives 4 in stock, and the back
    // order stops at 0 instead of going to -1.
    ASSERT_TRUE(rules::returnCreditLine(b.ctx, crs, 0));
    EXPECT_EQ(crs.ADDITEMTOSTOCK, 1);
    EXPECT_DOUBLE_EQ(b.storedItem("S2").AmountInStock, 4);
    EXPECT_DOUBLE_EQ(b.storedItem("S2").AmountBackOrdered, 0);

    ASSERT_TRUE(rules::returnCreditLine(b.ctx, crs, 3)) << "an OK without a change";
    EXPECT_DOUBLE_EQ(b.storedItem("S2").AmountInStock, 4);
    // The line now says 5 and 3 of them were returned before, so only 2 more go in: 4 + 2 = 6.
    crs.QUANTITY = 5;
    ASSERT_TRUE(rules::returnCreditLine(b.ctx, crs, 3));
    EXPECT_DOUBLE_EQ(b.storedItem("S2").AmountInStock, 6);

    // A returned serial number is free to sell again.
    data::Crscription serialised;
    serialised.STOCKNO = "S1";
    serialised.SERIALNO = "X1";
    serialised.QUANTITY = 1;
    ASSERT_TRUE(rules::returnCreditLine(b.ctx, serialised, 0));
    EXPECT_TRUE(b.serialFree("X1"));
}

TEST(CreditMemoReturns, AMissingAuctionItemIsCreatedFromItsLine)
{
    Books b;
    b.newMemo();
    data::Crscription crs;
    crs.STOCKNO = "AUC9";
    crs.AUCTIONITEM = 1;
    crs.QUANTITY = 2;
    crs.COST = 4;
    crs.PRICE = 9;
    crs.DESCRIPTION = "Old clock";
    crs.DATE = Today;
    // No stock record AUC9 exists, so the return has to create it. The line's price becomes the
    // retail price, and its quantity, description and auction mark are carried over.
    ASSERT_TRUE(rules::returnCreditLine(b.ctx, crs, 0));
    const data::Stock sto = b.storedItem("AUC9");
    EXPECT_DOUBLE_EQ(sto.AmountInStock, 2);
    EXPECT_DOUBLE_EQ(sto.Retail, 9);
    EXPECT_EQ(sto.Description.str(), "Old clock");
    EXPECT_EQ(sto.AuctionItem, 1);
}

TEST(CreditMemoSave, ACreditToAccountPaysWhatTheInvoiceOwesAndLowersTheBalanceByAll)
{
    Books b;
    b.newMemo();
    // The invoice owes only 30 of the 50 credited, so it takes 30 (200 + 30 = 230 paid), while the
    // customer's balance drops by the full 50.
    b.ctx.CRE.INVOICENO = 7;
    b.ctx.CRE.TotalDue = 50;
    b.ctx.CRE.RETAIL = 50;
    // Read before the save, because the check is on how far each running total moves and not on
    // its absolute value.
    const double record3 = b.total(3).TOTALDUE;
    const double record13 = b.total(13).TOTALDUE;
    ASSERT_TRUE(b.save());
    const data::Invoice inv = b.stored(7);
    EXPECT_DOUBLE_EQ(inv.AmountPaid, 230);
    EXPECT_DOUBLE_EQ(inv.AmountOwed, 0);
    const data::Customer cus = b.storedCustomer("A");
    EXPECT_DOUBLE_EQ(cus.Balance, 50);
    EXPECT_DOUBLE_EQ(b.total(3).TOTALDUE, record3 + 50);
    EXPECT_DOUBLE_EQ(b.total(13).TOTALDUE, record13) << "no company: record 13 gets nothing";
    // The finance record holds the credit as a negative amount due, and its salesman is the name
    // handed to the posting, not the memo's own sales id "JS".
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM \"Finance\" WHERE \"CreditMemoNo\" = 1 AND \"AmountDue\" = -50 AND "
                      "\"AmountPaid\" = 50 AND \"Salesman\" = 'Jo Smith' AND \"InvoiceNo\" = 7"),
              1);
}

TEST(CreditMemoSave, ACashCreditLeavesInvoiceAndCustomerAlone)
{
    Books b;
    b.newMemo(rules::CashCredit);
    b.ctx.CRE.INVOICENO = 7;
    b.ctx.CRE.TotalDue = 50;
    ASSERT_TRUE(b.save());
    EXPECT_DOUBLE_EQ(b.stored(7).AmountOwed, 30);
    EXPECT_DOUBLE_EQ(b.storedCustomer("A").Balance, 100);
    // A credit paid out still leaves a finance record, but with nothing due, as the customer's
    // account is not touched.
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM \"Finance\" WHERE \"CreditMemoNo\" = 1 AND \"AmountDue\" = 0 AND "
                      "\"DisplayPaymentTerms\" = 'Cash'"),
              1);
}

TEST(CreditMemoSave, ARefusedWriteChangesNothing)
{
    Books b;
    b.newMemo();
    b.ctx.CRE.TotalDue = 50;
    // Taken after the memo was reserved, so the dump holds the reserved record. The save writes
    // the memo before it fails, and the comparison shows that write was undone as well.
    const auto before = b.tables();
    b.refuse("Customer");
    EXPECT_FALSE(b.save());
    EXPECT_EQ(b.tables(), before);
    EXPECT_EQ(b.reported(), 1u);
}

// Another station deleted the memo's invoice after the operator named it:
// nothing is posted, whether the credit goes to the account or is paid out.
TEST(CreditMemoSave, AMemoAgainstAnInvoiceDeletedMeanwhileIsRefusedNamingIt)
{
    for (const char* terms : {rules::AccountCredit, rules::CashCredit}) {
        SCOPED_TRACE(terms);
        Books b;
        b.newMemo(terms);
        b.ctx.CRE.INVOICENO = 7;
        b.ctx.CRE.TotalDue = 50;
        // Deleted through db, which stands for the other station; ctx still carries the invoice
        // number on its memo.
        b.db.INV = b.stored(7);
        ASSERT_EQ(b.db.Access.Invoice.deleteRecord(), Level::Benign);
        const auto before = b.tables();
        files::Int32 gone = 0;
        // Written out instead of calling save(), because the test needs the argument that receives
        // the number of the missing invoice.
        files::Posting p(b.ctx.connection());
        p.writes(b.ctx.Access.Credit);
        ASSERT_TRUE(p.begin());
        ASSERT_EQ(b.ctx.Access.Credit.tryInsert(), Level::Benign);
        EXPECT_FALSE(p.check(rules::postCreditMemo(b.ctx, "Jo Smith", &gone)));
        EXPECT_FALSE(p.end());
        EXPECT_EQ(gone, 7);
        EXPECT_EQ(b.tables(), before) << "no finance record, balance or total moved";
        // The blank after the 7 keeps a longer number, such as 70, from matching.
        EXPECT_TRUE(rules::goneInvoiceText(gone).contains(QStringLiteral("Invoice 7 ")));
    }
}

// Save, then void, then delete: every posting is taken back, for a credit
// above what the invoice owed (30.00 of it applied), equal to it and below.
TEST(CreditMemoRemoval, VoidAndDeleteTakeBackAllTheSavePosted)
{
    struct Size {
        const char* what;
        double credit;
        // 200 already paid plus the smaller of the credit and the 30 owed: 230, 230 and 220.
        double paidAfterSave;
    } sizes[] = {{"above what is owed", 50, 230}, {"what is owed", 30, 230}, {"below it", 20, 220}};
    for (const Size& size : sizes)
    for (const bool voidFirst : {true, false}) {
        SCOPED_TRACE(testing::Message() << size.what << (voidFirst ? ": void, then delete" : ": delete"));
        Books b;
        // Taken before the memo is even reserved, so the final comparison also requires its
        // record, its lines and its number's traces in these tables to be gone.
        const auto before = b.tables();
        b.newMemo();
        b.ctx.CRE.INVOICENO = 7;
        b.memoLine("S1", 2, true);
        b.memoLine("S2", 1, false);
        b.ctx.CRE.TotalDue = size.credit;
        b.ctx.CRE.RETAIL = size.credit;
        // Different from the "JS" that newMemo() sets, so the id found on the voided memo can only
        // have come from the memo itself.
        b.ctx.CRE.SalesmanNo = "OPS";
        ASSERT_TRUE(b.save());
        ASSERT_DOUBLE_EQ(b.storedItem("S1").AmountInStock, 6);
        EXPECT_DOUBLE_EQ(b.stored(7).AmountPaid, size.paidAfterSave);
        EXPECT_DOUBLE_EQ(b.storedCustomer("A").Balance, 100 - size.credit);
        data::Credit cre = b.storedMemo(1);
        if (voidFirst) {
            rules::Unpost how;
            how.kind = rules::Unpost::Kind::Void;
            how.today = Today + 1;
            ASSERT_TRUE(rules::unpostCreditMemo(b.ctx, cre, how));
            // Read again because the void changed the stored record: the second void and the
            // delete below must be given the copy that carries the void mark.
            cre = b.storedMemo(1);
            EXPECT_EQ(cre.VoidCreditMemo, 1);
            EXPECT_EQ(cre.VOIDSALESMAN.str(), "OPS") << "the memo's own sales id";
            EXPECT_EQ(b.count("SELECT COUNT(*) FROM \"Crscription\""), 2) << "the lines stay";
            EXPECT_DOUBLE_EQ(b.storedItem("S1").AmountInStock, 4);
            // With the credit of 50 only the 30 applied may come off the invoice. Taking back all
            // 50 would leave it 180 paid and 80 owed, while the customer's balance does get the
            // whole 50 back.
            EXPECT_DOUBLE_EQ(b.stored(7).AmountOwed, 30);
            EXPECT_DOUBLE_EQ(b.stored(7).AmountPaid, 200);
            EXPECT_DOUBLE_EQ(b.storedCustomer("A").Balance, 100);
            EXPECT_FALSE(rules::unpostCreditMemo(b.ctx, cre, how)) << "a void memo is not voided twice";
            EXPECT_EQ(b.reported(), 1u);
        }
        const auto beforeDelete = b.tables();
        // A default Unpost is a delete that also takes the returned goods out of stock again.
        ASSERT_TRUE(rules::unpostCreditMemo(b.ctx, cre, rules::Unpost{}));
        if (voidFirst) {
            EXPECT_EQ(changed(beforeDelete, b.tables()), (std::set<std::string>{"Credit", "Crscription", "TotalInv"}))
                << "a void memo's delete takes only its lines and its count";
        }
        EXPECT_EQ(b.tables(), before);
        EXPECT_EQ(b.count("SELECT COUNT(*) FROM \"_creditApplied\""), 0) << "the note of what was applied goes too";
    }
}

TEST(CreditMemoRemoval, DeletingWithoutReturningStockLeavesIt)
{
    Books b;
    b.newMemo();
    b.memoLine("S1", 2, true);
    ASSERT_TRUE(b.save());
    rules::Unpost how;
    how.returnStock = false;
    ASSERT_TRUE(rules::unpostCreditMemo(b.ctx, b.storedMemo(1), how));
    // The 4 seeded plus the 2 returned: the goods stay although the line that brought them in is
    // deleted.
    EXPECT_DOUBLE_EQ(b.storedItem("S1").AmountInStock, 6);
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM \"Crscription\""), 0);
}

TEST(CreditMemoRemoval, TakingTheCreditBackNeverLeavesTheInvoiceBelowNothingPaid)
{
    Books b;
    b.db.INV = b.stored(7);
    b.db.INV.AmountPaid = 10;
    b.db.INV.AmountOwed = 220;
    ASSERT_EQ(b.db.Access.Invoice.tryUpdate(), Level::Benign);
    b.newMemo(rules::AccountCredit);
    b.ctx.CRE.INVOICENO = 7;
    b.ctx.CRE.TotalDue = 50;
    // Stored without its postings, against an invoice with just 10 paid. Taking back 50 would give
    // -40, so only 10 moves: paid goes to 0 and owed from 220 to 230.
    ASSERT_EQ(b.ctx.Access.Credit.tryInsert(), Level::Benign);
    ASSERT_TRUE(rules::unpostCreditMemo(b.ctx, b.storedMemo(1), rules::Unpost{}));
    EXPECT_DOUBLE_EQ(b.stored(7).AmountPaid, 0);
    EXPECT_DOUBLE_EQ(b.stored(7).AmountOwed, 230);
}

TEST(CreditMemoDraft, ADeadStationsTakeOverIsUndone)
{
    Books b;
    const auto before = b.tables();
    b.newMemo();
    b.ctx.INV = b.stored(7);
    ASSERT_TRUE(rules::takeOverInvoice(b.ctx, {}));
    // Makes sure the take-over really changed something; otherwise undoing it would prove nothing.
    ASSERT_NE(b.tables(), before);
    EXPECT_TRUE(rules::cancelDraft(b.ctx, rules::creditMemoKind(), b.ctx.CRE._id));
    const auto after = b.tables();
    // Only the serial numbers the take-over freed stay free.
    EXPECT_EQ(changed(before, after), (std::set<std::string>{"SerialNo", "Stock"}));
    EXPECT_DOUBLE_EQ(b.storedItem("S1").AmountInStock, 4);
    EXPECT_DOUBLE_EQ(b.storedItem("S2").AmountInStock, 1);
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM \"Credit\""), 0);
}

TEST(CreditMemoTakeOver, AWholeTakeOverWritesTheLinesAndReturnsTheirGoods)
{
    for (const bool percent : {false, true}) {
        SCOPED_TRACE(percent ? "10 percent fee" : "flat fee 5");
        Books b;
        b.ctx.SET.ALWAYSRESTOCKFEE = 1;
        b.ctx.SET.USERESTOCKINGPERCENT = percent;
        // On the 200 line the fee is 10% = 20 or a flat 5. It comes from the setup, as the invoice
        // lines carry none.
        b.ctx.SET.RESTOCKINGFEE = percent ? 10 : 5;
        b.newMemo();
        // The take-over is given no invoice number: it works from the invoice held in ctx.INV.
        b.ctx.INV = b.stored(7);
        const rules::TakeOverResult r = rules::takeOverInvoice(b.ctx, {});
        ASSERT_TRUE(r);
        EXPECT_TRUE(r.owing);
        ASSERT_EQ(r.lines.size(), 3u);
        EXPECT_EQ(b.ctx.CRE.INVOICENO, 7);
        EXPECT_DOUBLE_EQ(b.ctx.CRE.SHIPPING, 6);
        EXPECT_DOUBLE_EQ(b.ctx.CRE.TAXRATE, 0.07);
        // Two lines sold S1, so 4 + 2 + 1 = 7; S2 gets 1 + 3 = 4.
        EXPECT_DOUBLE_EQ(b.storedItem("S1").AmountInStock, 7);
        EXPECT_DOUBLE_EQ(b.storedItem("S2").AmountInStock, 4);
        EXPECT_DOUBLE_EQ(b.storedItem("S2").AmountBackOrdered, 0) << "a back-ordered line lowers it, not below 0";
        EXPECT_TRUE(b.serialFree("X1"));
        EXPECT_TRUE(b.serialFree("X2")) << "the serial of a \"- See Description -\" line";
        // The 200.00 line of two.
        EXPECT_EQ(b.count(std::string("SELECT COUNT(*) FROM \"Crscription\" WHERE \"AMOUNT\" = 200 AND "
                                      "\"ADDITEMTOSTOCK\" = 1 AND \"ItemNo\" = 1 AND \"RESTOCKINGAMOUNT\" = ") +
                          (percent ? "20" : "5")),
                  1);
    }
}

TEST(CreditMemoTakeOver, ASecondTakeOverReplacesTheFirstAndAnotherMemoIsRefused)
{
    Books b;
    b.newMemo();
    b.memoLine("S2", 1, false);
    b.ctx.INV = b.stored(7);
    rules::TakeOverResult first = rules::takeOverInvoice(b.ctx, {});
    ASSERT_TRUE(first);
    rules::TakeOver again;
    // Names the lines the earlier take-over wrote, so that just those are replaced. The count is
    // then the 3 new lines and the typed one, and S1 stands at 4 + 3 = 7 rather than 10.
    again.previous = first.lines;
    const rules::TakeOverResult second = rules::takeOverInvoice(b.ctx, again);
    ASSERT_TRUE(second);
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM \"Crscription\""), 4) << "the typed line stays";
    EXPECT_DOUBLE_EQ(b.storedItem("S1").AmountInStock, 7) << "returned once";

    // The header alone replaces the lines with none.
    rules::TakeOver header;
    // Without its lines a take-over brings back no goods, so dropping the previous ones also takes
    // their 3 S1 out of stock again.
    header.whole = false;
    header.previous = second.lines;
    ASSERT_TRUE(rules::takeOverInvoice(b.ctx, header));
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM \"Crscription\""), 1);
    EXPECT_DOUBLE_EQ(b.storedItem("S1").AmountInStock, 4);

    ASSERT_TRUE(rules::takeOverInvoice(b.ctx, {}));
    ASSERT_TRUE(b.save());
    // Kept here because newMemo() overwrites ctx.CRE with the next memo.
    const files::Int32 firstMemo = b.ctx.CRE.CreditMemoNo;
    b.newMemo();
    b.ctx.INV = b.stored(7);
    const rules::TakeOverResult refused = rules::takeOverInvoice(b.ctx, {});
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.creditedBy, firstMemo);
    rules::TakeOver headerOnly;
    // The refusal guards against crediting the same goods twice; the header alone carries none, so
    // it is still allowed.
    headerOnly.whole = false;
    EXPECT_TRUE(rules::takeOverInvoice(b.ctx, headerOnly)) << "the header only stays open";
}

TEST(CreditMemoCopy, CopiedLinesTakeNewNumbersNoStockAndNoReturnMarks)
{
    Books b;
    b.newMemo();
    b.memoLine("S1", 2, true);
    b.memoLine("S2", 1, true);
    ASSERT_TRUE(b.save());
    const files::Int32 source = b.ctx.CRE.CreditMemoNo;
    b.newMemo();
    const double inStock = b.storedItem("S1").AmountInStock;
    std::vector<files::Int32> written;
    ASSERT_TRUE(rules::copyCreditLines(b.ctx, source, &written));
    // Line numbers run on across memos: the source holds the first two, so its copies get 3 and 4.
    EXPECT_EQ(written, (std::vector<files::Int32>{3, 4}));
    EXPECT_DOUBLE_EQ(b.storedItem("S1").AmountInStock, inStock);
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM \"Crscription\" WHERE \"CreditMemoNo\" = " +
                      std::to_string(b.ctx.CRE.CreditMemoNo) + " AND \"ADDITEMTOSTOCK\" = 0 AND \"DATE\" = " +
                      std::to_string(Today)),
              2);
    rules::Unpost cancel;
    cancel.kind = rules::Unpost::Kind::Cancel;
    // The copies carry no return mark, so the cancel has nothing to take out. Had the mark been
    // copied, it would remove 2 S1 that this memo never brought in.
    ASSERT_TRUE(rules::unpostCreditMemo(b.ctx, b.ctx.CRE, cancel));
    EXPECT_DOUBLE_EQ(b.storedItem("S1").AmountInStock, inStock) << "its cancel takes no stock out";
}

} // namespace

namespace {

TEST(CreditMemoTotals, TheTaxSystemDecidesWhatTheCreditAdds)
{
    struct Case {
        const char* taxType;
        // The totals are spelled out term by term: goods, less the restocking fee, plus the taxes
        // that system charges, shipping and labor. The Australian row adds no tax, as its prices
        // contain it. In the last row the customer's 10% brings the goods to 90 and is reported in
        // place of the lines' own 3, which is otherwise reported but not deducted again.
        double customerDiscount;
        double total, totalDiscount, discount;
    } cases[] = {
        {"Canadian (GST/PST)", 0, 100 - 10 + 8 + 5 + 6 + 2, 100, 3},
        {"United States (TAX)", 0, 100 - 10 + 8 + 1 + 1 + 6 + 2, 100, 3},
        {"Australia (GST)", 0, 100 - 10 + 6 + 2, 100, 3},
        {"European (VAT)", 10, 90 - 10 + 8 + 6 + 2, 90, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taxType);
        data::SetUp set;
        set.DisplayTaxType = c.taxType;
        data::Credit cre;
        cre.CUSTOMERDISCOUNT = c.customerDiscount;
        cre.SHIPPING = 6;
        cre.LABOR = 2;
        rules::CreditSums sums;
        data::Crscription crs;
        crs.AMOUNT = 100;
        crs.RESTOCKINGAMOUNT = 10;
        crs.DISCOUNTAMOUNT = 3;
        // Every kind of tax is filled in with the same line for all systems, so a total that picks
        // up one it should not use comes out wrong.
        crs.TAX = 8;
        crs.GST = 5;
        crs.COUNTYTAX = 1;
        crs.CITYTAX = 1;
        sums.add(crs);
        const double discount = rules::creditTotals(cre, sums, set);
        EXPECT_DOUBLE_EQ(cre.TotalDue, c.total);
        EXPECT_DOUBLE_EQ(cre.TOTALDISCOUNT, c.totalDiscount);
        EXPECT_DOUBLE_EQ(discount, c.discount);
    }
    data::SetUp set;
    set.DisplayTaxType = "European (VAT)";
    data::Credit empty;
    rules::creditTotals(empty, {}, set);
    EXPECT_EQ(empty.TotalDue, 0) << "no lines, no shipping, no labor";
}

} // namespace
