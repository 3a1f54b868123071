#include "data/Globals.h"
#include "data/Scratch.h"
#include "data/tagging/Tagging.h"
#include "platform/window/Form.h"
#include "shared/lists/ListFrame.h"
#include "tables/stock/BackOrderList.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using files::Level;
using testing_support::settle;

namespace {

const char* const ListName = "Brw:CustomerItemOnBackOrder";
const QString Caption = QStringLiteral("Customer Items on Back Order...");

struct Program : testing_support::TablesProgram {
    // The base class is built before this member, so the context opens on a world that is already
    // seeded.
    data::Context db{tw.world()};
    std::vector<QString> started;

    Program()
    {
        for (files::FileManager* f : {&db.Access.Stock, &db.Access.Description, &db.Access.Invoice,
                                      &db.Access.Customer, &db.Access.TempFile})
            f->open();
        for (const char* name :
             {"Prn:InvoiceTagged", "Prn:InvoiceTaggedReverse", "Win:EmailInvoiceTagged", "Win:ProcessTaggedInvoice"})
            standIn(QString::fromLatin1(name), [this, name](platform::ThreadContext&) {
                started.push_back(QString::fromLatin1(name));
            });
    }
    // Runs before the members and the base are destroyed, so windows close while the context, the
    // world and the person answering messages still exist.
    ~Program() { closeWindows(); }
    void item(const char* no, double onHand, double backOrdered)
    {
        // Starting from an empty record keeps fields of the item stored or fetched before from
        // leaking into this one.
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        db.STO.AmountInStock = onHand;
        db.STO.AmountBackOrdered = backOrdered;
        ASSERT_EQ(db.Access.Stock.insert(), Level::Benign);
    }
    void client(const char* no)
    {
        db.CUS = data::Customer{};
        db.CUS.CustomerNo = no;
        ASSERT_EQ(db.Access.Customer.insert(), Level::Benign);
    }
    // A line of invoice 1 owing `owed` of the item; closed when not `open`.
    void line(const char* customer, const char* stock, double owed, bool open = true, files::Int32 delivery = 0)
    {
        // Only the first call stores an invoice, under that call's customer. Later lines hang on
        // invoice 1 too, even when they name another customer.
        if (db.Access.Invoice.records() == 0) {
            db.INV = data::Invoice{};
            db.INV.CustomerNo = customer;
            ASSERT_EQ(db.Access.Invoice.insert(), Level::Benign);
        }
        db.DEC = data::Description{};
        db.DEC.InvoiceNo = 1;
        db.DEC.CustomerNo = customer;
        db.DEC.StockNo = stock;
        db.DEC.QUANTITY = owed;
        db.DEC.PRICE = 10;
        db.DEC.Date = 80990;
        db.DEC.BackOrder = open;
        db.DEC.AMOUNTBACKORDERED = owed;
        db.DEC.DELIVERYDATE = delivery;
        ASSERT_EQ(db.Access.Description.insert(), Level::Benign);
    }
    // Reads through db.DEC and so overwrites it. The check is an EXPECT because a fatal assertion
    // cannot be used in a function that returns a value; on a failed fetch the record comes back
    // all the same.
    data::Description storedLine(files::Int32 recordNo)
    {
        db.DEC = data::Description{};
        db.DEC.RECORDNO = recordNo;
        EXPECT_EQ(db.Access.Description.tryFetch(data::Description::RecordNo_Key), Level::Benign);
        return db.DEC;
    }
    data::Stock storedItem(const char* no)
    {
        db.STO = data::Stock{};
        db.STO.StockNo = no;
        EXPECT_EQ(db.Access.Stock.tryFetch(data::Stock::StockNo_Key), Level::Benign);
        return db.STO;
    }
    // Counts by the exact caption among visible windows, after posted work has run, so a list that
    // is just closing is not counted.
    int openLists()
    {
        settle();
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<lists::ListFrame*>(w); l && l->isVisible() && l->windowTitle() == Caption)
                ++n;
        return n;
    }
};

TEST(BackOrderList, listsTheOpenBackOrdersInOneWindowOnly)
{
    Program p;
    // Two open lines and one closed line: the list must show 2 rows although three lines are
    // stored.
    p.line("C1", "A", 2);
    p.line("C2", "B", 1);
    p.line("C1", "C", 3, false);
    lists::ListFrame* list = p.open(ListName);
    ASSERT_TRUE(list);
    settle();
    EXPECT_EQ(list->windowTitle(), Caption);
    EXPECT_EQ(list->list()->model()->rowCount(), 2) << "a line no longer on back order is not listed";
    EXPECT_FALSE(list->button("Insert")->isVisible());
    EXPECT_FALSE(list->button("Delete")->isVisible());
    EXPECT_EQ(list->button("Change")->text(), "&Update");
    // Started again: the open one comes forward, no second window.
    EXPECT_FALSE(p.open(ListName));
    EXPECT_EQ(p.openLists(), 1);
    // The limit of one window must end with the window: once it is closed, the same name has to
    // open a list again.
    list->close();
    settle();
    EXPECT_EQ(p.openLists(), 0);
    EXPECT_TRUE(p.open(ListName));
    EXPECT_EQ(p.openLists(), 1);
}

