#include "data/tagging/Tagging.h"
#include "platform/report/Previewer.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"
#include "shared/email/CatalogueMail.h"
#include "shared/lists/SelectionList.h"
#include "tables/selection/SelectionLists.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

// GoogleTest finds this by argument-dependent lookup, so it must stand in the global namespace,
// where QString is declared. Failed comparisons then show the text.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using testing_support::settle;
using namespace tables::selection;

// Which tag table and family a list tags in.
struct TagTable {
    int table;
    // Chooses the set of tag functions: true for tables tagged by a text key such as "S1", false
    // for those tagged by a number such as 701. The wrong value would read or write the other kind
    // of tag.
    bool byPosition;
};

// Gives the tags of either kind as sorted text, so a comparison does not depend on the order in
// which they were set.
QStringList tagsIn(data::Context& ctx, TagTable t)
{
    QStringList out;
    if (t.byPosition) {
        for (const std::string& p : data::tagPositions(ctx, t.table))
            out << QString::fromStdString(p);
    } else {
        // The numeric tags are walked through the tag file, which is opened for the walk and
        // closed after it. A result of 0 ends the loop, so 0 cannot be used as a tagged number.
        ctx.Relate.TagFile_.open();
        for (files::Int32 n = data::FSTTAG_(ctx, t.table); n; n = data::NXTTAG_(ctx, t.table))
            out << QString::number(n);
        ctx.Relate.TagFile_.close();
    }
    out.sort();
    return out;
}

// What a started procedure saw as it began.
struct Started {
    QString name;
    int startUp = -1;
    QStringList tags;
};
std::vector<Started> started;

// A recording stand-in for each procedure a list may start.
void recordStarts(const std::vector<QString>& names, TagTable t)
{
    for (const QString& n : names)
        testing_support::TablesProgram::standIn(n, [t](platform::ThreadContext& base) {
            data::Context& ctx = data::dataContext(base);
            started.push_back({base.procedure, data::GLO().StartUp, tagsIn(ctx, t)});
        });
}

// Fills the tables with at least one record for each kind of list. The keys are the ones named in
// the ListOf constants, so change both together.
struct Program : testing_support::TablesProgram {
    Program()
    {
        started.clear();
        // The amounts and categories serve the stock tests: S1 and S3 are in stock, S2 and S4 are
        // at 0, and S2 has no category.
        stock({{"S1", "Bolts", 5, 2}, {"S2", "", 0, 0}, {"S3", "Nuts", 1, 1}, {"S4", "Nuts", 0, 3}});
        insert(data::Vendor::table(), [](data::Context& c) {
            c.VEN.Vendor_ = "Acme";
            c.VEN.AccountNo = "V1";
        });
        insert(data::Salesman::table(), [](data::Context& c) {
            c.SAL.SalesNo = "R1";
            c.SAL.SALESMAN = "Rowe, Ann";
            c.SAL.LName = "Rowe";
        });
        insert(data::PurOrder::table(), [](data::Context& c) {
            c.PUR.POrderNo = 501;
            c.PUR.Vendor = "Acme";
        });
        // C1 has an e-mail address and C2 has none. Two of the three memos belong to C1, which
        // lets one test untag a memo while its customer stays tagged, and another find two memos
        // for mailing.
        customer([](data::Customer& c) {
            c.CustomerNo = "C1";
            c.EmailAddress = "c1@x.org";
        });
        customer([](data::Customer& c) { c.CustomerNo = "C2"; });
        memo(701, "C1");
        memo(702, "C1");
        memo(703, "C2");
    }

    struct Item {
        const char *no, *category;
        double inStock, minimum;
    };
    void stock(std::initializer_list<Item> items)
    {
        for (const Item& i : items)
            insert(data::Stock::table(), [&i](data::Context& c) {
                c.STO.StockNo = i.no;
                c.STO.Catagory = i.category;
                c.STO.AmountInStock = i.inStock;
                c.STO.MinAmount = i.minimum;
            });
    }
    void memo(std::int32_t no, const char* customer)
    {
        insert(data::Credit::table(), [&](data::Context& c) {
            c.CRE.CreditMemoNo = no;
            c.CRE.CustomerNo = customer;
        });
    }
    // Inserts one row into any table. The caller's function fills the buffer after the clear and
    // the priming, so it may set just the fields it cares about and keeps the reserved record
    // number.
    template <typename F> void insert(const files::TableDesc& table, F fill)
    {
        data::Context ctx(tw.world());
        // The manager is taken from the same context that is passed to fill, so the buffer written
        // through names like c.STO is the one that is inserted.
        files::FileManager& file = ctx.relateOf(table.label())->file();
        ASSERT_EQ(file.open(), files::Level::Benign);
        table.clear(file.buffer());
        ASSERT_EQ(file.primeAutoInc(), files::Level::Benign);
        fill(ctx);
        ASSERT_EQ(file.insert(), files::Level::Benign);
    }

