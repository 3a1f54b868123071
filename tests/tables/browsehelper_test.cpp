/*
 * Drives the Copy control that a vsBrowseClass adds to the referer list, using the windows an
 * operator would use. The tests open the list, hand it to Init, store referers through a
 * data::Context and then click; settle() stands between an action and its check so that pending
 * window work is done first. The global CopyFlag shows whether a copy is still waiting to be taken
 * by a form. Results are judged by reading the table back through a fresh Context or connection,
 * not by what the list displays.
 */
#include "util/routines/BrowseExtensions.h"

#include "data/Globals.h"
#include "platform/access/Access.h"
#include "platform/window/Form.h"
#include "platform/window/PagedList.h"
#include "shared/lists/ListFrame.h"
#include "tests/support/ListFormPair.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <set>

using testing_support::click;
using testing_support::settle;
using testing_support::type;

// The Copy button follows the list's rows and opens an insert as a copy of
// the highlighted record; a double click with no default button among
// Select, View and Change is the list's own.
TEST(BrowseHelper, CopyFollowsTheRowsAndDoubleClickFallsBackToTheList)
{
    testing_support::EmptyProgram p;
    lists::ListFrame* list = p.open("Brw:Referer");
    ASSERT_TRUE(list);
    util::vsBrowseClass browse;
    browse.Init(*list);
    settle();
    EXPECT_EQ(browse.HasRecords(), 0);
    EXPECT_FALSE(browse.CopyControl()->isEnabled());

    {
        // The row is written through a Context of its own, whose scope ends before the list is
        // looked at again.
        data::Context ctx(p.tw.world());
        ctx.Access.Referer.open();
        ctx.REF.SHORTNAME = "WEB";
        ctx.REF.FULLNAME = "Our web site";
        ASSERT_EQ(ctx.Access.Referer.insert(), files::Level::Benign);
    }
    settle();
    // The list did not make this insert itself, so it has to be refreshed before HasRecords can
    // count the row. applyRowButtons then brings the Copy button in line with the new count.
    list->list()->refresh();
    settle();
    ASSERT_EQ(browse.HasRecords(), 1);
    list->applyRowButtons();
    EXPECT_TRUE(browse.CopyControl()->isEnabled());

    testing_support::click(browse.CopyControl());
    window::Form* form = testing_support::shownForm<window::Form>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Add New Referer...");
    // A flag still set here would turn the next ordinary Add into a copy as well.
    EXPECT_EQ(data::GLO().CopyFlag, 0) << "the form took the copy";
    form->close();
    settle();

    // With Change no longer the default button, TakeKey finds nothing to press and returns false.
    // The double click must still open the Change form, which proves that the list handles it
    // without the helper.
    list->button("Change")->setDefault(false);
    EXPECT_FALSE(browse.TakeKey());
    testing_support::doubleClick(list->list()->table(), 0, 0);
    form = testing_support::shownForm<window::Form>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Change Referer Information...");
    form->close();
    settle();

    // The opposite case: with a default button TakeKey presses it and returns true, so the Change
    // form appears without a double click.
    list->button("Change")->setDefault(true);
    EXPECT_TRUE(browse.TakeKey());
    settle();
    form = testing_support::shownForm<window::Form>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Change Referer Information...");
    form->close();
    list->close();
    settle();
}

namespace {

// The referers as stored, in short-name order, as "short|full".
QStringList storedReferers(testing_support::EmptyProgram& p, std::set<std::int32_t>* numbers = nullptr)
{
    data::Context ctx(p.tw.world());
    files::FileManager& f = ctx.Access.Referer;
    EXPECT_EQ(f.open(), files::Level::Benign);
    // Starting at the short-name key makes tryNext return the rows in that key's order, which is
    // what lets the result be compared with a fixed list. The walk stops at the first answer other
    // than Benign.
    f.setAtStart(data::Referer::ShortNamer_Key.get());
    QStringList out;
    while (f.tryNext() == files::Level::Benign) {
        out << ctx.REF.SHORTNAME.qstr().trimmed() + '|' + ctx.REF.FULLNAME.qstr().trimmed();
        // A set drops duplicates, so two referers sharing a record number would leave it smaller
        // than the list of rows.
        if (numbers)
            numbers->insert(ctx.REF.RECORDNO);
    }
    return out;
}

// Every row of the table, reserved ones included.
std::int64_t rowsOfReferer(testing_support::EmptyProgram& p)
{
    files::Connection conn(p.tw.world());
    // Counted in SQL instead of by the key walk of storedReferers, so that a reserved row left
    // behind by an Add shows up as a surplus. COUNT(*) without grouping yields exactly one row,
    // hence the single step.
    files::Statement s = conn.prepare(files::Store::Data, "SELECT COUNT(*) FROM \"Referer\"");
    EXPECT_EQ(s.step(), SQLITE_ROW);
    return sqlite3_column_int64(s.get(), 0);
}

// The operator clicks a row of the list.
void highlight(lists::ListFrame* list, int row)
{
    QTableView* t = list->list()->table();
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // table around it.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, 0)).center());
    settle();
}

} // namespace

