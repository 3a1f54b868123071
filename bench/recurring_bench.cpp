// The recurring-invoice run (work list and rebills) over 100 due recurring
// invoices among 1,000 and among 1,000,000 invoices. The run reads by the
// rebill key, so the other invoices should cost next to nothing.
#include "bench/BenchWorld.h"
#include "data/Context.h"
#include "data/seed/Seed.h"
#include "platform/picture/Date.h"
#include "platform/world/World.h"
#include "shared/rules/Recurring.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int Recurring = 100;
const std::int32_t Today = picture::date(2026, 12, 16);

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    int invoices = 0;
};

void fill(data::Context& ctx, int invoices)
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
    const int every = invoices / Recurring;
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
    c.exec(files::Store::Data, "COMMIT");
    c.exec(files::Store::Data, "ANALYZE");
}

// One world at a time in a process: a size's database is made when its first run comes.
Fixture& fixture(int invoices)
{
    static std::unique_ptr<Fixture> f;
    if (f && f->invoices == invoices)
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
    fill(*f->ctx, invoices);
    f->invoices = invoices;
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
    c.exec(files::Store::Data, "UPDATE \"Invoice\" SET \"ReBill\" = 1, \"DISPLAYREBILLCYCLE\" = 'Monthly' WHERE "
                               "\"InvoiceNo\" % " +
                                   std::to_string(f.invoices / Recurring) + " = 0");
    c.exec(files::Store::Data, "DELETE FROM \"TagFile_\"");
    c.exec(files::Store::Data, "UPDATE \"TotalInv\" SET \"TotalItems\" = " + n);
    c.exec(files::Store::Data, "COMMIT");
}

void BM_RecurringRun(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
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
    if (billed != Recurring)
        state.SkipWithError("not every due invoice was rebilled");
}
BENCHMARK(BM_RecurringRun)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
