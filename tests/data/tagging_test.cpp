/*
 * Calls the tag functions of the data library on a test world and checks both what they answer and
 * what the database holds. The typed tests reach either tag file through an adapter, then read its
 * table with plain SQL, so a wrong cached count cannot hide a wrong row. Further tests cover the
 * lock, the in-memory lists, driven by tables of steps, and the named sets, which keep copies of a
 * table's tags under negative table numbers. The current tag user is set apart from any context,
 * so a test that changes it must put back 0.
 */
#include "data/Context.h"
#include "data/Library.h"
#include "data/tagging/MemoryTags.h"
#include "data/tagging/TagSets.h"
#include "data/tagging/Tagging.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;
using data::Context;
using files::Int32;
using files::UInt8;

// The two tag files behind one face, so each behaviour is checked on both.
// Records are named by a number; the position file names record n "K00n".
struct Numbers {
    // Used both as the table name in the SQL below and as the file name expected in an error
    // message, so it must match the real table exactly.
    static constexpr const char* label = "TagFile_";
    static constexpr const char* keyColumn = "Ptr";
    static Int32 key(int n) { return n; }
    static int number(Int32 k) { return k; }
    static int storedKey(sqlite3_stmt* s, int col) { return sqlite3_column_int(s, col); }
    static const files::TableDesc& table() { return data::TagFile_::table(); }
    static std::string value(Context& c) { return c.TF_.VAL.str(); }
    static Int32 bufferTable(Context& c) { return c.TF_.Tbl; }
    static void setBufferTable(Context& c, Int32 t) { c.TF_.Tbl = files::Int16(t); }
    static files::RelationManager& relate(Context& c) { return c.Relate.TagFile_; }
    static UInt8 set(Context& c, Int32 t, int n, std::string_view v = {}) { return data::SETTAG_(c, t, key(n), v); }
    static void clr(Context& c, Int32 t, int n) { data::CLRTAG_(c, t, key(n)); }
    static void rvs(Context& c, Int32 t, int n) { data::RVSTAG_(c, t, key(n)); }
    static UInt8 get(Context& c, Int32 t, int n) { return data::GETTAG_(c, t, key(n)); }
    static Int32 cnt(Context& c, Int32 t) { return data::CNTTAG_(c, t); }
    static std::vector<bool> among(Context& c, Int32 t, const std::vector<int>& ns)
    {
        return data::taggedAmong(c, t, std::vector<Int32>(ns.begin(), ns.end()));
    }
    static void clearAll(Context& c, Int32 t) { data::NEWTAG_(c, t); }
    static int fst(Context& c, Int32 t) { return number(data::FSTTAG_(c, t)); }
    static int nxt(Context& c, Int32 t) { return number(data::NXTTAG_(c, t)); }
    static int lst(Context& c, Int32 t) { return number(data::LSTTAG_(c, t)); }
    static int prv(Context& c, Int32 t) { return number(data::PRVTAG_(c, t)); }
    static void stream(Context& c) { data::STREAMTAG_(c); }
    static bool flush(Context& c) { return data::FLUSHTAG_(c); }
};

struct Positions {
    static constexpr const char* label = "TagFilePos_";
    static constexpr const char* keyColumn = "Pos";
    // Padding to three digits keeps text order equal to number order up to 999: 7 gives "K007" and
    // 120 gives "K120". Record 0 gives the empty key, the counterpart of number 0 in the other
    // file.
    static std::string key(int n) { return n ? QStringLiteral("K%1").arg(n, 3, 10, QChar('0')).toStdString() : ""; }
    // Undoes key by skipping the letter: "K007" gives 7. An empty key gives 0, so a loop over a
    // walk ends on the same test for both files.
    static int number(const std::string& k) { return k.empty() ? 0 : std::stoi(k.substr(1)); }
    static int storedKey(sqlite3_stmt* s, int col)
    {
        return number(reinterpret_cast<const char*>(sqlite3_column_text(s, col)));
    }
    static const files::TableDesc& table() { return data::TagFilePos_::table(); }
    static std::string value(Context& c) { return c.TP_.VAL.str(); }
    static Int32 bufferTable(Context& c) { return c.TP_.Tbl; }
    static void setBufferTable(Context& c, Int32 t) { c.TP_.Tbl = files::Int16(t); }
    static files::RelationManager& relate(Context& c) { return c.Relate.TagFilePos_; }
    static UInt8 set(Context& c, Int32 t, int n, std::string_view v = {}) { return data::SETTAGPOS_(c, t, key(n), v); }
    static void clr(Context& c, Int32 t, int n) { data::CLRTAGPOS_(c, t, key(n)); }
    static void rvs(Context& c, Int32 t, int n) { data::RVSTAGPOS_(c, t, key(n)); }
    static UInt8 get(Context& c, Int32 t, int n) { return data::GETTAGPOS_(c, t, key(n)); }
    static Int32 cnt(Context& c, Int32 t) { return data::CNTTAGPOS_(c, t); }
    static std::vector<bool> among(Context& c, Int32 t, const std::vector<int>& ns)
    {
        std::vector<std::string> keys;
        for (int n : ns)
            keys.push_back(key(n));
        return data::taggedAmongPos(c, t, keys);
    }
    static void clearAll(Context& c, Int32 t) { data::NEWTAGPOS_(c, t); }
    static int fst(Context& c, Int32 t) { return number(data::FSTTAGPOS_(c, t)); }
    static int nxt(Context& c, Int32 t) { return number(data::NXTTAGPOS_(c, t)); }
    static int lst(Context& c, Int32 t) { return number(data::LSTTAGPOS_(c, t)); }
    static int prv(Context& c, Int32 t) { return number(data::PRVTAGPOS_(c, t)); }
    static void stream(Context& c) { data::STREAMTAGPOS_(c); }
    static bool flush(Context& c) { return data::FLUSHTAGPOS_(c); }
};

