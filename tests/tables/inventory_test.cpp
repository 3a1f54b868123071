/*
 * Works the inventory list and form by clicks and typing, then checks what was stored: the item,
 * the running count of stock items, and the receipt rows that Add Items writes to Ststrend. A test
 * seeds its records through the Program's context, notes the count, opens the list, reaches the
 * form from it and reads the tables back. Events have to settle after a click before the tables
 * are read. The helpers share one set of record buffers, so reading an item back replaces whatever
 * the stock buffer held.
 */
#include "data/Globals.h"
#include "data/Stations.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/RunningTotals.h"
#include "tables/stock/InventoryForm.h"
#include "tests/shared/PostingWorld.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using files::Level;
using testing_support::settle;
using testing_support::type;

namespace {

struct Program : testing_support::TablesProgram {
    // Initialised after the base class, which is what makes tw available here.
    data::Context db{tw.world()};

    Program()
    {
        // Opens the files the helpers below work on. SerialNo and Special aren't among them, so a
        // test that uses those opens them itself.
        for (files::FileManager* f : {&db.Access.Stock, &db.Access.Ststrend, &db.Access.TotalInv})
            f->open();
    }
    // Saves an item priced at twice its cost, so a cost of 2.5 gives a retail price of 5. The
    // history flag is set so that the copy test can see it dropped. The item stays in db.STO
    // afterwards, which the delete test relies on for its update.
    void item(const char* no, double onHand, double cost)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        db.STO.AmountInStock = onHand;
        db.STO.Cost = cost;
        db.STO.Retail = cost * 2;
        db.STO.SoldCustomerHistory = 1;
        ASSERT_EQ(db.Access.Stock.insert(), Level::Benign);
    }
    // Looks the item up by stock number and gives nothing if there is none. The buffer is blanked
    // first, so an unsaved change left in db.STO is lost.
    std::optional<data::Stock> stored(const char* no)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        if (db.Access.Stock.tryFetch(data::Stock::StockNo_Key) != Level::Benign)
            return std::nullopt;
        return db.STO;
    }
    // Gives -1 when no count is stored, which a test can tell from a true count of zero.
    std::int32_t count() { return rules::RunningTotals(db).storedCount(rules::totals::StockItems).value_or(-1); }
    std::int64_t receipts() { return db.Access.Ststrend.records(); }
};

// Null when no inventory form is shown, so it also serves to check that a refused save left the
// form open.
tables::InventoryForm* openForm()
{
    return testing_support::shownForm<tables::InventoryForm>();
}

TEST(InventoryForm, aNewItemNeedsItsStockNumberAndIsCounted)
{
    Program p;
    const std::int32_t before = p.count();
    // Rules out the -1 of a missing count, which would make the comparison at the end meaningless.
    ASSERT_GE(before, 0);
    lists::ListFrame* list = p.open("Brw:Inventory");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Inventory...");
    QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
    tables::InventoryForm* form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Add an Inventory Item...");
    EXPECT_FALSE(form->control("DiscontinueItem")->isEnabled());
    // The first OK goes without a stock number: the message must appear and the form must stay, so
    // that the same form can be completed and saved.
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(p.person.saw("Please enter a Stock # before saving the Inventory Item!"));
    ASSERT_TRUE(openForm());
    type(form, "StockNo", "NEW-1");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    const auto saved = p.stored("NEW-1");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->DateAdded, p.tw.world().today());
    // OK was pressed twice but just one save went through, so the count rises by one.
    EXPECT_EQ(p.count(), before + 1);
}