    QStringList tags(TagTable t)
    {
        data::Context ctx(tw.world());
        return tagsIn(ctx, t);
    }
    // A tag another window or station set.
    void tag(TagTable t, const char* key)
    {
        data::Context ctx(tw.world());
        // A text key is passed on as it is; a numeric one is converted with atoi, which gives 0
        // for text that is not a number.
        if (t.byPosition)
            data::SETTAGPOS_(ctx, t.table, key, key);
        else
            data::SETTAG_(ctx, t.table, std::atoi(key));
    }
    void clearTags()
    {
        // Six tag tables in two groups, since tags by position and tags by number are emptied by
        // different functions.
        data::Context ctx(tw.world());
        for (int t : {data::StockTags, data::VendorTags, data::SalesTags, data::CustomerTags})
            data::NEWTAGPOS_(ctx, t);
        for (int t : {data::PurchaseOrderTags, data::CreditMemoTags})
            data::NEWTAG_(ctx, t);
    }

    lists::ListFrame* open(const char* list, int launch)
    {
        // The mode has to be in the global before the list starts, because the list takes it on
        // opening. It is stored in eight bits, so modes run up to 255.
        data::GLO().StartUp = files::UInt8(launch);
        return TablesProgram::open(list);
    }
};

// A missing button is reported by name. The assert then returns from this helper without a click,
// and the test goes on.
void press(lists::ListFrame* list, const char* button)
{
    QPushButton* b = list->button(QString::fromLatin1(button));
    ASSERT_TRUE(b) << button;
    testing_support::click(b);
}

bool closed(const QPointer<lists::ListFrame>& list)
{
    // Covers both ways a list can leave the screen: destroyed, in which case the QPointer is null,
    // or hidden and not yet deleted.
    return !list || !list->isVisible();
}

int tabOf(lists::ListFrame* list)
{
    QTabBar* bar = list->findChild<QTabBar*>();
    // A list without tabs reports 0, the same as one showing its first tab, so both kinds fit the
    // same table of expectations.
    return bar ? bar->currentIndex() : 0;
}

// Ties a list's procedure to the tag table it writes and to a record that can be tagged in it.
struct ListOf {
    const char* procedure;
    TagTable tags;
    const char* record; // the key of a record the fixture holds
};
const ListOf stockList{StockSelection, {data::StockTags, true}, "S1"};
const ListOf vendorList{VendorSelection, {data::VendorTags, true}, "Acme"};
const ListOf salesList{SalesSelection, {data::SalesTags, true}, "R1"};
const ListOf purchaseList{PurchaseOrderSelection, {data::PurchaseOrderTags, false}, "501"};
const ListOf memoList{CreditMemoSelection, {data::CreditMemoTags, false}, "701"};

} // namespace

