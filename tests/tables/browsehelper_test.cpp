#include "util/routines/BrowseExtensions.h"

#include "data/Globals.h"
#include "platform/window/Form.h"
#include "platform/window/PagedList.h"
#include "shared/lists/ListFrame.h"
#include "tests/support/ListFormPair.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using testing_support::settle;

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
        data::Context ctx(p.tw.world());
        ctx.Access.Referer.open();
        ctx.REF.SHORTNAME = "WEB";
        ctx.REF.FULLNAME = "Our web site";
        ASSERT_EQ(ctx.Access.Referer.insert(), files::Level::Benign);
    }
    settle();
    list->list()->refresh();
    settle();
    ASSERT_EQ(browse.HasRecords(), 1);
    list->applyRowButtons();
    EXPECT_TRUE(browse.CopyControl()->isEnabled());

    testing_support::click(browse.CopyControl());
    window::Form* form = testing_support::shownForm<window::Form>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Add New Referer...");
    EXPECT_EQ(data::GLO().CopyFlag, 1);
    form->close();
    settle();

    list->button("Change")->setDefault(false);
    EXPECT_FALSE(browse.TakeKey());
    testing_support::doubleClick(list->list()->table(), 0, 0);
    form = testing_support::shownForm<window::Form>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Change Referer Information...");
    form->close();
    settle();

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
