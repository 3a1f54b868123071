/*
 * Exercises the runs that change or gather many records: bulk price changes, item removal, the
 * best-seller count, invoicing of back orders, the mail-merge file, the letter command and the
 * scratch table. Most tests build a shop fixture, insert records through the db context, call a
 * rule with ctx, and read the outcome back through db. Failure tests install a refusal in the
 * database, take a snapshot, and expect the same contents after the run. The best-seller count and
 * the back-order collection share TempFile, so the last tests check how a hold on it protects one
 * from the other.
 */
#include "data/Scratch.h"
#include "data/tagging/Tagging.h"
#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "shared/letters/MergeFile.h"
#include "data/rules/BackOrders.h"
#include "data/rules/BestSellers.h"
#include "data/rules/InvoiceRemoval.h"
#include "data/rules/StockTools.h"
#include "tests/shared/PostingWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using files::Level;
using rules::PriceChange;
using rules::StockSelection;

namespace {

// Filled by position, so a test that needs a stock amount must also give the fields before it, as
// in {"A", 10, 50, "", "", "", 4}. Fields left out at the end keep these defaults.
struct Item {
    const char* no;
    double cost = 10;
    double retail = 20;
    const char* category = "";
    const char* maker = "";
    const char* vendor = "";
    double inStock = 0;
};

// Base of the stock fixtures. The rules work through ctx while the tests write and check through
// db, so both contexts need the files open before the first insert.
struct Shop : testing_support::PostingWorld {
    Shop()
    {
        // EXPECT is used here because a fatal ASSERT returns from its function, which a
        // constructor does not allow. The label tells which file failed to open.
        for (data::Context* c : {&ctx, &db})
            for (files::FileManager* f :
                 {&c->Access.Customer, &c->Access.Invoice, &c->Access.Finance, &c->Access.TotalInv, &c->Access.Stock,
                  &c->Access.Description, &c->Access.Special, &c->Access.SerialNo, &c->Access.Ststrend,
                  &c->Access.TempFile})
                EXPECT_EQ(f->open(), Level::Benign) << f->table().label();
    }

    // The buffer is cleared first so that nothing from an earlier item leaks into this one. It
    // still holds the new item afterwards, and some tests rely on that to update it at once. A
    // failed ASSERT leaves only this helper, not the calling test.
    void item(const Item& i)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = i.no;
        db.STO.Cost = i.cost;
        db.STO.Retail = db.STO.Retail2 = db.STO.Retail6 = i.retail;
        db.STO.Catagory = i.category;
        db.STO.Manufactur = i.maker;
        db.STO.Vendor = i.vendor;
        db.STO.AmountInStock = i.inStock;
        ASSERT_EQ(db.Access.Stock.insert(), Level::Benign) << i.no;
    }
    // Overwrites db.STO, so a caller that still needs the record in that buffer must load it
    // again.
    bool exists(const char* no)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        return db.Access.Stock.tryFetch(data::Stock::StockNo_Key) == Level::Benign;
    }
    // Counts the records whose first key field equals the value. R must be the record type the key
    // belongs to, since the rows are read into it.
    template <class R>
    std::size_t rows(const files::KeyRef& key, const std::string& value)
    {
        std::vector<R> out;
        EXPECT_EQ(files::readRange<R>(db.connection(), key.get(), {files::Value(value)}, out), files::Status::Ok);
        return out.size();
    }
};

// --- The bulk change ------------------------------------------------------------

TEST(StockChange, EachKindOfChangeGivesItsValues)
{
    // Expected values after one change. Results are not held at zero: 10 less 150 % is -5, and 0
    // less 12 is -12. A percentage of the unused level stays 0, but a fixed amount does alter it,
    // so adding 5 gives 5.
    struct Case {
        PriceChange change;
        double entered;
        double cost, retail, retail3;
    };
    // Cost 10, Retail 20, Retail3 0 (a level in no use) before.
    const Case cases[] = {
        {PriceChange::IncreasePercent, 10, 11, 22, 0},  {PriceChange::IncreaseAmount, 5, 15, 25, 5},
        {PriceChange::DecreasePercent, 100, 0, 0, 0},   {PriceChange::DecreasePercent, 150, -5, -10, 0},
        {PriceChange::DecreaseAmount, 12, -2, 8, -12},  {PriceChange::ZeroAmounts, 5, 10, 20, 0},
        {PriceChange::None, 5, 10, 20, 0},
    };
    for (const Case& c : cases) {
        data::Stock sto;
        sto.Cost = 10;
        sto.Retail = 20;
        sto.AmountInStock = 7;
        rules::StockChange ch;
        ch.change = c.change;
        // The same figure goes into the cost and the price levels, so one entered number decides
        // all three expected prices.
        ch.values.fill(c.entered);
        rules::applyStockChange(sto, ch);
        EXPECT_DOUBLE_EQ(sto.Cost, c.cost) << int(c.change);
        EXPECT_DOUBLE_EQ(sto.Retail, c.retail) << int(c.change);
        EXPECT_DOUBLE_EQ(sto.Retail3, c.retail3) << int(c.change);
        // Only ZeroAmounts touches the stock on hand, and it leaves the prices alone although a
        // value of 5 was entered.
        EXPECT_DOUBLE_EQ(sto.AmountInStock, c.change == PriceChange::ZeroAmounts ? 0 : 7) << int(c.change);
    }

    // A set with only the cost entered clears every price; zero amounts leave amounts; flags only set.
    data::Stock sto;
    sto.Retail = sto.Retail6 = 20;
    sto.MinAmount = 3;
    sto.Taxable = 1;
    rules::StockChange set;
    set.change = PriceChange::SetTo;
    // The first value is the cost and the price levels come after it. They stay at zero here, and
    // SetTo writes those zeros over the 20 in Retail and Retail6.
    set.values[0] = 4;
    set.maxAmount = 9;
    set.markUp = true;
    rules::applyStockChange(sto, set);
    EXPECT_DOUBLE_EQ(sto.Cost, 4);
    EXPECT_DOUBLE_EQ(sto.Retail, 0);
    EXPECT_DOUBLE_EQ(sto.Retail6, 0);
    EXPECT_DOUBLE_EQ(sto.MinAmount, 3);
    EXPECT_DOUBLE_EQ(sto.MaxAmount, 9);
    EXPECT_EQ(sto.InventoryMarkUp, 1);
    EXPECT_EQ(sto.Taxable, 1);
}

