// From the program's start to its first list window: the frame's setup check,
// the splash closing (its check for recurring invoices due), the invoice list
// opened by name and shown. With 10,000 recurring invoices, none due, and
// with 100, among the same 20,000 invoices, in rounds of each in turn: the
// check seeks the first due day, so the start costs the same, within 1.2
// times. The walk of the recurring invoices that the check once was is timed
// beside it for comparison.
#include "bench/BenchMain.h"
#include "bench/BenchWorld.h"
#include "bench/InvoiceBooks.h"
#include "bench/TablesBench.h"
#include "data/Context.h"
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "frame/About.h"
#include "platform/access/Session.h"
#include "platform/context/ThreadContext.h"
#include "platform/picture/Date.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "shared/Procedures.h"
#include "data/rules/Recurring.h"
#include "tables/Procedures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Few = 100, Many = 10000;
constexpr int Invoices = 20000;
constexpr double Goal = 1.2;
const std::int32_t Today = picture::date(2026, 12, 16);

// Counts what the start shows: a timed start shows nothing (no setup form, nothing due).
struct Counting : errors::Presenter {
    int shown = 0;
    unsigned present(const errors::Message& m) override
    {
        ++shown;
        return m.defaultButton;
    }
};

struct Fixture {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("startup-bench"))};
    std::unique_ptr<platform::World> world;
    Counting shown;
    int recurring = -1;
};

std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

// The invoices, every (Invoices / recurring)-th one recurring monthly and
// dated three days ago, so none is due; written past the driver through a
// connection of their own, whose fill then sets the kept due days.
void writeBooks(Fixture& f, int recurring)
{
    std::unique_ptr<files::Connection> own =
        bench::connectionIn(QFileInfo(f.world->dataPath(QStringLiteral("Corvanta.rkd"))).path());
    files::Connection& c = *own;
    c.exec(files::Store::Data, "BEGIN");
    c.exec(files::Store::Data, "DELETE FROM \"Invoice\"");
    {
        files::Statement inv = c.prepare(files::Store::Data,
                                         "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"LName\","
                                         "\"Date\",\"ReBill\",\"DISPLAYREBILLCYCLE\",\"TotalDue\",\"AmountOwed\")"
                                         " VALUES (?,?,?,'Hale',?,?,?,100,100)");
        const int every = Invoices / recurring;
        for (int i = 1; i <= Invoices; ++i) {
            const bool recurs = i % every == 0;
            inv.bindInt(1, i);
            inv.bindInt(2, i);
            inv.bindText(3, "C" + std::to_string(1 + i % 500));
            inv.bindInt(4, recurs ? Today - 3 : Today - 1 - i % 700);
            inv.bindInt(5, recurs ? 1 : 0);
            inv.bindText(6, recurs ? "Monthly" : "None");
            inv.step();
            sqlite3_reset(inv.get());
        }
    }
    c.exec(files::Store::Data, "UPDATE \"SetUp\" SET \"COMPANYNAME\" = 'Hale Ltd'");
    c.exec(files::Store::Data, "UPDATE \"SetRep\" SET \"REBILLEXACT\" = 1");
    c.keepColumns(data::Invoice::table());
    c.exec(files::Store::Data, "COMMIT");
    f.recurring = recurring;
}

// Books with that many recurring invoices, as stored (setting up, not timed).
bool stored(Fixture& f, int recurring)
{
    data::Context ctx(*f.world);
    files::Statement n = ctx.connection().prepare(
        files::Store::Data, "SELECT count(*), sum(\"_rebillDue\" > 0) FROM \"Invoice\" WHERE \"ReBill\" = 1");
    return n.valid() && n.step() == SQLITE_ROW && sqlite3_column_int(n.get(), 0) == recurring &&
           sqlite3_column_int(n.get(), 1) == recurring && !rules::anyRebillDue(ctx, Today);
}

