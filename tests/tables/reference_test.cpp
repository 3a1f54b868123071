/*
 * Drives the shipping method and referer lists and forms, and the window pieces they rest on,
 * through real widgets over a test world. Most tests store a few records through a data::Context,
 * open a list, press its buttons or type in its form, then compare what the list shows with what a
 * fresh context reads back. Prompts are answered and messages collected by p.person, so tests
 * clear its shown list before the step they judge. Lists and forms are closed and settled before
 * the context or program they use goes.
 */
#include "data/Library.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/expr/Expression.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/FileDrop.h"
#include "platform/window/Form.h"
#include "platform/window/Query.h"
#include "reports/framework/ReportsLibrary.h"
#include "shared/Procedures.h"
#include "shared/forms/ShippingMethodForm.h"
#include "tables/Procedures.h"
#include "shared/lists/ListFrame.h"
#include "tables/common/TablesLibrary.h"
#include "tables/reference/ShippingReferer.h"
#include "tests/support/ListFormPair.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using files::Level;

namespace {

using testing_support::ListFormPairTest;
using testing_support::Operator;
using testing_support::click;
using testing_support::settle;
using testing_support::type;

// A program with its procedures registered, without a frame.
using Program = testing_support::EmptyProgram;

// Yields null when no form is up, which lets callers use it both to get the form and to check that
// it has closed.
window::Form* openForm()
{
    return testing_support::shownForm<window::Form>();
}

// Reads the cell text through the list's model, so the result is what the operator sees, in
// display order. It touches neither the file nor a context, and a list that has not reread its
// records still answers with its old rows.
QStringList rows(lists::ListFrame* list, int column = 0)
{
    QStringList out;
    for (int r = 0; r < list->list()->model()->rowCount(); ++r)
        out << list->list()->model()->cellText(r, column);
    return out;
}

// Adds through the list's own button and form, as an operator does.
void add(lists::ListFrame* list, const QStringList& entries)
{
    click(list->button("Insert"));
    window::Form* form = openForm();
    // A failed ASSERT leaves only this helper, not the test that called it, and it compiles only
    // because the function returns void.
    ASSERT_TRUE(form);
    // Entries are matched to edits by position, in the order findChildren gives them. There must
    // be no more entries than the form has line edits, since the index is not checked.
    auto edits = form->findChildren<QLineEdit*>();
    for (int i = 0; i < entries.size(); ++i)
        type(edits[i], entries[i]);
    // Pressing OK does not promise that the form closes: a refused record leaves it open, and the
    // blank key test relies on that.
    click(form->okButton());
}

} // namespace

// Describes one list and its form as data, so that the shared ListFormPairTest suite can run
// against them. The titles must match the windows' text exactly.
testing_support::ListFormPair shippingMethods()
{
    testing_support::ListFormPair p;
    p.name = "ShippingMethods";
    p.list = "Brw:ShippingMethod";
    p.form = "Upd:ShippingMethod";
    p.listTitle = "Shipping Methods...";
    p.insertTitle = "Record will be Added";
    p.changeTitle = "Record will be Changed";
    // A pointer to a member and not to an object: the suite can apply it to the Access set of
    // whichever context it has at hand.
    p.file = &data::AccessSet::Shipping;
    // The lambda puts off get() until the key is asked for, so building the description does not
    // itself touch the table's key.
    p.key = []() -> const files::KeyDesc& { return data::Shipping::ShippingMethod_Key.get(); };
    // Each row of records below gives its values in the order of these entry names, here one value
    // to a record.
    p.entries = {"SHIPPINGMETHOD"};
    p.records = {{"UPS Ground"}, {"FedEx"}, {"Courier"}};
    p.elsewhere = "Courier Elsewhere";
    return p;
}

// The same description for a form with two entries. The insert and change titles differ here in
// wording, and other tests in this document look for the same texts.
testing_support::ListFormPair referers()
{
    testing_support::ListFormPair p;
    p.name = "Referers";
    p.list = "Brw:Referer";
    p.form = "Upd:Referer";
    p.listTitle = "Referers...";
    p.insertTitle = "Add New Referer...";
    p.changeTitle = "Change Referer Information...";
    p.file = &data::AccessSet::Referer;
    p.key = []() -> const files::KeyDesc& { return data::Referer::ShortNamer_Key.get(); };
    // With two entries each record holds two values: "WEB" goes to SHORTNAME and "Our web site" to
    // FULLNAME.
    p.entries = {"SHORTNAME", "FULLNAME"};
    p.records = {{"WEB", "Our web site"}, {"TV", "Television"}, {"PRESS", "The papers"}};
    p.elsewhere = "Changed elsewhere";
    return p;
}

// Runs each ListFormPairTest test once for each description. A further list and form pair needs
// only another function in testing::Values.
INSTANTIATE_TEST_SUITE_P(Reference, ListFormPairTest, testing::Values(shippingMethods(), referers()),
                         testing_support::pairName);

// A form called to delete leaves the files as it found them when the operator says No.
TEST(ShippingMethods, aRefusedDeleteInTheFormOpensNothingForGood)
{
    // The caller stores a record, reads it back and closes the file before calling the form, so
    // the file starts out closed and any opening still in force at the end must come from the
    // call.
    Program p;
    data::Context caller(p.tw.world());
    ASSERT_EQ(caller.Access.Shipping.open(), Level::Benign);
    caller.SHI.SHIPPINGMETHOD = "Post";
    ASSERT_EQ(caller.Access.Shipping.insert(), Level::Benign);
    // Fetching by the key loads the stored record into the caller's SHI, and that is the record
    // the delete form is called for.
    ASSERT_EQ(caller.Access.Shipping.fetch(data::Shipping::ShippingMethod_Key), Level::Benign);
    caller.Access.Shipping.close();
    // The answer has to be in place before the form is called, because the confirmation is asked
    // during the call.
    p.person.answers = {errors::No};
    caller.GlobalRequest = platform::DeleteRecord;
    int answer = 0;
    // The context and the result come in as parameters, not captures: the lambda object is a
    // temporary that is gone after this statement, while a coroutine can still be suspended. Both
    // referenced variables must outlive the task.
    [](data::Context& ctx, int& out) -> runtime::Task {
        out = co_await runtime::call("Upd:ShippingMethod", ctx);
    }(caller, answer);
    EXPECT_EQ(answer, platform::RequestCancelled);
    EXPECT_FALSE(caller.Access.Shipping.isOpen());
}

