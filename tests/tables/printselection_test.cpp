#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/Settings.h"
#include "shared/Procedures.h"
#include "tables/Procedures.h"
#include "shared/lists/ListFrame.h"
#include "tables/invoices/InvoicePrintSelection.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <set>
#include <string>

using files::Level;
using testing_support::settle;

namespace {

using Numbers = std::vector<int>;
using Names = std::set<std::string>;

struct Program : testing_support::TablesProgram {
    QStringList started;
    std::vector<int> startUpSeen;

    // The dates run in another order than the numbers, so a sort by date can't be mistaken for one
    // by invoice: 101, 103, 105, 106, 104, 102.
    Program()
    {
        // C1 has an address and four invoices (one a quote, one void); C2 none, a name only by its company.
        customer("C1", "Alice Smith", "", "alice@example.com");
        customer("C2", "", "Bco", "");
        invoice(101, "C1", "P101", 80001);
        invoice(102, "C1", "P102", 80006);
        invoice(103, "C2", "P103", 80002);
        invoice(104, "C1", "Q104", 80005, true);
        invoice(105, "C2", "Q105", 80003, true);
        invoice(106, "C1", "P106", 80004, false, true);
    }
    ~Program()
    {
        // Windows are closed here, in the destructor body, because the members and the base with
        // its world are destroyed only after it ends.
        runtime::Runtime::get().closeAll();
        settle();
    }

    void customer(const char* no, const char* name, const char* company, const char* email)
    {
        // The qualified name is needed: this overload hides the base helper of the same name,
        // which takes a function that fills the record.
        TablesProgram::customer([&](data::Customer& c) {
            c.CustomerNo = no;
            c.Customer_ = name;
            c.Company = company;
            c.EmailAddress = email;
        });
    }
    void invoice(int no, const char* customer, const char* po, int date, bool quote = false, bool isVoid = false)
    {
        TablesProgram::invoice([&](data::Invoice& i) {
            i.InvoiceNo = no;
            i.CustomerNo = customer;
            i.POnumber = po;
            i.Date = date;
            i.Quotes = quote;
            i.VoidInvoice = isVoid;
        });
    }
    // Sets the two switches that decide which document Print starts. The records are fetched
    // before they are changed, so that update() writes back their other fields as read. It returns
    // void because the ASSERT macros need that; a failing one leaves this helper, not the calling
    // test.
    void settings(bool reverseLogo, bool makePdf)
    {
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.SetRep.open(), Level::Benign);
        c.SER.RECORDNO = 1;
        ASSERT_EQ(c.Access.SetRep.fetch(data::SetRep::RecordNo_Key), Level::Benign);
        c.SER.ReverseLogo = reverseLogo;
        ASSERT_EQ(c.Access.SetRep.update(), Level::Benign);
        ASSERT_EQ(c.Access.SetUp.open(), Level::Benign);
        c.SET.RECORDNO = 1;
        ASSERT_EQ(c.Access.SetUp.fetch(data::SetUp::RecordNo_Key), Level::Benign);
        c.SET.MakePDF = makePdf;
        ASSERT_EQ(c.Access.SetUp.update(), Level::Benign);
    }
    // Stand-ins for every document the list may start, recording the start.
    void standIns()
    {
        // The lambda copies the name pointer, since the loop variable is gone by the time a
        // document starts; the literal it points to lives as long as the program.
        for (const char* name :
             {"Prn:InvoiceTagged", "Prn:InvoiceTaggedReverse", "Prn:InvoicePickListTagged",
              "Prn:InvoicePickListTaggedReverse", "Win:ProcessTaggedInvoice", "Win:EmailInvoiceTagged"})
            standIn(name, [this, name](platform::ThreadContext&) {
                started << QString::fromLatin1(name);
                // StartUp is noted at the moment of the start, to show that the document still
                // finds the mode there.
                startUpSeen.push_back(data::GLO().StartUp);
            });
    }
    // Starts the window in a mode (7, 8 and 30 are used here) and lets pending events run. The
    // result is null when no list came up, as when access is refused, so callers check it first.
    lists::ListFrame* open(int mode)
    {
        data::GLO().StartUp = std::uint8_t(mode);
        auto* list = qobject_cast<lists::ListFrame*>(runtime::Runtime::get().start(tables::InvoicePrintSelectionName));
        settle();
        return list;
    }

