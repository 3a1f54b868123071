/*
 * Drives the invoice line form by simulated typing and clicks, then checks what reached the stock,
 * serial number and line tables. The first tests call the quantity and price level rules directly,
 * and the last one calls the posting function without a form. The fixture keeps invoice 500 in the
 * context the form works on and reads stock back through a second context, so a check sees what
 * was stored and not what the form left in its buffers. A typical test sets the company switches,
 * adds stock, queues the operator's answers, opens the form and presses OK or Cancel.
 */
#include "data/Library.h"
#include "data/Stations.h"
#include "data/tagging/Tagging.h"
#include "platform/files/View.h"
#include "platform/runtime/Runtime.h"
#include "tables/invoices/LineForm.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

using files::Level;

namespace {

using testing_support::Operator;
using testing_support::settle;
using testing_support::type;

// The defaults give a tracked, untaxed item with nothing on hand. Tests fill it by position, as in
// {"S", 10, false, true} for a serialised item, so the order of the members matters and a new one
// belongs at the end.
struct Item {
    const char* no;
    double inStock = 0;
    bool untracked = false;
    bool serialised = false;
    bool auction = false;
    double backOrdered = 0;
    bool taxable = false;
};

// The switches that configure() writes to the setup record. One left out is written as false, so a
// second call does not add to the first but replaces it.
struct Company {
    bool chargeBackOrders = false;
    bool doNotTrack = false;
    bool addNewItems = false;
    bool prohibitSelling = false;
    bool graduatedTax = false; // above a base price of 100 at 9 %
};

// The table pairs each rule with the switches that lift it. Tracking turned off by item or company
// lifts the stock checks, and adding new items lifts the limit for a new auction line but not for
// a changed one.
TEST(LineRules, QuantityChecksFollowTrackingAndTheSellingRules)
{
    using V = tables::QuantityCheck;
    // The seven flags are filled by position, so two of them swapped still compile but test
    // another case.
    struct Row {
        const char* what;
        double quantity, onHand, minimum;
        bool labor, auction, changed, itemUntracked, companyUntracked, prohibit, addNew;
        V::Verdict verdict;
    };
    // With selling prohibited, the minimum has to stay on the shelf: 3 on hand less 2 sold leaves
    // 1, below the minimum of 2, while selling 1 leaves exactly 2 and passes.
    const Row rows[] = {
        {"more than on hand", 5, 3, 0, false, false, false, false, false, false, false, V::AskOverStock},
        {"all on hand", 3, 3, 0, false, false, false, false, false, false, false, V::Fine},
        {"item untracked", 5, 3, 0, false, false, false, true, false, false, false, V::Fine},
        {"company untracked", 5, 3, 0, false, false, false, false, true, false, false, V::Fine},
        {"new items added", 5, 3, 0, false, false, false, false, false, false, true, V::Fine},
        {"labor", 5, 3, 0, true, false, false, false, false, false, false, V::Fine},
        {"prohibited, too many", 4, 3, 0, false, false, false, false, false, true, false, V::Prohibited},
        {"prohibited, below minimum", 2, 3, 2, false, false, false, false, false, true, false, V::Prohibited},
        {"prohibited, minimum kept", 1, 3, 2, false, false, false, false, false, true, false, V::Fine},
        {"prohibited, untracked", 4, 3, 0, false, false, false, true, false, true, false, V::Fine},
        {"auction, new line", 4, 3, 0, false, true, false, false, false, false, false, V::OnlyOnHand},
        {"auction, new items added", 4, 3, 0, false, true, false, false, false, false, true, V::Fine},
        {"auction, changed line", 4, 3, 0, false, true, true, false, false, false, true, V::OnlyOnHand},
        {"auction, untracked", 4, 3, 0, false, true, false, true, false, false, false, V::Fine},
    };
    for (const Row& r : rows) {
        // Fresh records for each row keep a flag of one case from reaching the next.
        data::Description dec;
        dec.QUANTITY = r.quantity;
        dec.LABORBUTTON = r.labor;
        dec.AUCTIONITEM = r.auction;
        data::Stock sto;
        sto.MinAmount = r.minimum;
        sto.DoNotTrackStock = r.itemUntracked;
        data::SetUp set;
        set.DONOTTRACKSTOCK = r.companyUntracked;
        set.PROHIBITESELLING = r.prohibit;
        set.ADDNEWITEMSTOSTOCK = r.addNew;
        EXPECT_EQ(tables::checkQuantity(dec, sto, set, r.onHand, r.changed).verdict, r.verdict) << r.what;
    }
}

// DEALER stands on levels 3 and 5, at 8 and 7, and the later one wins, so the default is 7.
TEST(LineRules, DefaultPriceLevelIsTheLastLevelWithItsLabel)
{
    // PRICE2 is left unset although its label is filled, which makes level 2 one that may not be
    // offered. Levels 1, 3 and 5 remain.
    data::Description dec;
    dec.PRICE1 = 10;
    dec.PRICE3 = 8;
    dec.PRICE5 = 7;
    dec.PRICELABEL1 = "RETAIL";
    dec.PRICELABEL2 = "UNPRICED";
    dec.PRICELABEL3 = "DEALER";
    dec.PRICELABEL5 = "DEALER";
    const std::vector<tables::PriceLevel> levels = tables::priceLevels(dec);
    ASSERT_EQ(levels.size(), 3u) << "levels without a price are not offered";
    struct Row {
        const char* label;
        std::optional<double> price;
    };
    // The blanks after DEALER must not spoil the match. A label found on no offered level, or an
    // empty one, gives no price rather than 0.
    for (const Row& r : {Row{"DEALER   ", 7}, Row{"RETAIL", 10}, Row{"UNPRICED", std::nullopt}, Row{"", std::nullopt}})
        EXPECT_EQ(tables::defaultLevelPrice(levels, r.label), r.price) << r.label;
    // Unlabelled levels are no customer's default.
    dec.PRICELABEL3 = "";
    // Level 3 still has its price of 8 here, so an empty customer label would match it if labels
    // were simply compared.
    EXPECT_EQ(tables::defaultLevelPrice(tables::priceLevels(dec), ""), std::nullopt);
}

// An invoice open on the invoice form's context, and its stock, as the line form finds them.
class LineForm : public ::testing::Test {
protected:
    // Declared before the contexts because both are built on its world and must go first.
    testing_support::TestWorld tw;
    // Answers the prompts from a queue and keeps what was shown. The runtime holds its address, so
    // TearDown has to take it out again.
    Operator person;
    // The context handed to the form: its buffers carry the invoice, the line and the setup in,
    // and GlobalResponse carries the outcome back.
    std::unique_ptr<data::Context> ctx;
    // A second context on the same world. It reads stored records without touching the form's
    // buffers and also plays the other station.
    std::unique_ptr<data::Context> reader;

