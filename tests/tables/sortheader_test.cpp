/*
 * Drives a customer list through its column headers with simulated mouse events and compares three
 * results: the header texts with their marks, the order text of the sort, and the rows shown.
 * Program fills a test world and opens the registered list, and perform turns one Step into mouse
 * events, a tab change or a new caption. The longest test runs a table of such steps, each case on
 * a newly opened frame. BareList puts the same columns under a sort of its own, without a
 * ListFrame, so that the arguments of Init can be tried directly. Rows are identified throughout
 * by customer number, which is unique in the test data.
 */
#include "data/Library.h"
#include "platform/access/Session.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/Settings.h"
#include "shared/lists/ListFrame.h"
#include "shared/lists/SortHeader.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace {

using testing_support::settle;

// The order of the columns matters: enum Column indexes them by position, and numbers() and
// highlighted() read column 1 as the customer number. The last column has no field name and takes
// its text from a function, so there is nothing in the record to sort it by.
std::vector<window::ListColumn> customerColumns()
{
    window::ListColumn tag(QStringLiteral("T"), QString(), QString(), 2);
    tag.text = [](const files::Row&) { return QStringLiteral("*"); };
    return {{QStringLiteral("Customer"), QStringLiteral("Customer"), QStringLiteral("@s40"), 20},
            {QStringLiteral("Cust #"), QStringLiteral("CustomerNo"), QStringLiteral("@s10"), 10},
            {QStringLiteral("Date"), QStringLiteral("Date"), QStringLiteral("@d2"), 10},
            tag};
}

// A customer list with two sort tabs: by name and by number.
QWidget* customerList(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:SortedCustomers");
    c.actions = QStringLiteral("Access");
    c.caption = QStringLiteral("Customers...");
    c.table = &data::Customer::table();
    // A newly opened list shows the first tab, so the cases start in name order. SecondTab steps
    // go to the number tab at index 1.
    c.tabs = {{QStringLiteral("Name"), &data::Customer::Customer_Key.get(), QStringLiteral("Search for Name:")},
              {QStringLiteral("Number"), &data::Customer::CustomerNo_Key.get(), QStringLiteral("Search for No:")}};
    c.columns = customerColumns();
    return lists::ListFrame::open(ctx, std::move(c));
}

// A program with the customer list registered and four customers, chosen so
// that every order below puts them differently: by name adams, Baker, Carter,
// Dunn; by number a1, A9, B2, C5; A9 and C5 share a date, C5 added first.
struct Program {
    testing_support::TestWorld tw;
    Program()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        // open() starts the list by this same name, so the two strings must agree.
        rt.registerProcedure("Brw:SortedCustomers", customerList);
        accesskit::Session::instance().reset();

        // This context only serves to insert the customers and ends with the constructor. The list
        // reads them later through the context it gets from its own thread.
        data::Context ctx(tw.world());
        ctx.Access.Customer.open();
        // The lower-case "adams" and "a1" show that case is ignored: compared by character code,
        // "adams" would come after "Dunn" and "a1" after "C5". The shared date 200 shows how ties
        // are settled, because by name A9 comes before C5 although C5 was added first.
        const struct {
            const char *name, *number;
            std::int32_t date;
        } customers[] = {{"Carter", "B2", 300}, {"Dunn", "C5", 200}, {"adams", "A9", 200}, {"Baker", "a1", 100}};
        for (const auto& c : customers) {
            // The record buffer is used again for each customer, so it is cleared first and no
            // field carries over from the one before.
            data::Customer::table().clear(ctx.CUS);
            ctx.CUS.Customer_ = c.name;
            ctx.CUS.CustomerNo = c.number;
            ctx.CUS.Date = c.date;
            // EXPECT and not ASSERT, because a failing ASSERT returns from the function with a
            // statement that a constructor does not allow.
            EXPECT_EQ(ctx.Access.Customer.insert(), files::Level::Benign);
        }
    }

    // Gives null when the procedure starts no ListFrame, so callers assert the result before using
    // it. The window gets a fixed size and is shown and settled first, because the mouse positions
    // are computed from the laid-out header.
    lists::ListFrame* open()
    {
        auto* list = qobject_cast<lists::ListFrame*>(runtime::Runtime::get().start("Brw:SortedCustomers"));
        if (list) {
            list->window()->resize(900, 600);
            list->window()->show();
            settle();
        }
        return list;
    }
};

