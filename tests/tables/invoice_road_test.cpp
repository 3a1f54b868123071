// An operator's road through a new invoice: the frame's New Invoice, a typed
// customer, three lines added through the line list and the line form, the
// totals, a line moved, OK, and the stock, finance record, balance and running
// totals the save posted; and a new invoice cancelled, which leaves nothing.

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/Stations.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/files/View.h"
#include "platform/runtime/Runtime.h"
#include "shared/Procedures.h"
#include "data/rules/InvoiceSave.h"
#include "tables/invoices/InvoiceForm.h"
#include "tables/invoices/InvoiceLines.h"
#include "tables/invoices/InvoiceWindows.h"
#include "tests/shared/PostingWorld.h"
#include "tables/invoices/LineForm.h"

#include "tests/support/HeldWrite.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <cstdio>

#include <map>
#include <optional>
#include <set>
#include <string>

using files::Level;
using testing_support::settle;
using testing_support::type;

namespace {

// Holds one test's world: its own data folders, the operator who answers the message boxes, and
// short helpers that write or read one table each. Each helper opens a Context of its own, so it
// reads what is stored and not what a form still holds in its buffers. The tables are read back
// through these helpers after each step on the windows.
struct Road {
    testing_support::TestWorld tw;
    testing_support::Operator person;
    // base: the folders of another test's world, for a second station on them.
    explicit Road(const QString& base = {}) : tw(base)
    {
        // The runtime is one object for the whole process, so the presenter, the data contexts and
        // the registrations set here replace what an earlier test in the same run left behind.
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        routines::registerProcedures(rt);
        tables::registerInvoiceWindows(rt);
        tables::registerLineForm(rt);
        // The session is shared by the process too, and starts afresh so that nobody signed on by
        // an earlier test is still signed on here.
        accesskit::Session::instance().reset();
    }
    ~Road()
    {
        // Windows go first, while the world and the operator they may still use exist; the members
        // are destroyed only after this body has run.
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        settle();
        // The runtime outlives this Road, so it must not keep a pointer to person.
        runtime::Runtime::get().errors().setPresenter(nullptr);
    }

