/*
 * Exercises the rules behind the invoice list and then the live window, started by its procedure
 * name over records written for each test. A Program writes customers, invoices, totals and
 * settings through short-lived contexts and swaps the procedures a button would start for
 * recorders. A test then selects a row, clicks, lets pending events settle and compares what was
 * started, stored, shown or said. The globals behind data::GLO() carry the selection from the list
 * to those procedures, so many checks read them. Settings and rights are changed while no list is
 * open, and the list is opened again afterwards.
 */
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/runtime/Runtime.h"
#include "platform/shell/Shell.h"
#include "shared/Procedures.h"
#include "shared/routine/Tracking.h"
#include "tables/Procedures.h"
#include "shared/lists/ListFrame.h"
#include "tables/invoices/InvoiceClose.h"
#include "tables/invoices/InvoiceList.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <tuple>

namespace {

// The procedures the list starts, by their names.
const QString InvoiceDocument = QStringLiteral("Prn:Invoice");
const QString EmailInvoiceWindow = QStringLiteral("WIN:EMAILINVOICE");

using files::Level;
using testing_support::Operator;
using testing_support::settle;
using testing_support::shown;

// Positions in the tab bar, passed straight to setCurrentIndex, so the values have to follow the
// order of the nine tabs. The gaps are tabs these tests do not visit.
enum Tab { InvoiceTab = 0, CompanyTab = 4, QuotesTab = 6, RecurringTab = 7, SalesTab = 8 };

// What the globals held at the moment a recorded procedure ran. They are copied because the list
// goes on changing them, so reading them after the click could show a later state.
struct Started {
    QString name;
    files::Int32 invoiceNo;
    int sendEmail;
};

// The world of one test. Recorders registered through record() keep a pointer to this object, so
// it must stay in place until the windows that could start them are closed.
struct Program : testing_support::TablesProgram {
    // Grows in the order the procedures were started and is not emptied between clicks; a test
    // that clicks twice has to clear it itself.
    std::vector<Started> started;

    // Closing windows can still run list code that reaches the recorders and the test world, so it
    // happens in the destructor body, while the members and the base are alive. topLevelWidgets
    // returns its list by value, so closing does not disturb the loop.
    ~Program()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        // Work that the closing windows left in the event queue has to run before the base class
        // is torn down.
        settle();
    }

    // A settings record changed, or made when the seed has none.
    template <typename R, typename F> void settingsRecord(data::Context& ctx, files::FileManager& f, R& r, F change)
    {
        // The ASSERT macros return from this function only, which is why it returns void. A failed
        // step here marks the test as failed, but the test body carries on.
        ASSERT_EQ(f.open(), Level::Benign);
        // The settings live in the record numbered 1. The key field is set before the fetch, which
        // looks the record up by it, and the fetch then fills the buffer, so the change touches
        // only the fields it names.
        r.RECORDNO = 1;
        const bool found = f.tryFetch(R::RecordNo_Key) == Level::Benign;
        change(r);
        // Whether the record existed was noted before the change ran, and decides here between
        // updating it and adding it.
        ASSERT_EQ(found ? f.tryUpdate() : f.insert(), Level::Benign);
        f.close();
        (void)ctx;
    }
    // The callback gets the settings buffer by reference, already loaded when a record exists, so
    // two calls in one test add up instead of resetting each other.
    template <typename F> void setUp(F change)
    {
        data::Context ctx(tw.world());
        settingsRecord(ctx, ctx.Access.SetUp, ctx.SET, change);
    }
    template <typename F> void setRep(F change)
    {
        data::Context ctx(tw.world());
        settingsRecord(ctx, ctx.Access.SetRep, ctx.SER, change);
    }