// Lists compared as one text, so that a failure reads plainly.
std::string text(const QStringList& l)
{
    return l.join(" | ").toStdString();
}

// Reads the texts from the header's own model, where the sort writes its marks, so "Customer[+]"
// comes back with the mark included.
QStringList headers(window::PagedList* list)
{
    QHeaderView* h = list->table()->horizontalHeader();
    QStringList out;
    for (int c = 0; c < h->count(); ++c)
        out << h->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

QStringList numbers(window::PagedList* list)
{
    QStringList out;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        out << list->model()->cellText(r, 1);
    return out;
}

// Names the customer on the current row and not the row's index, so that the same customer can be
// recognised after a sort has moved it.
QString highlighted(window::PagedList* list)
{
    return list->model()->cellText(list->currentRow(), 1);
}

// The point is in the coordinates of the header's viewport, where the mouse events are sent. A
// section that starts at 200 and is 100 wide gives x = 250.
QPoint centre(QHeaderView* h, int column)
{
    return {h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2};
}

// A SecondTab step names a column too, although it does not use it: perform works out the centre
// of the cell before it looks at the kind, so the column has to be a valid one.
enum Kind { Click, Ctrl, Shift, Quick, DragOut, DragBack, OnBorder, SecondTab, Recaption };
struct Step {
    Kind kind;
    int column;
};
// Positions in customerColumns(), from 0 for Customer to 3 for Tag. The two must change together.
enum Column { Customer, CustNo, Date, Tag };

// Carries out one step on the frame and settles, so that the caller can read the list straight
// afterwards. The positions are computed anew for each step, since a step may change the header.
void perform(lists::ListFrame* frame, const Step& s)
{
    QHeaderView* h = frame->list()->table()->horizontalHeader();
    QWidget* port = h->viewport();
    const QPoint at = centre(h, s.column);
    // A point in some other header cell, for the drags: the customer column, or the number column
    // when the step is on the customer column itself.
    const QPoint away = centre(h, s.column == Customer ? CustNo : Customer);
    switch (s.kind) {
    case Click:
        QTest::mouseClick(port, Qt::LeftButton, {}, at);
        break;
    case Ctrl:
        QTest::mouseClick(port, Qt::LeftButton, Qt::ControlModifier, at);
        break;
    case Shift:
        QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, at);
        break;
    case Quick: // the second click of a quick pair comes as a double click
        QTest::mouseDClick(port, Qt::LeftButton, {}, at);
        QTest::mouseRelease(port, Qt::LeftButton, {}, at);
        break;
    case DragOut:
    case DragBack:
        // Both drags press in the cell and leave it. DragBack returns before the release, so press
        // and release fall in the same cell, while DragOut releases over another one.
        QTest::mousePress(port, Qt::LeftButton, {}, at);
        QTest::mouseMove(port, away);
        if (s.kind == DragBack)
            QTest::mouseMove(port, at);
        QTest::mouseRelease(port, Qt::LeftButton, {}, s.kind == DragBack ? at : away);
        break;
    case OnBorder: {
        // The last pixel that still belongs to the section: one that starts at 200 and is 100 wide
        // gives x = 299. There QHeaderView takes the mouse for resizing the column.
        const QPoint border(h->sectionViewportPosition(s.column) + h->sectionSize(s.column) - 1, at.y());
        QTest::mouseClick(port, Qt::LeftButton, {}, border);
        break;
    }
    case SecondTab:
        frame->findChild<QTabBar*>()->setCurrentIndex(1);
        break;
    case Recaption: // the list changes a header's text itself
        // Writes to the header's model directly and so goes past the sort, which has its own idea
        // of the column's text.
        h->model()->setHeaderData(s.column, Qt::Horizontal, QStringLiteral("Client"));
        break;
    }
    settle();
}

} // namespace