// The invoice carries the short name "WEB" before any referer exists. Renaming that referer
// through the form must then rewrite the invoice, which is read back at the end through a new
// context.
TEST(Referers, aNewShortNameReachesTheInvoicesThatCarryIt)
{
    Program p;
    {
        // The inner block ends this context before the list opens, so the invoice is stored and
        // its file let go by the time the form changes the referer.
        data::Context ctx(p.tw.world());
        ctx.Access.Invoice.open();
        ctx.INV.SHORTNAME = "WEB";
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
    }
    lists::ListFrame* list = p.open("Brw:Referer");
    ASSERT_TRUE(list);
    add(list, {"WEB", "Our web site"});
    add(list, {"TOOLONGNAME", "Cut at five"});
    // "TOOLONGNAME" was added last but stands first, since the list follows the short name key and
    // not the order of entry.
    EXPECT_EQ(rows(list), (QStringList{"TOOLO", "WEB"})) << "a short name holds five characters";
    EXPECT_EQ(rows(list, 1), (QStringList{"Cut at five", "Our web site"}));

    // Row 1 is "WEB", the referer whose name the invoice holds; "TOOLO" is in row 0.
    list->list()->setCurrentRow(1);
    QTest::mouseClick(list->button("Change"), Qt::LeftButton);
    window::Form* form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Change Referer Information...");
    type(form, "SHORTNAME", "NET");
    // Clearing here leaves only messages raised by the save itself for the loop below, which turns
    // each one into a failure showing its caption and text.
    p.person.shown.clear();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    for (const auto& m : p.person.shown)
        ADD_FAILURE() << m.caption.toStdString() << ": " << m.text.toStdString();
    EXPECT_EQ(rows(list), (QStringList{"NET", "TOOLO"}));

    // A context made after the save starts with nothing read, so SHORTNAME below can only come
    // from the stored invoice. There is just one invoice, so the first next() finds it.
    data::Context ctx(p.tw.world());
    ctx.Access.Invoice.open();
    ctx.Access.Invoice.setAtStart(data::Invoice::InvoiceNo_Key);
    ASSERT_EQ(ctx.Access.Invoice.next(), Level::Benign);
    EXPECT_EQ(ctx.INV.SHORTNAME, "NET");
    list->close();
    settle();
}

// The order of calls is the point: KILL comes before any INIT, then INIT runs twice with different
// error managers. The first INIT must take effect although a KILL has already run, and the second
// must not replace what the first one set.
TEST(TablesLibrary, initAndKillRunOncePassingOnToTheReportsAndDataLibraries)
{
    testing_support::TestWorld tw;
    errors::ErrorManager first, second;
    TABLES::KILL();
    EXPECT_TRUE(data::Library::get().killDone) << "an early kill still ends the data library";
    EXPECT_TRUE(reports::managers().killDone) << "and the reports library";
    // An early KILL must not count as an initialisation, or the INIT below would be taken for a
    // repeat and ignored.
    EXPECT_FALSE(tables::managers().initDone);
    TABLES::INIT(&first, nullptr);
    EXPECT_EQ(tables::managers().errors, &first);
    EXPECT_EQ(data::Library::get().errors(), &first) << "passed on to the data library";
    EXPECT_EQ(reports::managers().errors, &first) << "passed on to the reports library";
    // The tables library falls back on its own settings but hands on the null it was given. Were
    // it to hand on its own replacement, the reports library would hold that pointer and not its
    // ownSettings.
    EXPECT_EQ(reports::managers().settings, reports::managers().ownSettings.get()) << "the null as received";
    EXPECT_EQ(tables::managers().settings, tables::managers().ownSettings.get())
        << "a null manager keeps the library's own";
    TABLES::INIT(&second, nullptr);
    EXPECT_EQ(tables::managers().errors, &first) << "the second call changes nothing";
}

// Four customers are tagged and untagged by each route the list offers: the buttons for one row, a
// click in the tag column, and the buttons for all rows. The stored count from CNTTAGPOS_ is
// compared alongside the marks shown.
TEST(TaggingLists, tagsFollowTheButtonsTheColumnAndTheWholeList)
{
    Program p;
    data::Context ctx(p.tw.world());
    ctx.Access.Customer.open();
    for (const char* no : {"C1", "C2", "C3", "C4"}) {
        // Clearing the record first keeps values left by the previous insert out of the next one.
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = no;
        ASSERT_EQ(ctx.Access.Customer.insert(), Level::Benign);
    }
    lists::ListConfig c;
    c.procedure = "Brw:TagTest";
    c.table = &data::Customer::table();
    c.tabs = {{QString(), &data::Customer::CustomerNo_Key.get(), QString()}};
    c.columns = {{"Customer", "CustomerNo", "@s10", 10}};
    // With tagging set, the list puts a column of its own, headed "T", before the configured ones.
    // Column 0 is therefore the tag mark and not the customer number.
    c.tagging = {1, true, "CustomerNo"};
    lists::ListFrame* list = lists::ListFrame::open(ctx, c);
    ASSERT_TRUE(list);
    list->show();
    // Untagged rows give an empty text, so the joined string tells how many rows are tagged but
    // not which. Where the position matters the checks compare rows(list, 0) instead.
    auto tags = [&] { return rows(list, 0).join(""); };
    EXPECT_EQ(tags(), "");
    EXPECT_EQ(list->list()->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "T");

    QTest::mouseClick(list->button("Tag"), Qt::LeftButton);
    EXPECT_EQ(list->list()->currentRow(), 1) << "the highlight moves down after a tag";
    // The first press tagged row 0 and moved the highlight to row 1, so this second press tags C2
    // without any move in between.
    QTest::mouseClick(list->button("Tag"), Qt::LeftButton);
    EXPECT_EQ(tags(), "**");
    EXPECT_EQ(data::CNTTAGPOS_(ctx, 1), 2);
    // The highlight has moved on by now, so it is set back to C1 first. Untagging that row leaves
    // only the mark in row 1.
    list->list()->setCurrentRow(0);
    QTest::mouseClick(list->button("Untag"), Qt::LeftButton);
    EXPECT_EQ(rows(list, 0), (QStringList{"", "*", "", ""}));

    // A click in the tag column reverses that row.
    QTableView* view = list->list()->table();
    // An item view takes its mouse input on the viewport, and visualRect answers in the viewport's
    // coordinates, so both the target and the point come from there.
    const QRect cell = view->visualRect(view->model()->index(3, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(rows(list, 0), (QStringList{"", "*", "", "*"}));

    // Rows 1 and 3 are tagged at this point. Getting four marks and a count of 4 shows that TagAll
    // sets the tag and neither reverses a row nor counts one twice.
    QTest::mouseClick(list->button("TagAll"), Qt::LeftButton);
    EXPECT_EQ(tags(), "****");
    EXPECT_EQ(data::CNTTAGPOS_(ctx, 1), 4);
    QTest::mouseClick(list->button("UntagAll"), Qt::LeftButton);
    EXPECT_EQ(tags(), "");
    list->close();
    settle();
}

// Covers both kinds of drop, chosen by the fifth constructor argument: false gives a plain list
// that holds only the table's values, true a combo whose entry takes free text and announces
// values the table lacks.
TEST(FileDrops, choicesComeFromTheTableAndUnknownTextIsAnnounced)
{
    Program p;
    data::Context ctx(p.tw.world());
    ctx.Access.Shipping.open();
    for (const char* m : {"UPS Ground", "Courier", "FedEx"}) {
        data::Shipping::table().clear(ctx.SHI);
        ctx.SHI.SHIPPINGMETHOD = m;
        ASSERT_EQ(ctx.Access.Shipping.insert(), Level::Benign);
    }
    window::FileDrop list(ctx.connection(), data::Shipping::table(), data::Shipping::ShippingMethod_Key,
                          "SHIPPINGMETHOD", false);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.itemText(0), "Courier") << "in the key's order";
    // The match ignores case, and the value then reads as the table spells it: "fedex" gives
    // "FedEx".
    list.setValue("fedex");
    EXPECT_EQ(list.value(), "FedEx");
    list.setValue("Pigeon");
    EXPECT_EQ(list.currentIndex(), -1) << "a plain drop list chooses nothing it does not hold";

    // The combo form on a screen with an entry after it, for Tab to go to.
    QWidget screen;
    // The screen is the combo's parent and deletes it, so the bare new needs no matching delete.
    auto* combo = new window::FileDrop(ctx.connection(), data::Shipping::table(), data::Shipping::ShippingMethod_Key,
                                       "SHIPPINGMETHOD", true, &screen);
    auto* rows = new QVBoxLayout(&screen);
    rows->addWidget(combo);
    rows->addWidget(new QLineEdit(&screen));
    screen.show();
    QStringList announced;
    QObject::connect(combo, &window::FileDrop::unknownValue, [&](const QString& t) { announced << t; });
    // A default the table lacks, only passed by: nothing to add.
    combo->setValue("Parcel Post");
    // Focus goes in and out with nothing typed. The value "Parcel Post" is not in the table, yet
    // passing through must not announce it; the check on announced further down would show it.
    click(combo->lineEdit());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), combo->lineEdit());
    // The first text is unknown and is announced, the second matches "Courier" apart from case and
    // is not. That leaves one entry in announced.
    type(combo, "Pigeon Post");
    type(combo, "courier");
    EXPECT_EQ(announced, QStringList{"Pigeon Post"});
    data::Shipping::table().clear(ctx.SHI);
    ctx.SHI.SHIPPINGMETHOD = "Pigeon Post";
    ASSERT_EQ(ctx.Access.Shipping.insert(), Level::Benign);
    // The record was added behind the combo's back, and reload() is what makes it known to
    // holds(). The value chosen before, "Courier", has to survive the reload.
    combo->reload();
    EXPECT_TRUE(combo->holds("pigeon post"));
    EXPECT_EQ(combo->value(), "Courier") << "a value the table holds is shown as the table has it";
}