    // The invoice is only filled into the buffer, not written to a file. The form takes the
    // customer, date and salesman of a new line from there, so these values come back in the
    // checks of stored lines.
    void SetUp() override
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        tables::registerLineForm(rt);
        ctx = std::make_unique<data::Context>(tw.world());
        reader = std::make_unique<data::Context>(tw.world());
        data::Invoice& inv = ctx->INV;
        inv.InvoiceNo = 500;
        inv.CustomerNo = "C1";
        inv.Date = 81234;
        inv.SalesmanNo = "S7";
        inv.USEPERCENTDISCOUNT = 1;
        // Five percent is also the rate below the graduated tax base, where the two rates are
        // combined.
        inv.TAXRATE = 0.05;
        // Writes a setup record with the switches off, so a test that needs none of them can skip
        // the call.
        configure({});
    }
    // Windows close first and settle() lets their deferred deletion run while the context they
    // refer to still exists. The presenter goes last, before the operator it points to is
    // destroyed with the fixture.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        settle();
        reader.reset();
        ctx.reset();
        runtime::Runtime::get().errors().setPresenter(nullptr);
    }


    // May be called again in the middle of a test, but before the form that should follow the new
    // switches is opened. A failed ASSERT leaves only this function, not the test that called it.
    void configure(const Company& s)
    {
        files::FileManager& f = ctx->Access.SetUp;
        ASSERT_EQ(f.open(), Level::Benign);
        // Clearing comes before the key is set, since it would wipe the key, and it gives an
        // insert an empty record to start from.
        f.table().clear(ctx->SET);
        ctx->SET.RECORDNO = 1;
        // Record 1 may exist from an earlier call, so the lookup chooses between update and insert
        // below.
        const bool exists = f.tryFetch(data::SetUp::RecordNo_Key) == Level::Benign;
        data::SetUp& set = ctx->SET;
        set.DisplayTaxType = "United States (TAX)";
        set.QUANTITY = 1;
        set.LABORCHARGESTRING = "LABOR";
        set.LABORGLOBALTEXT = "Labor charge";
        set.LABORRATE = 40;
        set.ADDBACKORDERPRICE = s.chargeBackOrders;
        set.DONOTTRACKSTOCK = s.doNotTrack;
        set.ADDNEWITEMSTOSTOCK = s.addNewItems;
        set.PROHIBITESELLING = s.prohibitSelling;
        // The base and rate below are written even when the switch is off. With it on, a unit at
        // 150 is taxed 100 * 0.05 + 50 * 0.09 = 9.5.
        set.GraduatedTax = s.graduatedTax;
        set.GRADUATEDTAXBASE = 100;
        set.GRADUATEDTAXAMOUNT = 0.09;
        ASSERT_EQ(exists ? f.update() : f.insert(), Level::Benign);
        f.close();
    }

    // Inserts one item with a single price level, named RETAIL. Its description is "Item " and its
    // number, which the tests later look for in the line.
    void addItem(const Item& i, double retail = 10)
    {
        files::FileManager& f = ctx->Access.Stock;
        ASSERT_EQ(f.open(), Level::Benign);
        f.table().clear(ctx->STO);
        data::Stock& sto = ctx->STO;
        sto.StockNo = i.no;
        sto.Description = std::string("Item ") + i.no;
        sto.AmountInStock = i.inStock;
        sto.AmountBackOrdered = i.backOrdered;
        sto.DoNotTrackStock = i.untracked;
        sto.SerialNoHistory = i.serialised;
        sto.AuctionItem = i.auction;
        sto.Taxable = i.taxable;
        sto.Retail = retail;
        sto.Price1 = "RETAIL";
        ASSERT_EQ(f.insert(), Level::Benign) << i.no;
        f.close();
    }

    // Gives a copy of the stored item, or nothing when it is not in the file, which is how a
    // removed auction item shows. It uses EXPECT because a fatal assertion needs a function
    // returning void.
    std::optional<data::Stock> stored(const char* no)
    {
        files::FileManager& f = reader->Access.Stock;
        EXPECT_EQ(f.open(), Level::Benign);
        f.table().clear(reader->STO);
        reader->STO.StockNo = no;
        const bool found = f.tryFetch(data::Stock::StockNo_Key) == Level::Benign;
        // The file is closed on both paths, before the result is looked at.
        f.close();
        if (!found)
            return std::nullopt;
        return reader->STO;
    }

    // The invoice's lines as stored, in item order, drafts left out.
    std::vector<data::Description> lines()
    {
        files::View v(reader->connection(), data::Description::table(), &data::Description::InvoiceNo_Key.get());
        // Only the invoice number is fixed, so the view runs through that invoice's lines in key
        // order and back() is the line added last.
        v.setRange({files::Value(std::int64_t(500))});
        std::vector<data::Description> out;
        data::Description d;
        while (v.next(d) == files::Status::Ok)
            out.push_back(d);
        return out;
    }

    // The form for a new line (or a change of the line in DEC), shown and active.
    window::Form* open(int request)
    {
        // The form reads the request when it is built, so it has to be set before the factory
        // runs. For a change, the caller must also have put the stored line in DEC.
        ctx->GlobalRequest = request;
        // Built by its registered name, which works only after registerLineForm() has run in
        // SetUp.
        QWidget* w = (*runtime::Runtime::get().factory("Upd:InvoiceDescription"))(*ctx, {});
        auto* form = qobject_cast<window::Form*>(w);
        if (!form)
            return nullptr;
        // Once the form has closed, its pointer is dead. Tests that go on must take the pointer of
        // a new open().
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        form->activateWindow();
        // Simulated keys need the window to have the focus, so typing waits until it is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }
    // A new line of the item, quantity typed, OK pressed.
    void sell(const char* no, double quantity)
    {
        // Any question raised on the way is answered from person.answers, which the caller has to
        // fill before calling.
        window::Form* form = open(platform::InsertRecord);
        ASSERT_TRUE(form);
        // The item goes in before the quantity, because the quantity is judged against what that
        // item has on hand.
        type(form, "STOCKNO", no);
        type(form, "QUANTITY", QString::number(quantity));
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(ctx->GlobalResponse, platform::RequestCompleted) << no;
    }
};