// Copy on a list of a plain form: the Add starts from the highlighted
// record's values as a new record of its own, and only that Add does.
TEST(BrowseHelper, CopyStartsTheAddFromTheHighlightedRecordOnce)
{
    // Kept in short-name order because the position in this list is also used as the row in the
    // window: row 1 is WEB.
    const QStringList two = {"TV|Television", "WEB|Our web site"};
    // Each case names the whole table expected at its end. In the first, row 1 supplies "WEB|Our
    // web site" and WEB2 is typed over the short name alone, so "WEB2|Our web site" joins the two
    // stored rows. The other two must leave the table as it was.
    const struct {
        const char* name;
        bool addRight;
        int row;               // highlighted, in the list's order
        const char* shortName; // typed over the copied one before OK; null: Cancel
        QStringList after;
    } cases[] = {
        {"saved under a new name", true, 1, "WEB2", {"TV|Television", "WEB|Our web site", "WEB2|Our web site"}},
        {"cancelled", true, 0, nullptr, two},
        {"without the Add right", false, 1, nullptr, two},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new program for each case, so that rows, rights and windows of one do not reach the
        // next.
        testing_support::EmptyProgram p;
        {
            data::Context ctx(p.tw.world());
            ASSERT_EQ(ctx.Access.Referer.open(), files::Level::Benign);
            for (const QString& r : two) {
                // Both inserts use the same record buffer; zeroing the number keeps the second row
                // from carrying the first one's.
                ctx.REF.RECORDNO = 0;
                ctx.REF.SHORTNAME = r.section('|', 0, 0).toStdString();
                ctx.REF.FULLNAME = r.section('|', 1).toStdString();
                ASSERT_EQ(ctx.Access.Referer.insert(), files::Level::Benign);
            }
        }
        files::Connection conn(p.tw.world());
        if (!c.addRight) {
            // The clerk's rights on the list: Access, Change and Print, no Add.
            const accesskit::Handle boss = accesskit::ds_LoginText(conn, "", "");
            int clerk = 0;
            // A fatal failure inside a helper ends just the helper, so this wrapper is needed to
            // stop the test as well.
            ASSERT_NO_FATAL_FAILURE(testing_support::TablesProgram::bossAndClerk(conn, boss, clerk));
            ASSERT_EQ(accesskit::ds_SetAccessEx(conn, boss, "Brw:Referer", clerk, 0x1 | 0x4 | 0x10),
                      accesskit::ChangeResult::Done);
            // The clerk's login is put in place before the list is opened, so that the window is
            // built under the clerk's rights.
            data::GLO().AppNumBuffer.APPNUM = accesskit::ds_LoginText(conn, "clerk", "secret-clerk");
        }
        lists::ListFrame* list = p.open("Brw:Referer");
        ASSERT_TRUE(list);
        util::vsBrowseClass browse;
        browse.Init(*list);
        settle();
        EXPECT_EQ(list->button("Insert")->isEnabled(), c.addRight);
        highlight(list, c.row);
        const QString source = two.at(c.row);
        // Copy is enabled even for the clerk. The missing right shows after the click: no form
        // opens and no copy is left pending.
        ASSERT_TRUE(browse.CopyControl()->isEnabled());
        click(browse.CopyControl());
        window::Form* form = testing_support::shownForm<window::Form>();
        if (!c.addRight) {
            EXPECT_FALSE(form) << "no form without the Add right";
            EXPECT_EQ(data::GLO().CopyFlag, 0);
        } else {
            ASSERT_TRUE(form);
            EXPECT_EQ(form->windowTitle(), "Add New Referer...");
            EXPECT_EQ((form->entry("SHORTNAME")->text().trimmed() + '|' + form->entry("FULLNAME")->text().trimmed())
                          .toStdString(),
                      source.toStdString());
            // The form may be hidden or deleted once it closes. QPointer turns null on deletion,
            // so the later check covers both without touching a dead object.
            QPointer<window::Form> open(form);
            if (c.shortName) {
                type(form, "SHORTNAME", c.shortName);
                click(form->okButton());
            } else {
                click(form->cancelButton());
            }
            settle();
            EXPECT_FALSE(open && open->isVisible()) << "the form closed";
        }
        std::set<std::int32_t> numbers;
        EXPECT_EQ(storedReferers(p, &numbers).join(", ").toStdString(), c.after.join(", ").toStdString());
        EXPECT_EQ(numbers.size(), std::size_t(c.after.size())) << "the copy has a record number of its own";
        EXPECT_EQ(rowsOfReferer(p), c.after.size()) << "no reserved record left over";

        if (c.addRight) {
            // An ordinary Insert right after the copy, whether that was saved or cancelled, must
            // not inherit the copied values.
            click(list->button("Insert"));
            form = testing_support::shownForm<window::Form>();
            ASSERT_TRUE(form);
            EXPECT_EQ(form->entry("SHORTNAME")->text().trimmed(), "") << "the next Add is blank";
            EXPECT_EQ(form->entry("FULLNAME")->text().trimmed(), "");
            click(form->cancelButton());
            settle();
        }
        list->close();
        settle();
    }
}