TEST(StockChange, OkNeedsSomethingToChange)
{
    rules::StockChange c;
    EXPECT_FALSE(c.asksForChange());
    c.change = PriceChange::IncreasePercent;
    EXPECT_FALSE(c.asksForChange());
    // Each function makes a single edit to a fresh copy of c, which has a kind of change but no
    // figures. That shows each edit is enough by itself; ZeroAmounts needs no figure at all.
    for (auto touch : std::vector<void (*)(rules::StockChange&)>{
             [](rules::StockChange& x) { x.values[6] = 1; }, [](rules::StockChange& x) { x.minAmount = 2; },
             [](rules::StockChange& x) { x.taxable = true; },
             [](rules::StockChange& x) { x.change = PriceChange::ZeroAmounts; }}) {
        rules::StockChange d = c;
        touch(d);
        EXPECT_TRUE(d.asksForChange());
    }
}

TEST(StockChange, SelectsByFilterNameAndQuery)
{
    Shop s;
    s.item({"A1", 10, 20, "Tools", "Acme", "Vend"});
    s.item({"A2", 10, 20, "tools", "Acme", "Vend"});
    s.item({"B1", 10, 100, "Paint", "Brush Makers Of The North", "Other"});
    // The cases share one shop without disturbing each other, because the change raises the cost
    // by 1 and leaves the fields being selected on as they were.
    struct Case {
        StockSelection selection;
        const char* name;
        std::size_t changed;
    };
    const Case cases[] = {
        {StockSelection::Category, "Tools", 1},       // letter case counts
        {StockSelection::Manufacturer, "Acme", 2},
        {StockSelection::Vendor, "vend", 0},
        {StockSelection::Manufacturer, "Brush Makers Of The North", 0}, // over 20 characters
        {StockSelection::None, "", 0},
    };
    for (const Case& c : cases) {
        rules::StockChange ch;
        ch.selection = c.selection;
        ch.name = c.name;
        ch.change = PriceChange::IncreaseAmount;
        ch.values[0] = 1;
        EXPECT_EQ(rules::changeStock(s.ctx, ch, "").changed, c.changed) << c.name;
    }

    // A filter left by the last list: "All" ignores it, "Query Results" applies it.
    rules::StockChange all;
    all.selection = StockSelection::All;
    all.change = PriceChange::SetTo;
    // Gives all three items a cost of 1 and a Retail of 2. None of them matches "Retail > 50" any
    // more, which the query below depends on.
    all.values = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(rules::changeStock(s.ctx, all, "STO:Retail > 50").changed, 3u);
    rules::StockChange query = all;
    query.selection = StockSelection::QueryResults;
    query.values[0] = 9;
    // With its Retail of 80 this is the only item the query can find, so the count is 1 and A1
    // keeps the cost of 1 from the previous run.
    s.item({"C1", 1, 80});
    EXPECT_EQ(rules::changeStock(s.ctx, query, "STO:Retail > 50").changed, 1u);
    EXPECT_DOUBLE_EQ(s.storedItem("C1").Cost, 9);
    EXPECT_DOUBLE_EQ(s.storedItem("A1").Cost, 1);
    // A query about another file selects nothing.
    EXPECT_EQ(rules::changeStock(s.ctx, query, "CUS:Balance > 0").changed, 0u);
}