// Five sold from 3 leave -2 in stock and 2 on back order, and the 3 that ship cost 30. Two more
// from -2 leave -4 and raise the item's back order to 4, while the line ships nothing and costs 0.
TEST_F(LineForm, ShortSaleBacksOrderWhatIsMissingAndChargesOnlyWhatShips)
{
    addItem({"A", 3});
    // The second row starts from the stock the first one left, so the rows cannot be reordered.
    struct Row {
        double quantity;
        double inStock, onOrder;
        double lineBackOrder, amount;
    };
    // Back-ordered units are not charged: the line is figured again after booking.
    const Row rows[] = {
        {5, -2, 2, 2, 30},
        {2, -4, 4, 2, 0},
    };
    int item = 0;
    for (const Row& r : rows) {
        person.shown.clear();
        person.answers = {errors::Yes};
        sell("A", r.quantity);
        ASSERT_EQ(person.shown.size(), 1u);
        // What was on hand before the sale is worked back from the row: -2 + 5 = 3, then -4 + 2 =
        // -2.
        EXPECT_EQ(person.shown[0].text, QStringLiteral("The Quantity you entered (%1) is greater than the Quantity on "
                                                       "hand (%2).  Do you wish to continue?")
                                            .arg(r.quantity)
                                            .arg(r.inStock + r.quantity));
        EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, r.inStock);
        EXPECT_DOUBLE_EQ(stored("A")->AmountBackOrdered, r.onOrder);
        // Stays 1 after the second sale too, so it marks that the item was sold and does not count
        // sales.
        EXPECT_EQ(stored("A")->SoldCustomerHistory, 1);
        const std::vector<data::Description> ls = lines();
        // Line numbers run on from 1, so the pass count is also the expected ItemNo.
        ASSERT_EQ(ls.size(), std::size_t(++item));
        const data::Description& d = ls.back();
        EXPECT_EQ(d.ItemNo, item);
        EXPECT_EQ(d.CustomerNo.str(), "C1");
        EXPECT_EQ(d.SalesNo.str(), "S7");
        EXPECT_EQ(d.Date, 81234);
        EXPECT_EQ(d.BackOrder, 1);
        EXPECT_DOUBLE_EQ(d.AMOUNTBACKORDERED, r.lineBackOrder);
        EXPECT_DOUBLE_EQ(d.AMOUNT, r.amount);
        EXPECT_EQ(d.DESCRIPTION.str(), "Item A");
    }
}