// Uses the optional last argument, a second field to show. The two texts are joined for display
// only, while setValue, value and holds all work with the first field.
TEST(FileDrops, aSecondFieldIsShownBesideTheValueItStores)
{
    Program p;
    data::Context ctx(p.tw.world());
    ctx.Access.Referer.open();
    for (const auto& [code, name] : {std::pair{"WEB", "Web Site"}, std::pair{"AD", "Newspaper Ad"}}) {
        data::Referer::table().clear(ctx.REF);
        ctx.REF.SHORTNAME = code;
        ctx.REF.FULLNAME = name;
        ASSERT_EQ(ctx.Access.Referer.insert(), Level::Benign);
    }
    window::FileDrop drop(ctx.connection(), data::Referer::table(), data::Referer::ShortNamer_Key, "SHORTNAME", false,
                          nullptr, "FULLNAME");
    ASSERT_EQ(drop.count(), 2);
    // The key orders by short name, so "AD" comes first although "WEB" was inserted first. Code
    // and name are parted by two spaces.
    EXPECT_EQ(drop.itemText(0), "AD  Newspaper Ad");
    drop.setValue("web");
    EXPECT_EQ(drop.currentText(), "WEB  Web Site");
    EXPECT_EQ(drop.value(), "WEB") << "the code is the value, not what is shown";
    EXPECT_TRUE(drop.holds("ad"));
    // The text as displayed is not accepted as a value; only the code without the name counts as
    // held.
    EXPECT_FALSE(drop.holds("AD  Newspaper Ad"));
}

