// Tagged billing statements for 1,000 and for 10,000 customers with 20
// finance entries each, printed into a PDF file with their finance charges
// posted, each in one run; the large run's time as a ratio to the small
// one's, measured in the same process. Every customer is read by its own key
// range, so the ratio should stay near 10; the goal is at most 11.
#include "bench/BenchWorld.h"
#include "bench/InvoiceBooks.h"
#include "data/Context.h"
#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int Largest = 10000;
constexpr int EntriesPerCustomer = 20;
constexpr double Allowed = 11;
constexpr std::int32_t Today = 81000;

struct Fixture {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("statement-bench"))};
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    std::unique_ptr<bench::FilePrinter> printer;
    bench::Quiet quiet;
};

std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

// Customers C00001 on, each with an opening balance before the cycle and
// invoices and payments in it.
void writeLedgers(data::Context& ctx)
{
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "UPDATE \"SetUp\" SET \"FinanceCharge\" = 1.5");
    c.exec(files::Store::Data, "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                   std::to_string(Largest + 1) +
                                   ") INSERT INTO \"Customer\" (\"CustomerNo\", \"Company\", \"CurrencyRate\", "
                                   "\"CreditLimit\") SELECT printf('C%05d', i - 1), 'Customer ' || i, 1, 500 FROM n");
    c.exec(files::Store::Data,
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(Largest) +
               "), e(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM e WHERE k < " +
               std::to_string(EntriesPerCustomer - 1) +
               ") INSERT INTO \"Finance\" (\"RECORDNO\", \"CustomerNo\", \"Date\", \"DisplayPaymentTerms\", "
               "\"InvoiceNo\", \"InvoiceTotal\", \"AmountDue\") SELECT (i - 1) * " +
               std::to_string(EntriesPerCustomer) +
               " + k + 1, printf('C%05d', i), " + std::to_string(Today - 40) +
               " + k * 2, CASE WHEN k = 0 THEN 'INIBAL' WHEN k % 2 = 1 THEN 'Invoice' ELSE 'Check' END, "
               "CASE WHEN k % 2 = 1 THEN (i - 1) * 20 + k ELSE 0 END, CASE WHEN k % 2 = 1 THEN 40 ELSE 0 END, "
               "CASE WHEN k = 0 THEN 100 WHEN k % 2 = 1 THEN 40 ELSE 15 END FROM n, e");
}

Fixture& fixture()
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (f)
        return *f;
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(f->dir.path(), Today);
    bench::startReports(*f->world, f->quiet);
    f->printer = std::make_unique<bench::FilePrinter>(f->dir.path() + "/printed.pdf");
    reports::setReportPrinters(f->printer.get());
    // The operator's cycle, answered at once.
    runtime::Runtime::get().registerProcedure(
        QStringLiteral("Win:AskforDay"), [](platform::ThreadContext& ctx, const platform::Parameters&) {
            data::GLO().StartDate = Today - 30;
            data::GLO().EndDate = Today;
            ctx.GlobalResponse = platform::RequestCompleted;
            return static_cast<QWidget*>(nullptr);
        });
    f->ctx = std::make_unique<data::Context>(*f->world);
    bench::writeInvoiceCompany(*f->ctx);
    f->ctx->Access.Finance.open();
    f->ctx->Access.TagFilePos_.open();
    writeLedgers(*f->ctx);
    return *f;
}

// The first n customers tagged, no charge of an earlier run left.
void tagFirst(Fixture& f, int n)
{
    f.ctx->connection().exec(files::Store::Data, "DELETE FROM \"Finance\" WHERE \"DisplayPaymentTerms\" = 'FC'");
    data::NEWTAGPOS_(*f.ctx, 1);
    data::STREAMTAGPOS_(*f.ctx);
    char no[16];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(no, sizeof no, "C%05d", i);
        data::SETTAGPOS_(*f.ctx, 1, no);
    }
    data::FLUSHTAGPOS_(*f.ctx);
}

// Seconds and processor seconds of each run, by the customers tagged.
bench::Sides runs, cpus;

void BM_TaggedBillingStatements(benchmark::State& state)
{
    Fixture& f = fixture();
    const int n = int(state.range(0));
    double cpu = 0;
    const double seconds = bench::secondsPerTaggedRun(
        state, QStringLiteral("Prn:CustomerBilling"), [&f](int k) { tagFirst(f, k); }, &cpu);
    if (seconds < 0)
        return;
    state.counters["seconds"] = seconds;
    state.counters["cpu_seconds"] = cpu;
    runs.add(n, seconds);
    cpus.add(n, cpu);
}
// In turns over three rounds, so that a busy spell of the machine does not
// fall on one size alone; the fastest run of each counts.
BENCHMARK(BM_TaggedBillingStatements)->Apply([](benchmark::internal::Benchmark* b) {
    bench::inRounds(b, 3, {1000, Largest}, 1);
});

} // namespace

int main(int argc, char** argv)
{
    const int answer = bench::runDocumentBenchmarks(argc, argv, fixtureSlot());
    // On a busy machine the clock's ratio follows the load; the processor
    // time's shows what the work itself grows by.
    if (cpus.has(1000) && cpus.has(Largest))
        std::printf("processor time: %.1f s beside %.1f s, ratio %.2f\n", cpus.low(Largest), cpus.low(1000),
                    cpus.low(Largest) / cpus.low(1000));
    runs.goal("10,000 tagged statements beside 1,000", Largest, 1000, Allowed);
    return answer ? answer : bench::verdict();
}