    // Writes the company's setup record. The rate is stored in the setup, apart from the
    // customer's own rate, and the tax system's text decides which of the two an invoice uses.
    void company(const char* system, double rate)
    {
        data::Context c(tw.world());
        // An ASSERT leaves only the helper it stands in. A failed set-up marks the test as failed,
        // but the calling test goes on to its next line.
        ASSERT_EQ(c.Access.SetUp.open(), Level::Benign);
        c.SET.RECORDNO = 1;
        c.SET.DisplayTaxType = system;
        c.SET.CUSTOMERTAXRATE = rate;
        c.SET.QUANTITY = 1;
        // A labor line carries this text as its stock number, which is how the stored lines are
        // told apart later. At the rate of 40 below, 1.5 hours come to 60.00.
        c.SET.LABORCHARGESTRING = "LABOR";
        c.SET.LABORGLOBALTEXT = "Labor charge";
        c.SET.LABORRATE = 40;
        ASSERT_EQ(c.Access.SetUp.insert(), Level::Benign);
        c.Access.SetUp.close();
    }
    // Adds one taxable stock item. With soldBefore the item already bears the mark a sale sets, so
    // a test that compares whole tables sees no difference from a sale that was undone.
    void item(const char* no, double inStock, double retail, bool soldBefore = false)
    {
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.Stock.open(), Level::Benign);
        c.STO.StockNo = no;
        c.STO.Description = std::string("Item ") + no;
        c.STO.AmountInStock = inStock;
        c.STO.Retail = retail;
        c.STO.Taxable = 1;
        c.STO.SoldCustomerHistory = soldBefore;
        ASSERT_EQ(c.Access.Stock.insert(), Level::Benign);
        c.Access.Stock.close();
    }
    // The credit limit stays 0 unless a test gives one; the credit limit test passes 20 to stand
    // just below its invoice of 21.60.
    void customer(const char* no, const char* name, double taxRate, double creditLimit = 0)
    {
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.Customer.open(), Level::Benign);
        c.CUS.CustomerNo = no;
        c.CUS.Customer_ = name;
        c.CUS.LName = name;
        c.CUS.TaxAmount = taxRate;
        c.CUS.CreditLimit = creditLimit;
        ASSERT_EQ(c.Access.Customer.insert(), Level::Benign);
        c.Access.Customer.close();
    }
    // Returns a copy of the stored item. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value; after a failed fetch the caller still gets the buffer, with
    // the test already marked as failed.
    data::Stock stock(const char* no)
    {
        data::Context c(tw.world());
        EXPECT_EQ(c.Access.Stock.open(), Level::Benign);
        c.STO.StockNo = no;
        EXPECT_EQ(c.Access.Stock.tryFetch(data::Stock::StockNo_Key), Level::Benign) << no;
        c.Access.Stock.close();
        return c.STO;
    }
    // Gives nothing when the fetch fails, and leaves it to the caller to decide whether that is an
    // error; the other fetching helpers fail the test themselves.
    std::optional<data::Invoice> invoice(int number)
    {
        data::Context c(tw.world());
        EXPECT_EQ(c.Access.Invoice.open(), Level::Benign);
        c.INV.InvoiceNo = number;
        const bool found = c.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) == Level::Benign;
        c.Access.Invoice.close();
        if (!found)
            return std::nullopt;
        return c.INV;
    }
    // Adds an empty running totals record, so what totals() reads after one save is that save's
    // posting alone. The number has to fit files::UInt8.
    void totalsRecord(int record)
    {
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.TotalInv.open(), Level::Benign);
        c.TOT.RecordNo = files::UInt8(record);
        ASSERT_EQ(c.Access.TotalInv.insert(), Level::Benign);
        c.Access.TotalInv.close();
    }
    data::TotalInv totals(int record)
    {
        data::Context c(tw.world());
        EXPECT_EQ(c.Access.TotalInv.open(), Level::Benign);
        c.TOT.RecordNo = files::UInt8(record);
        EXPECT_EQ(c.Access.TotalInv.tryFetch(data::TotalInv::RecordNo_Key), Level::Benign) << record;
        c.Access.TotalInv.close();
        return c.TOT;
    }
    // Reads the balance from the table, so it shows what a save has posted to the customer and not
    // what a form displays.
    double balance(const char* no)
    {
        data::Context c(tw.world());
        EXPECT_EQ(c.Access.Customer.open(), Level::Benign);
        c.CUS.CustomerNo = no;
        EXPECT_EQ(c.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign) << no;
        c.Access.Customer.close();
        return c.CUS.Balance;
    }
    // The invoice's finance rows: customer, terms, total, due, paid.
    std::vector<std::string> finance(int number)
    {
        data::Context c(tw.world());
        files::View v(c.connection(), data::Finance::table(), &data::Finance::InvoiceNo_Key.get());
        // The range fixes the key to one invoice number, so the loop below ends after that
        // invoice's rows.
        v.setRange({files::Value(std::int64_t(number))});
        std::vector<std::string> out;
        data::Finance f;
        // Amounts become text with two decimals, so a whole row compares as one string and a
        // failure prints it readably. A charge of 21.60 with nothing paid reads "C100 '' 21.60
        // 21.60 0.00", the empty quotes being the payment terms.
        while (v.next(f) == files::Status::Ok)
            out.push_back(f.CustomerNo.str() + " '" + f.DisplayPaymentTerms.str() + "' " +
                          QString::number(f.InvoiceTotal, 'f', 2).toStdString() + " " +
                          QString::number(f.AmountDue, 'f', 2).toStdString() + " " +
                          QString::number(f.AmountPaid, 'f', 2).toStdString());
        return out;
    }
    // Every table an invoice touches made, so that a picture of the tables holds them.
    void invoiceTables()
    {
        data::Context c(tw.world());
        for (files::FileManager* f : {&c.Access.Invoice, &c.Access.Description, &c.Access.Finance})
            ASSERT_EQ(f->open(), Level::Benign);
        for (files::FileManager* f : {&c.Access.Invoice, &c.Access.Description, &c.Access.Finance})
            f->close();
    }
    // Every stored table, every row as text; the row versions, which count
    // writes, left out.
    std::map<std::string, std::vector<std::string>> tables()
    {
        data::Context c(tw.world());
        // With the row versions in the picture, stock taken and given back (10, then 8, then 10)
        // would count as a change although every value is the same again.
        return testing_support::dump(c.connection(), false);
    }
    // The stored lines in item order, drafts left out, as the invoice's own station reads them.
    std::vector<data::Description> lines(int number)
    {
        data::Context c(tw.world());
        files::View v(c.connection(), data::Description::table(), &data::Description::InvoiceNo_Key.get());
        // Needed while the invoice is still open: its lines are stored already, but a plain view
        // hides the lines of a document that is itself a draft.
        v.setDrafts(files::Drafts::OwnDocument);
        v.setRange({files::Value(std::int64_t(number))});
        std::vector<data::Description> out;
        data::Description d;
        while (v.next(d) == files::Status::Ok)
            out.push_back(d);
        return out;
    }
};

QString shown(QWidget* form, const char* name)
{
    auto* l = form->findChild<QLabel*>(name);
    return l ? l->text() : QStringLiteral("<none>");
}