TEST(BackOrderList, printNeedsTheReportSetupAndBackOrders)
{
    struct Case {
        const char* name;
        bool allowed;
        bool lines;
        bool enabled;
    };
    const Case cases[] = {
        {"allowed with back orders", true, true, true},
        {"not allowed", false, true, false},
        {"allowed, nothing on back order", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Program for each case brings its own temporary world, so settings and lines of one
        // case cannot reach the next.
        Program p;
        p.setRep([&c](data::SetRep& r) { r.PRINTCUSTOMERBACKORDERINVOICES = c.allowed; });
        if (c.lines)
            p.line("C1", "A", 2);
        lists::ListFrame* list = p.open(ListName);
        ASSERT_TRUE(list);
        settle();
        EXPECT_EQ(list->button("Print")->isEnabled(), c.enabled);
    }
}

// Print makes the invoices of what stock covers, then asks as the report setup says.
TEST(BackOrderList, printMakesTheInvoicesThenPrintsOrMailsThem)
{
    using namespace errors;
    struct Case {
        const char* name;
        bool print, email, reverse;
        std::vector<unsigned> answers;
        const char* question; // none: nothing asked
        const char* document; // none: nothing started
        int startUp;          // GLO:StartUp afterwards (it was 77)
        bool customerTagged;
    };
    // Answers are used up in order. The first settles printing or mailing; after a Yes to
    // printing, the second picks the labels: Yes leaves 1 in StartUp, Retry leaves 2, and No
    // leaves the 77. The customer ends up untagged when labels are declined or nothing was asked,
    // and stays tagged in the other cases.
    const Case cases[] = {
        {"print and mail set: only print is asked; no labels", true, true, false, {Yes, No},
         "Do you wish to Print the Invoice(s)?", "Prn:InvoiceTagged", 77, false},
        {"address labels, reversed letterhead", true, false, true, {Yes, Yes}, "Do you wish to Print the Invoice(s)?",
         "Prn:InvoiceTaggedReverse", 1, true},
        {"shipping labels", true, false, false, {Yes, Retry}, "Do you wish to Print the Invoice(s)?",
         "Prn:InvoiceTagged", 2, true},
        {"not printed", true, false, false, {No}, "Do you wish to Print the Invoice(s)?", nullptr, 77, true},
        {"mailed", false, true, false, {Yes}, "Do you wish to Email the Invoice(s)?", "Win:EmailInvoiceTagged", 77,
         true},
        {"neither", false, false, false, {}, nullptr, nullptr, 77, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.setRep([&c](data::SetRep& r) {
            r.PRINTCUSTOMERBACKORDERINVOICES = 1;
            r.PRINTINVOICE = c.print;
            r.EMAILINVOICE = c.email;
            r.ReverseLogo = c.reverse;
        });
        p.client("C1");
        // Five of A on hand cover the 2 owed, while nothing on hand covers the 4 of B. So one line
        // moves to a new invoice and one row stays in the list.
        p.item("A", 5, 2);
        p.item("B", 0, 4);
        p.line("C1", "A", 2);
        p.line("C1", "B", 4); // not covered: stays on back order
        lists::ListFrame* list = p.open(ListName);
        ASSERT_TRUE(list);
        settle();
        // 77 is neither of the label values 1 and 2, so an untouched StartUp can be told from one
        // that Print has set.
        data::GLO().StartUp = 77;
        p.person.answers = c.answers;
        QTest::mouseClick(list->button("Print"), Qt::LeftButton);
        // The two runs work in timed slices; the list shows their work as it is saved, so
        // they are over only when nothing holds the scratch table any more.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                settle();
                // Two invoices are the stored one and the one made for A; the single row left is
                // B. The script must be used up as well, or the checks could run before the last
                // question was asked.
                return p.db.Access.Invoice.records() == 2 && p.person.answers.empty() &&
                       list->list()->model()->rowCount() == 1 && data::ScratchHold::held() == 0;
            },
            20000));
        settle();
        // With both settings on, the print question must come and the mail question must not; with
        // neither, both must be absent.
        EXPECT_EQ(p.person.saw("Do you wish to Print the Invoice(s)?"), c.question && c.print);
        EXPECT_EQ(p.person.saw("Do you wish to Email the Invoice(s)?"), c.question && !c.print);
        // Comparing the whole vector also catches a second start of the document or the start of
        // another one.
        EXPECT_EQ(p.started, c.document ? std::vector<QString>{QString::fromLatin1(c.document)} : std::vector<QString>{});
        EXPECT_EQ(int(data::GLO().StartUp), c.startUp);
        const std::vector<std::string> tagged = data::tagPositions(p.db, 1);
        EXPECT_EQ(tagged == std::vector<std::string>{"C1"}, c.customerTagged);
        EXPECT_FALSE(p.storedLine(1).BackOrder) << "moved into the new invoice";
        EXPECT_TRUE(p.storedLine(2).BackOrder);
        // Closing the list clears what the runs gathered.
        list->close();
        settle();
        EXPECT_EQ(p.db.Access.TempFile.records(), 0);
    }
}

