// Deleting an invoice of 10 lines, its stock given back, from books of 100
// invoices and 1,000 lines and of 100,000 invoices and 1,000,000 lines. The
// delete reads the invoice's own key ranges and moves the counts by one, so
// the large books should cost at most half as much again: the run ends with
// the ratio and fails when it is above 1.5.
#include "bench/BenchWorld.h"
#include "data/Context.h"
#include "data/seed/Seed.h"
#include "platform/world/World.h"
#include "shared/rules/InvoiceRemoval.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// Ten lines an invoice: the invoice file grows with the lines.
int invoicesFor(int lines) { return lines / 10; }
constexpr int TargetLines = 10;
constexpr files::Int32 Target = 1;
constexpr double Limit = 1.5;

struct Fixture {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("removal_bench"))};
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    int lines = 0;
};

// The invoice to delete: its record, its lines (numbered after all others) and its charge.
void addTarget(data::Context& ctx, int lines)
{
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "BEGIN");
    c.exec(files::Store::Data,
           "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"LName\",\"Date\",\"RETAIL\","
           "\"TotalDue\",\"AmountOwed\") VALUES (1,1,'C1','Hale',80000,100,100,100)");
    files::Statement dec =
        c.prepare(files::Store::Data, "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"ItemNo\",\"StockNo\","
                                      "\"QUANTITY\",\"AMOUNT\",\"Date\") VALUES (?,1,?,'WIDGET',1,10,80000)");
    for (int item = 1; item <= TargetLines; ++item) {
        dec.bindInt(1, lines - TargetLines + item);
        dec.bindInt(2, item);
        dec.step();
        sqlite3_reset(dec.get());
    }
    c.exec(files::Store::Data, "INSERT INTO \"Finance\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Date\","
                               "\"InvoiceTotal\",\"AmountDue\",\"CheckInvoice\") VALUES (1,1,'C1',80000,100,100,1)");
    c.exec(files::Store::Data, "COMMIT");
}

// The other invoices share the other lines; one transaction, prepared inserts.
void fill(data::Context& ctx, int lines)
{
    const int invoices = invoicesFor(lines);
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "BEGIN");
    files::Statement inv = c.prepare(
        files::Store::Data, "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Date\",\"RETAIL\","
                            "\"TotalDue\") VALUES (?,?,'C2',80000,50,50)");
    for (int i = 2; i <= invoices; ++i) {
        inv.bindInt(1, i);
        inv.bindInt(2, i);
        inv.step();
        sqlite3_reset(inv.get());
    }
    files::Statement dec =
        c.prepare(files::Store::Data,
                  "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"ItemNo\",\"QUANTITY\",\"AMOUNT\")"
                  " VALUES (?,?,?,1,5)");
    for (int n = 1; n <= lines - TargetLines; ++n) {
        dec.bindInt(1, n);
        dec.bindInt(2, 2 + (n - 1) % (invoices - 1));
        dec.bindInt(3, 1 + (n - 1) / (invoices - 1));
        dec.step();
        sqlite3_reset(dec.get());
    }
    c.exec(files::Store::Data,
           "INSERT INTO \"Customer\" (\"RECORDNO\",\"CustomerNo\",\"Balance\") VALUES (1,'C1',100)");
    c.exec(files::Store::Data, "INSERT INTO \"Stock\" (\"StockNo\",\"AmountInStock\") VALUES ('WIDGET',1000000)");
    c.exec(files::Store::Data, "COMMIT");
    addTarget(ctx, lines);
}

// Open as the invoice list holds them.
void openFiles(data::Context& ctx)
{
    for (files::FileManager* m :
         {&ctx.Access.Invoice, &ctx.Access.Description, &ctx.Access.Finance, &ctx.Access.Customer, &ctx.Access.Stock,
          &ctx.Access.TotalInv, &ctx.Access.Credit, &ctx.Access.Crscription, &ctx.Access.SerialNo})
        m->open();
}

// One world at a time in a process: a size's database is made when its first run comes.
std::unique_ptr<Fixture>& current()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

Fixture& fixture(int lines)
{
    std::unique_ptr<Fixture>& f = current();
    if (f && f->lines == lines)
        return *f;
    f.reset();
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(f->dir.path(), 81000);
    data::createAndSeed(*f->world);
    {
        data::Context maker(*f->world);
        openFiles(maker);
        fill(maker, lines);
    }
    // The list's context opens a database made earlier, as a program that starts does.
    f->ctx = std::make_unique<data::Context>(*f->world);
    openFiles(*f->ctx);
    f->lines = lines;
    return *f;
}

// The milliseconds of each delete by the size of the Description file, over
// every round of that size.
std::map<int, std::vector<double>>& times()
{
    static std::map<int, std::vector<double>> m;
    return m;
}

void BM_DeleteInvoice(benchmark::State& state)
{
    const int lines = int(state.range(0));
    Fixture& f = fixture(lines);
    // One delete before timing, so both sizes start with warm pages.
    if (!rules::InvoiceRemoval(*f.ctx).remove(Target, true)) {
        state.SkipWithError("the delete failed");
        return;
    }
    addTarget(*f.ctx, lines);
    std::vector<double>& taken = times()[lines];
    const std::size_t first = taken.size();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = bool(rules::InvoiceRemoval(*f.ctx).remove(Target, true));
        taken.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("the delete failed");
            break;
        }
        addTarget(*f.ctx, lines);
        state.ResumeTiming();
    }
    if (taken.size() > first)
        state.counters["low_tenth_ms"] = bench::lowTenth({taken.begin() + std::ptrdiff_t(first), taken.end()});
    state.counters["lines"] = lines;
}
// Two rounds of each size in turn, so that a busy spell of the machine does not fall on one size alone.
BENCHMARK(BM_DeleteInvoice)
    ->Arg(1000)
    ->Arg(1000000)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed while the application still exists.
    current().reset();
    const auto& t = times();
    if (!t.count(1000) || !t.count(1000000) || t.at(1000).empty() || t.at(1000000).empty())
        return 0; // a filtered run has nothing to compare
    const double small = bench::lowTenth(t.at(1000)), large = bench::lowTenth(t.at(1000000));
    const double ratio = large / small;
    std::printf("10-line delete: %.3f ms among 1,000 lines, %.3f ms among 1,000,000: ratio %.2f (at most %.1f)\n",
                small, large, ratio, Limit);
    return ratio <= Limit ? 0 : 1;
}