    // Reads the tags from the table itself rather than from the marks on screen, through a context
    // of its own. The walk ends at 0, and the order found is kept, so comparisons are
    // order-sensitive.
    Numbers taggedInvoices()
    {
        data::Context c(tw.world());
        c.Relate.TagFile_.open();
        Numbers out;
        for (int r = data::FSTTAG_(c, 3); r; r = data::NXTTAG_(c, 3))
            out.push_back(r);
        c.Relate.TagFile_.close();
        return out;
    }
    // Like taggedInvoices(), but for the customer tags, with an empty string as the end mark. The
    // set makes the order of the walk irrelevant.
    Names taggedCustomers()
    {
        data::Context c(tw.world());
        c.Relate.TagFilePos_.open();
        Names out;
        for (std::string p = data::FSTTAGPOS_(c, 1); !p.empty(); p = data::NXTTAGPOS_(c, 1))
            out.insert(p);
        c.Relate.TagFilePos_.close();
        return out;
    }
};

// The cast is unchecked: it holds only while the rows of the list carry invoice records, and the
// row must exist.
int invoiceAt(lists::ListFrame* list, int row)
{
    return static_cast<const data::Invoice&>(*list->list()->model()->row(row)->record).InvoiceNo;
}

Numbers listed(lists::ListFrame* list)
{
    Numbers out;
    for (int r = 0; r < list->list()->model()->rowCount(); ++r)
        out.push_back(invoiceAt(list, r));
    return out;
}

// Finds the row on the tab now shown. An invoice not listed there fails the test and gives -1, but
// the caller carries on with that value.
int rowOf(lists::ListFrame* list, int invoiceNo)
{
    for (int r = 0; r < list->list()->model()->rowCount(); ++r)
        if (invoiceAt(list, r) == invoiceNo)
            return r;
    ADD_FAILURE() << "invoice " << invoiceNo << " not listed";
    return -1;
}

// Moves the highlight without a mouse click, so unlike clickTagColumn() it leaves the tags alone.
void pick(lists::ListFrame* list, int invoiceNo)
{
    list->list()->setCurrentRow(rowOf(list, invoiceNo));
}

// Buttons are found by name, not caption: "Close" is the one that reads "Cancel". One that is
// hidden or disabled fails here instead of being clicked to no effect.
void press(lists::ListFrame* list, const char* button)
{
    QPushButton* b = list->button(QString::fromLatin1(button));
    ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << button;
    testing_support::click(b);
}

