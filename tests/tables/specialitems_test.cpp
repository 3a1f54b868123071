/*
 * Checks that the stock of a special item's components follows the item: a component moves by the
 * amount on its row times the number of special items on hand. Program's helpers write and read
 * the tables directly, while the lists and forms are worked with simulated clicks and typing, so
 * each test compares what the user did with what was stored. The helpers share the record buffers
 * of db, so each call overwrites the record that the one before left there. Serial numbers, the
 * cost total, refused components and a view-only list are covered by the later tests.
 */
#include "data/Globals.h"
#include "data/Stations.h"
#include "data/tagging/Tagging.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/SerialNumbers.h"
#include "data/rules/StockTools.h"
#include "tables/stock/InventoryForm.h"
#include "tables/stock/ItemHistory.h"
#include "tests/shared/PostingWorld.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using files::Level;
using testing_support::click;
using testing_support::labelText;
using testing_support::settle;
using testing_support::shownFormOf;
using testing_support::shownList;
using testing_support::type;
using testing_support::windowNamed;

namespace {

// The start of the list's window title; the stock number follows it. The tests use the title to
// check which item a list belongs to and to find the list when a form opened it.
const QString ComponentList = QStringLiteral("Browsing Special Items List of Stock #: ");

struct Program : testing_support::TablesProgram {
    // Made from tw, a member of the base class, which is therefore built earlier and destroyed
    // later than this context.
    data::Context db{tw.world()};

    Program()
    {
        for (files::FileManager* f : {&db.Access.Stock, &db.Access.Special, &db.Access.SerialNo})
            f->open();
    }
    // The body of a destructor runs before the members go, so the windows are closed while db and
    // the test world still exist.
    ~Program() { closeWindows(); }

    // Starts from a blank record, so that nothing stays from an item used before. The inserted
    // record remains in db.STO, and serialised() relies on that. A failing ASSERT leaves only this
    // helper, not the test that called it.
    void item(const char* no, double onHand, double backOrder = 0, double cost = 0, bool special = false)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        db.STO.AmountInStock = onHand;
        db.STO.AmountBackOrdered = backOrder;
        db.STO.Cost = cost;
        db.STO.Retail = cost * 2;
        db.STO.SpecialItem = special ? "S" : "";
        ASSERT_EQ(db.Access.Stock.insert(), Level::Benign);
    }
    // The stock on hand is the count of serial numbers, so {"S1", "S2"} gives 2. The update
    // applies to the record that item() has just left in db.STO. Each serial number starts with
    // Counter 1, which the tests read as free.
    void serialised(const char* no, std::initializer_list<const char*> serials)
    {
        item(no, double(serials.size()));
        db.STO.SerialNoHistory = 1;
        ASSERT_EQ(db.Access.Stock.update(), Level::Benign);
        for (const char* s : serials) {
            db.Access.SerialNo.table().clear(db.SEN);
            db.SEN.STOCKNO = no;
            db.SEN.SERIALNO = s;
            db.SEN.Counter = 1;
            ASSERT_EQ(db.Access.SerialNo.insert(), Level::Benign);
        }
    }
    // A component row as a saved list holds it (its stock already taken).
    void component(const char* special, const char* no, double amount, double cost, const char* serial = "")
    {
        db.Access.Special.table().clear(db.SPE);
        db.SPE.StockNo = special;
        db.SPE.STOCKNO1 = no;
        db.SPE.AMOUNT = amount;
        db.SPE.SINGLECOST = cost;
        // The total of the row for one special item: an amount of 2 at 2.5 makes 5.
        db.SPE.COST = cost * amount;
        db.SPE.SERIALNO = serial;
        ASSERT_EQ(db.Access.Special.insert(), Level::Benign);
    }
    // Fetches the item from the table and returns a copy, so a later call does not change a result
    // already held. If the item is not found the test fails, but the caller still gets a record
    // with only the stock number set.
    data::Stock stored(const char* no)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        EXPECT_EQ(db.Access.Stock.tryFetch(data::Stock::StockNo_Key), Level::Benign) << no;
        return db.STO;
    }
    // 1 while the serial number is free and 0 once a component row has used it.
    int serialFree(const char* no, const char* serial)
    {
        db.Access.SerialNo.table().clear(db.SEN);
        db.SEN.STOCKNO = no;
        db.SEN.SERIALNO = serial;
        EXPECT_EQ(db.Access.SerialNo.tryFetch(data::SerialNo::StockNo_Key), Level::Benign);
        return db.SEN.Counter;
    }
    // Counts the component rows of the whole table, not those of one special item.
    std::int64_t rows() { return db.Access.Special.records(); }

    // The components of a special item, as the inventory list opens them.
    lists::ListFrame* componentList(const char* special)
    {
        // The list takes its item from this global when it opens, so it has to be set before the
        // start.
        data::GLO().StockNo = special;
        lists::ListFrame* l = open("Brw:InventorySpecialItem");
        settle();
        return l;
    }
    // The item form of the only (or a new) item, from the inventory list.
    tables::InventoryForm* itemForm(const char* button)
    {
        // Gives null when the button brings up no inventory form, so callers assert the result.
        return qobject_cast<tables::InventoryForm*>(formFromList("Brw:Inventory", button, "Upd:Inventory"));
    }
};

