/*
 * Writes a table in an old layout, upgrades it to a new one and reads it back through the new
 * record type. Two descriptions share the table name and file but differ in version, which is what
 * makes upgradeTables rebuild the table. The old connection is closed first, and the former field
 * name is declared before the upgrade so that the renamed column keeps its data. A second upgrade
 * must find nothing to do.
 */
#include "platform/files/FileManager.h"
#include "platform/upgrade/Upgrade.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace files;

namespace {

// The same table in two releases: a field renamed, one dropped, one added,
// one narrowed, and a key added.
struct ItemV1 : Record {
    Int32 No{};
    Text<20> DisplayShipping;
    Text<10> Dropped;
    Text<12> Name;
};
const TableDesc& itemV1()
{
    // Built once and kept for the whole run, so the reference handed out stays valid.
    static auto t = describe<ItemV1>({"Item", "ITM", "Item.rkd", 3, Store::Data},
                                     {field<&ItemV1::No>("No"), field<&ItemV1::DisplayShipping>("DisplayShipping"),
                                      field<&ItemV1::Dropped>("Dropped"), field<&ItemV1::Name>("Name")},
                                     {{"ITM:No_Key", {"No"}, Primary, 1}});
    return *t;
}

struct ItemV2 : Record {
    Int32 No{};
    Text<5> Name;
    Text<20> ShippingMethod;
    Real Price{};
};
// Version 4 against the 3 of the old layout. The name key allows duplicates because names cut to
// five characters can coincide, as all three do here.
const TableDesc& itemV2()
{
    static auto t = [] {
        auto d = describe<ItemV2>({"Item", "ITM", "Item.rkd", 4, Store::Data},
                                  {field<&ItemV2::No>("No"), field<&ItemV2::Name>("Name"),
                                   field<&ItemV2::ShippingMethod>("ShippingMethod"), field<&ItemV2::Price>("Price")},
                                  {{"ITM:No_Key", {"No"}, Primary, 1}, {"ITM:Name_Key", {"Name"}, Dup}});
        // Kept from the name as the new release stores it.
        d->addKeptColumn("_label", {"No", "Name"}, [](const Record& r) -> std::int64_t {
            // The cast is unchecked and holds because the column belongs to the description of
            // ItemV2.
            const auto& i = static_cast<const ItemV2&>(r);
            // Record 1 with the name "Longe" gives 1 * 100 + 5 = 105.
            return i.No * 100 + std::int64_t(i.Name.str().size());
        });
        return d;
    }();
    return *t;
}

} // namespace

TEST(Upgrade, olderTablesAreRebuiltKeepingEveryRecord)
{
    testing_support::TestWorld tw;
    {
        // Lives in its own block, so it is closed before the upgrade opens the table.
        Connection old(tw.world());
        ItemV1 r;
        FileManager f(old, itemV1(), r);
        ASSERT_EQ(f.open(), Level::Benign);
        for (int i = 0; i < 3; ++i) {
            // Empties the buffer, including No, which insert then fills with the next number: 1,
            // 2, 3.
            itemV1().clear(r);
            r.DisplayShipping = "Courier " + std::to_string(i);
            r.Dropped = "gone";
            r.Name = "Longer name " + std::to_string(i);
            ASSERT_EQ(f.insert(), Level::Benign);
        }
    }
    // The new name comes first and the former one second. Without it ShippingMethod would look
    // like an added field and start empty.
    upgrade::ds_AlternateFieldName("ITM:ShippingMethod", "Itm:DisplayShipping");

    Connection conn(tw.world());
    // Reads the version stored with the table, so it is still 3 although the description passed
    // says 4.
    EXPECT_EQ(conn.storedVersion(itemV2()), 3);
    upgrade::Result res = upgrade::upgradeTables(conn, {&itemV2()});
    ASSERT_EQ(res.status, Status::Ok) << res.error;
    EXPECT_EQ(res.upgraded, std::vector<std::string>{"Item"});
    EXPECT_TRUE(QFileInfo::exists(res.snapshot)) << "a copy is kept before anything changes";
    EXPECT_EQ(conn.storedVersion(itemV2()), 4);

    ItemV2 r;
    FileManager f(conn, itemV2(), r);
    ASSERT_EQ(f.open(), Level::Benign);
    EXPECT_EQ(f.records(), 3);
    // The first key is on No, so the records come back as 1, 2, 3 and can be compared with the
    // counter.
    f.setAtStart(itemV2().keys()[0]);
    int n = 0;
    while (f.next() == Level::Benign) {
        EXPECT_EQ(r.No, n + 1);
        // Numbers start at 1 but the texts at 0: record 1 holds "Courier 0".
        EXPECT_EQ(r.ShippingMethod, "Courier " + std::to_string(n)) << "carried over from its former name";
        EXPECT_EQ(r.Name, "Longe") << "cut to the new width";
        EXPECT_EQ(r.Price, 0.0);
        ++n;
    }
    // The loop also ends on an error, so the count proves that all three records were read.
    EXPECT_EQ(n, 3);
    // The kept column comes from the records as they now read, and has its index.
    Statement kept = conn.prepare(Store::Data, "SELECT \"_label\" FROM \"Item\" INDEXED BY \"Item._label\""
                                               " WHERE \"_label\" <> 0 ORDER BY \"_label\"");
    // SQLite refuses to prepare a statement whose INDEXED BY index is missing, so a valid
    // statement proves the index is there.
    ASSERT_TRUE(kept.valid()) << conn.lastError();
    std::vector<std::int64_t> labels;
    while (kept.step() == SQLITE_ROW)
        labels.push_back(sqlite3_column_int64(kept.get(), 0));
    // A label worked out from the longer old name would end in more than 05.
    EXPECT_EQ(labels, (std::vector<std::int64_t>{105, 205, 305})) << "after the cut to five";
    // The new key exists and numbering goes on from the kept records.
    r.Name = "Longe";
    // All three records now share this name, so finding any of them will do.
    EXPECT_EQ(f.fetch(*itemV2().key("ITM:Name_Key")), Level::Benign);
    itemV2().clear(r);
    ASSERT_EQ(f.insert(), Level::Benign);
    EXPECT_EQ(r.No, 4);

    // Up to date: nothing more happens.
    upgrade::Result again = upgrade::upgradeTables(conn, {&itemV2()});
    // With the stored version at 4 no table is rebuilt, and so no snapshot is made.
    EXPECT_TRUE(again.upgraded.empty());
    EXPECT_TRUE(again.snapshot.isEmpty());
}