// Checks each query twice: the text that queryText builds from the terms, and the rows a list
// shows once that text is parsed back into a filter. After that come a value the field cannot
// take, and saving and loading by name.
TEST(Queries, aQueryByExampleIsAFilterTheListApplies)
{
    // A term refers to a field by its index here, so {1, GreaterEqual, "3"} is a test on Number.
    // The picture decides the form of the value: letters are quoted and put in upper case, a
    // number stands bare.
    const std::vector<window::QueryField> fields = {{"Method", "SHI:SHIPPINGMETHOD", "@s20"},
                                                    {"Number", "SHI:RECORDNO", "@n8"}};
    struct Case {
        // Several terms are joined by AND in the order given, and an empty set stands for no
        // query.
        std::vector<window::QueryTerm> terms;
        // The length in a BeginsWith text counts letters, not bytes: "u" gives SUB(..., 1, 1) and
        // "straße" gives SUB(..., 1, 6). A quote inside a value is doubled, so "o'neil freight"
        // becomes 'O''NEIL FREIGHT'.
        QString text;
        // Expected in the order of the shipping method key, whatever the order of the inserts
        // below.
        QStringList rows;
    } cases[] = {
        {{{0, window::QueryOp::Equal, "fedex"}}, "UPPER(SHI:SHIPPINGMETHOD) = 'FEDEX'", {"FedEx"}},
        {{{0, window::QueryOp::BeginsWith, "u"}},
         "SUB(UPPER(SHI:SHIPPINGMETHOD), 1, 1) = 'U'",
         {"UPS Air", "UPS Ground"}},
        {{{0, window::QueryOp::Contains, "air"}}, "INSTRING('AIR', UPPER(SHI:SHIPPINGMETHOD), 1, 1)", {"UPS Air"}},
        {{{1, window::QueryOp::GreaterEqual, "3"}, {0, window::QueryOp::NotEqual, "ups air"}},
         "SHI:RECORDNO >= 3 AND UPPER(SHI:SHIPPINGMETHOD) <> 'UPS AIR'",
         {"O'Neil Freight", "Strasse Kurier", "Straße Kurier", "YILMAZ Lojistik", "Yılmaz Kargo"}},
        {{{0, window::QueryOp::Equal, "o'neil freight"}},
         "UPPER(SHI:SHIPPINGMETHOD) = 'O''NEIL FREIGHT'",
         {"O'Neil Freight"}},
        // The typed value folds as the stored ones do, letter by letter: "ß" and
        // a dotless "ı" stay what they are, never "SS" or "I".
        {{{0, window::QueryOp::Equal, "straße kurier"}},
         "UPPER(SHI:SHIPPINGMETHOD) = 'STRAßE KURIER'",
         {"Straße Kurier"}},
        {{{0, window::QueryOp::Equal, "strasse kurier"}},
         "UPPER(SHI:SHIPPINGMETHOD) = 'STRASSE KURIER'",
         {"Strasse Kurier"}},
        {{{0, window::QueryOp::BeginsWith, "straße"}},
         "SUB(UPPER(SHI:SHIPPINGMETHOD), 1, 6) = 'STRAßE'",
         {"Straße Kurier"}},
        {{{0, window::QueryOp::Contains, "ılmaz"}},
         "INSTRING('ıLMAZ', UPPER(SHI:SHIPPINGMETHOD), 1, 1)",
         {"Yılmaz Kargo"}},
        {{{0, window::QueryOp::BeginsWith, "yil"}},
         "SUB(UPPER(SHI:SHIPPINGMETHOD), 1, 3) = 'YIL'",
         {"YILMAZ Lojistik"}},
        {{},
         "",
         {"FedEx", "O'Neil Freight", "Strasse Kurier", "Straße Kurier", "UPS Air", "UPS Ground", "YILMAZ Lojistik",
          "Yılmaz Kargo"}},
    };
    Program p;
    data::Context ctx(p.tw.world());
    ctx.Access.Shipping.open();
    // The order of these inserts matters to the case on RECORDNO >= 3: "UPS Ground" and "FedEx"
    // come first and fall below 3, and "UPS Air" passes the number but is dropped by the second
    // term, which leaves five rows.
    for (const char* m : {"UPS Ground", "FedEx", "UPS Air", "O'Neil Freight", "Straße Kurier", "Strasse Kurier",
                          "Yılmaz Kargo", "YILMAZ Lojistik"}) {
        data::Shipping::table().clear(ctx.SHI);
        ctx.SHI.SHIPPINGMETHOD = m;
        ASSERT_EQ(ctx.Access.Shipping.insert(), Level::Benign);
    }
    window::PagedList list(ctx.connection(), data::Shipping::table(), {{"Method", "SHIPPINGMETHOD", "@s20", 20}});
    // The key gives the list its order, and it is set once before the loop; each case then changes
    // only the filter.
    list.setKey(&data::Shipping::ShippingMethod_Key.get());
    for (const Case& c : cases) {
        const QString text = window::queryText(fields, c.terms);
        EXPECT_EQ(text, c.text);
        QString error;
        // No terms give an empty text, which is replaced by the constant 1 so that there is an
        // expression to parse. Being true for every record, it lets all eight rows through.
        auto e = expr::Expression::parse(text.isEmpty() ? QStringLiteral("1") : text,
                                         {&data::Shipping::table(), {}, {}, {}}, &error);
        ASSERT_TRUE(e) << error.toStdString();
        files::Condition typed = e->condition();
        // The flag is set before the condition is moved into the list, since this local must not
        // be relied on after the move.
        typed.typed = true;
        list.setFilter(std::move(typed));
        QStringList rows;
        // The loop is written out because the rows helper takes a ListFrame, while this is a bare
        // PagedList without a frame.
        for (int r = 0; r < list.model()->rowCount(); ++r)
            rows << list.model()->cellText(r, 0);
        EXPECT_EQ(rows, c.rows) << text.toStdString();
    }
    QString error;
    // An empty text is also what an empty set of terms gives, so a caller has to look at the error
    // to tell a refused value from no query.
    EXPECT_TRUE(window::queryText(fields, {{1, window::QueryOp::Equal, "ten"}}, &error).isEmpty());
    EXPECT_EQ(error, "ten cannot be used with Number.");

    // Saved by name under the list's section, read back into another form.
    settings::SettingsManager store(p.tw.world());
    window::QueryForm first(fields);
    first.setStore(&store, "Brw:ShippingMethod");
    // The comma within "air, sea" checks that a value with punctuation comes back whole and is not
    // split when the terms are stored and read.
    first.setTerms({{0, window::QueryOp::Contains, "air, sea"}, {1, window::QueryOp::Greater, "2"}});
    first.saveAs("Fast ones");
    window::QueryForm second(fields);
    second.setStore(&store, "Brw:ShippingMethod");
    EXPECT_EQ(second.saved(), QStringList{"Fast ones"});
    ASSERT_TRUE(second.load("Fast ones"));
    // Comparing the query texts covers field, operator and value of both terms at once.
    EXPECT_EQ(second.text(), first.text());
    EXPECT_FALSE(second.load("Missing"));
}

// A list of shipping methods with a query on the method.
lists::ListConfig shippingQueryList()
{
    lists::ListConfig c;
    c.procedure = "Brw:QueryTest";
    c.table = &data::Shipping::table();
    c.tabs = {{QString(), &data::Shipping::ShippingMethod_Key.get(), QString()}};
    c.columns = {{"Method", "SHIPPINGMETHOD", "@s20", 20}};
    c.queryFields = {{"Method", "SHI:SHIPPINGMETHOD", "@s20"}};
    return c;
}

// Follows a query from the form to the list and on to the global QBEFilter, then a broken query
// and an empty one. The filter in force must change only when the new text can be used.
TEST(Queries, theListsQueryFiltersItAndIsHandedOn)
{
    Program p;
    data::Context ctx(p.tw.world());
    ctx.Access.Shipping.open();
    for (const char* m : {"UPS Ground", "FedEx", "UPS Air"}) {
        data::Shipping::table().clear(ctx.SHI);
        ctx.SHI.SHIPPINGMETHOD = m;
        ASSERT_EQ(ctx.Access.Shipping.insert(), Level::Benign);
    }
    lists::ListFrame* list = lists::ListFrame::open(ctx, shippingQueryList());
    ASSERT_TRUE(list);
    QTest::mouseClick(list->button("Query"), Qt::LeftButton);
    ASSERT_TRUE(list->queryForm());
    list->queryForm()->setTerms({{0, window::QueryOp::BeginsWith, "ups"}});
    // The OK button is found by its object name. Pressing it builds the text from the terms and
    // applies it to the list that owns the form.
    QTest::mouseClick(list->queryForm()->findChild<QPushButton*>("OK"), Qt::LeftButton);
    EXPECT_EQ(rows(list), (QStringList{"UPS Air", "UPS Ground"}));
    EXPECT_EQ(data::GLO().QBEFilter, "SUB(UPPER(SHI:SHIPPINGMETHOD), 1, 3) = 'UPS'");
    // The comparison has no right side and cannot be parsed. The two rows counted next show that
    // the earlier filter stays in force.
    EXPECT_FALSE(list->applyQuery("SHI:SHIPPINGMETHOD = ")) << "a broken query is refused with a message";
    EXPECT_EQ(rows(list).size(), 2);
    // An empty text takes the filter off, so all three rows return and QBEFilter is emptied with
    // it.
    EXPECT_TRUE(list->applyQuery(""));
    EXPECT_EQ(rows(list).size(), 3);
    EXPECT_TRUE(data::GLO().QBEFilter.empty());
    // Gone before its context is: no later change notice reaches it.
    const QPointer<lists::ListFrame> closed(list);
    list->close();
    if (closed)
        closed->deleteLater();
    settle();
}

