// The purchase-order list and the receiving of an order's goods as an
// operator uses them: tabs, colours and buttons by the order, a void
// answered No and Yes, a void order deleted, and an order of two lines
// received (on hand up, on order down) after one row was corrected.

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/window/Query.h"
#include "data/rules/PurchaseOrders.h"
#include "data/rules/PurchaseReceipts.h"
#include "tables/purchasing/PurchaseOrderList.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

namespace {

using files::Level;
using testing_support::click;
using testing_support::settle;
using testing_support::type;

// The two vendors differ on purpose: ACME has an account and an e-mail address, MUTE has neither,
// which the button checks rely on. Stock starts at 7 bolts and 3 nuts, the base of the receiving
// figures.
struct Program : testing_support::TablesProgram, testing_support::DocumentFixture<Program> {
    Program()
    {
        addVendor("ACME", "A-7", "orders@acme.test");
        addVendor("MUTE");
        addItem("BOLT", 7, [](data::Stock& s) {
            s.PartNo = "P-BOLT";
            s.Cost = 2;
        });
        addItem("NUT", 3, [](data::Stock& s) {
            s.PartNo = "P-NUT";
            s.Cost = 0.5;
        });
        standInDocuments({"Prn:PurchaseOrder", "Prn:PurchaseOrderReverse", "WIN:EMAILPURCHASEORDER"});
    }
    ~Program() { closeWindows(); }

    // An order saved as the form saves it, its lines on order.
    files::Int32 order(const char* vendor, std::vector<std::pair<const char*, double>> lines, double total,
                       const std::function<void(data::PurOrder&)>& more = {})
    {
        // Writes an order through the rules without any form. The files are opened together first,
        // because the lines, the stock counters and the final save all work through this one
        // context.
        data::Context c(tw.world());
        for (files::FileManager* f : {&c.Access.PurOrder, &c.Access.PurDescription, &c.Access.VenFin,
                                      &c.Access.TotalInv, &c.Access.Vendor, &c.Access.Stock, &c.Access.Account})
            EXPECT_EQ(f->open(), Level::Benign);
        data::PurOrder::table().clear(c.PUR);
        // Reserves the order's number ahead of the save, because each line has to carry it.
        EXPECT_EQ(c.Access.PurOrder.primeAutoInc(), Level::Benign);
        c.PUR.Vendor = vendor;
        c.PUR.Date = 81000;
        files::Int32 item = 0;
        for (const auto& [stockNo, quantity] : lines) {
            // Clears what the line before left in the shared record, so only the fields set here
            // are stored.
            data::PurDescription::table().clear(c.PUD);
            c.PUD.PurOrderNo = c.PUR.POrderNo;
            c.PUD.ItemNo = ++item;
            c.PUD.StockNo = stockNo;
            c.PUD.QUANTITY = quantity;
            c.PUD.COST = 1;
            c.PUD.Date = c.PUR.Date;
            // The on-order count and the line itself are two separate steps; without this one the
            // line would exist and the item's counter would stay where it was.
            EXPECT_TRUE(rules::placeOnOrder(c, c.PUD));
            EXPECT_EQ(c.Access.PurDescription.insert(), Level::Benign);
        }
        // The total is the caller's figure and is not added up from the lines: 4 bolts at 1 can
        // stand in an order of 60.
        c.PUR.COST = c.PUR.TOTALDUE = total;
        c.PUR.AmountOwed = total;
        // Runs after the defaults and before the save, so a caller can replace them, such as an
        // order of 10 with 10 paid and 0 owed, and the save works with the replaced values.
        if (more)
            more(c.PUR);
        rules::OrderEdit edit;
        edit.insert = true;
        EXPECT_TRUE(rules::PurchaseOrderSave(c).save(edit));
        return c.PUR.POrderNo;
    }
    // Fetches the order afresh by number, so a test compares what is in the table and not what a
    // list has loaded.
    data::PurOrder stored(files::Int32 no)
    {
        data::Context c(tw.world());
        c.Access.PurOrder.open();
        c.PUR.POrderNo = no;
        EXPECT_EQ(c.Access.PurOrder.tryFetch(data::PurOrder::POrderNo_Key), Level::Benign);
        return c.PUR;
    }
};

// Gives the order numbers from top to bottom as the list shows them. The cast is not checked, so
// this fits only a list whose rows are purchase orders, not the receiving list.
std::vector<files::Int32> numbers(lists::ListFrame* list)
{
    std::vector<files::Int32> out;
    auto* model = list->list()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out.push_back(static_cast<const data::PurOrder&>(*model->row(r)->record).POrderNo);
    return out;
}

void select(lists::ListFrame* list, files::Int32 no)
{
    const std::vector<files::Int32> all = numbers(list);
    const auto at = std::find(all.begin(), all.end(), no);
    ASSERT_NE(at, all.end()) << no;
    // The numbers were collected row by row, so a position among them is the row itself. The
    // settle after it lets the buttons and globals follow the new row.
    list->list()->setCurrentRow(int(at - all.begin()));
    settle();
}

// Copy Void Payment Track Memo Received Email
QString states(lists::ListFrame* list)
{
    QString s;
    // One digit for each button in this order, 1 for enabled. So "1110010" means Copy, Void,
    // Payment and Received can be used while Track, Memo and Email cannot.
    for (const char* b : {"Copy", "Void", "Payment", "Track", "Memo", "Received", "Email"})
        s += list->button(b)->isEnabled() ? '1' : '0';
    return s;
}

// Finds the visible receiving window by the start of its title, since the end varies with the
// order number. Null means that none is open.
lists::ListFrame* receivingList()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<lists::ListFrame*>(w);
            f && f->isVisible() && f->windowTitle().startsWith("Select Purchase Order Stock Items Received"))
            return f;
    return nullptr;
}