TEST(SelectionLists, eachModeShowsItsTextsAndStartsItsProcedure)
{
    Program p;
    // Until its procedure is in the program, a mode's Print stays disabled.
    lists::ListFrame* list = p.open(StockSelection, 15);
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->button("Print")->isEnabled());
    list->close();
    settle();

    // Each value stands for one setting switched on in the loop below; None leaves them all off.
    enum Setting { None, BarCode, NoPhoto, Ups, Reverse, Pdf };
    struct Case {
        const ListOf& list;
        int launch;
        Setting setting;
        const char* caption;
        const char* button;
        // The index of the tab the list must open on. Modes 37, 27 and 42 go to tabs 1, 3 and 4,
        // to match manufacturer, category and description in their captions.
        int tab;
        const char* procedure;
    } cases[] = {
        {stockList, 15, None, "Select Inventory Items for Labels...", "&Print", 0, "Prn:InventoryLabel"},
        {stockList, 15, BarCode, "Select Inventory Items for Labels...", "&Print", 0, "Prn:InventoryLabelBarCode"},
        {stockList, 26, None, "Select Inventory Items for Price Sheet by Stock #...", "Email", 0,
         "Prn:InventoryPriceSheetStockNo"},
        {stockList, 26, NoPhoto, "Select Inventory Items for Price Sheet by Stock #...", "Email", 0,
         "Prn:InventoryPriceSheetStockNoPortrait"},
        {stockList, 27, NoPhoto, "Select Inventory Items for Price Sheet by Category...", "&Print", 3,
         "Prn:InventoryPriceSheetCategoryPortrait"},
        {stockList, 28, None, "Select Inventory Items for Price Sheet by Stock #...", "&Print", 0,
         "Prn:InventoryPriceSheetStockNo"},
        {stockList, 34, None, "Select Inventory Item(s)...", "&Print", 0, "Prn:InventoryConsolidationIndividualDate"},
        {stockList, 35, None, "Select Inventory Item(s)...", "&Print", 0, "Prn:InventoryConsolidationStockNo"},
        {stockList, 36, None, "Select Inventory Item(s)...", "&Print", 0,
         "Prn:InventoryConsolidationStockNoWCustomer"},
        {stockList, 37, None, "Select Inventory Items for Price Sheet by Manufacturer...", "&Print", 1,
         "Prn:InventoryPriceSheetManufacturer"},
        {stockList, 42, None, "Select Inventory Items for Price Sheet by Description...", "&Print", 4,
         "Prn:InventoryPriceSheetDescription"},
        {stockList, 42, NoPhoto, "Select Inventory Items for Price Sheet by Description...", "&Print", 4,
         "Prn:InventoryPriceSheetDescriptionPortrait"},
        {vendorList, 10, None, "Select Vendor(s) for Inventory Consolidation...", "&Print", 0,
         "Prn:InventoryConsolidationVendor"},
        {vendorList, 11, None, "Select Vendor(s) for Vendor Address Labels...", "&Print", 0, "Prn:VendorLabel"},
        {vendorList, 11, Ups, "Select Vendor(s) for Vendor Address Labels...", "&Print", 0,
         "Prn:VendorLabelwithBarCode"},
        {vendorList, 25, None, "Select Vendor(s)...", "&Print", 0, "Prn:PurOrderConsolidationVendor"},
        {vendorList, 43, None, "Select Vendor(s)...", "&Print", 0, "Prn:InventoryConsolidationVendorCoOp"},
        {vendorList, 44, None, "Select Vendor(s)...", "&Print", 0, "Prn:InventoryBackOrderVendor"},
        {vendorList, 45, None, "Select Vendor(s)...", "&Print", 0, "Win:BestSeller"},
        {vendorList, 46, None, "Select Vendor(s)...", "&Print", 0, "Prn:InventoryReceivedVendor"},
        {salesList, 22, None, "Select Sales Representive(s) for Annual Report...", "&Print", 0,
         "Prn:SalesPersonTotalAnnual"},
        {salesList, 23, None, "Select Sales Representive(s) for Daily/Weekly Report...", "&Print", 0,
         "Prn:SalesPersonTotalDailyWeekly"},
        {salesList, 24, None, "Select Sales Representive(s) for Monthly Report...", "&Print", 0,
         "Prn:SalesPersonTotalMonthly"},
        {salesList, 51, None, "Select Sales Representive(s)...", "&Print", 0, "Prn:SalesPersonTotalStockNo"},
        {salesList, 52, None, "Select Sales Representive(s)...", "&Print", 0, "Prn:SalesPersonTotalInvoice"},
        {salesList, 55, None, "Select Sales Representive(s)...", "&Print", 0, "Prn:SalesPersonTotalPaidInvoice"},
        // Whatever the launch mode, one behaviour; it hands no mode on.
        {purchaseList, 77, None, "Select Purchase Orders for Printing...", "&Print", 0, "Prn:PurchaseOrderTagged"},
        {purchaseList, 0, Reverse, "Select Purchase Orders for Printing...", "&Print", 0,
         "Prn:PurchaseOrderTaggedReverse"},
        {memoList, 7, None, "Select Credit Memos for Printing...", "&Print", 0, "Prn:CreditMemoTagged"},
        {memoList, 7, Reverse, "Select Credit Memos for Printing...", "&Print", 0, "Prn:CreditMemoTaggedReverse"},
        {memoList, 50, None, "Select Credit Memos to Email...", "Email", 0, "Win:EmailCreditMemoTagged"},
        {memoList, 50, Pdf, "Select Credit Memos to Email...", "Email", 0, "Win:ProcessTaggedCreditMemo"},
    };
    for (const Case& c : cases)
        recordStarts({QString::fromLatin1(c.procedure)}, c.list.tags);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list.procedure << " mode " << c.launch << " setting " << c.setting);
        // All four fields are written in each turn, off as well as on. A setting switched on for
        // one case therefore does not carry over to the next.
        p.setRep([&](data::SetRep& r) {
            r.FREE3OF9VALUE = c.setting == BarCode;
            r.DONOTPRINTPHOTO = c.setting == NoPhoto;
            r.UPSCSValue = c.setting == Ups;
            r.ReverseLogo = c.setting == Reverse;
        });
        p.setUp([&](data::SetUp& s) { s.MakePDF = c.setting == Pdf; });
        // Starting from no tags and setting exactly one makes the comparisons below exact: the
        // procedure must see this record and no other.
        p.clearTags();
        p.tag(c.list.tags, c.list.record);
        started.clear();
        list = p.open(c.list.procedure, c.launch);
        ASSERT_TRUE(list);
        // Another window changing the mode meanwhile does not change this list's.
        data::GLO().StartUp = 99;
        EXPECT_EQ(list->windowTitle(), c.caption);
        EXPECT_EQ(list->button("Print")->text(), c.button);
        EXPECT_EQ(list->button("Close")->text(), "Cancel");
        EXPECT_EQ(tabOf(list), c.tab);
        ASSERT_TRUE(list->button("Print")->isEnabled());
        // Print may delete the list, so it is watched through a QPointer and the plain pointer is
        // not used again.
        const QPointer<lists::ListFrame> watched = list;
        press(list, "Print");
        EXPECT_TRUE(closed(watched)) << "Print closes the list";
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].name, c.procedure);
        // The global was changed to 99 after the list opened. A list with modes puts its own mode
        // back before it starts the procedure, so mode 15 arrives as 15. The purchase order list
        // hands no mode on, and its procedure sees the 99.
        EXPECT_EQ(started[0].startUp, c.list.tags.table == data::PurchaseOrderTags ? 99 : c.launch);
        // The tags are left to the procedure.
        EXPECT_EQ(started[0].tags, QStringList{c.list.record});
        // The tags must also outlast the closing of the list, since the procedure that was started
        // still needs them.
        EXPECT_EQ(p.tags(c.list.tags), QStringList{c.list.record});
    }

    // A mode a list does not name: the layout's caption and first tab; Print
    // closes the list, starts nothing and leaves the tags.
    for (const ListOf* l : {&stockList, &vendorList, &salesList, &memoList}) {
        // Mode 99 is named by none of these four. The purchase order list is left out because it
        // behaves the same in any mode and would start its procedure.
        SCOPED_TRACE(l->procedure);
        // The last case above left memo 701 tagged. Tagging it again must not give a second entry,
        // as the comparison below expects just one.
        p.tag(l->tags, l->record);
        started.clear();
        list = p.open(l->procedure, 99);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->button("Print")->text(), "&Print");
        ASSERT_TRUE(list->button("Print")->isEnabled());
        const QPointer<lists::ListFrame> watched = list;
        press(list, "Print");
        EXPECT_TRUE(closed(watched));
        EXPECT_TRUE(started.empty());
        EXPECT_EQ(p.tags(l->tags), QStringList{l->record});
    }
    list = p.open(StockSelection, 99);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Select Inventory Item(s)...");
    EXPECT_EQ(tabOf(list), 0);
    list->close();
    settle();
}