// Opens the same list twice, first with no query name and then with one, and saves one query each
// time. Both have the same procedure, so only the query name can part the two sections.
TEST(Queries, savedUnderTheListsQueryNameElseItsProcedure)
{
    testing_support::TablesProgram p;
    data::Context ctx(p.tw.world());
    ctx.Access.Shipping.open();
    for (const char* name : {"", "Brw:QueryTests"}) {
        SCOPED_TRACE(name);
        lists::ListConfig c = shippingQueryList();
        c.queryName = name;
        lists::ListFrame* list = lists::ListFrame::open(ctx, c);
        ASSERT_TRUE(list);
        QTest::mouseClick(list->button("Query"), Qt::LeftButton);
        ASSERT_TRUE(list->queryForm());
        list->queryForm()->setTerms({{0, window::QueryOp::BeginsWith, "ups"}});
        list->queryForm()->saveAs(*name ? "Named" : "Unnamed");
        // Gone before its context is: no later change notice reaches it.
        const QPointer<lists::ListFrame> closed(list);
        list->close();
        if (closed)
            closed->deleteLater();
        settle();
    }
    settings::SettingsManager* store = &p.store;
    // A separate form reads the store, so what it finds was really saved and not just kept in the
    // list's own form. The two section names differ by one letter, and each must give only its own
    // query.
    window::QueryForm read({{"Method", "SHI:SHIPPINGMETHOD", "@s20"}});
    read.setStore(store, "Brw:QueryTest");
    EXPECT_EQ(read.saved(), QStringList{"Unnamed"});
    read.setStore(store, "Brw:QueryTests");
    EXPECT_EQ(read.saved(), QStringList{"Named"});
}

// One list with two tabs checks the options set by hand in ListConfig: tab colours, a totals line
// for each tab, row colours and the limit to a single open copy.
TEST(ListFrames, tabColoursTotalsAndASingleCopy)
{
    Program p;
    data::Context ctx(p.tw.world());
    ctx.Access.Referer.open();
    for (auto [s, f] : {std::pair{"WEB", "Web site"}, std::pair{"TV", "Television"}}) {
        data::Referer::table().clear(ctx.REF);
        ctx.REF.SHORTNAME = s;
        ctx.REF.FULLNAME = f;
        ASSERT_EQ(ctx.Access.Referer.insert(), Level::Benign);
    }
    lists::ListConfig c;
    c.procedure = "Brw:Single";
    c.table = &data::Referer::table();
    c.tabs = {{"By Name", &data::Referer::ShortNamer_Key.get(), QString()},
              {"By Full Name", &data::Referer::LongName_Key.get(), QString()}};
    c.columns = {{"Name", "SHORTNAME", "@s5", 5}};
    c.tabColours = true;
    c.singleInstance = true;
    // The tab number passed in counts from 0, so the first tab shows "Tab 1".
    c.totalsLine = [](data::Context&, int tab) { return QStringLiteral("Tab %1").arg(tab + 1); };
    // The cast is valid only because c.table is the Referer table; a list on another table would
    // need its own record type here. An invalid QColor means no colour of its own, which is why
    // the "WEB" row has no foreground data below.
    c.rowColours = [](const files::Row& r) {
        const bool tv = static_cast<const data::Referer&>(*r.record).SHORTNAME == "TV";
        return window::RowColours{tv ? QColor(Qt::red) : QColor(), {}, {}, {}};
    };
    lists::ListFrame* list = lists::ListFrame::open(ctx, c);
    ASSERT_TRUE(list);
    auto* tabs = list->findChild<QTabBar*>();
    ASSERT_TRUE(tabs);
    // Red marks the current tab and black the others, and the colours have to follow when the
    // second tab is chosen.
    EXPECT_EQ(tabs->tabTextColor(0), QColor(255, 0, 0));
    EXPECT_EQ(tabs->tabTextColor(1), QColor(0, 0, 0));
    EXPECT_EQ(list->findChild<QLabel*>("Totals")->text(), "Tab 1");
    EXPECT_EQ(rows(list), (QStringList{"TV", "WEB"}));
    auto* model = list->list()->model();
    EXPECT_EQ(model->data(model->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model->data(model->index(1, 0), Qt::ForegroundRole).isValid());
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->tabTextColor(1), QColor(255, 0, 0));
    EXPECT_EQ(list->findChild<QLabel*>("Totals")->text(), "Tab 2");
    EXPECT_EQ(rows(list), (QStringList{"TV", "WEB"})) << "Television before Web site";

    // The second open is made from another context, so the limit applies across contexts. The
    // caller sees a null frame together with a cancelled response.
    data::Context again(p.tw.world());
    EXPECT_EQ(lists::ListFrame::open(again, c), nullptr) << "the open copy is brought forward instead";
    EXPECT_EQ(again.GlobalResponse, platform::RequestCancelled);
    list->close();
    // Deleted at once instead of through the event loop, so that the copy is surely gone before
    // the next open. The delete goes through QWidget, whose destructor is virtual.
    delete static_cast<QWidget*>(list);
    data::Context third(p.tw.world());
    lists::ListFrame* next = lists::ListFrame::open(third, c);
    EXPECT_TRUE(next) << "once the copy is closed a new one opens";
    // Also correct if the open failed: a null pointer stays null through the cast, and deleting
    // null does nothing.
    delete static_cast<QWidget*>(next);
}

namespace {

// Writes straight to the file, past any list that is open, and ends its context on return. Tests
// use it to set up records and to play the part of another window.
void addReferers(Program& p, std::initializer_list<std::pair<const char*, const char*>> referers)
{
    data::Context ctx(p.tw.world());
    ctx.Access.Referer.open();
    for (auto [s, f] : referers) {
        data::Referer::table().clear(ctx.REF);
        ctx.REF.SHORTNAME = s;
        ctx.REF.FULLNAME = f;
        ASSERT_EQ(ctx.Access.Referer.insert(), Level::Benign);
    }
}

// The referers as stored, "short=full" in key order.
QStringList storedReferers(Program& p)
{
    data::Context ctx(p.tw.world());
    ctx.Access.Referer.open();
    ctx.Access.Referer.setAtStart(data::Referer::ShortNamer_Key);
    QStringList out;
    while (ctx.Access.Referer.tryNext() == Level::Benign)
        out << ctx.REF.SHORTNAME.qstr() + "=" + ctx.REF.FULLNAME.qstr();
    return out;
}

QString typed(window::Form* form, const char* field)
{
    // The field must be the object name of a line edit in this form, since the result of the
    // search is used unchecked.
    return form->findChild<QLineEdit*>(field)->text();
}

} // namespace

