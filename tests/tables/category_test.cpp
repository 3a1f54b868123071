/*
 * Works the category forms through their windows and then reads the stored categories and
 * sub-categories back in key order. The full form is reached from its list and keeps a sub-list of
 * sub-categories, tied to the category by name. The small form is called as a coroutine, the way
 * another form would call it, and reports through a response variable. The global Category and the
 * program's windows outlast a single step, so tests set or clear the one and close the other
 * before they end.
 */
#include "data/Globals.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::click;
using testing_support::settle;
using testing_support::type;

namespace {

// The form of this procedure in front; null: none.
window::Form* formOf(const QString& procedure)
{
    // Pending events run first, so a form just opened or closed is seen in its new state. Qt's
    // list also holds hidden windows, hence the test for visibility.
    settle();
    window::Form* front = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<window::Form*>(w); f && f->isVisible() && f->procedure() == procedure)
            front = f;
    return front;
}

// A form calling the small category form to add one, as the stock and expense forms do.
runtime::Task callToAdd(data::Context& caller, platform::Parameters params, int& response)
{
    // The request has to be set before the call, since the form learns from the caller's Context
    // that it is to add a record. The coroutine waits until the form closes and then writes the
    // response; caller and response are held by reference and must live that long.
    caller.GlobalRequest = platform::InsertRecord;
    response = co_await runtime::call(QStringLiteral("Upd:SmlCategory"), caller, params);
}

// One type for both tables: for a sub-category, kind holds the name of its category.
struct Stored {
    QString kind, name;
    bool operator==(const Stored&) const = default;
};

// Rows come in the order of kind, then name, so the expected lists in the tests have to be written
// in that order.
std::vector<Stored> categories(testing_support::TablesProgram& p)
{
    data::Context ctx(p.tw.world());
    ctx.Access.Category.open();
    files::View v(ctx.connection(), data::Category::table(), &data::Category::PreCategoryFull_Key.get());
    std::vector<Stored> out;
    std::vector<files::Row> rows;
    // Reads on in pages of up to 100 rows; an empty page marks the end.
    for (v.read(100, true, rows); !rows.empty(); v.read(100, true, rows))
        for (const files::Row& r : rows) {
            const auto& c = static_cast<const data::Category&>(*r.record);
            out.push_back({c.PreCategoryFull.qstr(), c.CATEGORYNAME.qstr()});
        }
    return out;
}

// Ordered by category and then sub-category, which is why Hammers is expected before Saws although
// Saws was entered first.
std::vector<Stored> subCategories(testing_support::TablesProgram& p)
{
    data::Context ctx(p.tw.world());
    ctx.Access.SCategory.open();
    files::View v(ctx.connection(), data::SCategory::table(), &data::SCategory::SubCategory_Key.get());
    std::vector<Stored> out;
    std::vector<files::Row> rows;
    for (v.read(100, true, rows); !rows.empty(); v.read(100, true, rows))
        for (const files::Row& r : rows) {
            const auto& s = static_cast<const data::SCategory&>(*r.record);
            out.push_back({s.CATEGORY.qstr(), s.SUBCATEGORY.qstr()});
        }
    return out;
}

void addCategory(testing_support::TablesProgram& p, const char* kind, const char* name)
{
    data::Context ctx(p.tw.world());
    ctx.Access.Category.open();
    ctx.CAT.PreCategoryFull = kind;
    ctx.CAT.CATEGORYNAME = name;
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_EQ(ctx.Access.Category.insert(), files::Level::Benign);
}

void addSub(testing_support::TablesProgram& p, const char* category, const char* name)
{
    data::Context ctx(p.tw.world());
    ctx.Access.SCategory.open();
    ctx.SCA.CATEGORY = category;
    ctx.SCA.SUBCATEGORY = name;
    ASSERT_EQ(ctx.Access.SCategory.insert(), files::Level::Benign);
}