// Leaving by the close box and leaving by Cancel differ on purpose. The first keeps the tags for
// the next opening, the second empties the whole tag table of that list.
TEST(SelectionLists, cancelClearsTheTagsAndTheCloseBoxKeepsThem)
{
    Program p;
    const std::pair<const ListOf*, int> lists[] = {
        {&stockList, 15}, {&vendorList, 10}, {&salesList, 22}, {&purchaseList, 0}, {&memoList, 7}};
    for (const auto& [l, launch] : lists) {
        SCOPED_TRACE(l->procedure);
        recordStarts({}, l->tags);
        started.clear();
        lists::ListFrame* list = p.open(l->procedure, launch);
        ASSERT_TRUE(list);
        // The vendor and sales lists end this tip with three dots and the others do not; the texts
        // are compared exactly.
        const bool dotted = l == &vendorList || l == &salesList;
        EXPECT_EQ(list->button("Tag")->toolTip(), dotted ? "Tag this item..." : "Tag this item");
        list->list()->setCurrentRow(0);
        press(list, "Tag");
        const QStringList mine = p.tags(l->tags);
        ASSERT_EQ(mine.size(), 1);
        // The close box leaves the tags; the list shows them again.
        list->close();
        settle();
        EXPECT_EQ(p.tags(l->tags), mine);
        list = p.open(l->procedure, launch);
        ASSERT_TRUE(list);
        // The star in column 0 shows that the list reads stored tags when it opens, not just those
        // set in the same window.
        EXPECT_EQ(list->list()->model()->cellText(0, 0), "*");
        // Cancel removes them, those another station set too.
        p.tag(l->tags, l->tags.byPosition ? "ZZ" : "999");
        press(list, "Close");
        EXPECT_TRUE(p.tags(l->tags).isEmpty());
        EXPECT_TRUE(started.empty()) << "Cancel starts nothing";
    }
}