TEST(StockChange, AFailureLeavesEveryItemUnchanged)
{
    Shop s;
    for (const char* no : {"A1", "A2", "A3"})
        s.item({no});
    // Refuses the update of A3 alone, so A1 and A2 could be changed before the run fails. The
    // equal snapshots then show that the items belong to one transaction.
    files::Statement t = s.db.connection().prepare(
        files::Store::Data, "CREATE TRIGGER refuse BEFORE UPDATE ON \"Stock\" WHEN OLD.\"StockNo\" = 'A3' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_EQ(t.step(), SQLITE_DONE);
    // Taken after the trigger exists, so that the run is the only thing that can make the two
    // snapshots differ.
    const testing_support::Dump before = s.snapshot();
    rules::StockChange ch;
    ch.selection = StockSelection::All;
    ch.change = PriceChange::IncreasePercent;
    ch.values.fill(10);
    const rules::StockChangeResult r = rules::changeStock(s.ctx, ch, "");
    EXPECT_FALSE(r);
    // Items updated before the failure are not counted, since their changes were taken back.
    EXPECT_EQ(r.changed, 0u);
    EXPECT_EQ(s.snapshot(), before);
    EXPECT_EQ(s.reported(), 1u);
}

// --- Removal ------------------------------------------------------------------------

TEST(StockRemoval, TakesTheItemWithItsComponentsSerialsReceiptsTagAndCount)
{
    Shop s;
    s.item({"KIT"});
    s.item({"PLAIN"});
    // The buffer still holds PLAIN from the last insert, so KIT is loaded before the update;
    // otherwise the wrong item would be marked as assembled.
    s.db.STO = s.storedItem("KIT");
    s.db.STO.SpecialItem = "S";
    ASSERT_EQ(s.db.Access.Stock.update(), Level::Benign);
    for (const char* part : {"P1", "P2", "P3"}) {
        s.db.SPE = data::Special{};
        s.db.SPE.StockNo = "KIT";
        s.db.SPE.STOCKNO1 = part;
        ASSERT_EQ(s.db.Access.Special.insert(), Level::Benign);
    }
    // A component row naming the plain item, which is not assembled, stays.
    s.db.SPE = data::Special{};
    s.db.SPE.StockNo = "PLAIN";
    ASSERT_EQ(s.db.Access.Special.insert(), Level::Benign);
    for (const char* no : {"KIT", "PLAIN"}) {
        s.db.SEN = data::SerialNo{};
        s.db.SEN.STOCKNO = no;
        s.db.SEN.SERIALNO = "SN1";
        ASSERT_EQ(s.db.Access.SerialNo.insert(), Level::Benign);
        s.db.STS = data::Ststrend{};
        s.db.STS.STOCKNO = no;
        ASSERT_EQ(s.db.Access.Ststrend.insert(), Level::Benign);
    }
    // item() inserts straight into the file and keeps no count, so the total of stock items is set
    // by hand to the 2 that exist.
    s.db.TOT = s.total(21);
    s.db.TOT.TotalItems = 2;
    ASSERT_EQ(s.db.Access.TotalInv.update(), Level::Benign);
    // GONE gets a tag but no stock record, as when an item was deleted after it had been tagged.
    for (const char* no : {"KIT", "PLAIN", "GONE"})
        data::SETTAGPOS_(s.db, data::StockTags, no);

    std::vector<std::string> tagged = rules::taggedStockNumbers(s.ctx);
    // The order in which tags come back is not part of what is checked, so the list is sorted
    // before it is compared.
    std::sort(tagged.begin(), tagged.end());
    ASSERT_EQ(tagged, (std::vector<std::string>{"GONE", "KIT", "PLAIN"}));
    // A missing item counts as success, with a flag to tell it apart. Its tag is dropped, but the
    // item total is not lowered: after GONE and KIT it goes from 2 to 1, not to 0.
    const rules::StockRemovalResult gone = rules::removeStockItem(s.ctx, "GONE");
    EXPECT_TRUE(gone);
    EXPECT_TRUE(gone.missing);
    EXPECT_TRUE(rules::removeStockItem(s.ctx, "KIT"));
    EXPECT_FALSE(s.exists("KIT"));
    EXPECT_EQ(s.rows<data::Special>(data::Special::StockNo_Key, "KIT"), 0u);
    EXPECT_EQ(s.rows<data::SerialNo>(data::SerialNo::StockNo_Key, "KIT"), 0u);
    EXPECT_EQ(s.rows<data::Ststrend>(data::Ststrend::StockNo_Key, "KIT"), 0u);
    EXPECT_EQ(s.total(21).TotalItems, 1);
    EXPECT_EQ(rules::taggedStockNumbers(s.ctx), (std::vector<std::string>{"PLAIN"}));

    EXPECT_TRUE(rules::removeStockItem(s.ctx, "PLAIN"));
    EXPECT_EQ(s.rows<data::Special>(data::Special::StockNo_Key, "PLAIN"), 1u);
    EXPECT_EQ(s.total(21).TotalItems, 0);
    EXPECT_TRUE(rules::taggedStockNumbers(s.ctx).empty());
}

TEST(StockRemoval, AFailureRemovesNothingOfThatItem)
{
    Shop s;
    s.item({"A1"});
    s.db.SEN = data::SerialNo{};
    s.db.SEN.STOCKNO = "A1";
    s.db.SEN.SERIALNO = "SN1";
    ASSERT_EQ(s.db.Access.SerialNo.insert(), Level::Benign);
    data::SETTAGPOS_(s.db, data::StockTags, "A1");
    // The refusal hits the stock record itself, while the serial number and the tag could be
    // removed without trouble. Both must still be there afterwards, whichever order the removal
    // works in.
    files::Statement t = s.db.connection().prepare(
        files::Store::Data, "CREATE TRIGGER refuse BEFORE DELETE ON \"Stock\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_EQ(t.step(), SQLITE_DONE);
    const testing_support::Dump before = s.snapshot();
    const rules::StockRemovalResult r = rules::removeStockItem(s.ctx, "A1");
    EXPECT_FALSE(r);
    // The result names the file that failed, so a caller can tell this from an item that was
    // merely missing.
    ASSERT_TRUE(r.file);
    EXPECT_EQ(s.snapshot(), before);
    EXPECT_EQ(rules::taggedStockNumbers(s.ctx), (std::vector<std::string>{"A1"}));
}

// --- Best sellers ---------------------------------------------------------------------

struct SalesShop : Shop {
    // Adds sales lines and invoices to the shop for the best-seller tests. The invoice number is
    // given by the test, so that line() can refer to it.
    void invoice(files::Int32 no, bool quote = false, bool voided = false)
    {
        db.INV = data::Invoice{};
        db.INV.InvoiceNo = no;
        db.INV.Quotes = quote;
        db.INV.VoidInvoice = voided;
        ASSERT_EQ(db.Access.Invoice.insert(), Level::Benign);
    }
    // Dates are plain day numbers here, which lets the tests place a line exactly on, inside or
    // just outside a range.
    void line(files::Int32 invoiceNo, const char* stockNo, double quantity, files::Int32 date,
              const char* vendor = "")
    {
        db.DEC = data::Description{};
        db.DEC.InvoiceNo = invoiceNo;
        db.DEC.StockNo = stockNo;
        db.DEC.QUANTITY = quantity;
        db.DEC.Date = date;
        db.DEC.VENDOR = vendor;
        db.DEC.DESCRIPTION = std::string("Line of ") + stockNo;
        ASSERT_EQ(db.Access.Description.insert(), Level::Benign);
    }
    // Reads the scratch rows through the quantity key, which gives the largest quantity first. A
    // row without a quantity does not appear, so this can return fewer rows than the table holds.
    // The loop ends at any status but Ok, so a read error would look like the end of the rows.
    std::vector<data::TempFile> counted()
    {
        std::vector<data::TempFile> out;
        files::View v(db.connection(), data::TempFile::table(), &data::TempFile::Quantity_Key.get());
        data::TempFile row;
        while (v.next(row) == files::Status::Ok)
            out.push_back(row);
        return out;
    }
};

TEST(BestSellers, CountsTheSoldQuantitiesOfTheRangePerItemLeavingQuotesAndVoidsOut)
{
    SalesShop s;
    s.item({"A"});
    // db.STO still holds item A from the insert just before, so the update reaches that record.
    s.db.STO.PartNo = "PA";
    ASSERT_EQ(s.db.Access.Stock.update(), Level::Benign);
    s.invoice(1);
    s.invoice(2, true);
    s.invoice(3, false, true);
    // For the range 100 to 110 both end days count, so A sells 2 + 3 = 5. The 7 on day 99 falls
    // outside, the line without a stock number is passed over, and the two lines of 50 belong to a
    // quote and a voided invoice. That leaves 1 for B.
    s.line(1, "A", 2, 100, "First");
    s.line(1, "A", 3, 110, "Second");
    s.line(1, "B", 1, 100);
    s.line(1, "A", 7, 99);
    s.line(1, "", 4, 100);
    s.line(2, "A", 50, 100);
    s.line(3, "B", 50, 100);
    // An earlier run's rows are gone first.
    s.db.TEM = data::TempFile{};
    s.db.TEM.STOCKNO = "OLD";
    s.db.TEM.Quantity = 99;
    ASSERT_EQ(s.db.Access.TempFile.insert(), Level::Benign);

    const rules::BestSellerResult r = rules::countBestSellers(s.ctx, 100, 110);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.items, 2u);
    const std::vector<data::TempFile> rows = s.counted();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].STOCKNO.str(), "A");
    EXPECT_DOUBLE_EQ(rows[0].Quantity, 5);
    EXPECT_EQ(rows[0].PARTNO.str(), "PA");
    EXPECT_EQ(rows[0].VENDOR.str(), "First") << "the first line's vendor";
    EXPECT_EQ(rows[1].STOCKNO.str(), "B");
    EXPECT_DOUBLE_EQ(rows[1].Quantity, 1);
    EXPECT_EQ(rows[1].PARTNO.str(), "") << "an item no longer in stock";

    // One day's range, and a range with no lines.
    ASSERT_TRUE(rules::countBestSellers(s.ctx, 110, 110));
    ASSERT_EQ(s.counted().size(), 1u);
    EXPECT_DOUBLE_EQ(s.counted()[0].Quantity, 3);
    // A range without sales is a success that leaves the table empty, not one that keeps the last
    // result.
    EXPECT_TRUE(rules::countBestSellers(s.ctx, 200, 300));
    EXPECT_TRUE(s.counted().empty());
}