// The component form's Item button, and the item picked in the lookup.
void chooseComponent(window::Form* form, const char* stockNo)
{
    click(form, "ITEMBUTTON");
    settle();
    auto* lookup = qobject_cast<lists::ListFrame*>(windowNamed("Brw:GetInventory"));
    ASSERT_TRUE(lookup);
    // Column 2 of the lookup holds the stock number. indexOf gives -1 when the item is not listed,
    // which the next check catches before a row is double-clicked.
    const int row = int(testing_support::columnTexts(lookup, 2).indexOf(QString::fromLatin1(stockNo)));
    ASSERT_GE(row, 0) << stockNo;
    testing_support::doubleClick(lookup->list()->table(), row, 2);
    settle();
}

// A component added with the form, from the list it belongs to.
window::Form* addComponent(lists::ListFrame* list, const char* stockNo, const char* amount)
{
    // Returns the form still open and not saved, so that the caller can check it before calling
    // ok(). A null amount leaves the field alone, for components whose quantity the form sets
    // itself or that are refused.
    testing_support::pressButton(list, "Insert");
    window::Form* form = shownFormOf("Upd:InventorySpecialItem");
    EXPECT_TRUE(form);
    // EXPECT with a return of its own, because ASSERT cannot be used in a function that returns a
    // value.
    if (!form)
        return nullptr;
    chooseComponent(form, stockNo);
    if (amount)
        type(form, "AMOUNT", amount);
    return form;
}

// A successful save closes the form, so the pointer should not be used afterwards unless the save
// was refused.
void ok(window::Form* form)
{
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
}

