/*
 * Drives the sales person number rule, form, list and lookup, then compares what the widgets show
 * with what reached the tables. A test builds a Program, writes its starting rows straight to the
 * table with salesPerson, and opens a window by its procedure name. Answers to a confirmation are
 * queued before the click that raises it, and settle runs after clicks that open or close windows,
 * before the results are looked at. Stored rows are read back through a separate data::Context, so
 * a value still sitting in a window's buffer cannot pass for a saved one.
 */
#include "data/Globals.h"
#include "data/Stations.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "shared/lists/ListFrame.h"
#include "tables/customers/CustomerRules.h"
#include "tables/salespeople/SalesPersonRules.h"
#include "tests/support/Scripted.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <sqlite3.h>

#include <optional>
#include <tuple>

namespace {

using files::Level;
using testing_support::click;
using testing_support::settle;
using testing_support::type;

// Adds writing and reading of sales people to the shared tables fixture. The helpers work in a
// data::Context of their own that ends with the call, so they leave the record buffers of a window
// under test alone.
struct Program : testing_support::TablesProgram {
    // A sales person as the form would have saved it; RECORDNO 0 takes the next number.
    void salesPerson(const char* no, const char* last, const char* first = "", std::int32_t recordNo = 0,
                     bool commission = false, const char* city = "", const char* ssan = "")
    {
        data::Context ctx(tw.world());
        // ASSERT_EQ returns from this helper, not from the calling test. A failed insert is
        // reported here, and the test then runs on without the record, so look at the first
        // failure rather than the later ones.
        ASSERT_EQ(ctx.Access.Salesman.open(), Level::Benign);
        data::Salesman::table().clear(ctx.SAL);
        // Priming has to follow the clear, which resets the buffer that receives the reserved
        // number. A number given by the caller skips priming, which lets a test decide which
        // number comes next: a record stored as 6 makes the next insert 7.
        if (recordNo == 0)
            ASSERT_EQ(ctx.Access.Salesman.primeAutoInc(), Level::Benign);
        else
            ctx.SAL.RECORDNO = recordNo;
        ctx.SAL.SalesNo = no;
        ctx.SAL.LName = last;
        ctx.SAL.FName = first;
        // The display name is built by the same rule the program uses, so Brown and Bo are stored
        // as "Brown, Bo". When the rule gives no name, an empty one is stored.
        ctx.SAL.SALESMAN = tables::customers::displayName(last, first).value_or(QString());
        ctx.SAL.ALLOWCOMMISSION = commission ? 1 : 0;
        ctx.SAL.City = city;
        ctx.SAL.SSAN = ssan;
        ASSERT_EQ(ctx.Access.Salesman.insert(), Level::Benign);
    }
    std::optional<data::Salesman> stored(const char* no)
    {
        data::Context ctx(tw.world());
        ctx.Access.Salesman.open();
        // The fetch looks up the key value held in the buffer, so the number must be set first. A
        // missing record and a failed read both come back as nullopt.
        ctx.SAL.SalesNo = no;
        if (ctx.Access.Salesman.tryFetch(data::Salesman::SalesmanNo_Key) != Level::Benign)
            return std::nullopt;
        // The row is returned by value, so it stays usable after the context that read it has
        // gone.
        return ctx.SAL;
    }
    // The sales number a table's rows hold, one per row, in the order of the rows.
    QStringList numbers(const char* sql)
    {
        data::Context ctx(tw.world());
        QStringList out;
        // The statement must put the wanted value in its first column, the one that is read. If it
        // does not compile, the failure is reported with its text, and the valid() test in the
        // loop condition keeps step from running, so the result is an empty list.
        files::Statement st = ctx.connection().prepare(files::Store::Data, sql);
        EXPECT_TRUE(st.valid()) << sql;
        while (st.valid() && st.step() == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        return out;
    }
};

window::Form* shownForm()
{
    return testing_support::shownForm<window::Form>();
}

QStringList column(lists::ListFrame* list, int c)
{
    return testing_support::columnTexts(list, c);
}

// Returns null when no lookup is on screen. Most callers assert on the result; the vendor test
// also uses the null to show that a number on file opens no lookup.
lists::ListFrame* shownLookup()
{
    return testing_support::shownList(QStringLiteral("Select"));
}

QString shownText(QWidget* w, const char* name)
{
    auto* l = w->findChild<QLabel*>(name);
    return l ? l->text() : QStringLiteral("<none>");
}

} // namespace

// The rule builds the number from the last name's first letter and the record number, then moves
// on while the result is held. For Smith with record 8, S0008 and S0009 are taken, so S0010 comes
// back. The cases store nothing, so no answer takes a number away from a later case.
TEST(SalesPersonRules, generatedNumbersStayUnique)
{
    Program p;
    // The two holders have record numbers 3 and 4, not 8 and 9. A clash is therefore found by the
    // sales number in the file, not by the record number it might have been made from.
    p.salesPerson("S0008", "Taken", "", 3);
    p.salesPerson("S0009", "Taken too", "", 4);
    data::Context ctx(p.tw.world());
    ASSERT_EQ(ctx.Access.Salesman.open(), Level::Benign);
    struct Case {
        const char* last;
        std::int32_t recordNo;
        const char* expected;
    } cases[] = {
        {"smith", 7, "S0007"},       // the first letter in upper case, four digits
        {"Smith", 8, "S0010"},       // S0008 and S0009 are held: the next free record number
        {"Ng", 12345, "N12345"},     // past 9999 the number takes more digits
        {"  lee", 1, "L0001"},       // a leading blank is not the letter
        {"", 5, ""},                 // no last name, no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        data::Salesman s;
        // The record under test is cleared on its own and never inserted; the rule gets just the
        // last name and record number it needs.
        data::Salesman::table().clear(s);
        s.LName = c.last;
        s.RECORDNO = c.recordNo;
        EXPECT_EQ(tables::salespeople::generatedSalesNo(ctx, s), c.expected);
    }
}

// Follows one insert through the form from reserved number to stored row, then adds two people
// with half a name each. The order of the typing matters: the number is first generated, then
// overtyped, and the last name is changed after that to show that generation does not run over a
// typed number.
TEST(SalesPersonForm, numberNameAndCommissionAsTheOperatorTypes)
{
    Program p;
    // The tax type is set before the form opens because it decides the caption of the State
    // prompt, checked right after opening.
    p.setUp([](data::SetUp& s) { s.DisplayTaxType = "European (VAT)"; });
    // Record number 6 fixes what the form reserves: 7, from which "smith" gives S0007. The number
    // X1 also puts this person last in the list order checked at the end.
    p.salesPerson("X1", "Before", "", 6);
    lists::ListFrame* list = p.open("Brw:SalesPerson");
    ASSERT_TRUE(list);
    click(list->button("Insert"));
    window::Form* form = shownForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Add New Sales Representive...");
    EXPECT_EQ(form->prompt("State")->text(), "Prov:") << "outside the United States tax";
    // The form edits the list's own record buffer, so the reserved number can be read from the
    // list's context while the form is still open.
    ASSERT_EQ(list->context().SAL.RECORDNO, 7) << "the number is reserved as the form opens";

    type(form, "LName", "smith");
    EXPECT_EQ(form->entry("SalesNo")->text(), "S0007") << "made as soon as the name is left";
    type(form, "FName", "Ann");
    type(form, "SalesNo", "ANN1");
    // Without the rule under test, leaving the last name a second time would replace ANN1 with a
    // number beginning with S.
    type(form, "LName", "Smyth");
    EXPECT_EQ(form->entry("SalesNo")->text(), "ANN1") << "a typed number stays";
    type(form, "SSAN", "123-45-6789");
    EXPECT_EQ(form->entry("SSAN")->text(), "123-45-6789") << "in full in its own form";

    // The commission figures only while commission is figured.
    EXPECT_FALSE(form->control("COMMISSIONRATE")->isEnabled());
    EXPECT_FALSE(form->control("DISPLAYGROSSPROFITCOMMISSION")->isEnabled());
    click(form, "ALLOWCOMMISSION");
    EXPECT_TRUE(form->control("COMMISSIONRATE")->isEnabled());
    type(form, "COMMISSIONRATE", "7.5");
    type(form, "DISPLAYGROSSPROFITCOMMISSION", "Total Sales");
    // Unticking must empty the two figures, not just disable them. Ticking again below shows that
    // the old choice does not come back.
    click(form, "ALLOWCOMMISSION");
    EXPECT_EQ(form->entry("COMMISSIONRATE")->text().trimmed(), "0.00") << "cleared at once";
    EXPECT_EQ(form->dropList("DISPLAYGROSSPROFITCOMMISSION")->currentIndex(), -1);
    click(form, "ALLOWCOMMISSION");
    EXPECT_EQ(form->dropList("DISPLAYGROSSPROFITCOMMISSION")->currentIndex(), -1) << "ticked again, still blank";
    // The values differ from the 7.5 and "Total Sales" typed earlier, so the saved row shows which
    // entry was kept.
    type(form, "COMMISSIONRATE", "4");
    type(form, "DISPLAYGROSSPROFITCOMMISSION", "Total Gross");

    click(form->okButton());
    settle();
    EXPECT_FALSE(shownForm());
    // Read from the file through a new context after the form has closed, using the typed number
    // as the key.
    const auto saved = p.stored("ANN1");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->SALESMAN.qstr(), "Smyth, Ann");
    EXPECT_EQ(saved->SSAN.qstr(), "123-45-6789");
    EXPECT_EQ(saved->ALLOWCOMMISSION, 1);
    EXPECT_DOUBLE_EQ(saved->COMMISSIONRATE, 4);
    EXPECT_EQ(saved->DISPLAYGROSSPROFITCOMMISSION.qstr(), "Total Gross");

