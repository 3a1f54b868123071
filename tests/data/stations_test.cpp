#include "data/Context.h"
#include "data/Library.h"
#include "tests/support/HeldWrite.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <thread>

using files::Level;
using files::Status;

namespace {
const char* const ContentionFolder = "CORVANTA_TEST_CONTENTION";
const int NumbersEach = 60;

std::unique_ptr<QProcess> startChild(const QString& base, const char* test)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ContentionFolder, base);
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=%1").arg(test), "--gtest_also_run_disabled_tests"});
    return child;
}
} // namespace

// A station that reserves numbers one by one and prints each, or why it was refused.
TEST(ReservingNumbers, DISABLED_Reserver)
{
    const QString base = qEnvironmentVariable(ContentionFolder);
    ASSERT_FALSE(base.isEmpty());
    testing_support::TestWorld tw(base);
    data::Context ctx(tw.world());
    ctx.setErrors(nullptr);
    // Well below the holder's 150 ms plus the pauses a loaded machine adds.
    ctx.connection().setBusyTimeout(600);
    ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
    for (int i = 0; i < NumbersEach; ++i) {
        data::Invoice::table().clear(ctx.INV);
        if (ctx.Access.Invoice.tryPrimeAutoInc() == Level::Benign)
            std::printf("number %d\n", int(ctx.INV.InvoiceNo));
        else
            std::printf("refused %s\n", ctx.Access.Invoice.errorDetail().c_str());
    }
    std::fflush(stdout);
}

// Another station that takes the write lock, writes, holds it a while and
// lets it go, over and over, until told to stop.
TEST(ReservingNumbers, DISABLED_Holder)
{
    const QString base = qEnvironmentVariable(ContentionFolder);
    ASSERT_FALSE(base.isEmpty());
    testing_support::TestWorld tw(base);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(tw.dataPath("Corvanta.rkd").toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 60000);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS \"_held\" (\"n\" INTEGER)", nullptr, nullptr, nullptr);
    std::printf("holding\n");
    std::fflush(stdout);
    while (!QFile::exists(base + "/stop")) {
        ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO \"_held\" VALUES (1)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sqlite3_close(db);
}

// Three stations reserve numbers at once while a fourth takes and drops the
// lock in a loop: each holder keeps it only for a while, so nobody is refused,
// and no number is given twice.
TEST(ReservingNumbers, goOnWhileTheHolderChangesAndNoneIsGivenTwice)
{
    testing_support::TestWorld tw;
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
    }
    auto holder = startChild(tw.base(), "ReservingNumbers.DISABLED_Holder");
    ASSERT_TRUE(holder->waitForReadyRead(60000));
    std::vector<std::unique_ptr<QProcess>> reservers;
    for (int i = 0; i < 3; ++i)
        reservers.push_back(startChild(tw.base(), "ReservingNumbers.DISABLED_Reserver"));
    std::multiset<int> numbers;
    QStringList refusals;
    for (auto& r : reservers) {
        ASSERT_TRUE(r->waitForFinished(300000));
        for (const QString& line : QString::fromLocal8Bit(r->readAllStandardOutput()).split('\n')) {
            if (line.startsWith("number "))
                numbers.insert(line.mid(7).toInt());
            else if (line.startsWith("refused "))
                refusals << line;
        }
    }
    QFile stop(tw.base() + "/stop");
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    ASSERT_TRUE(holder->waitForFinished(60000));
    EXPECT_EQ(holder->exitCode(), 0);

    EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
    EXPECT_EQ(numbers.size(), std::size_t(3 * NumbersEach));
    EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), numbers.size()) << "a number given twice";
}

