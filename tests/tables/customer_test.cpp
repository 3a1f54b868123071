/*
 * Tests the customer rules as plain functions, then the customer list, lookup and form through
 * their windows. A test builds a Program, stores records directly, opens a window by its procedure
 * name, and then types and clicks as an operator would, with message box answers queued in
 * p.person.answers. settle lets the windows catch up before results are read. Checks look at the
 * widgets, at the globals in data::GLO() and at stored records fetched through separate contexts.
 * Two tests install SQLite triggers to make a write fail halfway and then repeat the same Ok
 * without them.
 */
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/runtime/Runtime.h"
#include "platform/shell/Shell.h"
#include "platform/window/Form.h"
#include "shared/Procedures.h"
#include "tables/Procedures.h"
#include "shared/lists/ListFrame.h"
#include "tables/common/TablesLibrary.h"
#include "tables/customers/CustomerForm.h"
#include "tables/customers/CustomerRules.h"
#include "tables/customers/CustomerWindows.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace {

using testing_support::Operator;
using testing_support::settle;
using testing_support::click;
using testing_support::type;

// Adds two helpers that use a context of their own, so the buffers of an open list or form are
// left alone.
struct Program : testing_support::TablesProgram {
    // Postal codes for the lookup's last tab: A000000002 first, B000000001 after.
    void setZips()
    {
        // The two customers must already be stored, since a failed fetch ends the helper. Fetching
        // first fills the buffer, so the update changes the postal code and keeps the other
        // fields.
        data::Context ctx(tw.world());
        ctx.Access.Customer.open();
        for (const auto& [no, zip] : {std::pair{"A000000002", "K1A"}, std::pair{"B000000001", "K2B"}}) {
            ctx.CUS.CustomerNo = no;
            ASSERT_EQ(ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), files::Level::Benign);
            ctx.CUS.ZipCode = zip;
            ASSERT_EQ(ctx.Access.Customer.tryUpdate(), files::Level::Benign);
        }
    }

    std::int32_t count()
    {
        // Reads the stored running total and does not count customers. No value becomes -1, which
        // a caller can tell from a real count of 0.
        data::Context ctx(tw.world());
        return tables::customers::customerCount(ctx).value_or(-1);
    }
};

// Finds the form now on screen. Tests also compare its result with an earlier pointer to prove
// that a refused save left the same form open.
tables::CustomerForm* openForm()
{
    return testing_support::shownForm<tables::CustomerForm>();
}

// Reads by model column, so column 0 is the customer number whichever column a tab shows first.
// The position in the result is the row, and callers use indexOf on it to choose one.
QStringList column(lists::ListFrame* list, int c)
{
    QStringList out;
    for (int r = 0; r < list->list()->model()->rowCount(); ++r)
        out << list->list()->model()->cellText(r, c);
    return out;
}

QString currentNo(lists::ListFrame* list)
{
    // current() may be null when no row is chosen, and the answer is then an empty string.
    const auto* c = static_cast<const data::Customer*>(list->list()->current());
    return c ? c->CustomerNo.qstr() : QString();
}

} // namespace


namespace {
// The sales-person lookup a typed number nobody has opened, cancelled.
void cancelSalesLookup()
{
    // The form asks for the lookup while handling the typed text, so the window must be given time
    // to appear before it is searched for.
    testing_support::settle();
    QWidget* lookup = nullptr;
    // The title is compared letter for letter, so its spelling here has to match the window's.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QLatin1String("Select a Sales Representive for the Customer..."))
            lookup = w;
    ASSERT_TRUE(lookup) << "a number nobody has opens the lookup";
    QTest::mouseClick(lookup->findChild<QPushButton*>("Close"), Qt::LeftButton);
    // Lets the form that waits on the lookup go on, so callers can check the field and the focus
    // straight away.
    testing_support::settle();
}
} // namespace

TEST(CustomerRules, numberNameCreditAndMasking)
{
    using namespace tables::customers;
    // The number is ten characters long: a prefix and the record number padded with zeros. A last
    // name gives one letter and nine digits, a company alone gives two letters and eight digits.
    // Leading blanks are skipped, the prefix is in capitals, and with neither name there is no
    // number.
    struct NumberCase {
        const char *last, *company;
        int record;
        const char* number;
    } numbers[] = {{"smith", "", 7, "S000000007"},
                   {"", "acme", 7, "AC00000007"},
                   {"  o'neil", "Acme", 123, "O000000123"},
                   {"", "", 7, ""}};
    for (const auto& c : numbers)
        EXPECT_EQ(customerNumber(c.last, c.company, c.record), c.number) << c.last << "/" << c.company;

    // The comma appears only between two names, and a blank name counts as none: with nothing left
    // the result is empty, not an empty text.
    EXPECT_EQ(displayName("Smith ", "Ann"), "Smith, Ann");
    EXPECT_EQ(displayName("", "Ann"), "Ann");
    EXPECT_EQ(displayName("Smith", ""), "Smith");
    EXPECT_FALSE(displayName(" ", ""));

    // The credit left is the limit minus the balance, so 500 and 200 leave 300, and it may go
    // negative: 100 and 250 leave -150. A balance in the customer's favour adds nothing, as 500
    // and -50 leave 500. When the limit was 0 as the form opened, the balance is ignored and a new
    // limit of 500 is available in full.
    struct CreditCase {
        double opened, limit, balance, left;
    } credits[] = {{500, 500, 200, 300}, {300, 300, 200, 100}, {300, 500, 200, 300}, {500, 500, -50, 500},
                   {0, 0, 200, 0},       {0, 500, 200, 500},   {100, 100, 250, -150}, {500, 0, 200, -200}};
    for (const auto& c : credits)
        EXPECT_DOUBLE_EQ(formCreditLeft(c.opened, c.limit, c.balance), c.left)
            << c.opened << " " << c.limit << " " << c.balance;

    // The last four characters stay readable, so 16 digits give 12 stars and a text of three is
    // left as it is.
    EXPECT_EQ(masked("4111111111111111"), "************1111");
    EXPECT_EQ(masked("123"), "123");
    // The last name carries a trailing blank, which must not stop it from being recognised.
    for (const char* k : {"Cash", "COD", "Money Order "})
        EXPECT_TRUE(kindKeepsNoDetails(k)) << k;
    EXPECT_FALSE(kindKeepsNoDetails("Visa"));

    // List and lookup take their headings from different rules: for HST the list says PROV and the
    // lookup ST, while GST/PST gives PROV in the lookup. Merging the two functions would break one
    // of them.
    EXPECT_EQ(listStateHeading("Canadian (HST)"), "PROV");
    EXPECT_EQ(lookupStateHeading("Canadian (HST)"), "ST");
    EXPECT_EQ(lookupStateHeading("Canadian (GST/PST)"), "PROV");
    EXPECT_EQ(listStateHeading("United States (TAX)"), "ST");

    // Row colours: a cent makes the row red, half a cent leaves it plain; the
    // balance field keeps its colour for a figure between 0 and a cent.
    EXPECT_EQ(rowColours(true, 0.01).text, QColor(255, 0, 0));
    EXPECT_FALSE(rowColours(true, 0.005).text.isValid());
    EXPECT_EQ(rowColours(true, -0.01).text, QColor(0, 0, 255));
    // The first argument switches colouring on; with it off even 50 owing leaves the row plain.
    EXPECT_FALSE(rowColours(false, 50).text.isValid());
    // An empty result means the field keeps the colour it has, which differs from black, the
    // explicit answer for 0. A full cent reddens a row but does not yet change the field.
    EXPECT_FALSE(balanceColour(0.01));
    EXPECT_FALSE(balanceColour(0.005));
    EXPECT_EQ(balanceColour(0), QColor(0, 0, 0));
    EXPECT_EQ(balanceColour(0.02), QColor(255, 0, 0));
}