    // Writes the name to two fields because the tests look at both sides: the list shows a
    // customer name, and the copy test expects the form to receive LName. An empty e-mail address
    // is valid and is what keeps the Email button off.
    void customer(const char* no, const char* name, const char* email)
    {
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.Customer.open(), Level::Benign);
        c.CUS.CustomerNo = no;
        c.CUS.Customer_ = name;
        c.CUS.LName = name;
        c.CUS.EmailAddress = email;
        ASSERT_EQ(c.Access.Customer.insert(), Level::Benign);
        c.Access.Customer.close();
    }
    // Starts from a blank record so nothing leaks from an earlier one. Number and date are set
    // before the callback runs, so the callback may override either.
    template <typename F> void invoice(files::Int32 no, F fill)
    {
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.Invoice.open(), Level::Benign);
        c.INV = data::Invoice{};
        c.INV.InvoiceNo = no;
        // Gives each invoice its own date, rising with its number: invoice 1 gets 80001 and
        // invoice 6 gets 80006.
        c.INV.Date = 80000 + no;
        fill(c.INV);
        ASSERT_EQ(c.Access.Invoice.insert(), Level::Benign);
        c.Access.Invoice.close();
    }
    // Writes one record of totals, updating it when it is there already. The tests use record 1
    // for the figures under the invoice tab and record 6 for those under the quotes tab. The
    // number is narrowed to eight bits, so it must stay between 0 and 255.
    template <typename F> void totals(int record, F fill)
    {
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.TotalInv.open(), Level::Benign);
        c.TOT = data::TotalInv{};
        c.TOT.RecordNo = files::UInt8(record);
        const bool found = c.Access.TotalInv.tryFetch(data::TotalInv::RecordNo_Key) == Level::Benign;
        fill(c.TOT);
        ASSERT_EQ(found ? c.Access.TotalInv.tryUpdate() : c.Access.TotalInv.insert(), Level::Benign);
        c.Access.TotalInv.close();
    }

    // Two customers (one with an e-mail address) and six documents:
    // 1 owes 10 and ships by USPS, 2 is paid, 3 overpaid, 4 a recurring quote
    // with a sales id, 5 void, 6 a plain quote.
    void books()
    {
        // Only A1 has an address, so the rows of A1 and B2 differ in whether they can be mailed.
        customer("A1", "Ann Adams", "ann@example.com");
        customer("B2", "Bob Brown", "");
        invoice(1, [](data::Invoice& i) {
            i.CustomerNo = "A1";
            i.CUSTOMER = "Ann Adams";
            i.AmountOwed = 10;
            i.SalesmanNo = "S1";
            i.SHIPPINGMETHOD = "USPS Priority";
            // The blank, the ampersand and the angle bracket are deliberate: the tracking test
            // checks that they survive both XML escaping and URL encoding.
            i.SHIPPINGTRACKINGNO = "9400 A&B<7";
            i.Memos = "Call first";
            i.DISPLAYREBILLCYCLE = "None";
        });
        // Leaves the amount owed at its default, which the list counts as paid. Its cycle makes it
        // the one row on the invoice tab with a recurring letter.
        invoice(2, [](data::Invoice& i) {
            i.CustomerNo = "A1";
            i.DISPLAYREBILLCYCLE = "Monthly";
        });
        invoice(3, [](data::Invoice& i) {
            i.CustomerNo = "B2";
            i.AmountOwed = -5;
            i.SHIPPINGMETHOD = "UPS Ground";
        });
        // Shows up on three tabs at once: quotes, recurring and sales. Being a quote keeps it off
        // the invoice tab although it owes 20.
        invoice(4, [](data::Invoice& i) {
            i.CustomerNo = "A1";
            i.Quotes = 1;
            i.ReBill = 1;
            i.DISPLAYREBILLCYCLE = "1 Week";
            i.SalesmanNo = "S2";
            i.AmountOwed = 20;
        });
        // Still owes 7, so hiding paid invoices does not remove it, and its memo proves that
        // voiding, not a missing memo, turns the Memo button off.
        invoice(5, [](data::Invoice& i) {
            i.CustomerNo = "A1";
            i.VoidInvoice = 1;
            i.AmountOwed = 7;
            i.Memos = "Voided";
        });
        // Has neither a cycle nor a sales id, so it appears on the quotes tab and on neither the
        // recurring nor the sales tab.
        invoice(6, [](data::Invoice& i) {
            i.CustomerNo = "B2";
            i.Quotes = 1;
        });
    }

    // Puts a recorder in the place of the named procedure. The name is captured by value because
    // the recorder runs long after this call has returned, and the globals are read only when it
    // runs.
    void record(const QString& name)
    {
        standIn(name, [this, name](platform::ThreadContext&) {
            started.push_back({name, data::GLO().InvoiceNo, data::GLO().SendEmail});
        });
    }
    QStringList startedNames() const
    {
        QStringList out;
        for (const Started& s : started)
            out << s.name;
        return out;
    }

    // Gives null when nothing was started or when the window is not a list, so callers assert on
    // the result before using it.
    lists::ListFrame* open() { return qobject_cast<lists::ListFrame*>(runtime::Runtime::get().start("Brw:Invoice")); }
};

QTabBar* tabs(lists::ListFrame* list)
{
    return list->findChild<QTabBar*>();
}

// Invoice numbers in the order of the rows on the current tab. The cast is unchecked, so this may
// only be used with a list whose records are invoices.
std::vector<int> numbers(lists::ListFrame* list)
{
    std::vector<int> out;
    auto* model = list->list()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out.push_back(static_cast<const data::Invoice&>(*model->row(r)->record).InvoiceNo);
    return out;
}

// Gives -1 when the invoice is not on the current tab, for example a quote while the invoice tab
// is shown.
int rowOf(lists::ListFrame* list, int no)
{
    const std::vector<int> all = numbers(list);
    const auto at = std::find(all.begin(), all.end(), no);
    return at == all.end() ? -1 : int(at - all.begin());
}

// Looks the row up afresh, since filters and tabs move it. If the invoice is not there the
// assertion leaves only this helper, and the test goes on with the old selection.
void select(lists::ListFrame* list, int no)
{
    const int row = rowOf(list, no);
    ASSERT_GE(row, 0) << no;
    list->list()->setCurrentRow(row);
}

// Walks the header by visual position and translates to the logical column, so the result is what
// an operator reads from left to right, with hidden columns left out.
QStringList headings(lists::ListFrame* list)
{
    QStringList out;
    QHeaderView* h = list->list()->table()->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            out << list->list()->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return out;
}

// A missing label yields a text of its own, so a check for an empty label cannot pass just because
// the label is not there.
QString label(lists::ListFrame* list, const char* name)
{
    auto* l = list->findChild<QLabel*>(name);
    return l ? l->text() : QStringLiteral("<none>");
}

// Enabled state of the list's action buttons, in a fixed order.
QString states(lists::ListFrame* list)
{
    // One digit per button, so a whole row of states compares as one string. For the void invoice
    // 5 it is 111100000: Insert, Copy, Query and Print are on, the other five off. Delete is not
    // part of it.
    QString out;
    for (const char* b : {"Insert", "Copy", "Query", "Print", "Email", "Memo", "Void", "Payment", "TrackUSPS"})
        out += list->button(b)->isEnabled() ? '1' : '0';
    return out;
}

} // namespace