// Another station in the middle of a transaction of its own, until told to stop.
TEST(ReservingNumbers, DISABLED_StationHolder)
{
    const QString base = qEnvironmentVariable(ContentionFolder);
    ASSERT_FALSE(base.isEmpty());
    testing_support::TestWorld tw(base);
    data::Context ctx(tw.world());
    ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
    files::Transaction t(ctx.connection());
    ASSERT_TRUE(t.ok());
    std::printf("holding\n");
    std::fflush(stdout);
    while (!QFile::exists(base + "/stop"))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// One holder that keeps the lock past the timeout, whether it holds the
// database's lock alone or is a station in a transaction of its own: the
// waiter gives up after the timeout, not much later, and says on which file
// and why; once the holder lets go it writes again.
TEST(ReservingNumbers, oneHolderPastTheTimeoutIsRefusedWithFileAndCause)
{
    for (const bool station : {false, true}) {
        SCOPED_TRACE(station ? "a station's transaction" : "the database's write lock");
        testing_support::TestWorld tw;
        data::Context ctx(tw.world());
        errors::ErrorManager em;
        em.setSilent(true);
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        ctx.Access.Invoice.setErrors(&em);
        ctx.connection().setBusyTimeout(300);
        std::optional<testing_support::HeldWrite> held;
        std::unique_ptr<QProcess> holder;
        if (station) {
            holder = startChild(tw.base(), "ReservingNumbers.DISABLED_StationHolder");
            QByteArray said;
            while (!said.contains("holding\n") && holder->waitForReadyRead(60000))
                said += holder->readAllStandardOutput();
            ASSERT_TRUE(said.contains("holding\n")) << said.toStdString();
        } else {
            held.emplace(tw.dataPath("Corvanta.rkd"));
            ASSERT_TRUE(held->held());
        }
        const auto start = std::chrono::steady_clock::now();
        data::Invoice::table().clear(ctx.INV);
        EXPECT_NE(ctx.Access.Invoice.primeAutoInc(), Level::Benign);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(300)) << "it waited first";
        EXPECT_LT(waited, std::chrono::seconds(5)) << "it gave up";
        ASSERT_TRUE(em.lastMessage());
        EXPECT_EQ(em.lastMessage()->caption, "File Is Locked");
        EXPECT_EQ(em.lastMessage()->text, "Invoice: another station holds the data; please try again");

        held.reset();
        if (holder) {
            QFile stop(tw.base() + "/stop");
            ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
            stop.close();
            ASSERT_TRUE(holder->waitForFinished(60000));
            EXPECT_EQ(holder->exitCode(), 0);
        }
        data::Invoice::table().clear(ctx.INV);
        EXPECT_EQ(ctx.Access.Invoice.primeAutoInc(), Level::Benign);
    }
}

// Drafts of a station that never registered (number 0) or is no longer in
// the table are a dead station's once they stood for a silence.
TEST(Stations, draftsOfAStationNotRegisteredAreUndoneAfterASilence)
{
    testing_support::TestWorld tw;
    auto now = std::chrono::steady_clock::time_point{};
    files::Connection conn(tw.world());
    data::Stations next(conn, [&] { return now; });
    data::Context ctx(tw.world());
    ASSERT_EQ(ctx.Access.Memos.open(), Level::Benign);
    std::vector<std::int64_t> drafts;
    for (std::int64_t station : {0, 77}) {
        ctx.connection().setStation(station);
        data::Memos::table().clear(ctx.MEM);
        ASSERT_EQ(ctx.Access.Memos.primeAutoInc(), Level::Benign);
        drafts.push_back(ctx.MEM._id);
    }
    std::vector<std::int64_t> cancelled;
    data::registerDraftCanceller("Memos", [&](data::Context& c, std::int64_t id) {
        cancelled.push_back(id);
        files::Statement s = c.connection().prepare(files::Store::Data, "DELETE FROM \"Memos\" WHERE \"_id\" = ?");
        s.bindInt(1, id);
        return s.step() == SQLITE_DONE;
    });
    ASSERT_NE(next.join("next"), 0);
    next.observe();
    now += data::Stations::Silence - std::chrono::seconds(1);
    data::undoDeadStations(next, tw.world());
    EXPECT_TRUE(cancelled.empty()) << "not dead yet";
    now += std::chrono::seconds(2);
    data::undoDeadStations(next, tw.world());
    EXPECT_EQ(cancelled, drafts);
    EXPECT_TRUE(next.dead().empty()) << "forgotten once clean";
}