TEST(InventoryForm, averageCostAndMarkupAsTheOperatorTypes)
{
    Program p;
    // The set-up is written before the list and form open, so they start with average costing on
    // and a markup of 25 percent.
    p.setUp([](data::SetUp& s) {
        s.INVENTORYMARKUP = 25;
        s.USEAVERAGECOST = 1;
    });
    p.db.STO = data::Stock{};
    p.db.STO.StockNo = "AB-100";
    p.db.STO.AmountInStock = 10;
    p.db.STO.Cost = 4;
    // Marks the item as one whose price follows the markup; the retail price checked at the end
    // depends on it.
    p.db.STO.InventoryMarkUp = 1;
    ASSERT_EQ(p.db.Access.Stock.insert(), Level::Benign);
    lists::ListFrame* list = p.open("Brw:Inventory");
    ASSERT_TRUE(list);
    QTest::mouseClick(list->button("Change"), Qt::LeftButton);
    tables::InventoryForm* form = openForm();
    ASSERT_TRUE(form);
    // The average keeps both figures: greyed, with the reason where the operator looks.
    for (const char* f : {"AmountInStock", "Cost"}) {
        QLineEdit* e = form->entry(f);
        ASSERT_TRUE(e) << f;
        EXPECT_FALSE(e->isEnabled()) << f;
        EXPECT_TRUE(e->statusTip().contains("changed by Add Items and New Cost")) << f;
    }
    // 10 on hand at 4, then 5 added at 7: the cost averages to 5 and the markup follows.
    type(form, "ADDITEMS", "5");
    EXPECT_EQ(p.receipts(), 1) << "one receipt row as Add Items is accepted";
    type(form, "NEWCOST", "7");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    const auto saved = p.stored("AB-100");
    ASSERT_TRUE(saved);
    // (10 × 4 + 5 × 7) / 15 = 75 / 15 = 5. The stock is 10 + 5 = 15, and the price is 5 × 1.25 =
    // 6.25.
    EXPECT_DOUBLE_EQ(saved->Cost, 5);
    EXPECT_DOUBLE_EQ(saved->AmountInStock, 15);
    EXPECT_DOUBLE_EQ(saved->Retail, 6.25) << "5 plus 25 %";
    EXPECT_EQ(p.receipts(), 1) << "a saved item keeps its receipt row";
}

TEST(InventoryForm, theTaxBoxSpeaksTheCompanysTaxSystem)
{
    // One tax system as the set-up stores it, the caption the tax box must then have, and whether
    // the separate GST control shows as well.
    struct Case {
        const char* stored;
        const char* caption;
        bool gst;
    };
    Program p;
    // GST shows for the Canadian GST/PST system alone. The match is exact: the lower-case spelling
    // in the last case falls back to the general caption, whose leading space is part of the text
    // compared.
    for (const Case& c : {Case{"Canadian (GST/PST)", "PST Taxable", true}, Case{"Canadian (HST)", "HST Taxable", false},
                          Case{"European (VAT)", "VAT Taxable", false}, Case{"International (GST)", "GST Taxable", false},
                          Case{"Australia (GST)", "GST Taxable", false}, Case{"United States (TAX)", " Taxable Item", false},
                          // A name the table does not know is no system of its own.
                          Case{"canadian (gst/pst)", " Taxable Item", false}}) {
        SCOPED_TRACE(c.stored);
        p.setUp([&](data::SetUp& s) { s.DisplayTaxType = c.stored; });
        lists::ListFrame* list = p.open("Brw:Inventory");
        ASSERT_TRUE(list);
        QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
        tables::InventoryForm* form = openForm();
        ASSERT_TRUE(form);
        ASSERT_TRUE(form->checkBox("Taxable"));
        EXPECT_EQ(form->checkBox("Taxable")->text(), c.caption);
        // isVisibleTo asks whether the control would show with its form, so the answer doesn't
        // depend on the state of the form's own window.
        EXPECT_EQ(form->control("GST")->isVisibleTo(form), c.gst);
        // The rounds share one Program, so the form is cancelled and the list closed before the
        // next tax system is written and a new form opened.
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        settle();
        list->close();
        settle();
    }
}

TEST(InventoryForm, cancelTakesBackTheReceiptRowsAndNothingIsSaved)
{
    Program p;
    p.item("X1", 2, 3);
    const std::int32_t before = p.count();
    lists::ListFrame* list = p.open("Brw:Inventory");
    ASSERT_TRUE(list);
    QTest::mouseClick(list->button("Change"), Qt::LeftButton);
    tables::InventoryForm* form = openForm();
    ASSERT_TRUE(form);
    // 2 on hand, then 4 and 1 added: the form shows 7 and two receipt rows are already written,
    // although the item itself isn't saved yet.
    type(form, "ADDITEMS", "4");
    type(form, "ADDITEMS", "1");
    EXPECT_EQ(p.receipts(), 2) << "each addition is a row of its own";
    EXPECT_EQ(form->entry("AmountInStock")->text().toDouble(), 7);
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.receipts(), 0);
    // The stored item still has its 2, so the 7 existed in the form alone.
    EXPECT_DOUBLE_EQ(p.stored("X1")->AmountInStock, 2);
    EXPECT_EQ(p.count(), before);
}