// A stored tag: user, table, record.
using Stored = std::tuple<int, int, int>;

// What a tag file holds, read past every cache.
template <class F> std::vector<Stored> stored(Context& c)
{
    // A test may look at a file before anything was written to it, and the query needs the table
    // to exist.
    c.connection().ensureTable(F::table());
    // Sorting by user, table and record makes the result comparable with a literal list, whatever
    // order the rows were written in.
    files::Statement s =
        c.connection().prepare(files::Store::Data, std::string("SELECT \"Usr\", \"Tbl\", \"") + F::keyColumn +
                                                       "\" FROM \"" + F::label + "\" ORDER BY 1, 2, 3");
    std::vector<Stored> out;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        out.emplace_back(sqlite3_column_int(s.get(), 0), sqlite3_column_int(s.get(), 1), F::storedKey(s.get(), 2));
    // The loop also stops on an error. Without this check a failed read would look like a file
    // with fewer tags.
    EXPECT_EQ(rc, SQLITE_DONE) << c.connection().lastError();
    return out;
}

// Counts the rows of tag user 0 alone, so tags made through setFor for another user do not show up
// here.
template <class F> int storedCount(Context& c, int tbl)
{
    int n = 0;
    for (const auto& [u, t, k] : stored<F>(c))
        n += u == 0 && t == tbl;
    return n;
}