// The scratch table is shared, so closing the list may empty it only while nobody else holds it.
// The same record goes through both situations: it survives the first close and is gone after the
// second.
TEST(BackOrderList, closingLeavesTheScratchTableToAUserHoldingIt)
{
    Program p;
    p.db.TEM = data::TempFile{};
    p.db.TEM.STOCKNO = "SOLD";
    p.db.TEM.Quantity = 3;
    ASSERT_EQ(p.db.Access.TempFile.insert(), Level::Benign);
    {
        // The hold lasts until the end of this block, so the list opens and closes entirely within
        // it.
        const data::ScratchHold bestSellers;
        lists::ListFrame* list = p.open(ListName);
        ASSERT_TRUE(list);
        list->close();
        settle();
        EXPECT_EQ(p.db.Access.TempFile.records(), 1);
    }
    // The same steps without the hold, and without pressing Print: closing alone empties the
    // table.
    lists::ListFrame* list = p.open(ListName);
    ASSERT_TRUE(list);
    list->close();
    settle();
    EXPECT_EQ(p.db.Access.TempFile.records(), 0);
}

// The form corrects one back order: its amount, its delivery date, or its end.
TEST(BackOrderForm, savesWhatTheOperatorChangedAndMovesTheItemByTheDifference)
{
    struct Case {
        const char* name;
        files::Int32 deliveryBefore;
        const char* amount; // typed; none: left alone
        bool inStock;
        bool open;
        double owed;
        files::Int32 delivery;
        double itemBackOrdered;
    };
    // Today is 81000, the default of the test world, and fills in only a missing delivery date.
    // Lowering the amount from 5 to 3 takes the difference of 2 off the item's 5 and leaves 3.
    // Ticking the box takes off all 5, yet the line keeps its amount of 5 and its date; only its
    // open mark goes.
    const Case cases[] = {
        {"OK alone, no date yet: today", 0, nullptr, false, true, 5, 81000, 5},
        {"OK alone, a date given stays", 80500, nullptr, false, true, 5, 80500, 5},
        {"amount lowered", 80500, "3", false, true, 3, 80500, 3},
        {"in stock: the back order ends", 80500, nullptr, true, false, 5, 80500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        // The item's back-ordered total equals what the single line owes, so any change to it
        // comes from the form. With 1 on hand against 5 owed, the in-stock box still ends the back
        // order.
        p.item("A", 1, 5);
        p.line("C1", "A", 5, true, c.deliveryBefore);
        lists::ListFrame* list = p.open(ListName);
        ASSERT_TRUE(list);
        settle();
        QTest::mouseClick(list->button("Change"), Qt::LeftButton);
        // Waits for posted work and then looks for the form by its procedure name; null means the
        // button opened nothing.
        window::Form* form = testing_support::shownFormOf("Upd:BackOrder");
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), "Change Back Order Information...");
        if (c.amount)
            testing_support::type(form, "AMOUNTBACKORDERED", QString::fromLatin1(c.amount));
        if (c.inStock)
            testing_support::click(form, "INSTOCK");
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        settle();
        // Fetched again through the test's own context, so the checks see what was stored, not
        // what the form shows.
        const data::Description d = p.storedLine(1);
        EXPECT_EQ(bool(d.BackOrder), c.open);
        EXPECT_DOUBLE_EQ(d.AMOUNTBACKORDERED, c.owed);
        EXPECT_EQ(int(d.DELIVERYDATE), c.delivery);
        const data::Stock s = p.storedItem("A");
        EXPECT_DOUBLE_EQ(s.AmountBackOrdered, c.itemBackOrdered);
        EXPECT_DOUBLE_EQ(s.AmountInStock, 1) << "the box takes no stock";
        EXPECT_EQ(list->list()->model()->rowCount(), c.open ? 1 : 0);
    }
}

// Calls the procedure directly, since the list hides its Insert and Delete buttons. Each request
// must return no window and answer as cancelled, and the stored line must still be there
// afterwards.
TEST(BackOrderForm, refusesToAddOrDelete)
{
    Program p;
    p.line("C1", "A", 5);
    for (int request : {platform::InsertRecord, platform::DeleteRecord}) {
        data::Context ctx(p.tw.world());
        ctx.GlobalRequest = request;
        EXPECT_FALSE(Upd::BackOrder(ctx, {}));
        EXPECT_EQ(ctx.GlobalResponse, platform::RequestCancelled);
    }
    EXPECT_TRUE(p.person.saw("cannot be added or deleted here"));
    EXPECT_EQ(p.db.Access.Description.records(), 1);
}

} // namespace