TEST(BestSellers, AStationsFirstRunMakesItsScratchTable)
{
    SalesShop s;
    s.invoice(1);
    s.line(1, "A", 2, 100);
    const rules::BestSellerResult r = rules::countBestSellers(s.ctx, 100, 100);
    ASSERT_TRUE(r) << s.ctx.connection().lastError();
    EXPECT_EQ(s.counted().size(), 1u);
}

TEST(BestSellers, AFailedWriteLeavesTheScratchTableAsItWas)
{
    SalesShop s;
    s.invoice(1);
    s.line(1, "A", 2, 100);
    s.db.TEM = data::TempFile{};
    s.db.TEM.STOCKNO = "OLD";
    s.db.TEM.Quantity = 99;
    ASSERT_EQ(s.db.Access.TempFile.insert(), Level::Benign);
    // The trigger goes into the Work store, where TempFile lives, and not into Data. It refuses
    // inserts only, so the old rows can be deleted before the failure; finding OLD again shows
    // that clearing and filling are undone together.
    files::Statement t = s.db.connection().prepare(
        files::Store::Work, "CREATE TRIGGER refuse BEFORE INSERT ON \"TempFile\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_EQ(t.step(), SQLITE_DONE);
    const rules::BestSellerResult r = rules::countBestSellers(s.ctx, 100, 100);
    EXPECT_FALSE(r);
    // The pointer is compared with the file manager of ctx, since that is the context the run was
    // given; db has a different one for the same table.
    EXPECT_EQ(r.file, &s.ctx.Access.TempFile);
    ASSERT_EQ(s.counted().size(), 1u);
    EXPECT_EQ(s.counted()[0].STOCKNO.str(), "OLD");
}

// --- Back orders ----------------------------------------------------------------------

struct BackOrderShop : Shop {
    // Number of the invoice made by the constructor. backOrder() puts its lines on this invoice,
    // whichever customer the line names.
    files::Int32 original = 0;

    // The settings are placed in the buffers and copied to ctx, because the rules run there. A
    // test that wants another setting must change ctx.SET after construction.
    BackOrderShop(const char* taxType = "European (VAT)")
    {
        db.SET = data::SetUp{};
        db.SET.RECORDNO = 1;
        db.SET.DisplayTaxType = taxType;
        ctx.SET = db.SET;
        ctx.SER = data::SetRep{};
        ctx.SER.PRINTINVOICE = 1;
        customer("C1");
        db.INV = data::Invoice{};
        db.INV.CustomerNo = "C1";
        EXPECT_EQ(db.Access.Invoice.insert(), Level::Benign);
        // Read after the insert, since no number was set before it.
        original = db.INV.InvoiceNo;
    }
    // The discount is a percentage and the tax rate a fraction: 10 means 10 %, while a tax of 10 %
    // is given as 0.1.
    void customer(const char* no, double discount = 0, double taxRate = 0)
    {
        db.CUS = data::Customer{};
        db.CUS.CustomerNo = no;
        db.CUS.CustomerDiscount = discount;
        db.CUS.TaxAmount = taxRate;
        ASSERT_EQ(db.Access.Customer.insert(), Level::Benign);
    }
    // The whole quantity of the line is still owed, so both quantity fields get the same figure.
    // The customer is not created here: a line may name one that has no record.
    void backOrder(const char* customerNo, const char* stockNo, double owed, double price = 50, bool flag = true)
    {
        db.DEC = data::Description{};
        db.DEC.InvoiceNo = original;
        db.DEC.CustomerNo = customerNo;
        db.DEC.StockNo = stockNo;
        db.DEC.QUANTITY = owed;
        db.DEC.PRICE = price;
        db.DEC.TAXABLE = 1;
        db.DEC.BackOrder = flag;
        db.DEC.AMOUNTBACKORDERED = owed;
        ASSERT_EQ(db.Access.Description.insert(), Level::Benign);
    }
    std::vector<data::Description> linesOf(files::Int32 invoiceNo)
    {
        std::vector<data::Description> out;
        EXPECT_EQ(files::readRange<data::Description>(db.connection(), data::Description::InvoiceNo_Key.get(),
                                                      {files::Value(std::int64_t(invoiceNo))}, out),
                  files::Status::Ok);
        return out;
    }
    // Runs the rule through ctx with a fixed salesman and the date of the test world, so the tests
    // can check both on the invoice.
    rules::BackOrderInvoice invoice(const char* no)
    {
        return rules::invoiceBackOrders(ctx, no, {"S9", "Sam"}, tw.world().today());
    }
};

TEST(BackOrders, CollectsEachCustomerOnceAndReplacesAnEarlierRun)
{
    BackOrderShop s;
    s.customer("C2");
    s.backOrder("C1", "A", 1);
    s.backOrder("C1", "B", 1);
    s.backOrder("C2", "A", 1);
    s.backOrder("C3", "A", 1, 50, false); // not flagged: not counted
    // A scratch row of another use (no customer) stays.
    s.db.TEM = data::TempFile{};
    s.db.TEM.STOCKNO = "X";
    ASSERT_EQ(s.db.Access.TempFile.insert(), Level::Benign);
    // The second pass must give the same answer as the first. If it added to the rows instead of
    // replacing them, the table would end with 5 rows; it has 3, two customers and the unrelated
    // row.
    for (int run = 0; run < 2; ++run) {
        const rules::BackOrderCollect r = rules::collectBackOrders(s.ctx);
        EXPECT_TRUE(r);
        EXPECT_EQ(r.customers, 2u);
        EXPECT_EQ(rules::backOrderCustomers(s.ctx), (std::vector<std::string>{"C1", "C2"}));
    }
    EXPECT_EQ(s.db.Access.TempFile.records(), 3);
}

TEST(BackOrders, MovesTheCoveredLinesIntoOnePostedInvoice)
{
    BackOrderShop s;
    // Of A 5 are owed and 4 are on hand, so that line is short and stays whole; no part delivery
    // is made. B owes 3 of 10, so it moves: 3 × 50 = 150 due and 7 left in stock.
    s.item({"A", 10, 50, "", "", "", 4});
    s.item({"B", 10, 50, "", "", "", 10});
    s.backOrder("C1", "A", 5);
    s.backOrder("C1", "B", 3);
    // The expected total is taken relative to this figure, so it does not matter what the count
    // was before the run.
    const double before = s.total(1).TotalItems;
    const rules::BackOrderInvoice r = s.invoice("C1");
    ASSERT_TRUE(r);
    ASSERT_NE(r.invoiceNo, 0);
    EXPECT_EQ(r.linesMoved, 1u);
    EXPECT_EQ(r.linesShort, 1u);

    const data::Invoice inv = s.stored(r.invoiceNo);
    EXPECT_EQ(inv.BACKORDERINVOICE, 1);
    EXPECT_EQ(inv.SalesmanNo.str(), "S9");
    EXPECT_EQ(inv.Year, picture::year(s.tw.world().today()));
    EXPECT_EQ(inv._draft, 0);
    EXPECT_DOUBLE_EQ(inv.TotalDue, 150);
    const std::vector<data::Description> lines = s.linesOf(r.invoiceNo);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].StockNo.str(), "B");
    EXPECT_DOUBLE_EQ(lines[0].QUANTITY, 3);
    EXPECT_EQ(lines[0].BackOrder, 0);
    EXPECT_DOUBLE_EQ(s.storedItem("B").AmountInStock, 7);
    EXPECT_DOUBLE_EQ(s.storedItem("A").AmountInStock, 4);
    // The old lines: the short one still waits, the moved one no longer.
    for (const data::Description& d : s.linesOf(s.original))
        EXPECT_EQ(d.BackOrder, d.StockNo.str() == "A" ? 1 : 0) << d.StockNo.str();
    EXPECT_DOUBLE_EQ(s.storedCustomer("C1").Balance, 150);
    EXPECT_EQ(s.total(1).TotalItems, before + 1);
    EXPECT_DOUBLE_EQ(s.total(1).TOTALDUE, 150);
    std::vector<data::Finance> fin;
    ASSERT_EQ(files::readRange<data::Finance>(s.db.connection(), data::Finance::InvoiceNo_Key.get(),
                                              {files::Value(std::int64_t(r.invoiceNo))}, fin),
              files::Status::Ok);
    ASSERT_EQ(fin.size(), 1u);
    EXPECT_EQ(fin[0].DisplayPaymentTerms.str(), "BACKORDER");
    EXPECT_DOUBLE_EQ(fin[0].AmountDue, 150);
    // The run tags the new invoice and its customer. When no invoice is made, both tag counts stay
    // at 0, as the next test checks.
    EXPECT_EQ(data::GETTAG_(s.db, 3, r.invoiceNo), 1);
    EXPECT_EQ(data::GETTAGPOS_(s.db, data::CustomerTags, "C1"), 1);

    // Undone as any invoice: the stock and the balance come back.
    s.ctx.INV = s.stored(r.invoiceNo);
    EXPECT_TRUE(rules::unpostInvoice(s.ctx, s.ctx.INV, rules::Unpost{}));
    EXPECT_DOUBLE_EQ(s.storedItem("B").AmountInStock, 10);
    EXPECT_DOUBLE_EQ(s.storedCustomer("C1").Balance, 0);
}

