/*
 * Checks the rule that refuses an item short of stock, then walks an invoice line form through the
 * item lookup and the serial number chooser. The rule is tested alone, with a table of cases. The
 * window tests share LineProgram, which adds stock through one context and runs the form on
 * another that already holds an invoice. Each of them reaches the next window by a button or by
 * typing a stock number, then reads the form's fields to see what came back.
 */
#include "data/Globals.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/StockItem.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using files::Level;
using testing_support::click;
using testing_support::settle;
using testing_support::type;
using testing_support::windowNamed;

namespace {

TEST(ItemLookup, refusesOnlyAnInvoicesTrackedItemShortOfStockWhileSellingBeyondStockIsProhibited)
{
    struct Row {
        const char* role;
        bool prohibit, untracked;
        double onHand, minimum;
        bool refused;
    };
    // The first four rows set the limit: 0 on hand with a minimum of 0 is refused, 3 under a
    // minimum of 5 is refused, 5 at 5 passes, and -2 passes because it lies above -4. The other
    // rows keep 0 against 5, which an invoice would refuse, and change one condition each:
    // tracking, the prohibition or the role.
    const Row rows[] = {
        {"Invoice", true, false, 0, 0, true},
        {"Invoice", true, false, 3, 5, true},
        {"Invoice", true, false, 5, 5, false},
        {"Invoice", true, false, -2, -4, false},
        {"Invoice", true, true, 0, 5, false},
        {"Invoice", false, false, 0, 5, false},
        {"CreditMemo", true, false, 0, 5, false},
        {"PurchaseOrder", true, false, 0, 5, false},
        {"VendorInventory", true, false, 0, 5, false},
        {"", true, false, 0, 5, false},
    };
    for (const Row& r : rows) {
        data::Stock sto;
        sto.DoNotTrackStock = r.untracked;
        sto.AmountInStock = r.onHand;
        sto.MinAmount = r.minimum;
        data::SetUp set;
        set.PROHIBITESELLING = r.prohibit;
        EXPECT_EQ(rules::refusedForSale(r.role, sto, set), r.refused)
            << r.role << " prohibit " << r.prohibit << " untracked " << r.untracked << " on hand " << r.onHand
            << " minimum " << r.minimum;
    }
}

// An invoice line form on its own context, with the stock the lookup lists.
struct LineProgram : testing_support::TablesProgram {
    // Two contexts keep the records inserted for a test apart from the buffers the form works on.
    data::Context db{tw.world()};
    data::Context ctx{tw.world()};

    LineProgram()
    {
        db.Access.Stock.open();
        // Without the prohibition the out-of-stock item would not be refused, as the rule table
        // above shows.
        setUp([](data::SetUp& s) {
            s.PROHIBITESELLING = 1;
            s.ADDNEWITEMSTOSTOCK = 0;
            s.QUANTITY = 1;
        });
        // The invoice is only filled in memory, not inserted; the form gets it through the context
        // handed to the factory.
        ctx.INV.InvoiceNo = 500;
        ctx.INV.CustomerNo = "C1";
        ctx.INV.Date = 81234;
    }
    void item(const char* no, double onHand, bool serialised = false)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        db.STO.Description = std::string("Item ") + no;
        db.STO.AmountInStock = onHand;
        db.STO.Retail = 10;
        db.STO.SerialNoHistory = serialised;
        ASSERT_EQ(db.Access.Stock.insert(), Level::Benign);
    }
    window::Form* lineForm()
    {
        // The request is set before the factory runs, since the form is built from this context.
        ctx.GlobalRequest = platform::InsertRecord;
        QWidget* w = (*runtime::Runtime::get().factory("Upd:InvoiceDescription"))(ctx, {});
        auto* form = qobject_cast<window::Form*>(w);
        if (!form)
            return nullptr;
        // Closing the form also deletes it, so a test must not use the pointer after close.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        form->activateWindow();
        // The tests send keys and check the focus, so the form has to be the active window first.
        // EXPECT is used because a fatal assertion cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }
    // Null when no such window is found, which the tests use to check that the lookup has closed.
    lists::ListFrame* lookup() { return qobject_cast<lists::ListFrame*>(windowNamed("Brw:GetInventory")); }
};

TEST(ItemLookup, theLineFormsItemButtonChoosesAndAnItemOutOfStockIsRefused)
{
    LineProgram p;
    p.item("EMPTY", 0);
    p.item("FULL", 4);
    window::Form* form = p.lineForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->control("ITEMBUTTON")->isEnabled());
    EXPECT_FALSE(form->control("HISTORYBUTTON")->isEnabled()) << "no history window, and no item yet";
    click(form, "ITEMBUTTON");
    settle();
    lists::ListFrame* list = p.lookup();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Select an Item for the Invoice...");
    EXPECT_TRUE(list->button("Select")->isVisible());
    // EMPTY comes first in stock-number order: refused, the lookup stays.
    click(list->button("Select"));
    settle();
    EXPECT_TRUE(p.person.saw("This Item is Out of Stock; Please select another Item!"));
    ASSERT_EQ(p.lookup(), list);
    // The key goes to the table inside the list and moves the highlight from EMPTY to FULL, which
    // has 4 on hand and is accepted.
    QTest::keyClick(static_cast<QWidget*>(list->list()->table()), Qt::Key_Down);
    click(list->button("Select"));
    settle();
    EXPECT_FALSE(p.lookup());
    EXPECT_EQ(form->entry("STOCKNO")->text(), "FULL");
    EXPECT_EQ(form->entry("DESCRIPTION")->text(), "Item FULL");
    EXPECT_EQ(form->focusWidget(), form->entry("QUANTITY"));
    EXPECT_EQ(data::GLO().SelectString.str(), "") << "the lookup blanks the role as it closes";
    form->close();
    settle();
}