TEST(InvoiceListRules, LettersColoursButtonsAndCaptions)
{
    using namespace tables::invoices;
    const std::pair<const char*, const char*> letters[] = {
        {"Daily", "D"},     {"1 Week", "W"},      {"2 Weeks", "2"},   {"3 Weeks", "3"},   {"Monthly", "M"},
        {"Quarterly", "Q"}, {"Semi-Annual", "S"}, {"Annual", "A"},    {"Bi-Annual", "B"}, {"None", ""},
        {"", ""},           {"Weekly", ""},       {"Monthly   ", "M"}};
    // The last entries pin the edges: an unknown cycle such as Weekly gives no letter, and
    // trailing blanks do not matter, so a padded Monthly still gives M.
    for (const auto& [cycle, letter] : letters)
        EXPECT_EQ(recurringLetter(cycle), letter) << cycle;

    // The first argument switches the red marking on. With it, one cent owed is red and half a
    // cent is not, so tiny remainders of arithmetic do not mark an invoice as owing.
    data::Invoice inv;
    inv.AmountOwed = 0.01;
    EXPECT_EQ(invoiceRowColours(true, inv).first, QColor(255, 0, 0));
    EXPECT_FALSE(invoiceRowColours(false, inv).first.isValid());
    inv.AmountOwed = 0.005;
    EXPECT_FALSE(invoiceRowColours(true, inv).first.isValid());
    // Owes 50 and is void: blue wins over red, and it does so whether or not the red marking is
    // on.
    inv.AmountOwed = 50;
    inv.VoidInvoice = 1;
    EXPECT_EQ(invoiceRowColours(true, inv).first, QColor(0, 0, 255)) << "void rows take the list's colours";
    EXPECT_EQ(invoiceRowColours(false, inv).first, QColor(0, 0, 255));
    EXPECT_EQ(balanceColour(3), QColor(255, 0, 0));
    EXPECT_EQ(balanceColour(-3), QColor(0, 0, 255));
    EXPECT_EQ(balanceColour(0), QColor(0, 0, 0));

    // copy, query, print, email, memo, void, payment, track
    struct ButtonCase {
        const char* name;
        bool row;
        files::UInt8 voided, quote;
        double owed;
        const char *memo, *method, *email;
        InvoiceButtons expected;
    } cases[] = {
        {"empty list", false, 0, 0, 0, "", "", "", {}},
        {"owing", true, 0, 0, 10, "m", "USPS Ground", "a@b", {true, true, true, true, true, true, true, true}},
        {"void", true, 1, 0, 10, "m", "USPS", "a@b", {true, true, true, false, false, false, false, true}},
        {"quote", true, 0, 1, 10, "", "UPS", "a@b", {true, true, true, true, false, false, false, false}},
        {"overpaid", true, 0, 0, -0.01, "", "usps", "", {true, true, true, false, false, false, false, false}},
        {"settled", true, 0, 0, 0, " ", "", " ", {true, true, true, false, false, true, true, false}},
    };
    // The cases fix the order of the rules. Voiding turns off e-mail, memo, void and payment even
    // when address, memo and balance are there. A quote can be mailed but neither voided nor paid.
    // Owing -0.01 blocks void and payment, while exactly 0 leaves them on. A memo or address of
    // one blank counts as none, and lower-case usps does not enable tracking.
    for (const ButtonCase& c : cases) {
        data::Invoice row;
        row.InvoiceNo = 9;
        row.VoidInvoice = c.voided;
        row.Quotes = c.quote;
        row.AmountOwed = c.owed;
        row.Memos = c.memo;
        row.SHIPPINGMETHOD = c.method;
        // A null row means that nothing is highlighted, and then every button in the result is
        // off, even if an address is passed.
        EXPECT_EQ(invoiceButtons(c.row ? &row : nullptr, c.email), c.expected) << c.name;
    }

    const InvoiceTaxLayout us = invoiceTaxLayout("United States (TAX)", true);
    EXPECT_TRUE(us.county && us.city);
    EXPECT_EQ(us.taxColumns.front().first, "State Tax");
    // An unknown tax system does not fail: it falls back to the State Tax prompt, an empty
    // shipping heading and a single Labor column. The size is asserted before the column is
    // indexed.
    const InvoiceTaxLayout other = invoiceTaxLayout("Martian", false);
    EXPECT_EQ(other.taxPrompt, "State Tax");
    EXPECT_EQ(other.shippingPrompt, "Shipping");
    EXPECT_EQ(other.shippingHeading, "");
    ASSERT_EQ(other.taxColumns.size(), 1u);
    EXPECT_EQ(other.taxColumns[0].first, "Labor");
}

TEST(InvoiceList, TabsFilterQuotesRecurringSalesIdsAndPaidInvoices)
{
    Program p;
    p.books();
    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Invoices...");
    ASSERT_EQ(tabs(list)->count(), 9);
    // Expected rows per tab, first with everything shown, then with paid invoices hidden. On the
    // invoice tab hiding removes 2, which owes nothing, and 3, which owes -5. The quotes tab keeps
    // 6 although no amount was set on it, so the rule does not apply there.
    struct TabCase {
        int tab;
        std::vector<int> all, hidingPaid;
    } cases[] = {
        {InvoiceTab, {1, 2, 3, 5}, {1, 5}}, {QuotesTab, {4, 6}, {4, 6}}, {RecurringTab, {4}, {4}},
        {SalesTab, {1, 4}, {1, 4}},         {CompanyTab, {}, {}},
    };
    for (const TabCase& c : cases) {
        tabs(list)->setCurrentIndex(c.tab);
        EXPECT_EQ(numbers(list), c.all) << "tab " << c.tab;
    }
    // The recurring letter is the row's own, whatever the row above shows.
    tabs(list)->setCurrentIndex(InvoiceTab);
    // The rows are 1, 2, 3 and 5, and only 2 is billed monthly. An M repeated in the third or
    // fourth place would mean that a cell kept the value of the row above.
    QStringList letters;
    for (int r = 0; r < 4; ++r)
        letters << list->list()->model()->cellText(r, 1);
    EXPECT_EQ(letters, (QStringList{"", "M", "", ""}));
    // A query narrows whatever tab is shown and goes to the frame's reports.
    ASSERT_TRUE(list->applyQuery("UPPER(INV:CustomerNo)='B2'"));
    // Customer B2 has invoice 3 and quote 6. The same query therefore leaves 3 on this tab and 6
    // on the quotes tab, which shows that it is combined with the filter of the tab.
    EXPECT_EQ(numbers(list), std::vector<int>{3});
    tabs(list)->setCurrentIndex(QuotesTab);
    EXPECT_EQ(numbers(list), std::vector<int>{6});
    EXPECT_EQ(data::GLO().QBEFilter.qstr(), "UPPER(INV:CustomerNo)='B2'");
    // An empty query lifts the restriction, so invoice 4 of customer A1 is back below. Leaving the
    // list on the recurring tab matters too, since the next opening is expected to return to it.
    ASSERT_TRUE(list->applyQuery(QString()));
    tabs(list)->setCurrentIndex(RecurringTab);
    EXPECT_EQ(list->list()->model()->cellText(0, 1), "W");
    list->close();
    settle();

    // Hidden paid invoices: owing nothing or less is paid; quotes on the sales tab keep the rule.
    p.setUp([](data::SetUp& s) { s.HidePaidInvoices = 1; });
    list = p.open();
    ASSERT_TRUE(list);
    EXPECT_EQ(tabs(list)->currentIndex(), RecurringTab) << "the tab of the last close";
    for (const TabCase& c : cases) {
        tabs(list)->setCurrentIndex(c.tab);
        EXPECT_EQ(numbers(list), c.hidingPaid) << "tab " << c.tab;
    }
}

