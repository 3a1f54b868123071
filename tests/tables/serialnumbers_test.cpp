/*
 * Drives the serial number list of a stock item, and the chooser of free serial numbers, through
 * their real windows and checks the labels, stored records, tags and global response they leave
 * behind. Each test builds a Program, or a Chooser on top of it, inserts stock and serial records,
 * opens a window from the item form or straight from the factory, and clicks its buttons. The
 * helpers insert and fetch through the shared buffers db.STO and db.SEN, so a test that needs a
 * certain item in STO sets it after inserting. Stored records are read back only after settle()
 * has let the clicks take effect.
 */
#include "data/Globals.h"
#include "shared/lists/ListFrame.h"
#include "data/tagging/Tagging.h"
#include "data/rules/SerialNumbers.h"
#include "tables/stock/InventoryForm.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using files::Level;
using testing_support::labelText;
using testing_support::settle;
using testing_support::type;

namespace {

struct Program : testing_support::TablesProgram {
    data::Context db{tw.world()};

    Program()
    {
        // Both tables must be open before the helpers below insert or fetch anything.
        for (files::FileManager* f : {&db.Access.Stock, &db.Access.SerialNo})
            f->open();
    }
    // The destructor body runs before the members are destroyed, so the windows are closed while
    // the db they work on still exists.
    ~Program() { closeWindows(); }
    // A failed ASSERT here returns from this helper only; the calling test carries on. Such
    // asserts need a void function, which is why serial() below, returning a value, uses EXPECT
    // instead.
    void item(const char* no, double onHand, bool serialised)
    {
        // A fresh record keeps fields left in STO by an earlier insert or fetch out of the new
        // item.
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        db.STO.AmountInStock = onHand;
        db.STO.SerialNoHistory = serialised;
        ASSERT_EQ(db.Access.Stock.insert(), Level::Benign);
    }
    // Returns the record number of the inserted row, which the chooser tests use as the tag key.
    // It is read from SEN after the insert, so it must be taken before SEN is reused.
    files::Int32 serial(const char* no, const char* serial, bool free)
    {
        db.Access.SerialNo.table().clear(db.SEN);
        db.SEN.STOCKNO = no;
        db.SEN.SERIALNO = serial;
        // The bool is stored as a number: 1 marks a free serial number, 0 a sold one.
        db.SEN.Counter = free;
        EXPECT_EQ(db.Access.SerialNo.insert(), Level::Benign);
        return db.SEN.RECORDNO;
    }
    // Fetches by key through STO and so replaces what STO held. The caller gets its own copy,
    // which later fetches don't change; any result other than Benign gives an empty optional.
    std::optional<data::Stock> stored(const char* no)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        if (db.Access.Stock.tryFetch(data::Stock::StockNo_Key) != Level::Benign)
            return std::nullopt;
        return db.STO;
    }
    std::optional<data::SerialNo> storedSerial(const char* no, const char* serial)
    {
        // Like stored(), this overwrites its buffer: SEN holds the fetched row afterwards, or the
        // search values if nothing was found.
        db.Access.SerialNo.table().clear(db.SEN);
        db.SEN.STOCKNO = no;
        db.SEN.SERIALNO = serial;
        if (db.Access.SerialNo.tryFetch(data::SerialNo::StockNo_Key) != Level::Benign)
            return std::nullopt;
        return db.SEN;
    }
    // The item form of the highlighted (or a new) item, from the inventory list.
    tables::InventoryForm* itemForm(const char* button)
    {
        // The cast gives null when the window is of another type, so callers assert the result
        // before using it.
        return qobject_cast<tables::InventoryForm*>(formFromList("Brw:Inventory", button, "Upd:Inventory"));
    }
};

// Finds an open list by the start of its title and returns null if none is visible. The match is a
// prefix only: "Browse Stock #: SER-1" would also match a list for SER-10, so a test with similar
// item numbers needs a longer prefix.
lists::ListFrame* shownList(const QString& titleStart)
{
    // Pending events have to run first, or a list just asked for by a click may not be showing
    // yet.
    settle();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<lists::ListFrame*>(w); l && l->isVisible() && l->windowTitle().startsWith(titleStart))
            return l;
    return nullptr;
}