// The line form the Add button opened.
window::Form* lineForm()
{
    // Only a visible form counts, since a closed one may still be among the widgets. Tests
    // therefore also use a null result as proof that the line form has closed.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == "Upd:InvoiceDescription" && w->isVisible())
            return qobject_cast<window::Form*>(w);
    return nullptr;
}

// A new invoice from the frame, for a typed customer, with one line added
// through the line form; null when a step failed.
tables::InvoiceForm* newInvoiceWith(const char* customerNo, const char* stockNo, const char* quantity)
{
    // The request for a new invoice travels in this global and not as a parameter, so it has to be
    // set before the window starts.
    data::GLO().NewInvoice = 1;
    // The cast gives null both when nothing was started and when the window is of another type, so
    // one test below covers both.
    auto* form = qobject_cast<tables::InvoiceForm*>(runtime::Runtime::get().start("Upd:Invoice"));
    settle();
    if (!form)
        return nullptr;
    // The customer comes before the line because the customer's rate taxes it: 2 x 10.00 at 8%
    // gives 20.00 + 1.60 = 21.60, the amount the tests using this helper expect.
    type(form, "CUSTOMERNO", customerNo);
    QTest::mouseClick(form->lines()->button("INSERT"), Qt::LeftButton);
    settle();
    window::Form* line = lineForm();
    if (!line)
        return nullptr;
    type(line, "STOCKNO", stockNo);
    type(line, "QUANTITY", quantity);
    QTest::mouseClick(line->okButton(), Qt::LeftButton);
    settle();
    // A line form that is still open means its OK was refused, so the line was not added and the
    // caller gets null.
    return lineForm() ? nullptr : form;
}

// One line to type into the line form, with the way it is entered: by stock number, or by the
// labor box when there is none.
struct Line {
    const char* stockNo; // none: a labor line
    const char* quantity;
    bool overStock = false; // the question about selling more than is on hand, answered Yes
};

// One tax system with both rates and the texts the form must show for it. Expected amounts are
// kept as text because they are compared with labels.
struct Tax {
    const char* system;
    double setupRate, customerRate;
    const char* taxPrompt;
    const char* tax;
    const char* totalDue;
};

} // namespace

