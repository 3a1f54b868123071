/*
 * Drives the data file repair window the way an operator would and checks what it leaves in its
 * list, its messages and the SQLite file on disk. The fixture builds a fresh world, catches
 * messages in a scripted operator and replaces the clock and wait of the folder watch, so waiting
 * for other stations costs no real time. A window test prepares records or damage first, opens the
 * window, tags rows by double click, presses an action and then compares list cells with what a
 * separate read-only connection finds. The Fix test calls the repair routine directly, without a
 * window.
 */
#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/Stations.h"
#include "platform/files/Connection.h"
#include "platform/picture/Date.h"
#include "platform/runtime/Runtime.h"
#include "shared/archive/FolderHold.h"
#include "shared/maintenance/Maintenance.h"
#include "shared/maintenance/MaintenanceWindow.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>

#include <sqlite3.h>

using files::Level;
using testing_support::click;
using testing_support::doubleClick;
using testing_support::Operator;
using testing_support::settle;

namespace {

// The list shows its rows in the order of fileNames(), so a file's index there is its row. An
// unknown name gives -1, for which the list has no item, and the helpers that read a cell would
// then dereference null.
int find(const QString& name)
{
    return int(maintenance::fileNames().indexOf(name));
}

// The window on a context of its own, the stations watched on a clock the test moves.
struct Maintenance {
    // Members are built in this order and destroyed in reverse: ctx is made from tw's world, so tw
    // has to stand above it.
    testing_support::TestWorld tw{picture::date(2004, 12, 14)};
    Operator person;
    data::Context ctx{tw.world()};
    // Starts at the clock's epoch and moves on in the wait hook below, by the time asked for, so a
    // timeout runs out as fast as the code can loop.
    std::chrono::steady_clock::time_point now{};
    std::function<void()> meanwhile; // what other stations do while ours waits
    Maintenance()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        // Messages go to the scripted operator and collect in person.shown, where the tests count
        // them and read their captions and texts.
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        maintenance::registerMaintenanceWindow(rt);
        data::GLO() = data::Globals{};
        archive::FolderHold::watch().clock = [this] { return now; };
        // Stands in for sleeping: it moves the test's clock first and then lets the other stations
        // act, so what they do falls at the new time.
        archive::FolderHold::watch().wait = [this](std::chrono::milliseconds ms) {
            now += ms;
            if (meanwhile)
                meanwhile();
        };
        EXPECT_EQ(ctx.Access.SetUp.tryOpen(), Level::Benign);
        data::SetUp::table().clear(ctx.SET);
        // The one SetUp record of the world. The Fix test counts it after the repair to see that
        // an undamaged table came through.
        ctx.SET.RECORDNO = 1;
        EXPECT_EQ(ctx.Access.SetUp.tryInsert(), Level::Benign);
        EXPECT_EQ(ctx.Access.Customer.tryOpen(), Level::Benign);
        EXPECT_EQ(ctx.Access.Vendor.tryOpen(), Level::Benign);
        EXPECT_EQ(ctx.Access.Special.tryOpen(), Level::Benign);
    }
    // The runtime is shared by the whole process and outlives the fixture, so it must not keep a
    // pointer to person.
    ~Maintenance() { runtime::Runtime::get().errors().setPresenter(nullptr); }

    // Numbers are padded to five digits, so 1 becomes C00001 and text order equals number order. A
    // larger width makes longer records, which spreads the table over more pages for the tests
    // that damage one. A failed ASSERT leaves this helper but not the test that called it.
    void addCustomers(int n, int width = 10)
    {
        for (int i = 1; i <= n; ++i) {
            data::Customer::table().clear(ctx.CUS);
            ctx.CUS.CustomerNo = QStringLiteral("C%1").arg(i, 5, 10, QChar('0'));
            ctx.CUS.Company = QStringLiteral("Company %1 ").arg(i) + QString(width, QChar('x'));
            ASSERT_EQ(ctx.Access.Customer.tryInsert(), Level::Benign);
        }
    }
    // Runs on the fixture's own connection, past the record layer, to bring about states the
    // program itself would not leave, such as a dropped table. A failure prints SQLite's message
    // and ends this helper, not the test.
    void exec(const std::string& sql) { ASSERT_EQ(ctx.connection().exec(files::Store::Data, sql), SQLITE_OK) << ctx.connection().lastError(); }
    QString database() { return QDir(tw.world().dataFolder()).filePath("Corvanta.rkd"); }