// Tagging a memo also tags its customer, and the customer stays tagged as long as one of his memos
// is. The steps build on each other: the tags left by one block are where the next one starts.
TEST(CreditMemoSelection, aMemoTagTagsItsCustomer)
{
    Program p;
    const TagTable customers{data::CustomerTags, true};
    lists::ListFrame* list = p.open(CreditMemoSelection, 7);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->list()->model()->rowCount(), 3);
    // Memos 701 and 702 belong to C1, 703 to C2.
    list->list()->setCurrentRow(0);
    // Tag moves the highlight down a row after tagging, so two presses without a move in between
    // take memos 701 and 702. Both belong to C1, who is tagged once.
    press(list, "Tag");
    press(list, "Tag");
    EXPECT_EQ(p.tags(memoList.tags), (QStringList{"701", "702"}));
    EXPECT_EQ(p.tags(customers), QStringList{"C1"});
    // Untagging one memo keeps its customer while another of its memos is tagged.
    list->list()->setCurrentRow(0);
    // 701 is released, but 702 still holds C1.
    press(list, "Untag");
    EXPECT_EQ(p.tags(customers), QStringList{"C1"});
    // The click in the tag column counts as Untag.
    QTableView* table = list->list()->table();
    // The click goes to the centre of the tag cell in row 1, memo 702. That was the last tagged
    // memo of C1, so the customer's tag goes with it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(list->list()->model()->index(1, 0)).center());
    settle();
    EXPECT_TRUE(p.tags(memoList.tags).isEmpty());
    EXPECT_TRUE(p.tags(customers).isEmpty());

    // Tag All tags the memos, no customer; Untag All and Cancel take the customers' tags too.
    press(list, "TagAll");
    EXPECT_EQ(p.tags(memoList.tags).size(), 3);
    EXPECT_TRUE(p.tags(customers).isEmpty());
    // After Tag All, memo 703 is tagged but its customer is not. Untagging and tagging it singly
    // brings in C2. Row 2 is the last row, so the highlight cannot move on between the two
    // presses.
    list->list()->setCurrentRow(2);
    press(list, "Untag");
    press(list, "Tag");
    EXPECT_EQ(p.tags(customers), QStringList{"C2"});
    press(list, "UntagAll");
    EXPECT_TRUE(p.tags(memoList.tags).isEmpty());
    EXPECT_TRUE(p.tags(customers).isEmpty());
    list->list()->setCurrentRow(0);
    press(list, "Tag");
    EXPECT_EQ(p.tags(customers), QStringList{"C1"});
    press(list, "Close");
    EXPECT_TRUE(p.tags(customers).isEmpty());

    // Mailing lists only the memos of customers with an address.
    list = p.open(CreditMemoSelection, 50);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->list()->model()->rowCount(), 2);
    list->close();
    settle();
}