TEST(BackOrders, NothingToMoveMakesNoInvoice)
{
    BackOrderShop s;
    s.item({"A", 10, 50, "", "", "", 4});
    s.backOrder("C1", "A", 5);
    // An item without a stock record has nothing on hand to cover the line, so it cannot be moved.
    s.backOrder("C1", "NOSUCH", 1);
    const files::Int32 invoices = files::Int32(s.db.Access.Invoice.records());
    for (const char* customer : {"C1", "C2"}) { // only short lines; no line at all
        // Having nothing to do is a success with invoice number 0. A caller must look at the
        // number as well as the result before using the invoice.
        const rules::BackOrderInvoice r = s.invoice(customer);
        EXPECT_TRUE(r);
        EXPECT_EQ(r.invoiceNo, 0);
    }
    EXPECT_EQ(s.db.Access.Invoice.records(), invoices);
    EXPECT_EQ(data::CNTTAG_(s.db, 3), 0);
    EXPECT_EQ(data::CNTTAGPOS_(s.db, data::CustomerTags), 0);
}

TEST(BackOrders, AnUntrackedItemKeepsItsStockButMustCoverTheLine)
{
    BackOrderShop s;
    s.item({"A", 10, 50, "", "", "", 4});
    s.db.STO = s.storedItem("A");
    s.db.STO.DoNotTrackStock = 1;
    ASSERT_EQ(s.db.Access.Stock.update(), Level::Benign);
    s.backOrder("C1", "A", 5);
    // Not tracking the stock does not waive the check: 5 owed against 4 on hand is still short.
    EXPECT_EQ(s.invoice("C1").invoiceNo, 0);
    // Each line is measured against the whole 4 on hand: none counts it down.
    s.backOrder("C1", "A", 3);
    s.backOrder("C1", "A", 3);
    // The line of 5 is short again, while both lines of 3 pass although together they need 6.
    const rules::BackOrderInvoice r = s.invoice("C1");
    EXPECT_EQ(r.linesMoved, 2u);
    EXPECT_EQ(r.linesShort, 1u);
    EXPECT_DOUBLE_EQ(s.storedItem("A").AmountInStock, 4);
}

