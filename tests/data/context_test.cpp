/*
 * Exercises the data layer: what a change or deletion of a parent record does to its children, how
 * contexts keep their buffers apart, how the library starts, and how stations join, fall silent
 * and have their drafts undone. The tests build a TestWorld and open contexts or connections on
 * it, except for the start-up cases, which make their own folders and worlds. Library::get() hands
 * out one library that several tests share, so each of those silences or replaces its error
 * manager before it calls start().
 */
#include "data/Context.h"
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "platform/files/Posting.h"
#include "platform/upgrade/Upgrade.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/HeldWrite.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using files::Level;
using files::Value;

namespace {

// One row of the table below: a parent field, the child field that points to it, and what becomes
// of the child. The names are looked up at run time; a child field that is not found stops the
// test.
struct Relation {
    const char* parent;
    // The same in each row of one parent, which lets the test take its key from the first row.
    const char* parentField;
    const char* child;
    const char* childField;
    bool renamed; // the child follows a change of the parent's value
    bool deleted; // the child goes with the parent
};

// Typed from the relations' table: each parent's children and their rules.
const Relation relations[] = {
    {"Stock", "StockNo", "SerialNo", "STOCKNO", true, false},
    {"Stock", "StockNo", "PurDescription", "StockNo", true, false},
    {"Stock", "StockNo", "Ststrend", "STOCKNO", true, true},
    {"Stock", "StockNo", "Special", "StockNo", true, false},
    {"Stock", "StockNo", "Description", "StockNo", true, false},
    {"Salesman", "SalesNo", "Crscription", "SALESNO", false, false},
    {"Salesman", "SalesNo", "Description", "SalesNo", false, false},
    {"Salesman", "SalesNo", "Vendor", "SalesNo", true, false},
    {"Salesman", "SalesNo", "Customer", "SalesNo", true, false},
    {"Salesman", "SalesNo", "PurOrder", "SalesmanNo", true, false},
    {"Salesman", "SalesNo", "Invoice", "SalesmanNo", true, false},
    {"Salesman", "SalesNo", "Credit", "SalesmanNo", true, false},
    {"PurOrder", "POrderNo", "VenFin", "POrderNo", true, true},
    {"PurOrder", "POrderNo", "PurDescription", "PurOrderNo", true, false},
    {"Vendor", "Vendor", "Ststrend", "Vendor", true, false},
    {"Vendor", "Vendor", "TempFile", "VENDOR", false, false},
    {"Vendor", "Vendor", "PurDescription", "Vendor", true, false},
    {"Vendor", "Vendor", "Description", "VENDOR", true, false},
    {"Vendor", "Vendor", "VenFin", "Vendor", true, false},
    {"Vendor", "Vendor", "PurOrder", "Vendor", true, false},
    {"Vendor", "Vendor", "Stock", "Vendor", true, false},
    {"Referer", "SHORTNAME", "Invoice", "SHORTNAME", true, false},
    {"Customer", "CustomerNo", "Description", "CustomerNo", true, false},
    {"Customer", "CustomerNo", "Credit", "CustomerNo", true, false},
    {"Customer", "CustomerNo", "Finance", "CustomerNo", true, false},
    {"Customer", "CustomerNo", "Invoice", "CustomerNo", true, false},
    {"TagFilePos_", "Pos", "Salesman", "SalesNo", false, false},
    {"TagFilePos_", "Pos", "Stock", "StockNo", false, false},
    {"TagFilePos_", "Pos", "Vendor", "Vendor", false, false},
    {"TagFilePos_", "Pos", "Customer", "CustomerNo", false, false},
    {"TagFile_", "Ptr", "ChckBook", "CheckNo", false, false},
    {"TagFile_", "Ptr", "PurOrder", "POrderNo", false, false},
    {"TagFile_", "Ptr", "Credit", "CreditMemoNo", false, false},
    {"TagFile_", "Ptr", "Invoice", "InvoiceNo", false, false},
    {"TagSet_", "Usr", "TagFile_", "Usr", true, true},
    {"TagSet_", "Usr", "TagFilePos_", "Usr", true, true},
    {"Credit", "CreditMemoNo", "Crscription", "CreditMemoNo", true, false},
    {"Credit", "CreditMemoNo", "Finance", "CreditMemoNo", true, false},
    {"Category", "CATEGORYNAME", "SCategory", "CATEGORY", true, false},
    {"Invoice", "InvoiceNo", "Finance", "InvoiceNo", true, false},
    {"Invoice", "InvoiceNo", "Description", "InvoiceNo", true, false},
};

// The parent's value before the change: "K1" for a text field, 7 for another kind.
Value first(const files::FieldDesc& f)
{
    return f.isText() ? Value(std::string("K1")) : Value(std::int64_t(7));
}
// The value after the change, "K2" or 8. It must differ from first(), or a child that follows
// would look like one that stays.
Value second(const files::FieldDesc& f)
{
    return f.isText() ? Value(std::string("K2")) : Value(std::int64_t(8));
}

// The child's link as it stands after the parent's change, or nothing when the child is gone.
std::optional<Value> childLink(data::Context& ctx, const Relation& r, std::int64_t id)
{
    // Reads the child again by its id, as its link may be the very field that changed. A reread
    // that is not benign is taken to mean that the child is gone.
    files::FileManager& f = *ctx.accessOf(r.child);
    if (f.tryReget(id) != Level::Benign)
        return std::nullopt;
    return f.table().field(r.childField)->get(f.buffer());
}

} // namespace