TEST(CustomerList, addChangeDeleteAsAnOperatorDoes)
{
    Program p;
    // The total is compared with this starting value throughout, so the test does not depend on
    // what the seed put there.
    const std::int32_t before = p.count();
    ASSERT_GE(before, 0) << "running totals record 19 is seeded";
    lists::ListFrame* list = p.open("Brw:Customer");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Customers...");
    // The list has no rows yet, so there is no record to change.
    EXPECT_FALSE(list->button("Change")->isEnabled());
    EXPECT_FALSE(list->button("Finance")->isEnabled()) << "its window is not there yet";

    // A new customer: number from the last name and record number, display name, defaults.
    QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
    tables::CustomerForm* form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Add a New Customer...");
    EXPECT_EQ(form->findChild<QComboBox*>("DisplayPaymentTerms")->currentText(), "Cash");
    EXPECT_EQ(form->findChild<QComboBox*>("DefaultPriceLabel")->currentText(), "NONE");
    // Insert has already reserved the record number in the list's context, and the expected
    // customer number is built from it. Record 7, for example, would give S000000007.
    const int record = static_cast<data::Context&>(list->context()).CUS.RECORDNO;
    type(form, "LName", "smith");
    type(form, "FName", "Ann");
    EXPECT_EQ(form->entry("CustomerNo")->text(), QStringLiteral("S%1").arg(record, 9, 10, QChar('0')));
    const QString number = form->entry("CustomerNo")->text();
    type(form, "LName", "Smithers");
    EXPECT_EQ(form->entry("CustomerNo")->text(), number) << "the number is made once";
    // The two postal codes differ so that a bar code made from the billing one would show. The
    // digits 1 to 9 add up to 45, and the final 5 brings the sum to 50, a multiple of ten.
    type(form, "SZipCode", "12345-6789");
    type(form, "ZipCode", "90210");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    auto saved = p.stored(number.toLatin1().constData());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Customer_.qstr(), "Smithers, Ann");
    EXPECT_EQ(saved->SUpscsValue.qstr(), "1234567895") << "the bar code is the ship-to postal code's";
    EXPECT_DOUBLE_EQ(saved->CurrencyRate, 1.0);
    EXPECT_EQ(p.count(), before + 1);
    EXPECT_EQ(currentNo(list), number);
    EXPECT_TRUE(list->findChild<QLabel*>("Totals")->text().endsWith(QString::number(before + 1)));

    // A second customer by company, with an invoice kept after its deletion.
    p.customer([](data::Customer& c) {
        // Stored directly and not through the form, so the running total is not raised. It is
        // still before + 1 after the refused insert below, and deleting this customer brings it
        // down to before although one customer remains.
        c.CustomerNo = "AC00000099";
        c.Company = "Acme";
        c.Customer_ = "Acme";
        c.LName = "Acme";
    });
    {
        data::Context ctx(p.tw.world());
        ctx.Access.Invoice.open();
        // The buffer is cleared before primeAutoInc reserves the invoice number; clearing it
        // afterwards would wipe the number out.
        data::Invoice::table().clear(ctx.INV);
        ASSERT_EQ(ctx.Access.Invoice.primeAutoInc(), files::Level::Benign);
        ctx.INV.CustomerNo = "AC00000099";
        ASSERT_EQ(ctx.Access.Invoice.insert(), files::Level::Benign);
    }
    // The row was written outside the list, which has to read again to show it.
    list->list()->refresh();

    // A number taken already is refused; the form stays open.
    QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
    form = openForm();
    ASSERT_TRUE(form);
    // Typed before the last name: a number that is already there is kept, so the name does not
    // replace the duplicate under test.
    type(form, "CustomerNo", "AC00000099");
    type(form, "LName", "Other");
    // Empties the record of messages, so the last one checked below comes from this Ok.
    p.person.shown.clear();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    ASSERT_FALSE(p.person.shown.empty());
    EXPECT_EQ(p.person.shown.back().caption, "Duplicate Key Error");
    // The same pointer shows that the refused save kept this form and did not open another.
    ASSERT_EQ(openForm(), form);
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.count(), before + 1);

    // Change: the number stays after a rename; a cleared number is made again.
    list->list()->setCurrentRow(column(list, 0).indexOf(number));
    QTest::mouseClick(list->button("Change"), Qt::LeftButton);
    form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Change Customers Information...");
    // Clearing the field makes the number again from the last name, now Smithers, and the same
    // record number. That gives the text it had before, so the save below still goes to the old
    // key.
    type(form, "CustomerNo", "");
    EXPECT_EQ(form->entry("CustomerNo")->text(), QStringLiteral("S%1").arg(record, 9, 10, QChar('0')));
    type(form, "Company", "Widgets Ltd");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.stored(number.toLatin1().constData())->Company.qstr(), "Widgets Ltd");

    // Delete asks; No keeps it, Yes removes it, its invoices stay and the count follows.
    list->list()->setCurrentRow(column(list, 0).indexOf("AC00000099"));
    // Queued before the click, because the question is asked while the delete is being handled.
    p.person.answers = {errors::No};
    QTest::mouseClick(list->button("Delete"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(p.stored("AC00000099"));
    p.person.answers = {errors::Yes};
    QTest::mouseClick(list->button("Delete"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(p.stored("AC00000099"));
    EXPECT_EQ(p.count(), before) << "the delete takes one off the count, which is never counted again";
    {
        data::Context ctx(p.tw.world());
        ctx.Access.Invoice.open();
        EXPECT_EQ(ctx.Access.Invoice.records(), 1) << "a deleted customer's invoices stay";
    }
    EXPECT_EQ(column(list, 0), QStringList{number});
    list->close();
    settle();
    // Closing the list also empties the global customer number, so no later window starts on a
    // customer that is no longer chosen.
    EXPECT_EQ(data::GLO().CustomerNo.qstr(), "");
}

TEST(CustomerList, tabsLocatorHeadingsAndGlobals)
{
    Program p;
    p.setUp([](data::SetUp& s) {
        // HST gives the headings in this test their PROV, and the second setting turns the row
        // colours on.
        s.DisplayTaxType = "Canadian (HST)";
        s.REDLINECUSTOMER = 1;
    });
    // Stored out of order, with balances at the edges of the colour rules: a cent owing gives a
    // red row, half a cent a plain one, and two cents in credit turn the balance field blue. The
    // blank county, address and site each have a check of their own further down.
    struct Row {
        const char *no, *last, *county, *email, *site, *company, *state;
        double balance;
    } rows[] = {{"B000000001", "Brown", "Kent", "b@x.org", "", "Zed", "ON", 0.01},
                {"A000000002", "Adams", "", "", "www.adams.example", "Mid", "QC", 0.005},
                {"C000000003", "Cole", "Essex", "", "", "Alpha", "AB", -0.02}};
    for (const Row& r : rows)
        p.customer([&](data::Customer& c) {
            c.CustomerNo = r.no;
            c.LName = r.last;
            c.Customer_ = r.last;
            c.County = r.county;
            c.EmailAddress = r.email;
            c.WebSiteAddress = r.site;
            c.Balance = r.balance;
            c.Company = r.company;
            c.State = r.state;
        });
    lists::ListFrame* list = p.open("Brw:Customer");
    ASSERT_TRUE(list);
    auto* tabs = list->findChild<QTabBar*>();
    ASSERT_EQ(tabs->count(), 9);
    EXPECT_EQ(tabs->tabText(5), "&City and Prov");
    EXPECT_EQ(list->list()->model()->headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), "PROV");
    QHeaderView* header = list->list()->table()->horizontalHeader();

    // Tabs 0 and 1 give the same order, since names and numbers sort alike here, so the first
    // column is what tells them apart. On the county tab Essex comes before Kent, which puts C
    // first.
    struct TabCase {
        int tab;
        QStringList order; // customer numbers in list order
        int firstColumn;   // the model column shown first
    } cases[] = {
        {0, {"A000000002", "B000000001", "C000000003"}, 0},
        {1, {"A000000002", "B000000001", "C000000003"}, 1},
        {4, {"C000000003", "B000000001"}, 8}, // the county tab leaves out a blank county
    };
    for (const TabCase& c : cases) {
        tabs->setCurrentIndex(c.tab);
        settle();
        EXPECT_EQ(column(list, 0), c.order) << c.tab;
        // logicalIndex(0) answers which model column stands leftmost after a tab has rearranged
        // the header.
        EXPECT_EQ(header->logicalIndex(0), c.firstColumn) << c.tab;
        EXPECT_FALSE(header->isSectionHidden(c.firstColumn));
    }
    EXPECT_TRUE(header->isSectionHidden(10)) << "Inventory Present is in no tab's layout";
    // A query narrows the tab; it does not lift the tab's own condition.
    ASSERT_TRUE(list->applyQuery("UPPER(CUS:Company)<>'ZED'"));
    settle();
    EXPECT_EQ(column(list, 0), QStringList{"C000000003"});
    // An empty query takes the filter off again and leaves the tab's own condition in force.
    ASSERT_TRUE(list->applyQuery(QString()));
    settle();
    EXPECT_EQ(column(list, 0), (QStringList{"C000000003", "B000000001"}));
    ASSERT_EQ(currentNo(list), "C000000003");
    // Kept for later: the next customer owes exactly a cent, which must leave this blue as it is.
    const QString blue = list->findChild<QLabel*>("BALANCE")->styleSheet();
    EXPECT_TRUE(blue.contains("#0000ff")) << blue.toStdString();

    // Locator on the name tab; selection fills the globals and the buttons follow.
    tabs->setCurrentIndex(1);
    settle();
    list->list()->table()->setFocus();
    // The keys go to the table itself, and its locator moves to the first last name that starts
    // with them, whatever their case.
    QTest::keyClicks(list->list()->table(), "br");
    EXPECT_EQ(currentNo(list), "B000000001");
    EXPECT_EQ(data::GLO().CustomerNo.qstr(), "B000000001");
    EXPECT_EQ(data::GLO().CustomerEmailAddress.qstr(), "b@x.org");
    EXPECT_FALSE(list->button("Website")->isEnabled());
    EXPECT_EQ(list->findChild<QLabel*>("BALANCE")->styleSheet(), blue) << "a cent leaves the field's colour";
    const auto* model = list->list()->model();
    // The same cent that leaves the field alone does colour the row, as the two follow different
    // rules.
    EXPECT_EQ(model->data(model->index(list->list()->currentRow(), 0), Qt::ForegroundRole).value<QColor>(),
              QColor(255, 0, 0));

    list->list()->setCurrentRow(0);
    EXPECT_EQ(currentNo(list), "A000000002");
    // The blank address must overwrite the one of the customer chosen before, or mail would go to
    // the wrong person.
    EXPECT_EQ(data::GLO().CustomerEmailAddress.qstr(), "");
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::ForegroundRole).value<QColor>().isValid());
    ASSERT_TRUE(list->button("Website")->isEnabled());

    // The web site opens only as a web address.
    struct Recorder : shell::Desktop {
        std::vector<QUrl> urls;
        bool openUrl(const QUrl& u) override
        {
            urls.push_back(u);
            return true;
        }
        bool startDetached(const QString&, const QStringList&) override { return false; }
    } desktop;
    shell::setDesktop(&desktop);
    QTest::mouseClick(list->button("Website"), Qt::LeftButton);
    // Taken out again right after the click, because the recorder is a local object and must not
    // be used once the test has ended.
    shell::setDesktop(nullptr);
    ASSERT_EQ(desktop.urls.size(), 1u);
    EXPECT_EQ(desktop.urls[0].toString(), "https://www.adams.example");

    // A header sort by the state column keeps the tax system's heading.
    tabs->setCurrentIndex(2);
    settle();
    // This tab sorts by company: Alpha, Mid, Zed. The states run AB, ON, QC in the order C, B, A,
    // so the click on the header has a visible effect.
    EXPECT_EQ(column(list, 0), (QStringList{"C000000003", "A000000002", "B000000001"}));
    // The middle of the section is clicked, since a press near its edge would start a resize
    // instead of a sort.
    const QPoint at(header->sectionViewportPosition(6) + header->sectionSize(6) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    settle();
    EXPECT_EQ(column(list, 0), (QStringList{"C000000003", "B000000001", "A000000002"}));
    // Only the start is compared, as the sorted column's heading may have more text after it. On
    // the next tab the plain heading must be back.
    EXPECT_TRUE(header->model()->headerData(6, Qt::Horizontal).toString().startsWith("PROV"));
    tabs->setCurrentIndex(3);
    settle();
    EXPECT_EQ(header->model()->headerData(6, Qt::Horizontal).toString(), "PROV");

    // The tab is kept for the next open.
    tabs->setCurrentIndex(8);
    list->close();
    settle();
    list = p.open("Brw:Customer");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->findChild<QTabBar*>()->currentIndex(), 8);
    list->close();
    settle();
}