// A quantity of 2.5 counts as two whole units here: the tax is 2 * 9.5 = 19 and the amount 2 * 150
// = 300, not 375.
TEST_F(LineForm, GraduatedTaxShowsOneUnitsDiscountTotalAndStoresTheUnitsCounted)
{
    configure({.graduatedTax = true});
    addItem({.no = "G", .inStock = 10, .taxable = true}, 150);
    window::Form* form = open(platform::InsertRecord);
    ASSERT_TRUE(form);
    type(form, "STOCKNO", "G");
    type(form, "QUANTITY", "2.5");
    // The label is read before OK, while the form is still there.
    auto* total = form->findChild<QLabel*>("TAXDISCOUNTED");
    ASSERT_TRUE(total);
    EXPECT_EQ(total->text().trimmed(), "150.00") << "above the base it is one unit's price after the discount";
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    const std::vector<data::Description> ls = lines();
    ASSERT_EQ(ls.size(), 1u);
    // Each unit: 5 % of the base 100 and 9 % of the 50 above it.
    EXPECT_NEAR(ls[0].TAX, 19, 1e-9);
    EXPECT_DOUBLE_EQ(ls[0].AMOUNT, 300);
}

// Five are sold from 3, which would raise the over-stock question for a tracked item. Neither
// stock nor back order may move, yet the item is still marked as sold.
TEST_F(LineForm, UntrackedStockKeepsItsQuantityButRecordsTheSale)
{
    struct Row {
        Item item;
        bool companyUntracked;
    };
    // U is untracked by its own flag, V by the company's switch alone.
    const Row rows[] = {{{"U", 3, true}, false}, {{"V", 3}, true}};
    for (const Row& r : rows) {
        configure({.doNotTrack = r.companyUntracked});
        addItem(r.item);
        person.shown.clear();
        sell(r.item.no, 5);
        EXPECT_TRUE(person.shown.empty()) << "no question for untracked stock";
        EXPECT_DOUBLE_EQ(stored(r.item.no)->AmountInStock, 3);
        EXPECT_DOUBLE_EQ(stored(r.item.no)->AmountBackOrdered, 0);
        EXPECT_EQ(stored(r.item.no)->SoldCustomerHistory, 1);
        EXPECT_EQ(lines().back().BackOrder, 0);
    }
}