    // Clears the messages first, so that person.shown holds what came up from the opening of the
    // window on. Returns null if the window did not start.
    QWidget* open()
    {
        person.shown.clear();
        QWidget* w = runtime::Runtime::get().start(QStringLiteral("Win:FileMaintenance"));
        settle();
        return w;
    }
    static QTableWidget* list(QWidget* w) { return w->findChild<QTableWidget*>("List"); }
    // Column 2 holds the record count, "?" until a run has counted the file, and column 3 the
    // place of the table or the error met there.
    static QString cell(QWidget* w, const QString& file, int column) { return list(w)->item(find(file), column)->text(); }
    // The tag is kept as user data on the item in column 0, apart from the text shown.
    static bool taggedRow(QWidget* w, const QString& file)
    {
        return list(w)->item(find(file), 0)->data(Qt::UserRole).toBool();
    }
    // Presses an action and waits for its run to end.
    static void press(QWidget* w, const char* action)
    {
        click(w, action);
        auto* close = w->findChild<QPushButton*>("Close");
        // Close is disabled while a run is going, so its return marks the end. The check can pass
        // at once, so it relies on the click having started the run before it returns. The limit
        // is 20 seconds.
        EXPECT_TRUE(QTest::qWaitFor([close] { return close->isEnabled(); }, 20000)) << action << " did not end";
        settle();
    }
};

// Every record of a table of the file on disk, read by a connection of its own.
int count(const QString& file, const char* table)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    // Stays -1 when the file cannot be opened or the table is missing or unreadable, which keeps a
    // dropped table apart from an empty one, which gives 0.
    int n = -1;
    if (sqlite3_prepare_v2(db, (std::string("SELECT COUNT(*) FROM \"") + table + "\"").c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int(s, 0);
    // Both calls accept null, so a failed open or prepare needs no path of its own.
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    return n;
}

} // namespace