// For each parent in the table: insert it with one child per relation, rename it, check the
// children, delete it, check them again. The rename comes first, so the delete works on the new
// value and meets the children that followed it.
TEST(Relations, parentsRenamedOrDeletedCarryTheirRulesToEachChild)
{
    testing_support::TestWorld tw;
    // A set, so a parent named in several rows, such as Stock with five, is tested once.
    std::set<std::string> parents;
    for (const Relation& r : relations)
        parents.insert(r.parent);
    for (const std::string& parent : parents) {
        data::Context ctx(tw.world());
        // Every parent starts from empty tables.
        for (const files::TableDesc* t : data::allTables())
            if (ctx.connection().storedVersion(*t) != 0)
                ctx.connection().exec(t->store(), "DELETE FROM " + t->sqlName());
        // Inserts go through the plain file manager, update and delete through this relation
        // manager, since those two are what should reach the children.
        files::RelationManager& pm = *ctx.relateOf(parent);
        ASSERT_EQ(pm.open(), Level::Benign) << parent;
        files::FileManager& pf = pm.file();
        const files::TableDesc& pt = pf.table();

        // One parent, and one child for each of its relations.
        std::vector<std::pair<const Relation*, std::int64_t>> children;
        for (const Relation& r : relations) {
            if (parent != r.parent)
                continue;
            files::FileManager& cf = *ctx.accessOf(r.child);
            cf.table().clear(cf.buffer());
            const files::FieldDesc* link = cf.table().field(r.childField);
            ASSERT_TRUE(link) << r.child << "." << r.childField;
            // The child is given the value the parent will get, typed by the parent's field, so
            // the two match as soon as the parent is inserted.
            link->set(cf.buffer(), first(*pt.field(r.parentField)));
            // These two tables also have a Tbl field. The children take 3 here and the TagSet_
            // parent takes 3 below, so that they agree.
            if (std::string(r.child) == "TagFile_" || std::string(r.child) == "TagFilePos_")
                cf.table().field("Tbl")->set(cf.buffer(), Value(std::int64_t(3)));
            ASSERT_EQ(cf.insert(), Level::Benign) << r.child;
            children.emplace_back(&r, cf.buffer()._id);
        }
        pt.clear(pf.buffer());
        const files::FieldDesc& key = *pt.field(children.front().first->parentField);
        key.set(pf.buffer(), first(key));
        if (parent == "TagSet_")
            pt.field("TBL")->set(pf.buffer(), Value(std::int64_t(3)));
        ASSERT_EQ(pf.insert(), Level::Benign) << parent;

        key.set(pf.buffer(), second(key));
        ASSERT_EQ(pm.update(), Level::Benign) << parent;
        for (auto [r, id] : children) {
            auto now = childLink(ctx, *r, id);
            ASSERT_TRUE(now) << r->child;
            // Stock renamed from K1 to K2 should leave SerialNo at K2. Vendor renamed the same way
            // should leave TempFile at K1, as that relation does not follow.
            EXPECT_EQ(*now, r->renamed ? second(key) : first(key)) << parent << " renamed: " << r->child;
        }
        ASSERT_EQ(pm.deleteRecord(), Level::Benign) << parent;
        // No link now means the child is gone, which only a relation marked deleted may cause:
        // Ststrend goes with Stock but outlives Vendor.
        for (auto [r, id] : children)
            EXPECT_EQ(!childLink(ctx, *r, id).has_value(), r->deleted) << parent << " deleted: " << r->child;
        pm.close();
    }
}