TEST(InventoryForm, labelPriceFollowsTheEditedPrice)
{
    Program p;
    p.db.STO = data::Stock{};
    p.db.STO.StockNo = "L1";
    p.db.STO.Retail = 5;
    p.db.STO.Retail2 = 6;
    p.db.STO.Retail3 = 7;
    // The label price equals the second of the three prices, 5, 6 and 7.
    p.db.STO.LabelPrice = 6;
    ASSERT_EQ(p.db.Access.Stock.insert(), Level::Benign);
    lists::ListFrame* list = p.open("Brw:Inventory");
    ASSERT_TRUE(list);
    QTest::mouseClick(list->button("Change"), Qt::LeftButton);
    tables::InventoryForm* form = openForm();
    ASSERT_TRUE(form);
    type(form, "Retail2", "6.5");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    // With the second price now 6.5, the old label price of 6 matches none of the three. The saved
    // label price is expected to be 5, the first price, and not the 6.5 just typed.
    EXPECT_DOUBLE_EQ(p.stored("L1")->LabelPrice, 5);
}

TEST(InventoryList, copyStartsANewItemWithNothingOnHand)
{
    Program p;
    p.item("AB-100", 8, 2.5);
    const std::int32_t before = p.count();
    lists::ListFrame* list = p.open("Brw:Inventory");
    ASSERT_TRUE(list);
    settle();
    EXPECT_EQ(list->findChild<QLabel*>("COSTT")->text(), "20.000") << "8 on hand at 2.50";
    // The single item's first figure is its unit, captioned so; the amount on hand is the totals'.
    EXPECT_EQ(list->findChild<QLabel*>("ONHANDPROMPTS")->text(), "Unit");
    EXPECT_EQ(list->findChild<QLabel*>("ONHANDPROMPTT")->text(), "On Hand");
    EXPECT_EQ(list->findChild<QLabel*>("ONHANDT")->text(), "8");
    QTest::mouseClick(list->button("Copy"), Qt::LeftButton);
    tables::InventoryForm* form = openForm();
    ASSERT_TRUE(form);
    // The flag must read 0 once the copy's form is up, so it doesn't stay set after the copy has
    // begun.
    EXPECT_EQ(data::GLO().CopyFlag, 0);
    // The copy is offered under the source's number with -1 added, and the test saves it
    // unchanged.
    EXPECT_EQ(form->entry("StockNo")->text(), "AB-100-1");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    const auto copy = p.stored("AB-100-1");
    ASSERT_TRUE(copy);
    EXPECT_DOUBLE_EQ(copy->Cost, 2.5);
    // The cost comes across from the source, but its 8 on hand and its history flag do not.
    EXPECT_DOUBLE_EQ(copy->AmountInStock, 0);
    EXPECT_EQ(copy->SoldCustomerHistory, 0);
    EXPECT_EQ(p.count(), before + 1);
}