// Five, two sold: 3 free. All sold: nothing on hand, still by serial number. None: no longer by serial number.
TEST(SerialNumberList, closingBringsTheItemUpToDate)
{
    // free and sold are the rows inserted before the list opens; available and total are the label
    // texts expected in it; onHand and flag are the stock fields expected once it closes.
    struct Case {
        const char* name;
        int free, sold;
        bool serialisedBefore;
        const char* available;
        const char* total;
        double onHand;
        int flag;
    };
    // Every item starts with 7 on hand. With 3 free and 2 sold the labels read 3 and 5 and the
    // stored 7 becomes 3; with 3 sold it becomes 0; with no serial numbers the 7 is kept and only
    // the flag drops to 0.
    const Case cases[] = {
        {"two of five sold", 3, 2, false, "3", "5", 3, 1},
        {"all sold", 0, 3, true, "0", "3", 0, 1},
        {"none", 0, 0, true, "0", "0", 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Program for each case, so SER-1 starts again with none of the previous case's
        // rows.
        Program p;
        p.item("SER-1", 7, c.serialisedBefore);
        int n = 0;
        // The free rows come first: for 3 free and 2 sold, serial numbers 1 to 3 are free and 4
        // and 5 are sold.
        for (int i = 0; i < c.free + c.sold; ++i)
            p.serial("SER-1", QByteArray::number(++n).constData(), i < c.free);
        tables::InventoryForm* form = p.itemForm("Change");
        ASSERT_TRUE(form);
        // An edit of the form not saved yet: the list must not store it.
        type(form, "Location", "SHELF-9");
        testing_support::click(form, "SERIALBUTTON");
        lists::ListFrame* serials = shownList("Browse Stock #: SER-1 Serial #s...");
        ASSERT_TRUE(serials);
        EXPECT_EQ(labelText(serials, "TOTALAVAILABLE"), c.available);
        EXPECT_EQ(labelText(serials, "TOTALONHAND"), c.total);
        EXPECT_EQ(serials->list()->model()->rowCount(), c.free + c.sold);
        QTest::mouseClick(serials->button("Close"), Qt::LeftButton);
        settle();
        // Read while the item form is still open, so these values can only come from closing the
        // list.
        std::optional<data::Stock> s = p.stored("SER-1");
        ASSERT_TRUE(s);
        EXPECT_DOUBLE_EQ(s->AmountInStock, c.onHand);
        EXPECT_EQ(s->SerialNoHistory, c.flag);
        EXPECT_EQ(s->Location.str(), "") << "the form's edit waits for its OK";
        // An item kept by serial number has its quantity locked, since the list works it out. The
        // comparison checks both ways: with flag 0 the field must be editable again.
        EXPECT_EQ(form->entry("AmountInStock")->isReadOnly() || !form->entry("AmountInStock")->isEnabled(), c.flag == 1);
        // The form saves over what the list stored, and keeps it.
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        settle();
        // The list changed the stored item while the form was open. The form has to know of that
        // change, or its own save would look like a clash with another station.
        EXPECT_FALSE(p.person.saw("This record was changed by another station."));
        s = p.stored("SER-1");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Location.str(), "SHELF-9");
        EXPECT_DOUBLE_EQ(s->AmountInStock, c.onHand);
        EXPECT_EQ(s->SerialNoHistory, c.flag);
    }
}