// Each case opens a new frame and first checks that the rows are in name order, so a header sort
// kept from the case before would show at once. The marks follow one rule: a single key shows only
// its sign, as in "[+]", while several keys also show their place, as in "[-2]".
TEST(HeaderSort, clicksSortTheListAndMarkTheHeaders)
{
    Program p;
    const QStringList plain{"Customer", "Cust #", "Date", "T"};
    // By name, ignoring case, the customers are adams, Baker, Carter and Dunn, which gives A9, a1,
    // B2, C5.
    const QStringList byName{"A9", "a1", "B2", "C5"}, byNumber{"a1", "A9", "B2", "C5"};
    // Take the case with three keys: the date ascending puts a1 (100) first and B2 (300) last, and
    // between the two customers of date 200 the number descending puts C5 before A9. With the date
    // alone, the tab's name order settles the tie and A9 comes first.
    const struct Case {
        const char* what;
        std::vector<Step> steps;
        QStringList headers;
        // Empty when no header sort is in force. Text columns appear inside UPPER(), the date as
        // its plain field, and several keys are joined by commas in the order they were added.
        QString order;
        QStringList rows;
    } cases[] = {
        {"a click sorts by that column",
         {{Click, Customer}},
         {"Customer[+]", "Cust #", "Date", "T"},
         "+UPPER(CUS:CUSTOMER)",
         byName},
        {"a second click turns it round",
         {{Click, Customer}, {Click, Customer}},
         {"Customer[-]", "Cust #", "Date", "T"},
         "-UPPER(CUS:CUSTOMER)",
         {"C5", "B2", "a1", "A9"}},
        {"so does a quick second click",
         {{Click, Customer}, {Quick, Customer}},
         {"Customer[-]", "Cust #", "Date", "T"},
         "-UPPER(CUS:CUSTOMER)",
         {"C5", "B2", "a1", "A9"}},
        {"a click on another column sorts by it alone",
         {{Click, Customer}, {Click, CustNo}},
         {"Customer", "Cust #[+]", "Date", "T"},
         "+UPPER(CUS:CUSTOMERNO)",
         byNumber},
        {"a date sorts by its plain field, ties in the tab's order",
         {{Click, Date}},
         {"Customer", "Cust #", "Date[+]", "T"},
         "+CUS:DATE",
         {"a1", "A9", "C5", "B2"}},
        {"Ctrl+click adds a key",
         {{Click, Date}, {Ctrl, CustNo}},
         {"Customer", "Cust #[+2]", "Date[+1]", "T"},
         "+CUS:DATE,+UPPER(CUS:CUSTOMERNO)",
         {"a1", "A9", "C5", "B2"}},
        {"Ctrl+click again turns that key round; a third key follows",
         {{Click, Date}, {Ctrl, CustNo}, {Ctrl, CustNo}, {Ctrl, Customer}},
         {"Customer[+3]", "Cust #[-2]", "Date[+1]", "T"},
         "+CUS:DATE,-UPPER(CUS:CUSTOMERNO),+UPPER(CUS:CUSTOMER)",
         {"a1", "C5", "A9", "B2"}},
        {"Ctrl+click on the first key turns it round",
         {{Click, Date}, {Ctrl, CustNo}, {Ctrl, Date}},
         {"Customer", "Cust #[+2]", "Date[-1]", "T"},
         "-CUS:DATE,+UPPER(CUS:CUSTOMERNO)",
         {"B2", "A9", "C5", "a1"}},
        {"Ctrl+click as the first click sorts by that column alone",
         {{Ctrl, CustNo}},
         {"Customer", "Cust #[+]", "Date", "T"},
         "+UPPER(CUS:CUSTOMERNO)",
         byNumber},
        {"a click on the key a Ctrl+click added sorts by it alone, descending",
         {{Click, Date}, {Ctrl, CustNo}, {Click, CustNo}},
         {"Customer", "Cust #[-]", "Date", "T"},
         "-UPPER(CUS:CUSTOMERNO)",
         {"C5", "B2", "A9", "a1"}},
        {"Shift+click gives the tab's order back", {{Click, Date}, {Ctrl, CustNo}, {Shift, Date}}, plain, "", byName},
        {"a click after Shift+click on the same column sorts descending",
         {{Shift, CustNo}, {Click, CustNo}},
         {"Customer", "Cust #[-]", "Date", "T"},
         "-UPPER(CUS:CUSTOMERNO)",
         {"C5", "B2", "A9", "a1"}},
        {"a column without a field cannot be sorted",
         {{Click, Date}, {Click, Tag}},
         {"Customer", "Cust #", "Date[+]", "T"},
         "+CUS:DATE",
         {"a1", "A9", "C5", "B2"}},
        {"released outside the pressed header: nothing", {{DragOut, Customer}}, plain, "", byName},
        {"dragged out and back in: sorted",
         {{DragBack, Date}},
         {"Customer", "Cust #", "Date[+]", "T"},
         "+CUS:DATE",
         {"a1", "A9", "C5", "B2"}},
        {"a click on a column's border is left to the header", {{OnBorder, CustNo}}, plain, "", byName},
        {"another tab clears the header sort and its keys",
         {{Click, Date}, {Ctrl, CustNo}, {SecondTab, 0}},
         plain,
         "",
         byNumber},
        {"after another tab a Ctrl+click starts afresh",
         {{Click, Date}, {Ctrl, CustNo}, {SecondTab, 0}, {Ctrl, Customer}},
         {"Customer[+]", "Cust #", "Date", "T"},
         "+UPPER(CUS:CUSTOMER)",
         byName},
        {"a header the list recaptioned gets its first text back",
         {{Recaption, Customer}, {Click, Date}},
         {"Customer", "Cust #", "Date[+]", "T"},
         "+CUS:DATE",
         {"a1", "A9", "C5", "B2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lists::ListFrame* frame = p.open();
        ASSERT_TRUE(frame);
        window::PagedList* list = frame->list();
        ASSERT_EQ(text(numbers(list)), text(byName));
        // Row 2 in name order is B2, the customer expected to stay highlighted below. Its index
        // may change: sorted by name descending, it stands on row 1.
        list->setCurrentRow(2);
        for (const Step& s : c.steps)
            perform(frame, s);
        EXPECT_EQ(text(headers(list)), text(c.headers));
        EXPECT_EQ(frame->findChild<lists::SortHeaderClass*>()->orderText().toStdString(), c.order.toStdString());
        EXPECT_EQ(text(numbers(list)), text(c.rows));
        EXPECT_EQ(highlighted(list).toStdString(), "B2") << "the highlighted customer stays highlighted";
        frame->close();
        settle();
    }
}

// The sort shows a pressed cell with a widget of its own over the header, so the test follows that
// widget's visibility through press, leave, return and release. The row click at the end checks
// that the sort takes no mouse events meant for the list's body.
TEST(HeaderSort, thePressedLookFollowsThePointerAndRowClicksStayTheLists)
{
    Program p;
    lists::ListFrame* frame = p.open();
    ASSERT_TRUE(frame);
    QTableView* table = frame->list()->table();
    QHeaderView* h = table->horizontalHeader();
    // The widget is found by its object name as a child of the header's viewport. It exists before
    // the first press, hidden or not.
    auto* pressed = h->viewport()->findChild<QWidget*>("SortHeaderPressed");
    ASSERT_TRUE(pressed);

    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, centre(h, Date));
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_EQ(pressed->geometry(), QRect(h->sectionViewportPosition(Date), 0, h->sectionSize(Date), h->height()));
    QTest::mouseMove(h->viewport(), centre(h, Customer));
    EXPECT_FALSE(pressed->isVisible()) << "outside the cell it looks released";
    QTest::mouseMove(h->viewport(), centre(h, Date));
    EXPECT_TRUE(pressed->isVisible());
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, centre(h, Date));
    EXPECT_FALSE(pressed->isVisible());
    // The pointer left the cell and came back before the release, so this still counts as a click
    // and the list is sorted by date.
    EXPECT_EQ(text(numbers(frame->list())), text({"a1", "A9", "C5", "B2"}));

    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, centre(h, Tag));
    EXPECT_FALSE(pressed->isVisible()) << "a column that cannot be sorted is not pressed";
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, centre(h, Tag));

    // The spy is created after the header clicks, so it counts only what the row click causes.
    QSignalSpy selected(frame->list(), &window::PagedList::currentChanged);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(3, 0)).center());
    EXPECT_EQ(frame->list()->currentRow(), 3);
    EXPECT_EQ(selected.count(), 1);

    // The list is closed before the settings file is read, so that anything written on closing
    // would be found. A file that cannot be opened passes too, since then nothing was kept.
    frame->close();
    settle();
    QFile settings(p.tw.world().settingsFile());
    EXPECT_FALSE(settings.open(QIODevice::ReadOnly) && settings.readAll().contains("SortHeader"))
        << "a list without settings names keeps no header sort";
}

