#include "util/routines/Completion.h"

#include "tests/shared/PostingWorld.h"
#include "tests/support/Operator.h"
#include "tests/util/HelperWindow.h"

#include <gtest/gtest.h>

#include <QLineEdit>

// Completion from a file: the records in key order from the typed text on.
TEST(EntryCompletion, CompletesFromTheRecordsOfAKey)
{
    testing_support::PostingWorld world;
    world.db.Access.Referer.open();
    for (const char* name : {"WEB", "WALK", "NET"}) {
        world.db.REF = data::Referer{};
        world.db.REF.SHORTNAME = name;
        ASSERT_EQ(world.db.Access.Referer.tryInsert(), files::Level::Benign);
    }
    files::View view(world.db.connection(), data::Referer::table(), &data::Referer::ShortNamer_Key.get());
    const int shortName = data::Referer::table().field("SHORTNAME")->index;

    util_tests::HelperWindow w;
    QLineEdit* entry = w.add<QLineEdit>("ENTRY", {10, 10, 200, 24});
    w.add<QLineEdit>("NEXT", {10, 40, 200, 24});
    w.show();
    util::EntryCompletionClass completion;
    completion.Init(entry, view, shortName, true);
    testing_support::click(w.window.get(), "ENTRY");
    QTest::keyClick(entry, 'w');
    EXPECT_EQ(entry->text(), "WALK");
    EXPECT_EQ(entry->selectedText(), "ALK");
    QTest::keyClick(entry, 'e');
    EXPECT_EQ(entry->text(), "WEB");
    EXPECT_EQ(entry->selectedText(), "B");

    // Left with a value no record begins with, the entry is cleared and keeps the focus.
    testing_support::type(w.window.get(), "ENTRY", "x");
    EXPECT_TRUE(entry->text().isEmpty());
    EXPECT_TRUE(entry->hasFocus());
}