// Tag All works on the rows the current tab lists, and it either writes all tags or none. The
// first half narrows the list by setting and tab; the second makes a single tag fail.
TEST(StockSelection, tagAllTagsWhatTheTabShowsInOneRun)
{
    Program p;
    const TagTable stock{data::StockTags, true};
    // With the setting, items out of stock are not listed, nor on Category those without one.
    p.setRep([](data::SetRep& r) { r.PRINTITEMSABOVEMIN = 1; });
    lists::ListFrame* list = p.open(StockSelection, 15);
    ASSERT_TRUE(list);
    press(list, "TagAll");
    // S2 and S4 have nothing in stock and are not listed. S3 has 1 in stock with a minimum of 1
    // and is still tagged, so the test is on being in stock, not on exceeding the minimum.
    EXPECT_EQ(p.tags(stock), (QStringList{"S1", "S3"}));
    press(list, "UntagAll");
    EXPECT_TRUE(p.tags(stock).isEmpty());
    list->close();
    settle();
    // S5 is in stock but has no category. Mode 27 opens the Category tab, where it must not be
    // listed, so the result is again S1 and S3.
    p.stock({{"S5", "", 2, 0}});
    list = p.open(StockSelection, 27);
    ASSERT_TRUE(list);
    ASSERT_EQ(tabOf(list), 3);
    press(list, "TagAll");
    EXPECT_EQ(p.tags(stock), (QStringList{"S1", "S3"}));
    press(list, "UntagAll");

    // One run: a tag that cannot be written undoes them all.
    p.setRep([](data::SetRep& r) { r.PRINTITEMSABOVEMIN = 0; });
    list->close();
    settle();
    data::Context db(p.tw.world());
    // The trigger refuses the tag for S3. ABORT by itself takes back just that one insert, so tags
    // written before it, such as the one for S1, disappear only if the whole run is rolled back.
    // The trigger is in the database and therefore also applies to the list's own connection.
    ASSERT_EQ(db.connection().exec(files::Store::Data, "CREATE TRIGGER refuse BEFORE INSERT ON \"TagFilePos_\" "
                                                       "WHEN NEW.\"Pos\" = 'S3' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);
    list = p.open(StockSelection, 15);
    ASSERT_TRUE(list);
    // Messages recorded so far are dropped, so the text found below comes from this Tag All.
    p.person.shown.clear();
    press(list, "TagAll");
    EXPECT_TRUE(p.tags(stock).isEmpty());
    EXPECT_TRUE(p.person.saw("could not be tagged"));
    list->close();
    settle();
}

// The delete mode is the one that asks first. Answering No must change nothing, so the same list
// can be used for the second try, in which Yes closes it and starts the removal with the same
// tags.
TEST(StockSelection, removalAsksBeforeItStarts)
{
    Program p;
    // Registered before the list opens, because the button stays disabled as long as its procedure
    // is not known.
    recordStarts({QStringLiteral("Win:RemoveInventoryRecord")}, stockList.tags);
    lists::ListFrame* list = p.open(StockSelection, 40);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Select Inventory Items to Delete...");
    EXPECT_EQ(list->button("Print")->text(), "&Delete");
    EXPECT_EQ(list->button("Print")->toolTip(), "Delete Tagged Items...");
    list->list()->setCurrentRow(0);
    // The highlight moves on after the first press, so S1 and S2 are tagged and the question names
    // 2 items.
    press(list, "Tag");
    press(list, "Tag");
    // No: the list stays open with its tags, nothing deleted.
    p.person.answers = {errors::No};
    const QPointer<lists::ListFrame> watched = list;
    // The question is asked during this click and takes the answer queued above; the recorded text
    // shows that it was asked once.
    press(list, "Print");
    EXPECT_EQ(p.person.texts(), QStringList{"Delete 2 tagged stock items?"});
    EXPECT_FALSE(closed(watched));
    EXPECT_TRUE(started.empty());
    p.person.answers = {errors::Yes};
    press(list, "Print");
    EXPECT_TRUE(closed(watched));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].name, "Win:RemoveInventoryRecord");
    EXPECT_EQ(started[0].tags, (QStringList{"S1", "S2"}));
}

// Calls the two colour rules directly, without a window. Stock is red when tracked, with the
// setting on and the amount at or below the minimum: 2 of 2 is red, 3 of 2 is not. An order with
// money owed is red, a void one blue.
TEST(SelectionLists, rowColours)
{
    data::Stock sto;
    struct StockCase {
        bool redLine;
        double inStock, minimum;
        int doNotTrack;
        bool red;
    } stock[] = {{true, 2, 2, 0, true}, {true, 1, 2, 0, true}, {true, 3, 2, 0, false},
                 {true, 0, 2, 1, false}, {false, 0, 2, 0, false}};
    // The record is used again for each case, so the three fields the cases vary are all set every
    // time.
    for (const StockCase& c : stock) {
        sto.AmountInStock = c.inStock;
        sto.MinAmount = c.minimum;
        sto.DoNotTrackStock = files::UInt8(c.doNotTrack);
        EXPECT_EQ(stockRowColours(c.redLine, sto).text == QColor(255, 0, 0), c.red) << c.inStock << " " << c.doNotTrack;
    }
    data::PurOrder pur;
    struct OrderCase {
        double owed;
        int isVoid;
        QColor text;
    } orders[] = {{0.01, 0, QColor(255, 0, 0)}, {0.001, 0, QColor()}, {5, 1, QColor(0, 0, 255)}, {0, 1, QColor(0, 0, 255)}};
    // An amount of 0.001 is less than a cent and counts as nothing owed, while 0.01 counts. Void
    // goes first: with 5 owed the text is still blue.
    for (const OrderCase& c : orders) {
        pur.AmountOwed = c.owed;
        pur.VoidPurchaseOrder = files::UInt8(c.isVoid);
        const window::RowColours colours = purchaseOrderRowColours(true, pur);
        EXPECT_EQ(colours.text, c.text) << c.owed << " " << c.isVoid;
        // The highlight colour is compared just for rows that have a text colour of their own.
        if (c.text.isValid()) {
            EXPECT_EQ(colours.selectedBackground, QColor(0, 255, 255));
        }
    }
}