// With red-lining, a row owing (red) or in credit (blue) keeps the list's cyan
// highlight when selected; a plain row takes the desktop's.
TEST(CustomerList, colouredRowsKeepTheCyanHighlight)
{
    Program p;
    p.setUp([](data::SetUp& s) { s.REDLINECUSTOMER = 1; });
    // One customer owing, one in credit and one at zero, so both colours and the plain case are
    // covered.
    const struct {
        const char* no;
        double balance;
        bool cyan;
    } cases[] = {{"A000000001", 5, true}, {"B000000002", -5, true}, {"C000000003", 0, false}};
    for (const auto& c : cases)
        p.customer([&](data::Customer& r) {
            r.CustomerNo = c.no;
            r.LName = c.no;
            r.Customer_ = c.no;
            r.Balance = c.balance;
        });
    lists::ListFrame* list = p.open("Brw:Customer");
    ASSERT_TRUE(list);
    QTableView* view = list->list()->table();
    // Gives the view enough room to paint the rows, since the test looks at their pixels.
    view->resize(600, 300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no);
        const int row = int(column(list, 0).indexOf(c.no));
        ASSERT_GE(row, 0);
        list->list()->setCurrentRow(row);
        settle();
        // visualRect is in viewport coordinates, so the picture has to be taken of the viewport
        // and not of the whole table with its header.
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        const QImage shot = view->viewport()->grab().toImage();
        // Near cyan: the style blends the cell's edge a little.
        const QColor px(shot.pixel(cell.right() - 3, cell.center().y()));
        // Compared with c.cyan and not just asserted, so the plain row must fail the colour test
        // for the case to pass.
        EXPECT_EQ(px.red() < 0x30 && px.green() > 0xF0 && px.blue() > 0xF0, c.cyan) << px.name().toStdString();
    }
}

