/*
 * Exercises stock booking against a test database: selling a line, undoing it, returning a deleted
 * line, freeing serial numbers and correcting a back order. A test stores items through one
 * context, runs a booking, usually inside a transaction that the test opens, and then reads the
 * result back through a second context. The booking writes to two places, the stored records and
 * the invoice line passed in, so many tests check both. Company settings and the invoice live in
 * the fixture and steer what a booking does, so tests that loop over cases set them anew for each
 * one.
 */
#include "data/rules/StockBooking.h"

#include "data/Context.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using files::Level;
using rules::StockResult;

namespace {

// Brace lists fill these in order, so {"R4", 0, 1, false, false, true} is an auction item with 0
// in stock and 1 back-ordered. Inserting a field in the middle would silently shift such lists.
struct Item {
    const char* no;
    double inStock = 0;
    double backOrdered = 0;
    bool untracked = false;
    bool serialised = false;
    bool auction = false;
};

// Member order matters: the contexts are built from the world and the booking from `ctx`, so each
// is declared after what it needs and destroyed before it.
class Booking : public ::testing::Test {
protected:
    testing_support::TestWorld tw;
    data::Context ctx{tw.world()};
    data::Context reader{tw.world()};
    rules::StockBooking booking{ctx};
    data::Invoice inv;

    void SetUp() override
    {
        ASSERT_EQ(ctx.Access.Stock.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.SerialNo.open(), Level::Benign);
        ASSERT_EQ(reader.Access.Stock.open(), Level::Benign);
        ASSERT_EQ(reader.Access.SerialNo.open(), Level::Benign);
        // The same number that `line` writes, so the line and its invoice agree.
        inv.InvoiceNo = 42;
    }
    void TearDown() override
    {
        reader.Access.SerialNo.close();
        reader.Access.Stock.close();
        ctx.Access.SerialNo.close();
        ctx.Access.Stock.close();
    }

    // The cleared buffer keeps values of an earlier item out of this one. A failing ASSERT leaves
    // only this helper, not the test that called it.
    void addItem(const Item& i)
    {
        files::FileManager& f = ctx.Access.Stock;
        f.table().clear(ctx.STO);
        ctx.STO.StockNo = i.no;
        ctx.STO.AmountInStock = i.inStock;
        ctx.STO.AmountBackOrdered = i.backOrdered;
        ctx.STO.DoNotTrackStock = i.untracked;
        ctx.STO.SerialNoHistory = i.serialised;
        ctx.STO.AuctionItem = i.auction;
        ASSERT_EQ(f.insert(), Level::Benign) << i.no;
    }
    // Counter 1 marks a number as free and 0 as sold, so the default adds one that can be sold.
    void addSerial(const char* stockNo, const char* serial, files::UInt8 counter = 1)
    {
        files::FileManager& f = ctx.Access.SerialNo;
        f.table().clear(ctx.SEN);
        ctx.SEN.STOCKNO = stockNo;
        ctx.SEN.SERIALNO = serial;
        ctx.SEN.Counter = counter;
        ASSERT_EQ(f.insert(), Level::Benign) << serial;
    }
    // The item as stored, read on a connection of its own; nullopt when it is gone.
    std::optional<data::Stock> stored(const char* no)
    {
        // The key field is set on a cleared record before the fetch, which looks the item up by
        // it. As this is another connection, changes show here only once the booking's transaction
        // is committed.
        reader.Access.Stock.table().clear(reader.STO);
        reader.STO.StockNo = no;
        if (reader.Access.Stock.tryFetch(data::Stock::StockNo_Key) != Level::Benign)
            return std::nullopt;
        return reader.STO;
    }
    data::SerialNo storedSerial(const char* stockNo, const char* serial)
    {
        reader.Access.SerialNo.table().clear(reader.SEN);
        reader.SEN.STOCKNO = stockNo;
        reader.SEN.SERIALNO = serial;
        // EXPECT, since the ASSERT macros need a function that returns void. After a failed fetch
        // the returned record proves nothing.
        EXPECT_EQ(reader.Access.SerialNo.tryFetch(data::SerialNo::StockNo_Key), Level::Benign) << serial;
        return reader.SEN;
    }
    static data::Description line(const char* no, double quantity, double backOrdered = 0)
    {
        data::Description d;
        d.InvoiceNo = 42;
        d.StockNo = no;
        d.QUANTITY = quantity;
        d.AMOUNTBACKORDERED = backOrdered;
        // The flag follows the amount, so a line built without a back order starts with both at
        // zero.
        d.BackOrder = backOrdered != 0;
        d.Date = 81234;
        return d;
    }
    // Runs one booking in a transaction of the caller's, committed when it is done.
    template <class F> StockResult inTransaction(F f)
    {
        files::Transaction tx(ctx.connection());
        EXPECT_TRUE(tx.ok());
        StockResult r = f();
        // A result that tests false skips the commit, and the transaction rolls back when it goes
        // out of scope.
        if (r) {
            EXPECT_EQ(tx.commit(), files::Status::Ok);
        }
        return r;
    }
    // The line goes by reference because the sale writes its back-order flag and amount into it,
    // which a later undo reads.
    StockResult sell(data::Description& d)
    {
        return inTransaction([&] { return booking.bookSale(d, inv); });
    }
};

// Selling 5 of 3 leaves -2 in stock with 2 owed. The second sale of 2 finds nothing on hand, so it
// owes all 2, and the item stands at -4 with 4 owed. Undoing returns each line's quantity and
// takes off its own back order: -4 + 2 + 5 = 3 and 4 - 2 - 2 = 0.
TEST_F(Booking, ShortSaleIsBackOrderedAndUndoneInFull)
{
    addItem({"A", 3});
    data::Description first = line("A", 5);
    ASSERT_TRUE(sell(first));
    EXPECT_EQ(first.BackOrder, 1);
    EXPECT_DOUBLE_EQ(first.AMOUNTBACKORDERED, 2);
    EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, -2);
    EXPECT_DOUBLE_EQ(stored("A")->AmountBackOrdered, 2);
    EXPECT_EQ(stored("A")->SoldCustomerHistory, 1);