// Walks one entry form through three tries: blank, a new number, and the same number again. Only
// the second may add a row, which the final quantity of 1 confirms.
TEST(SerialNumberList, addsFreeSerialNumbersToTheItemAndRefusesBlankOrTwice)
{
    Program p;
    p.item("SER-2", 0, false);
    tables::InventoryForm* form = p.itemForm("Change");
    ASSERT_TRUE(form);
    testing_support::click(form, "SERIALBUTTON");
    lists::ListFrame* serials = shownList("Browse Stock #: SER-2");
    ASSERT_TRUE(serials);
    QTest::mouseClick(serials->button("Insert"), Qt::LeftButton);
    auto* entry = qobject_cast<window::Form*>(testing_support::windowNamed("Upd:InventorySerialNo"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->windowTitle(), "Add New Serial Number...");
    QTest::mouseClick(entry->okButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(p.person.saw("You must enter a Serial # for the Stock Item."));
    // The refused form stays open, so the same window is filled in and confirmed again below.
    ASSERT_TRUE(entry->isVisible());
    type(entry, "SERIALNO", "SN-100");
    type(entry, "COMENTS", "boxed");
    QTest::mouseClick(entry->okButton(), Qt::LeftButton);
    settle();
    const auto sn = p.storedSerial("SER-2", "SN-100");
    ASSERT_TRUE(sn);
    // A number entered by hand starts out free and belongs to no invoice.
    EXPECT_EQ(sn->Counter, 1);
    EXPECT_EQ(sn->INVOICENO, 0);
    EXPECT_EQ(sn->COMENTS.str(), "boxed");
    EXPECT_EQ(labelText(serials, "TOTALAVAILABLE"), "1") << "the totals follow the list";

    // The same serial number again for this item is refused; the form stays.
    QTest::mouseClick(serials->button("Insert"), Qt::LeftButton);
    entry = qobject_cast<window::Form*>(testing_support::windowNamed("Upd:InventorySerialNo"));
    ASSERT_TRUE(entry);
    type(entry, "SERIALNO", "SN-100");
    QTest::mouseClick(entry->okButton(), Qt::LeftButton);
    settle();
    // Staying visible is the sign of refusal here; an accepted entry would have closed the form.
    // It is then cancelled so that the list can be closed.
    EXPECT_TRUE(entry->isVisible());
    QTest::mouseClick(entry->cancelButton(), Qt::LeftButton);
    settle();
    QTest::mouseClick(serials->button("Close"), Qt::LeftButton);
    settle();
    // The item began with 0 on hand and no flag; the single free number SN-100 makes both 1.
    EXPECT_EQ(p.stored("SER-2")->SerialNoHistory, 1);
    EXPECT_DOUBLE_EQ(p.stored("SER-2")->AmountInStock, 1);
}

// The list's result has to wait in the open form: the stored draft keeps 0 for the flag and the
// quantity after the list closes, and both become 1 only when the form is confirmed.
TEST(SerialNumberList, aNewItemNotSavedYetIsChangedInItsFormOnly)
{
    Program p;
    tables::InventoryForm* form = p.itemForm("Insert");
    ASSERT_TRUE(form);
    type(form, "StockNo", "SER-NEW");
    testing_support::click(form, "SERIALBUTTON");
    lists::ListFrame* serials = shownList("Browse Stock #: SER-NEW");
    ASSERT_TRUE(serials);
    QTest::mouseClick(serials->button("Insert"), Qt::LeftButton);
    auto* entry = qobject_cast<window::Form*>(testing_support::windowNamed("Upd:InventorySerialNo"));
    ASSERT_TRUE(entry);
    type(entry, "SERIALNO", "N-1");
    QTest::mouseClick(entry->okButton(), Qt::LeftButton);
    settle();
    QTest::mouseClick(serials->button("Close"), Qt::LeftButton);
    settle();
    // Only the reserved record holds the number (so a dead station's rows are found), none of the edits.
    const auto draft = p.stored("SER-NEW");
    ASSERT_TRUE(draft);
    EXPECT_TRUE(draft->_draft);
    EXPECT_EQ(draft->SerialNoHistory, 0) << "nothing of the unsaved item is stored";
    EXPECT_DOUBLE_EQ(draft->AmountInStock, 0);
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    const auto s = p.stored("SER-NEW");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->SerialNoHistory, 1);
    EXPECT_DOUBLE_EQ(s->AmountInStock, 1);
}

TEST(SerialNumberList, openedToSelectItChoosesNothing)
{
    Program p;
    p.item("SER-3", 0, true);
    p.serial("SER-3", "A", true);
    // No item form opens the list here, so the test itself puts the item and the request into the
    // context the list reads.
    p.db.STO.StockNo = "SER-3";
    p.db.GlobalRequest = platform::SelectRecord;
    QWidget* w = (*runtime::Runtime::get().factory("Brw:InventorySerialNo"))(p.db, {});
    auto* serials = qobject_cast<lists::ListFrame*>(w);
    ASSERT_TRUE(serials);
    // Qt deletes the window once it accepts the close, so serials must not be used after the Close
    // click below.
    serials->setAttribute(Qt::WA_DeleteOnClose);
    serials->show();
    settle();
    EXPECT_FALSE(serials->button("Select")->isVisible());
    testing_support::doubleClick(serials->list()->table(), 0, 0);
    settle();
    EXPECT_FALSE(testing_support::windowNamed("Upd:InventorySerialNo")) << "a double-click changes nothing";
    QTest::mouseClick(serials->button("Close"), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.db.GlobalResponse, platform::RequestCancelled);
}

// The chooser on the line form's context: the item in STO.
struct Chooser : Program {
    // Record numbers of the serials of CH-1 and CH-2. They are empty until open() has run, so
    // index them only after that.
    std::vector<files::Int32> mine, other;
    lists::ListFrame* open()
    {
        p_item();
        // p_item() inserts CH-2 last and leaves it in STO, so CH-1 has to be put back before the
        // chooser opens.
        db.STO.StockNo = "CH-1";
        db.GlobalRequest = 0;
        QWidget* w = (*runtime::Runtime::get().factory("Brw:GetInventorySerialNo"))(db, {});
        auto* l = qobject_cast<lists::ListFrame*>(w);
        if (l) {
            l->setAttribute(Qt::WA_DeleteOnClose);
            l->show();
            settle();
        }
        return l;
    }
    void p_item()
    {
        item("CH-1", 2, true);
        item("CH-2", 1, true);
        // A braced list is evaluated from left to right, so mine[0] is F1, mine[1] is F2 and
        // mine[2] is the sold S1.
        mine = {serial("CH-1", "F1", true), serial("CH-1", "F2", true), serial("CH-1", "S1", false)};
        other = {serial("CH-2", "O1", true)};
    }
    bool tagged(files::Int32 n) { return data::GETTAG_(db, data::SerialTags, n) != 0; }
};

TEST(SerialNumberChooser, listsFreeSerialsAndTagsOnlyThisItems)
{
    Chooser c;
    lists::ListFrame* l = c.open();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->windowTitle(), "Select Serial #'(s)...");
    EXPECT_EQ(l->list()->model()->rowCount(), 2) << "the sold one is not offered";
    // Tagged by hand before the buttons are used, to show that UntagAll below clears CH-1's tags
    // without touching CH-2's.
    data::SETTAG_(c.db, data::SerialTags, c.other[0]);
    QTest::mouseClick(l->button("TagAll"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(c.tagged(c.mine[0]));
    EXPECT_TRUE(c.tagged(c.mine[1]));
    EXPECT_FALSE(c.tagged(c.mine[2])) << "sold";
    QTest::mouseClick(l->button("UntagAll"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(c.tagged(c.mine[0]));
    EXPECT_FALSE(c.tagged(c.mine[1]));
    EXPECT_TRUE(c.tagged(c.other[0])) << "another item's tag stays";
    l->close();
    settle();
}

TEST(SerialNumberChooser, closeConfirmsAndCancelLeavesTheFlag)
{
    struct Case {
        const char* button;
        bool tagFirst;
        int flagAfter;
    };
    for (const Case& k : {Case{"Close", false, 1}, Case{"Cancel", true, 0}}) {
        SCOPED_TRACE(k.button);
        Chooser c;
        // TestData is reached through data::GLO() and not through the fixture's context, so it is
        // set to 0 before each case and again at its end.
        data::GLO().TestData = 0;
        lists::ListFrame* l = c.open();
        ASSERT_TRUE(l);
        // No row is picked first: the tag is expected on the first row, F1, which is checked below
        // as mine[0].
        if (k.tagFirst)
            QTest::mouseClick(l->button("Tag"), Qt::LeftButton);
        QTest::mouseClick(l->findChild<QPushButton*>(k.button), Qt::LeftButton);
        settle();
        EXPECT_EQ(data::GLO().TestData, k.flagAfter);
        // The response is the same for both buttons, so only TestData tells a caller them apart: 1
        // after Close, 0 after Cancel.
        EXPECT_EQ(c.db.GlobalResponse, platform::RequestCancelled);
        EXPECT_EQ(c.tagged(c.mine[0]), k.tagFirst) << "the chooser leaves the tags to its caller";
        data::GLO().TestData = 0;
        data::NEWTAG_(c.db, data::SerialTags);
    }
}

} // namespace

namespace {

// No locator entry: a letter typed in the list moves to the first serial number starting with it.
TEST(SerialNumberList, aLetterTypedMovesToTheFirstSerialNumberStartingWithIt)
{
    Program p;
    p.item("SER-1", 0, true);
    for (const char* serial : {"apple", "Banana", "blue", "cherry"})
        p.serial("SER-1", serial, true);
    p.item("SER-2", 0, true);
    p.serial("SER-2", "bravo", true); // another item's: never reached
    tables::InventoryForm* form = p.itemForm("Change");
    ASSERT_TRUE(form);
    testing_support::click(form, "SERIALBUTTON");
    lists::ListFrame* serials = shownList("Browse Stock #: SER-1 Serial #s...");
    ASSERT_TRUE(serials);
    EXPECT_FALSE(serials->list()->locator()->isVisible());
    auto highlighted = [serials] {
        // With no current row the lambda gives "(none)", so a failed step reports that text
        // instead of reading through a null pointer.
        const auto* s = static_cast<const data::SerialNo*>(serials->list()->current());
        return s ? s->SERIALNO.str() : std::string("(none)");
    };
    // Letter case is ignored in both directions: "b" finds "Banana" ahead of "blue", and "C" finds
    // "cherry". "A" then has to move back up from "cherry" to "apple", so the search isn't limited
    // to the rows below the current one.
    const std::pair<const char*, const char*> steps[] = {{"b", "Banana"}, {"C", "cherry"}, {"A", "apple"}, {"B", "Banana"}};
    for (const auto& [key, serial] : steps) {
        QTest::keyClicks(serials->list()->table(), QString::fromLatin1(key));
        settle();
        EXPECT_EQ(highlighted(), serial) << key;
    }
    QTest::mouseClick(serials->button("Close"), Qt::LeftButton);
    settle();
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
}

} // namespace