TEST(CustomerLookup, selectAnswersTheCaller)
{
    Program p;
    for (const char* no : {"B000000001", "A000000002"})
        p.customer([&](data::Customer& c) {
            c.CustomerNo = no;
            c.LName = no;
            c.Customer_ = no;
        });
    // The role decides the caption. An unknown role gets a general caption, and that case is
    // closed without a choice to cover the cancelled answer.
    struct Case {
        const char* role;
        const char* caption;
        bool choose;
    } cases[] = {{"Invoice", "Select a Customer for the Invoice...", true},
                 {"PurchaseOrder", "Select a Customer for the Purchase Order...", true},
                 {"Nonsense", "Select Customer for Invoice...", false}};
    for (const Case& c : cases) {
        data::Context caller(p.tw.world());
        // The role travels in a global and the request in the caller's context, and both must be
        // set before the call.
        data::GLO().SelectString = c.role;
        caller.GlobalRequest = platform::SelectRecord;
        int answer = 0;
        // The lambda takes its data as parameters and captures nothing. Its closure is gone after
        // this statement while the coroutine still waits for the lookup, so captures would dangle;
        // ctx and out refer to locals that outlive the lookup.
        [](data::Context& ctx, int& out) -> runtime::Task {
            out = co_await runtime::call("Brw:GetCustomer", ctx);
        }(caller, answer);
        settle();
        lists::ListFrame* lookup = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<lists::ListFrame*>(w); f && f->isVisible())
                lookup = f;
        ASSERT_TRUE(lookup) << c.role;
        EXPECT_EQ(lookup->windowTitle(), c.caption);
        // A role left behind would give the next lookup the wrong caption.
        EXPECT_EQ(data::GLO().SelectString.qstr(), "") << "the role is taken once";
        EXPECT_EQ(lookup->list()->model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "ST");
        // Sorted by number, row 1 is B000000001, although it was stored first.
        lookup->list()->setCurrentRow(1);
        if (std::string_view(c.role) == "Invoice") {
            // The postal-code tab searches once its field is completed.
            p.setZips();
            lookup->findChild<QTabBar*>()->setCurrentIndex(6);
            settle();
            auto* locator = lookup->list()->locator();
            locator->setFocus();
            // Starts on K1A, so that a move to K2B can be seen. The lower-case k2 must find it,
            // but not before Return.
            lookup->list()->setCurrentRow(0);
            QTest::keyClicks(locator, "k2");
            EXPECT_EQ(currentNo(lookup), "A000000002") << "not moved while typing";
            QTest::keyClick(locator, Qt::Key_Return);
            EXPECT_EQ(currentNo(lookup), "B000000001");
            // Goes back to the first tab and chooses B again, so this case ends on the same row as
            // the others.
            lookup->findChild<QTabBar*>()->setCurrentIndex(0);
            settle();
            lookup->list()->setCurrentRow(1);
        }
        QTest::mouseClick(lookup->button(c.choose ? "Select" : "Close"), Qt::LeftButton);
        settle();
        EXPECT_EQ(answer, c.choose ? platform::RequestCompleted : platform::RequestCancelled) << c.role;
        if (c.choose) {
            // The chosen record arrives in the caller's own buffer, next to the answer code.
            EXPECT_EQ(caller.CUS.CustomerNo.qstr(), "B000000001");
        }
    }
}