// The customer list's catalogue job with PDF goes on to the stock list, in
// the catalogue's mode.
TEST(StockSelection, theCustomersCatalogueJobOpensItInItsMode)
{
    Program p;
    p.setUp([](data::SetUp& s) { s.MakePDF = 1; });
    p.tag({data::CustomerTags, true}, "C1");
    // Mode 26 is the price sheet mode in both lists. The customer list hands it on, so the stock
    // list opens with the same caption and "Email" button as when started directly in that mode.
    lists::ListFrame* customers = p.open("Brw:GetCustomerPrintBillingLabelInventoryEnvelope", 26);
    ASSERT_TRUE(customers);
    ASSERT_TRUE(customers->button("Print")->isEnabled());
    const QPointer<lists::ListFrame> watched = customers;
    press(customers, "Print");
    EXPECT_TRUE(closed(watched));
    // The second list is opened from inside the first, so no pointer to it is returned. It is
    // found as the visible list among the top-level windows that is not the first one.
    lists::ListFrame* stock = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<lists::ListFrame*>(w); l && l->isVisible() && l != watched)
            stock = l;
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->windowTitle(), "Select Inventory Items for Price Sheet by Stock #...");
    EXPECT_EQ(stock->button("Print")->text(), "Email");
    EXPECT_EQ(p.tags({data::CustomerTags, true}), QStringList{"C1"}) << "the customers stay tagged for the catalogue";
    stock->close();
    settle();
}

namespace {

// The real price sheets behind the list, their pages kept as they come out.
struct SheetsProgram : Program {
    // One entry for each finished report: the procedure's name and a copy of its pages, which
    // stays readable after the preview has closed.
    std::vector<std::pair<QString, reportkit::PageList>> printed;
    SheetsProgram()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        REPORTS::INIT(&rt.errors(), nullptr);
        reports::registerProcedures(rt);
        // The observer holds a pointer to this object, and the destructor takes it back before the
        // object goes.
        reports::setPagesObserver(
            [this](const QString& procedure, const reportkit::PageList& pages) { printed.emplace_back(procedure, pages); });
        // Five more items with description, price and category. Odd and even numbers get different
        // manufacturers, so the manufacturer sheet has more than one group to print.
        for (int n = 1; n <= 5; ++n)
            insert(data::Stock::table(), [n](data::Context& c) {
                c.STO.StockNo = "P" + std::to_string(n);
                c.STO.Description = "Pulley " + std::to_string(n);
                c.STO.Manufactur = n % 2 ? "Harken" : "Lewmar";
                c.STO.Catagory = "Deck";
                c.STO.AmountInStock = 2;
                c.STO.Retail = 10 * n;
            });
    }
    ~SheetsProgram() { reports::setPagesObserver(nullptr); }
};

// Handles pending events until the condition holds, at most 1000 times with 10 ms between tries,
// so a failure shows after about ten seconds. The condition is called many times and once more at
// the end, so it must not change anything.
bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000 && !done(); ++i) {
        settle();
        QTest::qWait(10);
    }
    return done();
}

// Null means that no preview is on screen, which one test waits to see end and another expects as
// its result.
reportkit::Previewer* shownPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<reportkit::Previewer*>(w); v && v->isVisible())
            return v;
    return nullptr;
}

} // namespace