template <class F> class TagFiles : public ::testing::Test {
protected:
    // The leading :: is needed: inside the class the plain name finds this member, which hides the
    // free template.
    std::vector<Stored> stored(Context& c) { return ::stored<F>(c); }
    int storedCount(Context& c, int tbl) { return ::storedCount<F>(c, tbl); }
    void setFor(int user, int tbl, int record)
    {
        // The tag user stays in force for later calls, so it is switched just for this one tag and
        // then set back to 0, the user storedCount and most expectations assume.
        data::USRTAG_(user);
        F::set(ctx, tbl, record);
        data::USRTAG_(0);
    }
    // Makes the database refuse one record's insert or delete.
    void refuse(const char* what, int record)
    {
        // A trigger can be created only on a table that exists.
        ctx.connection().ensureTable(F::table());
        // The key goes into the SQL as a literal: 13 for the number file, 'K013' in quotes for the
        // position file.
        const std::string key =
            std::is_same_v<F, Numbers> ? std::to_string(record) : "'" + Positions::key(record) + "'";
        // In SQLite a delete trigger sees the row as OLD and an insert trigger as NEW, hence the
        // choice by the first letter of what, which must be "INSERT" or "DELETE". RAISE(ABORT)
        // makes the statement fail with an error, which is how the tests provoke a refused write.
        ASSERT_EQ(ctx.connection().exec(files::Store::Data,
                                        std::string("CREATE TRIGGER refuse BEFORE ") + what + " ON \"" + F::label +
                                            "\" WHEN " + (what[0] == 'D' ? "OLD." : "NEW.") + "\"" + F::keyColumn +
                                            "\" = " + key + " BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                  SQLITE_OK);
    }
    const errors::ErrorManager& errorsShown() { return *data::Library::get().errors(); }

    // Must stand before ctx, which is built from this world and has to be destroyed before it.
    testing_support::TestWorld tw;
    Context ctx{tw.world()};
};

using Files = ::testing::Types<Numbers, Positions>;
TYPED_TEST_SUITE(TagFiles, Files);

TYPED_TEST(TagFiles, singleTagsAndTheirCount)
{
    using F = TypeParam;
    enum Op { Set, Rvs, Clr };
    struct Step {
        Op op;
        int record;
        int result; // of a set; -1 for the others
        bool tagged;
        int count;
    };
    // The steps build on each other. Setting 7 twice answers 1 and then 0 and leaves the count at
    // 1; reversing 9 twice takes the count from 2 to 3 and back; clearing 7 a second time changes
    // nothing; reversing it then tags it again, giving 2.
    const Step steps[] = {
        {Set, 7, 1, true, 1},   {Set, 7, 0, true, 1},   {Set, 8, 1, true, 2},   {Rvs, 9, -1, true, 3},
        {Rvs, 9, -1, false, 2}, {Clr, 7, -1, false, 1}, {Clr, 7, -1, false, 1}, {Rvs, 7, -1, true, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << &s - steps);
        switch (s.op) {
        case Set:
            EXPECT_EQ(F::set(this->ctx, 3, s.record), s.result);
            break;
        case Rvs:
            F::rvs(this->ctx, 3, s.record);
            break;
        case Clr:
            F::clr(this->ctx, 3, s.record);
            break;
        }
        // Three views must agree after each step: the single tag, the count, which may come from a
        // cache, and the rows in the table.
        EXPECT_EQ(F::get(this->ctx, 3, s.record), s.tagged ? 1 : 0);
        EXPECT_EQ(F::cnt(this->ctx, 3), s.count);
        EXPECT_EQ(this->storedCount(this->ctx, 3), s.count);
    }
}

// A list's page asks for all of its rows at once: the tags of that table and
// tag user only, nothing for an empty key or table 0.
TYPED_TEST(TagFiles, aPageOfRecordsIsAskedAtOnce)
{
    using F = TypeParam;
    F::set(this->ctx, 3, 2);
    F::set(this->ctx, 3, 5);
    F::set(this->ctx, 1, 4);
    // Record 4 is tagged in table 1 and, by user 9, in table 3. It must therefore be missing from
    // the answer for table 3 of user 0.
    this->setFor(9, 3, 4);
    const std::vector<int> page = {1, 2, 4, 5, 0, 2};
    // Answers come in the order of the page, one per entry, so record 2, asked twice, is true at
    // both places, and the 0 in between gives false.
    EXPECT_EQ(F::among(this->ctx, 3, page), (std::vector<bool>{false, true, false, true, false, true}));
    EXPECT_EQ(F::among(this->ctx, 1, page), (std::vector<bool>{false, false, true, false, false, false}));
    EXPECT_EQ(F::among(this->ctx, 0, page), std::vector<bool>(page.size(), false));
    EXPECT_TRUE(F::among(this->ctx, 3, {}).empty());
    if constexpr (std::is_same_v<F, Positions>) {
        // A position compares as its key does: without regard to case.
        EXPECT_EQ(data::taggedAmongPos(this->ctx, 3, {"k002", "K005 "}), (std::vector<bool>{true, true}));
    }
}

TYPED_TEST(TagFiles, valuesAreStoredForTheWalkOrder)
{
    using F = TypeParam;
    // A value that is a number, once its blanks are trimmed, is moved to the right end of ten
    // characters; other text stays as it is and is cut to ten. Compared as text, "         3" then
    // comes before "        12", whereas plain "3" would come after "12".
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {
        {"12", "        12"},
        {" 7 ", "         7"},
        {"-4", "        -4"},
        {"1.5", "       1.5"},
        {"A12", "A12"},
        {"12 34", "12 34"},
        {"", ""},
        {"abcdefghijkl", "abcdefghij"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // Gives the record a value first, so that the next call has to overwrite an existing tag.
        // This matters most for the empty value, which must replace "old" and not leave it
        // standing.
        F::set(this->ctx, 3, 1, "old");
        F::set(this->ctx, 3, 1, c.given); // replaces the value
        ASSERT_EQ(F::get(this->ctx, 3, 1), 1);
        EXPECT_EQ(F::value(this->ctx), c.stored); // the tag stays in the buffer
    }
    F::set(this->ctx, 3, 2);
    ASSERT_EQ(F::get(this->ctx, 3, 2), 1);
    EXPECT_EQ(F::value(this->ctx), "");
}

TYPED_TEST(TagFiles, nothingIsDoneWithoutATableOrARecord)
{
    using F = TypeParam;
    F::set(this->ctx, 3, 5);
    const auto before = this->stored(this->ctx);
    // Besides 0, these are numbers outside the 16-bit range of a table number. Cut to 16 bits,
    // 70000 would become 4464 and -40000 would become 25536, so they have to be turned away before
    // any conversion.
    for (Int32 table : {0, 70000, -40000}) {
        SCOPED_TRACE(table);
        // A marker no call here uses: if it is still there at the end, none of the calls loaded
        // the record buffer.
        F::setBufferTable(this->ctx, 99);
        EXPECT_EQ(F::set(this->ctx, table, 5), 0);
        F::rvs(this->ctx, table, 5);
        F::clr(this->ctx, table, 5);
        EXPECT_EQ(F::get(this->ctx, table, 5), 0);
        EXPECT_EQ(F::cnt(this->ctx, table), 0);
        F::clearAll(this->ctx, table);
        EXPECT_EQ(F::fst(this->ctx, table), 0);
        EXPECT_EQ(F::lst(this->ctx, table), 0);
        EXPECT_EQ(F::bufferTable(this->ctx), 99) << "the buffer was touched";
    }
    // Now the table is valid and the record is the empty one. The rows must equal those taken
    // before the loop, so neither kind of missing argument may write or delete.
    EXPECT_EQ(F::set(this->ctx, 3, 0), 0);
    F::rvs(this->ctx, 3, 0);
    F::clr(this->ctx, 3, 0);
    EXPECT_EQ(F::get(this->ctx, 3, 0), 0);
    EXPECT_EQ(this->stored(this->ctx), before);
}

TYPED_TEST(TagFiles, walksVisitOneTableOfTheTagUserInValueOrder)
{
    using F = TypeParam;
    // The expected order follows from the stored values: blanks for 3 and 5, then 3, 12 and 100
    // for records 4, 1 and 7, then "A1" and "B" for 6 and 2.
    auto& ctx = this->ctx;
    // Record: value. Blank values first, in the order made; then numbers, then text.
    const std::pair<int, const char*> tags[] = {{1, "12"}, {2, "B"}, {3, ""}, {4, "3"}, {5, ""}, {6, "A1"}, {7, "100"}};
    for (const auto& [record, value] : tags)
        F::set(ctx, 3, record, value);
    // Tables 2 and 4 are the neighbours of table 3 in number. A walk that failed to stop at its
    // table's end would run into records 52 or 54.
    for (int other : {2, 4})
        F::set(ctx, other, 50 + other);
    // Same table but another tag user: record 60 must not appear in the walk.
    this->setFor(1, 3, 60);
    const std::vector<int> order = {3, 5, 4, 1, 7, 6, 2};

    // Walking needs the file opened through the relation manager. The last check of this test
    // shows that FST answers 0 once it is closed.
    F::relate(ctx).open();
    std::vector<int> forward, backward;
    for (int r = F::fst(ctx, 3); r; r = F::nxt(ctx, 3))
        forward.push_back(r);
    for (int r = F::lst(ctx, 3); r; r = F::prv(ctx, 3))
        backward.push_back(r);
    EXPECT_EQ(forward, order);
    EXPECT_EQ(backward, std::vector<int>(order.rbegin(), order.rend()));

    // Past either end the walk stays there.
    F::lst(ctx, 3);
    EXPECT_EQ(F::nxt(ctx, 3), 0);
    EXPECT_EQ(F::nxt(ctx, 3), 0);
    F::fst(ctx, 3);
    EXPECT_EQ(F::prv(ctx, 3), 0);
    EXPECT_EQ(F::prv(ctx, 3), 0);
    // Table 5 lies above and table 1 below the tables that hold tags, so a start that took the
    // nearest row instead of an exact table would be noticed at both ends.
    for (int empty : {5, 1}) {
        EXPECT_EQ(F::fst(ctx, empty), 0);
        EXPECT_EQ(F::lst(ctx, empty), 0);
    }
    F::relate(ctx).close();
    EXPECT_EQ(F::fst(ctx, 3), 0) << "walked without the file open";
}

// Clearing the current tag deletes the very row the walk stands on, and the next step must still
// find its neighbour. Each round visits the 120 records in full, forward or backward, while
// clearing none, all or every second one.
TYPED_TEST(TagFiles, aWalkGoesOnWhenItClearsTheTagItIsOn)
{
    using F = TypeParam;
    auto& ctx = this->ctx;
    constexpr int Tags = 120; // more than one page of the file
    for (int forwardRun : {1, 0}) {
        for (int every : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << (forwardRun ? "forward" : "backward") << ", clearing every " << every);
            F::clearAll(ctx, 3);
            // The 120 inserts run as one bulk run, which ends with the flush before the walk
            // starts.
            F::stream(ctx);
            for (int r = 1; r <= Tags; ++r)
                F::set(ctx, 3, r, std::to_string(r));
            F::flush(ctx);
            F::relate(ctx).open();
            std::vector<int> seen;
            int r = forwardRun ? F::fst(ctx, 3) : F::lst(ctx, 3);
            for (; r; r = forwardRun ? F::nxt(ctx, 3) : F::prv(ctx, 3)) {
                seen.push_back(r);
                // With 0 nothing is cleared, and testing it first avoids a division by zero.
                if (every && r % every == 0)
                    F::clr(ctx, 3, r);
            }
            F::relate(ctx).close();
            ASSERT_EQ(int(seen.size()), Tags);
            EXPECT_TRUE(
                std::is_sorted(seen.begin(), seen.end(), [&](int a, int b) { return forwardRun ? a < b : a > b; }));
            // Whole multiples are cleared: 120 remain for 0, none for 1 and 60 for 2.
            const int left = every ? Tags - Tags / every : Tags;
            EXPECT_EQ(F::cnt(ctx, 3), left);
            EXPECT_EQ(this->storedCount(ctx, 3), left);
        }
    }
}

TYPED_TEST(TagFiles, theCountCacheFollowsOnlyItsOwnContext)
{
    using F = TypeParam;
    // A context remembers the count of one table and adjusts it on its own changes. The numbers
    // show when it is trusted: 2 tags are counted, the other context adds a third unseen, the
    // fourth makes the remembered count 3, and only a fresh reading gives the 4 that are stored.
    auto& ctx = this->ctx;
    Context other(this->tw.world());
    F::set(ctx, 5, 1);
    F::set(ctx, 5, 2);
    EXPECT_EQ(F::cnt(ctx, 5), 2);
    F::set(other, 5, 3); // not told
    F::set(ctx, 5, 4);   // known: one more, without reading
    EXPECT_EQ(F::cnt(ctx, 5), 3);
    F::set(ctx, 1, 9); // another table: the next count of 5 reads afresh
    EXPECT_EQ(F::cnt(ctx, 5), 4);
    EXPECT_EQ(F::cnt(other, 5), 4);
}

TYPED_TEST(TagFiles, clearAllRemovesOnlyTheTableOfTheTagUser)
{
    using F = TypeParam;
    const struct {
        const char* name;
        std::vector<Stored> tags; // user, table, record
        std::vector<Stored> left;
    } cases[] = {
        {"table without tags", {{0, 2, 1}, {0, 4, 2}}, {{0, 2, 1}, {0, 4, 2}}},
        {"the only table", {{0, 3, 1}, {0, 3, 2}, {0, 3, 3}}, {}},
        {"among others", {{0, 2, 1}, {0, 3, 1}, {0, 3, 2}, {1, 3, 1}, {0, 4, 1}}, {{0, 2, 1}, {0, 4, 1}, {1, 3, 1}}},
    };
    auto& ctx = this->ctx;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Plain SQL empties the file between the cases without passing through the tag functions,
        // so a remembered count is not adjusted by it.
        ctx.connection().exec(files::Store::Data, std::string("DELETE FROM \"") + F::label + "\"");
        for (const auto& [u, t, r] : c.tags) {
            data::USRTAG_(u);
            F::set(ctx, t, r);
        }
        data::USRTAG_(0);
        EXPECT_GT(F::cnt(ctx, 2), -1); // a count of another table is cached
        F::clearAll(ctx, 3);
        EXPECT_EQ(this->stored(ctx), c.left);
        // Right after clearing, the count must be 0 even though another table's count was the last
        // one read, and the next new tag must bring it to 1.
        EXPECT_EQ(F::cnt(ctx, 3), 0);
        F::set(ctx, 3, 9);
        EXPECT_EQ(F::cnt(ctx, 3), 1);
    }
}

// Runs nest, and their writes become visible to another context only when the last open run is
// flushed. After two starts the first flush ends just the inner run, so the other context must
// still see no rows.
TYPED_TEST(TagFiles, nestedBulkRunsAreOneTransaction)
{
    using F = TypeParam;
    auto& ctx = this->ctx;
    Context other(this->tw.world());
    // The other context reads only: its tables are made before the run holds the database.
    EXPECT_EQ(storedCount<Numbers>(other, 3) + storedCount<Positions>(other, 1), 0);
    F::stream(ctx);
    F::stream(ctx);
    for (int r = 1; r <= 3; ++r)
        F::set(ctx, 3, r);
    EXPECT_TRUE(F::flush(ctx));
    EXPECT_EQ(this->storedCount(other, 3), 0) << "visible before the outer run ended";
    // A run of the other file inside this one ends with it, not before.
    if constexpr (std::is_same_v<F, Numbers>) {
        // Starts a run of the position file while one run of the number file is open. Flushing the
        // number file then leaves the position run open, so nothing is visible yet; the flush of
        // the position file closes the last one and publishes both.
        Positions::stream(ctx);
        Positions::set(ctx, 1, 1);
        EXPECT_TRUE(F::flush(ctx));
        EXPECT_EQ(storedCount<Positions>(other, 1), 0);
        EXPECT_TRUE(Positions::flush(ctx));
        EXPECT_EQ(this->storedCount(other, 3), 3);
    } else {
        EXPECT_TRUE(F::flush(ctx));
        EXPECT_EQ(this->storedCount(other, 3), 3);
    }
    EXPECT_EQ(F::cnt(ctx, 3), 3);
}

// Record 13 is refused in the middle of a run that also clears record 1. The flush must answer
// false, and the inserts before and after the failure as well as the clearing must be gone,
// leaving the one tag that was there before the run.
TYPED_TEST(TagFiles, aFailedWriteUndoesTheWholeRun)
{
    using F = TypeParam;
    auto& ctx = this->ctx;
    F::set(ctx, 3, 1);
    EXPECT_EQ(F::cnt(ctx, 3), 1);
    this->refuse("INSERT", 13);
    F::stream(ctx);
    for (int r = 10; r <= 15; ++r)
        F::set(ctx, 3, r);
    F::clr(ctx, 3, 1);
    EXPECT_FALSE(F::flush(ctx));
    EXPECT_EQ(this->stored(ctx), (std::vector<Stored>{{0, 3, 1}}));
    // The remembered count must go back too: the run had changed it, but the file again holds one
    // tag.
    EXPECT_EQ(F::cnt(ctx, 3), 1);
    EXPECT_TRUE(this->errorsShown().lastMessage().has_value());
}

TYPED_TEST(TagFiles, aRefusedDeletionLeavesClearAllUndone)
{
    using F = TypeParam;
    auto& ctx = this->ctx;
    // Six tags with the refused one in the middle, so deletions made before reaching 13 have to be
    // rolled back for the count of 6 to hold.
    for (int r = 10; r <= 15; ++r)
        F::set(ctx, 3, r);
    this->refuse("DELETE", 13);
    F::clearAll(ctx, 3);
    EXPECT_EQ(this->storedCount(ctx, 3), 6);
    EXPECT_EQ(F::cnt(ctx, 3), 6);
    ASSERT_TRUE(this->errorsShown().lastMessage().has_value());
    const errors::Message& m = *this->errorsShown().lastMessage();
    EXPECT_TRUE(m.text.startsWith("Record was not deleted"));
    EXPECT_TRUE(m.text.contains(QStringLiteral("from the %1 file").arg(F::label))) << m.text.toStdString();
}

// The module's lock.
TEST(TagGuard, aLockedReadWaitsForTheHolderAndAnUnlockedOneDoesNot)
{
    ST::CriticalSection cs;
    cs.Construct();
    Int32 value = 5;
    // The promises fix the order of events between the threads: the holder enters twice, reports
    // it, and then leaves once per signal.
    std::promise<void> held, releaseOnce, releaseTwice;
    auto heldNow = held.get_future();
    auto once = releaseOnce.get_future();
    auto twice = releaseTwice.get_future();
    std::thread holder([&] {
        cs.Wait();
        cs.Wait(); // the holder may enter again
        held.set_value();
        once.wait();
        cs.Release();
        twice.wait();
        cs.Release();
    });
    heldNow.wait();
    // Run in a thread of its own so that a read which wrongly blocks shows up as a timeout and
    // does not hang the test at this line.
    auto unlocked = std::async(std::launch::async, [&] { return cs.GET_HID(value, 0); });
    EXPECT_EQ(unlocked.wait_for(5s), std::future_status::ready);
    auto locked = std::async(std::launch::async, [&] { return cs.GET_HID(value, 1); });
    // A locked read must still be waiting after this short time. The long limits of five seconds
    // apply where a result is expected, so a slow machine does not fail them.
    EXPECT_EQ(locked.wait_for(100ms), std::future_status::timeout);
    // The checks up to the join are EXPECT on purpose of order: leaving early would destroy a
    // thread not yet joined, which ends the program, and the signals the holder waits for would
    // not be sent.
    releaseOnce.set_value();
    EXPECT_EQ(locked.wait_for(100ms), std::future_status::timeout) << "left after one of two entries";
    releaseTwice.set_value();
    EXPECT_EQ(locked.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(locked.get(), 5);
    holder.join();
}

TEST(TagGuard, textIsCutToItsStorage)
{
    ST::CriticalSection cs;
    cs.Construct();
    files::Text<10> fixed;
    // Four characters of storage include the closing zero, so "abcdef" is cut to "abc". The fixed
    // text has no such end and is filled with blanks to ten.
    files::ZText<4> zero;
    cs.SET_HID(fixed, "abc", 1);
    cs.SET_HID(zero, "abcdef", 1);
    EXPECT_EQ(fixed.padded(), "abc       ");
    EXPECT_EQ(cs.GET_HID(zero, 1), "abc");
}

// The in-memory lists, the same steps on both stores: value n is the text
// "vn" (in the same order) or the number n.
enum MemOp { MSet, MClr, MRvs, MGet, MCnt, MNew, MFst, MLst, MNxt, MPrv };
struct MemStep {
    MemOp op;
    int table;
    int value;  // the argument
    int result; // what the step answers (a value, a flag or a count)
};

struct PositionStore {
    // Values in the steps must stay below 10: "v10" sorts before "v2", and the texts would then
    // walk in another order than the numbers. Zero gives the empty text, meaning no value.
    static std::string v(int n) { return n ? "v" + std::to_string(n) : ""; }
    static int n(const std::string& s) { return s.empty() ? 0 : std::stoi(s.substr(1)); }
    // Carries out one step on the text lists and turns the answer into a number. Calls that return
    // nothing answer 0, so their steps expect 0.
    static int run(const MemStep& s)
    {
        switch (s.op) {
        case MSet:
            return SETTAG::POSM(s.table, v(s.value));
        case MClr:
            CLRTAG::POSM(s.table, v(s.value));
            return 0;
        case MRvs:
            RVSTAG::POSM(s.table, v(s.value));
            return 0;
        case MGet:
            return GETTAG::POSM(s.table, v(s.value));
        case MCnt:
            return CNTTAG::POSM(s.table);
        case MNew:
            NEWTAG::POSM(s.table);
            return 0;
        case MFst:
            return n(FSTTAG::POSM(s.table));
        case MLst:
            return n(LSTTAG::POSM(s.table));
        case MNxt:
            return n(NXTTAG::POSM(s.table));
        case MPrv:
            return n(PRVTAG::POSM(s.table));
        }
        // Reached only for an operation outside the enum; no step expects -1, so it would fail the
        // comparison.
        return -1;
    }
};

struct NumberStore {
    static int run(const MemStep& s)
    {
        switch (s.op) {
        case MSet:
            return SETTAG::PTRM(s.table, s.value);
        case MClr:
            CLRTAG::PTRM(s.table, s.value);
            return 0;
        case MRvs:
            RVSTAG::PTRM(s.table, s.value);
            return 0;
        case MGet:
            return GETTAG::PTRM(s.table, s.value);
        case MCnt:
            return CNTTAG::PTRM(s.table);
        case MNew:
            NEWTAG::PTRM(s.table);
            return 0;
        case MFst:
            return FSTTAG::PTRM(s.table);
        case MLst:
            return LSTTAG::PTRM(s.table);
        case MNxt:
            return NXTTAG::PTRM(s.table);
        case MPrv:
            return PRVTAG::PTRM(s.table);
        }
        return -1;
    }
};

TEST(MemoryTags, walksAndChangesOnBothStores)
{
    // Set in the order 3, 1, 2, while the walks below expect 1, 2, 3, so the lists have to sort by
    // value. Each case starts from these three values in table 1.
    const std::vector<MemStep> three = {{MSet, 1, 3, 1}, {MSet, 1, 1, 1}, {MSet, 1, 2, 1}};
    const struct {
        const char* name;
        std::vector<MemStep> steps;
    } cases[] = {
        {"clearing the next value",
         {{MFst, 1, 0, 1}, {MNxt, 1, 0, 2}, {MClr, 1, 2, 0}, {MNxt, 1, 0, 3}, {MNxt, 1, 0, 0}, {MNxt, 1, 0, 0}}},
        {"clearing the value first returned", {{MFst, 1, 0, 1}, {MClr, 1, 1, 0}, {MNxt, 1, 0, 2}, {MCnt, 1, 0, 2}}},
        {"clearing the current value backward",
         {{MLst, 1, 0, 3}, {MPrv, 1, 0, 2}, {MClr, 1, 2, 0}, {MPrv, 1, 0, 1}, {MPrv, 1, 0, 0}, {MPrv, 1, 0, 0}}},
        {"setting a present value keeps the walk",
         {{MFst, 1, 0, 1}, {MSet, 1, 1, 0}, {MNxt, 1, 0, 2}, {MSet, 1, 5, 1}, {MNxt, 1, 0, 3}, {MNxt, 1, 0, 5}}},
        {"an ended walk stays ended", {{MLst, 1, 0, 3}, {MNxt, 1, 0, 0}, {MSet, 1, 4, 1}, {MNxt, 1, 0, 0}}},
        {"reversing",
         {{MRvs, 1, 4, 0}, {MGet, 1, 4, 1}, {MCnt, 1, 0, 4}, {MRvs, 1, 4, 0}, {MGet, 1, 4, 0}, {MCnt, 1, 0, 3}}},
        {"tables are apart",
         {{MFst, 1, 0, 1},
          {MSet, 2, 9, 1},
          {MNxt, 1, 0, 2},
          {MCnt, 2, 0, 1},
          {MFst, 2, 0, 9},
          {MNxt, 2, 0, 0},
          {MNxt, 1, 0, 3}}},
        {"clearing all",
         {{MFst, 1, 0, 1}, {MNew, 1, 0, 0}, {MCnt, 1, 0, 0}, {MNxt, 1, 0, 0}, {MFst, 1, 0, 0}, {MLst, 1, 0, 0}}},
        {"no table, no value",
         {{MSet, 0, 7, 0},
          {MCnt, 0, 0, 0},
          {MFst, 0, 0, 0},
          {MSet, 1, 0, 0},
          {MCnt, 1, 0, 3},
          {MFst, 3, 0, 0},
          {MNxt, 3, 0, 0}}},
    };
    for (const auto& c : cases) {
        for (int store = 0; store < 2; ++store) {
            SCOPED_TRACE(testing::Message() << c.name << (store ? " (numbers)" : " (texts)"));
            // A new world for each case and store. The expected counts rely on it starting with
            // empty lists: a 5 left by an earlier case, for example, would make the count in
            // "reversing" 5 instead of 4.
            testing_support::TestWorld tw;
            auto run = [&](const MemStep& s) { return store ? NumberStore::run(s) : PositionStore::run(s); };
            for (const MemStep& s : three)
                run(s);
            for (std::size_t i = 0; i < c.steps.size(); ++i)
                EXPECT_EQ(run(c.steps[i]), c.steps[i].result) << "step " << i;
        }
    }
}

TEST(MemoryTags, textsIgnoreTrailingBlanksAndGoWithTheModule)
{
    testing_support::TestWorld tw;
    // The second call answers 0 because "abc   " equals the value already there; the third because
    // a text of blanks counts as empty.
    EXPECT_EQ(SETTAG::POSM(1, "abc"), 1);
    EXPECT_EQ(SETTAG::POSM(1, "abc   "), 0);
    EXPECT_EQ(SETTAG::POSM(1, "   "), 0);
    EXPECT_EQ(SETTAG::PTRM(1, 4), 1);
    // Ends the tagging module: its lock is gone and counting afterwards answers 0 for both lists,
    // although each held a value.
    ST::KillTagging();
    EXPECT_EQ(ST::TagSync(), nullptr);
    EXPECT_EQ(CNTTAG::POSM(1), 0);
    EXPECT_EQ(CNTTAG::PTRM(1), 0);
}

// Named tag sets.
class TagSets : public ::testing::Test {
protected:
    testing_support::TestWorld tw;
    Context ctx{tw.world()};
};

TEST_F(TagSets, aNewSetIsNumberedBelowTheLowest)
{
    // The new number is one below the lowest negative one: with -1 and -3 present it is -4, so the
    // gap at -2 is not filled. A positive number such as 4 has no influence, and the first set
    // gets -1.
    const struct {
        std::vector<files::Int16> present;
        files::Int16 next;
    } cases[] = {{{}, -1}, {{-1, -2}, -3}, {{-1, -3}, -4}, {{4}, -1}};
    ctx.Access.TagSet_.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        ctx.connection().exec(files::Store::Data, "DELETE FROM \"TagSet_\"");
        for (files::Int16 n : c.present) {
            // The buffer is cleared so that fields of the record inserted before do not carry over
            // into this one.
            data::TagSet_::table().clear(ctx.TS_);
            ctx.TS_.TBL = n;
            ASSERT_EQ(ctx.Access.TagSet_.insert(), files::Level::Benign);
        }
        EXPECT_EQ(data::insertTagSet(ctx, "Customers", "new"), c.next);
        EXPECT_EQ(ctx.TS_.TBL, c.next);
        EXPECT_EQ(ctx.TS_.Date, tw.world().today());
    }
    ctx.Access.TagSet_.close();
}

TEST_F(TagSets, theListShowsOneSourceNewestFirstThenByDescription)
{
    const struct {
        const char* source;
        std::int32_t day;
        const char* description;
    } sets[] = {{"Customers", 100, "b old"},
                {"Customers", 200, "b new"},
                {"Stock", 300, "other source"},
                {"Customers", 200, "a new"},
                {"Customers", 150, "middle"}};
    for (const auto& s : sets) {
        // A new set takes today's date, so moving the world's day gives each set the date the list
        // is sorted by.
        tw.world().setToday(s.day);
        ASSERT_NE(data::insertTagSet(ctx, s.source, s.description), 0);
    }
    // The sets were numbered -1 to -5 in the order made, so -5 is the one described as "middle".
    ASSERT_TRUE(data::changeTagSet(ctx, -5, "Middle"));
    std::vector<std::string> listed;
    for (const data::TagSetRow& r : data::tagSets(ctx, "Customers"))
        listed.push_back(std::to_string(r.Date) + " " + r.Description);
    // Newest date first; the two sets of day 200 are then ordered by description, and the "Stock"
    // set is left out.
    EXPECT_EQ(listed, (std::vector<std::string>{"200 a new", "200 b new", "150 Middle", "100 b old"}));
}

TEST_F(TagSets, aSetKeepsATablesTagsAndGivesThemBack)
{
    for (int invoice : {1, 2, 3})
        data::SETTAG_(ctx, 3, invoice, std::to_string(invoice));
    const files::Int16 set = data::insertTagSet(ctx, "Invoices", "three");
    ASSERT_TRUE(data::saveTagSet(ctx, set, 3));
    ASSERT_TRUE(data::fetchTagSet(ctx, set));
    EXPECT_EQ(ctx.TS_.COUNT, 3);

    // Replaces the table's tags with a different one, so that loading has to remove record 9 as
    // well as bring back the three saved records.
    data::NEWTAG_(ctx, 3);
    data::SETTAG_(ctx, 3, 9);
    ASSERT_TRUE(data::loadTagSet(ctx, set, 3));
    EXPECT_EQ(data::CNTTAG_(ctx, 3), 3);
    ctx.Relate.TagFile_.open();
    std::vector<int> walked;
    for (int r = data::FSTTAG_(ctx, 3); r; r = data::NXTTAG_(ctx, 3))
        walked.push_back(r);
    ctx.Relate.TagFile_.close();
    EXPECT_EQ(walked, (std::vector<int>{1, 2, 3}));
    // The set's number serves as a table number in the tag file, so the ordinary count reads its
    // copy.
    EXPECT_EQ(data::CNTTAG_(ctx, set), 3) << "the set keeps its copy";
}

TEST_F(TagSets, deletingASetTakesItsTagsInOneTransaction)
{
    data::SETTAG_(ctx, 3, 1);
    data::SETTAGPOS_(ctx, 3, "C1");
    const files::Int16 kept = data::insertTagSet(ctx, "Invoices", "kept");
    const files::Int16 gone = data::insertTagSet(ctx, "Invoices", "gone");
    ASSERT_TRUE(data::saveTagSet(ctx, kept, 3));
    ASSERT_TRUE(data::saveTagSet(ctx, gone, 3));
    // Pairs of number file and position file, for the set to be deleted, the set to be kept and
    // table 3 itself.
    auto counts = [&] {
        return std::vector<int>{data::CNTTAG_(ctx, gone),    data::CNTTAGPOS_(ctx, gone), data::CNTTAG_(ctx, kept),
                                data::CNTTAGPOS_(ctx, kept), data::CNTTAG_(ctx, 3),       data::CNTTAGPOS_(ctx, 3)};
    };

    // A deletion the database refuses undoes the set's deletion as well.
    ctx.connection().ensureTable(data::TagFilePos_::table());
    // Refuses the deletion in the position file alone. The set's record and its tag in the number
    // file must then come back too, which shows that the three deletions share one transaction.
    ASSERT_EQ(ctx.connection().exec(files::Store::Data,
                                    "CREATE TRIGGER refuse BEFORE DELETE ON \"TagFilePos_\" WHEN OLD.\"Tbl\" = " +
                                        std::to_string(gone) + " BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);
    EXPECT_FALSE(data::deleteTagSet(ctx, gone));
    EXPECT_TRUE(data::fetchTagSet(ctx, gone));
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1, 1, 1}));

    ctx.connection().exec(files::Store::Data, "DROP TRIGGER refuse");
    EXPECT_TRUE(data::deleteTagSet(ctx, gone));
    EXPECT_FALSE(data::fetchTagSet(ctx, gone));
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 1, 1, 1, 1}));
}

} // namespace