    // Already below zero: the whole quantity is back-ordered.
    data::Description second = line("A", 2);
    ASSERT_TRUE(sell(second));
    EXPECT_DOUBLE_EQ(second.AMOUNTBACKORDERED, 2);
    EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, -4);
    EXPECT_DOUBLE_EQ(stored("A")->AmountBackOrdered, 4);

    ASSERT_TRUE(inTransaction([&] { return booking.undoSale(second, inv); }));
    ASSERT_TRUE(inTransaction([&] { return booking.undoSale(first, inv); }));
    EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, 3);
    EXPECT_DOUBLE_EQ(stored("A")->AmountBackOrdered, 0);
}

TEST_F(Booking, SaleCountsFromTheStoredFigureNotTheBuffer)
{
    addItem({"A", 10});
    // Another station sells 4 after this context read the item.
    ASSERT_EQ(reader.Access.Stock.open(), Level::Benign);
    reader.STO.StockNo = "A";
    ASSERT_EQ(reader.Access.Stock.tryFetch(data::Stock::StockNo_Key), Level::Benign);
    // Adds to the stored figure instead of replacing it: 10 - 4 leaves 6.
    ASSERT_EQ(reader.Access.Stock.addTo({{"AmountInStock", -4}}), Level::Benign);
    reader.Access.Stock.close();
    // Puts the outdated 10 in the buffer. Counted from it, a sale of 8 would owe nothing; counted
    // from the stored 6 it is short by 2.
    ctx.STO.AmountInStock = 10;
    data::Description d = line("A", 8);
    ASSERT_TRUE(sell(d));
    EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, -2);
    EXPECT_DOUBLE_EQ(d.AMOUNTBACKORDERED, 2);
}