Fixture& fixture(int recurring)
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (!f) {
        f = std::make_unique<Fixture>();
        f->world = bench::benchWorld(f->dir.path(), Today);
        data::createAndSeed(*f->world);
        bench::startTables(*f->world, f->shown);
        frame::registerProcedures(runtime::Runtime::get());
    }
    if (f->recurring != recurring)
        writeBooks(*f, recurring);
    return *f;
}

void gone(QPointer<QWidget>& w)
{
    while (w)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One start, in milliseconds; negative when a window did not open.
double startOnce(platform::World& world)
{
    const auto start = std::chrono::steady_clock::now();
    {
        auto check = platform::ThreadContext::make(world);
        frame::checkSetup(data::dataContext(*check));
    }
    QPointer<QWidget> splash = runtime::Runtime::get().start(QStringLiteral("Win:About"));
    if (!splash)
        return -1;
    splash->close(); // the start-up checks run as it closes
    QPointer<QWidget> list = runtime::Runtime::get().start(QStringLiteral("Brw:Invoice"));
    if (!list)
        return -1;
    QApplication::processEvents();
    const double ms = bench::msSince(start);
    list->close();
    gone(splash);
    gone(list);
    return ms;
}

std::map<int, double> starts, walks;

// Rounds of starts with each size in turn, the books written anew before
// each: a busy machine's load then weighs on both sizes alike.
void BM_StartToFirstList(benchmark::State& state)
{
    constexpr int Rounds = 10, StartsEach = 10;
    std::map<int, std::vector<double>> times;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round)
            for (int recurring : {Many, Few}) {
                Fixture& f = fixture(recurring);
                if (!stored(f, recurring)) {
                    state.SkipWithError("the recurring invoices were not written as asked");
                    return;
                }
                startOnce(*f.world); // the first start on new books reads their schema
                f.shown.shown = 0;
                for (int i = 0; i < StartsEach; ++i) {
                    const double ms = startOnce(*f.world);
                    if (ms < 0) {
                        state.SkipWithError("a window did not open");
                        return;
                    }
                    times[recurring].push_back(ms);
                }
                if (f.shown.shown) {
                    state.SkipWithError("the start showed a message");
                    return;
                }
            }
    }
    for (int recurring : {Many, Few})
        starts[recurring] = bench::lowTenth(times[recurring]);
    state.counters["few_ms"] = starts[Few];
    state.counters["many_ms"] = starts[Many];
}
BENCHMARK(BM_StartToFirstList)->Unit(benchmark::kMillisecond)->Iterations(1);

// The check as a walk of the recurring invoices until one is due.
void BM_WalkOfTheRecurring(benchmark::State& state)
{
    const int recurring = int(state.range(0));
    Fixture& f = fixture(recurring);
    data::Context ctx(*f.world);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool due = false;
        rules::forEachRecurring(ctx, [&](const data::Invoice& inv) { return !(due = rules::rebillable(inv, Today)); });
        times.push_back(bench::msSince(start));
        benchmark::DoNotOptimize(due);
    }
    walks[recurring] = bench::lowTenth(times);
}
BENCHMARK(BM_WalkOfTheRecurring)->Arg(Many)->Arg(Few)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] {
        bench::endTables(fixtureSlot());
        if (walks.count(Few) && walks.count(Many))
            std::printf("the walk of the recurring invoices it replaces: %.2f ms through %d, %.2f ms through %d\n",
                        walks[Few], Few, walks[Many], Many);
        if (!starts.count(Few) || !starts.count(Many))
            return 0; // a filtered run has nothing to compare
        std::printf("start to the first list window: %.2f ms with %d recurring invoices, %.2f ms with %d\n",
                    starts[Few], Few, starts[Many], Many);
        return bench::goal("start to the first list window, 10,000 recurring against 100", starts[Many] / starts[Few],
                           Goal)
                   ? 0
                   : 1;
    });
}