// Selling 3 of 2 leaves A at -1 with 1 on back order. Moving the line to B returns all 3, so A is
// back at 2, and then takes 2 from B's 10.
TEST_F(LineForm, ChangedLineGivesTheOldItemBackAndKeepsItsPrice)
{
    addItem({"A", 2});
    addItem({"B", 10});
    person.answers = {errors::Yes};
    sell("A", 3);
    ASSERT_DOUBLE_EQ(stored("A")->AmountInStock, -1);
    ASSERT_DOUBLE_EQ(stored("A")->AmountBackOrdered, 1);

    // The customer's default level would price A at 10; the line was priced by hand.
    std::vector<data::Description> ls = lines();
    ASSERT_EQ(ls.size(), 1u);
    // A change works on the line held in DEC, so the stored one is loaded before the form opens.
    ctx->DEC = ls[0];
    window::Form* form = open(platform::ChangeRecord);
    ASSERT_TRUE(form);
    ctx->INV.DEFAULTPRICELABEL = "RETAIL";
    // PRICE:2 is the field for a typed price; the control named PRICE is the list of levels.
    type(form, "PRICE:2", "12");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    // Loaded again because the save rewrote the line; the older copy would no longer match the
    // stored one.
    ctx->DEC = lines()[0];
    form = open(platform::ChangeRecord);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->findChild<QLineEdit*>("PRICE:2")->text().toDouble(), 12) << "reopening keeps the price";
    type(form, "STOCKNO", "B");
    type(form, "QUANTITY", "2");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(ctx->GlobalResponse, platform::RequestCompleted);

    EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, 2);
    EXPECT_DOUBLE_EQ(stored("A")->AmountBackOrdered, 0) << "its back order goes, not below 0";
    EXPECT_DOUBLE_EQ(stored("B")->AmountInStock, 8);
    ls = lines();
    ASSERT_EQ(ls.size(), 1u);
    EXPECT_EQ(ls[0].StockNo.str(), "B");
    EXPECT_EQ(ls[0].BackOrder, 0);
    // The hand-made price survives the change of item as well, although B's own level is 10. Two
    // units at 12 give 24.
    EXPECT_DOUBLE_EQ(ls[0].PRICE, 12);
    EXPECT_DOUBLE_EQ(ls[0].AMOUNT, 24);
}

