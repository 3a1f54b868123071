// The tagged-invoice run over 50 and over 500 tagged invoices of two pages
// each, printed into a PDF file and marked: the time per invoice of the large
// batch as a ratio to the small one's, measured in the same process, the two
// in turn. Page
// counting and marking are per invoice, so the ratio should stay near 1.
#include "bench/BenchWorld.h"
#include "bench/InvoiceBooks.h"
#include "data/Context.h"
#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/report/Printing.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

constexpr int Largest = 500;
constexpr int LinesPerInvoice = 40; // two pages each
constexpr double Allowed = 1.3;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    std::unique_ptr<bench::FilePrinter> printer;
    bench::Quiet quiet;
};

// Made by the first run, gone before the application.
std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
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
    bench::writeInvoices(*f->ctx, 1, Largest, LinesPerInvoice);
    return *f;
}

// The first n invoices tagged and not yet printed.
void tagFirst(Fixture& f, int n)
{
    files::Connection& c = f.ctx->connection();
    c.exec(files::Store::Data, "UPDATE \"Invoice\" SET \"Printed\" = ''");
    data::NEWTAG_(*f.ctx, 3);
    data::STREAMTAG_(*f.ctx);
    for (int i = 1; i <= n; ++i)
        data::SETTAG_(*f.ctx, 3, i);
    data::FLUSHTAG_(*f.ctx);
}

// Seconds an invoice of each run, by the invoices tagged.
bench::Sides perInvoice;

void BM_TaggedInvoices(benchmark::State& state)
{
    Fixture& f = fixture();
    const int n = int(state.range(0));
    const double seconds = bench::secondsPerTaggedRun(state, QStringLiteral("Prn:InvoiceTagged"), [&f](int k) { tagFirst(f, k); });
    if (seconds < 0)
        return;
    state.counters["ms_per_invoice"] = seconds / n * 1000;
    perInvoice.add(n, seconds / n);
}
// In turns, so that a busy spell of the machine does not fall on one size alone.
BENCHMARK(BM_TaggedInvoices)
    ->Arg(50)
    ->Arg(Largest)
    ->Arg(50)
    ->Arg(Largest)
    ->Arg(50)
    ->Arg(Largest)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    const int answer = bench::runDocumentBenchmarks(argc, argv, fixtureSlot());
    if (perInvoice.has(50) && perInvoice.has(Largest))
        std::printf("tagged invoices: %.1f ms an invoice of 50, %.1f ms of %d\n", perInvoice.low(50) * 1000,
                    perInvoice.low(Largest) * 1000, Largest);
    perInvoice.goal("time an invoice of 500 tagged beside 50", Largest, 50, Allowed);
    return answer ? answer : bench::verdict();
}