TEST(InvoiceList, RowColoursBalanceAndButtonStatesFollowTheRow)
{
    Program p;
    p.books();
    p.setUp([](data::SetUp& s) { s.REDLINEINVOICE = 1; });
    p.record("Brw:InvoiceFinanceHistory");
    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    tabs(list)->setCurrentIndex(InvoiceTab);
    const auto* model = list->list()->model();
    // Looks the row up on each call. A cell without a colour of its own gives an empty value,
    // which becomes an invalid QColor; that is how the checks tell uncoloured from black.
    auto colour = [&](int no) {
        return model->data(model->index(rowOf(list, no), 2), Qt::ForegroundRole).value<QColor>();
    };
    EXPECT_EQ(colour(1), QColor(255, 0, 0));
    EXPECT_FALSE(colour(2).isValid());
    EXPECT_FALSE(colour(3).isValid());
    EXPECT_EQ(colour(5), QColor(0, 0, 255));
    // Highlighted, a coloured row is black on cyan; the others take the desktop's highlight.
    auto selectedBackground = [&](int no) {
        return model->data(model->index(rowOf(list, no), 2), window::PageModel::SelectedBackgroundRole).value<QColor>();
    };
    EXPECT_EQ(selectedBackground(1), QColor(0, 255, 255));
    EXPECT_EQ(selectedBackground(5), QColor(0, 255, 255));
    EXPECT_FALSE(selectedBackground(2).isValid());
    {
        select(list, 5);
        // Checks the painted pixels as well as the model, as a delegate or style could ignore the
        // role. The cell rectangle and the grabbed image both use viewport coordinates, and the
        // sample lies two pixels inside the left edge, at half height.
        QTableView* view = list->list()->table();
        view->resize(600, 300);
        const QRect cell = view->visualRect(model->index(rowOf(list, 5), 2));
        const QImage shot = view->viewport()->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(cell.left() + 2, cell.center().y())), QColor(0, 255, 255));
    }

    // Insert Copy Query Print Email Memo Void Payment Track
    select(list, 1);
    // Invoice 1 meets every condition: it is not void, owes 10, has a memo, ships by USPS and its
    // customer has an address.
    EXPECT_EQ(states(list), "111111111");
    EXPECT_EQ(list->findChild<QLabel*>("AmountOwed")->styleSheet(), "color: #ff0000");
    EXPECT_TRUE(label(list, "AmountOwed").contains("10.00"));
    EXPECT_EQ(label(list, "NameShown"), "Ann Adams");
    EXPECT_EQ(label(list, "SalesmanNo"), "S1");
    select(list, 5);
    EXPECT_EQ(states(list), "111100000") << "void: no e-mail, memo, void or payment";
    EXPECT_EQ(label(list, "AmountOwed"), "") << "a void row shows no balance";
    select(list, 3);
    EXPECT_EQ(states(list), "111100000") << "overpaid, no address, not shipped by USPS";
    EXPECT_EQ(list->findChild<QLabel*>("AmountOwed")->styleSheet(), "color: #0000ff");
    tabs(list)->setCurrentIndex(QuotesTab);
    select(list, 4);
    EXPECT_EQ(states(list), "111110000") << "a quote is neither voided nor paid";
    tabs(list)->setCurrentIndex(CompanyTab);
    EXPECT_TRUE(list->list()->empty());
    // With no row highlighted only Insert makes sense, as it alone needs no invoice.
    EXPECT_EQ(states(list), "100000000");

    // The menu offers the actions, not the updates.
    tabs(list)->setCurrentIndex(InvoiceTab);
    select(list, 1);
    QStringList items;
    // Queued before the event is sent, because the menu runs an event loop of its own inside
    // sendEvent. The timer fires in that loop, collects the entries and closes the menu; without
    // the close, sendEvent would not return.
    QTimer::singleShot(0, [&] {
        if (QMenu* menu = list->openMenu()) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    items << a->text();
            menu->close();
        }
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list, &click);
    EXPECT_EQ(items, (QStringList{"Cop&y", "&Void", "Payme&nt", "Track &USPS", "&Memo", "E&mail", "&Print"}));

    // Payment: the payments window on this thread, GLO:StartUp 1 while it is open.
    QTest::mouseClick(list->button("Payment"), Qt::LeftButton);
    settle();
    ASSERT_EQ(p.startedNames(), (QStringList{"Brw:InvoiceFinanceHistory"}));
    EXPECT_EQ(data::GLO().StartUp, 0) << "reset when the window is back";
}