// Both systems tax the retail of 20.00 + 25.00 = 45.00 and leave the labor of 60.00 alone. In the
// first the customer's 8% applies: 3.60, due 108.60; the setup's 5% would give 2.25. In the second
// the setup's 20% applies: 9.00, due 114.00, although the customer's rate is 0.
TEST(InvoiceRoad, NewInvoiceWithStockLaborAndBackOrderedLines)
{
    // Lines: BOLT 2 x 10.00 taxable, labor 1.5 h x 40.00 untaxed, GEAR 3 x 25.00
    // with 1 on hand: 2 back-ordered, 1 charged. Retail 45.00, labor 60.00.
    const Tax systems[] = {
        {"United States (TAX)", 0.05, 0.08, "State Tax", "3.60", "108.60"},
        {"European (VAT)", 0.2, 0, "VAT", "9.00", "114.00"},
    };
    for (const Tax& t : systems) {
        // Each system gets a world of its own, since stock, balance and running totals would
        // otherwise carry over from the first invoice to the second.
        Road road;
        road.company(t.system, t.setupRate);
        road.customer("C100", "Baker", t.customerRate);
        road.item("BOLT", 10, 10);
        road.item("GEAR", 1, 25);
        road.totalsRecord(1);

        data::GLO().NewInvoice = 1;
        auto* form = qobject_cast<tables::InvoiceForm*>(runtime::Runtime::get().start("Upd:Invoice"));
        settle();
        ASSERT_TRUE(form) << t.system;
        // The number is there as soon as the form opens, because the lines are stored under it
        // before the invoice itself is saved. It is kept here as the tables are searched by it
        // after the form has closed.
        const int number = form->findChild<QLineEdit*>("INVOICENO")->text().toInt();
        ASSERT_GT(number, 0);
        type(form, "CUSTOMERNO", "C100");
        ASSERT_EQ(form->findChild<QLineEdit*>("CUSTOMER")->text(), "Baker") << t.system;
        EXPECT_EQ(shown(form, "TAXPROMPT"), t.taxPrompt);

        // GEAR comes last so that it is the highlighted line when the move button is clicked, with
        // the labor line above it to change places with.
        const Line typed[] = {{"BOLT", "2"}, {nullptr, "1.5"}, {"GEAR", "3", true}};
        for (const Line& l : typed) {
            QTest::mouseClick(form->lines()->button("INSERT"), Qt::LeftButton);
            settle();
            window::Form* line = lineForm();
            ASSERT_TRUE(line) << t.system << " " << (l.stockNo ? l.stockNo : "labor");
            EXPECT_FALSE(form->isEnabled()) << "the invoice waits for its line";
            if (l.stockNo) {
                type(line, "STOCKNO", l.stockNo);
            } else {
                auto* labor = line->findChild<QCheckBox*>("LABORBUTTON");
                ASSERT_TRUE(labor);
                // A check box reacts only on its box and its text, and a click in the middle of a
                // wide one can miss both. Six pixels from the left edge, at half height, lands on
                // the box.
                QTest::mouseClick(labor, Qt::LeftButton, {}, QPoint(6, labor->height() / 2));
            }
            const std::size_t asked = road.person.shown.size();
            // The answer must be ready before the quantity is typed, because the question comes up
            // while it is being entered. Asking for 3 GEAR with 1 on hand brings exactly one
            // question; the other two lines must bring none.
            if (l.overStock)
                road.person.answers = {errors::Yes};
            type(line, "QUANTITY", l.quantity);
            EXPECT_EQ(road.person.shown.size(), asked + (l.overStock ? 1 : 0)) << t.system;
            // OK on the line form stores the line at once, and the invoice form becomes usable
            // again for the next one.
            QTest::mouseClick(line->okButton(), Qt::LeftButton);
            settle();
            EXPECT_FALSE(lineForm()) << t.system << ": the line form closed on OK";
            EXPECT_TRUE(form->isEnabled());
        }

        EXPECT_EQ(form->lines()->list()->model()->rowCount(), 3) << t.system;
        // These labels are read before the invoice is saved, so they show that the totals follow
        // each added line.
        EXPECT_EQ(shown(form, "RETAIL"), "45.00") << t.system;
        EXPECT_EQ(shown(form, "LABOR"), "60.00") << t.system;
        EXPECT_EQ(shown(form, "TAX"), t.tax) << t.system;
        EXPECT_EQ(shown(form, "TOTALDUE"), t.totalDue) << t.system;

        // The back-ordered line, last added and highlighted, goes up one.
        QTest::mouseClick(form->lines()->button("MOVEUP"), Qt::LeftButton);
        settle();
        // Read from the table while the invoice is still open: the move is stored at once and does
        // not wait for the invoice's OK.
        std::vector<data::Description> ls = road.lines(number);
        ASSERT_EQ(ls.size(), 3u) << t.system;
        // The lines were typed as BOLT, LABOR, GEAR. Moving GEAR up one swaps it with the labor
        // line, and the item numbers must still run 1, 2, 3 without a gap.
        const char* order[] = {"BOLT", "GEAR", "LABOR"};
        for (std::size_t i = 0; i < ls.size(); ++i) {
            EXPECT_EQ(ls[i].StockNo.str(), order[i]) << t.system << " line " << i + 1;
            EXPECT_EQ(ls[i].ItemNo, int(i) + 1) << t.system;
        }
        // 3 ordered with 1 on hand leaves 2 back-ordered, and the amount is 1 x 25.00.
        EXPECT_EQ(ls[1].BackOrder, 1);
        EXPECT_DOUBLE_EQ(ls[1].AMOUNTBACKORDERED, 2);
        EXPECT_DOUBLE_EQ(ls[1].AMOUNT, 25) << "only what ships is charged";
        EXPECT_EQ(ls[2].LABORBUTTON, 1);
        EXPECT_DOUBLE_EQ(ls[2].LABOR, 60);
        EXPECT_EQ(shown(form, "TOTALDUE"), t.totalDue) << t.system << ": a move changes no total";

        // Cleared first, so that finding the number here afterwards proves that the closing form
        // put it there.
        data::GLO().InvoiceNo = 0;
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        settle();
        const std::optional<data::Invoice> inv = road.invoice(number);
        ASSERT_TRUE(inv) << t.system;
        EXPECT_EQ(int(data::GLO().InvoiceNo), number) << t.system << ": handed on as the form closed";
        // The save turns the draft into a finished record, which other stations can then fetch.
        EXPECT_EQ(inv->_draft, 0);
        EXPECT_EQ(inv->CustomerNo.str(), "C100");
        EXPECT_EQ(inv->TOTALITEMS, 3);
        EXPECT_DOUBLE_EQ(inv->RETAIL, 45);
        EXPECT_DOUBLE_EQ(inv->LABOR, 60);
        EXPECT_EQ(QString::number(inv->TotalDue, 'f', 2), t.totalDue) << t.system;

        const data::Stock bolt = road.stock("BOLT");
        // The 2 sold are taken once, 10 - 2 = 8. The line had booked them before the save, so a
        // second booking at OK would show as 6.
        EXPECT_DOUBLE_EQ(bolt.AmountInStock, 8) << t.system;
        EXPECT_DOUBLE_EQ(bolt.AmountBackOrdered, 0);
        const data::Stock gear = road.stock("GEAR");
        // The whole quantity ordered leaves the stock, 1 - 3 = -2, and the 2 that could not be
        // shipped are counted as back-ordered besides.
        EXPECT_DOUBLE_EQ(gear.AmountInStock, -2) << t.system;
        EXPECT_DOUBLE_EQ(gear.AmountBackOrdered, 2) << t.system;
        // Checks that the closed windows have not left a context open in the runtime.
        EXPECT_EQ(runtime::Runtime::get().openContexts(), 0) << t.system;

        // The save's postings: the charge, the customer's share and the invoice totals.
        const std::string due = t.totalDue;
        // Exactly one finance row for the invoice, with the full amount due and nothing paid; a
        // second charge would add a string to the vector and fail.
        EXPECT_EQ(road.finance(number), std::vector<std::string>{"C100 '' " + due + " " + due + " 0.00"}) << t.system;
        EXPECT_EQ(QString::number(road.balance("C100"), 'f', 2).toStdString(), due) << t.system;
        const data::TotalInv all = road.totals(1);
        // The record started empty, so it now holds this invoice's total, and its count is 1 for
        // the one invoice and not 3 for its lines.
        EXPECT_EQ((QString::number(all.TOTALDUE, 'f', 2) + " " + QString::number(all.TotalItems)).toStdString(),
                  due + " 1")
            << t.system;
    }
}

