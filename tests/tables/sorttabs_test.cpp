// Each list's sort tabs say, in their tips, what they sort by.
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QTabBar>

namespace {

using testing_support::settle;

// Opens the lists one after another and reads the tips from the tab bar by index. The whole list
// of tips is compared, so an extra tab or a changed order of tabs fails as well as a different
// text.
TEST(SortTabs, eachTabOfTheListsTipsWhatItSortsBy)
{
    testing_support::TablesProgram p;
    // Set before the first list opens, because tips of the check book depend on the tax type:
    // "Check #" here, "Cheque #" for the Canadian type below.
    p.setUp([](data::SetUp& s) { s.DisplayTaxType = "United States (TAX)"; });
    struct Case {
        const char* list;
        QStringList tips;
    } cases[] = {
        {"Brw:VendorFinanceHistory", {"Sort Vendors Finance by Date...", "Sort Vendors Finance by Purchase Order #..."}},
        {"Brw:PurchaseOrder",
         {"Sort by Purchase Order #...", "Sort Purchase Orders by Date...", "Sort Purchase Orders by Vendor Account #...",
          "Sort Purchase Orders by Vendor Name...", "Sort Purchase Orders by Customer Name...",
          "Sort Invoices by Salesperson...", "Sort by Invoice #..."}},
        {"Brw:CustomerItemOnBackOrder",
         {"Sort BackOrders by Stock #...", "Sort BackOrders by Customer #...", "Sort BackOrders by Invoice #..."}},
        {"Brw:Inventory",
         {"Sort Inventory by Stock #...", "Sort Inventory by Part #...", "Sort Inventory by Category...",
          "Sort Inventory by SubCategory...", "Sort Inventory by Vendor Name...", "Sort Inventory by Manufacturer...",
          "Sort Inventory by Description..."}},
        {"Brw:GetInventory",
         {"Sort Items by Stock #...", "Sort Inventory by Part #...", "Sort Items by Category...",
          "Sort Inventory by SubCategory...", "Sort Records by Vendor Name...", "Sorts Inventory by Description..."}},
        {"Brw:CheckBook",
         {"Sort checks by Date written...", "Sort Checks by Check #...", "Sort Checks by Category...",
          "Sort Reconciled Checks..."}},
        {"Brw:GetCheckBook", {"Sort checks by Date written...", "Sort Checks by Check #...", "Sort Reconciled Checks..."}},
    };
    for (const Case& c : cases) {
        lists::ListFrame* list = p.open(c.list);
        // Ends the whole test, since nothing below can work without the list. A wrong tip only
        // fails its own case, and the loop goes on.
        ASSERT_TRUE(list) << c.list;
        settle();
        auto* bar = list->findChild<QTabBar*>();
        ASSERT_TRUE(bar) << c.list;
        QStringList tips;
        for (int i = 0; i < bar->count(); ++i)
            tips << bar->tabToolTip(i);
        EXPECT_EQ(tips, c.tips) << c.list;
        // Closed in each round, so that no list is still open when the next one starts or when the
        // tax type changes.
        testing_support::TablesProgram::closeWindows();
    }

    // Outside the US tax the check book's second tab sorts cheques.
    p.setUp([](data::SetUp& s) { s.DisplayTaxType = "Canadian (HST)"; });
    // The list is opened anew after the change of tax type. Index 1 is the tab that sorts by
    // cheque number.
    lists::ListFrame* list = p.open("Brw:CheckBook");
    ASSERT_TRUE(list);
    auto* bar = list->findChild<QTabBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->tabToolTip(1), "Sort Cheques by Cheque #...");
    testing_support::TablesProgram::closeWindows();
}

} // namespace