namespace {
// A header sort on a bare list, applied as the program's lists apply it.
// The list is declared first so that it outlives its sort, as in the program's lists:
// the sort watches the list's header until the sort itself goes.
struct BareList {
    window::PagedList list;
    struct Sort : lists::SortHeaderClass {
        window::PagedList* list = nullptr;
        // An empty order means that the header sort was dropped, and the list goes back to its own
        // key. The same key serves as the fallback when orderKey gives null, so setKey always
        // receives a key.
        void ApplySort(const QString& order) override
        {
            const files::KeyDesc* own = &data::Customer::Customer_Key.get();
            const files::KeyDesc* key = order.isEmpty() ? nullptr : orderKey(order, own);
            list->setKey(key ? key : own);
        }
    } sort;

    // key is the additional key handed to Init, or null for none. An empty ini also leaves the
    // settings name empty, so that nothing is kept or restored.
    BareList(files::Connection& conn, const files::KeyDesc* key, bool noRestore, const QString& ini)
        : list(conn, data::Customer::table(), customerColumns())
    {
        list.resize(900, 400);
        list.show();
        list.setKey(&data::Customer::Customer_Key.get());
        // ApplySort works through this pointer, so it has to be set before Init: a restored sort
        // is already applied when this constructor returns.
        sort.list = &list;
        sort.Init(list, data::Customer::table(), noRestore, key, &data::Customer::table(), false,
                  ini.isEmpty() ? QString() : QStringLiteral("Brw:Customer"), ini);
        sort.SetAlerts();
        settle();
    }
    // Unlike perform, this does not settle afterwards. The tests read the order straight after the
    // click, so the sort has to be finished when the mouse event returns.
    void click(int column, Qt::KeyboardModifiers mods = {})
    {
        QHeaderView* h = list.table()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, centre(h, column));
    }
};
} // namespace

