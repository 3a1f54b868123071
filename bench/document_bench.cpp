// One invoice of 10 lines printed to PDF among 1,000 and among 1,000,000
// Description lines (the document counts and reads its own lines, so the
// ratio stays near 1; at most 1.2), and the tagged-invoice PDF process over
// 500 invoices beside 500 single PDF prints of the same invoices, the two in
// turn over three rounds (at most 1.1).
#include "bench/BenchMain.h"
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
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <memory>
#include <vector>
#include <string>

namespace {

constexpr int LinesPerInvoice = 10;
constexpr int Tagged = 500;
constexpr double GrowthGoal = 1.2;
constexpr double ProcessGoal = 1.1;

struct Fixture {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("document-bench"))};
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    bench::Quiet quiet;
    int invoices = 0;
};

std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

// Invoices up to `upTo`, each with its ten lines.
void growTo(Fixture& f, int upTo)
{
    bench::writeInvoices(*f.ctx, f.invoices + 1, upTo, LinesPerInvoice);
    f.invoices = upTo;
}

Fixture& fixture()
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (f)
        return *f;
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(f->dir.path(), 81000);
    bench::startReports(*f->world, f->quiet);
    f->ctx = std::make_unique<data::Context>(*f->world);
    bench::writeInvoiceCompany(*f->ctx);
    return *f;
}

using bench::waitFor;

// One invoice to its PDF file, as the tagged process asks for each.
bool printPdf(int invoiceNo)
{
    platform::Parameters p;
    p.insert(QStringLiteral("InvoiceNo"), invoiceNo);
    p.insert(QStringLiteral("SendEmail"), 1);
    p.insert(QStringLiteral("ThreadNo"), 1);
    QWidget* w = runtime::Runtime::get().start(QStringLiteral("PRN:INVOICE"), p);
    QPointer<reports::ReportProcedure> proc = w ? w->findChild<reports::ReportProcedure*>() : nullptr;
    if (!proc)
        return false;
    int response = -1;
    QObject::connect(proc, &reports::ReportProcedure::finished, [&response](int r) { response = r; });
    waitFor(w);
    return response == 1;
}

// Milliseconds of one print by the lines in the books.
std::map<int, double> oneInvoice;

void BM_OneInvoiceToPdf(benchmark::State& state)
{
    Fixture& f = fixture();
    const int lines = int(state.range(0));
    growTo(f, lines / LinesPerInvoice);
    static const bool warm = printPdf(1);
    if (!warm) {
        state.SkipWithError("the warm-up print did not complete");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!printPdf(1)) {
            state.SkipWithError("the print did not complete");
            return;
        }
        times.push_back(bench::msSince(start));
    }
    oneInvoice[lines] = bench::lowTenth(times);
    state.counters["ms"] = oneInvoice[lines];
}
BENCHMARK(BM_OneInvoiceToPdf)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);

// Seconds of each run of 500 single prints (0) and of the tagged process over the same 500 (1).
bench::Sides processRuns;

void BM_TaggedPdfProcess(benchmark::State& state)
{
    Fixture& f = fixture();
    const bool process = state.range(0) == 1;
    for (auto _ : state) {
        double seconds = 0;
        const auto start = std::chrono::steady_clock::now();
        if (process) {
            state.PauseTiming();
            data::NEWTAG_(*f.ctx, 3);
            data::STREAMTAG_(*f.ctx);
            for (int i = 1; i <= Tagged; ++i)
                data::SETTAG_(*f.ctx, 3, i);
            data::FLUSHTAG_(*f.ctx);
            state.ResumeTiming();
            const auto began = std::chrono::steady_clock::now();
            waitFor(runtime::Runtime::get().start(QStringLiteral("Win:ProcessTaggedInvoice")));
            seconds += bench::msSince(began) / 1000;
        } else {
            for (int i = 1; i <= Tagged; ++i)
                if (!printPdf(i)) {
                    state.SkipWithError("a print did not complete");
                    return;
                }
            seconds += bench::msSince(start) / 1000;
        }
        processRuns.add(state.range(0), seconds);
        state.counters["s"] = seconds;
    }
}
// In turns over three rounds, so that a busy spell of the machine does not
// fall on one side alone, nor one fast spell decide a side.
BENCHMARK(BM_TaggedPdfProcess)->Apply([](benchmark::internal::Benchmark* b) {
    bench::inRounds(b, 3, {0, 1}, 1);
    b->Unit(benchmark::kSecond);
});

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] {
        if (fixtureSlot()) {
            bench::endReports();
            fixtureSlot().reset();
        }
        if (oneInvoice.count(1000) && oneInvoice.count(1000000)) {
            std::printf("one invoice to PDF: %.1f ms among 1,000 lines, %.1f ms among 1,000,000\n", oneInvoice[1000],
                        oneInvoice[1000000]);
            bench::goal("one invoice to PDF from 1,000 to 1,000,000 lines", oneInvoice[1000000] / oneInvoice[1000],
                        GrowthGoal);
        }
        if (processRuns.has(0) && processRuns.has(1))
            std::printf("%d invoices to PDF: %.1f s by the tagged process, %.1f s by single prints\n", Tagged,
                        processRuns.low(1), processRuns.low(0));
        processRuns.goal("the tagged-invoice PDF process against single prints", 1, 0, ProcessGoal);
        return 0;
    });
}
