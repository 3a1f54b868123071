// The bulk change of stock items, every item raised by 10 %, over 1,000 and
// over 100,000 items in one run each. The run walks the items page by page
// in one posting, so an item should cost the same among many as among few:
// the run ends with the ratio of the time per item and fails above 1.5.
#include "bench/BenchRun.h"
#include "data/Context.h"
#include "data/seed/Seed.h"
#include "platform/world/World.h"
#include "data/rules/StockTools.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr double Limit = 1.5;

struct Fixture {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("stockchange_bench"))};
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    int items = 0;
};

void fill(data::Context& ctx, int items)
{
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "BEGIN");
    files::Statement st = c.prepare(files::Store::Data,
                                    "INSERT INTO \"Stock\" (\"RECORDNO\",\"StockNo\",\"Catagory\",\"Cost\",\"Retail\","
                                    "\"Retail2\") VALUES (?,?,'Tools',10,20,30)");
    for (int i = 1; i <= items; ++i) {
        st.bindInt(1, i);
        const std::string no = "S" + std::to_string(1000000 + i);
        st.bindText(2, no);
        st.step();
        sqlite3_reset(st.get());
    }
    c.exec(files::Store::Data, "COMMIT");
}

std::unique_ptr<Fixture>& current()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

Fixture& fixture(int items)
{
    std::unique_ptr<Fixture>& f = current();
    if (f && f->items == items)
        return *f;
    f.reset();
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(f->dir.path(), 81000);
    data::createAndSeed(*f->world);
    {
        data::Context maker(*f->world);
        fill(maker, items);
    }
    f->ctx = std::make_unique<data::Context>(*f->world);
    f->ctx->Access.Stock.open();
    f->items = items;
    return *f;
}

// Milliseconds per item of each run, by the number of items.
std::map<int, std::vector<double>>& times()
{
    static std::map<int, std::vector<double>> m;
    return m;
}

void BM_RaiseAllPrices(benchmark::State& state)
{
    const int items = int(state.range(0));
    Fixture& f = fixture(items);
    rules::StockChange c;
    c.selection = rules::StockSelection::All;
    c.change = rules::PriceChange::IncreasePercent;
    c.values.fill(10);
    std::vector<double>& taken = times()[items];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const rules::StockChangeResult r = rules::changeStock(*f.ctx, c, "");
        taken.push_back(bench::msSince(start) / items);
        if (!r || r.changed != std::size_t(items)) {
            state.SkipWithError("the change failed");
            break;
        }
    }
    state.counters["items"] = items;
    state.counters["us_per_item"] = bench::lowTenth(taken) * 1000;
}
// Rounds of each size in turn, so that a busy spell of the machine does not fall on one size alone.
BENCHMARK(BM_RaiseAllPrices)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runRegistered(argc, argv);
    current().reset();
    const auto& t = times();
    if (!t.count(1000) || !t.count(100000) || t.at(1000).empty() || t.at(100000).empty())
        return bench::verdict(); // a filtered run has nothing to compare
    const double small = bench::lowTenth(t.at(1000)), large = bench::lowTenth(t.at(100000));
    const double ratio = large / small;
    std::printf("bulk change: %.2f us an item among 1,000, %.2f us among 100,000\n", small * 1000, large * 1000);
    bench::goal("bulk price change an item, from 1,000 to 100,000 items", ratio, Limit);
    return bench::verdict();
}
