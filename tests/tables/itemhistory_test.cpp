/*
 * Drives three stock history windows as an operator would and compares the visible column texts
 * with rows put straight into the tables. Program opens the files, adds two stock items and offers
 * helpers for sales, purchases and highlighting an item in the inventory list. A test inserts its
 * lines first, then opens a list, presses a history button and finds the new window by its title.
 * The inserts share one data context, and the helpers reset its record buffers before filling
 * them, so no value carries over from the row before. Rows for a second item or customer check
 * that a window keeps to its own lines.
 */
#include "data/Globals.h"
#include "shared/lists/ListFrame.h"
#include "tests/support/Operator.h"
#include "tables/stock/ItemHistory.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTabBar>

using files::Level;
using testing_support::columnTexts;
using testing_support::pressButton;
using testing_support::settle;
using testing_support::shownList;

namespace {

struct Program : testing_support::TablesProgram {
    data::Context db{tw.world()};

    Program()
    {
        // The helpers insert without opening anything, so their files have to be open before the
        // first item call. EXPECT is used because a fatal assertion returns from its function,
        // which a constructor does not allow.
        for (files::FileManager* f : {&db.Access.Stock, &db.Access.Description, &db.Access.PurDescription,
                                      &db.Access.PurOrder, &db.Access.Customer})
            EXPECT_EQ(f->open(), Level::Benign);
        item("AB-100");
        item("ZZ-9");
    }
    void item(const char* no)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        db.STO.SoldCustomerHistory = 1;
        db.STO.SoldVendorHistory = 1;
        // A failure here ends only this helper; the test that called it runs on.
        ASSERT_EQ(db.Access.Stock.insert(), Level::Benign);
    }
    void sold(const char* stockNo, const char* customerNo, int invoiceNo, int date, double cost)
    {
        // The order is clear, prime, fill, insert: a clear any later would wipe what had already
        // been set in the record.
        data::Description::table().clear(db.DEC);
        ASSERT_EQ(db.Access.Description.primeAutoInc(), Level::Benign);
        db.DEC.StockNo = stockNo;
        db.DEC.CustomerNo = customerNo;
        db.DEC.InvoiceNo = invoiceNo;
        db.DEC.Date = date;
        db.DEC.COST = cost;
        // Price is twice the cost, for instance 3 for a cost of 1.5, so a price shown in place of
        // a non-zero cost would fail the comparison.
        db.DEC.PRICE = cost * 2;
        db.DEC.QUANTITY = 3;
        ASSERT_EQ(db.Access.Description.insert(), Level::Benign);
    }
    // One call writes two records, the order and then its line, tied by order number and vendor.
    // The received date is stored on the order alone; 0 means nothing received yet, which the
    // vendor test expects as a blank.
    void bought(const char* stockNo, const char* vendor, int orderNo, int date, int received, double cost)
    {
        data::PurOrder::table().clear(db.PUR);
        ASSERT_EQ(db.Access.PurOrder.primeAutoInc(), Level::Benign);
        db.PUR.POrderNo = orderNo;
        db.PUR.Vendor = vendor;
        db.PUR.DateRecveived = received;
        ASSERT_EQ(db.Access.PurOrder.insert(), Level::Benign);
        data::PurDescription::table().clear(db.PUD);
        ASSERT_EQ(db.Access.PurDescription.primeAutoInc(), Level::Benign);
        db.PUD.StockNo = stockNo;
        db.PUD.Vendor = vendor;
        db.PUD.PurOrderNo = orderNo;
        db.PUD.Date = date;
        db.PUD.COST = cost;
        db.PUD.QUANTITY = 4;
        ASSERT_EQ(db.Access.PurDescription.insert(), Level::Benign);
    }
    // The inventory list with `stockNo` highlighted.
    lists::ListFrame* inventoryAt(const char* stockNo)
    {
        lists::ListFrame* list = open("Brw:Inventory");
        if (!list)
            return nullptr;
        settle();
        // Steps down until the trimmed stock number matches, the list has no current row, or five
        // steps are spent. If the item is not reached, the list is still returned with another row
        // highlighted, and the caller notices when no window has the expected title.
        for (int i = 0; i < 5 && list->list()->current() &&
                        static_cast<const data::Stock*>(list->list()->current())->StockNo.qstr().trimmed() != stockNo;
             ++i) {
            list->list()->down();
            settle();
        }
        return list;
    }
};

void chooseTab(lists::ListFrame* list, int tab)
{
    auto* bar = list->findChild<QTabBar*>();
    ASSERT_TRUE(bar);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    settle();
}