// For a serialised item the tagged numbers decide the quantity. Three tags turn the typed 7 into
// 3, and the stock goes from 10 to 7.
TEST_F(LineForm, TaggedSerialNumbersMakeTheQuantityAndAreSold)
{
    addItem({"S", 10, false, true});
    std::vector<files::Int32> records;
    files::FileManager& f = ctx->Access.SerialNo;
    ASSERT_EQ(f.open(), Level::Benign);
    for (const char* s : {"A1", "B2", "C3", "D4"}) {
        f.table().clear(ctx->SEN);
        ctx->SEN.STOCKNO = "S";
        ctx->SEN.SERIALNO = s;
        // One stands for a number still in stock; the checks at the end expect 0 once it is sold.
        ctx->SEN.Counter = 1;
        ASSERT_EQ(f.insert(), Level::Benign);
        // Taken after the insert, which assigns the record number. Tags refer to a serial number
        // by it.
        records.push_back(ctx->SEN.RECORDNO);
    }
    f.close();

    // Without a serial number chosen the line is refused, and nothing is written.
    window::Form* form = open(platform::InsertRecord);
    ASSERT_TRUE(form);
    type(form, "STOCKNO", "S");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(person.texts().contains("You must select a Serial # for this Inventory Item!"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_DOUBLE_EQ(stored("S")->AmountInStock, 10);
    // The refused form is still open and has to be cancelled before the next one.
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();

    // Tags the first three and leaves D4 as the one that must stay unsold. The tag list, 11, has
    // to be the one the form reads.
    for (int i = 0; i < 3; ++i)
        data::SETTAG_(*ctx, 11, records[std::size_t(i)]);
    form = open(platform::InsertRecord);
    ASSERT_TRUE(form);
    type(form, "STOCKNO", "S");
    type(form, "QUANTITY", "7");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(ctx->GlobalResponse, platform::RequestCompleted);
    const data::Description d = lines().back();
    EXPECT_DOUBLE_EQ(d.QUANTITY, 3);
    EXPECT_EQ(d.DESCRIPTION.str(), "Item S Serial #(s): A1, B2, C3.");
    EXPECT_EQ(d.SERIALNO.str(), "- See Description -");
    EXPECT_DOUBLE_EQ(stored("S")->AmountInStock, 7);
    EXPECT_EQ(data::CNTTAG_(*ctx, 11), 0) << "the tags go once the line is written";
    ASSERT_EQ(reader->Access.SerialNo.open(), Level::Benign);
    for (const char* s : {"A1", "B2", "C3", "D4"}) {
        reader->Access.SerialNo.table().clear(reader->SEN);
        reader->SEN.STOCKNO = "S";
        reader->SEN.SERIALNO = s;
        ASSERT_EQ(reader->Access.SerialNo.tryFetch(data::SerialNo::StockNo_Key), Level::Benign);
        // The view makes this a comparison of text; two plain char pointers would compare
        // addresses.
        const bool sold = std::string_view(s) != "D4";
        EXPECT_EQ(reader->SEN.Counter, sold ? 0 : 1) << s;
        EXPECT_EQ(reader->SEN.INVOICENO, sold ? 500 : 0) << s;
        EXPECT_EQ(reader->SEN.DATESOLD, sold ? 81234 : 0) << s;
    }
    reader->Access.SerialNo.close();
}

// Selling 2 of X's 2 leaves nothing, so the item is removed after one question. Selling 2 of Y's 3
// leaves 1, and no question may appear.
TEST_F(LineForm, AuctionItemSoldOutLeavesTheStockFile)
{
    struct Row {
        const char* no;
        double inStock, sold;
        std::optional<double> left; // none: the item is gone
    };
    const Row rows[] = {{"X", 2, 2, std::nullopt}, {"Y", 3, 2, 1}};
    for (const Row& r : rows) {
        addItem({r.no, r.inStock, false, false, true});
        person.shown.clear();
        // Queued for both rows and set anew each time, so an answer that Y does not use cannot
        // pile up.
        person.answers = {errors::Yes};
        sell(r.no, r.sold);
        const std::optional<data::Stock> s = stored(r.no);
        EXPECT_EQ(s.has_value(), r.left.has_value()) << r.no;
        // The mismatch is already reported above; this guard only keeps the comparison from
        // reading an empty value.
        if (s && r.left) {
            EXPECT_DOUBLE_EQ(s->AmountInStock, *r.left);
        }
        EXPECT_EQ(person.shown.size(), r.left ? 0u : 1u) << "asked only before removing the item";
        EXPECT_EQ(lines().back().AUCTIONITEM, 1);
    }
}

// After selling 2 of 5, the line may grow to the 3 on hand plus the 2 it holds, which is 5. Typing
// 6 is cut to 5, and writing that empties the stock and removes the item.
TEST_F(LineForm, ChangedAuctionLineTouchesStockOnlyWhenWritten)
{
    addItem({"Z", 5, false, false, true});
    sell("Z", 2);
    ASSERT_DOUBLE_EQ(stored("Z")->AmountInStock, 3);

    // The line may take what is on hand plus what it holds; a Cancel keeps the stock as it was.
    ctx->DEC = lines().back();
    window::Form* form = open(platform::ChangeRecord);
    ASSERT_TRUE(form);
    type(form, "QUANTITY", "4");
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_DOUBLE_EQ(stored("Z")->AmountInStock, 3);

    ctx->DEC = lines().back();
    form = open(platform::ChangeRecord);
    ASSERT_TRUE(form);
    person.shown.clear();
    // Used in this order: Ok closes the notice about the limit while typing, Yes confirms the
    // removal when the line is written.
    person.answers = {errors::Ok, errors::Yes};
    type(form, "QUANTITY", "6");
    // Fatal because the next check reads the first entry.
    ASSERT_FALSE(person.shown.empty());
    EXPECT_EQ(person.shown[0].text, "The Quantity you entered (6) is greater than the Quantity on hand (5).  You can "
                                    "only use the amount on hand!");
    EXPECT_EQ(form->findChild<QLineEdit*>("QUANTITY")->text().toDouble(), 5);
    EXPECT_DOUBLE_EQ(stored("Z")->AmountInStock, 3) << "nothing changes before the line is written";
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(ctx->GlobalResponse, platform::RequestCompleted);
    EXPECT_FALSE(stored("Z")) << "sold out";
    EXPECT_DOUBLE_EQ(lines().back().QUANTITY, 5);
}

// Stock and line are written together, so a refused line must take its stock booking back with it.
// A half-kept booking would leave A at 6 while the line still says 1.
TEST_F(LineForm, WriteRefusedByAnotherStationUndoesTheBooking)
{
    addItem({"A", 10});
    sell("A", 1);
    ASSERT_DOUBLE_EQ(stored("A")->AmountInStock, 9);
    ctx->DEC = lines().back();
    window::Form* form = open(platform::ChangeRecord);
    ASSERT_TRUE(form);
    {
        // Another station changes the line meanwhile.
        data::Description other = lines().back();
        // The reader's context plays the other station. Its update lands after the form has loaded
        // the line, which makes the form's copy stale.
        files::FileManager& f = reader->Access.Description;
        ASSERT_EQ(f.open(), Level::Benign);
        reader->DEC = other;
        reader->DEC.COMMENTS = "changed elsewhere";
        ASSERT_EQ(f.update(), Level::Benign);
        f.close();
    }
    person.shown.clear();
    type(form, "QUANTITY", "4");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(person.texts().contains("This record was changed by another station."));
    EXPECT_TRUE(form->isVisible());
    EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, 9) << "the booking went with the write";
    EXPECT_DOUBLE_EQ(lines().back().QUANTITY, 1);

    // Saved again over the other station's version, the line books once.
    person.shown.clear();
    // Typed again since the form now works on the other station's version of the line, which is
    // why its comment survives the save.
    type(form, "QUANTITY", "4");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(ctx->GlobalResponse, platform::RequestCompleted) << person.texts().join(" / ").toStdString();
    // The stored 1 goes back and 4 are taken: 9 + 1 - 4 = 6. A booking left over from the refused
    // attempt would show as a lower figure.
    EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, 6);
    EXPECT_DOUBLE_EQ(lines().back().QUANTITY, 4);
    EXPECT_EQ(lines().back().COMMENTS.str(), "changed elsewhere");
}