// Two contexts on one world share the stored data but not their buffers or requests. The second
// half follows the scratch table, whose file appears in the work folder with the first insert and
// not with the open.
TEST(Context, eachContextHasItsOwnBuffersAndTheScratchTableWaitsForFirstUse)
{
    testing_support::TestWorld tw;
    data::Context a(tw.world());
    data::Context b(tw.world());
    a.GlobalRequest = platform::InsertRecord;
    EXPECT_EQ(b.GlobalRequest, 0);
    ASSERT_EQ(a.Access.Customer.open(), Level::Benign);
    ASSERT_EQ(b.Access.Customer.open(), Level::Benign);
    a.CUS.CustomerNo = "C1";
    ASSERT_EQ(a.Access.Customer.insert(), Level::Benign);
    EXPECT_TRUE(b.CUS.CustomerNo.empty());
    // Looked up as "c1" but stored as "C1": the key ignores case, and the fetch replaces what was
    // typed with the stored value.
    b.CUS.CustomerNo = "c1";
    ASSERT_EQ(b.Access.Customer.fetch(data::Customer::CustomerNo_Key), Level::Benign);
    EXPECT_EQ(b.CUS.CustomerNo, "C1");

    ASSERT_EQ(a.Access.TempFile.open(), Level::Benign);
    EXPECT_FALSE(QFileInfo::exists(tw.workPath("TempFile.rkd"))) << "opened, not yet used";
    ASSERT_EQ(a.Access.TempFile.insert(), Level::Benign);
    EXPECT_TRUE(QFileInfo::exists(tw.workPath("TempFile.rkd")));
    EXPECT_FALSE(QFileInfo::exists(tw.dataPath("TempFile.rkd")));
}

// Starts the library on an empty data folder, then repeats calls that should take effect just
// once. The order matters: start() twice, then KILL, then INIT with a null manager and with a real
// one.
TEST(Library, startsOnceRegistersTablesAndHandsOverManagers)
{
    testing_support::TestWorld tw;
    data::Library& lib = data::Library::get();
    lib.errors()->setSilent(true);
    lib.start();
    EXPECT_TRUE(lib.neededFirstRun()) << "an empty data folder has no setup record";
    EXPECT_FALSE(lib.firstRunNote().isEmpty());
    const auto& reg = upgrade::registry();
    // 30 tables, from Account to Vendor. A table added or removed changes this count and the one
    // after the second start().
    ASSERT_EQ(reg.tables.size(), 30u);
    EXPECT_EQ(reg.tables.front().first->label(), "Account");
    EXPECT_EQ(reg.tables.back().first->label(), "Vendor");
    ASSERT_EQ(reg.alternates.size(), 3u);
    EXPECT_EQ(reg.alternates[0], std::make_pair(QString("CUS:ShippingMethod"), QString("Cus:DisplayShipping")));
    EXPECT_EQ(data::GLO().AppNameDesc, "dunmeresoftware");
    EXPECT_EQ(data::GLO().MAPI_AVAILABLE, 1);
    EXPECT_NE(tw.world().station(), 0);
    // Made through the platform's own factory, yet the result is a data::Context, the type the
    // library put in place when it started.
    auto ctx = platform::ThreadContext::make(tw.world());
    EXPECT_NE(dynamic_cast<data::Context*>(ctx.get()), nullptr) << "contexts come with the tables";
    EXPECT_EQ(ctx->connection().station(), tw.world().station());

    lib.start();
    EXPECT_EQ(upgrade::registry().tables.size(), 30u) << "once per process";

    ROUTINES::KILL();
    EXPECT_FALSE(lib.initDone) << "an early kill only marks itself";
    errors::ErrorManager first, second;
    ROUTINES::INIT(nullptr, nullptr);
    EXPECT_NE(lib.errors(), nullptr) << "a null manager keeps the library's own";
    ROUTINES::INIT(&first, nullptr);
    EXPECT_NE(lib.errors(), &first) << "the first call wins";
}

