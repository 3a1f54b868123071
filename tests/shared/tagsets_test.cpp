/*
 * Drives the tag set window through the routine ST:SELECTTAGSET, as a calling program would, and
 * checks its rows, buttons, focus and answer. Each test builds a Program on its own world; open()
 * starts the routine as a coroutine and returns the window while that call still waits, and the
 * result reaches answer once the window has closed. The chosen set comes back in the caller's TS_
 * buffer; saving or loading the tags is then up to the caller. The runtime's error manager
 * outlives each Program, which lends it an Operator and withdraws it at the end.
 */
#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/tagging/TagSets.h"
#include "data/tagging/Tagging.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "shared/lists/ListFrame.h"
#include "shared/tagsets/TagSetWindow.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTableView>

using testing_support::Operator;
using testing_support::settle;

namespace {

// A caller of the window on its own context, without a frame.
struct Program {
    testing_support::TestWorld tw;
    Operator person;
    // Built from tw's world, so tw has to stay declared above it: members are constructed top to
    // bottom and destroyed in reverse.
    data::Context caller{tw.world()};
    // -1 marks a call that has not returned yet; 0 cannot serve, as it is the answer of a window
    // closed without a button.
    int answer = -1;
    Program()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        routines::registerTagSetWindow(rt);
        // Globals left by an earlier test would otherwise carry over into this one.
        data::GLO() = data::Globals{};
    }
    // The presenter points at a member of this object, and the runtime lives on after it.
    ~Program() { runtime::Runtime::get().errors().setPresenter(nullptr); }

    // Gives null when no window came up, so a test can assert on the result. The window has to be
    // open by the time awaitWindow hands back control, as nothing is awaited here.
    QWidget* open(const char* mode, const char* source = "Invoices")
    {
        answer = -1;
        awaitWindow(caller, {{"Source", source}, {"Mode", mode}}, answer);
        return qobject_cast<QWidget*>(caller.window.data());
    }
    // The parameters are taken by value because the coroutine still runs after open() has
    // returned. The context and the result are references, so the Program must outlive the waiting
    // call.
    static runtime::Task awaitWindow(data::Context& ctx, platform::Parameters p, int& out)
    {
        out = co_await runtime::call("ST:SELECTTAGSET", ctx, std::move(p));
    }
};

QPushButton* button(QWidget* w, const char* name)
{
    return w->findChild<QPushButton*>(name);
}

void press(QWidget* w, const char* name)
{
    testing_support::click(w, name);
}

QTableView* list(QWidget* w)
{
    return w->findChild<QTableView*>("List");
}

// The rows as "date count description", the selected one marked with "*".
std::vector<QString> rows(QWidget* w)
{
    std::vector<QString> out;
    QTableView* l = list(w);
    const QAbstractItemModel* m = l->model();
    for (int i = 0; i < m->rowCount(); ++i) {
        const bool current = l->selectionModel()->isRowSelected(i, {});
        out.push_back((current ? "*" : "") + m->index(i, 0).data().toString() + " " + m->index(i, 1).data().toString() +
                      " " + m->index(i, 2).data().toString());
    }
    return out;
}

// The operator's click on a row.
void clickRow(QWidget* w, int row)
{
    QTableView* l = list(w);
    // Item views take mouse events on their viewport, and visualRect gives its rectangle in the
    // viewport's coordinates.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(l->model()->index(row, 0)).center());
}

// Fills the "Tag Set" entry the window opened and answers it.
void describe(QWidget*, const QString& text, const char* answer = "OK")
{
    QWidget* d = testing_support::windowNamed("TagSetEntry");
    // A failed assertion leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Tag Set");
    auto* e = d->findChild<QLineEdit*>("Description");
    // For a Change the entry already holds the old description, and typing alone would add to it.
    e->clear();
    QTest::keyClicks(e, text);
    QTest::mouseClick(d->findChild<QPushButton*>(answer), Qt::LeftButton);
    settle();
}

QString day(std::int32_t d)
{
    return picture::format(u"@d2", double(d)).trimmed();
}

} // namespace

