#include "data/Library.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/expr/Expression.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/FileDrop.h"
#include "platform/window/Form.h"
#include "platform/window/Query.h"
#include "shared/forms/ShippingMethodForm.h"
#include "tables/common/ListFrame.h"
#include "tables/common/TablesLibrary.h"
#include "tables/reference/ShippingReferer.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using files::Level;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Answers the messages as a person would, and remembers them.
struct Operator : errors::Presenter {
    std::vector<unsigned> answers;
    std::vector<errors::Message> shown;
    unsigned present(const errors::Message& m) override
    {
        shown.push_back(m);
        if (answers.empty())
            return m.defaultButton;
        unsigned a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
};

// A program with its procedures registered, without a frame.
struct Program {
    testing_support::TestWorld tw;
    Operator person;
    Program()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        platform::ThreadContext::setFactory(tw.world(),
                                            [](platform::World& w) { return std::make_unique<data::Context>(w); });
        routines::registerProcedures(rt);
        tables::registerProcedures(rt);
        accesskit::Session::instance().reset();
        accesskit::Session::instance().setHashCost(accesskit::HashCost::Minimum);
    }
    ~Program() { runtime::Runtime::get().errors().setPresenter(nullptr); }

    tables::ListFrame* open(const char* name)
    {
        return qobject_cast<tables::ListFrame*>(runtime::Runtime::get().start(name));
    }
};

window::Form* openForm()
{
    settle();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<window::Form*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

QStringList shown(tables::ListFrame* list, int column = 0)
{
    QStringList out;
    for (int r = 0; r < list->list()->model()->rowCount(); ++r)
        out << list->list()->model()->cellText(r, column);
    return out;
}

// Adds through the list's own button and form, as an operator does.
void add(tables::ListFrame* list, const QStringList& entries)
{
    QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
    window::Form* form = openForm();
    ASSERT_TRUE(form);
    auto edits = form->findChildren<QLineEdit*>();
    for (int i = 0; i < entries.size(); ++i) {
        edits[i]->clear();
        QTest::keyClicks(edits[i], entries[i]);
    }
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
}

} // namespace

TEST(ShippingMethods, addChangeDeleteAndLocateAsAnOperatorDoes)
{
    Program p;
    tables::ListFrame* list = p.open("Brw:ShippingMethod");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Shipping Methods...");
    EXPECT_FALSE(list->button("Change")->isEnabled()) << "nothing to change in an empty list";
    EXPECT_FALSE(list->button("Print")->isEnabled()) << "its listing is not there yet";

    for (const char* m : {"UPS Ground", "FedEx", "Courier"})
        add(list, {m});
    EXPECT_EQ(shown(list), (QStringList{"Courier", "FedEx", "UPS Ground"}));
    EXPECT_EQ(list->list()->model()->cellText(list->list()->currentRow(), 0), "Courier")
        << "the record just added is highlighted";

    // A name that exists is refused with the standard message; the form stays open.
    p.person.shown.clear();
    QTest::mouseClick(list->button("Insert"), Qt::LeftButton);
    window::Form* form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Record will be Added");
    QTest::keyClicks(form->findChild<QLineEdit*>("SHIPPINGMETHOD"), "fedex");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].caption, "Duplicate Key Error");
    ASSERT_EQ(openForm(), form);
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
    {
        data::Context check(p.tw.world());
        files::Statement s = check.connection().prepare(files::Store::Data, "SELECT COUNT(*) FROM \"Shipping\"");
        ASSERT_EQ(s.step(), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(s.get(), 0), 3) << "the cancelled form left no reserved record";
    }
    EXPECT_EQ(shown(list), (QStringList{"Courier", "FedEx", "UPS Ground"}));

    // The locator, then a change of the highlighted record.
    list->list()->table()->setFocus();
    QTest::keyClicks(list->list()->table(), "fe");
    EXPECT_EQ(list->list()->model()->cellText(list->list()->currentRow(), 0), "FedEx");
    QTest::mouseClick(list->button("Change"), Qt::LeftButton);
    form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Record will be Changed");
    auto* edit = form->findChild<QLineEdit*>("SHIPPINGMETHOD");
    EXPECT_EQ(edit->text(), "FedEx");
    EXPECT_EQ(edit->maxLength(), 20);
    edit->clear();
    QTest::keyClicks(edit, "Air Freight");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(shown(list), (QStringList{"Air Freight", "Courier", "UPS Ground"}));

    // Delete asks first; No keeps the record.
    p.person.answers = {errors::No};
    QTest::mouseClick(list->button("Delete"), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.person.shown.back().text, "Are you sure you want to delete the highlighted record?");
    EXPECT_EQ(shown(list).size(), 3);
    p.person.answers = {errors::Yes};
    QTest::mouseClick(list->button("Delete"), Qt::LeftButton);
    settle();
    EXPECT_EQ(shown(list), (QStringList{"Courier", "UPS Ground"}));
    list->close();
    settle();
    EXPECT_EQ(runtime::Runtime::get().openContexts(), 0);
}