// One long walk in which each part starts where the last one stopped: plain moves, a save on the
// way, refused saves, a change and a removal from elsewhere, and Cancel. Moving or leaving out a
// part changes the record the next one expects.
TEST(FormNavigation, theFormMovesThroughItsListSavingWhatWasTypedOnTheWay)
{
    Program p;
    addReferers(p, {{"A", "Alpha"}, {"B", "Bravo"}, {"C", "Charlie"}, {"D", "Delta"}});
    lists::ListFrame* list = p.open("Brw:Referer");
    ASSERT_TRUE(list);
    // Row 1 is "B", so the form opens there and the first move forward shows "C".
    list->list()->setCurrentRow(1);
    QTest::mouseClick(list->button("Change"), Qt::LeftButton);
    window::Form* form = openForm();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->navigates());
    QLineEdit* name = form->findChild<QLineEdit*>("SHORTNAME");
    data::Context& ctx = list->context();

    // By the bar's buttons, or Ctrl and a move key in an entry.
    const struct {
        int vcr;
        Qt::Key key; // none: the button
        QString shows;
    } moves[] = {
        {window::VCRForward, Qt::Key_unknown, "C"},  {window::VCRForward, Qt::Key_unknown, "D"},
        {window::VCRForward, Qt::Key_unknown, "D"},  {window::VCRFirst, Qt::Key_unknown, "A"},
        {window::VCRBackward, Qt::Key_unknown, "A"}, {window::VCRLast, Qt::Key_unknown, "D"},
        {window::VCRBackward, Qt::Key_Up, "C"},      {window::VCRFirst, Qt::Key_Home, "A"},
        {window::VCRForward, Qt::Key_Down, "B"},
    };
    for (const auto& m : moves) {
        // For a key press the vcr value is not sent; it only names the move the key stands for and
        // labels a failure.
        if (m.key == Qt::Key_unknown)
            QTest::mouseClick(form->navigationButton(m.vcr), Qt::LeftButton);
        else
            QTest::keyClick(name, m.key, Qt::ControlModifier);
        EXPECT_EQ(name->text(), m.shows) << m.vcr;
        EXPECT_EQ(list->list()->model()->cellText(list->list()->currentRow(), 0), m.shows)
            << "the list's highlight follows the form";
        // The request is used up by each move. Left standing, it would still be there for whatever
        // reads the context next.
        EXPECT_EQ(ctx.VCRRequest, window::VCRNone);
    }
    EXPECT_EQ(form->windowTitle(), "Change Referer Information...");

    // What was typed is saved before the move.
    p.person.shown.clear();
    QLineEdit* full = form->findChild<QLineEdit*>("FULLNAME");
    // The form is on "B" here. Moving forward must store "Bravo Two" in it without a message and
    // show "C".
    type(full, "Bravo Two");
    QTest::mouseClick(form->navigationButton(window::VCRForward), Qt::LeftButton);
    EXPECT_EQ(name->text(), "C");
    EXPECT_TRUE(p.person.shown.empty());
    EXPECT_EQ(storedReferers(p), (QStringList{"A=Alpha", "B=Bravo Two", "C=Charlie", "D=Delta"}));
    EXPECT_EQ(rows(list, 1), (QStringList{"Alpha", "Bravo Two", "Charlie", "Delta"}));

    // A save that is refused keeps the form on its record, the entry in focus.
    const struct {
        const char* name;
        QString caption, text;
    } refused[] = {
        {"", "Whoops...", "Please enter the Name."},
        {"a", "Duplicate Key Error", "Adding this record creates a duplicate entry for the key: REF:ShortNamer_Key"},
    };
    // QApplication::focusWidget() answers only for the active window, so the form is made active
    // before the focus is checked.
    form->activateWindow();
    for (const auto& r : refused) {
        p.person.shown.clear();
        type(name, r.name);
        QTest::mouseClick(form->navigationButton(window::VCRForward), Qt::LeftButton);
        ASSERT_EQ(p.person.shown.size(), 1u) << r.name;
        EXPECT_EQ(p.person.shown[0].caption, r.caption);
        EXPECT_EQ(p.person.shown[0].text, r.text);
        EXPECT_EQ(full->text(), "Charlie") << "still on the same record";
        EXPECT_EQ(QApplication::focusWidget(), name);
        EXPECT_EQ(list->list()->model()->cellText(list->list()->currentRow(), 0), "C");
    }
    EXPECT_EQ(storedReferers(p), (QStringList{"A=Alpha", "B=Bravo Two", "C=Charlie", "D=Delta"}));

    // Changed by another station meanwhile: refused, and the form shows what is stored now.
    {
        data::Context other(p.tw.world());
        other.Access.Referer.open();
        other.REF.SHORTNAME = "C";
        // The record is fetched first so that the update works on the stored "C" and alters only
        // its full name.
        ASSERT_EQ(other.Access.Referer.fetch(data::Referer::ShortNamer_Key), Level::Benign);
        other.REF.FULLNAME = "Charlie Elsewhere";
        ASSERT_EQ(other.Access.Referer.update(), Level::Benign);
    }
    p.person.shown.clear();
    // The refused "a" is still in the entry from the loop above, so the name is put back first;
    // otherwise the duplicate would be reported and not the change made elsewhere.
    type(name, "C");
    type(full, "Charlie Here");
    QTest::mouseClick(form->navigationButton(window::VCRForward), Qt::LeftButton);
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].text, "This record was changed by another station.");
    EXPECT_EQ(name->text(), "C");
    EXPECT_EQ(full->text(), "Charlie Elsewhere");

    // Removed by another station after the list read it: said, and the form stays.
    {
        data::Context other(p.tw.world());
        other.Access.Referer.open();
        other.REF.SHORTNAME = "D";
        ASSERT_EQ(other.Access.Referer.fetch(data::Referer::ShortNamer_Key), Level::Benign);
        ASSERT_EQ(other.Access.Referer.deleteRecord(), Level::Benign);
    }
    p.person.shown.clear();
    // The list still holds "D" as the row after "C", so the form tries to go there and finds the
    // record gone. The list reads its rows again and drops it, with the highlight staying on "C".
    QTest::mouseClick(form->navigationButton(window::VCRForward), Qt::LeftButton);
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].caption, "Record Not Found");
    EXPECT_EQ(name->text(), "C");
    EXPECT_EQ(rows(list), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(list->list()->model()->cellText(list->list()->currentRow(), 0), "C");

    // Cancel drops the typing; the list answers as after a completed update.
    type(full, "Not kept");
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
    // No form may be left showing, while the highlight is still on the record the form had
    // reached.
    EXPECT_FALSE(openForm());
    EXPECT_EQ(list->list()->model()->cellText(list->list()->currentRow(), 0), "C");
    EXPECT_EQ(rows(list, 1), (QStringList{"Alpha", "Bravo Two", "Charlie Elsewhere"}));
    // "Not kept" is nowhere to be found, but the changes saved during earlier moves remain: Cancel
    // undoes only what was typed since the last one.
    EXPECT_EQ(storedReferers(p), (QStringList{"A=Alpha", "B=Bravo Two", "C=Charlie Elsewhere"}));
    list->close();
    settle();
}