TEST(MaintenanceRules, tagsAndRunsDecideTheButtons)
{
    // With 26 files, TagAll goes off once all 26 are tagged, Untag needs at least one tag, and the
    // actions need a tag or a highlighted row. A run in progress switches off every button, Close
    // included.
    struct Case {
        int tagged;
        bool highlighted, running;
        bool tagAll, untag, act, close;
    } cases[] = {
        {0, false, false, true, false, false, true},
        {0, true, false, true, false, true, true},
        {3, false, false, true, true, true, true},
        {26, true, false, false, true, true, true},
        {3, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        // A control whose state leaves enabled unset counts as enabled, while a button that
        // windowStates does not mention reads as false, the map's default. A forgotten button
        // therefore fails the rows that expect it on.
        std::map<QString, bool> on;
        for (const window::ControlState& s : maintenance::windowStates(26, c.tagged, c.highlighted, c.running))
            on[s.name] = s.enabled.value_or(true);
        EXPECT_EQ(on["TagAll"], c.tagAll) << c.tagged;
        EXPECT_EQ(on["Untag"], c.untag) << c.tagged;
        for (const char* b : {"Build", "Fix", "Freshen", "Create", "Info", "Pack", "Release"})
            EXPECT_EQ(on[b], c.act) << b << " " << c.tagged << c.highlighted << c.running;
        EXPECT_EQ(on["Close"], c.close);
    }
}

// A dropped table: Info shows the error, Create makes it again; the other
// tagged files are looked at in the same run.
TEST(MaintenanceWindow, infoAndCreateOnADroppedTable)
{
    Maintenance m;
    m.addCustomers(3);
    // Dropped before the window opens, through the same connection the program uses, so the window
    // meets a file list that names a table the database lacks.
    m.exec("DROP TABLE \"Special\"");
    QWidget* w = m.open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Repair Data Files..."));
    ASSERT_EQ(Maintenance::list(w)->rowCount(), 26);
    EXPECT_EQ(Maintenance::cell(w, "Customer", 2), QStringLiteral("?"));

    doubleClick(Maintenance::list(w), find("Special"), 1);
    doubleClick(Maintenance::list(w), find("Customer"), 1);
    EXPECT_TRUE(Maintenance::taggedRow(w, "Special"));
    Maintenance::press(w, "Info");
    // The error takes the place of the path in column 3, and the count stays unknown rather than
    // turning to 0.
    EXPECT_EQ(Maintenance::cell(w, "Special", 2), QStringLiteral("?"));
    EXPECT_EQ(Maintenance::cell(w, "Special", 3), QStringLiteral("Error 2 : File Not Found"));
    EXPECT_EQ(Maintenance::cell(w, "Customer", 2), QStringLiteral("3"));
    EXPECT_EQ(Maintenance::cell(w, "Customer", 3), m.database() + " (Customer)");
    EXPECT_EQ(count(m.database(), "Special"), -1) << "looking made nothing";

    // The tags outlast the Info run: Customer was clicked last, so Special is reached here through
    // its tag and not through the highlight.
    Maintenance::press(w, "Create");
    EXPECT_EQ(Maintenance::cell(w, "Special", 2), QStringLiteral("0"));
    EXPECT_EQ(Maintenance::cell(w, "Special", 3), m.database() + " (Special)");
    EXPECT_EQ(count(m.database(), "Special"), 0);
    EXPECT_TRUE(m.person.shown.empty());
}

// Another station in the program: Build tells each tagged file it needs the
// files to itself and goes on; once the station has left, Build acts on the
// highlighted file alone when none is tagged.
TEST(MaintenanceWindow, buildWaitsForTheFolderToItself)
{
    Maintenance m;
    m.addCustomers(3);
    // A second connection to the same folder plays the other station, so the two meet through the
    // shared files as two programs would.
    files::Connection other(m.tw.world());
    data::Stations station(other);
    ASSERT_NE(station.join(QStringLiteral("Front desk")), 0);
    // The other station gives its sign of life during each wait, so it still counts as present
    // however far the test's clock has moved.
    m.meanwhile = [&] { station.beat(); };

    QWidget* w = m.open();
    doubleClick(Maintenance::list(w), find("Customer"), 1);
    doubleClick(Maintenance::list(w), find("Vendor"), 1);
    Maintenance::press(w, "Build");
    // One message for each of the two tagged files: the refusal of the first does not end the run.
    ASSERT_EQ(m.person.shown.size(), 2u) << m.person.texts().join("\n").toStdString();
    for (const errors::Message& s : m.person.shown) {
        EXPECT_EQ(s.caption, QStringLiteral("File Access Error"));
        EXPECT_TRUE(s.text.startsWith("This option requires exclusive file access.|")) << s.text.toStdString();
        EXPECT_TRUE(s.text.contains("Front desk")) << s.text.toStdString();
    }
    // The refused Build did not get as far as counting.
    EXPECT_EQ(Maintenance::cell(w, "Customer", 2), QStringLiteral("?"));

    station.leave();
    // The hook goes together with the station, or the next wait would beat for one that has left.
    m.meanwhile = nullptr;
    m.person.shown.clear();
    click(w, "Untag");
    Maintenance::list(w)->setFocus();
    // The current cell is the highlight that an action falls back on when no file is tagged.
    Maintenance::list(w)->setCurrentCell(find("Customer"), 1);
    Maintenance::press(w, "Build");
    EXPECT_TRUE(m.person.shown.empty()) << m.person.texts().join("\n").toStdString();
    EXPECT_EQ(Maintenance::cell(w, "Customer", 2), QStringLiteral("3"));
    // Vendor was tagged in the refused run. Its untouched "?" shows that Untag took effect and
    // that Build kept to the highlighted row.
    EXPECT_EQ(Maintenance::cell(w, "Vendor", 2), QStringLiteral("?"));
    EXPECT_EQ(testing_support::integrityOf(m.database()), QStringLiteral("ok"));
}

// A station that died left a draft: Release undoes it by its form's routine
// and forgets the station; Pack packs once for the run.
TEST(MaintenanceWindow, releaseUndoesADeadStationsDraftsAndPackKeepsTheRecords)
{
    Maintenance m;
    m.addCustomers(5);
    // Release finds the routine by the name of the file and hands it the id of the draft. The
    // lambda captures nothing, so it may stay registered after this test.
    data::registerDraftCanceller(QStringLiteral("Customer"), [](data::Context& c, std::int64_t id) {
        return data::dropDraft<data::Customer>(c.connection(), id);
    });
    std::int64_t dead = 0;
    {
        // The connection and the station end with this block without a call of leave(), which is
        // how a station dies here. Its id is kept to sign the draft and to look for its entry
        // later.
        files::Connection gone(m.tw.world());
        data::Stations s(gone);
        dead = s.join(QStringLiteral("Back office"));
        ASSERT_NE(dead, 0);
    }
    // C00005 becomes an unfinished record that belongs to the dead station, as if it had stopped
    // in the middle of an entry.
    m.exec("UPDATE \"Customer\" SET \"_draft\" = 1, \"_station\" = " + std::to_string(dead) +
           " WHERE \"CustomerNo\" = 'C00005'");
    m.exec("DELETE FROM \"Customer\" WHERE \"CustomerNo\" = 'C00001'");

    QWidget* w = m.open();
    doubleClick(Maintenance::list(w), find("Customer"), 1);
    Maintenance::press(w, "Release");
    EXPECT_TRUE(m.person.shown.empty()) << m.person.texts().join("\n").toStdString();
    // Of five customers one was deleted above and one was the undone draft, which leaves 3.
    EXPECT_EQ(count(m.database(), "Customer"), 3);
    EXPECT_EQ(Maintenance::cell(w, "Customer", 2), QStringLiteral("3"));
    files::Statement s = m.ctx.connection().prepare(files::Store::Data, "SELECT COUNT(*) FROM \"_stations\" WHERE \"id\" = ?");
    s.bindInt(1, dead);
    ASSERT_EQ(s.step(), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s.get(), 0), 0) << "the dead station is forgotten";
    // Ends the read on this connection. A SELECT left in the middle keeps its transaction open and
    // would stand in the way of packing the same database.
    s.reset();

    // Customer is still tagged from the Release run, so Pack now has two files in hand.
    doubleClick(Maintenance::list(w), find("Vendor"), 1);
    Maintenance::press(w, "Pack");
    EXPECT_TRUE(m.person.shown.empty()) << m.person.texts().join("\n").toStdString();
    EXPECT_EQ(count(m.database(), "Customer"), 3);
    EXPECT_EQ(Maintenance::cell(w, "Vendor", 2), QStringLiteral("0"));
    EXPECT_EQ(testing_support::integrityOf(m.database()), QStringLiteral("ok"));
}