TEST(BackOrders, FiguresFollowTheDiscountAndTheTaxSystem)
{
    struct Case {
        const char* taxType;
        double discount;
        double rate;
        double tax;
        double totalDue;
    };
    const Case cases[] = {
        {"European (VAT)", 10, 0.1, 9, 99},  // tax on 90, total from 90
        {"Australia (GST)", 0, 0.1, 10, 110}, // the tax is inside the amount
    };
    for (const Case& c : cases) {
        BackOrderShop s(c.taxType);
        // A customer of its own is needed because C1 has neither discount nor tax rate. In the
        // first case 2 × 50 = 100 less 10 % is 90, the tax is 9 and the total 99.
        s.customer("D1", c.discount, c.rate);
        s.item({"A", 10, 50, "", "", "", 10});
        s.backOrder("D1", "A", 2);
        const rules::BackOrderInvoice r = s.invoice("D1");
        ASSERT_TRUE(r) << c.taxType;
        const data::Invoice inv = s.stored(r.invoiceNo);
        EXPECT_DOUBLE_EQ(inv.CUSTOMERDISCOUNT, c.discount) << c.taxType;
        // A rate of 0.1 has no exact binary form, so the figures are compared within a small
        // tolerance.
        EXPECT_NEAR(inv.Tax, c.tax, 0.001) << c.taxType;
        EXPECT_NEAR(inv.TotalDue, c.totalDue, 0.001) << c.taxType;
        EXPECT_NEAR(s.storedCustomer("D1").Balance, c.totalDue, 0.001) << c.taxType;
    }
}