// The operator tags the items of the list's tab and prints: the list's
// order and the photo setting choose the price sheet, which previews those
// items and clears their tags.
TEST(StockSelection, theTaggedItemsGoToTheirPriceSheet)
{
    // The eight cases pair four list modes with the photo setting. One program serves them all, so
    // each turn has to end with the preview closed and the tags cleared, or the next would start
    // with leftovers.
    SheetsProgram p;
    const TagTable stock{data::StockTags, true};
    struct Case {
        int launch;
        int noPhoto;
        const char* sheet;
    };
    const Case cases[] = {
        {27, 0, "Prn:InventoryPriceSheetCategory"},     {27, 1, "Prn:InventoryPriceSheetCategoryPortrait"},
        {28, 0, "Prn:InventoryPriceSheetStockNo"},      {28, 1, "Prn:InventoryPriceSheetStockNoPortrait"},
        {37, 0, "Prn:InventoryPriceSheetManufacturer"}, {37, 1, "Prn:InventoryPriceSheetManufacturerPortrait"},
        {42, 0, "Prn:InventoryPriceSheetDescription"},  {42, 1, "Prn:InventoryPriceSheetDescriptionPortrait"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        p.setRep([&](data::SetRep& r) { r.DONOTPRINTPHOTO = files::UInt8(c.noPhoto); });
        data::GLO().PrintPreview = 1;
        lists::ListFrame* list = p.open(StockSelection, c.launch);
        ASSERT_TRUE(list);
        press(list, "TagAll");
        // Taken before Print, since the sheet removes the tags when it is done and there would be
        // nothing left to compare with.
        const QStringList tagged = p.tags(stock);
        ASSERT_FALSE(tagged.isEmpty());
        p.printed.clear();
        press(list, "Print");
        ASSERT_TRUE(waitFor([] { return shownPreview() != nullptr; }));
        ASSERT_EQ(p.printed.size(), 1u);
        EXPECT_EQ(p.printed[0].first, c.sheet);
        QStringList items;
        // Collects the stock numbers printed on all pages. They are sorted like the tags, because
        // the sheets print in different orders. Comparing the whole lists finds an item left out
        // as well as one printed twice.
        for (const reportkit::Page& page : p.printed[0].second.pages)
            for (const reportkit::Item& i : page.items)
                if (i.control == "STO:StockNo")
                    items << i.text.trimmed();
        items.sort();
        EXPECT_EQ(items, tagged);
        shownPreview()->close();
        // Closing the preview lets the report finish, and the tags go in the course of that, so
        // the test waits for it instead of checking at once.
        ASSERT_TRUE(waitFor([&] { return p.tags(stock).isEmpty(); }));
    }
}

// "Email Price Sheets": the customers tagged, then the items; the stock
// number sheet writes the catalogue in the Pdf folder and opens the
// catalogue e-mail, which finds the customers still tagged.
TEST(StockSelection, theEmailPriceSheetsRoadWritesTheCatalogueAndOpensItsMail)
{
    SheetsProgram p;
    p.setUp([](data::SetUp& s) { s.MakePDF = 1; });
    QStringList mailedTo;
    // Notes which customers are tagged when the mail procedure starts. An empty result would mean
    // that the price sheet had cleared their tags along with those of the items.
    testing_support::TablesProgram::standIn("Win:EmailCustomerCatalogTagged", [&](platform::ThreadContext& base) {
        data::Context& ctx = data::dataContext(base);
        mailedTo = tagsIn(ctx, {data::CustomerTags, true});
    });
    p.tag({data::CustomerTags, true}, "C1");
    // Preview is switched on so that two things can be seen: the e-mail run shows no preview in
    // spite of it, and the setting is 1 again afterwards.
    data::GLO().PrintPreview = 1;
    data::GLO().SendEmail = 1; // as the menu item leaves it
    lists::ListFrame* customers = p.open("Brw:GetCustomerPrintBillingLabelInventoryEnvelope", 26);
    ASSERT_TRUE(customers);
    const QPointer<lists::ListFrame> watched = customers;
    press(customers, "Print");
    lists::ListFrame* stock = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<lists::ListFrame*>(w); l && l->isVisible() && l != watched)
            stock = l;
    ASSERT_TRUE(stock);
    press(stock, "TagAll");
    press(stock, "Print");
    // Waits for the names and not just for the start, so this ends when the mail procedure has
    // begun with at least one customer tagged.
    ASSERT_TRUE(waitFor([&] { return !mailedTo.isEmpty(); }));
    EXPECT_EQ(mailedTo, QStringList{"C1"});
    const QString catalogue = email::cataloguePdfPath(p.tw.world());
    ASSERT_TRUE(QFileInfo::exists(catalogue));
    QProcess check;
    // Needs the qpdf program on the machine. If it cannot be started, waitForFinished returns
    // false and the test fails there. Exit code 0 means that the file was read without errors or
    // warnings.
    check.start("qpdf", {"--check", catalogue});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0);
    ASSERT_EQ(p.printed.size(), 1u);
    EXPECT_EQ(p.printed[0].first, "Prn:InventoryPriceSheetStockNo");
    EXPECT_EQ(shownPreview(), nullptr) << "the catalogue is not previewed";
    EXPECT_EQ(data::GLO().SendEmail, 0) << "a later report does not stay in PDF mode";
    EXPECT_EQ(data::GLO().PrintPreview, 1);
    // The sheet clears the item tags it used, while the customers' tags were still there for the
    // mail.
    EXPECT_TRUE(p.tags({data::StockTags, true}).isEmpty());
}