// A number not in stock opens the lookup; cancelled, the number goes and Stock # waits.
TEST(ItemLookup, aStockNumberNotInStockOpensTheLookup)
{
    LineProgram p;
    p.item("FULL", 4);
    window::Form* form = p.lineForm();
    ASSERT_TRUE(form);
    type(form, "STOCKNO", "NOPE");
    settle();
    lists::ListFrame* list = p.lookup();
    ASSERT_TRUE(list);
    // An unknown number leads straight to the lookup, with no message shown first.
    EXPECT_TRUE(p.person.shown.empty()) << p.person.texts().join("|").toStdString();
    click(list->button("Close"));
    settle();
    EXPECT_FALSE(p.lookup());
    EXPECT_EQ(form->entry("STOCKNO")->text(), "");
    EXPECT_EQ(form->focusWidget(), form->entry("STOCKNO"));
    form->close();
    settle();
}

// A number not in stock, then Add in the lookup: the new item starts with that number.
TEST(ItemLookup, addFromTheLookupStartsTheItemWithTheNumberTyped)
{
    LineProgram p;
    p.item("FULL", 4);
    window::Form* form = p.lineForm();
    ASSERT_TRUE(form);
    type(form, "STOCKNO", "NEW-7");
    settle();
    lists::ListFrame* list = p.lookup();
    ASSERT_TRUE(list);
    click(list->button("Insert"));
    settle();
    auto* item = qobject_cast<window::Form*>(windowNamed("Upd:Inventory"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->entry("StockNo")->text(), "NEW-7");
    QTest::mouseClick(item->okButton(), Qt::LeftButton);
    settle();
    // The record is emptied and read back by stock number, so a successful fetch shows that OK
    // really saved the new item.
    p.db.STO = data::Stock{};
    p.db.STO.StockNo = "NEW-7";
    EXPECT_EQ(p.db.Access.Stock.tryFetch(data::Stock::StockNo_Key), Level::Benign);
    testing_support::TablesProgram::closeWindows();
    form->close();
    settle();
}

// Both roads to a serialised item on a line open the serial chooser: chosen
// with Item, or typed and left. The chooser's Close puts the tagged number on the line.
TEST(ItemLookup, aSerialisedItemGoesOnToTheSerialChooser)
{
    // The roads differ only in how the item reaches the line; from the chooser onwards both run
    // the same checks.
    enum class Road { Item, Typed };
    for (const Road road : {Road::Item, Road::Typed}) {
        SCOPED_TRACE(int(road));
        LineProgram p;
        p.item("SER", 2, true);
        files::FileManager& serials = p.db.Access.SerialNo;
        ASSERT_EQ(serials.open(), Level::Benign);
        // Two serial numbers match the two on hand, and the chooser must list both.
        for (const char* s : {"K1", "K2"}) {
            serials.table().clear(p.db.SEN);
            p.db.SEN.STOCKNO = "SER";
            p.db.SEN.SERIALNO = s;
            p.db.SEN.Counter = 1;
            ASSERT_EQ(serials.insert(), Level::Benign);
        }
        window::Form* form = p.lineForm();
        ASSERT_TRUE(form);
        auto chooserShown = [] { return qobject_cast<lists::ListFrame*>(windowNamed("Brw:GetInventorySerialNo")); };
        if (road == Road::Item) {
            click(form, "ITEMBUTTON");
            settle();
            lists::ListFrame* list = p.lookup();
            ASSERT_TRUE(list);
            click(list->button("Select"));
        } else {
            type(form, "STOCKNO", "SER");
            settle();
        }
        settle();
        auto* chooser = chooserShown();
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->list()->model()->rowCount(), 2);
        // The highlight moves to the second row before tagging, so K2 on the line shows that the
        // tagged row was taken and not simply the first.
        QTest::keyClick(static_cast<QWidget*>(chooser->list()->table()), Qt::Key_Down);
        click(chooser->button("Tag"));
        click(chooser->button("Close"));
        settle();
        EXPECT_FALSE(windowNamed("Brw:GetInventorySerialNo"));
        EXPECT_EQ(form->entry("SERIALNO")->text(), "K2");
        EXPECT_EQ(data::GLO().TestData, 0) << "the line form sets the flag back";
        form->close();
        settle();
    }
}

} // namespace