    // A name alone, either one, is the display name; the list never shows the ID number.
    for (const auto& [last, first, name] :
         {std::tuple{"", "Bea", "Bea"}, std::tuple{"Lee", "", "Lee"}}) {
        click(list->button("Insert"));
        form = shownForm();
        ASSERT_TRUE(form);
        type(form, "FName", first);
        type(form, "LName", last);
        // A number is generated from the last name, so a person without one must be given a number
        // by hand. Lee gets a generated number starting with L.
        if (QString(last).isEmpty())
            type(form, "SalesNo", "BEA");
        type(form, "SSAN", "987654321");
        click(form->okButton());
        settle();
        ASSERT_FALSE(shownForm()) << name;
    }
    // The rows stand in sales number order, not in order of entry or name: ANN1, BEA, Lee's
    // generated L number, then X1.
    EXPECT_EQ(column(list, 1), (QStringList{"Smyth, Ann", "Bea", "Lee", "Before"}));
    // Looks through all columns for the last four digits of the two ID numbers typed above.
    // Testing the tail finds the number whether it would be shown with dashes or without.
    for (int c = 0; c < list->list()->model()->columnCount(); ++c)
        for (const QString& cell : column(list, c))
            EXPECT_FALSE(cell.contains("6789") || cell.contains("4321")) << cell.toStdString();
    list->close();
    settle();
}