// Clicks the mark in column 0, which toggles the tag of that row. visualRect() gives viewport
// coordinates, so the click goes to the viewport and not to the table around it.
void clickTagColumn(lists::ListFrame* list, int invoiceNo)
{
    QTableView* view = list->list()->table();
    const QRect cell = view->visualRect(list->list()->model()->index(rowOf(list, invoiceNo), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
}

// The shown column headings, left to right.
QStringList headings(lists::ListFrame* list)
{
    // Sections are walked by position on screen and mapped to model columns, because tabs show the
    // same model with columns moved or hidden.
    QHeaderView* h = list->list()->table()->horizontalHeader();
    QStringList out;
    for (int v = 0; v < h->count(); ++v)
        if (const int logical = h->logicalIndex(v); !h->isSectionHidden(logical))
            out << list->list()->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// Events are run after the switch, so that rows are read only once the list has settled on the new
// tab.
void showTab(lists::ListFrame* list, int tab)
{
    list->findChild<QTabBar*>()->setCurrentIndex(tab);
    settle();
}

} // namespace

TEST(PrintSelectionRules, coloursAndNames)
{
    // A default QColor is invalid and stands for no colour of its own.
    const QColor none, red(255, 0, 0), blue(0, 0, 255);
    struct Case {
        bool redLine;
        double owed;
        bool isVoid;
        QColor text;
    } cases[] = {
        {true, 0.01, false, red}, {true, 0.01, true, red},  {true, 0.0, true, blue},
        {false, 50, true, blue},  {false, 50, false, none}, {true, 0.004, false, none},
    };
    // With the red line on, money owed wins over void: 0.01 on a void invoice is red, 0.0 is blue.
    // With it off, 50 owed gives no colour, and void still gives blue. An amount of 0.004, less
    // than half a cent, doesn't count as owed.
    for (const Case& c : cases) {
        data::Invoice inv;
        data::Invoice::table().clear(inv);
        inv.AmountOwed = c.owed;
        inv.VoidInvoice = c.isVoid;
        const auto got = tables::printSelectionColours(c.redLine, inv);
        EXPECT_EQ(got.first, c.text) << c.redLine << " " << c.owed << " " << c.isVoid;
        EXPECT_EQ(got.second, QColor());
    }
    data::Customer cus;
    data::Customer::table().clear(cus);
    // The company is used only while the customer's own name is blank; a missing customer gives an
    // empty name.
    cus.Company = "Bco";
    EXPECT_EQ(tables::printSelectionCustomerName(&cus), "Bco");
    cus.Customer_ = "Alice";
    EXPECT_EQ(tables::printSelectionCustomerName(&cus), "Alice");
    EXPECT_EQ(tables::printSelectionCustomerName(nullptr), "");
}

// Print mode keeps quotes to the tabs that allow them; e-mail mode lists, on
// every tab, what a customer with an address may be sent, never a void invoice.
TEST(PrintSelection, tabsListByMode)
{
    struct Case {
        int mode;
        std::vector<Numbers> perTab;
        const char* caption;
        const char* printText;
    } cases[] = {
        {7,
         {{101, 102, 103, 106},
          {101, 102, 104, 106, 103, 105},
          {101, 103, 105, 106, 104, 102},
          {101, 102, 103, 106},
          {104, 105}},
         "Select Invoices for Printing...",
         "&Print"},
        {8, {{101, 102, 103, 106}}, "Select Invoice PickLists for Printing...", "&Print"},
        {30,
         {{101, 102, 104}, {101, 102, 104}, {101, 104, 102}, {101, 102, 104}, {104}},
         "Select Invoices to Email...",
         "Email"},
    };
    // Each mode gets a fresh world, so no tab or tag is carried over from the one before. In mode
    // 30 only C1's invoices remain, less the void 106; by date that is 101 (80001), 104 (80005),
    // 102 (80006).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Program p;
        lists::ListFrame* list = p.open(c.mode);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->windowTitle(), c.caption);
        EXPECT_EQ(list->button("Print")->text(), c.printText);
        EXPECT_EQ(list->button("Close")->text(), "Cancel");
        // Only the tabs given in perTab are visited, which for mode 8 is the first alone. The
        // heading arrays below hold five entries, so perTab can't be longer.
        for (std::size_t tab = 0; tab < c.perTab.size(); ++tab) {
            showTab(list, int(tab));
            EXPECT_EQ(listed(list), c.perTab[tab]) << "tab " << tab;
            const QString first[] = {"Inv #", "Cust #", "Date", "PO #", "Quote #"};
            const QString second[] = {"Cust #", "Inv #", "Cust #", "Cust #", "Cust #"};
            const QString third[] = {"Date", "Date", "Inv #", "Date", "Date"};
            EXPECT_EQ(headings(list), (QStringList{"T", "N", first[tab], second[tab], third[tab], "Customer Name"}))
                << "tab " << tab;
        }
        showTab(list, 0);
        auto* m = list->list()->model();
        bool sawName = false, sawCompany = false;
        // Every cell is searched, so the check doesn't depend on which column holds the name.
        // "Bco" must be absent in mode 30, as C2 has no e-mail address.
        for (int r = 0; r < m->rowCount(); ++r)
            for (int col = 0; col < m->columnCount(); ++col) {
                sawName |= m->cellText(r, col) == "Alice Smith";
                sawCompany |= m->cellText(r, col) == "Bco";
            }
        EXPECT_TRUE(sawName);
        EXPECT_EQ(sawCompany, c.mode != 30);
        list->close();
        settle();
    }
}

// A customer stays tagged while any of its invoices is, however the invoices
// are tagged and untagged; the mark shows in the row.
TEST(PrintSelection, singleTagsCarryTheCustomer)
{
    Program p;
    lists::ListFrame* list = p.open(7);
    ASSERT_TRUE(list);
    pick(list, 101);
    press(list, "Tag");
    EXPECT_EQ(invoiceAt(list, list->list()->currentRow()), 102) << "the highlight moves down";
    EXPECT_EQ(list->list()->model()->cellText(rowOf(list, 101), 0), "*");
    EXPECT_EQ(list->list()->model()->cellText(rowOf(list, 102), 0), "");
    // No pick is needed: the highlight has moved to 102, and this press tags it.
    press(list, "Tag");
    EXPECT_EQ(p.taggedInvoices(), (Numbers{101, 102}));
    EXPECT_EQ(p.taggedCustomers(), (Names{"C1"}));

    pick(list, 101);
    press(list, "Untag");
    EXPECT_EQ(p.taggedInvoices(), (Numbers{102}));
    EXPECT_EQ(p.taggedCustomers(), (Names{"C1"})) << "102 still belongs to C1";

    // 102 is tagged at this point, so the click removes the tag; the click on 103 below sets one.
    clickTagColumn(list, 102);
    EXPECT_EQ(p.taggedInvoices(), Numbers{});
    EXPECT_EQ(p.taggedCustomers(), Names{}) << "the last tagged invoice of C1 went";
    clickTagColumn(list, 103);
    EXPECT_EQ(p.taggedInvoices(), (Numbers{103}));
    EXPECT_EQ(p.taggedCustomers(), (Names{"C2"}));
    EXPECT_EQ(list->list()->model()->cellText(rowOf(list, 103), 0), "*");
}