// The key's components, date and number, are added after the clicked column, and one that is
// already there is left out. A click on Date therefore gives the date and the number, and a second
// click turns only the date round. The steps run on one list, each building on the one before.
TEST(HeaderSort, aKeyGivenAtInitFollowsEveryHeaderOrder)
{
    Program p;
    files::Connection conn(p.tw.world());
    BareList bare(conn, &data::Customer::Date_Key.get(), false, {});
    const struct {
        int column;
        Qt::KeyboardModifiers mods;
        const char* order;
    } steps[] = {
        {Customer, {}, "+UPPER(CUS:CUSTOMER),+CUS:DATE,+CUS:CUSTOMERNO"},
        {Date, {}, "+CUS:DATE,+CUS:CUSTOMERNO"}, // a component already sorted on is not repeated
        {Date, {}, "-CUS:DATE,+CUS:CUSTOMERNO"},
        {Date, Qt::ShiftModifier, ""}, // and nothing is left once the header sort is dropped
    };
    for (const auto& s : steps) {
        bare.click(s.column, s.mods);
        EXPECT_EQ(bare.sort.orderText().toStdString(), s.order);
    }
    EXPECT_EQ(text(numbers(&bare.list)), text({"A9", "a1", "B2", "C5"}));
}

// The first list sorts by date and then by number, clicked twice with Ctrl and so descending. It
// is gone before the next one opens, so the sort can only come back through the settings file.
TEST(HeaderSort, aSortKeptUnderANameComesBackAtTheNextInit)
{
    Program p;
    files::Connection conn(p.tw.world());
    const QString ini = p.tw.workPath("sorts.ini");
    {
        BareList bare(conn, nullptr, false, ini);
        bare.click(Date);
        bare.click(CustNo, Qt::ControlModifier);
        bare.click(CustNo, Qt::ControlModifier);
        bare.sort.Kill();
        EXPECT_EQ(text(headers(&bare.list)), text({"Customer", "Cust #", "Date", "T"})) << "Kill clears the marks";
    }
    // The stored form differs from orderText(): an ascending key has no sign and UPPER() is left
    // out.
    EXPECT_EQ(settings::SettingsManager(ini).fetch("Brw:Customer", "SortHeader_List").toStdString(),
              "CUS:DATE,-CUS:CUSTOMERNO");

    // Both passes read the same file. With noRestore the stored sort is passed over and the list
    // stays in name order; without it the marks and the rows come back, with C5 before A9 inside
    // date 200.
    for (const bool noRestore : {false, true}) {
        SCOPED_TRACE(noRestore);
        BareList bare(conn, nullptr, noRestore, ini);
        if (noRestore) {
            EXPECT_EQ(text(headers(&bare.list)), text({"Customer", "Cust #", "Date", "T"}));
            EXPECT_EQ(text(numbers(&bare.list)), text({"A9", "a1", "B2", "C5"}));
        } else {
            EXPECT_EQ(text(headers(&bare.list)), text({"Customer", "Cust #[-2]", "Date[+1]", "T"}));
            EXPECT_EQ(text(numbers(&bare.list)), text({"a1", "C5", "A9", "B2"}));
        }
    }
}