TEST(Categories, AddedWithTheirSubCategoriesWhichVendorCategoriesLack)
{
    testing_support::TablesProgram p;
    lists::ListFrame* list = p.open("Brw:Category");
    ASSERT_TRUE(list);
    click(list->button("Insert"));
    window::Form* form = formOf("Upd:Category");
    ASSERT_TRUE(form);
    // VENDOR is chosen first to see the sub-list switched off, then INVENTORY to see it come back.
    type(form, "PRECATEGORYFULL", "VENDOR");
    EXPECT_FALSE(form->findChild<QWidget*>("SUBCATEGORIES")->isEnabled());
    EXPECT_FALSE(form->findChild<QPushButton*>("SUBINSERT")->isEnabled());
    type(form, "PRECATEGORYFULL", "INVENTORY");
    type(form, "CATEGORYNAME", "Tools");
    ASSERT_TRUE(form->findChild<QPushButton*>("SUBINSERT")->isEnabled());

    // Sub-categories belong to the name as typed; a second of the same name is refused.
    for (const char* sub : {"Saws", "Hammers", "Saws"}) {
        // Three rounds: Saws and Hammers are saved and their forms close, while the third, Saws
        // again, is refused and its form stays open.
        click(form, "SUBINSERT");
        window::Form* s = formOf("Upd:SubCategory");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->windowTitle(), "Add SubCategory...");
        type(s, "SUBCATEGORY", sub);
        click(s->okButton());
    }
    ASSERT_TRUE(formOf("Upd:SubCategory"));
    EXPECT_TRUE(p.person.saw("duplicate"));
    // Cancelling the refused entry must leave the two good ones in the sub-list.
    click(formOf("Upd:SubCategory")->cancelButton());
    EXPECT_EQ(form->findChild<window::PagedList*>("SUBCATEGORIES")->model()->rowCount(), 2);

    click(form->okButton());
    // Batch insert: the form waits for the next category.
    ASSERT_EQ(formOf("Upd:Category"), form);
    // Tools is accepted a second time because the kind differs: a category is told apart by kind
    // and name together.
    type(form, "PRECATEGORYFULL", "VENDOR");
    type(form, "CATEGORYNAME", "Tools");
    click(form->okButton());
    click(form->cancelButton());
    EXPECT_EQ(categories(p), (std::vector<Stored>{{"INVENTORY", "Tools"}, {"VENDOR", "Tools"}}));
    EXPECT_EQ(subCategories(p), (std::vector<Stored>{{"Tools", "Hammers"}, {"Tools", "Saws"}}));
    // The windows are closed and their events handled while the program object still exists.
    runtime::Runtime::get().closeAll();
    settle();
}

TEST(Categories, ARenameCarriesTheSubCategoriesAndADeleteLeavesThem)
{
    testing_support::TablesProgram p;
    addCategory(p, "CHECKBOOK", "Office");
    addSub(p, "Office", "Paper");
    addSub(p, "Office", "Toner");
    // Belongs to a name with no category record of its own, so the rename has to pass it by.
    addSub(p, "Other", "Kept");
    lists::ListFrame* list = p.open("Brw:Category");
    ASSERT_TRUE(list);
    click(list->button("Change"));
    window::Form* form = formOf("Upd:Category");
    ASSERT_TRUE(form);
    // Two of the three stored sub-categories, those whose category is Office.
    EXPECT_EQ(form->findChild<window::PagedList*>("SUBCATEGORIES")->model()->rowCount(), 2);
    type(form, "CATEGORYNAME", "Stationery");
    click(form->okButton());
    EXPECT_EQ(categories(p), (std::vector<Stored>{{"CHECKBOOK", "Stationery"}}));
    EXPECT_EQ(subCategories(p),
              (std::vector<Stored>{{"Other", "Kept"}, {"Stationery", "Paper"}, {"Stationery", "Toner"}}));

    // The answer must be waiting before Delete asks for it.
    p.person.answers = {errors::Yes};
    click(list->button("Delete"));
    settle();
    EXPECT_TRUE(categories(p).empty());
    // All three remain, among them the two whose category has just been deleted.
    EXPECT_EQ(subCategories(p).size(), 3u);
    runtime::Runtime::get().closeAll();
    settle();
}