TEST(PurchaseOrderList, TabsFilterTheirOrdersAndTheRowShowsWhatItAllows)
{
    Program p;
    p.setUp([](data::SetUp& s) { s.REDLINEPURCHASEORDER = 1; });
    // Each extra field serves a later check: the shipping method enables Track, the memo enables
    // Memo, and the salesman puts the order on the sales tab.
    const files::Int32 owed = p.order("ACME", {{"BOLT", 4}}, 60, [](data::PurOrder& o) {
        o.SHIPPINGMETHOD = "USPS Priority";
        o.Memos = "Rush";
        o.SalesmanNo = "S1";
    });
    // The counterpart: fully paid, with a customer for the drop-shipment tab and without shipping
    // method, memo or salesman.
    const files::Int32 paid = p.order("MUTE", {{"NUT", 1}}, 10, [](data::PurOrder& o) {
        o.AmountPaid = 10;
        o.AmountOwed = 0;
        o.Customer = "Ann Adams";
        o.AccountNo = "";
    });
    lists::ListFrame* list = p.open("Brw:PurchaseOrder");
    ASSERT_TRUE(list);
    auto* bar = list->findChild<QTabBar*>();
    ASSERT_EQ(bar->count(), tables::purchasing::OrderTabCount);
    EXPECT_EQ(numbers(list), (std::vector<files::Int32>{owed, paid}));
    bar->setCurrentIndex(tables::purchasing::CustomerTab);
    settle();
    EXPECT_EQ(numbers(list), (std::vector<files::Int32>{paid})) << "drop shipments only";
    bar->setCurrentIndex(tables::purchasing::SalesTab);
    settle();
    EXPECT_EQ(numbers(list), (std::vector<files::Int32>{owed}));
    bar->setCurrentIndex(0);
    settle();

    const auto* model = list->list()->model();
    EXPECT_EQ(model->data(model->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0)) << "owed";
    // An invalid colour means that the model sets none, so the paid row is drawn in the list's
    // usual colour.
    EXPECT_FALSE(model->data(model->index(1, 1), Qt::ForegroundRole).value<QColor>().isValid());

    select(list, owed);
    EXPECT_EQ(states(list), "1111111") << "USPS tracks without a number";
    // Selecting a row also fills globals that other windows read, so they have to follow the
    // selection.
    EXPECT_EQ(data::GLO().PurchaseOrderNo, owed);
    EXPECT_EQ(data::GLO().VendorEmailAddress.str(), "orders@acme.test");
    EXPECT_TRUE(list->findChild<QLabel*>("OrderBalance")->text().contains("60.00"));
    select(list, paid);
    EXPECT_EQ(states(list), "1110010") << "no memo, no tracking, no vendor address";
    QTest::mouseClick(list->button("Query"), Qt::LeftButton);
    ASSERT_TRUE(list->queryForm());
    list->queryForm()->saveAs("Mine");
    // A second query form on the same store reads back what the list's form saved. It looks under
    // "Brw:PurchaseOrders", which is not the name the list is started by.
    window::QueryForm saved({{"Vendor", "UPPER(PUR:Vendor)", "@s20"}});
    saved.setStore(&p.store, "Brw:PurchaseOrders");
    EXPECT_EQ(saved.saved(), QStringList{"Mine"}) << "under the list's query name";
    list->close();
    settle();

    // Paid orders hidden: every tab lists what is owed; a blank account only while none are hidden.
    p.setUp([](data::SetUp& s) { s.HidePaidPurchaseOrders = 1; });
    // The list is closed and opened again so that it starts with the changed setting.
    list = p.open("Brw:PurchaseOrder");
    ASSERT_TRUE(list);
    bar = list->findChild<QTabBar*>();
    bar->setCurrentIndex(0);
    settle();
    EXPECT_EQ(numbers(list), (std::vector<files::Int32>{owed}));
    bar->setCurrentIndex(tables::purchasing::CustomerTab);
    settle();
    // The only order with a customer is the paid one, so hiding paid orders empties this tab.
    EXPECT_TRUE(numbers(list).empty());
}

