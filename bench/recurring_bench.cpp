// The recurring-invoice run (work list and rebills) over 100 due recurring
// invoices among 1,000 and among 1,000,000 invoices: the run reads by the
// rebill key, so the other invoices should cost next to nothing. And the walk
// of the work list through 1,000 and through 10,000 recurring invoices among
// 100,000: ten times the range within twelve times the time.
#include "bench/BenchRun.h"
#include "data/Context.h"
#include "data/seed/Seed.h"
#include "platform/picture/Date.h"
#include "platform/world/World.h"
#include "data/rules/Recurring.h"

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

constexpr int Rebilled = 100;
constexpr double WalkGoal = 12.0;
const std::int32_t Today = picture::date(2026, 12, 16);

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    int invoices = 0;
    int recurring = 0;
};

void fill(data::Context& ctx, int invoices, int recurring)
{
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "BEGIN");
    files::Statement inv = c.prepare(
        files::Store::Data, "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"LName\","
                            "\"Date\",\"ReBill\",\"DISPLAYREBILLCYCLE\",\"RETAIL\",\"TotalDue\",\"AmountPaid\")"
                            " VALUES (?,?,'C1','Hale',?,?,?,100,108,108)");
    files::Statement fin =
        c.prepare(files::Store::Data, "INSERT INTO \"Finance\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Date\","
                                      "\"InvoiceTotal\",\"AmountDue\",\"AmountPaid\") VALUES (?,?,'C1',?,108,108,108)");
    files::Statement dec =
        c.prepare(files::Store::Data, "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"ItemNo\",\"StockNo\","
                                      "\"QUANTITY\",\"AMOUNT\",\"Date\") VALUES (?,?,?,'WIDGET',1,50,?)");
    const int every = invoices / recurring;
    int lineNo = 0;
    for (int i = 1; i <= invoices; ++i) {
        const bool recurring = i % every == 0;
        const std::int32_t date = recurring ? Today - 40 : Today - 1 - i % 700;
        inv.bindInt(1, i);
        inv.bindInt(2, i);
        inv.bindInt(3, date);
        inv.bindInt(4, recurring ? 1 : 0);
        inv.bindText(5, recurring ? "Monthly" : "None");
        inv.step();
        sqlite3_reset(inv.get());
        fin.bindInt(1, i);
        fin.bindInt(2, i);
        fin.bindInt(3, date);
        fin.step();
        sqlite3_reset(fin.get());
        for (int item = 1; item <= 2; ++item) {
            dec.bindInt(1, ++lineNo);
            dec.bindInt(2, i);
            dec.bindInt(3, item);
            dec.bindInt(4, date);
            dec.step();
            sqlite3_reset(dec.get());
        }
    }
    c.exec(files::Store::Data, "INSERT INTO \"Customer\" (\"RECORDNO\",\"CustomerNo\") VALUES (1,'C1')");
    c.exec(files::Store::Data, "INSERT INTO \"Stock\" (\"StockNo\",\"AmountInStock\") VALUES ('WIDGET',1000000)");
    // Written past the driver: its kept due days are filled as for older books.
    c.keepColumns(data::Invoice::table());
    c.exec(files::Store::Data, "COMMIT");
}

std::unique_ptr<Fixture>& current()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

// One world at a time in a process: a size's database is made when its first run comes.
Fixture& fixture(int invoices, int recurring)
{
    std::unique_ptr<Fixture>& f = current();
    if (f && f->invoices == invoices && f->recurring == recurring)
        return *f;
    f.reset();
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(f->dir.path(), Today);
    data::createAndSeed(*f->world);
    f->ctx = std::make_unique<data::Context>(*f->world);
    for (files::FileManager* m :
         {&f->ctx->Access.Invoice, &f->ctx->Access.Description, &f->ctx->Access.Finance, &f->ctx->Access.Customer,
          &f->ctx->Access.Stock, &f->ctx->Access.TotalInv, &f->ctx->Access.TagFile_})
        m->open();
    fill(*f->ctx, invoices, recurring);
    f->invoices = invoices;
    f->recurring = recurring;
    return *f;
}

// Puts the data back as it was before a run: the copies gone, the old ones recurring again.
void reset(Fixture& f)
{
    files::Connection& c = f.ctx->connection();
    const std::string n = std::to_string(f.invoices);
    c.exec(files::Store::Data, "BEGIN");
    c.exec(files::Store::Data, "DELETE FROM \"Invoice\" WHERE \"InvoiceNo\" > " + n);
    c.exec(files::Store::Data, "DELETE FROM \"Finance\" WHERE \"InvoiceNo\" > " + n);
    c.exec(files::Store::Data, "DELETE FROM \"Description\" WHERE \"InvoiceNo\" > " + n);
    c.exec(files::Store::Data, "UPDATE \"Invoice\" SET \"ReBill\" = 1, \"DISPLAYREBILLCYCLE\" = 'Monthly', "
                               "\"_rebillDue\" = " +
                                   std::to_string(rules::rebillDueDate("Monthly", Today - 40)) +
                                   " WHERE \"InvoiceNo\" % " + std::to_string(f.invoices / f.recurring) + " = 0");
    c.exec(files::Store::Data, "DELETE FROM \"TagFile_\"");
    c.exec(files::Store::Data, "UPDATE \"TotalInv\" SET \"TotalItems\" = " + n);
    c.exec(files::Store::Data, "COMMIT");
}

void BM_RecurringRun(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)), Rebilled);
    int billed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset(f);
        state.ResumeTiming();
        billed = 0;
        for (files::Int32 no : rules::dueInvoices(*f.ctx, Today))
            billed += rules::rebill(*f.ctx, no, Today).kind == rules::RebillResult::Rebilled;
    }
    state.counters["billed"] = billed;
    if (billed != Rebilled)
        state.SkipWithError("not every due invoice was rebilled");
}
BENCHMARK(BM_RecurringRun)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Milliseconds of the work list's walk by the number of recurring invoices.
std::map<int, std::vector<double>>& walks()
{
    static std::map<int, std::vector<double>> m;
    return m;
}

void BM_WorkListWalk(benchmark::State& state)
{
    const int recurring = int(state.range(0));
    Fixture& f = fixture(100000, recurring);
    std::size_t due = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        due = rules::dueInvoices(*f.ctx, Today).size();
        walks()[recurring].push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["due"] = double(due);
    if (due != std::size_t(recurring))
        state.SkipWithError("the walk missed due invoices");
}
// Four rounds: a round of ten walks takes well under a second.
BENCHMARK(BM_WorkListWalk)->Apply([](benchmark::internal::Benchmark* b) { bench::inRounds(b, 4, {1000, 10000}, 10); });

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runRegistered(argc, argv);
    // The open files close while the registry of opens and the application still exist.
    current().reset();
    const auto& w = walks();
    if (!w.count(1000) || !w.count(10000))
        return bench::verdict(); // a filtered run has nothing to compare
    const double small = bench::lowTenth(w.at(1000)), large = bench::lowTenth(w.at(10000));
    const double ratio = small > 0 ? large / small : 0;
    std::printf("work-list walk: %.3f ms through 1,000 recurring invoices, %.3f ms through 10,000\n", small, large);
    bench::goal("work-list walk from 1,000 to 10,000 recurring invoices", ratio, WalkGoal);
    return bench::verdict();
}