TEST(InvoiceList, TotalsColumnsAndCaptionsFollowTheTabAndTaxSystem)
{
    Program p;
    p.books();
    // The amounts differ from field to field so that a label wired to the wrong one is noticed.
    // County tax is 6 and GST is 10, and under the Canadian system the county label has to read
    // 10.00.
    p.totals(1, [](data::TotalInv& t) {
        t.COD = 1;
        t.RETAIL = 2;
        t.TOTALDUE = 9;
        t.COUNTYTAX = 6;
        t.GST = 10;
        t.TotalItems = 5;
    });
    p.totals(6, [](data::TotalInv& t) {
        t.TOTALDUE = 99;
        t.TotalItems = 2;
    });
    p.setUp([](data::SetUp& s) { s.DisplayTaxType = "Canadian (GST/PST)"; });
    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    tabs(list)->setCurrentIndex(InvoiceTab);
    EXPECT_EQ(headings(list), (QStringList{"N", "R", "Inv #", "Cust #", "Date", "Cost", "Price", "SubTotal", "Shipping",
                                           "PST", "GST", "Total"}));
    EXPECT_TRUE(label(list, "TOTTOTALDUE").contains("9.00"));
    EXPECT_TRUE(label(list, "TOTCOUNTYTAX").contains("10.00")) << "the county field holds the GST total";
    EXPECT_EQ(label(list, "TotalItems"), "5");
    EXPECT_EQ(label(list, "TaxPrompt"), "PST");
    EXPECT_EQ(label(list, "CountyTaxPrompt"), "GST");
    EXPECT_TRUE(shown(list, "TOTCOUNTYTAX"));
    EXPECT_FALSE(shown(list, "TOTCITYTAX"));
    tabs(list)->setCurrentIndex(QuotesTab);
    EXPECT_EQ(headings(list), (QStringList{"N", "R", "Quote #", "Cust #", "Customer", "Date", "SubTotal", "Shipping",
                                           "PST", "GST", "Total"}));
    EXPECT_TRUE(label(list, "TOTTOTALDUE").contains("99.00"));
    EXPECT_EQ(label(list, "TotalItems"), "2");
    list->close();
    settle();

    // With VAT there is one tax, so the county prompt and total disappear, while shipping is
    // called delivery in the heading and in both prompts.
    p.setUp([](data::SetUp& s) { s.DisplayTaxType = "European (VAT)"; });
    list = p.open();
    ASSERT_TRUE(list);
    tabs(list)->setCurrentIndex(InvoiceTab);
    EXPECT_EQ(headings(list), (QStringList{"N", "R", "Inv #", "Cust #", "Date", "Cost", "Price", "SubTotal", "Delivery",
                                           "VAT", "Labor", "Total"}));
    EXPECT_EQ(label(list, "ShippingPrompt"), "Delivery");
    EXPECT_EQ(label(list, "ShippingDatePrompt"), "Delivery Date");
    EXPECT_EQ(label(list, "TaxPrompt"), "VAT");
    EXPECT_FALSE(shown(list, "TOTCOUNTYTAX"));
    EXPECT_FALSE(shown(list, "CountyTaxPrompt"));
    EXPECT_TRUE(shown(list, "TotalsGroup"));
}

// The frame hears of the list as it opens, on every selection and as it goes,
// and the globals it reads describe the highlighted invoice.
TEST(InvoiceList, GlobalsAndFrameEventsFollowTheSelection)
{
    // Declared before the Program so that it is destroyed after it: windows closed by the
    // Program's destructor can still report to the host.
    testing_support::FrameRecorder host;
    Program p;
    p.books();
    // Has to be set before the list opens, otherwise the event announcing the list would be
    // missed.
    runtime::Runtime::get().setHost(&host);
    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    tabs(list)->setCurrentIndex(InvoiceTab);
    settle();
    EXPECT_EQ(std::count(host.heard.begin(), host.heard.end(), std::pair<int, QVariant>{4095, true}), 1);
    host.heard.clear();

    select(list, 1);
    settle();
    EXPECT_TRUE(std::any_of(host.heard.begin(), host.heard.end(), [](const auto& e) { return e.first == 1040; }));
    // A reference, so each check below sees the current values. The globals for invoice 3 are read
    // without settling first, which requires the selection to update them at once.
    const data::Globals& glo = data::GLO();
    EXPECT_EQ(glo.InvoiceNo, 1);
    EXPECT_EQ(glo.CustomerEmailAddress.qstr(), "ann@example.com");
    EXPECT_EQ(glo.CustomerName.qstr(), "Ann Adams");
    select(list, 3);
    EXPECT_EQ(glo.InvoiceNo, 3);
    EXPECT_EQ(glo.CustomerEmailAddress.qstr(), "");
    EXPECT_EQ(glo.CustomerName.qstr(), "Bob Brown");

    // Delivers what the last selection still had queued and then forgets it, so that exactly the
    // two events of the closing are counted below, in their order.
    settle();
    host.heard.clear();
    list->close();
    settle();
    ASSERT_EQ(host.heard.size(), 2u);
    EXPECT_EQ(host.heard[0], (std::pair<int, QVariant>{4095, false}));
    EXPECT_EQ(host.heard[1].first, 1040);
    EXPECT_EQ(glo.InvoiceNo, 0);
    EXPECT_TRUE(glo.CustomerEmailAddress.empty());
    EXPECT_TRUE(glo.CustomerName.empty());
    EXPECT_TRUE(glo.CustomerNo.empty());
    EXPECT_TRUE(glo.QBEFilter.empty());
    runtime::Runtime::get().setHost(nullptr);
}