// Four special items on hand: a row of 2 takes 8, changed to 3 four more, deleted gives the 12 back.
// A back order grows by what is taken and shrinks by what comes back, never below 0.
TEST(SpecialItemComponents, aRowMovesItsComponentByTheSpecialItemsOnHand)
{
    struct Case {
        const char* name;
        double onHand, backOrder;
        // Each pair holds the stock on hand and the back order of the component, after the row is
        // added and after it is changed.
        double added[2], changed[2];
    };
    // In the second case 5 - 8 gives -3 and a back order of 8, then four more give -7 and 12. The
    // third shows that an existing back order grows even with stock left: 3 + 8 = 11, then 15.
    const Case cases[] = {
        {"in stock", 20, 0, {12, 0}, {8, 0}},
        {"goes short: back-ordered by what was taken", 5, 0, {-3, 8}, {-7, 12}},
        {"already back-ordered", 20, 3, {12, 11}, {8, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.item("SP-1", 4, 0, 0, true);
        p.item("C-1", c.onHand, c.backOrder, 2.5);
        lists::ListFrame* list = p.componentList("SP-1");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->windowTitle(), ComponentList + "SP-1");
        data::GLO().StockNo = "ELSEWHERE"; // another window's selection: the list keeps its own
        window::Form* form = addComponent(list, "C-1", "2");
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), "Add an Inventory Item...");
        ok(form);
        EXPECT_FALSE(shownFormOf("Upd:InventorySpecialItem"));
        EXPECT_DOUBLE_EQ(p.stored("C-1").AmountInStock, c.added[0]);
        EXPECT_DOUBLE_EQ(p.stored("C-1").AmountBackOrdered, c.added[1]);
        // The cost of one special item, not of the four on hand: 2 x 2.5 = 5, and 7.5 after the
        // change to 3.
        EXPECT_EQ(labelText(list, "TOTALCOST"), "5.000");

        testing_support::pressButton(list, "Change");
        form = shownFormOf("Upd:InventorySpecialItem");
        ASSERT_TRUE(form);
        type(form, "AMOUNT", "3");
        ok(form);
        EXPECT_DOUBLE_EQ(p.stored("C-1").AmountInStock, c.changed[0]);
        EXPECT_DOUBLE_EQ(p.stored("C-1").AmountBackOrdered, c.changed[1]);
        EXPECT_EQ(labelText(list, "TOTALCOST"), "7.500");

        // The answer has to be ready before the button is pressed, since the question comes up
        // while the press is being handled.
        p.person.answers = {errors::Yes};
        testing_support::pressButton(list, "Delete");
        EXPECT_EQ(p.rows(), 0);
        EXPECT_FALSE(list->button("Change")->isEnabled() || list->button("Delete")->isEnabled()) << "no row";
        // The 12 taken come back in one step: in the second case -7 + 12 = 5, and the back order
        // falls from 12 to 0.
        EXPECT_DOUBLE_EQ(p.stored("C-1").AmountInStock, c.onHand);
        EXPECT_DOUBLE_EQ(p.stored("C-1").AmountBackOrdered, c.backOrder);
        EXPECT_DOUBLE_EQ(p.stored("SP-1").AmountInStock, 4) << "the special item keeps its own";
    }
}