// A page of the customers damaged on disk: Fix keeps the damaged database,
// brings back every record of the other pages, and checks the result.
TEST(MaintenanceWindow, fixRecoversTheRecordsOfTheUndamagedPages)
{
    // A page in the middle, and the first and last, whose loss also hides where the rows begin or end.
    const std::pair<const char*, testing_support::Pages> cases[] = {
        {"middle", testing_support::Pages::Middle},
        {"first", testing_support::Pages::First},
        {"last", testing_support::Pages::Last},
    };
    for (const auto& [where, pages] : cases) {
    SCOPED_TRACE(where);
        // Each case gets a world of its own, so the damage and the kept copy of one case cannot
        // reach the next.
        Maintenance m;
        m.addCustomers(400, 60);
        // Tables of every kind come back, those keyed without row numbers too.
        ASSERT_EQ(m.ctx.Access.Description.tryOpen(), Level::Benign);
        m.exec("CREATE TABLE \"_keyed\" (\"a\" INTEGER NOT NULL, \"b\" TEXT, PRIMARY KEY (\"a\")) WITHOUT ROWID");
        m.exec("INSERT INTO \"_keyed\" VALUES (1, 'one'), (2, 'two')");
        // With a rollback journal the committed pages are in the database file itself. In
        // write-ahead mode newer copies could sit in the log and hide damage done to the file.
        ASSERT_EQ(m.ctx.connection().journalMode(), files::JournalMode::Rollback);
        // Returns how many customers were on the damaged page. The counts expected below come from
        // it, since the number that fits on a page is not fixed here.
        const int onPage = testing_support::damagePages(m.database(), "Customer", pages, char(0xff));
        ASSERT_GT(onPage, 0);
        // Without this check the test could pass on a database that was never broken.
        ASSERT_NE(testing_support::integrityOf(m.database()), QStringLiteral("ok"));

        QWidget* w = m.open();
        doubleClick(Maintenance::list(w), find("Customer"), 1);
        Maintenance::press(w, "Fix");
        // The single message is the report of the repair, and it has to name both the table with
        // losses and the kept copy.
        ASSERT_EQ(m.person.shown.size(), 1u);
        const QString told = m.person.shown.front().text;
        EXPECT_TRUE(told.contains(QStringLiteral("Records could not be read in: Customer."))) << told.toStdString();
        EXPECT_EQ(Maintenance::cell(w, "Customer", 2), QStringLiteral("?")) << "Fix leaves the count alone";

        EXPECT_EQ(testing_support::integrityOf(m.database()), QStringLiteral("ok"));
        EXPECT_EQ(count(m.database(), "Customer"), 400 - onPage);
        EXPECT_EQ(count(m.database(), "SetUp"), 1);
        // Both rows of a table outside the window's list survive, so the repair goes by what the
        // database holds and not by the 26 names.
        EXPECT_EQ(count(m.database(), "_keyed"), 2);
        // The pattern leaves room for whatever Fix puts between the name and the ending. Exactly
        // one match means one copy for the run.
        QStringList kept = QDir(m.tw.world().dataFolder()).entryList({"Corvanta.rkd.*.damaged"});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(told.contains(kept.front())) << told.toStdString();
        EXPECT_NE(testing_support::integrityOf(QDir(m.tw.world().dataFolder()).filePath(kept.front())), QStringLiteral("ok"))
            << "the damaged one is kept as it was";

        // The records that came back are whole, and the keys serve them.
        data::Context after(m.tw.world());
        ASSERT_EQ(after.Access.Customer.tryOpen(), Level::Benign);
        int read = 0;
        // Walks the table through the customer number key. An index that lacks entries for
        // recovered records would end the walk short of 400 - onPage.
        after.Access.Customer.setAtStart(data::Customer::CustomerNo_Key);
        // Stops at the first level other than Benign, the end of the file or an error alike, so an
        // error on the way shows up as too low a count below.
        while (after.Access.Customer.tryNext() == Level::Benign) {
            ++read;
            EXPECT_TRUE(after.CUS.Company.qstr().startsWith("Company ")) << after.CUS.CustomerNo.qstr().toStdString();
        }
        EXPECT_EQ(read, 400 - onPage);
    }
}