TEST(InvoiceList, PrintStartsByReceiptPrinterCashDrawerAndLogo)
{
    // A receipt printer decides the document first, even over a reversed logo, as the case with
    // drawer and receipt shows. A cash drawer is opened before printing, and a failure there is
    // reported but does not stop the document. Invoice and customer are tagged only when neither
    // drawer nor receipt printer is in use.
    struct PrintCase {
        const char* name;
        bool drawer;
        const char* receipt;
        bool reverse;
        int writeResult;
        QStringList started;
        bool tagged;
        QString message;
    } cases[] = {
        {"plain", false, "", false, 0, {"Prn:Invoice"}, true, ""},
        {"reversed logo", false, "", true, 0, {"Prn:InvoiceReverse"}, true, ""},
        {"receipt printer", false, "Star", false, 0, {"Prn:InvoiceReceipt"}, false, ""},
        {"drawer", true, "", false, 0, {"WriteToPort", "Prn:Invoice"}, false, ""},
        {"drawer and receipt", true, "Star", true, 0, {"WriteToPort", "Prn:InvoiceReceipt"}, false, ""},
        {"drawer fails", true, "", false, 2, {"WriteToPort", "Prn:Invoice"}, false, "Error Writing to COM1"},
    };
    for (const PrintCase& c : cases) {
        Program p;
        p.books();
        for (const char* n : {"Prn:Invoice", "Prn:InvoiceReverse", "Prn:InvoiceReceipt"})
            p.record(n);
        QString control;
        // Takes the place of the port procedure. It notes what would be sent and where, and
        // reports the outcome through GlobalResponse: 0 is success, and the 2 of the last case has
        // to raise the message. Returning null means there is no window.
        runtime::Runtime::get().registerProcedure(
            tables::WriteToPortRoutine,
            [&](platform::ThreadContext& ctx, const platform::Parameters& params) -> QWidget* {
                control = params.value("control").toString() + " " + params.value("port").toString();
                p.started.push_back({"WriteToPort", data::GLO().InvoiceNo, 0});
                ctx.GlobalResponse = c.writeResult;
                return nullptr;
            });
        p.setUp([&](data::SetUp& s) {
            s.USECASHDRAWER = c.drawer;
            s.ESCCASH1 = "27";
            s.ESCCASH2 = "112";
            s.ESCCASH3 = "48";
            s.CASHPORT = "COM1";
        });
        p.setRep([&](data::SetRep& r) {
            r.ReceiptPrinter = c.receipt;
            r.ReverseLogo = c.reverse;
        });
        lists::ListFrame* list = p.open();
        ASSERT_TRUE(list) << c.name;
        tabs(list)->setCurrentIndex(InvoiceTab);
        select(list, 2);
        // Drops whatever was said while the list opened, so that only messages caused by printing
        // are compared.
        p.person.shown.clear();
        QTest::mouseClick(list->button("Print"), Qt::LeftButton);
        settle();
        EXPECT_EQ(p.startedNames(), c.started) << c.name;
        for (const Started& s : p.started)
            EXPECT_EQ(s.invoiceNo, 2) << c.name;
        // The three escape settings are joined with commas inside angle brackets, so 27, 112 and
        // 48 arrive as one control text.
        if (c.drawer) {
            EXPECT_EQ(control, "<27,112,48> COM1") << c.name;
        }
        data::Context ctx(p.tw.world());
        EXPECT_EQ(data::GETTAG_(ctx, 3, 2), c.tagged ? 1 : 0) << c.name;
        EXPECT_EQ(data::GETTAGPOS_(ctx, 1, "A1"), c.tagged ? 1 : 0) << c.name;
        EXPECT_EQ(p.person.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.name;
    }
}

TEST(InvoiceList, EmailStartsTheDocumentOrTheMailWindowOrSaysWhyNot)
{
    Program p;
    p.books();
    for (const QString& n : {InvoiceDocument, EmailInvoiceWindow})
        p.record(n);
    // Cleared first, so that the 1 recorded with the document at the end must have been set by the
    // list.
    data::GLO().SendEmail = 0;
    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    tabs(list)->setCurrentIndex(InvoiceTab);
    select(list, 1);
    QTest::mouseClick(list->button("Email"), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.startedNames(), (QStringList{EmailInvoiceWindow})) << "without PDF no invoice report";

    // Another window's selection blanked the address meanwhile.
    p.started.clear();
    // The button was enabled when the row was selected and stays so. The click has to look at the
    // address again, and an empty one leads to a message instead of a window.
    data::GLO().CustomerEmailAddress = "";
    QTest::mouseClick(list->button("Email"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(p.started.empty());
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].text, tables::NoEmailAddressText);
    EXPECT_EQ(p.person.shown[0].caption, "Excuse me...");
    list->close();
    settle();

    p.setUp([](data::SetUp& s) { s.MakePDF = 1; });
    list = p.open();
    ASSERT_TRUE(list);
    // No tab is chosen here: the list comes back on the tab it was closed on, the invoice tab,
    // where invoice 1 can be found.
    select(list, 1);
    QTest::mouseClick(list->button("Email"), Qt::LeftButton);
    settle();
    ASSERT_EQ(p.startedNames(), (QStringList{InvoiceDocument}));
    EXPECT_EQ(p.started[0].sendEmail, 1);
    EXPECT_EQ(p.started[0].invoiceNo, 1);
}

TEST(InvoiceList, TrackUspsOpensTheServiceAddressWithTheNumberIntact)
{
    // Keeps the addresses instead of opening a browser and reports success, so the list sees no
    // error to complain about.
    struct Browser : shell::Desktop {
        std::vector<QUrl> urls;
        bool openUrl(const QUrl& u) override
        {
            urls.push_back(u);
            return true;
        }
        bool startDetached(const QString&, const QStringList&) override { return false; }
    } browser;
    Program p;
    p.books();
    shell::setDesktop(&browser);
    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    tabs(list)->setCurrentIndex(InvoiceTab);
    select(list, 1);
    QTest::mouseClick(list->button("TrackUSPS"), Qt::LeftButton);
    // Without a server configured nothing may be opened; the operator is told so instead.
    EXPECT_TRUE(browser.urls.empty());
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].text, fillin::NoTrackingServerText);
    EXPECT_EQ(p.person.shown[0].caption, "Whoops...");
    list->close();
    settle();

    p.setUp([](data::SetUp& s) {
        s.UPSSERVERNAME = "production.example.com";
        s.UPSUSERID = "me";
        s.UPSPASSWORD = "pw";
    });
    list = p.open();
    ASSERT_TRUE(list);
    select(list, 1);
    QTest::mouseClick(list->button("TrackUSPS"), Qt::LeftButton);
    // The desktop is a local object, so it is unset before the assertions, any of which may leave
    // the test early.
    shell::setDesktop(nullptr);
    ASSERT_EQ(browser.urls.size(), 1u);
    // Decoding the query removes the URL encoding and leaves the XML escaping, so A&B<7 reads
    // A&amp;B&lt;7 here. An ampersand that was not URL-encoded would end the XML parameter early
    // and cut the number off.
    const QString xml = QUrlQuery(browser.urls[0]).queryItemValue("XML", QUrl::FullyDecoded);
    EXPECT_TRUE(xml.endsWith("<TrackID ID=\"9400 A&amp;B&lt;7\"></TrackID></TrackRequest>")) << xml.toStdString();
    EXPECT_EQ(p.person.shown.size(), 1u) << "nothing more to say";
}

