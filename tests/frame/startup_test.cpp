// The start-up of books that a long run left half done: the run is named, and
// the program goes on only once it is finished (or a close-out is undone from
// its archive); otherwise it stops with the books as they are.

#include "data/Context.h"
#include "data/Library.h"
#include "data/RunMarks.h"
#include "frame/UnfinishedRuns.h"
#include "platform/access/Session.h"
#include "platform/runtime/Runtime.h"
#include "shared/Procedures.h"
#include "shared/archive/FolderHold.h"
#include "shared/archive/YearEndWindows.h"
#include "data/rules/InvoiceRenumbering.h"
#include "tables/Procedures.h"
#include "tests/shared/PostingWorld.h"
#include "tests/support/KilledChild.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// The start-up's world for one test: three invoices, a scripted operator to answer the messages
// and a clock of its own. The runtime and the archive's watch hold pointers into this object, so
// it must stay where it was built.
struct Books {
    testing_support::TestWorld tw;
    testing_support::Operator person;
    std::chrono::steady_clock::time_point now{};
    std::unique_ptr<data::Context> ctx;

    Books()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::Library::get().start();
        routines::registerProcedures(rt);
        tables::registerProcedures(rt);
        // Waiting moves now on and returns at once, so a wait made through this watch takes no
        // real time.
        archive::FolderHold::watch() = {[this] { return now; }, [this](std::chrono::milliseconds d) { now += d; }};
        ctx = std::make_unique<data::Context>(tw.world());
        EXPECT_EQ(ctx->Access.Invoice.tryOpen(), files::Level::Benign);
        // Numbers far from 1, so that a renumbering from 1 changes each of them and a half-done
        // one shows: 1,5002,5003 after the first, 1,2,3 at the end.
        for (files::Int32 no : {5001, 5002, 5003}) {
            data::Invoice::table().clear(ctx->INV);
            ctx->INV.InvoiceNo = no;
            ctx->INV.Date = 80000;
            ctx->INV.CustomerNo = "C1";
            EXPECT_EQ(ctx->Access.Invoice.tryInsert(), files::Level::Benign);
        }
    }
    // The context goes first, while the world it was opened on is still there; then the
    // process-wide watch and runtime let go of now and person before those are destroyed.
    ~Books()
    {
        ctx.reset();
        archive::FolderHold::watch() = {};
        runtime::Runtime::get().errors().setPresenter(nullptr);
    }

    // The run in a child process of its own, killed at the step named.
    void killedAt(const char* step, const std::function<void(data::Context&)>& run)
    {
        // The child opens a context of its own on the same world, so ctx afterwards reads what the
        // dead run left. A failed ASSERT returns from this method only; the calling test goes on.
        ASSERT_TRUE(testing_support::diedAt(step, [&] {
            data::Context c(tw.world());
            run(c);
        })) << "killed at " << step;
    }
    std::string numbers()
    {
        std::string out;
        // The inner query sorts, so the list comes out ascending, joined by commas. Without
        // invoices the one row holds NULL, and the check on the text leaves out empty.
        files::Statement s = ctx->connection().prepare(
            files::Store::Data, "SELECT group_concat(\"InvoiceNo\") FROM (SELECT \"InvoiceNo\" FROM \"Invoice\" ORDER BY 1)");
        if (s.valid() && s.step() == SQLITE_ROW && sqlite3_column_text(s.get(), 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        return out;
    }
};

void renumber(data::Context& c)
{
    // Goes on step by step until the end or until a step fails; in the test the child dies inside
    // this loop.
    rules::InvoiceRenumbering pass(c, 1);
    if (pass.collect())
        while (!pass.atEnd() && pass.step()) {
        }
}

} // namespace

TEST(StartUp, aRenumberingLeftHalfDoneIsNamedAndStopsTheProgramUntilFinished)
{
    Books b;
    b.killedAt("renumbering.moved:1", renumber);
    ASSERT_EQ(b.numbers(), "1,5002,5003") << "one invoice has its new number";

    b.person.answers = {errors::Cancel};
    EXPECT_FALSE(frame::settleUnfinishedRuns(*b.ctx)) << "quit: the program stops";
    ASSERT_FALSE(b.person.shown.empty());
    // Refers into shown, so it must not be read after the clear further down.
    const errors::Message& offer = b.person.shown.front();
    EXPECT_TRUE(offer.text.startsWith("The new invoice numbers were not all given")) << offer.text.toStdString();
    EXPECT_EQ(offer.buttons, unsigned(errors::Yes | errors::Cancel));
    EXPECT_EQ(offer.defaultButton, unsigned(errors::Cancel)) << "unanswered, nothing is changed";
    EXPECT_EQ(b.numbers(), "1,5002,5003");
    EXPECT_EQ(data::unfinishedRuns(b.ctx->connection()).size(), 1u);

    b.person.shown.clear();
    b.person.answers = {errors::Yes};
    EXPECT_TRUE(frame::settleUnfinishedRuns(*b.ctx));
    EXPECT_EQ(b.numbers(), "1,2,3");
    EXPECT_TRUE(data::unfinishedRuns(b.ctx->connection()).empty());
    EXPECT_TRUE(b.person.saw("The run was finished"));
    EXPECT_TRUE(frame::settleUnfinishedRuns(*b.ctx)) << "books in order start as ever";
}

TEST(StartUp, aCloseOutLeftHalfDoneCanBeUndoneFromItsArchive)
{
    Books b;
    const testing_support::Dump before = testing_support::dump(b.ctx->connection(), false);
    b.killedAt("closeout.record:2", [](data::Context& c) {
        QString why;
        archive::closeOutBooks(c, 81000, false, 0, &why);
    });
    // Without a difference here, the equal dump at the end would prove nothing about the undoing.
    ASSERT_NE(testing_support::dump(b.ctx->connection(), false), before) << "part of the year is closed";

    // No picks the restore from the archive, an answer the renumbering's offer does not have.
    b.person.answers = {errors::No};
    EXPECT_TRUE(frame::settleUnfinishedRuns(*b.ctx));
    ASSERT_FALSE(b.person.shown.empty());
    EXPECT_EQ(b.person.shown.front().buttons, unsigned(errors::Yes | errors::No | errors::Cancel));
    EXPECT_TRUE(b.person.saw("The data files were restored from"));
    EXPECT_EQ(testing_support::dump(b.ctx->connection(), false), before);
    EXPECT_TRUE(data::unfinishedRuns(b.ctx->connection()).empty());
}