// Cancel leaves the rest of the file in hand and goes on with the next
// tagged file; the progress window names the file, the key and what is left.
TEST(MaintenanceWindow, cancelGoesOnWithTheNextFile)
{
    Maintenance m;
    m.addCustomers(3);
    QWidget* w = m.open();
    doubleClick(Maintenance::list(w), find("Customer"), 1);
    doubleClick(Maintenance::list(w), find("Vendor"), 1);
    // A plain click and not press(), which would wait for the end of the run and leave nothing to
    // cancel.
    click(w, "Build");
    QWidget* progress = testing_support::windowNamed("FileMaintenanceProgress");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Progress..."));
    // Looks the label up at each call, so it may be used as long as the progress window stands,
    // which is until the run ends.
    auto label = [progress](const char* name) { return progress->findChild<QLabel*>(name)->text(); };
    // Waits for the first key, so that Cancel falls in the middle of Customer and not before its
    // keys have begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return label("Action").startsWith("Key :"); }, 10000));
    EXPECT_EQ(label("CurrentFile"), QStringLiteral("Customer"));
    EXPECT_EQ(label("FilesLeft"), QStringLiteral("2"));
    QSet<QString> keysShown{label("Action")};
    click(progress, "Cancel");
    // Each poll notes the key on show while Customer is in hand and ends once Vendor takes its
    // place. The set keeps each key once, however often it is seen.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (label("CurrentFile") == QStringLiteral("Customer") && label("Action").startsWith("Key :"))
                keysShown << label("Action");
            return label("CurrentFile") == QStringLiteral("Vendor");
        },
        10000));
    const std::size_t keys = maintenance::indexesOf(m.ctx.connection(), data::Customer::table()).size();
    // The limit of two below says something only if the table has clearly more keys than that.
    ASSERT_GT(keys, 3u);
    // Two are allowed: the key in hand at the click and one the run may have moved on to before it
    // noticed the cancel.
    EXPECT_LE(keysShown.size(), 2) << "the keys after the one in hand were left";
    // The file in hand is counted among those left: 2 while Customer was worked on, 1 with Vendor.
    EXPECT_EQ(label("FilesLeft"), QStringLiteral("1"));
    auto* close = w->findChild<QPushButton*>("Close");
    ASSERT_TRUE(QTest::qWaitFor([close] { return close->isEnabled(); }, 10000));
    // The cancelled file still ends with its count of records.
    EXPECT_EQ(Maintenance::cell(w, "Customer", 2), QStringLiteral("3"));
    EXPECT_EQ(Maintenance::cell(w, "Vendor", 2), QStringLiteral("0"));
    EXPECT_EQ(testing_support::windowNamed("FileMaintenanceProgress"), nullptr);
}