TEST(InvoiceList, CopyHandsTheRowToTheFormUnlessAddIsRefused)
{
    Program p;
    p.books();
    struct Call {
        int copyFlag, request;
        QString customerNo;
        files::Int32 invoiceNo, buffer;
        QString lastName;
    };
    std::vector<Call> calls;
    // Takes the place of the invoice form and copies the globals and the record buffers it is
    // handed, as they may change once it returns. No window comes back, so the list carries on at
    // once.
    runtime::Runtime::get().registerProcedure(
        "Upd:Invoice", [&](platform::ThreadContext& base, const platform::Parameters&) -> QWidget* {
            data::Context& ctx = data::dataContext(base);
            const data::Globals& g = data::GLO();
            calls.push_back({g.CopyFlag, ctx.GlobalRequest, g.CustomerNo.qstr(), g.InvoiceNo, ctx.INV.InvoiceNo,
                             ctx.CUS.LName.qstr().trimmed()});
            return nullptr;
        });
    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    tabs(list)->setCurrentIndex(InvoiceTab);
    select(list, 3);
    QTest::mouseClick(list->button("Copy"), Qt::LeftButton);
    settle();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].copyFlag, 1);
    EXPECT_EQ(calls[0].request, platform::InsertRecord);
    EXPECT_EQ(calls[0].customerNo, "B2");
    EXPECT_EQ(calls[0].invoiceNo, 3);
    EXPECT_EQ(calls[0].buffer, 3) << "the form starts from the highlighted invoice";
    EXPECT_EQ(calls[0].lastName, "Bob Brown") << "and its whole customer, not only the fields the list reads";
    list->close();
    settle();

    // An operator without the Add and Totals rights.
    files::Connection conn(p.tw.world());
    const accesskit::Handle first = accesskit::ds_LoginText(conn, "", "");
    // Rights need real users: the first login creates the supervisor, who then creates the clerk
    // and sets the clerk's access.
    auto add = [&](accesskit::Handle h, const char* login, int level) {
        accesskit::NewUser u;
        u.login = login;
        u.firstName = login;
        u.level = level;
        u.password = QStringLiteral("pw-") + login;
        ASSERT_EQ(accesskit::ds_InsertUserEx(conn, h, u), accesskit::InsertResult::Done);
    };
    add(first, "boss", accesskit::Supervisor);
    const accesskit::Handle boss = accesskit::ds_LoginText(conn, "boss", "pw-boss");
    add(boss, "clerk", accesskit::Operator);
    // Access is granted by user number while the tests know the login, so the number is looked up
    // among the users.
    int clerk = 0;
    for (const auto& e : accesskit::ds_UsersEx(conn, boss))
        if (e.login == "clerk")
            clerk = e.number;
    // Starts with all 32 bits set and clears bits 1 and 9, which gives 0xFFFFFDFD: everything is
    // allowed except the two rights under test.
    const std::uint32_t mask = 0xFFFFFFFFu & ~(1u << 1) & ~(1u << 9);
    ASSERT_EQ(accesskit::ds_SetAccessEx(conn, boss, "Brw:Invoice", clerk, mask), accesskit::ChangeResult::Done);
    // Makes the clerk the current operator. It has to happen before the list opens, whose buttons
    // and totals are then checked against the clerk's rights.
    data::GLO().AppNumBuffer.APPNUM = accesskit::ds_LoginText(conn, "clerk", "pw-clerk");
    list = p.open();
    ASSERT_TRUE(list);
    EXPECT_FALSE(shown(list, "TotalsGroup"));
    EXPECT_TRUE(shown(list, "TotalItems")) << "the count is not part of the totals";
    select(list, 3);
    EXPECT_FALSE(list->button("Insert")->isEnabled());
    // Copy stays enabled because it follows the row and not the Add right, so the refusal has to
    // come on the click. It must also leave CopyFlag at 0, or a later form could take itself for a
    // copy.
    ASSERT_TRUE(list->button("Copy")->isEnabled());
    QTest::mouseClick(list->button("Copy"), Qt::LeftButton);
    settle();
    EXPECT_EQ(calls.size(), 1u) << "no form without the Add right";
    EXPECT_EQ(data::GLO().CopyFlag, 0);
}