// With an empty table the total must read 0, not blank, and Query is disabled since there are no
// rows to filter.
TEST(SalesPersonList, withNobodyOnFileThereIsNothingToQuery)
{
    Program p;
    lists::ListFrame* list = p.open("Brw:SalesPerson");
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->button("Query")->isEnabled());
    EXPECT_EQ(shownText(list, "TOTALREPS"), "0");
    list->close();
    settle();
}

TEST(SalesPersonList, commissionColumnTotalsAndTheQuery)
{
    Program p;
    // The pattern gives results that can be counted by hand. i % 4 == 0 holds for 0, 4 and 8, so
    // the first five rows read Yes, three blanks, Yes. The city is Dover for 0, 1 and 2, so the
    // query below must find 3 of the 10.
    for (int i = 0; i < 10; ++i)
        p.salesPerson(qPrintable(QStringLiteral("R%1").arg(i)), qPrintable(QStringLiteral("Rep%1").arg(i)), "", 0,
                      i % 4 == 0, i < 3 ? "Dover" : "Kent");
    lists::ListFrame* list = p.open("Brw:SalesPerson");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Sales Representives...");
    EXPECT_EQ(column(list, 3).mid(0, 5), (QStringList{"Yes", "", "", "", "Yes"}));
    // Every heading shows whole, the narrow Commission column's too.
    QTableView* view = list->list()->table();
    const QFontMetrics heading = view->horizontalHeader()->fontMetrics();
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
        // The comparison is strict: a column exactly as wide as its heading's text would leave no
        // room for the margins around it.
        EXPECT_GT(view->columnWidth(c), heading.horizontalAdvance(title)) << title.toStdString();
    }
    EXPECT_EQ(shownText(list, "TOTALREPS"), "10");
    EXPECT_TRUE(list->button("Query")->isEnabled());
    // The filter names the field by its label, SAL:City, and compares in upper case, so the stored
    // "Dover" matches 'DOVER'. The text is also kept in QBEFilter, and an empty query brings all
    // ten rows back.
    ASSERT_TRUE(list->applyQuery("UPPER(SAL:City) = 'DOVER'"));
    EXPECT_EQ(shownText(list, "TOTALREPS"), "3") << "the query is counted";
    EXPECT_EQ(data::GLO().QBEFilter.qstr(), "UPPER(SAL:City) = 'DOVER'");
    ASSERT_TRUE(list->applyQuery(QString()));
    EXPECT_EQ(shownText(list, "TOTALREPS"), "10");

    // A delete is counted at once; the address follows the highlight.
    list->list()->home();
    // The delete asks for confirmation during the click, so the answer has to be queued first. R0
    // goes, the total drops from 10 to 9, and the highlight lands on another Dover person.
    p.person.answers = {errors::Yes};
    click(list->button("Delete"));
    settle();
    EXPECT_EQ(shownText(list, "TOTALREPS"), "9");
    EXPECT_EQ(shownText(list, "CITY"), "Dover");
    EXPECT_EQ(shownText(list, "STATE").isEmpty(), true);
    list->close();
    settle();
}