// Leaving an insert by a move button either stores the new record or, with nothing typed, drops
// it. Either way the form goes on as a change form for the next record.
TEST(FormNavigation, anInsertMovesOnAsAChangeOfTheRecordReached)
{
    const struct {
        const char *name, *full;
        QStringList stored;
    } cases[] = {
        {"", "", {"A=Alpha", "B=Bravo", "C=Charlie"}}, // nothing typed: its number goes back
        {"BB", "Between", {"A=Alpha", "B=Bravo", "BB=Between", "C=Charlie"}},
    };
    for (const auto& c : cases) {
        Program p;
        addReferers(p, {{"A", "Alpha"}, {"B", "Bravo"}, {"C", "Charlie"}});
        lists::ListFrame* list = p.open("Brw:Referer");
        ASSERT_TRUE(list);
        // Both cases must land on "C": after "B" when the blank insert is dropped, and after "BB",
        // which sorts between "B" and "C", when it is stored.
        list->list()->setCurrentRow(1);
        QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
        window::Form* form = openForm();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), "Add New Referer...");
        type(form, "SHORTNAME", c.name);
        type(form, "FULLNAME", c.full);
        QTest::mouseClick(form->navigationButton(window::VCRForward), Qt::LeftButton);
        EXPECT_EQ(typed(form, "SHORTNAME"), "C");
        EXPECT_EQ(form->windowTitle(), "Change Referer Information...");
        EXPECT_EQ(storedReferers(p), c.stored);
        {
            data::Context check(p.tw.world());
            // Counts the rows of the table itself, without going through the key walk of
            // storedReferers, so a leftover blank record would show up in the number.
            files::Statement s = check.connection().prepare(files::Store::Data, "SELECT COUNT(*) FROM \"Referer\"");
            ASSERT_EQ(s.step(), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int(s.get(), 0), c.stored.size()) << "no reserved record is left behind";
        }
        // OK now changes the record reached; it adds nothing.
        QLineEdit* full = form->findChild<QLineEdit*>("FULLNAME");
        type(full, "Charles");
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        settle();
        // "C" is last in both cases, so the expected result differs from the earlier one only in
        // that entry.
        QStringList after = c.stored;
        after.last() = "C=Charles";
        EXPECT_EQ(storedReferers(p), after);
        list->close();
        settle();
    }
}

// Calls the form directly in view mode with the list offered for navigation, and checks that a
// page move goes as many rows as the list shows.
TEST(FormNavigation, pageMovesGoARowsShownAtATimeAndViewModeOnlyReads)
{
    Program p;
    addReferers(p, {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}, {"F", "6"}, {"G", "7"}});
    lists::ListFrame* list = p.open("Brw:Referer");
    ASSERT_TRUE(list);
    settle();
    // A page of three: the window made as tall as a rows area of three rows needs.
    QTableView* view = list->list()->table();
    // The window's height less the viewport's is everything around the rows; adding three row
    // heights leaves room for just three. The sizes are real only after the settle() above, and
    // the new ones only after the one below.
    list->resize(list->width(), list->height() - view->viewport()->height() +
                                    3 * view->verticalHeader()->defaultSectionSize() + 2);
    settle();
    ASSERT_EQ(list->list()->rowsShown(), 3);
    list->list()->home();
    data::Context& ctx = list->context();
    // The form works on the record in the context, so the current row, "A" after home(), is copied
    // there before the call.
    ctx.REF = static_cast<const data::Referer&>(*list->list()->current());
    ctx.GlobalRequest = platform::ViewRecord;
    // The list has to be offered before the form is called, as this is how the form learns what it
    // may move through.
    window::offerNavigation(ctx, list->list());
    int answer = 0;
    [](data::Context& c, int& out) -> runtime::Task { out = co_await runtime::call("Upd:Referer", c); }(ctx, answer);
    window::Form* form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "View Record");
    EXPECT_FALSE(form->okButton()->isVisible());
    // With three rows to a page, A goes to D and then G; a further page forward stays on G, and
    // two pages back lead to D and A.
    const struct {
        int vcr;
        QString shows;
    } moves[] = {{window::VCRPageForward, "D"},
                 {window::VCRPageForward, "G"},
                 {window::VCRPageForward, "G"},
                 {window::VCRPageBackward, "D"},
                 {window::VCRPageBackward, "A"}};
    for (const auto& m : moves) {
        form->navigate(m.vcr);
        EXPECT_EQ(typed(form, "SHORTNAME"), m.shows);
    }
    // The same typing and move would save in a change form; here the text is dropped and the
    // stored records stay as they were.
    type(form, "FULLNAME", "changed in view");
    form->navigate(window::VCRForward);
    EXPECT_EQ(storedReferers(p).join(","), "A=1,B=2,C=3,D=4,E=5,F=6,G=7") << "a view saves nothing";
    form->close();
    settle();
    // The coroutine writes the answer only when the form has ended, so it is read after close()
    // and settle().
    EXPECT_EQ(answer, platform::RequestCancelled);
    list->close();
    settle();
}

// A key of two spaces is refused just like an empty one. The second case also fills in the full
// name, to show that other entries do not make up for a missing key.
TEST(FormChecks, aBlankKeyIsRefusedWithItsMessageAndTheFormStaysOpen)
{
    const struct {
        const char* list;
        QStringList entries;
        const char* focus;
        QString text;
    } cases[] = {
        {"Brw:ShippingMethod", {"  "}, "SHIPPINGMETHOD", "Please enter the Shipping Method."},
        {"Brw:Referer", {"", "Nobody"}, "SHORTNAME", "Please enter the Name."},
    };
    for (const auto& c : cases) {
        Program p;
        lists::ListFrame* list = p.open(c.list);
        ASSERT_TRUE(list);
        add(list, c.entries);
        // The form add() opened should still be there after its OK, which is how the refusal
        // shows.
        window::Form* form = openForm();
        ASSERT_TRUE(form) << c.list;
        ASSERT_EQ(p.person.shown.size(), 1u);
        EXPECT_EQ(p.person.shown[0].caption, "Whoops...");
        EXPECT_EQ(p.person.shown[0].text, c.text);
        // Asks the form for its own focus child, which does not need the window to be active as
        // QApplication::focusWidget() does.
        EXPECT_EQ(form->focusWidget(), form->findChild<QLineEdit*>(c.focus));
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(list->list()->empty());
        data::Context check(p.tw.world());
        const char* table = c.list == QString("Brw:Referer") ? "Referer" : "Shipping";
        // Counted in the table itself, since an empty list alone would not show whether a blank
        // record was left in the file. The table name is chosen from the two literals above.
        files::Statement s = check.connection().prepare(
            files::Store::Data, QString("SELECT COUNT(*) FROM \"%1\"").arg(table).toStdString());
        ASSERT_EQ(s.step(), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(s.get(), 0), 0) << c.list;
        list->close();
        settle();
    }
}