TEST(CustomerForm, fieldRulesAsTheOperatorTypes)
{
    Program p;
    // The form compares a customer's currency symbol with this one to decide whether an exchange
    // rate is needed.
    p.setUp([](data::SetUp& s) { s.CURRENCYSYMBOL = "$"; });
    {
        data::Context ctx(p.tw.world());
        // S1 is the one sales number that exists; the checks below contrast it with NOBODY.
        ctx.Access.Salesman.open();
        data::Salesman::table().clear(ctx.SAL);
        ASSERT_EQ(ctx.Access.Salesman.primeAutoInc(), files::Level::Benign);
        ctx.SAL.SalesNo = "S1";
        ctx.SAL.SALESMAN = "Sam Sales";
        ASSERT_EQ(ctx.Access.Salesman.insert(), files::Level::Benign);
    }
    p.customer([](data::Customer& c) {
        // Has a value in each of the fields that view mode masks, and a limit of 0 for the credit
        // case.
        c.CustomerNo = "S000000001";
        c.LName = "Smith";
        c.Balance = 200;
        c.CreditLimit = 0;
        c.DisplayPaymentTerms = "Visa";
        c.CreditCardNo = "4111111111111111";
        c.CreditCardDate = "12/27";
        c.BankAccountNo = "99887766";
        c.VinNo = 123;
        c.DisplayCurrencySymbolOther = "O - Other";
        c.CurrencySymbol = "Kr";
        c.CurrencyRate = 7.5;
    });
    p.customer([](data::Customer& c) {
        c.CustomerNo = "J000000002";
        c.LName = "Jones";
        c.Balance = 200;
        c.CreditLimit = 300;
    });
    lists::ListFrame* list = p.open("Brw:Customer");
    ASSERT_TRUE(list);
    auto openOn = [&](const char* no, int request) -> tables::CustomerForm* {
        list->list()->setCurrentRow(column(list, 0).indexOf(no));
        if (request == platform::ChangeRecord)
            QTest::mouseClick(list->button("Change"), Qt::LeftButton);
        else {
            // View has no button used here, so the form is called directly. It works on the list's
            // buffer, which must therefore hold the highlighted record before the call.
            data::Customer::table().copy(list->context().CUS, *list->list()->current());
            list->context().GlobalRequest = request;
            [](data::Context& ctx) -> runtime::Task { co_await runtime::call("Upd:Customer", ctx); }(list->context());
        }
        return openForm();
    };

    // Opened without a limit, a new limit is all available; opened with one,
    // the credit left follows the balance.
    struct CreditCase {
        const char* no;
        const char* limit;
        const char* left;
    } credits[] = {{"S000000001", "500", "500.00"}, {"J000000002", "500", "300.00"}};
    for (const CreditCase& c : credits) {
        tables::CustomerForm* form = openOn(c.no, platform::ChangeRecord);
        ASSERT_TRUE(form);
        if (std::string_view(c.no) == "J000000002") {
            EXPECT_EQ(form->entry("CreditLeft")->text(), "100.00");
        }
        type(form, "CreditLimit", c.limit);
        EXPECT_EQ(form->entry("CreditLeft")->text(), c.left) << c.no;
        // Cancelled so that the stored limits stay as they were; S must still have a limit of 0.
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        settle();
    }

    // Card data: in full while changing, masked in view mode; COD erases it.
    tables::CustomerForm* form = openOn("S000000001", platform::ChangeRecord);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->entry("CreditCardNo")->text(), "4111111111111111");
    EXPECT_EQ(form->entry("CurrencySymbol")->text(), "Kr") << "a symbol of its own is kept";
    EXPECT_FALSE(form->entry("CurrencyRate")->isHidden());
    // The symbol is taken from the choice and equals the company's, which hides the rate. Going
    // back to Other empties the symbol for the operator to type one.
    type(form, "DisplayCurrencySymbolOther", "$ - Dollar");
    EXPECT_EQ(form->entry("CurrencySymbol")->text(), "$");
    EXPECT_TRUE(form->entry("CurrencyRate")->isHidden()) << "the company's own currency has rate 1";
    type(form, "DisplayCurrencySymbolOther", "O - Other");
    EXPECT_EQ(form->entry("CurrencySymbol")->text(), "");
    // COD is a kind that keeps no details, so the card number is emptied as well as hidden.
    type(form, "DisplayPaymentTerms", "COD");
    EXPECT_EQ(form->entry("CreditCardNo")->text(), "");
    EXPECT_TRUE(form->entry("CreditCardNo")->isHidden());
    // A sales number nobody has opens the lookup; cancelled, the number stays
    // on a customer already saved, the cursor back in it.
    type(form, "SalesNo", "NOBODY");
    cancelSalesLookup();
    EXPECT_EQ(form->entry("SalesNo")->text(), "NOBODY");
    EXPECT_EQ(QApplication::focusWidget(), form->entry("SalesNo"));
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.stored("S000000001")->CreditCardNo.qstr(), "4111111111111111") << "cancel keeps what was stored";

    form = openOn("S000000001", platform::ViewRecord);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "View Record");
    // Four characters stay readable: 12/27 has five, so just its first is starred. VinNo 123 is
    // starred in full, although masked would leave a text of three alone.
    EXPECT_EQ(form->entry("CreditCardNo")->text(), "************1111");
    EXPECT_EQ(form->entry("BankAccountNo")->text(), "****7766");
    EXPECT_EQ(form->entry("VinNo")->text(), "***");
    EXPECT_EQ(form->entry("CreditCardDate")->text(), "*2/27");
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();

    // The history key puts back the last saved customer's fields, but never its card data.
    form = openOn("S000000001", platform::ChangeRecord);
    ASSERT_TRUE(form);
    // Saved without an edit, which makes Smith the last saved customer for the recall below.
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
    form = openForm();
    ASSERT_TRUE(form);
    // A new customer starts on Cash, which keeps no card details, so a card type is chosen to
    // bring the card field into play.
    type(form, "DisplayPaymentTerms", "Visa");
    // A double-click on a field asks for the recall of that one field.
    QTest::mouseDClick(form->entry("LName"), Qt::LeftButton);
    EXPECT_EQ(form->entry("LName")->text(), "Smith");
    QTest::mouseDClick(form->entry("CreditCardNo"), Qt::LeftButton);
    EXPECT_EQ(form->entry("CreditCardNo")->text(), "");
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();

    // A new customer: nothing to number it by is refused; the first tax number ticks the exemption once.
    QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
    form = openForm();
    ASSERT_TRUE(form);
    p.person.shown.clear();
    // A first name alone makes no customer number, so the save has nothing to store the record
    // under.
    type(form, "FName", "Ann");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].text, "Please enter a Customer before trying to save!");
    EXPECT_EQ(p.person.shown[0].caption, "Pardon me...");
    ASSERT_EQ(openForm(), form);
    auto* noPst = form->findChild<QCheckBox*>("NoPSTTax");
    type(form, "TaxNumber", "T-1");
    EXPECT_TRUE(noPst->isChecked());
    // The operator takes the tick off again, and a changed tax number must respect that.
    click(noPst);
    type(form, "TaxNumber", "T-2");
    EXPECT_FALSE(noPst->isChecked()) << "ticked once only";
    // A typed sales number that exists fills in its name; one nobody has is taken back.
    type(form, "SalesNo", "NOBODY");
    // The same cancelled lookup as above, but this customer is not saved yet and has no earlier
    // number to fall back on, so the field is emptied.
    cancelSalesLookup();
    EXPECT_EQ(form->entry("SalesNo")->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), form->entry("SalesNo")) << "the cursor returns to it";
    type(form, "SalesNo", "S1");
    EXPECT_TRUE(form->findChild<QPushButton*>("SALESBUTTON")->isEnabled());
    // There is no last name, so the number starts with two letters of the company.
    type(form, "Company", "acme");
    const QString number = form->entry("CustomerNo")->text();
    EXPECT_TRUE(number.startsWith("AC")) << number.toStdString();
    // Copy the billing address; a blank ship-to code gives no bar code.
    type(form, "ZipCode", "K1A 0B1");
    QTest::mouseClick(form->findChild<QPushButton*>("COPYADDRESSBUTTON"), Qt::LeftButton);
    // The copied name is the display name, which is just Ann when the last name is blank.
    EXPECT_EQ(form->entry("SName")->text(), "Ann");
    EXPECT_EQ(form->entry("SZipCode")->text(), "K1A 0B1");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    auto saved = p.stored(number.toLatin1().constData());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Customer_.qstr(), "Ann");
    // The letters of K1A 0B1 are skipped, which leaves 1, 0 and 1. They add up to 2, and the check
    // digit 8 brings the sum to 10.
    EXPECT_EQ(saved->SUpscsValue.qstr(), "1018");
    EXPECT_EQ(saved->SalesNo.qstr(), "S1");
    // Only the sales number was typed; the name was filled in from the stored salesman.
    EXPECT_EQ(saved->Salesman.qstr(), "Sam Sales");
    EXPECT_EQ(saved->Date, p.tw.world().today());
    list->close();
    settle();
}