TEST(PurchaseOrderList, AVoidAnsweredNoChangesNothingAndYesTakesTheOrderOffOrder)
{
    Program p;
    const files::Int32 no = p.order("ACME", {{"BOLT", 4}, {"NUT", 2}}, 60);
    EXPECT_DOUBLE_EQ(p.stock("BOLT").BackOrderAmount, 4);
    lists::ListFrame* list = p.open("Brw:PurchaseOrder");
    ASSERT_TRUE(list);
    select(list, no);
    // Taken after the row is selected, so the comparison covers the Void click and its No alone.
    const testing_support::Dump before = p.tables();
    p.person.answers = {errors::No};
    click(list, "Void");
    settle();
    EXPECT_TRUE(p.person.saw(tables::purchasing::VoidOrderQuestion));
    EXPECT_EQ(p.tables(), before);

    p.person.answers = {errors::Yes};
    click(list, "Void");
    settle();
    const data::PurOrder voided = p.stored(no);
    EXPECT_EQ(voided.VoidPurchaseOrder, 1);
    EXPECT_EQ(voided.VOIDDATE, p.tw.world().today());
    // Both lines leave the counters, 4 bolts and 2 nuts, and the order's 60 leaves the running
    // total with them.
    EXPECT_DOUBLE_EQ(p.stock("BOLT").BackOrderAmount, 0);
    EXPECT_DOUBLE_EQ(p.stock("NUT").BackOrderAmount, 0);
    EXPECT_DOUBLE_EQ(p.totals(rules::totals::PurchaseOrders).TOTALDUE, 0);
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"VenFin\""), 0);
    EXPECT_EQ(states(list), "0000000") << "a void order is neither copied, paid, received nor tracked";
    const auto* model = list->list()->model();
    EXPECT_EQ(model->data(model->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));

    // Deleting it asks nothing about back orders and takes its lines.
    p.person.answers = {errors::Yes};
    // Forgets the messages of the two voids, so the check below looks only at what the deletion
    // asks.
    p.person.shown.clear();
    click(list, "Delete");
    settle();
    EXPECT_FALSE(p.person.saw("BackOrder")) << "it came off order when it was voided";
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"PurOrder\""), 0);
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"PurDescription\""), 0);
    EXPECT_EQ(p.totals(rules::totals::PurchaseOrders).TotalItems, 0);
}