// Invoices with their lines and postings, the page of the last invoices
// damaged: Fix keeps no line or posting of a lost invoice (they stay in the
// damaged copy and the report names them), keeps the line whose invoice was
// gone before the damage, and numbers the next invoice above every number the
// books used, the lost ones too.
TEST(Fix, leavesNoLineWithoutItsInvoiceAndNumbersOnAboveTheLost)
{
    Maintenance m;
    ASSERT_EQ(m.ctx.Access.Invoice.tryOpen(), Level::Benign);
    ASSERT_EQ(m.ctx.Access.Description.tryOpen(), Level::Benign);
    ASSERT_EQ(m.ctx.Access.Finance.tryOpen(), Level::Benign);
    const int invoices = 120;
    for (int i = 1; i <= invoices; ++i) {
        data::Invoice::table().clear(m.ctx.INV);
        m.ctx.INV.CustomerNo = QStringLiteral("C00001");
        m.ctx.INV.Company = QStringLiteral("Company of invoice %1 ").arg(i) + QString(18, QChar('x'));
        ASSERT_EQ(m.ctx.Access.Invoice.tryInsert(), Level::Benign);
        // Numbering starts at 1 without gaps, so the loop counter can serve as the invoice number
        // for the lines and the posting.
        ASSERT_EQ(m.ctx.INV.InvoiceNo, i);
        for (int line = 0; line < 2; ++line) {
            data::Description::table().clear(m.ctx.DEC);
            m.ctx.DEC.InvoiceNo = i;
            m.ctx.DEC.CustomerNo = QStringLiteral("C00001");
            ASSERT_EQ(m.ctx.Access.Description.tryInsert(), Level::Benign);
        }
        data::Finance::table().clear(m.ctx.FIN);
        m.ctx.FIN.InvoiceNo = i;
        m.ctx.FIN.CustomerNo = QStringLiteral("C00001");
        ASSERT_EQ(m.ctx.Access.Finance.tryInsert(), Level::Benign);
    }
    // Invoice 7 went before the damage; its lines stayed, as they may in old books.
    m.exec("DELETE FROM \"Invoice\" WHERE \"InvoiceNo\" = 7");
    // Like count(), but for a whole query. It gives -1 on failure, so a query that cannot run does
    // not pass for an expected 0.
    auto number = [&](const QString& file, const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        int n = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        sqlite3_close_v2(db);
        return n;
    };
    const int lost = testing_support::damagePages(m.database(), "Invoice", testing_support::Pages::Last);
    ASSERT_GT(lost, 0);
    // Keeps the damage to less than half of the invoices, so that most of the books are there to
    // be recovered.
    ASSERT_LT(lost, invoices / 2);

    const maintenance::Repair r = maintenance::repair(m.ctx.connection());
    ASSERT_EQ(r.outcome, maintenance::Repair::Outcome::Done) << r.error.toStdString();
    EXPECT_EQ(testing_support::integrityOf(m.database()), QStringLiteral("ok"));
    // 120 made, one deleted by hand, and the lost ones: a page of 10 would leave 109.
    EXPECT_EQ(count(m.database(), "Invoice"), invoices - 1 - lost);
    // Invoice 7 is left out because its lines lack an invoice for another reason and are checked
    // separately.
    const std::string orphans = " WHERE \"InvoiceNo\" <> 7 AND \"InvoiceNo\" NOT IN (SELECT \"InvoiceNo\" FROM \"Invoice\")";
    EXPECT_EQ(number(m.database(), "SELECT COUNT(*) FROM \"Description\"" + orphans), 0);
    EXPECT_EQ(number(m.database(), "SELECT COUNT(*) FROM \"Finance\"" + orphans), 0);
    EXPECT_EQ(number(m.database(), "SELECT COUNT(*) FROM \"Description\" WHERE \"InvoiceNo\" = 7"), 2)
        << "a line whose invoice was gone before the damage is no victim of it";
    // All 240 lines, those of invoice 7 among them: the damage hit the pages of Invoice and not
    // those of Description.
    EXPECT_EQ(count(r.kept, "Description"), 2 * invoices) << "the damaged copy keeps what was set aside";
    // Each lost invoice had one posting and two lines, so 10 lost would be reported as 10 and 20.
    // The comparison also fixes the order, Finance before Description.
    EXPECT_EQ(r.setAside, (QStringList{QStringLiteral("%1 of Finance without their Invoice").arg(lost),
                                       QStringLiteral("%1 of Description without their Invoice").arg(2 * lost)}));
    const maintenance::RepairReport told = maintenance::report(r);
    EXPECT_TRUE(told.text.contains(QStringLiteral("%1 of Description without their Invoice").arg(2 * lost)))
        << told.text.toStdString();

    // The next invoice takes no lost number, and so shows no lost line.
    data::Context after(m.tw.world());
    ASSERT_EQ(after.Access.Invoice.tryOpen(), Level::Benign);
    data::Invoice::table().clear(after.INV);
    after.INV.CustomerNo = QStringLiteral("C00001");
    ASSERT_EQ(after.Access.Invoice.tryInsert(), Level::Benign);
    // The last surviving number is below 120, as the highest ones were on the damaged page.
    // Counting on from the survivors would give a lost number out a second time.
    EXPECT_EQ(after.INV.InvoiceNo, invoices + 1);
    EXPECT_EQ(number(m.database(), "SELECT COUNT(*) FROM \"Description\" WHERE \"InvoiceNo\" = " +
                                       std::to_string(after.INV.InvoiceNo)),
              0);
}