// Without tracking, selling 7 of 5 leaves the stock at 5 yet still marks the item as sold; a quote
// or a labor line does neither. The prohibition refuses 5 of 3 but not a sale from an item already
// below zero: 2 from -1 gives -3, with 2 owed.
TEST_F(Booking, WhatASaleBooksDependsOnTrackingAndTheLine)
{
    struct Case {
        const char* name;
        bool itemUntracked, setupUntracked, quote, labor, prohibit;
        double inStock, quantity;
        StockResult::Kind kind;
        double inStockAfter, backOrderAfter;
        files::UInt8 history;
        double lineBackOrder;
    } cases[] = {
        {"tracked", false, false, false, false, false, 5, 2, StockResult::Done, 3, 0, 1, 0},
        {"item not tracked", true, false, false, false, false, 5, 7, StockResult::Done, 5, 0, 1, 0},
        {"company does not track", false, true, false, false, false, 5, 7, StockResult::Done, 5, 0, 1, 0},
        {"quote", false, false, true, false, false, 5, 2, StockResult::Done, 5, 0, 0, 0},
        {"labor line", false, false, false, true, false, 5, 2, StockResult::Done, 5, 0, 0, 0},
        {"prohibited beyond stock", false, false, false, false, true, 3, 5, StockResult::Refused, 3, 0, 0, 0},
        {"prohibited within stock", false, false, false, false, true, 3, 3, StockResult::Done, 0, 0, 1, 0},
        {"prohibited, already short", false, false, false, false, true, -1, 2, StockResult::Done, -3, 2, 1, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Items of earlier cases stay in the database, so each case gets a stock number of its
        // own.
        const std::string no = "I" + std::to_string(++n);
        addItem({no.c_str(), c.inStock, 0, c.itemUntracked});
        // Assigned in every round, false as well as true, because the settings and the invoice
        // outlive a case.
        ctx.SET.DONOTTRACKSTOCK = c.setupUntracked;
        ctx.SET.PROHIBITESELLING = c.prohibit;
        inv.Quotes = c.quote;
        data::Description d = line(no.c_str(), c.quantity);
        d.LABORBUTTON = c.labor;
        EXPECT_EQ(sell(d).kind, c.kind) << c.name;
        EXPECT_DOUBLE_EQ(stored(no.c_str())->AmountInStock, c.inStockAfter) << c.name;
        EXPECT_DOUBLE_EQ(stored(no.c_str())->AmountBackOrdered, c.backOrderAfter) << c.name;
        EXPECT_EQ(stored(no.c_str())->SoldCustomerHistory, c.history) << c.name;
        EXPECT_DOUBLE_EQ(d.AMOUNTBACKORDERED, c.lineBackOrder) << c.name;
    }
}

TEST_F(Booking, LineChangedToAnotherItemGivesTheFirstItsStockBack)
{
    // A's back order was partly filled since the line booked 1 of it.
    addItem({"A", -1, 0.5});
    addItem({"B", 5});
    const data::Description before = line("A", 3, 1);
    // The copy still carries A's back order of 1, so the zeros checked at the end show that the
    // sale of B works the line's back order out afresh.
    data::Description after = before;
    after.StockNo = "B";
    after.QUANTITY = 2;
    ASSERT_TRUE(inTransaction([&] {
        StockResult r = booking.undoSale(before, inv);
        // B is booked only if A got its stock back, and both share one transaction, so a failure
        // of either keeps neither.
        return r ? booking.bookSale(after, inv) : r;
    }));
    // A had -1 and gets its 3 back. Its back order would be 0.5 - 1, which stops at 0.
    EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, 2);
    EXPECT_DOUBLE_EQ(stored("A")->AmountBackOrdered, 0); // not below 0
    EXPECT_DOUBLE_EQ(stored("B")->AmountInStock, 3);
    EXPECT_EQ(after.BackOrder, 0);
    EXPECT_DOUBLE_EQ(after.AMOUNTBACKORDERED, 0);
}

// A tracked item gets quantity and back order back: R1 goes from -2 to 3, and 1.5 - 2 stops at 0.
// An auction item has no such floor, so R4 ends at 1 - 3 = -2, and its serial number stays sold.
// An untracked ordinary item still frees its number, while a quote frees none.
TEST_F(Booking, DeletedLineReturnsAsItsKindSays)
{
    struct Case {
        const char* name;
        Item item;
        bool quote, setupUntracked;
        double quantity, lineBackOrder;
        double inStockAfter, backOrderAfter;
        files::UInt8 serialCounter;
    } cases[] = {
        {"tracked", {"R1", -2, 1.5}, false, false, 5, 2, 3, 0, 1},
        {"untracked frees serials only", {"R2", 1, 0, true}, false, false, 5, 0, 1, 0, 1},
        {"quote changes nothing", {"R3", 1}, true, false, 5, 0, 1, 0, 0},
        {"auction back order may go below 0", {"R4", 0, 1, false, false, true}, false, false, 2, 3, 2, -2, 0},
        {"auction of an untracking company", {"R5", 0, 1, false, false, true}, false, true, 2, 3, 0, 1, 0},
    };
    for (const Case& c : cases) {
        addItem(c.item);
        // Stored as sold, so a Counter of 1 afterwards can only come from the return.
        addSerial(c.item.no, "S", 0);
        ctx.SET.DONOTTRACKSTOCK = c.setupUntracked;
        inv.Quotes = c.quote;
        data::Description d = line(c.item.no, c.quantity, c.lineBackOrder);
        d.AUCTIONITEM = c.item.auction;
        d.SERIALNO = "S";
        EXPECT_TRUE(inTransaction([&] { return booking.returnLine(d, inv); })) << c.name;
        EXPECT_DOUBLE_EQ(stored(c.item.no)->AmountInStock, c.inStockAfter) << c.name;
        EXPECT_DOUBLE_EQ(stored(c.item.no)->AmountBackOrdered, c.backOrderAfter) << c.name;
        EXPECT_EQ(storedSerial(c.item.no, "S").Counter, c.serialCounter) << c.name;
    }
}