// One sales number, JS, is placed in five tables that must follow a change and in two line tables
// that must not. The change to SJ goes through the form, because the update of the other tables is
// part of saving there; the delete afterwards must leave all seven rows as they are.
TEST(SalesPersonForm, aChangedNumberReachesTheDocumentsAndPartiesButNotTheLines)
{
    Program p;
    p.salesPerson("JS", "Jones", "Sam");
    {
        // This context sits in a block of its own, so it is closed before the list opens and
        // changes the same rows.
        data::Context ctx(p.tw.world());
        ASSERT_EQ(ctx.Access.Customer.open(), Level::Benign);
        ctx.CUS.CustomerNo = "C1";
        ctx.CUS.SalesNo = "JS";
        ASSERT_EQ(ctx.Access.Customer.insert(), Level::Benign);
        ASSERT_EQ(ctx.Access.Vendor.open(), Level::Benign);
        ctx.VEN.Vendor_ = "V1";
        ctx.VEN.SalesNo = "JS";
        ASSERT_EQ(ctx.Access.Vendor.insert(), Level::Benign);
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        ctx.INV.InvoiceNo = 1;
        ctx.INV.SalesmanNo = "JS";
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
        ASSERT_EQ(ctx.Access.Credit.open(), Level::Benign);
        ctx.CRE.CreditMemoNo = 1;
        ctx.CRE.SalesmanNo = "JS";
        ASSERT_EQ(ctx.Access.Credit.insert(), Level::Benign);
        ASSERT_EQ(ctx.Access.PurOrder.open(), Level::Benign);
        ctx.PUR.POrderNo = 1;
        ctx.PUR.SalesmanNo = "JS";
        ASSERT_EQ(ctx.Access.PurOrder.insert(), Level::Benign);
        ASSERT_EQ(ctx.Access.Description.open(), Level::Benign);
        ctx.DEC.InvoiceNo = 1;
        ctx.DEC.ItemNo = 1;
        ctx.DEC.SalesNo = "JS";
        ASSERT_EQ(ctx.Access.Description.insert(), Level::Benign);
        ASSERT_EQ(ctx.Access.Crscription.open(), Level::Benign);
        ctx.CRS.CreditMemoNo = 1;
        ctx.CRS.ItemNo = 1;
        ctx.CRS.SALESNO = "JS";
        ASSERT_EQ(ctx.Access.Crscription.insert(), Level::Benign);
    }
    // UNION ALL keeps equal values. A plain UNION would fold five times SJ into one row, and the
    // count below would no longer show that each table was updated.
    const char* everyNumber = "SELECT \"SalesNo\" FROM \"Customer\" UNION ALL SELECT \"SalesNo\" FROM \"Vendor\" "
                              "UNION ALL SELECT \"SalesmanNo\" FROM \"Invoice\" UNION ALL SELECT \"SalesmanNo\" FROM "
                              "\"Credit\" UNION ALL SELECT \"SalesmanNo\" FROM \"PurOrder\"";
    const char* lineNumbers =
        "SELECT \"SalesNo\" FROM \"Description\" UNION ALL SELECT \"SALESNO\" FROM \"Crscription\"";
    lists::ListFrame* list = p.open("Brw:SalesPerson");
    ASSERT_TRUE(list);
    click(list->button("Change"));
    window::Form* form = shownForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Change Sales Representive...");
    type(form, "SalesNo", "SJ");
    click(form->okButton());
    settle();
    // Five equal entries, one from each table in the query; a table that was missed would still
    // show JS.
    EXPECT_EQ(p.numbers(everyNumber), QStringList(5, "SJ"));
    EXPECT_EQ(p.numbers(lineNumbers), QStringList(2, "JS")) << "lines keep the number they were sold under";

    p.person.answers = {errors::Yes};
    click(list->button("Delete"));
    settle();
    EXPECT_FALSE(p.stored("SJ"));
    EXPECT_EQ(p.numbers(everyNumber), QStringList(5, "SJ")) << "a delete changes no other record";
    list->close();
    settle();
}