TEST(Categories, TheSmallFormTakesItsKindOrAsksForIt)
{
    testing_support::TablesProgram p;
    runtime::Runtime& rt = runtime::Runtime::get();
    // The kind can come from the caller (handed) or from the global; asks tells whether the form
    // must show the entry for it. The stored kind is also what gets typed when the form asks.
    struct Case {
        const char* handed;
        const char* global;
        bool asks;
        const char* stored;
    };
    // A kind handed over is used as it is. With none, the global serves, and "CHECKBOOK " is
    // stored without its trailing blank. If both are empty, or the kind handed over is NONSENSE,
    // the form asks.
    for (const Case& c : {Case{"BUSINESS EXPENSE", "", false, "BUSINESS EXPENSE"},
                          Case{"", "CHECKBOOK ", false, "CHECKBOOK"}, Case{"", "", true, "VENDOR"},
                          Case{"NONSENSE", "", true, "INVENTORY"}}) {
        SCOPED_TRACE(c.stored);
        data::GLO().Category = c.global;
        platform::Parameters params;
        // An empty kind is left out of the parameters altogether, so the form sees none handed
        // over.
        if (*c.handed)
            params.insert(QStringLiteral("kind"), QString::fromLatin1(c.handed));
        data::Context caller(p.tw.world());
        // Starts at a value other than RequestCompleted, so the later check proves that the call
        // really returned.
        int response = -1;
        callToAdd(caller, params, response);
        window::Form* form = formOf("Upd:SmlCategory");
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), "Add New Category...");
        EXPECT_EQ(testing_support::shown(form, "PRECATEGORYFULL"), c.asks);
        type(form, "CATEGORYNAME", "Fuel");
        if (c.asks) {
            // No category is saved without its kind.
            click(form->okButton());
            ASSERT_EQ(formOf("Upd:SmlCategory"), form);
            type(form, "PRECATEGORYFULL", c.stored);
        }
        click(form->okButton());
        EXPECT_FALSE(formOf("Upd:SmlCategory"));
        EXPECT_EQ(response, platform::RequestCompleted);
        data::Context ctx(p.tw.world());
        ctx.Access.Category.open();
        ctx.CAT.PreCategoryFull = c.stored;
        ctx.CAT.CATEGORYNAME = "Fuel";
        // The two fields set above form the key, so this finds Fuel under the expected kind and
        // not one saved by an earlier round.
        EXPECT_EQ(ctx.Access.Category.tryFetch(data::Category::PreCategoryFull_Key), files::Level::Benign);
    }
    // The global outlives this test and would otherwise supply a kind to the next form opened.
    data::GLO().Category = "";
    rt.closeAll();
    settle();
}

// From the keyboard alone: Enter in the form's last entry is its OK.
TEST(Categories, EnterInTheLastEntrySavesTheSmallForm)
{
    testing_support::TablesProgram p;
    platform::Parameters params;
    params.insert(QStringLiteral("kind"), QStringLiteral("BUSINESS EXPENSE"));
    data::Context caller(p.tw.world());
    int response = -1;
    callToAdd(caller, params, response);
    window::Form* form = formOf("Upd:SmlCategory");
    ASSERT_TRUE(form);
    QWidget* name = form->findChild<QWidget*>("CATEGORYNAME");
    ASSERT_TRUE(name);
    // Gives the entry the focus as an operator would. From here real key events are sent, because
    // the point is how the form handles Return.
    click(name);
    QTest::keyClicks(name, "Toner");
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    // No OK button was clicked, so the closed form and the completed response are due to the
    // Return key.
    EXPECT_FALSE(formOf("Upd:SmlCategory"));
    EXPECT_EQ(response, platform::RequestCompleted);
    data::Context ctx(p.tw.world());
    ctx.Access.Category.open();
    ctx.CAT.PreCategoryFull = "BUSINESS EXPENSE";
    ctx.CAT.CATEGORYNAME = "Toner";
    EXPECT_EQ(ctx.Access.Category.tryFetch(data::Category::PreCategoryFull_Key), files::Level::Benign);
    runtime::Runtime::get().closeAll();
    settle();
}

} // namespace