// Takes a picture of all tables, lets the new invoice write a line, its stock and a finance
// charge, cancels, and compares the pictures. The checks before the cancel matter: without them
// the test would also pass if nothing had been written at all.
TEST(InvoiceRoad, CancelOfANewInvoiceWithALineAndItsChargeLeavesEveryTableAsItWas)
{
    Road road;
    // The payment list, which works on the charge the Payment button writes first.
    int paymentLists = 0;
    // Counts its starts and opens no window, so the test can go on with the invoice form straight
    // away.
    runtime::Runtime::get().registerProcedure("Brw:InvoiceFinanceHistory",
                                              [&](platform::ThreadContext&, const platform::Parameters&) {
                                                  ++paymentLists;
                                                  return static_cast<QWidget*>(nullptr);
                                              });
    road.company("United States (TAX)", 0.05);
    road.customer("C100", "Baker", 0.08);
    // Sold before: the sales mark a line sets has nothing to change.
    road.item("BOLT", 10, 10, true);
    road.totalsRecord(1);
    road.invoiceTables();
    // Taken after the set-up and after the invoice tables exist, so that only the invoice's own
    // doings can make a difference.
    const auto before = road.tables();

    tables::InvoiceForm* form = newInvoiceWith("C100", "BOLT", "2");
    ASSERT_TRUE(form);
    const int number = form->findChild<QLineEdit*>("INVOICENO")->text().toInt();
    ASSERT_EQ(road.lines(number).size(), 1u);
    // The line has booked its stock already, 10 - 2 = 8, so the cancel has to give 2 back.
    ASSERT_DOUBLE_EQ(road.stock("BOLT").AmountInStock, 8);
    auto* payment = form->findChild<QPushButton*>("PAYMENTBUTTON");
    ASSERT_TRUE(payment && payment->isEnabled());
    QTest::mouseClick(payment, Qt::LeftButton);
    settle();
    EXPECT_EQ(paymentLists, 1);
    // The payment button has written the charge for an invoice that is not saved yet: 20.00 plus
    // 8% is 21.60. The cancel must remove this row too.
    EXPECT_EQ(road.finance(number), std::vector<std::string>{"C100 '' 21.60 21.60 0.00"});

    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
    const auto after = road.tables();
    std::set<std::string> changed;
    // A table that was not there before counts as changed only if it now has rows. Collecting
    // names means a failure lists every table that differs and not just the first.
    for (const auto& [name, rows] : after)
        if (const auto at = before.find(name); at == before.end() ? !rows.empty() : at->second != rows)
            changed.insert(name);
    EXPECT_EQ(changed, std::set<std::string>{});
    EXPECT_EQ(runtime::Runtime::get().openContexts(), 0);
}

// The goods cost 20.00, which is just the limit; the tax of 1.60 takes the balance over it.
TEST(InvoiceRoad, OkOverTheCreditLimitSavesTheInvoiceThenWarns)
{
    Road road;
    road.company("United States (TAX)", 0.05);
    road.customer("C100", "Baker", 0.08, 20);
    road.item("BOLT", 10, 10);
    tables::InvoiceForm* form = newInvoiceWith("C100", "BOLT", "2");
    ASSERT_TRUE(form);
    const int number = form->findChild<QLineEdit*>("INVOICENO")->text().toInt();
    // Messages are counted from here, so whatever was shown while the invoice was being entered
    // does not matter.
    const std::size_t before = road.person.shown.size();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(road.invoice(number)) << "the warning does not stop the save";
    EXPECT_DOUBLE_EQ(road.balance("C100"), 21.6);
    // One message and no more, shown although the invoice and the new balance are already stored.
    ASSERT_EQ(road.person.shown.size(), before + 1);
    EXPECT_EQ(road.person.shown.back().caption, "Hey!...");
    EXPECT_TRUE(road.person.shown.back().text.startsWith("Warning, Customer has exceeded their Credit Limit!"));
}