TEST(ShippingMethods, rightsGovernTheButtonsAndTheOpen)
{
    Program p;
    files::Connection& conn = *new files::Connection(p.tw.world());
    const accesskit::Handle boss = accesskit::ds_LoginText(conn, "", ""); // no operators yet: everything allowed
    accesskit::NewUser first;
    first.login = "boss";
    first.password = "secret1";
    ASSERT_EQ(accesskit::ds_InsertUserEx(conn, boss, first), accesskit::InsertResult::Done);
    accesskit::NewUser clerk;
    clerk.login = "clerk";
    clerk.password = "secret2";
    ASSERT_EQ(accesskit::ds_InsertUserEx(conn, boss, clerk), accesskit::InsertResult::Done);
    int number = 0;
    for (const auto& u : accesskit::ds_UsersEx(conn, boss))
        if (u.login == "clerk")
            number = u.number;

    struct Case {
        std::uint32_t mask;
        bool opens, add, change, remove;
    } cases[] = {
        {0x1 | 0x4, true, false, true, true}, // no Add; Delete follows Change
        {0x1 | 0x2, true, true, false, false},
        {0x2 | 0x4, false, false, false, false}, // without bit 0 the list does not open
    };
    for (const Case& c : cases) {
        ASSERT_EQ(accesskit::ds_SetAccessEx(conn, boss, "Brw:ShippingMethod", number, c.mask),
                  accesskit::ChangeResult::Done);
        const accesskit::Handle h = accesskit::ds_LoginText(conn, "clerk", "secret2");
        ASSERT_NE(h, 0);
        data::GLO().AppNumBuffer.APPNUM = h;
        {
            data::Context ctx(p.tw.world());
            ctx.Access.Shipping.open();
            ctx.SHI.SHIPPINGMETHOD = "Post";
            ctx.Access.Shipping.insert();
        }
        p.person.shown.clear();
        tables::ListFrame* list = p.open("Brw:ShippingMethod");
        EXPECT_EQ(list != nullptr, c.opens) << c.mask;
        if (!list) {
            ASSERT_EQ(p.person.shown.size(), 1u);
            EXPECT_EQ(p.person.shown[0].caption, "Access Restricted");
        } else {
            EXPECT_EQ(list->button("Insert")->isEnabled(), c.add) << c.mask;
            EXPECT_EQ(list->button("Change")->isEnabled(), c.change) << c.mask;
            EXPECT_EQ(list->button("Delete")->isEnabled(), c.remove) << c.mask;
            list->close();
            settle();
        }
        accesskit::ds_Logout(h);
    }

    // A refused open answers cancelled to the window that called it.
    data::GLO().AppNumBuffer.APPNUM = accesskit::ds_LoginText(conn, "clerk", "secret2");
    data::Context caller(p.tw.world());
    int answer = 0;
    [](data::Context& ctx, int& out) -> runtime::Task {
        out = co_await runtime::call("Brw:ShippingMethod", ctx);
    }(caller, answer);
    EXPECT_EQ(answer, platform::RequestCancelled);

    // A form leaves the files as it found them: a delete that was refused opened nothing for good.
    p.person.answers = {errors::No};
    caller.GlobalRequest = platform::DeleteRecord;
    caller.SHI.SHIPPINGMETHOD = "Post";
    ASSERT_EQ(caller.Access.Shipping.open(), Level::Benign);
    ASSERT_EQ(caller.Access.Shipping.fetch(data::Shipping::ShippingMethod_Key), Level::Benign);
    caller.Access.Shipping.close();
    [](data::Context& ctx, int& out) -> runtime::Task {
        out = co_await runtime::call("Upd:ShippingMethod", ctx);
    }(caller, answer);
    EXPECT_EQ(answer, platform::RequestCancelled);
    EXPECT_FALSE(caller.Access.Shipping.isOpen());
    delete &conn;
}