// Opens the lookup under several roles and checks the caption, the rows and what the caller gets
// back. An empty or unknown role falls back to the general caption. Choosing ends with
// RequestCompleted and fills the caller's buffer; closing ends with RequestCancelled.
TEST(SalesPersonLookup, captionsByRoleAndTheChoiceInTheCallersBuffer)
{
    Program p;
    // B2 is stored before A1, so the expected order A1, B2 shows that the lookup sorts by number.
    // The ID number's last digits, 3333, must not appear in either of the columns searched below.
    p.salesPerson("B2", "Brown", "Bo", 0, false, "", "111223333");
    p.salesPerson("A1", "Adams", "Al");
    struct Case {
        const char* role;
        const char* caption;
        bool choose;
    } cases[] = {{"Vendor", "Select a Sales Representive for the Vendor...", true},
                 {"Invoice", "Select a Sales Representive for the Invoice...", true},
                 {"CreditMemo", "Select a Sales Representive for the Credit Memo...", false},
                 {"", "Select Sales Representive(s)...", false},
                 {"Other", "Select Sales Representive(s)...", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        // A new caller context for each role means that a name found in its buffer was put there
        // by this lookup and not by an earlier one.
        data::Context caller(p.tw.world());
        int answer = 0;
        lists::ListFrame* lookup = testing_support::callLookup(caller, "Brw:GetSalesPerson", c.role, answer);
        ASSERT_TRUE(lookup);
        EXPECT_EQ(lookup->windowTitle(), c.caption);
        // Checked while the lookup is still open: the role must be gone from the shared globals by
        // then, or the next lookup would take it over.
        EXPECT_EQ(data::GLO().SelectString.qstr(), "") << "the role is taken once";
        EXPECT_EQ(column(lookup, 0), (QStringList{"A1", "B2"}));
        for (const QString& cell : column(lookup, 0) + column(lookup, 1))
            EXPECT_FALSE(cell.contains("3333"));
        // Row 1 is B2, not the row the lookup opens on, so the expected "Brown, Bo" depends on the
        // row being chosen.
        lookup->list()->setCurrentRow(1);
        click(lookup->button(c.choose ? "Select" : "Close"));
        settle();
        EXPECT_EQ(answer, c.choose ? platform::RequestCompleted : platform::RequestCancelled);
        if (c.choose) {
            EXPECT_EQ(caller.SAL.SALESMAN.qstr(), "Brown, Bo");
        }
    }
}

TEST(SalesPersonLookup, theInvoiceAndVendorFormsPickTheirSalesPersonWithIt)
{
    Program p;
    p.salesPerson("B2", "Brown", "Bo");
    // The invoice's Sales Rep button.
    data::GLO().NewInvoice = 1;
    // NewInvoice is set before the start, as the form reads the global rather than a parameter.
    // The cast gives null if the procedure did not open a form, which the assert after settle
    // catches.
    auto* invoice = qobject_cast<window::Form*>(runtime::Runtime::get().start("Upd:Invoice"));
    settle();
    ASSERT_TRUE(invoice);
    ASSERT_TRUE(invoice->control("SALESMANBUTTON")->isEnabled()) << "lit now that the lookup is there";
    click(invoice, "SALESMANBUTTON");
    lists::ListFrame* lookup = shownLookup();
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->windowTitle(), "Select a Sales Representive for the Invoice...");
    // There is one sales person on file, so the highlighted row is B2 without any move.
    click(lookup->button("Select"));
    settle();
    EXPECT_EQ(qobject_cast<QLineEdit*>(invoice->control("SalesmanNo"))->text(), "B2");
    click(invoice->cancelButton());
    settle();

    // The vendor's: the button, then a number nobody has on a new vendor.
    lists::ListFrame* vendors = p.open("Brw:Vendor");
    ASSERT_TRUE(vendors);
    click(vendors->button("Insert"));
    window::Form* form = shownForm();
    ASSERT_TRUE(form);
    // The vendor form reaches the sales person in two ways that store different names: the button
    // gives "Brown, B", a typed number gives "Brown, Bo". Both are expected and should not be
    // merged.
    ASSERT_TRUE(form->control("SALESBUTTON")->isEnabled());
    click(form, "SALESBUTTON");
    lookup = shownLookup();
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->windowTitle(), "Select a Sales Representive for the Vendor...");
    click(lookup->button("Select"));
    settle();
    EXPECT_EQ(form->entry("SalesNo")->text(), "B2");
    EXPECT_EQ(vendors->context().VEN.Salesman.qstr(), "Brown, B") << "the button gives the first name's initial";
    // Leaving the field with an unknown number opens the lookup. Closing it without a choice must
    // empty the field, or the vendor would keep a number that belongs to nobody.
    type(form, "SalesNo", "NOBODY");
    lookup = shownLookup();
    ASSERT_TRUE(lookup) << "a number nobody has opens the lookup";
    click(lookup->button("Close"));
    settle();
    EXPECT_EQ(form->entry("SalesNo")->text(), "") << "a new vendor's refused number is taken back";
    // The lower case entry is found and replaced by the stored spelling, so b2 turns into B2 and
    // no lookup is needed.
    type(form, "SalesNo", "b2");
    EXPECT_FALSE(shownLookup()) << "a number on file is taken as it is stored";
    EXPECT_EQ(form->entry("SalesNo")->text(), "B2");
    EXPECT_EQ(vendors->context().VEN.Salesman.qstr(), "Brown, Bo") << "a typed number takes the stored name";
    click(form->cancelButton());
    settle();
    vendors->close();
    settle();
}

// Insert writes a draft row to reserve its number while the form is still open. The test removes
// the station's drafts as if that station had died, and looks for the row through another context.
TEST(SalesPersonForm, aKilledStationsDraftIsRemoved)
{
    Program p;
    lists::ListFrame* list = p.open("Brw:SalesPerson");
    ASSERT_TRUE(list);
    click(list->button("Insert"));
    window::Form* form = shownForm();
    ASSERT_TRUE(form);
    // The row's id is taken while the form is open, because the check below must ask for that very
    // row and not for one found by a key.
    const std::int64_t draft = list->context().SAL._id;
    ASSERT_NE(draft, 0);
    EXPECT_TRUE(data::undoDrafts(p.tw.world(), list->context().connection().station()));
    data::Context reader(p.tw.world());
    ASSERT_EQ(reader.Access.Salesman.open(), Level::Benign);
    EXPECT_NE(reader.Access.Salesman.tryReget(draft), Level::Benign) << "the reserved sales person is gone";
    // The form is still on screen although its draft has gone, so it is cancelled before its list
    // is closed.
    click(form->cancelButton());
    settle();
    list->close();
    settle();
}
