// The tagged credit-memo run over 100 and over 1,000 tagged credit memos of
// two pages each, printed into one PDF file and marked: the large batch may
// take at most 11 times the small one's time, measured in the same process,
// the two in turn, since each memo's page count and mark are its own work.
#include "bench/BenchWorld.h"
#include "bench/InvoiceBooks.h"
#include "data/Context.h"
#include "data/tagging/Tagging.h"
#include "platform/world/World.h"
#include "reports/framework/ReportProcedure.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int Largest = 1000;
constexpr int LinesPerMemo = 40; // two pages each
constexpr double Allowed = 11;

struct Fixture {
    QTemporaryDir dir;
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

// Credit memos 1 to n of customer C1, each with LinesPerMemo returned widgets.
void writeMemos(data::Context& ctx, int n)
{
    ctx.Access.Credit.open();
    ctx.Access.Crscription.open();
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "BEGIN");
    files::Statement cre =
        c.prepare(files::Store::Data,
                  "INSERT INTO \"Credit\" (\"RECORDNO\",\"CreditMemoNo\",\"CustomerNo\",\"Date\",\"CURRENCYRATE\","
                  "\"DISPLAYCURRENCYTYPE\",\"CURRENCYSYMBOL\",\"RETAIL\",\"TotalDue\")"
                  " VALUES (?,?,'C1',81000,1,'x,xxx.xx','$',?,?)");
    files::Statement crs = c.prepare(files::Store::Data,
                                     "INSERT INTO \"Crscription\" (\"RECORDNO\",\"CreditMemoNo\",\"ItemNo\",\"STOCKNO\","
                                     "\"DESCRIPTION\",\"QUANTITY\",\"PRICE\",\"AMOUNT\") VALUES (?,?,?,'WIDGET',"
                                     "'Returned widget',1,10,10)");
    for (int i = 1; i <= n; ++i) {
        cre.bindInt(1, i);
        cre.bindInt(2, i);
        cre.bindReal(3, 10.0 * LinesPerMemo);
        cre.bindReal(4, 10.0 * LinesPerMemo);
        cre.step();
        sqlite3_reset(cre.get());
        for (int item = 1; item <= LinesPerMemo; ++item) {
            crs.bindInt(1, (i - 1) * LinesPerMemo + item);
            crs.bindInt(2, i);
            crs.bindInt(3, item);
            crs.step();
            sqlite3_reset(crs.get());
        }
    }
    c.exec(files::Store::Data, "COMMIT");
}

Fixture& fixture()
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (f)
        return *f;
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(f->dir.path(), 81000);
    bench::startReports(*f->world, f->quiet);
    f->printer = std::make_unique<bench::FilePrinter>(f->dir.path() + "/printed.pdf");
    reports::setReportPrinters(f->printer.get());
    f->ctx = std::make_unique<data::Context>(*f->world);
    bench::writeInvoiceCompany(*f->ctx);
    writeMemos(*f->ctx, Largest);
    return *f;
}

void tagFirst(Fixture& f, int n)
{
    f.ctx->connection().exec(files::Store::Data, "UPDATE \"Credit\" SET \"Printed\" = ''");
    data::NEWTAG_(*f.ctx, 10);
    data::STREAMTAG_(*f.ctx);
    for (int i = 1; i <= n; ++i)
        data::SETTAG_(*f.ctx, 10, i);
    data::FLUSHTAG_(*f.ctx);
}

// Seconds of each run by the memos tagged.
bench::Sides runs;

void BM_TaggedCreditMemos(benchmark::State& state)
{
    Fixture& f = fixture();
    const int n = int(state.range(0));
    const double seconds = bench::secondsPerTaggedRun(state, QStringLiteral("Prn:CreditMemoTagged"), [&f](int k) { tagFirst(f, k); });
    if (seconds < 0)
        return;
    state.counters["s_per_run"] = seconds;
    state.counters["ms_per_memo"] = seconds / n * 1000;
    runs.add(n, seconds);
}
// In turns over three rounds, so that a busy spell of the machine does not
// fall on one size alone; the fastest run of each counts.
BENCHMARK(BM_TaggedCreditMemos)->Apply([](benchmark::internal::Benchmark* b) {
    bench::inRounds(b, 3, {100, Largest}, 1);
});

} // namespace

int main(int argc, char** argv)
{
    const int answer = bench::runDocumentBenchmarks(argc, argv, fixtureSlot());
    if (runs.has(100) && runs.has(Largest))
        std::printf("tagged credit memos: %.2f s for 100, %.2f s for %d\n", runs.low(100), runs.low(Largest), Largest);
    runs.goal("1,000 tagged credit memos beside 100", Largest, 100, Allowed);
    return answer ? answer : bench::verdict();
}
