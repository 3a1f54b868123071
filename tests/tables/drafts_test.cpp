// A station that dies with a form open leaves the record the form reserved
// as a draft; the next station's clean-up hands it to that table's routine.
// A table without one keeps its drafts and the dead station for good.

#include "tests/tables/TablesProgram.h"

#include "data/DraftCancellers.h"
#include "data/dictionary/Dictionary.h"

#include <set>
#include <string>

namespace {

using files::Level;

// Tables no form reserves a row in: the running totals, the tags and the saved export settings.
const std::set<std::string> NoForm = {"TotalInv", "TagFilePos_", "TagFile_", "TagSet_", "TagPos_", "ImpExp"};

std::int64_t draftsLeft(files::Connection& conn, const files::TableDesc& t)
{
    files::Statement s = conn.prepare(files::Store::Data, "SELECT COUNT(*) FROM " + t.sqlName() + " WHERE \"_draft\" <> 0");
    return s.valid() && s.step() == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : -1;
}

TEST(DeadStationDrafts, everyTableAFormReservesInHasItsCancellerAndItUndoesTheDraft)
{
    testing_support::TablesProgram p;
    constexpr std::int64_t Dead = 77;
    files::Connection conn(p.tw.world());
    conn.setStation(Dead);
    std::vector<const files::TableDesc*> reserved;
    for (const files::TableDesc* t : data::allTables()) {
        if (t->store() != files::Store::Data || NoForm.count(t->label()))
            continue;
        EXPECT_TRUE(data::hasDraftCanceller(QString::fromStdString(t->label())))
            << t->label() << " has no draft canceller";
        files::RecordPtr r = t->create();
        t->clear(*r);
        files::FileManager f(conn, *t, *r);
        ASSERT_EQ(f.open(), Level::Benign) << t->label();
        ASSERT_EQ(f.primeAutoInc(), Level::Benign) << t->label();
        f.close();
        reserved.push_back(t);
    }
    ASSERT_FALSE(reserved.empty());

    EXPECT_TRUE(data::undoDrafts(p.tw.world(), Dead));
    files::Connection check(p.tw.world());
    for (const files::TableDesc* t : reserved)
        EXPECT_EQ(draftsLeft(check, *t), 0) << t->label();
}

} // namespace
