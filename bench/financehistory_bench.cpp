// One customer's finance history (50 records) written to PDF among 10,000
// and among 1,000,000 Finance records: the history reads its customer
// through the key, so the larger books may cost at most twice the smaller.
#include "bench/BenchRun.h"
#include "bench/InvoiceBooks.h"
#include "data/Context.h"
#include "data/Globals.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/framework/ReportProcedure.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int Small = 10000, Large = 1000000;
constexpr int Theirs = 50; // the customer's records, all among the first 10,000
constexpr double Goal = 2.0;

struct Fixture {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("financehistory-bench"))};
    std::unique_ptr<bench::FilePrinter> printer;
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    bench::Quiet quiet;
    int records = 0;
};

std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

// Finance records up to `upTo`: every 200th of the first 10,000 is C1's,
// the rest belong to 20,000 other customers.
void growTo(Fixture& f, int upTo)
{
    files::Connection& c = f.ctx->connection();
    c.exec(files::Store::Data, "BEGIN");
    {
        files::Statement fin = c.prepare(files::Store::Data,
                                         "INSERT INTO \"Finance\" (\"RECORDNO\",\"CustomerNo\",\"Date\",\"InvoiceNo\","
                                         "\"DisplayPaymentTerms\",\"AmountPaid\",\"AmountDue\") VALUES (?,?,?,?,'Cash',10,-10)");
        for (int i = f.records + 1; i <= upTo; ++i) {
            const bool theirs = i <= Small && i % (Small / Theirs) == 0;
            fin.bindInt(1, i);
            fin.bindText(2, theirs ? std::string("C1") : "C" + std::to_string(2 + i % 20000));
            fin.bindInt(3, 80000 + i % 1000);
            fin.bindInt(4, i);
            fin.step();
            sqlite3_reset(fin.get());
        }
    }
    c.exec(files::Store::Data, "COMMIT");
    c.exec(files::Store::Data, "PRAGMA analysis_limit = 400; PRAGMA optimize");
    f.records = upTo;
}

Fixture& fixture()
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (f)
        return *f;
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(f->dir.path(), 81000);
    bench::startReports(*f->world, f->quiet);
    f->printer = std::make_unique<bench::FilePrinter>(f->dir.filePath(QStringLiteral("history.pdf")));
    reports::setReportPrinters(f->printer.get());
    data::GLO().PrintPreview = 0;
    // The range is answered at once: the whole of the books' dates.
    runtime::Runtime::get().registerProcedure(
        "Win:AskforDay", [](platform::ThreadContext& ctx, const platform::Parameters&) -> QWidget* {
            data::GLO().StartDate = 80000;
            data::GLO().EndDate = 81000;
            ctx.GlobalResponse = platform::RequestCompleted;
            return nullptr;
        });
    f->ctx = std::make_unique<data::Context>(*f->world);
    bench::writeInvoiceCompany(*f->ctx);
    f->ctx->Access.Finance.open();
    return *f;
}

// The history of C1 printed (into a PDF file), as the finance-history list starts it.
bool printHistory()
{
    data::GLO().CustomerNo = "C1";
    return bench::printRun(QStringLiteral("Prn:CustomerFinanceHistory"));
}

double amongSmall = 0, amongLarge = 0;

void BM_OneCustomersHistory(benchmark::State& state)
{
    Fixture& f = fixture();
    const int records = int(state.range(0));
    growTo(f, records);
    if (!printHistory()) {
        state.SkipWithError("the history did not print");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!printHistory()) {
            state.SkipWithError("the history did not print");
            return;
        }
        times.push_back(bench::msSince(start));
    }
    const double ms = bench::lowTenth(times);
    state.counters["ms"] = ms;
    (records == Small ? amongSmall : amongLarge) = ms;
}
BENCHMARK(BM_OneCustomersHistory)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::runRegistered(argc, argv);
    if (fixtureSlot()) {
        reports::setReportPrinters(nullptr);
        bench::endReports();
        fixtureSlot().reset();
    }
    if (amongSmall <= 0 || amongLarge <= 0)
        return bench::verdict(); // a filtered run has nothing to compare
    std::printf("One customer's history of %d records: %.1f ms among %d Finance records, %.1f ms among %d\n", Theirs,
                amongSmall, Small, amongLarge, Large);
    bench::goal("one customer's history from 10,000 to 1,000,000 Finance records", amongLarge / amongSmall, Goal);
    return bench::verdict();
}