TEST(InventoryList, aCancelledDeleteTouchesNothingAndADeleteCounts)
{
    Program p;
    p.item("D1", 1, 1);
    p.item("D2", 1, 1);
    const std::int32_t before = p.count();
    lists::ListFrame* list = p.open("Brw:Inventory");
    ASSERT_TRUE(list);
    // The answer is set before the click, because the question comes up while the delete is being
    // handled. No row is picked, and the checks below expect the delete to fall on D1, with D2
    // there to show that other items stay.
    p.person.answers = {errors::No};
    QTest::mouseClick(list->button("Delete"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(p.stored("D1"));
    EXPECT_EQ(p.count(), before);
    p.person.answers = {errors::Yes};
    QTest::mouseClick(list->button("Delete"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(p.stored("D1"));
    EXPECT_TRUE(p.stored("D2"));
    EXPECT_EQ(p.count(), before - 1);
}

} // namespace

namespace {

TEST(InventoryList, aDeleteTakesTheItemsComponentsSerialsAndReceiptsWithIt)
{
    Program p;
    for (files::FileManager* f : {&p.db.Access.Special, &p.db.Access.SerialNo})
        f->open();
    p.item("KIT", 1, 1);
    // item left KIT in the buffer, so this updates that record. A call to stored in between would
    // have to find KIT again first.
    p.db.STO.SpecialItem = "S";
    ASSERT_EQ(p.db.Access.Stock.update(), Level::Benign);
    p.db.SPE = data::Special{};
    p.db.SPE.StockNo = "KIT";
    p.db.SPE.STOCKNO1 = "PART";
    ASSERT_EQ(p.db.Access.Special.insert(), Level::Benign);
    p.db.SEN = data::SerialNo{};
    p.db.SEN.STOCKNO = "KIT";
    p.db.SEN.SERIALNO = "SN1";
    ASSERT_EQ(p.db.Access.SerialNo.insert(), Level::Benign);
    // Blanked first so that the receipt carries nothing but its stock number.
    p.db.STS = data::Ststrend{};
    p.db.STS.STOCKNO = "KIT";
    ASSERT_EQ(p.db.Access.Ststrend.insert(), Level::Benign);
    const std::int32_t before = p.count();
    lists::ListFrame* list = p.open("Brw:Inventory");
    ASSERT_TRUE(list);
    p.person.answers = {errors::Yes};
    QTest::mouseClick(list->button("Delete"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(p.stored("KIT"));
    // records counts the whole table, so zero means the row seeded for KIT is gone.
    EXPECT_EQ(p.db.Access.Special.records(), 0);
    EXPECT_EQ(p.db.Access.SerialNo.records(), 0);
    EXPECT_EQ(p.receipts(), 0);
    EXPECT_EQ(p.count(), before - 1);
}

// A new item with stock added under one number, then renumbered, stock added again and a serial
// number given: whether the operator cancels or the station dies with the form open and the next
// station cleans up, every table is as it was; saved under a third number, the item keeps its stock.
TEST(InventoryForm, anUnsavedNewItemLeavesNothingBehind)
{
    // The three ways the form can end. The trace shows them as 0, 1 and 2, and each runs in a
    // Program of its own, so nothing carries over between rounds.
    enum class End { Cancel, StationDies, Save };
    for (const End end : {End::Cancel, End::StationDies, End::Save}) {
        SCOPED_TRACE(int(end));
        Program p;
        p.db.Access.SerialNo.open();
        const std::int32_t counted = p.count();
        // Taken before the list opens, so whatever the list or the form writes counts as a change.
        const testing_support::Dump before = testing_support::dump(p.db.connection(), false);
        lists::ListFrame* list = p.open("Brw:Inventory");
        ASSERT_TRUE(list);
        QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
        tables::InventoryForm* form = openForm();
        ASSERT_TRUE(form);
        type(form, "StockNo", "NEW-9");
        type(form, "ADDITEMS", "4");
        // Renumbering comes between the two additions, so the first receipt is written under NEW-9
        // and has to move, while the second starts out under NEW-10.
        type(form, "StockNo", "NEW-10");
        type(form, "ADDITEMS", "1");
        // As the serial list adds one: under the number the item has.
        p.db.SEN = data::SerialNo{};
        p.db.SEN.STOCKNO = "NEW-10";
        p.db.SEN.SERIALNO = "SN1";
        ASSERT_EQ(p.db.Access.SerialNo.insert(), Level::Benign);
        std::vector<data::Ststrend> rows;
        ASSERT_EQ(files::readRange<data::Ststrend>(p.db.connection(), data::Ststrend::StockNo_Key.get(),
                                                   {files::Value(std::string("NEW-10"))}, rows),
                  files::Status::Ok);
        EXPECT_EQ(rows.size(), 2u) << "the first row moved with the number";
        const auto draft = p.stored("NEW-10");
        ASSERT_TRUE(draft);
        EXPECT_TRUE(draft->_draft) << "the reserved record has the number, none of the edits";
        // The 4 and 1 added so far are in the form and the receipts; the stored amount stays 0
        // until the item is saved.
        EXPECT_DOUBLE_EQ(draft->AmountInStock, 0);
        switch (end) {
        case End::Cancel:
            QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
            break;
        case End::StationDies: {
            // The form isn't closed here. The cleanup must come from the tables alone, without
            // help from the window.
            p.stationDies(p.db.connection());
            break;
        }
        case End::Save:
            // A third number typed just before OK, so the item, its receipts and the count are
            // checked after one more renumbering.
            type(form, "StockNo", "NEW-11");
            QTest::mouseClick(form->okButton(), Qt::LeftButton);
            break;
        }
        settle();
        // Gives the tables that differ from the first snapshot. Cancel and the dead station must
        // leave this set empty; a save goes on to the checks below.
        const std::set<std::string> changed =
            testing_support::changed(before, testing_support::dump(p.db.connection(), false));
        // Only now: the dead station's window, closed, would clean up after itself.
        Program::closeWindows();
        if (end != End::Save) {
            EXPECT_EQ(changed, std::set<std::string>{});
            continue;
        }
        const auto saved = p.stored("NEW-11");
        ASSERT_TRUE(saved);
        // 4 + 1 = 5: both additions reach the saved item, though they were made under different
        // numbers.
        EXPECT_DOUBLE_EQ(saved->AmountInStock, 5);
        // Emptied so that the rows counted next come from this read and not from the one for
        // NEW-10.
        rows.clear();
        ASSERT_EQ(files::readRange<data::Ststrend>(p.db.connection(), data::Ststrend::StockNo_Key.get(),
                                                   {files::Value(std::string("NEW-11"))}, rows),
                  files::Status::Ok);
        EXPECT_EQ(rows.size(), 2u) << "the receipts follow the number saved";
        EXPECT_EQ(p.db.Access.SerialNo.records(), 1);
        EXPECT_EQ(p.count(), counted + 1);
    }
}

} // namespace