// Opened from the item form, the list shares its STO: rows move stock by what is stored, the form's
// save by the change it saves, so each component moves once and the form's unsaved edits survive the
// list (which sets the cost) and are saved by its OK. A new item's reserved record has nothing on
// hand, so until its save nothing moves; a station that dies with it open leaves every table as it was.
TEST(SpecialItemComponents, fromTheItemFormEachComponentMovesOnce)
{
    enum class End { Save, StationDies };
    struct Case {
        const char* name;
        bool existing;
        const char* onHand;
        End end;
        // The stock of C-1 and C-2 expected at the end.
        double c1, c2;
    };
    // In the first case the new C-1 row takes 4 x 3 = 12 by the stored 4, and the save from 4 to 6
    // takes 2 x 3 = 6 more, which leaves 2. The C-2 row was there before, so only the change of 2
    // moves it, from 10 to 8. A new item moves nothing until its save, which takes 3 x 3 and 3 x
    // 1.
    const Case cases[] = {
        {"changed item, 4 on hand to 6", true, "6", End::Save, 20 - 6 * 3, 10 - 2 * 1},
        {"new item with 3", false, "3", End::Save, 20 - 3 * 3, 10 - 3 * 1},
        {"new item, station dies", false, "3", End::StationDies, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.item("C-1", 20, 0, 2.5);
        p.item("C-2", 10, 0, 4);
        if (c.existing) {
            // The number sorts before C-1 and C-2, so this item comes first in the inventory list
            // when Change is pressed.
            p.item("A-SP", 4, 0, 1, true);
            p.component("A-SP", "C-2", 1, 4);
        }
        // Taken before the form opens, because an inserting form already reserves a record, and
        // that too has to be gone after the station dies.
        const testing_support::Dump before = testing_support::dump(p.db.connection(), false);
        tables::InventoryForm* item = p.itemForm(c.existing ? "Change" : "Insert");
        ASSERT_TRUE(item);
        if (!c.existing) {
            type(item, "StockNo", "A-SP");
            click(item, "SpecialItem");
        }
        type(item, "Location", "SHELF-2");
        // Typed but not saved: the component list opened next still has to work with the stored
        // quantity.
        type(item, "AmountInStock", c.onHand);
        click(item, "SPECIALBUTTON");
        lists::ListFrame* list = shownList(ComponentList + "A-SP");
        ASSERT_TRUE(list);
        if (!c.existing) {
            window::Form* row = addComponent(list, "C-2", "1");
            ASSERT_TRUE(row);
            ok(row);
        }
        window::Form* row = addComponent(list, "C-1", "3");
        ASSERT_TRUE(row);
        ok(row);
        EXPECT_DOUBLE_EQ(p.stored("C-1").AmountInStock, c.existing ? 20 - 4 * 3 : 20) << "by what is stored";
        // One C-2 at 4 and three C-1 at 2.5 make 11.5.
        EXPECT_EQ(labelText(list, "TOTALCOST"), "11.500");
        if (c.end == End::StationDies) {
            // With one more row reserved by a form left open.
            testing_support::pressButton(list, "Insert");
            ASSERT_TRUE(shownFormOf("Upd:InventorySpecialItem"));
            p.stationDies(p.db.connection());
            EXPECT_EQ(testing_support::changed(before, testing_support::dump(p.db.connection(), false)),
                      std::set<std::string>{});
            // The connection has died, so the rest of the case, which saves the form, does not
            // apply.
            continue;
        }
        QTest::mouseClick(list->button("Close"), Qt::LeftButton);
        settle();
        // Closing the list has stored the cost and nothing else; the location and the new quantity
        // are still only in the form.
        if (c.existing) {
            const data::Stock s = p.stored("A-SP");
            EXPECT_DOUBLE_EQ(s.Cost, 11.5) << "the list sets the cost";
            EXPECT_EQ(s.Location.str(), "") << "the form's edits wait for its OK";
            EXPECT_DOUBLE_EQ(s.AmountInStock, 4);
        }
        ok(item);
        // The list changed the stored cost while the form was open. The form's save must not take
        // that for a change by another station, and it must not put the old cost back either.
        EXPECT_FALSE(p.person.saw("This record was changed by another station."));
        EXPECT_FALSE(testing_support::shownForm<tables::InventoryForm>()) << "saved and closed";
        const data::Stock s = p.stored("A-SP");
        EXPECT_EQ(s.Location.str(), "SHELF-2");
        EXPECT_DOUBLE_EQ(s.Cost, 11.5);
        EXPECT_DOUBLE_EQ(s.AmountInStock, std::stod(c.onHand));
        EXPECT_DOUBLE_EQ(p.stored("C-1").AmountInStock, c.c1);
        EXPECT_DOUBLE_EQ(p.stored("C-2").AmountInStock, c.c2);
    }
}

// A special item lowered from 3 to 1 gives back 2 x each saved amount; deleting it gives back the rest.
TEST(SpecialItemComponents, theSpecialItemsOwnChangeMovesEachComponent)
{
    Program p;
    p.item("A-SP", 3, 0, 0, true);
    p.item("C-2", 0);
    p.component("A-SP", "C-2", 5, 1);
    tables::InventoryForm* item = p.itemForm("Change");
    ASSERT_TRUE(item);
    type(item, "AmountInStock", "1");
    ok(item);
    EXPECT_DOUBLE_EQ(p.stored("C-2").AmountInStock, 10);
    EXPECT_DOUBLE_EQ(p.stored("A-SP").AmountInStock, 1);

    // Calls the rule directly, without a form or a question to answer.
    const rules::StockRemovalResult r = rules::removeStockItem(p.db, "A-SP");
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(p.stored("C-2").AmountInStock, 15);
    EXPECT_EQ(p.rows(), 0);
}

// A serialised component: one serial number, quantity 1; its serial numbers move with its stock (the
// row's own first: two special items on hand use two), and are free again without the row, also when the
// special item goes.
TEST(SpecialItemComponents, aSerialisedComponentSellsItsSerialNumberWithTheRow)
{
    for (const bool deleteItem : {false, true}) {
        SCOPED_TRACE(deleteItem ? "item deleted" : "row deleted");
        Program p;
        p.item("SP-3", 2, 0, 0, true);
        p.serialised("C-S", {"S1", "S2"});
        lists::ListFrame* list = p.componentList("SP-3");
        ASSERT_TRUE(list);
        // Picking a serialised item opens the chooser for its serial numbers while the component
        // form waits. The amount is left alone because the form sets it to 1 and makes it
        // read-only.
        window::Form* form = addComponent(list, "C-S", nullptr);
        ASSERT_TRUE(form);
        auto* chooser = qobject_cast<lists::ListFrame*>(windowNamed("Brw:GetInventorySerialNo"));
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->list()->model()->rowCount(), 2);
        // Tags the current row, which is S1 in the newly opened chooser. Closing the chooser then
        // hands the tagged number to the form.
        click(chooser->button("Tag"));
        click(chooser->button("Close"));
        settle();
        EXPECT_EQ(form->control("SERIALNO")->property("text").toString(), "S1");
        EXPECT_EQ(form->entry("AMOUNT")->text().toDouble(), 1);
        EXPECT_TRUE(form->entry("AMOUNT")->isReadOnly());
        EXPECT_EQ(data::GLO().TestData, 0);
        // The tags only carry the choice from the chooser to the form, so none may be left once
        // the form has it.
        EXPECT_EQ(data::CNTTAG_(p.db, data::SerialTags), 0);
        ok(form);
        // The row names only S1, but two special items on hand need two pieces, so S2 is used as
        // well and the stock falls from 2 to 0.
        EXPECT_EQ(p.serialFree("C-S", "S1"), 0);
        EXPECT_EQ(p.serialFree("C-S", "S2"), 0);
        EXPECT_DOUBLE_EQ(p.stored("C-S").AmountInStock, 0);
        EXPECT_EQ(labelText(list, "SERIALNO"), "S1");
        if (deleteItem) {
            QTest::mouseClick(list->button("Close"), Qt::LeftButton);
            settle();
            ASSERT_TRUE(rules::removeStockItem(p.db, "SP-3"));
        } else {
            p.person.answers = {errors::Yes};
            testing_support::pressButton(list, "Delete");
        }
        // Either way of removing the row has to free both serial numbers, not only the one the row
        // names, and bring the stock back to 2.
        EXPECT_EQ(p.rows(), 0);
        EXPECT_EQ(p.serialFree("C-S", "S1"), 1);
        EXPECT_EQ(p.serialFree("C-S", "S2"), 1);
        EXPECT_DOUBLE_EQ(p.stored("C-S").AmountInStock, 2);
    }
}