// A filter the database refuses (too many terms for it) is reported once, and
// the list keeps the rows and the filter it had.
TEST(CustomerList, aRefusedFilterIsReportedAndTheRowsStay)
{
    Program p;
    for (const char* name : {"Brown", "Adams", "Cole"})
        p.customer([&](data::Customer& c) {
            // The first letter makes the key, so Brown is stored as B000000001.
            c.CustomerNo = std::string(1, name[0]) + "000000001";
            c.LName = name;
        });
    lists::ListFrame* list = p.open("Brw:Customer");
    ASSERT_TRUE(list);
    settle();
    // Sets a filter that hides a row, so that a return to no filter could be told from a return to
    // this one.
    ASSERT_TRUE(list->applyQuery("UPPER(CUS:LName) <> 'BROWN'"));
    settle();
    const QStringList before = column(list, 0);
    ASSERT_EQ(before, (QStringList{"A000000001", "C000000001"}));

    QStringList terms;
    // SQLite limits how deep an expression may nest, by default to 1000 levels, and a chain of
    // ANDs nests one level deeper with each term. The terms hold for the three names, so the size
    // alone causes the refusal.
    for (int i = 0; i < 1000; ++i)
        terms << QStringLiteral("UPPER(CUS:LName) <> 'X%1'").arg(i);
    // Messages are counted from here, which proves that the refusal is shown exactly once.
    const std::size_t shown = p.person.shown.size();
    EXPECT_FALSE(list->applyQuery(terms.join(" AND ")));
    settle();
    ASSERT_EQ(p.person.shown.size(), shown + 1);
    EXPECT_TRUE(p.person.shown.back().text.startsWith("Customer: Expression tree is too large"))
        << p.person.shown.back().text.toStdString();
    EXPECT_EQ(column(list, 0), before);

    // Still the earlier filter: moving reads it without a word.
    QTest::keyClick(list->list()->table(), Qt::Key_End);
    QTest::keyClick(list->list()->table(), Qt::Key_Home);
    settle();
    EXPECT_EQ(column(list, 0), before);
    EXPECT_EQ(p.person.shown.size(), shown + 1);
    list->close();
    settle();
}

TEST(CustomerList, missingRightsDisableTheirButtons)
{
    Program p;
    p.customer([](data::Customer& c) {
        c.CustomerNo = "S000000001";
        c.LName = "Smith";
        c.EmailAddress = "s@x.org";
    });
    files::Connection conn(p.tw.world());
    const accesskit::Handle boss = accesskit::ds_LoginText(conn, "", "");
    int clerk = 0;
    // A failed assertion inside the helper would return from the helper alone; the wrapper ends
    // this test as well.
    ASSERT_NO_FATAL_FAILURE(p.bossAndClerk(conn, boss, clerk));
    // The masks come in contrasts: Query is on with 0x80 and off without it, and Select likewise
    // with 0x10. The Insert and Change rows show a button going off when its right is absent from
    // the mask.
    struct Case {
        const char* window;
        std::uint32_t mask;
        const char* button;
        bool enabled;
    } cases[] = {
        {"Brw:Customer", 0x1 | 0x4 | 0x8, "Insert", false}, {"Brw:Customer", 0x1 | 0x2, "Change", false},
        {"Brw:Customer", 0x1 | 0x80, "Query", true},        {"Brw:Customer", 0x1 | 0x2, "Query", false},
        {"Brw:GetCustomer", 0x1 | 0x2, "Select", false},    {"Brw:GetCustomer", 0x1 | 0x10, "Select", true},
    };
    for (const Case& c : cases) {
        // The rights are replaced before the clerk logs in, so a round tests one mask with a
        // session of its own.
        ASSERT_EQ(accesskit::ds_SetAccessEx(conn, boss, c.window, clerk, c.mask), accesskit::ChangeResult::Done);
        const accesskit::Handle h = accesskit::ds_LoginText(conn, "clerk", "secret-clerk");
        ASSERT_NE(h, 0);
        // Puts the clerk's session in the global, so the window opens under that login.
        data::GLO().AppNumBuffer.APPNUM = h;
        data::Context ctx(p.tw.world());
        if (std::string_view(c.window) == "Brw:GetCustomer")
            ctx.GlobalRequest = platform::SelectRecord;
        // Context and name go in as parameters, since the coroutine outlives the lambda. ctx lasts
        // until the end of the round, and the list is closed before that.
        [](data::Context& ctx, const char* name) -> runtime::Task { co_await runtime::call(name, ctx); }(ctx, c.window);
        settle();
        lists::ListFrame* list = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<lists::ListFrame*>(w); f && f->isVisible())
                list = f;
        ASSERT_TRUE(list) << c.window;
        ASSERT_TRUE(list->button(c.button)) << c.button;
        EXPECT_EQ(list->button(c.button)->isEnabled(), c.enabled) << c.window << " " << c.button << " " << c.mask;
        list->close();
        settle();
        // After the window has closed, so the session ends with no list still open under it.
        accesskit::ds_Logout(h);
    }
}