// A header sort changes the order but not the selection: sorted by number, the name tab still
// leaves out Z1. On the number tab a sort by name includes Z1 and puts it first, because its empty
// name sorts before the others.
TEST(HeaderSort, aHeaderOrderShowsTheRecordsOfItsTabAndNoOthers)
{
    Program p;
    {
        // No name: outside the name tab's key, inside the number tab's.
        data::Context ctx(p.tw.world());
        ctx.Access.Customer.open();
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = "Z1";
        ASSERT_EQ(ctx.Access.Customer.insert(), files::Level::Benign);
    }
    lists::ListFrame* frame = p.open();
    ASSERT_TRUE(frame);
    const struct {
        std::vector<Step> steps;
        QStringList rows;
    } cases[] = {
        {{}, {"A9", "a1", "B2", "C5"}},
        {{{Click, CustNo}}, {"a1", "A9", "B2", "C5"}},
        {{{Click, Date}, {Click, Date}}, {"B2", "A9", "C5", "a1"}},
        {{{SecondTab, 0}}, {"a1", "A9", "B2", "C5", "Z1"}},
        {{{SecondTab, 0}, {Click, Customer}}, {"Z1", "A9", "a1", "B2", "C5"}},
    };
    for (const auto& c : cases) {
        // The cases share one frame, so each has to undo the one before. Choosing the tab is not
        // enough when it is already the current one, so the Shift+click drops any header sort that
        // is left.
        frame->findChild<QTabBar*>()->setCurrentIndex(0);
        perform(frame, {Shift, Customer});
        for (const Step& s : c.steps)
            perform(frame, s);
        EXPECT_EQ(text(numbers(frame->list())), text(c.rows));
    }
    frame->close();
    settle();
}