namespace {
// The parent test hands the data folder and the kind of start to the child process through these
// two environment variables.
const char* const KilledStationFolder = "CORVANTA_TEST_KILLED_STATION";
const char* const KilledStationStart = "CORVANTA_TEST_KILLED_STATION_START";
// How the killed station began: registered, under another station's long
// write (it waits to register), or as the station 0 of books made before
// every station registered.
enum class Start { Registered, UnderAHold, Unregistered };
} // namespace

// The station the next test starts in a process of its own and kills: it
// signs on to the folders it is given, opens a new invoice, saves two lines
// (one back-ordered), starts a third, says "ready" and waits to be killed.
// Started under a hold, it first says it waits and that a new invoice is
// refused, and goes on once it has registered.
TEST(InvoiceRoad, DISABLED_StationWithANewInvoiceOpen)
{
    const QString base = qEnvironmentVariable(KilledStationFolder);
    ASSERT_FALSE(base.isEmpty()) << "run by StationKilledWithANewInvoiceOpenIsUndoneByTheNext";
    // Parent and child are the same program, so the number sent stands for the same Start in both.
    // An unset variable reads as 0, which is Registered.
    const auto start = Start(qEnvironmentVariableIntValue(KilledStationStart));
    Road road(base);
    // Without this call the station never registers and keeps the number 0, which is the case
    // Unregistered is after.
    if (start != Start::Unregistered) {
        data::Library::get().start();
        ASSERT_TRUE(data::Library::get().stopReason().isEmpty());
    }
    if (start == Start::UnderAHold) {
        ASSERT_EQ(road.tw.world().station(), 0);
        ASSERT_EQ(data::Library::get().stationWaiting(),
                  "This station waits to register in the data folder: another station holds the data; please try again.");
        std::printf("waiting\n");
        // Standard output is a pipe here and is buffered, so without the flush the parent would
        // wait for a word that never leaves the child.
        std::fflush(stdout);
        data::GLO().NewInvoice = 1;
        // No window may open, since a draft made now would carry no station number of its own for
        // others to recognise it by.
        EXPECT_EQ(runtime::Runtime::get().start("Upd:Invoice"), nullptr);
        settle();
        EXPECT_TRUE(road.person.saw("Invoice: This station is not registered in the data folder yet: another station "
                                    "holds the data; please try again."))
            << road.person.texts().join('\n').toStdString();
        // Waits with the event loop running, and for up to 60 seconds, well beyond the 15 the
        // parent holds the data.
        ASSERT_TRUE(QTest::qWaitFor([&] { return road.tw.world().station() != 0; }, 60000));
        EXPECT_EQ(data::Library::get().stationWaiting(), "");
    }
    if (start != Start::Unregistered) {
        ASSERT_NE(road.tw.world().station(), 0);
    }
    tables::InvoiceForm* form = newInvoiceWith("C100", "BOLT", "2");
    ASSERT_TRUE(form);
    QTest::mouseClick(form->lines()->button("INSERT"), Qt::LeftButton);
    settle();
    window::Form* line = lineForm();
    ASSERT_TRUE(line);
    type(line, "STOCKNO", "GEAR");
    road.person.answers = {errors::Yes}; // more than is on hand
    type(line, "QUANTITY", "3");
    QTest::mouseClick(line->okButton(), Qt::LeftButton);
    settle();
    ASSERT_FALSE(lineForm());
    // This third line form stays open on purpose, so the station dies in the middle of a line as
    // well as of an invoice.
    QTest::mouseClick(form->lines()->button("INSERT"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(lineForm());
    type(lineForm(), "STOCKNO", "BOLT");
    // The parent needs the number to look for the draft, and the line end tells it that the number
    // is complete.
    std::printf("ready %d\n", form->findChild<QLineEdit*>("INVOICENO")->text().toInt());
    std::fflush(stdout);
    // Never returns, so neither the form's cancel nor Road's destructor can tidy up; the kill
    // finds everything as it stands.
    for (;;)
        QTest::qWait(1000);
}

// Runs the station above as a real process, checks what others see of its open invoice, kills it,
// and lets another station undo it. Each kind of start gets a new world, and at the end every
// table must equal its picture from before the child started.
TEST(InvoiceRoad, StationKilledWithANewInvoiceOpenIsUndoneByTheNext)
{
  for (const Start start : {Start::Registered, Start::UnderAHold, Start::Unregistered}) {
    SCOPED_TRACE(int(start));
    Road road;
    road.company("United States (TAX)", 0.05);
    road.customer("C100", "Baker", 0.08);
    road.item("BOLT", 10, 10, true);
    road.item("GEAR", 1, 25, true);
    road.totalsRecord(1);
    road.invoiceTables();
    const auto before = road.tables();

    {
        // Books a station has run on: the starting one only reads until it registers.
        files::Connection books(road.tw.world());
        ASSERT_EQ(accesskit::ds_CreSec(books), files::Status::Ok);
    }
    // Another station holds the data for 15 seconds while this one starts.
    std::optional<testing_support::HeldWrite> held;
    // The hold is taken before the child starts, so the child cannot register first.
    if (start == Start::UnderAHold)
        held.emplace(road.tw.dataPath("Corvanta.rkd"));
    QElapsedTimer holding;
    holding.start();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(KilledStationFolder, road.tw.base());
    env.insert(KilledStationStart, QString::number(int(start)));
    // The child opens real forms, and this lets it do so without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    // The child's errors appear in this test's own output, while its standard output stays free
    // for the words the two exchange.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same test program again, limited to the one test above and with the switch that
    // lets a disabled test run.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=InvoiceRoad.DISABLED_StationWithANewInvoiceOpen", "--gtest_also_run_disabled_tests"});
    QString said;
    if (held) {
        ASSERT_TRUE(held->held());
        // Up to 120 rounds of at most a second each. A child that has ended is read as well, so
        // its last words get into the failure message.
        for (int waited = 0; !said.contains("waiting\n") && waited < 120; ++waited)
            if (child.waitForReadyRead(1000) || child.state() == QProcess::NotRunning)
                said += QString::fromLocal8Bit(child.readAllStandardOutput());
        ASSERT_TRUE(said.contains("waiting\n")) << said.toStdString();
        while (holding.elapsed() < 15000)
            QTest::qWait(200);
        // Releases the data, after which the waiting child can register and go on to "ready".
        held.reset();
    }
    // The line end is part of the pattern because output can arrive in pieces: "ready 1" of "ready
    // 12" would otherwise match with the wrong number.
    const QRegularExpression ready(QStringLiteral("ready (\\d+)\n"));
    for (int waited = 0; !ready.match(said).hasMatch() && waited < 120; ++waited)
        if (child.waitForReadyRead(1000) || child.state() == QProcess::NotRunning)
            said += QString::fromLocal8Bit(child.readAllStandardOutput());
    const QRegularExpressionMatch m = ready.match(said);
    ASSERT_TRUE(m.hasMatch()) << said.toStdString();
    const int number = m.captured(1).toInt();
    ASSERT_GT(number, 0);

    // While it runs: its invoice is a draft, the two lines booked their stock,
    // and no view by stock number shows them.
    data::Context c(road.tw.world());
    c.connection().setStation(999); // another station than the killed one, unregistered as this test is
    ASSERT_EQ(c.Access.Invoice.open(), Level::Benign);
    c.INV.InvoiceNo = number;
    ASSERT_NE(c.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key), Level::Benign) << "a draft";
    c.Access.Invoice.close();
    EXPECT_DOUBLE_EQ(road.stock("BOLT").AmountInStock, 8);
    EXPECT_DOUBLE_EQ(road.stock("GEAR").AmountBackOrdered, 2);
    {
        // Plain SQL goes past the views, which hide a draft's lines. The count is 2: both
        // confirmed lines are written, and the line still being typed is not among them.
        files::Statement raw = c.connection().prepare(
            files::Store::Data, "SELECT COUNT(*) FROM \"Description\" WHERE \"InvoiceNo\" = ? AND \"_draft\" = 0");
        raw.bindInt(1, number);
        ASSERT_EQ(raw.step(), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(raw.get(), 0), 2) << "both lines are written";
    }
    for (const char* stockNo : {"BOLT", "GEAR"}) {
        // A view left at its usual handling of drafts, as a list of an item's sales would read it,
        // must not show lines of an invoice that may yet be cancelled.
        files::View byStock(c.connection(), data::Description::table(), &data::Description::StockNo_Key.get());
        byStock.setRange({files::Value(std::string(stockNo))});
        data::Description d;
        EXPECT_EQ(byStock.next(d), files::Status::RecordNotFound) << stockNo << ": a line of a draft shows";
    }

    // SIGKILL cannot be caught, so the station has no chance to clean up. Waiting for the end
    // makes sure it no longer has the data files open.
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished(30000));

    // The next station: the killed one is dead once its beat has stood still
    // for the silence, as this station sees it.
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    files::Connection conn(road.tw.world());
    // The station reads its time from now through the reference, so moving the variable on moves
    // its clock and no real waiting is needed.
    data::Stations next(conn, [&] { return now; });
    ASSERT_NE(next.join("next"), 0);
    // Notes the others' beats at this moment; the silence is counted from here.
    next.observe();
    // One second short of the silence, so this first clean-up must leave the draft and its stock
    // alone.
    now += data::Stations::Silence - std::chrono::seconds(1);
    data::undoDeadStations(next, road.tw.world());
    EXPECT_DOUBLE_EQ(road.stock("BOLT").AmountInStock, 8) << "not dead yet";
    // A station that never registered is not listed among the others, yet its draft must be undone
    // below just the same.
    ASSERT_EQ(next.others().size(), start == Start::Unregistered ? 0u : 1u);

    // Now one second past the silence, so the same call has to undo the invoice.
    now += std::chrono::seconds(2);
    data::undoDeadStations(next, road.tw.world());
    const auto after = road.tables();
    for (const auto& [name, rows] : after) {
        const auto at = before.find(name);
        // A table made since the first picture must be empty; any other must hold exactly the rows
        // it had.
        EXPECT_EQ(rows, at == before.end() ? std::vector<std::string>{} : at->second) << name;
    }
    // The 3 ordered come back, -2 + 3 = 1, and the back-order of 2 is gone.
    EXPECT_DOUBLE_EQ(road.stock("GEAR").AmountInStock, 1);
    EXPECT_DOUBLE_EQ(road.stock("GEAR").AmountBackOrdered, 0);
    EXPECT_TRUE(next.others().empty()) << "the dead station is forgotten once clean";
    EXPECT_TRUE(next.dead().empty());
  }
}