// The customer's label DEALER picks level 3 at 8. NOBODY matches no level, so the line falls back
// to the retail price of 10.
TEST_F(LineForm, CustomersDefaultPriceLevelPricesTheLine)
{
    files::FileManager& f = ctx->Access.Stock;
    ASSERT_EQ(f.open(), Level::Benign);
    // Filled by hand because addItem() writes only one price level. Level 2 gets a name but no
    // price.
    f.table().clear(ctx->STO);
    ctx->STO.StockNo = "P";
    ctx->STO.AmountInStock = 50;
    ctx->STO.Retail = 10;
    ctx->STO.Retail3 = 8;
    ctx->STO.Price1 = "RETAIL";
    ctx->STO.Price2 = "UNUSED";
    ctx->STO.Price3 = "DEALER";
    ASSERT_EQ(f.insert(), Level::Benign);
    f.close();
    struct Row {
        const char* label;
        double price;
    };
    for (const Row& r : {Row{"DEALER", 8}, Row{"NOBODY", 10}}) {
        // Set before the form opens, so that choosing the item already finds the customer's level.
        ctx->INV.DEFAULTPRICELABEL = r.label;
        window::Form* form = open(platform::InsertRecord);
        ASSERT_TRUE(form);
        auto* taxable = form->findChild<QCheckBox*>("TAXABLE");
        // Clicked near the left edge, where the box itself is drawn. Ticking it first proves that
        // choosing the item clears it.
        QTest::mouseClick(taxable, Qt::LeftButton, {}, QPoint(6, taxable->height() / 2));
        ASSERT_TRUE(taxable->isChecked());
        type(form, "STOCKNO", "P");
        EXPECT_FALSE(taxable->isChecked()) << "the item is not taxable";
        auto* levels = form->findChild<QComboBox*>("PRICE");
        ASSERT_TRUE(levels);
        EXPECT_EQ(levels->count(), 2) << "level 2 has no price";
        type(form, "QUANTITY", "2");
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        settle();
        const data::Description d = lines().back();
        EXPECT_DOUBLE_EQ(d.PRICE, r.price) << r.label;
        EXPECT_DOUBLE_EQ(d.AMOUNT, 2 * r.price) << r.label;
    }
}

// Stock is booked at OK and not while typing. The first part leaves by Cancel, and the second
// finds at OK that too little is left.
TEST_F(LineForm, CancelOrARefusedBookingChangesNoStock)
{
    addItem({"A", 3});
    person.answers = {errors::Yes};
    window::Form* form = open(platform::InsertRecord);
    ASSERT_TRUE(form);
    type(form, "STOCKNO", "A");
    type(form, "QUANTITY", "5");
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(ctx->GlobalResponse, platform::RequestCancelled);
    EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, 3);
    EXPECT_TRUE(lines().empty());

    // Another station sold the stock meanwhile: selling more than is left is refused at OK.
    configure({.prohibitSelling = true});
    form = open(platform::InsertRecord);
    ASSERT_TRUE(form);
    type(form, "STOCKNO", "A");
    // Allowed when typed, as 3 are on hand; the other station then takes 2, and 2 no longer fit in
    // the 1 left.
    type(form, "QUANTITY", "2");
    {
        files::FileManager& other = reader->Access.Stock;
        ASSERT_EQ(other.open(), Level::Benign);
        other.table().clear(reader->STO);
        reader->STO.StockNo = "A";
        ASSERT_EQ(other.tryFetch(data::Stock::StockNo_Key), Level::Benign);
        // Changes the stored amount by a difference, so only the 2 sold elsewhere are taken off.
        ASSERT_EQ(other.addTo({{"AmountInStock", -2}}), Level::Benign);
        other.close();
    }
    // Cleared after typing, so the message checked next can only come from OK.
    person.shown.clear();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(person.texts().contains("You are trying to add a larger quantity then there is in stock!"));
    EXPECT_TRUE(form->isVisible());
    // The refusal resets the quantity and leaves the form open for another try.
    EXPECT_EQ(form->findChild<QLineEdit*>("QUANTITY")->text().toDouble(), 0);
    EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, 1);
    EXPECT_TRUE(lines().empty());
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
}