namespace {
QString seenCustomer;
int seenStartUp = -1;
} // namespace

// Without a word processor Mail Merge is greyed, and says why.
TEST(CustomerList, mailMergeWithoutAWordProcessorSaysWhy)
{
    Program p;
    ASSERT_NO_FATAL_FAILURE(p.setRep([](data::SetRep& r) { r.MAILMERGEPROGRAMPATH = ""; }));
    p.customer([](data::Customer& c) {
        c.CustomerNo = "A000000001";
        c.LName = "Ames";
    });
    lists::ListFrame* list = p.open("Brw:Customer");
    ASSERT_TRUE(list);
    // A customer is highlighted, so the button cannot be grey merely for want of a row.
    list->list()->setCurrentRow(0);
    settle();
    QPushButton* merge = list->button("MailMerge");
    EXPECT_FALSE(merge->isEnabled());
    EXPECT_TRUE(merge->toolTip().contains("needs a word processor")) << merge->toolTip().toStdString();
    EXPECT_EQ(merge->statusTip(), merge->toolTip());
    list->close();
    settle();
}

TEST(CustomerList, laterWindowsStartByNameOnTheHighlightedCustomer)
{
    Program p;
    ASSERT_NO_FATAL_FAILURE(p.setRep([](data::SetRep& r) { r.MAILMERGEPROGRAMPATH = "/usr/bin/true"; }));
    for (const char* no : {"A000000001", "B000000002"})
        p.customer([&](data::Customer& c) {
            c.CustomerNo = no;
            c.LName = no;
        });
    // Runs in place of the window and notes what it would have started with: the customer in the
    // context handed over and the StartUp global.
    auto record = [](platform::ThreadContext& base) {
        seenCustomer = data::dataContext(base).CUS.CustomerNo.qstr();
        seenStartUp = data::GLO().StartUp;
    };
    lists::ListFrame* list = p.open("Brw:Customer");
    ASSERT_TRUE(list);
    // Recording stand-ins take the windows' names.
    p.standIn("Brw:CustomerFinanceHistory", record);
    p.standIn("Brw:GetCustomerPrintBillingLabelInventoryEnvelope", record);
    // The names are taken before this change of row, because a button stays grey while no window
    // has its name. Row 1 differs from the first row, so a window that started on the wrong
    // customer would be noticed.
    list->list()->setCurrentRow(1);
    ASSERT_TRUE(list->button("Finance")->isEnabled());
    QTest::mouseClick(list->button("Finance"), Qt::LeftButton);
    settle();
    EXPECT_EQ(seenCustomer, "B000000002");
    ASSERT_TRUE(list->button("MailMerge")->isEnabled());
    EXPECT_FALSE(list->button("MailMerge")->toolTip().contains("word processor"));
    QTest::mouseClick(list->button("MailMerge"), Qt::LeftButton);
    settle();
    EXPECT_EQ(seenStartUp, 44);
    EXPECT_FALSE(list->button("Inventory")->isEnabled()) << "the item history is not there yet";
    list->close();
    settle();
}

TEST(CustomerForm, aChangeRefusedInsideTheCascadeSavesOnTheCorrectedOk)
{
    Program p;
    p.customer([](data::Customer& c) {
        c.CustomerNo = "AC00000099";
        c.Company = "Acme";
        c.Customer_ = "Acme";
        c.LName = "Acme";
    });
    data::Context db(p.tw.world());
    // The invoice makes the rename reach a second file: a new customer number has to be written to
    // it too.
    db.Access.Invoice.open();
    data::Invoice::table().clear(db.INV);
    ASSERT_EQ(db.Access.Invoice.primeAutoInc(), files::Level::Benign);
    db.INV.CustomerNo = "AC00000099";
    ASSERT_EQ(db.Access.Invoice.insert(), files::Level::Benign);
    // The renamed customer's invoice cannot be written for now.
    ASSERT_EQ(db.connection().exec(files::Store::Data, "CREATE TRIGGER refuse BEFORE UPDATE ON \"Invoice\" BEGIN "
                                                       "SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);

    lists::ListFrame* list = p.open("Brw:Customer");
    ASSERT_TRUE(list);
    list->list()->setCurrentRow(column(list, 0).indexOf("AC00000099"));
    QTest::mouseClick(list->button("Change"), Qt::LeftButton);
    tables::CustomerForm* form = openForm();
    ASSERT_TRUE(form);
    // Changing the key is what starts the cascade; an edit of another field would not touch the
    // invoice.
    type(form, "CustomerNo", "AC00000100");
    p.person.shown.clear();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(p.person.shown.size(), 1u) << "the refusal, once";
    ASSERT_EQ(openForm(), form) << "the form stays open";
    EXPECT_EQ(form->entry("CustomerNo")->text(), "AC00000100") << "what was typed stays";
    // The old number is still stored, so the customer's own change was undone together with the
    // invoice's.
    EXPECT_TRUE(p.stored("AC00000099"));

    ASSERT_EQ(db.connection().exec(files::Store::Data, "DROP TRIGGER refuse"), SQLITE_OK);
    p.person.shown.clear();
    // The same form saves again without being reopened. The failed attempt must not have altered
    // what it takes for the stored record, or it would report a change by another station.
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(p.person.saw("This record was changed by another station."));
    EXPECT_TRUE(p.stored("AC00000100"));
    EXPECT_FALSE(p.stored("AC00000099"));
    // Asks the database directly, which shows that the invoice now carries the new number.
    files::Statement s = db.connection().prepare(
        files::Store::Data, "SELECT COUNT(*) FROM \"Invoice\" WHERE \"CustomerNo\" = 'AC00000100'");
    ASSERT_EQ(s.step(), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s.get(), 0), 1) << "the cascade went through";
    list->close();
    settle();
}

// The referer list shows each code with its full name and stores the code; a
// code the file no longer holds chooses nothing and stays as stored.
TEST(CustomerForm, refererListShowsNamesAndKeepsACodeTheFileLacks)
{
    Program p;
    {
        data::Context ctx(p.tw.world());
        ctx.Access.Referer.open();
        data::Referer::table().clear(ctx.REF);
        // One code is stored; the customers below carry it in lower case and a code that is not in
        // the file.
        ctx.REF.SHORTNAME = "WEB";
        ctx.REF.FULLNAME = "Web Site";
        ASSERT_EQ(ctx.Access.Referer.insert(), files::Level::Benign);
    }
    for (const auto& [no, referer] : {std::pair{"A000000001", "web"}, std::pair{"B000000002", "GONE"}})
        p.customer([&](data::Customer& c) {
            c.CustomerNo = no;
            c.LName = no;
            c.ShortName = referer;
        });
    lists::ListFrame* list = p.open("Brw:Customer");
    ASSERT_TRUE(list);
    auto change = [&](const char* no) {
        list->list()->setCurrentRow(column(list, 0).indexOf(no));
        QTest::mouseClick(list->button("Change"), Qt::LeftButton);
        return openForm();
    };

    tables::CustomerForm* form = change("A000000001");
    ASSERT_TRUE(form);
    auto* referer = form->findChild<QComboBox*>("ShortName");
    ASSERT_TRUE(referer);
    // The stored web finds WEB whatever its case, and the entry shows the code, two blanks and the
    // full name.
    EXPECT_EQ(referer->currentText(), "WEB  Web Site");
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();

    form = change("B000000002");
    ASSERT_TRUE(form);
    referer = form->findChild<QComboBox*>("ShortName");
    EXPECT_EQ(referer->currentIndex(), -1);
    // Another field is edited so that there is something to save, which gives the unknown code a
    // chance to be lost.
    type(form, "Company", "Kept");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.stored("B000000002")->ShortName.qstr(), "GONE");

    form = change("B000000002");
    ASSERT_TRUE(form);
    referer = form->findChild<QComboBox*>("ShortName");
    referer->setFocus();
    // From no choice at all, Down moves to the first entry. The save must then write the bare code
    // and not the text shown.
    QTest::keyClick(referer, Qt::Key_Down);
    EXPECT_EQ(referer->currentText(), "WEB  Web Site");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.stored("B000000002")->ShortName.qstr(), "WEB");
    list->close();
    settle();
}