// Tag All tags the customers of what it tags, Untag All clears both tables;
// the close box keeps the tags and the mode, starts nothing, and the tags show
// again when the list is opened anew.
TEST(PrintSelection, tagAllUntagAllAndTagsOutliveTheWindow)
{
    Program p;
    p.standIns();
    lists::ListFrame* list = p.open(7);
    ASSERT_TRUE(list);
    // In mode 7 this tab lists just the quotes 104 and 105, one for each customer, so Tag All is
    // seen to take the listed rows and not the whole table.
    showTab(list, 4);
    press(list, "TagAll");
    EXPECT_EQ(p.taggedInvoices(), (Numbers{104, 105}));
    EXPECT_EQ(p.taggedCustomers(), (Names{"C1", "C2"}));
    press(list, "UntagAll");
    EXPECT_EQ(p.taggedInvoices(), Numbers{});
    EXPECT_EQ(p.taggedCustomers(), Names{});

    showTab(list, 0);
    press(list, "TagAll");
    EXPECT_EQ(p.taggedInvoices(), (Numbers{101, 102, 103, 106}));
    EXPECT_EQ(p.taggedCustomers(), (Names{"C1", "C2"}));
    // 103 is the only tagged invoice of C2, so C2 goes with it while C1 stays.
    pick(list, 103);
    press(list, "Untag");
    EXPECT_EQ(p.taggedCustomers(), (Names{"C1"}));

    // Leaves on a tab other than the first, otherwise the check after reopening couldn't tell a
    // kept tab from a default one.
    showTab(list, 2);
    // QPointer turns null when the object is destroyed, so this proves the window was deleted and
    // not merely hidden.
    QPointer<lists::ListFrame> gone(list);
    list->close();
    settle();
    EXPECT_FALSE(gone);
    EXPECT_TRUE(p.started.isEmpty());
    EXPECT_EQ(data::GLO().StartUp, 7);
    EXPECT_EQ(p.taggedInvoices(), (Numbers{101, 102, 106}));

    list = p.open(7);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->findChild<QTabBar*>()->currentIndex(), 2) << "the tab is kept";
    for (int no : {101, 102, 106})
        EXPECT_EQ(list->list()->model()->cellText(rowOf(list, no), 0), "*") << no;
    EXPECT_EQ(list->list()->model()->cellText(rowOf(list, 103), 0), "");
}

// Cancel ends the selection: no run, the mode reset, no invoice or customer tagged.
TEST(PrintSelection, cancelClearsInvoiceAndCustomerTags)
{
    Program p;
    p.standIns();
    lists::ListFrame* list = p.open(8);
    ASSERT_TRUE(list);
    pick(list, 101);
    press(list, "Tag");
    pick(list, 102);
    press(list, "Tag");
    pick(list, 103);
    press(list, "Tag");
    // Makes sure both customers are tagged first, or the empty tables after Cancel would prove
    // nothing.
    ASSERT_EQ(p.taggedCustomers(), (Names{"C1", "C2"}));
    QPointer<lists::ListFrame> gone(list);
    press(list, "Close");
    EXPECT_FALSE(gone);
    EXPECT_EQ(data::GLO().StartUp, 0);
    EXPECT_EQ(p.taggedInvoices(), Numbers{});
    EXPECT_EQ(p.taggedCustomers(), Names{});
    EXPECT_TRUE(p.started.isEmpty());
}