// Opening the form for a new line already stores a draft under an id. Undoing the station's drafts
// must remove it, although this form never closed.
TEST_F(LineForm, UnsavedLineOfADeadStationIsUndone)
{
    window::Form* form = open(platform::InsertRecord);
    ASSERT_TRUE(form);
    const std::int64_t draft = ctx->DEC._id;
    ASSERT_NE(draft, 0);
    EXPECT_TRUE(data::undoDrafts(tw.world(), ctx->connection().station()));
    files::FileManager& f = reader->Access.Description;
    ASSERT_EQ(f.open(), Level::Benign);
    EXPECT_NE(f.tryReget(draft), Level::Benign);
    f.close();
}

// Item A is there only to show that a labor line leaves stock alone.
TEST_F(LineForm, LaborLineBooksNothingAndLeavesTheSetupRate)
{
    addItem({"A", 3});
    window::Form* form = open(platform::InsertRecord);
    ASSERT_TRUE(form);
    auto* labor = form->findChild<QCheckBox*>("LABORBUTTON");
    ASSERT_TRUE(labor && labor->isEnabled());
    QTest::mouseClick(labor, Qt::LeftButton, {}, QPoint(6, labor->height() / 2));
    // Ticking the box fills in the setup's labor code in place of an item number.
    EXPECT_EQ(form->findChild<QLineEdit*>("STOCKNO")->text(), "LABOR");
    type(form, "PRICE:2", "55");
    type(form, "QUANTITY", "2");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(ctx->GlobalResponse, platform::RequestCompleted);
    const data::Description d = lines().back();
    EXPECT_EQ(d.LABORBUTTON, 1);
    EXPECT_EQ(d.DESCRIPTION.str(), "Labor charge");
    // Two at the typed 55, not at the setup rate of 40.
    EXPECT_DOUBLE_EQ(d.LABOR, 110);
    EXPECT_DOUBLE_EQ(ctx->SET.LABORRATE, 40) << "the line's price stays with the line";
    EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, 3);
}

// An unknown number leads to the question whether to add it. The new item starts at 0, so selling
// 3 leaves -3 with 3 on back order.
TEST_F(LineForm, ItemCreatedFromALineIsSoldFromZeroStock)
{
    configure({.addNewItems = true});
    person.answers = {errors::Yes};
    window::Form* form = open(platform::InsertRecord);
    ASSERT_TRUE(form);
    // Noted before the stock record is added, since that insert must not disturb the line's own
    // number.
    const std::int32_t lineRecord = ctx->DEC.RECORDNO;
    type(form, "STOCKNO", "NEW1");
    type(form, "DESCRIPTION", "Brand new");
    type(form, "PRICE:2", "4");
    type(form, "QUANTITY", "3");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(ctx->GlobalResponse, platform::RequestCompleted);
    EXPECT_TRUE(
        person.texts().contains("This item is not in your Inventory.  Do you wish to add it to your Inventory?"));
    const std::optional<data::Stock> s = stored("NEW1");
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->AmountInStock, -3) << "nothing of it is on hand";
    EXPECT_DOUBLE_EQ(s->AmountBackOrdered, 3);
    EXPECT_EQ(s->Description.str(), "Brand new");
    const data::Description d = lines().back();
    EXPECT_EQ(d.RECORDNO, lineRecord) << "the line keeps its own record number";
    EXPECT_DOUBLE_EQ(d.AMOUNTBACKORDERED, 3);
}

} // namespace

// Posting a change first gives back the old quantity and then books the new one. With the stock
// file locked neither may happen, and the result has to name the file and the status.
TEST_F(LineForm, StockFileHeldElsewhereStopsTheBookingAndNamesTheFile)
{
    addItem({"A", 3});
    data::Context holder(tw.world());
    // The mode counts at opening, so it is set first. While the holder has the file, no other
    // context can open it.
    holder.Access.Stock.setOpenMode(files::OpenMode::Exclusive);
    ASSERT_EQ(holder.Access.Stock.open(), Level::Benign);
    data::Description before;
    before.InvoiceNo = 500;
    before.StockNo = "A";
    before.QUANTITY = 1;
    data::Description dec = before;
    dec.QUANTITY = 2;
    tables::LinePosting how;
    how.stored = &before;
    const rules::StockResult r = tables::postLine(*ctx, dec, how);
    // Released before the checks, because stored() has to open the same file.
    holder.Access.Stock.close();
    EXPECT_EQ(r.kind, rules::StockResult::Failed);
    EXPECT_EQ(r.file, &ctx->Access.Stock);
    EXPECT_EQ(r.status, files::Status::AccessDenied);
    // A transaction left open here would hold up whatever the context does next.
    EXPECT_FALSE(ctx->connection().inTransaction());
    EXPECT_DOUBLE_EQ(stored("A")->AmountInStock, 3) << "neither the old sale undone nor the new one booked";
    EXPECT_DOUBLE_EQ(dec.AMOUNTBACKORDERED, 0);
}