// What the Item button refuses: the form keeps no component and cannot be saved without one.
TEST(SpecialItemComponents, theItemButtonRefusesWhatCannotBeAComponent)
{
    enum class Pick { SpecialItem, TwoSerials, ChooserCancelled };
    struct Case {
        const char* name;
        Pick pick;
        const char* message;
    };
    const Case cases[] = {
        {"a special item", Pick::SpecialItem, "You cannot use another Special Item to create a Special Item!"},
        {"two serial numbers", Pick::TwoSerials, "You can only select a single serial #!"},
        {"no serial number", Pick::ChooserCancelled, "You must select a Serial # for this Inventory Item!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.item("SP-4", 1, 0, 0, true);
        p.item("SP-5", 1, 0, 0, true);
        p.serialised("C-S", {"S1", "S2"});
        lists::ListFrame* list = p.componentList("SP-4");
        ASSERT_TRUE(list);
        window::Form* form = addComponent(list, c.pick == Pick::SpecialItem ? "SP-5" : "C-S", nullptr);
        ASSERT_TRUE(form);
        // A special item is refused straight after the pick, so no chooser opens for it.
        if (c.pick != Pick::SpecialItem) {
            auto* chooser = qobject_cast<lists::ListFrame*>(windowNamed("Brw:GetInventorySerialNo"));
            ASSERT_TRUE(chooser);
            if (c.pick == Pick::TwoSerials) {
                // Tags both S1 and S2, one more than a component row can hold.
                click(chooser->button("TagAll"));
                click(chooser->button("Close"));
            } else {
                click(chooser->button("Cancel"));
            }
            settle();
        }
        EXPECT_TRUE(p.person.saw(QString::fromLatin1(c.message)));
        // The refusal clears the stock number again, so the form does not show a component it did
        // not accept.
        EXPECT_EQ(form->control("STOCKNO1")->property("text").toString(), "");
        ok(form);
        EXPECT_TRUE(form->isVisible()) << "no row without a component";
        EXPECT_EQ(p.rows(), 0);
        EXPECT_EQ(p.serialFree("C-S", "S1"), 1);
        EXPECT_EQ(p.serialFree("C-S", "S2"), 1);
        EXPECT_DOUBLE_EQ(p.stored("C-S").AmountInStock, 2);
    }
}

// From an item history: the item it names, to view only; closing it changes nothing.
TEST(SpecialItemComponents, anItemHistoryOpensTheListToViewOnly)
{
    Program p;
    p.item("SP-6", 2, 0, 9, true);
    p.item("C-1", 20, 0, 2.5);
    p.component("SP-6", "C-1", 2, 2.5);
    // The global names another item, so the title and the rows below can only come from the
    // parameter given at the start.
    data::GLO().StockNo = "ELSEWHERE";
    auto* list = qobject_cast<lists::ListFrame*>(runtime::Runtime::get().start(
        "Brw:InventorySpecialItem",
        {{QString::fromLatin1(tables::stock::StockNoParameter), QStringLiteral("SP-6")},
         {QString::fromLatin1(tables::stock::RequestParameter), int(platform::ViewRecord)}}));
    ASSERT_TRUE(list);
    settle();
    EXPECT_EQ(list->windowTitle(), ComponentList + "SP-6");
    EXPECT_EQ(testing_support::columnTexts(list, 0), QStringList{"C-1"});
    EXPECT_EQ(labelText(list, "TOTALCOST"), "5.000");
    // A button may be absent, hidden or disabled; each of these counts as not offered.
    for (const char* b : {"Insert", "Change", "Delete"})
        EXPECT_FALSE(list->button(QString::fromLatin1(b)) && list->button(QString::fromLatin1(b))->isVisible() &&
                     list->button(QString::fromLatin1(b))->isEnabled())
            << b;
    // A double click on a row must not open the component form either, so the view cannot be
    // turned into a change that way.
    testing_support::doubleClick(list->list()->table(), 0, 0);
    settle();
    EXPECT_FALSE(shownFormOf("Upd:InventorySpecialItem"));
    QTest::mouseClick(list->button("Close"), Qt::LeftButton);
    settle();
    // The components add up to 5, so a list that stored its total on closing, as it does when
    // opened from the item form, would have replaced the 9.
    EXPECT_DOUBLE_EQ(p.stored("SP-6").Cost, 9) << "a view sets no cost";
    EXPECT_DOUBLE_EQ(p.stored("C-1").AmountInStock, 20);
}

} // namespace