// A damaged table among sound ones: Info says it cannot be read where its
// count would stand, Build names it and its cause once and sends the operator
// to Fix, and both go on with the sound file.
TEST(MaintenanceWindow, infoAndBuildNameADamagedFileOnce)
{
    Maintenance m;
    m.addCustomers(400, 60);
    // Damaged before the window opens, so Info is the first run to meet it.
    ASSERT_GT(testing_support::damagePages(m.database(), "Customer", testing_support::Pages::Middle), 0);
    QWidget* w = m.open();
    doubleClick(Maintenance::list(w), find("Customer"), 1);
    doubleClick(Maintenance::list(w), find("Vendor"), 1);

    Maintenance::press(w, "Info");
    EXPECT_EQ(Maintenance::cell(w, "Customer", 2), QStringLiteral("?"));
    EXPECT_TRUE(Maintenance::cell(w, "Customer", 3).startsWith("Error "));
    EXPECT_TRUE(Maintenance::cell(w, "Customer", 3).contains("malformed")) << Maintenance::cell(w, "Customer", 3).toStdString();
    EXPECT_EQ(Maintenance::cell(w, "Vendor", 2), QStringLiteral("0"));
    // Info reports in the list alone, without a message to the operator.
    EXPECT_TRUE(m.person.shown.empty()) << m.person.texts().join('\n').toStdString();

    // The tags from before Info still stand, so Build takes the same two files.
    Maintenance::press(w, "Build");
    // One message for the whole run, although Build works on the table key by key and could fail
    // at each of them.
    ASSERT_EQ(m.person.shown.size(), 1u) << m.person.texts().join('\n').toStdString();
    const QString told = m.person.shown.front().text;
    EXPECT_TRUE(told.startsWith("Customer: database disk image is malformed")) << told.toStdString();
    EXPECT_TRUE(told.contains("use Fix")) << told.toStdString();
    EXPECT_EQ(Maintenance::cell(w, "Vendor", 2), QStringLiteral("0")) << "the sound file was built";
}