TEST(BackOrders, WithoutPricesTheInvoiceCarriesNoAmounts)
{
    BackOrderShop s;
    // Despite its name, this setting at 1 leaves the amounts off the invoice. The goods still
    // move, so the stock falls from 10 to 8 while the money totals stay put.
    s.ctx.SET.ADDBACKORDERPRICE = 1;
    s.item({"A", 10, 50, "", "", "", 10});
    s.backOrder("C1", "A", 2);
    const double totalDue = s.total(1).TOTALDUE;
    const rules::BackOrderInvoice r = s.invoice("C1");
    ASSERT_TRUE(r);
    const data::Invoice inv = s.stored(r.invoiceNo);
    EXPECT_DOUBLE_EQ(inv.TotalDue, 0);
    EXPECT_DOUBLE_EQ(inv.RETAIL, 0);
    EXPECT_DOUBLE_EQ(s.linesOf(r.invoiceNo).at(0).AMOUNT, 0);
    EXPECT_DOUBLE_EQ(s.total(1).TOTALDUE, totalDue);
    EXPECT_DOUBLE_EQ(s.storedItem("A").AmountInStock, 8);
}

TEST(BackOrders, AFailureLeavesThatCustomerUntouched)
{
    BackOrderShop s;
    s.item({"A", 10, 50, "", "", "", 10});
    s.backOrder("C1", "A", 2);
    // Moving a line must lower the stock, so refusing writes to Stock stops the run part of the
    // way through the posting.
    s.refuse("Stock");
    const testing_support::Dump before = s.snapshot();
    const rules::BackOrderInvoice r = s.invoice("C1");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.invoiceNo, 0);
    // Compares the names of the changed tables with an empty set, so a failing test prints which
    // tables were left altered.
    EXPECT_EQ(testing_support::changed(before, s.snapshot()), std::set<std::string>{});
    EXPECT_EQ(s.reported(), 1u);
    EXPECT_EQ(data::CNTTAG_(s.db, 3), 0);
}

// --- The mail-merge file and letters ----------------------------------------------------