// A station that dies with a copy of an invoice open: the copied lines took
// no stock yet, so the clean-up of another station gives none back.
TEST(InvoiceRoad, DeadStationsCopiedInvoiceIsUndoneWithoutGivingBackStock)
{
    Road road;
    road.company("United States (TAX)", 0.05);
    road.customer("C100", "Baker", 0.08);
    road.item("BOLT", 10, 10, true);
    road.item("GEAR", 1, 25, true);
    road.totalsRecord(1);
    road.invoiceTables();
    {
        // The invoice copied from, saved long ago with its stock taken.
        data::Context c(road.tw.world());
        ASSERT_EQ(c.Access.Description.open(), Level::Benign);
        // The quantities would show a wrong undo at once: giving these back would leave BOLT at 14
        // and GEAR at 4 instead of 10 and 1.
        const std::pair<const char*, double> sold[] = {{"BOLT", 4}, {"GEAR", 3}};
        for (const auto& [stockNo, quantity] : sold) {
            // The buffer is used for both rows, so it is cleared to keep values of the first out
            // of the second.
            data::Description::table().clear(c.DEC);
            c.DEC.InvoiceNo = 500;
            c.DEC.StockNo = stockNo;
            c.DEC.QUANTITY = quantity;
            ASSERT_EQ(c.Access.Description.insert(), Level::Benign);
        }
        c.Access.Description.close();
    }
    // Contains the lines of invoice 500, so the comparison also proves that the undo leaves the
    // original alone.
    const auto before = road.tables();

    // The dying station: its new invoice reserved, the lines copied in.
    constexpr std::int64_t Dead = 9001;
    {
        data::Context s(road.tw.world());
        // Must come before the first write, because the undo below finds its drafts by this
        // station number.
        s.connection().setStation(Dead);
        ASSERT_EQ(s.Access.Invoice.open(), Level::Benign);
        data::Invoice::table().clear(s.INV);
        ASSERT_EQ(s.Access.Invoice.primeAutoInc(), Level::Benign);
        s.INV.CustomerNo = "C100";
        // Copies the lines of 500 into the invoice just reserved. The block then ends without a
        // save, which leaves the same state as a station that died.
        ASSERT_TRUE(rules::InvoiceSave(s).copyLines(500)) << road.person.texts().join(" / ").toStdString();
        s.Access.Invoice.close();
    }
    EXPECT_DOUBLE_EQ(road.stock("BOLT").AmountInStock, 10) << "a copy takes its stock when saved";

    // Called directly for the one station, with no silence to wait out, as only the undoing itself
    // is tested here.
    ASSERT_TRUE(data::undoDrafts(road.tw.world(), Dead));
    const auto after = road.tables();
    for (const auto& [name, rows] : after) {
        const auto at = before.find(name);
        EXPECT_EQ(rows, at == before.end() ? std::vector<std::string>{} : at->second) << name;
    }
    EXPECT_DOUBLE_EQ(road.stock("BOLT").AmountInStock, 10);
    EXPECT_DOUBLE_EQ(road.stock("GEAR").AmountInStock, 1);
}