// A station with no room to register says why, waits, writes nothing to the
// shared data meanwhile (reading goes on), and registers with a later beat.
TEST(Library, aStationThatCannotRegisterWaitsAndWritesNothingUntilItHas)
{
    testing_support::TestWorld tw;
    testing_support::FailingDisk disk;
    // The books are made while the disk still works, so that it is the registration in start()
    // that meets the full disk.
    ASSERT_EQ(data::createAndSeed(tw.world()), files::Status::Ok);
    data::Library& lib = data::Library::get();
    lib.errors()->setSilent(true);
    int heard = 0;
    lib.onStationState([&] { ++heard; });
    // The disk is full only while start() runs. Healing it straight after means that the refusals
    // below come from the station not being registered and not from a failing write.
    disk.failWrites(SQLITE_FULL);
    lib.start();
    disk.heal();
    EXPECT_EQ(tw.world().station(), 0);
    EXPECT_TRUE(tw.world().stationWaiting());
    EXPECT_EQ(lib.stationWaiting(), "This station waits to register in the data folder: the disk is full.");
    EXPECT_EQ(heard, 1);
    QStringList texts;
    for (const errors::Message& m : lib.errors()->history())
        texts << m.text;
    EXPECT_TRUE(texts.contains("This station could not register in the data folder: the disk is full."))
        << texts.join("\n").toStdString();

    // The start's own cause: a full disk is never taken for another station's lock.
    const std::string refusal = "This station is not registered in the data folder yet: the disk is full.";
    data::Context ctx(tw.world());
    // A separate manager, given to Invoice alone, so its history holds none of the start-up's
    // messages and can be counted.
    errors::ErrorManager em;
    em.setSilent(true);
    ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
    ASSERT_EQ(ctx.Access.SetUp.open(), Level::Benign);
    ctx.Access.Invoice.setErrors(&em);
    // A reserved number, a posting and a plain write: each refused once, with the reason.
    data::Invoice::table().clear(ctx.INV);
    EXPECT_NE(ctx.Access.Invoice.primeAutoInc(), Level::Benign);
    ASSERT_TRUE(em.lastMessage());
    EXPECT_EQ(em.lastMessage()->text.toStdString(), "Invoice: " + refusal);
    // Taken before the posting, whose begin() and end() together may add just one message.
    const std::size_t shown = em.history().size();
    {
        files::Posting p(ctx.connection());
        p.writes(ctx.Access.Invoice);
        EXPECT_FALSE(p.begin());
        p.end();
    }
    EXPECT_EQ(em.history().size(), shown + 1) << "the posting reports once";
    EXPECT_EQ(em.lastMessage()->text.toStdString(), "Invoice: " + refusal);
    ctx.SET.RECORDNO = 1;
    ASSERT_EQ(ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key), Level::Benign) << "reading goes on";
    // tryUpdate leaves its reason in errorDetail(), where the two Invoice cases put theirs in the
    // message history.
    EXPECT_NE(ctx.Access.SetUp.tryUpdate(), Level::Benign);
    EXPECT_EQ(ctx.Access.SetUp.errorDetail(), refusal);

    // The next beats try again; once registered, the station writes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tw.world().station() != 0; }, 15000));
    EXPECT_FALSE(tw.world().stationWaiting());
    EXPECT_EQ(lib.stationWaiting(), "");
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(ctx.connection().station(), tw.world().station()) << "a context made earlier follows";
    data::Invoice::table().clear(ctx.INV);
    EXPECT_EQ(ctx.Access.Invoice.primeAutoInc(), Level::Benign);
    {
        files::Statement s =
            ctx.connection().prepare(files::Store::Data, "SELECT \"_station\" FROM \"Invoice\" WHERE \"_id\" = ?");
        s.bindInt(1, ctx.INV._id);
        ASSERT_EQ(s.step(), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int64(s.get(), 0), tw.world().station()) << "the draft is the station's";
    }
    // Undoes the record that primeAutoInc reserved.
    EXPECT_EQ(ctx.Access.Invoice.cancelAutoInc(), Level::Benign);
}