// The list is read only when the field holds the marker text; an empty field gives no numbers even
// if the description lists some. The last "Serial #(s):" counts, blanks inside a number are
// dropped, and a number needs a comma or period after it, so the "B" of a description cut short is
// left out.
TEST(LineSerialNumbers, ComeFromTheFieldOrTheDescriptionList)
{
    struct Case {
        const char* serial;
        const char* description;
        std::vector<std::string> numbers;
    } cases[] = {
        {"", "Widget Serial #(s): A1.", {}},
        {"S-77", "Widget", {"S-77"}},
        {"- See Description -", "Widget Serial #(s): A1, B2, C3.", {"A1", "B2", "C3"}},
        {"- See Description -", "Serial #(s): old. Widget Serial #(s): X 9,Y8.", {"X9", "Y8"}},
        {"- See Description -", "Widget Serial #(s): A1, B", {"A1"}}, // cut short
        {"- See Description -", "Widget", {}},
    };
    for (const Case& c : cases) {
        data::Description d;
        d.SERIALNO = c.serial;
        d.DESCRIPTION = c.description;
        EXPECT_EQ(rules::lineSerialNumbers(d), c.numbers) << c.description;
    }
}

TEST_F(Booking, SerialNumbersAreSoldWithTheLineAndFreedWithIt)
{
    addItem({"SER", 10, 0, false, true});
    for (const char* s : {"A1", "B2", "C3"})
        addSerial("SER", s);
    data::Description d = line("SER", 3);
    d.SERIALNO = "- See Description -";
    // Z9 stands before C3 so that the test also shows the numbers after an unknown one being sold.
    d.DESCRIPTION = "Scanner Serial #(s): A1, B2, Z9, C3.";
    ASSERT_TRUE(sell(d)); // Z9 does not exist and is skipped
    for (const char* s : {"A1", "B2", "C3"}) {
        const data::SerialNo sen = storedSerial("SER", s);
        EXPECT_EQ(sen.Counter, 0) << s;
        EXPECT_EQ(sen.DATESOLD, 81234) << s;
        EXPECT_EQ(sen.INVOICENO, 42) << s;
    }
    EXPECT_DOUBLE_EQ(stored("SER")->AmountInStock, 7);

    // Freeing sets Counter back to 1 and clears both the sale date and the invoice number.
    ASSERT_TRUE(inTransaction([&] { return booking.freeSerials(d); }));
    for (const char* s : {"A1", "B2", "C3"}) {
        const data::SerialNo sen = storedSerial("SER", s);
        EXPECT_EQ(sen.Counter, 1) << s;
        EXPECT_EQ(sen.DATESOLD, 0) << s;
        EXPECT_EQ(sen.INVOICENO, 0) << s;
    }
}

// Selling the last 2 deletes the item, so the line is then the only source for rebuilding it. That
// is why the line is filled with distinct values, each checked in the field it returns to.
TEST_F(Booking, AuctionItemSoldOutLeavesStockAndComesBackWithItsLine)
{
    addItem({"AU", 2, 0, false, false, true});
    data::Description d = line("AU", 2);
    d.AUCTIONITEM = 1;
    d.VENDOR = "Estate Sales";
    d.VENDORNO = "V-9";
    d.DESCRIPTION = "Clock";
    d.CATAGORY = "Antiques";
    d.PACKAGESIZE = "each";
    d.LOCATION = "B2";
    d.COST = 40;
    d.PRICE1 = 90;
    d.PRICE6 = 60;
    d.TAXABLE = 1;
    d.WEIGHT = 7; // both units
    d.LISTSPECIALITEM = 1;
    d.COMMENTS = "Brass";
    ASSERT_TRUE(sell(d));
    EXPECT_FALSE(stored("AU"));
    // Its line cannot be changed once the item is gone.
    EXPECT_EQ(inTransaction([&] { return booking.undoSale(d, inv); }).kind, StockResult::ItemMissing);

    ASSERT_TRUE(inTransaction([&] { return booking.returnLine(d, inv); }));
    const auto back = stored("AU");
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->AmountInStock, 2);
    EXPECT_EQ(back->Vendor, "Estate Sales");
    EXPECT_EQ(back->AccountNo, "V-9");
    EXPECT_EQ(back->Description, "Clock");
    EXPECT_EQ(back->Catagory, "Antiques");
    EXPECT_EQ(back->DateAdded, 81234);
    EXPECT_EQ(back->PackageSize, "each");
    EXPECT_EQ(back->Location, "B2");
    EXPECT_DOUBLE_EQ(back->Cost, 40);
    EXPECT_DOUBLE_EQ(back->Retail, 90);
    EXPECT_DOUBLE_EQ(back->Retail6, 60);
    EXPECT_EQ(back->Taxable, 1);
    // The line holds the weight of its whole quantity, the item that of one unit: 7 / 2 = 3.5.
    EXPECT_DOUBLE_EQ(back->Weight, 3.5);
    EXPECT_EQ(back->SpecialItem, "1");
    EXPECT_EQ(back->AuctionItem, 1);
    EXPECT_EQ(back->Comments, "Brass");
    EXPECT_NE(back->RECORDNO, 0);

    // The operator may keep a sold-out item at 0.
    booking.deleteSoldOutAuctionItems = false;
    // The return put 2 back in stock, so the same line sells the item out a second time.
    ASSERT_TRUE(sell(d));
    ASSERT_TRUE(stored("AU"));
    EXPECT_DOUBLE_EQ(stored("AU")->AmountInStock, 0);
}