// The company's tax system names the form's tax prompts and shows the boxes and rates it has.
TEST(CustomerForm, taxControlsFollowTheCompanysTaxSystem)
{
    // Expected prompts and boxes for one tax system. An unknown system gets neutral prompts but
    // the same boxes as GST/PST, and the leading blanks in two of the texts are part of the
    // comparison.
    struct Case {
        const char* system;
        const char *rate, *number, *state, *noPst;
        bool longDistance, noGst, county, countyRates;
    } cases[] = {
        {"Canadian (GST/PST)", "PST Tax Rate:", "PST #:", "PROV:", " Do not charge PST.", true, true, false, false},
        {"Canadian (HST)", "HST Tax Rate:", "HST #:", "PROV:", "Do Not Charge HST", false, false, true, false},
        {"United States (TAX)", "State Tax Rate:", "Tax #:", "ST:", "Do Not Charge Tax", false, false, true, true},
        {"Unknown", "Tax Rate:", "Tax #:", "State:", " Do not charge PST.", true, true, false, false},
    };
    Program p;
    lists::ListFrame* list = p.open("Brw:Customer");
    ASSERT_TRUE(list);
    for (const Case& c : cases) {
        // Changed while the list stays open: the form has to read the tax system when it opens,
        // not once for the program.
        p.setUp([&](data::SetUp& s) { s.DisplayTaxType = c.system; });
        QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
        tables::CustomerForm* form = openForm();
        ASSERT_TRUE(form) << c.system;
        EXPECT_EQ(form->prompt("TaxAmount")->text(), c.rate) << c.system;
        EXPECT_EQ(form->prompt("TaxNumber")->text(), c.number) << c.system;
        EXPECT_EQ(form->prompt("State")->text(), c.state) << c.system;
        EXPECT_EQ(form->prompt("SState")->text(), c.state) << c.system;
        EXPECT_EQ(form->findChild<QCheckBox*>("NoPSTTax")->text(), c.noPst) << c.system;
        // isHidden tells whether the form hid the box itself. isVisible would also be false for a
        // box on a page that is not in front.
        EXPECT_EQ(!form->findChild<QCheckBox*>("LongDistance")->isHidden(), c.longDistance) << c.system;
        EXPECT_EQ(!form->findChild<QCheckBox*>("NoGSTTax")->isHidden(), c.noGst) << c.system;
        // The county is part of both the billing and the ship-to address, and a field must
        // disappear together with its prompt.
        for (const char* f : {"County", "SCounty"}) {
            EXPECT_EQ(!form->entry(f)->isHidden(), c.county) << c.system << " " << f;
            EXPECT_EQ(!form->prompt(f)->isHidden(), c.county) << c.system << " " << f;
        }
        // Separate from the county name: HST shows the county but not these rates, and just the
        // United States system has both.
        for (const char* f : {"CountyTax", "CityTax"})
            EXPECT_EQ(!form->entry(f)->isHidden(), c.countyRates) << c.system << " " << f;
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        settle();
    }
    list->close();
    settle();
}

// A new customer and the count that includes it are written together: when
// the count cannot be written the customer is not stored either, and the
// corrected Ok stores both.
TEST(CustomerForm, aNewCustomerAndItsCountAreOneTransaction)
{
    Program p;
    const std::int32_t before = p.count();
    ASSERT_GE(before, 0);
    data::Context db(p.tw.world());
    db.Access.TotalInv.open();
    // Refuses updates of the running total alone, so the customer record can still be written and
    // has to be taken back.
    ASSERT_EQ(db.connection().exec(files::Store::Data, "CREATE TRIGGER refuse BEFORE UPDATE ON \"TotalInv\" BEGIN "
                                                       "SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);
    lists::ListFrame* list = p.open("Brw:Customer");
    ASSERT_TRUE(list);
    QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
    tables::CustomerForm* form = openForm();
    ASSERT_TRUE(form);
    type(form, "LName", "Baker");
    // Noted before the save, as it is the key under which the customer must be absent now and
    // present later.
    const QString number = form->entry("CustomerNo")->text();
    p.person.shown.clear();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(p.person.shown.size(), 1u) << "the refusal, once";
    ASSERT_EQ(openForm(), form) << "the form stays open";
    EXPECT_FALSE(p.stored(number.toLatin1().constData()));
    // Neither half of the save is left behind: no customer and no raised total.
    EXPECT_EQ(p.count(), before);

    ASSERT_EQ(db.connection().exec(files::Store::Data, "DROP TRIGGER refuse"), SQLITE_OK);
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    // The second Ok stores the customer under the number noted earlier, so the refusal did not
    // cost it its number, and the total rises by one and not by two.
    EXPECT_TRUE(p.stored(number.toLatin1().constData()));
    EXPECT_EQ(p.count(), before + 1);
    list->close();
    settle();
}