TEST(FormFrame, setUpColourAndTheListsRightClickMenu)
{
    Program p;
    {
        data::Context ctx(p.tw.world());
        ctx.Access.SetUp.open();
        ctx.SET.RECORDNO = 1;
        // The set-up record may or may not exist already, so the outcome decides between update
        // and insert. The colour is set afterwards because a successful fetch fills the record
        // from the file.
        const bool there = ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) == Level::Benign;
        ctx.SET.COLOR = 0x0000FF; // red, in blue-green-red bytes
        ASSERT_EQ(there ? ctx.Access.SetUp.update() : ctx.Access.SetUp.insert(), Level::Benign);
    }
    lists::ListFrame* list = p.open("Brw:ShippingMethod");
    ASSERT_TRUE(list);
    add(list, {"FedEx"});

    // The menu's items act as the update buttons.
    QStringList items;
    // The timer is set before the event is sent, so its function can run while the menu is up,
    // even if sendEvent does not return until the menu closes. With no menu, items stays empty and
    // the comparison below fails.
    QTimer::singleShot(0, [&] {
        QMenu* menu = list->openMenu();
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                items << a->text();
        // The first item is Add. It is triggered before the menu is closed, so the insert form
        // checked below comes from the menu itself.
        menu->actions().front()->trigger();
        menu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list, &click);
    EXPECT_EQ(items, (QStringList{"&Add", "&Change", "&Delete"}));
    window::Form* form = openForm();
    ASSERT_TRUE(form) << "Add from the menu opens the form";
    EXPECT_EQ(form->windowTitle(), "Record will be Added");
    // The stored 0x0000FF has its low byte as red, which gives QColor(255, 0, 0) on the form
    // opened from this list.
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(255, 0, 0));

    EXPECT_TRUE(form->navigates());
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();

    // A list of other records is not one for this form to move through.
    window::PagedList referers(list->context().connection(), data::Referer::table(), {{"Name", "SHORTNAME"}});
    list->context().GlobalRequest = platform::InsertRecord;
    window::offerNavigation(list->context(), &referers);
    [](data::Context& c) -> runtime::Task { co_await runtime::call("Upd:ShippingMethod", c); }(list->context());
    form = openForm();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->navigates());
    EXPECT_FALSE(form->navigationButton(window::VCRForward)->isVisible());
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
    // Takes the offer back, since referers is a local object and the context must not be left
    // pointing to it.
    window::offerNavigation(list->context(), nullptr);
    list->close();
    settle();
}

TEST(ListFrames, aListReadsItsRecordsAgainWhenItIsActiveAgain)
{
    Program p;
    addReferers(p, {{"B", "Bravo"}});
    lists::ListFrame* list = p.open("Brw:Referer");
    ASSERT_TRUE(list);
    // Stored after the list was read, so the list goes on showing only "B" until it is activated.
    addReferers(p, {{"A", "Alpha"}}); // by another window or station
    EXPECT_EQ(rows(list), QStringList{"B"});
    // Sent straight to the list, so the test does not depend on the window system really switching
    // windows.
    QEvent active(QEvent::WindowActivate);
    QApplication::sendEvent(list, &active);
    EXPECT_EQ(rows(list), (QStringList{"A", "B"}));
    // "B" has moved from row 0 to row 1, so the highlight follows the record and not the row
    // number.
    EXPECT_EQ(list->list()->model()->cellText(list->list()->currentRow(), 0), "B") << "the highlight stays";
    list->close();
    settle();
}

// A first record is saved through the form, then a second insert form starts blank and its history
// gesture fills in the saved value. Each form is also tried with the gesture that belongs to the
// other.
TEST(FormFrame, theHistoryKeyPutsBackTheValueLastSavedOnTheContext)
{
    const struct {
        const char* list;
        QStringList entries;
        const char* field;
        bool doubleClick; // else Ctrl+'
    } cases[] = {
        {"Brw:ShippingMethod", {"FedEx"}, "SHIPPINGMETHOD", false},
        {"Brw:Referer", {"WEB", "Our web site"}, "FULLNAME", true},
    };
    for (const auto& c : cases) {
        Program p;
        lists::ListFrame* list = p.open(c.list);
        ASSERT_TRUE(list);
        // This save is what gives the history something to put back.
        add(list, c.entries);
        QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
        window::Form* form = openForm();
        ASSERT_TRUE(form);
        auto* edit = form->findChild<QLineEdit*>(c.field);
        // The key of the other kind does nothing.
        if (c.doubleClick)
            QTest::keyClick(edit, Qt::Key_Apostrophe, Qt::ControlModifier);
        else
            QTest::mouseDClick(edit, Qt::LeftButton);
        EXPECT_EQ(edit->text(), "") << c.list;
        if (c.doubleClick)
            QTest::mouseDClick(edit, Qt::LeftButton);
        else
            QTest::keyClick(edit, Qt::Key_Apostrophe, Qt::ControlModifier);
        // The field tested is the last entry of its form in both cases, so entries.last() is the
        // value saved before.
        EXPECT_EQ(edit->text(), c.entries.last()) << c.list;
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        settle();
        list->close();
        settle();
    }
}

// The frame keeps its menus by what the lists tell it: once as a list opens,
// once as it goes (closed or deleted), and the query event on every selection.
TEST(ListFrames, tellTheFrameAsTheyOpenMoveAndGo)
{
    // Declared before the program and the context, so the host is destroyed after them and can
    // still be told of things while they end.
    testing_support::FrameRecorder host;
    Program p;
    runtime::Runtime::get().setHost(&host);
    data::Context ctx(p.tw.world());
    ctx.Access.Referer.open();
    for (const char* s : {"A", "B"}) {
        data::Referer::table().clear(ctx.REF);
        ctx.REF.SHORTNAME = s;
        ASSERT_EQ(ctx.Access.Referer.insert(), Level::Benign);
    }
    lists::ListConfig c;
    c.procedure = "Brw:Told";
    c.table = &data::Referer::table();
    c.tabs = {{QString(), &data::Referer::ShortNamer_Key.get(), QString()}};
    c.columns = {{"Name", "SHORTNAME", "@s5", 5}};
    c.frameEvent = 1027;
    c.queryEvent = 1032;
    // settle() comes first so that notices still queued arrive. The swap then empties the
    // recorder, so each call returns only what was heard since the one before.
    const auto heard = [&] {
        settle();
        std::vector<std::pair<int, QVariant>> out;
        out.swap(host.heard);
        return out;
    };

    lists::ListFrame* first = lists::ListFrame::open(ctx, c);
    ASSERT_TRUE(first);
    first->show();
    auto h = heard();
    // Counts the pair of event and value, so exactly one opening notice is asked for while other
    // events may come along with it.
    EXPECT_EQ(std::count(h.begin(), h.end(), std::pair<int, QVariant>{1027, true}), 1);

    first->list()->table()->setFocus();
    // The table needs the focus for the key to reach it. Down moves the selection from "A" to "B",
    // which must raise the query event.
    QTest::keyClick(first->list()->table(), Qt::Key_Down);
    h = heard();
    EXPECT_TRUE(std::any_of(h.begin(), h.end(), [](const auto& e) { return e.first == 1032; }));

    first->close();
    h = heard();
    EXPECT_EQ(std::count(h.begin(), h.end(), std::pair<int, QVariant>{1027, false}), 1);

    // Deleted without a close, as the runtime ends its windows: still told once.
    lists::ListFrame* second = lists::ListFrame::open(ctx, c);
    ASSERT_TRUE(second);
    // Throws away the notices of the second list's opening, so that the next count is about its
    // deletion alone.
    heard();
    second->deleteLater();
    h = heard();
    EXPECT_EQ(std::count(h.begin(), h.end(), std::pair<int, QVariant>{1027, false}), 1);
    // This list sent its closing notice at close(), so deleting it now must send nothing more.
    first->deleteLater();
    EXPECT_TRUE(heard().empty()) << "a closed list is not told of twice";
    // The recorder is a local object, so the runtime is made to let go of it before the test
    // returns.
    runtime::Runtime::get().setHost(nullptr);
}
