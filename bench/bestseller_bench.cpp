// The best-seller run over 1,000,000 invoice lines of 5,000 stock items, a
// year of them in the range, beside a plain GROUP BY of the same range into a
// table. The run sums in one aggregate and writes one row per item; it ends
// with the ratio of the two and fails above twice.
#include "bench/BenchRun.h"
#include "data/Context.h"
#include "data/seed/Seed.h"
#include "platform/world/World.h"
#include "data/rules/BestSellers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double Limit = 2.0;
// Ten lines fall to each invoice and 200 to each stock item on average, before some lines are left
// without a stock number.
constexpr int Lines = 1000000, Items = 5000, Invoices = 100000;
// Line dates run from 80000 to 80729. Start to End, both days counted, is 80729 - 80365 + 1 = 365
// days, so about half of the lines fall in the range.
constexpr std::int32_t FirstDay = 80000, Days = 730, Start = 80365, End = 80729;

// The order of the members matters: they are destroyed from the last to the first, so the context
// goes before the world it was made on, and the folder is removed last.
struct Fixture {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("bestseller_bench"))};
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
};

// Fills the tables in one transaction, so that the commit's cost is paid once and not for each of
// the 1,100,000 or so rows.
void fill(data::Context& ctx)
{
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "BEGIN");
    files::Statement inv = c.prepare(files::Store::Data,
                                     "INSERT INTO \"Invoice\" (\"InvoiceNo\",\"Quotes\",\"VoidInvoice\") VALUES (?,?,?)");
    for (int i = 1; i <= Invoices; ++i) {
        inv.bindInt(1, i);
        // Invoices 50, 100, 150 and so on are quotes, and 70, 140, 210 and so on are void; 350 is
        // both. The plain GROUP BY never reads this table, so it counts their lines too.
        inv.bindInt(2, i % 50 == 0);
        inv.bindInt(3, i % 70 == 0);
        inv.step();
        // SQLite refuses new bindings on a stepped statement until it is reset.
        sqlite3_reset(inv.get());
    }
    files::Statement sto =
        c.prepare(files::Store::Data, "INSERT INTO \"Stock\" (\"RECORDNO\",\"StockNo\",\"PartNo\") VALUES (?,?,?)");
    for (int i = 1; i <= Items; ++i) {
        sto.bindInt(1, i);
        sto.bindText(2, "S" + std::to_string(100000 + i));
        sto.bindText(3, "P" + std::to_string(i));
        sto.step();
        sqlite3_reset(sto.get());
    }
    files::Statement line = c.prepare(files::Store::Data,
                                      "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"StockNo\",\"QUANTITY\","
                                      "\"Date\",\"VENDOR\",\"VENDORNO\",\"DESCRIPTION\") VALUES (?,?,?,?,?,'Vendor','V1',"
                                      "'A line of the benchmark''s stock')");
    for (int i = 1; i <= Lines; ++i) {
        line.bindInt(1, i);
        line.bindInt(2, 1 + i % Invoices);
        line.bindText(3, i % 20 == 0 ? std::string() : "S" + std::to_string(100001 + (i * 7919) % Items));
        line.bindReal(4, 1 + i % 5);
        line.bindInt(5, FirstDay + (i * 31) % Days);
        line.step();
        sqlite3_reset(line.get());
    }
    c.exec(files::Store::Data, "CREATE TABLE \"_plain\" (\"StockNo\" TEXT, \"Quantity\" REAL)");
    c.exec(files::Store::Data, "COMMIT");
    // Runs after the rows are in, since the planner's statistics are taken from what the tables
    // hold at this moment.
    c.exec(files::Store::Data, "ANALYZE");
}

// Built by the first benchmark that asks and shared by the later ones. Both ask before their
// timing loop, so the filling is in no measured time.
Fixture& fixture()
{
    static std::unique_ptr<Fixture> f;
    if (f)
        return *f;
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(f->dir.path(), 81000);
    data::createAndSeed(*f->world);
    {
        // This context serves the filling alone and is gone at the end of the block, before the
        // one the benchmarks use is made.
        data::Context maker(*f->world);
        for (files::FileManager* m : {&maker.Access.Invoice, &maker.Access.Stock, &maker.Access.Description})
            m->open();
        fill(maker);
    }
    f->ctx = std::make_unique<data::Context>(*f->world);
    return *f;
}

std::vector<double>& plainTimes()
{
    static std::vector<double> t;
    return t;
}
std::vector<double>& runTimes()
{
    static std::vector<double> t;
    return t;
}

void BM_PlainGroupBy(benchmark::State& state)
{
    Fixture& f = fixture();
    files::Connection& c = f.ctx->connection();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        c.exec(files::Store::Data, "BEGIN");
        // The table has no key, so without this each iteration would add its rows to those of the
        // one before. The delete and the commit are part of the measured time.
        c.exec(files::Store::Data, "DELETE FROM \"_plain\"");
        c.exec(files::Store::Data, "INSERT INTO \"_plain\" SELECT \"StockNo\", SUM(\"QUANTITY\") FROM \"Description\""
                                   " WHERE \"StockNo\" <> '' AND \"Date\" BETWEEN " +
                                       std::to_string(Start) + " AND " + std::to_string(End) +
                                       " GROUP BY \"StockNo\"");
        c.exec(files::Store::Data, "COMMIT");
        plainTimes().push_back(bench::msSince(start));
    }
}

void BM_BestSellerRun(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const rules::BestSellerResult r = rules::countBestSellers(*f.ctx, Start, End);
        runTimes().push_back(bench::msSince(start));
        // A run that found no items counts as failed: it could otherwise meet the goal by doing no
        // work.
        if (!r || r.items == 0) {
            state.SkipWithError("the run failed");
            break;
        }
    }
}
// In turns, so that a busy spell of the machine does not fall on one side alone.
BENCHMARK(BM_PlainGroupBy)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BestSellerRun)->Iterations(3)->Unit(benchmark::kMillisecond);
// The second turn brings each side to six times, 2 x 3 iterations.
BENCHMARK(BM_PlainGroupBy)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BestSellerRun)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runRegistered(argc, argv);
    if (plainTimes().empty() || runTimes().empty())
        return bench::verdict(); // a filtered run has nothing to compare
    // With six times a side, lowTenth takes index 6 / 10 = 0, which is the fastest run.
    const double plain = bench::lowTenth(plainTimes()), run = bench::lowTenth(runTimes());
    const double ratio = run / plain;
    std::printf("best sellers over 1,000,000 lines: %.0f ms, plain GROUP BY %.0f ms\n", run, plain);
    // The result can be ignored here, as a missed goal also sets the flag that verdict reads.
    bench::goal("best sellers against a plain GROUP BY", ratio, Limit);
    return bench::verdict();
}