TEST(PurchaseOrderList, AReceivedOrderPutsItsGoodsInStockAndTakesThemOffOrder)
{
    Program p;
    const files::Int32 no = p.order("ACME", {{"BOLT", 4}, {"NUT", 2}}, 60);
    p.addItem("WASHER", 0, [](data::Stock& s) { s.PartNo = "P-WASHER"; });
    const files::Int32 other = p.order("ACME", {{"WASHER", 5}}, 10);
    lists::ListFrame* list = p.open("Brw:PurchaseOrder");
    ASSERT_TRUE(list);
    // Another order's receipt rows are there too: they stay out of this order's list.
    select(list, other);
    // Opening the receiving list creates receipt rows for that order, and closing it without an
    // update leaves them stored. This puts a washer row in the table before the order under test
    // is received.
    click(list, "Received");
    settle();
    ASSERT_TRUE(receivingList());
    click(receivingList(), "Close");
    settle();
    select(list, no);
    // The company's date picture as the program start leaves it, blank flag included.
    data::GLO().DateName = "@d02b";
    click(list, "Received");
    settle();
    lists::ListFrame* receiving = receivingList();
    ASSERT_TRUE(receiving);
    // The title ends with the order number filled up to six digits, so 12 would read 000012.
    EXPECT_TRUE(receiving->windowTitle().endsWith(QString::number(no).rightJustified(6, '0')));
    ASSERT_EQ(receiving->list()->model()->rowCount(), 2) << "a row for each line";
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(receiving->list()->model()->cellText(r, 4).trimmed(), "") << "not received yet: no date";

    // Update with nothing tagged changes nothing.
    const testing_support::Dump before = p.tables();
    // Update works on tagged rows only, and none is tagged yet, so the whole dump must stay equal.
    click(receiving, "Update");
    settle();
    EXPECT_EQ(p.tables(), before);

    // Only 3 bolts came, at a new cost.
    receiving->list()->setCurrentRow(0);
    settle();
    click(receiving, "Change");
    settle();
    auto* form = testing_support::shownForm<window::Form>();
    ASSERT_TRUE(form);
    // More than the 4 due is asked about; No keeps the form for a correction.
    p.person.answers = {errors::No};
    // The line was ordered as 4, so 6 brings up the question. The No set just before must keep the
    // form open with nothing received.
    type(form, "AMOUNTRECEIVED", "6");
    click(form->okButton());
    settle();
    EXPECT_TRUE(p.person.saw("more than is due")) << p.person.texts().join('|').toStdString();
    ASSERT_TRUE(form->isVisible());
    type(form, "AMOUNTRECEIVED", "3");
    type(form, "COST", "2.50");
    click(form->okButton());
    settle();
    // Tags both rows, the corrected bolts and the nuts as they stand, so that one Update receives
    // them together.
    click(receiving, "TagAll");
    settle();
    click(receiving, "Update");
    settle();
    EXPECT_EQ(receiving->button("Close")->text(), "Close");
    // 7 on hand and 3 received make 10, and of the 4 on order 1 is still to come. The item also
    // takes the corrected cost of 2.50 in place of 2.
    EXPECT_DOUBLE_EQ(p.inStock("BOLT"), 10);
    EXPECT_DOUBLE_EQ(p.stock("BOLT").BackOrderAmount, 1);
    EXPECT_DOUBLE_EQ(p.stock("BOLT").Cost, 2.5);
    // The nuts arrive as ordered: 3 and 2 make 5, with none left on order.
    EXPECT_DOUBLE_EQ(p.inStock("NUT"), 5);
    EXPECT_DOUBLE_EQ(p.stock("NUT").BackOrderAmount, 0);
    EXPECT_EQ(p.stored(no).DateRecveived, p.tw.world().today());
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"Ststrend\" WHERE \"UPDATED\" = 'U'"), 2) << "this order's alone";
    click(receiving, "Close");
    settle();

    // Received again: the rows are there already, none is added.
    select(list, no);
    click(list, "Received");
    settle();
    ASSERT_TRUE(receivingList());
    // Two rows for this order and one for the washers make 3. Opening the receiving list again
    // must find the existing rows and not add them twice.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM \"Ststrend\""), 3);
}

} // namespace

namespace {

TEST(PurchaseOrderList, TheTotalsLineShowsTheTaxesOfTheCompanysSystem)
{
    const struct {
        const char* system;
        const char* shown;
    } cases[] = {
        {"Canadian (GST/PST)", "PST: 5.00000   GST: 3.00000"},
        {"United States (TAX)", "State Tax: 5.00000   County Tax: 1.00000   City Tax: 0.00000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        Program p;
        p.setUp([&](data::SetUp& s) {
            s.TAXPURCHASEORDER = 1;
            s.DisplayTaxType = c.system;
        });
        // The same amounts are saved under both systems, and only the captions pick among them:
        // the 5 reads as PST or as State Tax, the GST of 3 shows in the first case only and the
        // county's 1 in the second.
        p.order("ACME", {{"BOLT", 4}}, 60, [](data::PurOrder& o) {
            o.TAX = 5;
            o.GST = 3;
            o.COUNTYTAX = 1;
        });
        lists::ListFrame* list = p.open("Brw:PurchaseOrder");
        ASSERT_TRUE(list);
        auto* line = list->findChild<QLabel*>("Totals");
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->text().contains(c.shown)) << line->text().toStdString();
        // Checked under both systems: the stored county total stays 1 even where the line shows a
        // GST of 3.
        EXPECT_DOUBLE_EQ(p.totals(rules::totals::PurchaseOrders).COUNTYTAX, 1) << "the GST shown is never stored";
        list->close();
        settle();
    }
}

} // namespace