TEST(Referers, aNewShortNameReachesTheInvoicesThatCarryIt)
{
    Program p;
    {
        data::Context ctx(p.tw.world());
        ctx.Access.Invoice.open();
        ctx.INV.SHORTNAME = "WEB";
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
    }
    tables::ListFrame* list = p.open("Brw:Referer");
    ASSERT_TRUE(list);
    add(list, {"WEB", "Our web site"});
    add(list, {"TOOLONGNAME", "Cut at five"});
    EXPECT_EQ(shown(list), (QStringList{"TOOLO", "WEB"})) << "a short name holds five characters";
    EXPECT_EQ(shown(list, 1), (QStringList{"Cut at five", "Our web site"}));

    list->list()->setCurrentRow(1);
    QTest::mouseClick(list->button("Change"), Qt::LeftButton);
    window::Form* form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Change Referer Information...");
    auto* name = form->findChild<QLineEdit*>("SHORTNAME");
    name->clear();
    QTest::keyClicks(name, "NET");
    p.person.shown.clear();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    for (const auto& m : p.person.shown)
        ADD_FAILURE() << m.caption.toStdString() << ": " << m.text.toStdString();
    EXPECT_EQ(shown(list), (QStringList{"NET", "TOOLO"}));

    data::Context ctx(p.tw.world());
    ctx.Access.Invoice.open();
    ctx.Access.Invoice.setAtStart(data::Invoice::InvoiceNo_Key);
    ASSERT_EQ(ctx.Access.Invoice.next(), Level::Benign);
    EXPECT_EQ(ctx.INV.SHORTNAME, "NET");
    list->close();
    settle();
}

TEST(TablesLibrary, initAndKillRunOncePassingOnToTheDataLibrary)
{
    testing_support::TestWorld tw;
    errors::ErrorManager first, second;
    TABLES::KILL();
    EXPECT_TRUE(data::Library::get().killDone) << "an early kill still ends the data library";
    EXPECT_FALSE(tables::managers().initDone);
    TABLES::INIT(&first, nullptr);
    EXPECT_EQ(tables::managers().errors, &first);
    EXPECT_EQ(data::Library::get().errors(), &first) << "passed on to the data library";
    EXPECT_EQ(tables::managers().settings, tables::managers().ownSettings.get())
        << "a null manager keeps the library's own";
    TABLES::INIT(&second, nullptr);
    EXPECT_EQ(tables::managers().errors, &first) << "the second call changes nothing";
}