// The column the operator sees first.
int firstShown(lists::ListFrame* list)
{
    // Position 0 on screen is turned into the column's own index, so a result of 2 means column 2
    // was moved to the front. The tests go on reading customer names from column 0 after such a
    // move.
    return list->list()->table()->horizontalHeader()->logicalIndex(0);
}

TEST(InventoryCustomerHistory, theItemsInvoiceLinesWithTheirCustomersByTab)
{
    // Each round builds its own Program and closes its windows at the end, so the second round
    // cannot find a history window left by the first.
    for (const bool hideCost : {false, true}) {
        SCOPED_TRACE(hideCost ? "cost hidden" : "cost shown");
        Program p;
        p.setUp([hideCost](data::SetUp& s) { s.HIDECOST = hideCost ? 1 : 0; });
        p.customer([](data::Customer& c) {
            c.CustomerNo = "C1";
            c.LName = "Lee";
            c.FName = "Ann";
        });
        p.customer([](data::Customer& c) {
            c.CustomerNo = "C2";
            c.Company = "Bolt Ltd";
        });
        // With a last name only, the comma stays and the expected text is "Moss,".
        p.customer([](data::Customer& c) {
            c.CustomerNo = "C3";
            c.LName = "Moss";
        });
        // The three AB-100 lines sort differently under each key: by customer the invoices run 21,
        // 20, 22, by date 22, 20, 21, and as inserted 20, 21, 22. The ZZ-9 line has the earliest
        // date, so it would come first on the date tab if it slipped in.
        p.sold("AB-100", "C2", 20, 80010, 1.5);
        p.sold("AB-100", "C1", 21, 80020, 2);
        p.sold("AB-100", "C3", 22, 80005, 0);
        p.sold("ZZ-9", "C1", 23, 80001, 7);
        lists::ListFrame* inventory = p.inventoryAt("AB-100");
        ASSERT_TRUE(inventory);
        pressButton(inventory, "Customer");
        lists::ListFrame* history = shownList("Browse Customer Inventory Sold History of Stock #: AB-100");
        ASSERT_TRUE(history);
        chooseTab(history, 0);
        EXPECT_EQ(columnTexts(history, 0), (QStringList{"Lee, Ann", "Bolt Ltd", "Moss,"}))
            << "by customer number; the company without a last name";
        EXPECT_EQ(columnTexts(history, 1), (QStringList{"00000021", "00000020", "00000022"}));
        // Three cells are joined by two bars, so "||" means three blanks, while "2.000|1.500|"
        // ends in the blank for the zero cost of C3.
        EXPECT_EQ(columnTexts(history, 3).join('|'), hideCost ? "||" : "2.000|1.500|")
            << "a zero cost blank, every cost blank while costs are hidden";
        EXPECT_FALSE(history->button("Insert")->isVisible()) << "read only";
        EXPECT_FALSE(history->button("Print")->isEnabled()) << "until its report is there";

        chooseTab(history, 1);
        EXPECT_EQ(firstShown(history), 2) << "the date first";
        EXPECT_EQ(columnTexts(history, 1), (QStringList{"00000022", "00000020", "00000021"})) << "by date";
        EXPECT_EQ(columnTexts(history, 0), (QStringList{"Moss,", "Bolt Ltd", "Lee, Ann"}));

        // A second start brings the open copy forward and opens nothing new.
        runtime::Runtime::get().start(QStringLiteral("Brw:InventoryCustomerHistory"));
        settle();
        // Visible list windows are counted by the start of their title, so a copy opened for
        // another stock number would count too.
        int copies = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<lists::ListFrame*>(w); f && f->isVisible() && f->windowTitle().startsWith("Browse Customer Inventory"))
                ++copies;
        EXPECT_EQ(copies, 1);
        pressButton(history, "Close");
        p.closeWindows();
    }
}

