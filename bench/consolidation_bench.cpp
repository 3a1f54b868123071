// The stock-number consolidation of 10 tagged items (100 sale lines each)
// written to PDF among 10,000 and among 1,000,000 invoice lines: the run
// walks each tag's lines through their key, so the larger books may cost at
// most twice the smaller.
#include "bench/BenchMain.h"
#include "bench/BenchWorld.h"
#include "bench/InvoiceBooks.h"
#include "data/Context.h"
#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/framework/ReportProcedure.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Measures whether printing the consolidation of a few tagged items slows down as the invoice
// books around them grow. One fixture serves both sizes: its books are extended in place from the
// small size to the large, while the tagged items' own lines stay the same. Each benchmark prints
// once untimed, then times repeated prints and leaves one figure in a global. When the benchmarks
// are done, the function main hands over releases the fixture, compares the two figures and gives
// the exit code.
constexpr int Small = 10000, Large = 1000000;
constexpr int Tagged = 10, LinesEach = 100;
constexpr int LinesPerInvoice = 10;
constexpr double Goal = 2.0;

// The lines field is the highest line number written so far, from which growTo goes on. The folder
// is declared first so that it outlives the printer and the world, whose files lie in it.
struct Fixture {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("consolidation-bench"))};
    std::unique_ptr<bench::FilePrinter> printer;
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    bench::Quiet quiet;
    int lines = 0;
};

std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

// Lines up to `upTo`, ten to an invoice: among the first 10,000 every tenth
// sells one of the tagged items T0 to T9, the rest sell 5,000 other items.
void growTo(Fixture& f, int upTo)
{
    files::Connection& c = f.ctx->connection();
    c.exec(files::Store::Data, "BEGIN");
    {
        files::Statement inv = c.prepare(
            files::Store::Data, "INSERT INTO \"Invoice\" (\"InvoiceNo\",\"CustomerNo\",\"Date\") VALUES (?,'C1',?)");
        files::Statement dec = c.prepare(
            files::Store::Data, "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"ItemNo\",\"StockNo\","
                                "\"CustomerNo\",\"Date\",\"DESCRIPTION\",\"QUANTITY\",\"PRICE\",\"COST\",\"AMOUNT\")"
                                " VALUES (?,?,?,?,'C1',?,'An item',1,10,4,10)");
        // Goes on after the last line written, so a repeated size inserts nothing. The size must
        // not fall between calls: f.lines would drop, and a later growth would insert the same
        // RECORDNO values again.
        for (int i = f.lines + 1; i <= upTo; ++i) {
            const int invoice = (i - 1) / LinesPerInvoice + 1;
            // Days run from 80000 to 80999, inside the range that the fixture answers for the
            // report.
            const int day = 80000 + invoice % 1000;
            if ((i - 1) % LinesPerInvoice == 0) {
                inv.bindInt(1, invoice);
                inv.bindInt(2, day);
                inv.step();
                sqlite3_reset(inv.get());
            }
            const bool tagged = i <= Small && i % (Small / (Tagged * LinesEach)) == 0;
            dec.bindInt(1, i);
            dec.bindInt(2, invoice);
            dec.bindInt(3, (i - 1) % LinesPerInvoice + 1);
            dec.bindText(4, tagged ? "T" + std::to_string(i / (Small / (Tagged * LinesEach)) % Tagged)
                                   : "S" + std::to_string(i % 5000));
            dec.bindInt(5, day);
            dec.step();
            sqlite3_reset(dec.get());
        }
    }
    c.exec(files::Store::Data, "COMMIT");
    // Lets SQLite refresh its planner statistics after the growth, with the limit keeping any
    // analysis of the large tables to a sample.
    c.exec(files::Store::Data, "PRAGMA analysis_limit = 400; PRAGMA optimize");
    f.lines = upTo;
}

Fixture& fixture()
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (f)
        return *f;
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(f->dir.path(), 81000);
    bench::startReports(*f->world, f->quiet);
    f->printer = std::make_unique<bench::FilePrinter>(f->dir.filePath(QStringLiteral("consolidation.pdf")));
    reports::setReportPrinters(f->printer.get());
    data::GLO().PrintPreview = 0;
    // The range is answered at once: the whole of the books' dates.
    runtime::Runtime::get().registerProcedure(
        "Win:AskforDay", [](platform::ThreadContext& ctx, const platform::Parameters&) -> QWidget* {
            // Stands in for the date window: it sets the range, reports the request as completed
            // and returns no widget, so the run does not wait for input.
            data::GLO().StartDate = 80000;
            data::GLO().EndDate = 81000;
            ctx.GlobalResponse = platform::RequestCompleted;
            return nullptr;
        });
    f->ctx = std::make_unique<data::Context>(*f->world);
    bench::writeInvoiceCompany(*f->ctx);
    f->ctx->Access.Stock.open();
    f->ctx->Access.TagFilePos_.open();
    return *f;
}

// The ten items tagged and their consolidation printed (into a PDF file), as
// the stock selection list starts it.
bool printConsolidation(Fixture& f)
{
    // The tags are set again before each print, so a run does not depend on what the one before
    // left of them. This small cost is part of the timed work.
    for (int t = 0; t < Tagged; ++t)
        data::SETTAGPOS_(*f.ctx, 5, "T" + std::to_string(t));
    return bench::printRun(QStringLiteral("Prn:InventoryConsolidationStockNo"));
}

// Milliseconds for each size; zero means that size was not measured, which main tests before it
// divides.
double amongSmall = 0, amongLarge = 0;

void BM_TenTaggedItems(benchmark::State& state)
{
    Fixture& f = fixture();
    const int lines = int(state.range(0));
    growTo(f, lines);
    // An untimed first print, so that one-time loading after the growth does not count against
    // either size.
    if (!printConsolidation(f)) {
        state.SkipWithError("the consolidation did not print");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!printConsolidation(f)) {
            state.SkipWithError("the consolidation did not print");
            return;
        }
        times.push_back(bench::msSince(start));
    }
    const double ms = bench::lowTenth(times);
    state.counters["ms"] = ms;
    (lines == Small ? amongSmall : amongLarge) = ms;
}
// The small size has to come first, because the books can grow but not shrink.
BENCHMARK(BM_TenTaggedItems)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] {
        if (fixtureSlot()) {
            // The printer belongs to the fixture, so the reports must let go of it before the slot
            // is reset.
            reports::setReportPrinters(nullptr);
            bench::endReports();
            fixtureSlot().reset();
        }
        if (amongSmall <= 0 || amongLarge <= 0)
            return 0; // a filtered run has nothing to compare
        // Exactly twice still meets the goal: 10 ms against 20 ms passes, 10 ms against 21 ms
        // makes the exit code 1.
        const bool met = amongLarge <= Goal * amongSmall;
        std::printf("Ten tagged items' consolidation of %d lines: %.1f ms among %d invoice lines, %.1f ms among %d: "
                    "ratio %.2f (goal at most %.1f) %s\n",
                    Tagged * LinesEach, amongSmall, Small, amongLarge, Large, amongLarge / amongSmall, Goal,
                    met ? "met" : "MISSED");
        return met ? 0 : 1;
    });
}