TEST(TaggingLists, tagsFollowTheButtonsTheColumnAndTheWholeList)
{
    Program p;
    data::Context ctx(p.tw.world());
    ctx.Access.Customer.open();
    for (const char* no : {"C1", "C2", "C3", "C4"}) {
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = no;
        ASSERT_EQ(ctx.Access.Customer.insert(), Level::Benign);
    }
    tables::ListConfig c;
    c.procedure = "Brw:TagTest";
    c.table = &data::Customer::table();
    c.tabs = {{QString(), &data::Customer::CustomerNo_Key.get(), QString()}};
    c.columns = {{"Customer", "CustomerNo", "@s10", 10}};
    c.tagging = {1, true, "CustomerNo"};
    tables::ListFrame* list = tables::ListFrame::open(ctx, c);
    ASSERT_TRUE(list);
    list->show();
    auto tags = [&] { return shown(list, 0).join(""); };
    EXPECT_EQ(tags(), "");
    EXPECT_EQ(list->list()->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "T");

    QTest::mouseClick(list->button("Tag"), Qt::LeftButton);
    EXPECT_EQ(list->list()->currentRow(), 1) << "the highlight moves down after a tag";
    QTest::mouseClick(list->button("Tag"), Qt::LeftButton);
    EXPECT_EQ(tags(), "**");
    EXPECT_EQ(data::CNTTAGPOS_(ctx, 1), 2);
    list->list()->setCurrentRow(0);
    QTest::mouseClick(list->button("Untag"), Qt::LeftButton);
    EXPECT_EQ(shown(list, 0), (QStringList{"", "*", "", ""}));

    // A click in the tag column reverses that row.
    QTableView* view = list->list()->table();
    const QRect cell = view->visualRect(view->model()->index(3, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(shown(list, 0), (QStringList{"", "*", "", "*"}));

    QTest::mouseClick(list->button("TagAll"), Qt::LeftButton);
    EXPECT_EQ(tags(), "****");
    EXPECT_EQ(data::CNTTAGPOS_(ctx, 1), 4);
    QTest::mouseClick(list->button("UntagAll"), Qt::LeftButton);
    EXPECT_EQ(tags(), "");
    list->close();
    settle();
}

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
    list.setValue("fedex");
    EXPECT_EQ(list.value(), "FedEx");
    list.setValue("Pigeon");
    EXPECT_EQ(list.currentIndex(), -1) << "a plain drop list chooses nothing it does not hold";

    window::FileDrop combo(ctx.connection(), data::Shipping::table(), data::Shipping::ShippingMethod_Key,
                           "SHIPPINGMETHOD", true);
    QStringList announced;
    QObject::connect(&combo, &window::FileDrop::unknownValue, [&](const QString& t) { announced << t; });
    combo.lineEdit()->setText("Pigeon Post");
    emit combo.lineEdit()->editingFinished();
    combo.lineEdit()->setText("courier");
    emit combo.lineEdit()->editingFinished();
    EXPECT_EQ(announced, QStringList{"Pigeon Post"});
    data::Shipping::table().clear(ctx.SHI);
    ctx.SHI.SHIPPINGMETHOD = "Pigeon Post";
    ASSERT_EQ(ctx.Access.Shipping.insert(), Level::Benign);
    combo.reload();
    EXPECT_TRUE(combo.holds("pigeon post"));
    EXPECT_EQ(combo.value(), "Courier") << "a value the table holds is shown as the table has it";
}

TEST(Queries, aQueryByExampleIsAFilterTheListApplies)
{
    const std::vector<window::QueryField> fields = {{"Method", "SHI:SHIPPINGMETHOD", "@s20"},
                                                    {"Number", "SHI:RECORDNO", "@n8"}};
    struct Case {
        std::vector<window::QueryTerm> terms;
        QString text;
        QStringList rows;
    } cases[] = {
        {{{0, window::QueryOp::Equal, "fedex"}}, "UPPER(SHI:SHIPPINGMETHOD) = 'FEDEX'", {"FedEx"}},
        {{{0, window::QueryOp::BeginsWith, "u"}},
         "SUB(UPPER(SHI:SHIPPINGMETHOD), 1, 1) = 'U'",
         {"UPS Air", "UPS Ground"}},
        {{{0, window::QueryOp::Contains, "air"}}, "INSTRING('AIR', UPPER(SHI:SHIPPINGMETHOD), 1, 1)", {"UPS Air"}},
        {{{1, window::QueryOp::GreaterEqual, "3"}, {0, window::QueryOp::NotEqual, "ups air"}},
         "SHI:RECORDNO >= 3 AND UPPER(SHI:SHIPPINGMETHOD) <> 'UPS AIR'",
         {"O'Neil Freight"}},
        {{{0, window::QueryOp::Equal, "o'neil freight"}},
         "UPPER(SHI:SHIPPINGMETHOD) = 'O''NEIL FREIGHT'",
         {"O'Neil Freight"}},
        {{}, "", {"FedEx", "O'Neil Freight", "UPS Air", "UPS Ground"}},
    };
    Program p;
    data::Context ctx(p.tw.world());
    ctx.Access.Shipping.open();
    for (const char* m : {"UPS Ground", "FedEx", "UPS Air", "O'Neil Freight"}) {
        data::Shipping::table().clear(ctx.SHI);
        ctx.SHI.SHIPPINGMETHOD = m;
        ASSERT_EQ(ctx.Access.Shipping.insert(), Level::Benign);
    }
    window::PagedList list(ctx.connection(), data::Shipping::table(), {{"Method", "SHIPPINGMETHOD", "@s20", 20}});
    list.setKey(&data::Shipping::ShippingMethod_Key.get());
    for (const Case& c : cases) {
        const QString text = window::queryText(fields, c.terms);
        EXPECT_EQ(text, c.text);
        QString error;
        auto e = expr::Expression::parse(text.isEmpty() ? QStringLiteral("1") : text,
                                         {&data::Shipping::table(), {}, {}}, &error);
        ASSERT_TRUE(e) << error.toStdString();
        list.setFilter(e->condition());
        QStringList rows;
        for (int r = 0; r < list.model()->rowCount(); ++r)
            rows << list.model()->cellText(r, 0);
        EXPECT_EQ(rows, c.rows) << text.toStdString();
    }
    QString error;
    EXPECT_TRUE(window::queryText(fields, {{1, window::QueryOp::Equal, "ten"}}, &error).isEmpty());
    EXPECT_EQ(error, "ten cannot be used with Number.");

    // Saved by name under the list's section, read back into another form.
    settings::SettingsManager store(p.tw.world());
    window::QueryForm first(fields);
    first.setStore(&store, "Brw:ShippingMethod");
    first.setTerms({{0, window::QueryOp::Contains, "air, sea"}, {1, window::QueryOp::Greater, "2"}});
    first.saveAs("Fast ones");
    window::QueryForm second(fields);
    second.setStore(&store, "Brw:ShippingMethod");
    EXPECT_EQ(second.saved(), QStringList{"Fast ones"});
    ASSERT_TRUE(second.load("Fast ones"));
    EXPECT_EQ(second.text(), first.text());
    EXPECT_FALSE(second.load("Missing"));
}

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
    tables::ListConfig c;
    c.procedure = "Brw:QueryTest";
    c.table = &data::Shipping::table();
    c.tabs = {{QString(), &data::Shipping::ShippingMethod_Key.get(), QString()}};
    c.columns = {{"Method", "SHIPPINGMETHOD", "@s20", 20}};
    c.queryFields = {{"Method", "SHI:SHIPPINGMETHOD", "@s20"}};
    tables::ListFrame* list = tables::ListFrame::open(ctx, c);
    ASSERT_TRUE(list);
    QTest::mouseClick(list->button("Query"), Qt::LeftButton);
    ASSERT_TRUE(list->queryForm());
    list->queryForm()->setTerms({{0, window::QueryOp::BeginsWith, "ups"}});
    QTest::mouseClick(list->queryForm()->findChild<QPushButton*>("OK"), Qt::LeftButton);
    EXPECT_EQ(shown(list), (QStringList{"UPS Air", "UPS Ground"}));
    EXPECT_EQ(data::GLO().QBEFilter, "SUB(UPPER(SHI:SHIPPINGMETHOD), 1, 3) = 'UPS'");
    EXPECT_FALSE(list->applyQuery("SHI:SHIPPINGMETHOD = ")) << "a broken query is refused with a message";
    EXPECT_EQ(shown(list).size(), 2);
    EXPECT_TRUE(list->applyQuery(""));
    EXPECT_EQ(shown(list).size(), 3);
    EXPECT_TRUE(data::GLO().QBEFilter.empty());
    list->close();
    settle();
}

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
    tables::ListConfig c;
    c.procedure = "Brw:Single";
    c.table = &data::Referer::table();
    c.tabs = {{"By Name", &data::Referer::ShortNamer_Key.get(), QString()},
              {"By Full Name", &data::Referer::LongName_Key.get(), QString()}};
    c.columns = {{"Name", "SHORTNAME", "@s5", 5}};
    c.tabColours = true;
    c.singleInstance = true;
    c.totalsLine = [](data::Context&, int tab) { return QStringLiteral("Tab %1").arg(tab + 1); };
    c.rowColours = [](const files::Row& r) {
        const bool tv = static_cast<const data::Referer&>(*r.record).SHORTNAME == "TV";
        return std::pair{tv ? QColor(Qt::red) : QColor(), QColor()};
    };
    tables::ListFrame* list = tables::ListFrame::open(ctx, c);
    ASSERT_TRUE(list);
    auto* tabs = list->findChild<QTabBar*>();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabTextColor(0), QColor(255, 0, 0));
    EXPECT_EQ(tabs->tabTextColor(1), QColor(0, 0, 0));
    EXPECT_EQ(list->findChild<QLabel*>("Totals")->text(), "Tab 1");
    EXPECT_EQ(shown(list), (QStringList{"TV", "WEB"}));
    auto* model = list->list()->model();
    EXPECT_EQ(model->data(model->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model->data(model->index(1, 0), Qt::ForegroundRole).isValid());
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->tabTextColor(1), QColor(255, 0, 0));
    EXPECT_EQ(list->findChild<QLabel*>("Totals")->text(), "Tab 2");
    EXPECT_EQ(shown(list), (QStringList{"TV", "WEB"})) << "Television before Web site";

    data::Context again(p.tw.world());
    EXPECT_EQ(tables::ListFrame::open(again, c), nullptr) << "the open copy is brought forward instead";
    EXPECT_EQ(again.GlobalResponse, platform::RequestCancelled);
    list->close();
    delete static_cast<QWidget*>(list);
    data::Context third(p.tw.world());
    tables::ListFrame* next = tables::ListFrame::open(third, c);
    EXPECT_TRUE(next) << "once the copy is closed a new one opens";
    delete static_cast<QWidget*>(next);
}