TEST(TagSetWindow, savesTheTagsAsASetListsItAndLoadsThemBack)
{
    Program p;
    data::Context& ctx = p.caller;
    // The 3 used here is the one passed again when the tags are saved, reset, loaded and counted,
    // so those calls work on the same tags.
    for (int invoice : {4, 5, 6})
        data::SETTAG_(ctx, 3, invoice);
    // Kept as text now, because the clock is turned back below while the first set keeps this
    // date.
    const QString today = day(p.tw.world().today());

    QWidget* w = p.open("S");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Select Tag Set");
    EXPECT_EQ(button(w, "Select")->text(), "&Save");
    press(w, "Insert");
    describe(w, "March run");
    // One day back, the second set is the later insert but has the earlier date, so the expected
    // order shows that the date decides and not the order of insertion.
    p.tw.world().setToday(p.tw.world().today() - 1);
    press(w, "Insert");
    describe(w, "Older");
    press(w, "Insert");
    describe(w, "never made", "Cancel");
    EXPECT_EQ(rows(w), (std::vector<QString>{today + " 0 March run", "*" + day(p.tw.world().today()) + " 0 Older"}))
        << "newest first, the new set selected";
    // The selection is on "Older" after its insert; without this click Select would hand over that
    // one.
    clickRow(w, 0);
    press(w, "Select");
    EXPECT_EQ(p.answer, platform::RequestCompleted);
    EXPECT_EQ(ctx.TS_.TBL, -1) << "the chosen set is in the buffer";
    EXPECT_EQ(ctx.TS_.Description.str(), "March run");
    // The window only named the set. This call stores the three tags in it, which turns the count
    // of 0 seen above into the 3 seen below.
    ASSERT_TRUE(data::saveTagSet(ctx, ctx.TS_.TBL, 3));

    // With the tags reset before the load, the three counted afterwards come from the set.
    data::NEWTAG_(ctx, 3);
    w = p.open("L");
    EXPECT_EQ(button(w, "Select")->text(), "&Load");
    EXPECT_EQ(rows(w)[0], "*" + today + " 3 March run") << "the count of the saved tags";
    press(w, "Change");
    describe(w, "March, renamed");
    EXPECT_EQ(rows(w)[0], "*" + today + " 3 March, renamed");
    press(w, "Select");
    EXPECT_EQ(p.answer, platform::RequestCompleted);
    ASSERT_TRUE(data::loadTagSet(ctx, ctx.TS_.TBL, 3));
    EXPECT_EQ(data::CNTTAG_(ctx, 3), 3);
    for (int invoice : {4, 5, 6})
        EXPECT_EQ(data::GETTAG_(ctx, 3, invoice), 1) << invoice;

    w = p.open("S", "Customers");
    EXPECT_TRUE(rows(w).empty()) << "another source's sets are not listed";
    w->close();
    settle();
}

TEST(TagSetWindow, deletingAsksFirstAndNoKeepsTheSet)
{
    const struct {
        unsigned reply;
        std::vector<QString> left;
        bool kept;
    } cases[] = {{errors::No, {"a", "b"}, true}, {errors::Yes, {"b"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        Program p;
        // "a" goes in last but is listed first, and so is the row that Delete acts on.
        for (const char* d : {"b", "a"})
            data::insertTagSet(p.caller, "Invoices", d);
        QWidget* w = p.open("L");
        // Read before the deletion, since the row it comes from may be gone afterwards.
        const files::Int16 first = static_cast<lists::ListFrame*>(w)->currentRecord<data::TagSet_>()->TBL;
        // Has to be set before the press, because the question is answered while the click is
        // being handled.
        p.person.reply = c.reply;
        press(w, "Delete");
        ASSERT_EQ(p.person.shown.size(), 1u);
        const errors::Message& m = p.person.shown[0];
        EXPECT_EQ(m.text, "Are you sure that you want to delete this?");
        EXPECT_EQ(m.caption, "Are you sure?");
        EXPECT_EQ(m.icon, errors::Icon::Question);
        EXPECT_EQ(m.buttons, unsigned(errors::Yes | errors::No));
        std::vector<QString> left;
        // Takes the text after the last blank, which drops the mark, date and count; it works only
        // while the descriptions are single words.
        for (const QString& r : rows(w))
            left.push_back(r.section(' ', -1));
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(data::fetchTagSet(p.caller, first), c.kept);
        EXPECT_EQ(p.answer, -1) << "the window stays open";
        w->close();
        settle();
    }
}

TEST(TagSetWindow, anEmptyListOffersOnlyWhatCanBeDone)
{
    // Only mode "S" allows Insert, which then gets the focus; an empty mode behaves like "L",
    // where Close is the one button left to use.
    const struct {
        const char* mode;
        bool insert;
        const char* focus;
    } cases[] = {{"S", true, "Insert"}, {"L", false, "Close"}, {"", false, "Close"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Program p;
        QWidget* w = p.open(c.mode);
        for (const char* b : {"Select", "Change", "Delete"})
            EXPECT_FALSE(button(w, b)->isEnabled()) << b;
        EXPECT_EQ(button(w, "Insert")->isEnabled(), c.insert);
        EXPECT_TRUE(button(w, "Close")->isEnabled());
        EXPECT_EQ(w->focusWidget(), button(w, c.focus));
        w->close();
        settle();
    }

    // With a set listed, the list has the focus and the buttons act on it.
    Program p;
    data::insertTagSet(p.caller, "Invoices", "one");
    QWidget* w = p.open("L");
    for (const char* b : {"Select", "Change", "Delete"})
        EXPECT_TRUE(button(w, b)->isEnabled()) << b;
    EXPECT_FALSE(button(w, "Insert")->isEnabled());
    EXPECT_EQ(w->focusWidget(), list(w));
    w->close();
    settle();
}

TEST(TagSetWindow, answersTheCaller)
{
    // "Select" and "Close" are object names of buttons, while "close" in small letters closes the
    // window itself and leaves the answer at 0.
    const struct {
        const char* how;
        int answer;
    } cases[] = {{"Select", platform::RequestCompleted}, {"Close", platform::RequestCancelled}, {"close", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Program p;
        data::insertTagSet(p.caller, "Invoices", "one");
        // A request left over from the caller; the window must have reset it to 0 by the time it
        // is open.
        p.caller.GlobalRequest = platform::SelectRecord;
        QWidget* w = p.open("L");
        EXPECT_EQ(p.caller.GlobalRequest, 0);
        if (std::string(c.how) == "close") {
            w->close();
            settle();
        } else {
            press(w, c.how);
        }
        EXPECT_EQ(p.answer, c.answer);
        EXPECT_EQ(p.caller.GlobalResponse, c.answer);
        EXPECT_EQ(p.caller.GlobalRequest, 0);
        EXPECT_FALSE(p.caller.window) << "closed";
    }
}