TEST_F(Booking, FailingUpdateLeavesTheCallerToRollEverythingBack)
{
    addItem({"A", 5});
    addItem({"B", 5});
    // A temporary trigger belongs to this connection alone. ABORT undoes just the refused
    // statement and leaves the transaction open, so A's booking is still pending when B fails.
    ASSERT_EQ(ctx.connection().exec(files::Store::Data,
                                    "CREATE TEMP TRIGGER refuseB BEFORE UPDATE ON main.\"Stock\" "
                                    "WHEN NEW.\"StockNo\" = 'B' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);
    data::Description a = line("A", 2);
    data::Description b = line("B", 2);
    // Declared outside the block so that the result can be checked after the rollback.
    StockResult r;
    {
        files::Transaction tx(ctx.connection());
        ASSERT_TRUE(booking.bookSale(a, inv));
        r = booking.bookSale(b, inv);
        // No commit: the caller's transaction rolls back as it closes.
    }
    EXPECT_EQ(r.kind, StockResult::Failed);
    // Compares addresses: the result points to the file manager on which the update failed.
    EXPECT_EQ(r.file, &ctx.Access.Stock);
    EXPECT_NE(r.status, files::Status::Ok);
    EXPECT_FALSE(ctx.connection().inTransaction());
    EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, 5);
    EXPECT_DOUBLE_EQ(stored("B")->AmountInStock, 5);
}

} // namespace

// A back order corrected on its line moves the item's back order by what the line owes more or less; stock stays.
TEST_F(Booking, aCorrectedBackOrderMovesTheItemByTheDifference)
{
    struct Case {
        const char* name;
        bool openBefore;
        double owedBefore;
        bool openAfter;
        double owedAfter;
        bool untracked;
        double backOrdered;
    };
    const Case cases[] = {
        {"lowered", true, 5, true, 3, false, 8},
        {"raised", true, 5, true, 6, false, 11},
        {"ended by the in-stock box", true, 5, false, 5, false, 5},
        {"unchanged", true, 5, true, 5, false, 10},
        {"not a back order before", false, 5, true, 2, false, 12},
        {"untracked item", true, 5, true, 1, true, 10},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string no = "BO-" + std::to_string(++n);
        addItem({no.c_str(), 7, 10, c.untracked});
        data::Description before;
        before.StockNo = no;
        before.BackOrder = c.openBefore;
        before.AMOUNTBACKORDERED = c.owedBefore;
        data::Description after = before;
        after.BackOrder = c.openAfter;
        after.AMOUNTBACKORDERED = c.owedAfter;
        ASSERT_TRUE(booking.moveBackOrder(before, after));
        const std::optional<data::Stock> s = stored(no.c_str());
        ASSERT_TRUE(s);
        EXPECT_DOUBLE_EQ(s->AmountBackOrdered, c.backOrdered);
        EXPECT_DOUBLE_EQ(s->AmountInStock, 7) << "a back order's correction takes no stock";
    }
    // A line whose item is gone moves nothing and fails nothing.
    data::Description gone;
    // No item has this number, so there is no record from which the 2 could be taken.
    gone.StockNo = "NONE";
    gone.BackOrder = 1;
    gone.AMOUNTBACKORDERED = 2;
    data::Description ended = gone;
    ended.BackOrder = 0;
    EXPECT_TRUE(booking.moveBackOrder(gone, ended));
}