// The company column is blank in the header and in a row whose customer has one.
TEST(MergeFile, WritesTheHeaderAndOneQuotedRowPerCustomer)
{
    testing_support::TestWorld tw;
    const QString home = tw.world().workingFolder();
    letters::MergeFile f;
    QString error;
    ASSERT_TRUE(f.open(home, &error)) << error.toStdString();
    // A second run is told and writes nothing.
    letters::MergeFile second;
    // The first object still has the file open, which is what makes this one refuse. It must be
    // closed before the last check can succeed.
    EXPECT_FALSE(second.open(home, &error));
    EXPECT_TRUE(error.contains("in use"));

    data::Customer a;
    a.CustomerNo = "C10";
    // Chosen for the quoting: a quote inside a field is written twice, so "Red" becomes ""Red""
    // within the quoted field.
    a.Customer_ = "Ann \"Red\" Lee";
    a.Company = "Lee, Ltd";
    a.Balance = 12.5;
    a.CreditLimit = 100;
    data::Customer b;
    b.CustomerNo = "C2";
    ASSERT_TRUE(f.append(a));
    ASSERT_TRUE(f.append(b));
    ASSERT_TRUE(f.close());

    QFile text(letters::mergeFilePath(home));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves the carriage return at the end of each row, which is why
    // the expected rows end in \r. The final line feed produces the empty fourth piece.
    const QList<QByteArray> rows = text.readAll().split('\n');
    ASSERT_EQ(rows.size(), 4); // three rows and the end of the last
    EXPECT_EQ(rows[0], "\"CustomerNo\",\"Customer\",\"\",\"Address\",\"Address2\",\"Address3\",\"City\","
                       "\"Sta\",\"County\",\"Country\",\"ZipCode\",\"PhoneNo\",\"PhoneNO2\",\"FaxNo\",\"ATTN\","
                       "\"Balance\",\"CreditLimit\"\r");
    // Text is quoted even when empty, while the two amounts are written bare with two decimals, so
    // 12.5 becomes 12.50.
    EXPECT_EQ(rows[1], "\"C10\",\"Ann \"\"Red\"\" Lee\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                       "\"\",\"\",\"\",12.50,100.00\r");
    EXPECT_TRUE(rows[2].startsWith("\"C2\","));

    // Once the first has let it go, another run can take it.
    EXPECT_TRUE(second.open(home, &error));
}

TEST(Letters, TheLetterIsOneAbsoluteArgumentBlanksAndAll)
{
    // The blanks around the program are trimmed, but those in the folder and the letter name are
    // kept. The path is passed as one list entry, so it needs no quotes and is not split at its
    // blanks.
    const letters::LetterCommand c = letters::letterCommand(" /opt/wp/wp ", "/home/a b", "Thank You");
    EXPECT_EQ(c.program, "/opt/wp/wp");
    EXPECT_EQ(c.arguments, QStringList{"/home/a b/letters/Thank You.doc"});
    EXPECT_EQ(letters::letterNames().size(), 11);
    EXPECT_EQ(letters::letterNames().back(), "Thank You");
}

} // namespace

// --- The scratch table's users ---------------------------------------------------------

TEST(ScratchTable, aHeldTableIsNotEmptiedAndTheBestSellerLeavesAHoldersBackOrders)
{
    SalesShop s;
    s.invoice(1);
    s.line(1, "A", 2, 100);
    // Makes the two kinds of scratch row: one with a customer belongs to the back orders, one with
    // only a stock number to the best sellers.
    auto row = [&s](const char* customer, const char* stock) {
        s.db.TEM = data::TempFile{};
        s.db.TEM.CUSTOMERNO = customer;
        s.db.TEM.STOCKNO = stock;
        ASSERT_EQ(s.db.Access.TempFile.insert(), Level::Benign);
    };
    row("C1", "");
    row("", "OLD");
    {
        // A back-order run at work on the same station.
        const data::ScratchHold backOrders;
        // Refused while someone else holds the table, and both rows are still there.
        EXPECT_EQ(data::emptyScratch(s.ctx), data::ScratchEmptied::Held);
        EXPECT_EQ(s.db.Access.TempFile.records(), 2);
        ASSERT_TRUE(rules::countBestSellers(s.ctx, 100, 100));
        EXPECT_EQ(rules::backOrderCustomers(s.ctx), (std::vector<std::string>{"C1"}));
        // One row is seen although the row for C1 is also stored: it has no quantity, so the
        // quantity key leaves it out.
        ASSERT_EQ(s.counted().size(), 1u);
        EXPECT_EQ(s.counted()[0].STOCKNO.str(), "A") << "the earlier run's row went";
        // Its own hold does not stop its holder.
        EXPECT_EQ(data::emptyScratch(s.ctx, &backOrders), data::ScratchEmptied::Emptied);
        EXPECT_EQ(s.db.Access.TempFile.records(), 0);
    }
    // The hold ended with the block above, so no explicit release is needed.
    EXPECT_EQ(data::ScratchHold::held(), 0);
    row("C1", "");
    // Nobody else holds it: the best-seller run starts from an empty table.
    ASSERT_TRUE(rules::countBestSellers(s.ctx, 100, 100));
    EXPECT_TRUE(rules::backOrderCustomers(s.ctx).empty());
    // With no hold in force the row for C1 goes too, and only the new count for A remains.
    EXPECT_EQ(s.db.Access.TempFile.records(), 1);
    EXPECT_EQ(data::emptyScratch(s.ctx), data::ScratchEmptied::Emptied);
    EXPECT_EQ(s.db.Access.TempFile.records(), 0);
}

TEST(ScratchTable, aStationThatNeverUsedItHasNothingToEmpty)
{
    testing_support::TestWorld tw;
    data::Context ctx(tw.world());
    EXPECT_EQ(data::emptyScratch(ctx), data::ScratchEmptied::Emptied);
    // Emptying must not create the table's file as a side effect on a station that has none.
    EXPECT_FALSE(QFileInfo::exists(tw.workPath("TempFile.rkd")));
}