// Print closes the list and starts its mode's document; the invoice tags stay
// for it to work on, the customer tags too except for pick lists.
TEST(PrintSelection, printStartsTheDocumentOfTheMode)
{
    struct Case {
        int mode;
        bool reverse, pdf;
        const char* document;
    } cases[] = {
        {7, false, false, "Prn:InvoiceTagged"},
        {7, true, true, "Prn:InvoiceTaggedReverse"},
        {7, true, false, "Prn:InvoiceTaggedReverse"},
        {8, false, false, "Prn:InvoicePickListTagged"},
        {8, true, true, "Prn:InvoicePickListTaggedReverse"},
        {30, false, false, "Win:EmailInvoiceTagged"},
        {7, false, true, "Prn:InvoiceTagged"},
        {8, false, true, "Prn:InvoicePickListTagged"},
        {8, true, false, "Prn:InvoicePickListTaggedReverse"},
        {30, true, false, "Win:EmailInvoiceTagged"},
        {30, false, true, "Win:ProcessTaggedInvoice"},
        {30, true, true, "Win:ProcessTaggedInvoice"},
    };
    // The table covers all twelve combinations. The reverse switch matters only in modes 7 and 8,
    // the PDF switch only in mode 30: with both on, mode 7 starts "Prn:InvoiceTaggedReverse" and
    // mode 30 "Win:ProcessTaggedInvoice".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document + std::string(c.reverse ? " reverse" : "") + (c.pdf ? " pdf" : ""));
        Program p;
        p.settings(c.reverse, c.pdf);
        p.standIns();
        lists::ListFrame* list = p.open(c.mode);
        ASSERT_TRUE(list);
        pick(list, 101);
        press(list, "Tag");
        QPointer<lists::ListFrame> gone(list);
        press(list, "Print");
        EXPECT_FALSE(gone);
        // Comparing with a one-element list also rules out a second start.
        EXPECT_EQ(p.started, QStringList{c.document});
        EXPECT_EQ(p.startUpSeen, std::vector<int>{c.mode});
        EXPECT_EQ(p.taggedInvoices(), (Numbers{101}));
        EXPECT_EQ(p.taggedCustomers(), c.mode == 8 ? Names{} : Names{"C1"});
    }
}

// A document not in the program yet is passed over with a note on the status
// bar; nothing tagged still closes the list and starts the run.
TEST(PrintSelection, aMissingDocumentLeavesANote)
{
    // A minimal main window to act as the runtime's host, supplying the status bar that receives
    // the note. It is declared before the Program, so it outlives the fixture's closing of
    // windows.
    struct Frame : QMainWindow, runtime::Host {
        QWidget* show(QWidget* w) override
        {
            w->show();
            return w;
        }
        QObject* frame() override { return this; }
    } frame;
    Program p;
    runtime::Runtime& rt = runtime::Runtime::get();
    rt.setHost(&frame);
    // standIns() is left out on purpose here; with it the document would be found and no note
    // would appear.
    ASSERT_FALSE(rt.hasProcedure("Prn:InvoiceTagged"));
    lists::ListFrame* list = p.open(7);
    ASSERT_TRUE(list);
    QPointer<lists::ListFrame> gone(list);
    press(list, "Print");
    EXPECT_FALSE(gone);
    EXPECT_TRUE(frame.statusBar()->currentMessage().contains("Prn:InvoiceTagged"));
    // Refusals of access are collected in this list, as the rights test shows; a missing document
    // must add nothing to it.
    EXPECT_TRUE(p.person.shown.empty());
    // The host is a local of this test, so the runtime has to let go of it before it is destroyed.
    rt.setHost(nullptr);
}

// The window opens on the Access right alone; Print needs its own.
TEST(PrintSelection, rightsGuardTheWindowAndPrint)
{
    Program p;
    // Keeps password hashing cheap, as the test logs in again for every mask.
    accesskit::Session::instance().setHashCost(accesskit::HashCost::Minimum);
    files::Connection conn(p.tw.world());
    const accesskit::Handle boss = accesskit::ds_LoginText(conn, "", "");
    int clerk = 0;
    ASSERT_NO_FATAL_FAILURE(p.bossAndClerk(conn, boss, clerk));
    struct Case {
        std::uint32_t mask;
        bool opens, print;
    } cases[] = {{0x0, false, false}, {0x1, true, false}, {0x3, true, true}};
    // Bit 0x1 opens the window and 0x2 on top of it enables Print. Each round grants the mask
    // first, then logs the clerk in anew, so the session starts with the rights already in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        ASSERT_EQ(accesskit::ds_SetAccessEx(conn, boss, tables::InvoicePrintSelectionName, clerk, c.mask),
                  accesskit::ChangeResult::Done);
        const accesskit::Handle h = accesskit::ds_LoginText(conn, "clerk", "secret-clerk");
        ASSERT_NE(h, 0);
        // Makes the clerk's session the one the program runs under; without it the window wouldn't
        // be judged by the clerk's rights.
        data::GLO().AppNumBuffer.APPNUM = h;
        // Emptied in each round, so that a refusal found below belongs to this mask and not to an
        // earlier one.
        p.person.shown.clear();
        lists::ListFrame* list = p.open(7);
        EXPECT_EQ(list != nullptr, c.opens);
        EXPECT_EQ(p.person.shown.empty(), c.opens) << "the kit's refusal";
        if (list) {
            EXPECT_EQ(list->button("Print")->isEnabled(), c.print);
            // The window is closed and events are run while the session is still logged in; the
            // logout comes last.
            list->close();
            settle();
        }
        accesskit::ds_Logout(h);
    }
}