// The road of an operator: void one invoice and delete another through the
// list; stock, balance and the list follow.
TEST(InvoiceList, VoidAndDeleteThroughTheListReturnStockAndBalance)
{
    Program p;
    p.customer("A1", "Ann Adams", "ann@example.com");
    {
        // The block ends the context before the list opens, so the list and these writes do not
        // share buffers.
        data::Context c(p.tw.world());
        for (files::FileManager* f : {&c.Access.Customer, &c.Access.Stock, &c.Access.Description, &c.Access.Finance})
            ASSERT_EQ(f->open(), Level::Benign);
        c.CUS.CustomerNo = "A1";
        ASSERT_EQ(c.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign);
        // The balance is the sum of the two invoices below, 30 and 10, so undoing both has to
        // bring it to 0.
        c.CUS.Balance = 40;
        ASSERT_EQ(c.Access.Customer.tryUpdate(), Level::Benign);
        c.STO = data::Stock{};
        c.STO.StockNo = "W1";
        c.STO.AmountInStock = 7;
        ASSERT_EQ(c.Access.Stock.insert(), Level::Benign);
        // Invoice 7 sold two pieces for 30, invoice 8 one piece for 10, both from the stock item
        // W1, which stands at 7.
        for (const auto& [no, quantity, amount] : {std::tuple{7, 2.0, 30.0}, std::tuple{8, 1.0, 10.0}}) {
            c.DEC = data::Description{};
            c.DEC.InvoiceNo = no;
            c.DEC.ItemNo = 1;
            c.DEC.StockNo = "W1";
            c.DEC.QUANTITY = quantity;
            ASSERT_EQ(c.Access.Description.insert(), Level::Benign);
            c.FIN = data::Finance{};
            c.FIN.InvoiceNo = no;
            c.FIN.CustomerNo = "A1";
            c.FIN.DisplayPaymentTerms = "Net 30";
            c.FIN.InvoiceTotal = amount;
            c.FIN.AmountDue = amount;
            c.FIN.CheckInvoice = 1;
            ASSERT_EQ(c.Access.Finance.insert(), Level::Benign);
        }
    }
    for (const auto& [no, amount] : {std::pair{7, 30.0}, std::pair{8, 10.0}})
        p.invoice(no, [amount](data::Invoice& i) {
            i.CustomerNo = "A1";
            i.CUSTOMER = "Ann Adams";
            i.RETAIL = i.TOTALDISCOUNT = i.TotalDue = i.AmountOwed = amount;
        });
    // Reads through a context of its own, so the result is what was stored and not a value left in
    // a buffer of the list. The balance is read in the same way.
    auto stock = [&] {
        data::Context c(p.tw.world());
        c.Access.Stock.open();
        c.STO.StockNo = "W1";
        EXPECT_EQ(c.Access.Stock.tryFetch(data::Stock::StockNo_Key), Level::Benign);
        return c.STO.AmountInStock;
    };
    auto balance = [&] {
        data::Context c(p.tw.world());
        c.Access.Customer.open();
        c.CUS.CustomerNo = "A1";
        EXPECT_EQ(c.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign);
        return c.CUS.Balance;
    };

    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    tabs(list)->setCurrentIndex(InvoiceTab);
    select(list, 7);
    // The answers are set before the click because the question is asked while the click is being
    // handled.
    p.person.answers = {errors::No};
    QTest::mouseClick(list->button("Void"), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.storedInvoice(7)->VoidInvoice, 0) << "No voids nothing";
    p.person.answers = {errors::Yes};
    QTest::mouseClick(list->button("Void"), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.storedInvoice(7)->VoidInvoice, 1);
    // Two pieces return to stock, 7 + 2 = 9, and the balance falls by the voided 30, from 40 to
    // 10.
    EXPECT_DOUBLE_EQ(stock(), 9);
    EXPECT_DOUBLE_EQ(balance(), 10);
    ASSERT_EQ(numbers(list)[std::size_t(list->list()->currentRow())], 7) << "the voided row stays highlighted";
    EXPECT_FALSE(list->button("Void")->isEnabled());
    EXPECT_FALSE(list->button("Payment")->isEnabled());
    EXPECT_EQ(label(list, "AmountOwed"), "");

    select(list, 8);
    p.person.answers = {errors::Yes, errors::Yes}; // the delete, then the stock back
    QTest::mouseClick(list->button("Delete"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(p.storedInvoice(8));
    // The deleted invoice gives back its one piece, 9 + 1 = 10, and its 10 leaves the balance at
    // 0. The voided invoice stays in the list.
    EXPECT_DOUBLE_EQ(stock(), 10);
    EXPECT_DOUBLE_EQ(balance(), 0);
    EXPECT_EQ(numbers(list), std::vector<int>{7});
}

// The invoices' pages damaged on disk: the list says why once, stays open
// and empty saying why, however often it is activated or moved, and closes;
// the rest of the program goes on.
TEST(InvoiceList, aDamagedFileIsReportedOnceAndTheListStillCloses)
{
    Program p;
    // Sixty rows with long company names give the table a fair amount of data and the list
    // something to page through.
    for (int no = 1; no <= 60; ++no)
        p.invoice(no, [no](data::Invoice& i) { i.Company = QStringLiteral("Company %1 ").arg(no) + QString(30, QChar('x')); });
    // Fails the test when no page was damaged, as the checks below would then prove nothing.
    ASSERT_GT(testing_support::damagePages(p.tw.dataPath("Corvanta.rkd"), "Invoice", testing_support::Pages::All), 0);

    lists::ListFrame* list = p.open();
    ASSERT_TRUE(list);
    settle();
    // Activating the window and paging down are both occasions to read again. Three rounds give a
    // repeated message every chance to appear before the messages are counted.
    for (int i = 0; i < 3; ++i) {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(list, &activate);
        QTest::keyClick(list->findChild<QTableView*>(), Qt::Key_PageDown);
        settle();
    }
    // Counts only the messages about the damage, so other messages do not upset the count; the
    // full text is printed if it is wrong.
    QStringList malformed;
    for (const QString& t : p.person.texts())
        if (t.contains("malformed"))
            malformed << t;
    ASSERT_EQ(malformed.size(), 1) << p.person.texts().join('\n').toStdString();
    EXPECT_EQ(malformed.front(), QStringLiteral("Invoice: database disk image is malformed"));
    // The reason also stays in the window after the message is gone. isVisibleTo asks whether the
    // label would show with its list, whatever the state of the list itself.
    auto* why = list->findChild<QLabel*>("Unreadable");
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->isVisibleTo(list));
    EXPECT_TRUE(why->text().contains("Invoice: database disk image is malformed")) << why->text().toStdString();

    // Becomes null if closing deletes the window, where a plain pointer would dangle. Deleted and
    // merely hidden both count as closed.
    QPointer<lists::ListFrame> guard(list);
    list->close();
    settle();
    EXPECT_TRUE(!guard || !guard->isVisible()) << "the list closes";
    // Only the invoices were damaged, so a list over another table of the same data has to open as
    // usual.
    auto* customers = qobject_cast<lists::ListFrame*>(runtime::Runtime::get().start("Brw:Customer"));
    ASSERT_TRUE(customers) << "another list still opens";
    customers->close();
    settle();
}