TEST(InventoryVendorHistory, theItemsPurchaseLinesWithTheirOrdersByTab)
{
    Program p;
    // Costs are set to hidden on purpose: this window is expected to show them regardless, unlike
    // the customer history.
    p.setUp([](data::SetUp& s) { s.HIDECOST = 1; });
    // Zenith has the earlier order date and Acme the first place by vendor, so the two tabs must
    // show opposite orders.
    p.bought("AB-100", "Zenith", 31, 80010, 80012, 4);
    p.bought("AB-100", "Acme", 32, 80020, 0, 5);
    p.bought("ZZ-9", "Acme", 33, 80001, 0, 6);
    lists::ListFrame* inventory = p.inventoryAt("AB-100");
    ASSERT_TRUE(inventory);
    pressButton(inventory, "Vendor");
    lists::ListFrame* history = shownList("Browse Inventory Purchase History of Stock #: AB-100");
    ASSERT_TRUE(history);
    chooseTab(history, 0);
    EXPECT_EQ(columnTexts(history, 0), (QStringList{"Acme", "Zenith"})) << "by vendor";
    EXPECT_EQ(columnTexts(history, 1), (QStringList{"00000032", "00000031"}));
    EXPECT_EQ(columnTexts(history, 3)[0], "") << "not received";
    EXPECT_FALSE(columnTexts(history, 3)[1].isEmpty()) << "the order's received date";
    EXPECT_EQ(columnTexts(history, 4), (QStringList{"5.000", "4.000"})) << "costs shown whatever the setting";
    chooseTab(history, 1);
    EXPECT_EQ(firstShown(history), 2) << "the order date first";
    EXPECT_EQ(columnTexts(history, 0), (QStringList{"Zenith", "Acme"})) << "by order date";
    EXPECT_FALSE(history->button("Print")->isEnabled()) << "until its report is there";
    pressButton(history, "Close");
    p.closeWindows();
}

TEST(CustomerInventoryHistory, theCustomersLinesAndTheSpecialItemHandedOverWithTheCall)
{
    Program p;
    p.setUp([](data::SetUp& s) { s.HIDECOST = 1; });
    p.customer([](data::Customer& c) {
        c.CustomerNo = "C1";
        c.LName = "Lee";
        c.FName = "Ann";
        c.InventoryPresent = 1;
    });
    p.customer([](data::Customer& c) {
        c.CustomerNo = "C2";
        c.LName = "Moss";
        c.InventoryPresent = 1;
    });
    p.sold("ZZ-9", "C1", 21, 80020, 2);
    p.sold("AB-100", "C1", 22, 80005, 3);
    p.sold("AB-100", "C2", 23, 80001, 7);
    {
        // The second line of Lee's is a special item.
        data::Context ctx(p.tw.world());
        ASSERT_EQ(ctx.Access.Description.open(), Level::Benign);
        ctx.DEC.CustomerNo = "C1";
        ctx.DEC.StockNo = "ZZ-9";
        // C1 has a single ZZ-9 line, so customer and stock number together pick exactly that
        // record, and the update then changes only the field set after the fetch.
        ASSERT_EQ(ctx.Access.Description.tryFetch(data::Description::CustomerNoStockNo_Key), Level::Benign);
        ctx.DEC.SPECIALITEM = "S";
        ASSERT_EQ(ctx.Access.Description.tryUpdate(), Level::Benign);
    }
    platform::Parameters handed;
    int specialStarts = 0;
    // The procedure only records its parameters and counts the call; returning null means no
    // window opens.
    runtime::Runtime::get().registerProcedure(
        "Brw:InventorySpecialItem", [&](platform::ThreadContext&, const platform::Parameters& params) -> QWidget* {
            handed = params;
            ++specialStarts;
            return nullptr;
        });
    // A marker value: if the history window passed the item on through this global, the check
    // further down would find it changed.
    data::GLO().StockNo = "UNTOUCHED";
    lists::ListFrame* customers = p.open("Brw:Customer");
    ASSERT_TRUE(customers);
    settle();
    pressButton(customers, "Inventory");
    lists::ListFrame* history = shownList("Browse Inventory History of Ann Lee");
    ASSERT_TRUE(history);
    EXPECT_EQ(columnTexts(history, 1), (QStringList{"AB-100", "ZZ-9"})) << "this customer's lines by stock number";
    EXPECT_EQ(columnTexts(history, 0), (QStringList{"", "S"}));
    EXPECT_EQ(columnTexts(history, 4), (QStringList{"", ""})) << "costs hidden by the setup";
    EXPECT_FALSE(history->button("Special")->isEnabled()) << "an ordinary line";
    // The list starts on AB-100, the ordinary line; one step down reaches ZZ-9, the line marked S.
    history->list()->down();
    settle();
    pressButton(history, "Special");
    EXPECT_EQ(specialStarts, 1);
    EXPECT_EQ(handed.value(tables::stock::StockNoParameter).toString(), "ZZ-9");
    EXPECT_EQ(handed.value(tables::stock::RequestParameter).toInt(), int(platform::ViewRecord)) << "to view only";
    EXPECT_EQ(data::GLO().StockNo.qstr().trimmed(), "UNTOUCHED") << "no global written for another window";
    EXPECT_FALSE(history->button("Print")->isEnabled()) << "until its report is there";
    pressButton(history, "Close");
    p.closeWindows();
}

} // namespace