// Runs one start-up per case and looks at whether the first-run program was started, what reason
// the library gives and what the operator was shown. New books get the first run, unreadable ones
// stop the start-up, and books that are only locked let it go on with the station waiting.
TEST(Library, onlyMissingBooksAreNewOnesThatCannotBeReadStopTheStartUp)
{
    QTemporaryDir tmp;
    // A first-run program that only leaves a mark that it was started.
    const QString started = tmp.filePath("first-run-started");
    {
        QFile script(tmp.filePath("open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Touching the file is all the program does, so the file's existence tells whether the
        // first run was started.
        script.write(("#!/bin/sh\ntouch '" + started + "'\n").toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("CORVANTA_OPEN", QFile::encodeName(tmp.filePath("open")));

    // The last three members have defaults, so the cases for new books give just a name and a
    // folder.
    struct Case {
        const char* name;
        // Makes what the data folder holds; returns the data folder.
        std::function<QString(const QString& base)> folder;
        bool seeded = false;    // books with their setup record
        bool heldWrite = false; // another station is in the middle of a write
        const char* reason = nullptr; // part of the message; none: the books are new
    };
    const Case cases[] = {
        {"no database yet", [](const QString& base) { return base + "/data"; }},
        {"a folder that is not made yet", [](const QString& base) { return base + "/share/data"; }},
        {"a database without its setup record",
         [](const QString& base) {
             QDir().mkpath(base + "/data");
             files::Connection::Options o;
             o.dataDatabase = base + "/data/Corvanta.rkd";
             // Asking for the handle opens the database; no setup record is written, so these
             // books still count as new.
             files::Connection(o).handle(files::Store::Data);
             return base + "/data";
         }},
        {"a data folder below a regular file",
         [](const QString& base) {
             // A regular file stands where a folder is needed, so the data folder below it cannot
             // be made.
             QFile blocker(base + "/blocker");
             EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
             return base + "/blocker/data";
         },
         false, false, "Not a directory"},
        {"a database that is not one",
         [](const QString& base) {
             QDir().mkpath(base + "/data");
             QFile f(base + "/data/Corvanta.rkd");
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             // 4096 bytes of x: the file exists and has content, but lacks the header an SQLite
             // database starts with.
             f.write(QByteArray(4096, 'x'));
             return base + "/data";
         },
         false, false, "not a database"},
        {"a write held longer than the busy timeout", [](const QString& base) { return base + "/data"; }, true, true,
         "another station holds the data"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark left by an earlier case would pass for one of this case.
        QFile::remove(started);
        const QString base = tmp.filePath(QString::number(++n));
        QDir().mkpath(base);
        platform::World::Options o;
        o.workingFolder = base;
        o.dataFolder = c.folder(base);
        o.settingsFile = base + "/settings.ini";
        o.today = 81000;
        platform::World world(o);
        testing_support::Operator person;
        errors::ErrorManager errors;
        errors.setPresenter(&person);
        ROUTINES::INIT(&errors, nullptr);
        if (c.seeded) {
            ASSERT_EQ(data::createAndSeed(world), files::Status::Ok);
        }
        // Declared outside the if, so the write stays held through start() and the checks. Being
        // made after world, it is let go before world is.
        std::optional<testing_support::HeldWrite> other;
        if (c.heldWrite) {
            other.emplace(world.dataPath("Corvanta.rkd"));
            ASSERT_TRUE(other->held());
        }
        data::Library& lib = data::Library::get();
        lib.start();
        if (!c.reason) {
            EXPECT_TRUE(lib.neededFirstRun());
            EXPECT_TRUE(QFileInfo::exists(started)) << "new books get the first run";
            EXPECT_TRUE(lib.stopReason().isEmpty());
            continue;
        }
        EXPECT_FALSE(lib.neededFirstRun());
        EXPECT_FALSE(QFileInfo::exists(started)) << "the first run was started against existing books";
        if (c.heldWrite) {
            // The books can still be read under another station's write: the
            // start-up goes on, and the station that cannot register waits and
            // says why in the status bar, not in a message the operator must answer.
            EXPECT_TRUE(lib.stationWaiting().contains(c.reason)) << lib.stationWaiting().toStdString();
            EXPECT_TRUE(world.stationWaiting());
            EXPECT_TRUE(person.texts().isEmpty()) << person.texts().join('|').toStdString();
            continue;
        }
        EXPECT_TRUE(lib.stopReason().contains(c.reason)) << lib.stopReason().toStdString();
        EXPECT_TRUE(lib.stopReason().contains(world.dataPath("Corvanta.rkd")));
        EXPECT_EQ(person.texts(), QStringList{lib.stopReason()}) << "the operator is told why";
        EXPECT_EQ(world.station(), 0) << "a stopped start-up joins no station";
    }
    qunsetenv("CORVANTA_OPEN");
}

// Walks two stations through joining, beating, silence and clean-up, with a clock moved by hand so
// that nothing waits in real time.
TEST(Stations, aStationIsDeadOnlyAfterASilenceSeenByAnother)
{
    testing_support::TestWorld tw;
    auto now = std::chrono::steady_clock::time_point{};
    // Refers to the local now, so each step forward below moves the time for both stations at
    // once.
    auto clock = [&] { return now; };
    files::Connection ca(tw.world()), cb(tw.world());
    data::Stations a(ca, clock), b(cb, clock);
    ASSERT_NE(a.join("desk-a"), 0);
    ASSERT_NE(b.join("desk-b"), 0);
    EXPECT_EQ(a.liveOthers(), QStringList{"desk-b"});

    // b joins at 0 and beats at 15. At 30 that beat is 15 seconds old and b still counts as live;
    // at 40 it is 25 seconds old and b is dead.
    now += std::chrono::seconds(15);
    b.beat();
    EXPECT_EQ(a.liveOthers(), QStringList{"desk-b"});
    now += std::chrono::seconds(15);
    EXPECT_EQ(a.liveOthers(), QStringList{"desk-b"}) << "it beat 15 seconds ago";
    now += std::chrono::seconds(10);
    EXPECT_TRUE(a.liveOthers().isEmpty());
    ASSERT_EQ(a.dead(), std::vector<std::int64_t>{b.self()});

    // Its drafts go to the routine their form registered; unregistered ones stay.
    data::Context ctx(tw.world());
    // The context takes on b's identity, so the two drafts below are reserved as b's and
    // undoDrafts finds them under that station.
    ctx.connection().setStation(b.self());
    ASSERT_EQ(ctx.Access.Memos.open(), Level::Benign);
    ASSERT_EQ(ctx.Access.Memos.primeAutoInc(), Level::Benign);
    ASSERT_EQ(ctx.Access.Shipping.open(), Level::Benign);
    ASSERT_EQ(ctx.Access.Shipping.primeAutoInc(), Level::Benign);
    std::vector<std::int64_t> cancelled;
    // Reports success only when the delete has run to its end. Memos gets a routine and Shipping
    // none, which leaves one draft standing and makes undoDrafts return false.
    data::registerDraftCanceller("Memos", [&](data::Context& c, std::int64_t id) {
        cancelled.push_back(id);
        files::Statement s = c.connection().prepare(files::Store::Data, "DELETE FROM \"Memos\" WHERE \"_id\" = ?");
        s.bindInt(1, id);
        return s.step() == SQLITE_DONE;
    });
    EXPECT_FALSE(data::undoDrafts(tw.world(), b.self())) << "the shipping draft has no routine yet";
    EXPECT_EQ(cancelled, std::vector<std::int64_t>{ctx.MEM._id});
    a.forget(b.self());
    EXPECT_TRUE(a.others().empty());
}
