#pragma once

// What the document benchmarks share: the report procedures on a world of the
// benchmark's own, and books of invoices as the invoice documents need them.

#include "bench/BenchMain.h"
#include "data/Context.h"
#include "data/Library.h"
#include "platform/report/Printing.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPrinter>
#include <QSet>
#include <QThread>

#include <ctime>
#include <functional>
#include <memory>

namespace bench {

// Waits for a window the runtime started to go, serving its events.
inline void waitFor(QPointer<QWidget> w)
{
    while (w) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Answers every message with its default button.
struct Quiet : errors::Presenter {
    unsigned present(const errors::Message& m) override { return m.defaultButton; }
};

inline void startReports(platform::World& world, errors::Presenter& quiet)
{
    runtime::Runtime& rt = runtime::Runtime::get();
    rt.errors().setPresenter(&quiet);
    REPORTS::INIT(&rt.errors(), nullptr);
    data::useDataContexts(world);
    reports::registerProcedures(rt);
}

inline void endReports()
{
    runtime::Runtime::get().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    runtime::Runtime::get().errors().setPresenter(nullptr);
    REPORTS::KILL();
}

// The company, its report settings and customer C1; the tables the invoice
// documents read stay open on the context.
inline void writeInvoiceCompany(data::Context& ctx)
{
    for (files::FileManager* m : {&ctx.Access.SetRep, &ctx.Access.SetUp, &ctx.Access.Customer, &ctx.Access.Invoice,
                                  &ctx.Access.Description, &ctx.Access.TagFile_})
        m->open();
    ctx.SER.RECORDNO = 1;
    ctx.SER.PageNoDisplay = 1;
    ctx.SER.PaperPrinter = "Office";
    ctx.SER.INVOICESTRING = "INVOICE";
    ctx.SER.SUBTOTALSTRING = "SubTotal:";
    ctx.SER.TOTALDUESTRING = "Total Due:";
    ctx.Access.SetRep.insert();
    ctx.SET.RECORDNO = 1;
    ctx.SET.COMPANYNAME = "Dunmere Trading";
    ctx.SET.DisplayTaxType = "United States (TAX)";
    ctx.SET.DISPLAYCURRENCYTYPE = "x,xxx.xx";
    ctx.SET.CURRENCYSYMBOL = "$";
    ctx.Access.SetUp.insert();
    ctx.CUS.CustomerNo = "C1";
    ctx.CUS.Company = "Acme Ltd";
    ctx.Access.Customer.insert();
}

// Invoices `from` to `to` of customer C1, each with `lines` lines of one widget at 10.00.
inline void writeInvoices(data::Context& ctx, int from, int to, int lines)
{
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "BEGIN");
    files::Statement inv =
        c.prepare(files::Store::Data,
                  "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Date\",\"CURRENCYRATE\","
                  "\"DISPLAYCURRENCYTYPE\",\"CURRENCYSYMBOL\",\"TotalDue\",\"AmountOwed\")"
                  " VALUES (?,?,'C1',81000,1,'x,xxx.xx','$',?,?)");
    files::Statement dec =
        c.prepare(files::Store::Data, "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"ItemNo\",\"StockNo\","
                                      "\"DESCRIPTION\",\"QUANTITY\",\"PRICE\",\"AMOUNT\") VALUES (?,?,?,'WIDGET',"
                                      "'Widget',1,10,10)");
    for (int i = from; i <= to; ++i) {
        inv.bindInt(1, i);
        inv.bindInt(2, i);
        inv.bindReal(3, 10.0 * lines);
        inv.bindReal(4, 10.0 * lines);
        inv.step();
        sqlite3_reset(inv.get());
        for (int item = 1; item <= lines; ++item) {
            dec.bindInt(1, (i - 1) * lines + item);
            dec.bindInt(2, i);
            dec.bindInt(3, item);
            dec.step();
            sqlite3_reset(dec.get());
        }
    }
    c.exec(files::Store::Data, "COMMIT");
}

// Every page into one PDF file.
class FilePrinter : public reportkit::Printers {
public:
    explicit FilePrinter(QString file) : file_(std::move(file)) {}
    QStringList names() const override { return {QStringLiteral("Office")}; }
    QString defaultName() const override { return QStringLiteral("Office"); }
    std::unique_ptr<QPrinter> open(const QString&) const override
    {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(file_);
        return p;
    }

private:
    QString file_;
};

// One run of the named report to the printer; false when it did not complete.
inline bool printRun(const QString& name)
{
    data::GLO().PrintPreview = 0;
    QWidget* w = runtime::Runtime::get().start(name);
    QPointer<reports::ReportProcedure> proc = w ? w->findChild<reports::ReportProcedure*>() : nullptr;
    if (!proc)
        return false;
    int response = -1;
    QObject::connect(proc, &reports::ReportProcedure::finished, [&response](int r) { response = r; });
    while (response < 0 && proc) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return response == 1;
}

// Seconds one run of the named report to the printer takes, over the
// state's iterations; negative when a run did not complete (the state says so).
inline double secondsPerRun(benchmark::State& state, const QString& name)
{
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!printRun(name)) {
            state.SkipWithError("the run did not complete");
            return -1;
        }
        seconds += t.nsecsElapsed() / 1e9;
    }
    return seconds / double(state.iterations());
}

// The run's seconds in the state's counters: the baseline's kept, a
// measured run's ratio to it printed as a goal (see bench::goal).
inline void compareToBaseline(benchmark::State& state, double seconds, bool isBaseline, double allowed,
                              const char* what)
{
    static double baseline = 0;
    state.counters["seconds"] = seconds;
    if (isBaseline) {
        baseline = seconds;
    } else if (baseline > 0) {
        const double ratio = seconds / baseline;
        state.counters["ratio_to_listing"] = ratio;
        goal(what, ratio, allowed);
    }
}

// Seconds a tagged run of the named report takes for state.range(0) documents:
// `tag(n)` tags the first n before each run, outside the measure; one run of
// five first warms fonts and printer. Negative when a run did not complete
// (the state says so). With cpuSeconds, also the processor time of the
// run's threads per run, which the machine's other work hardly moves.
inline double secondsPerTaggedRun(benchmark::State& state, const QString& name, const std::function<void(int)>& tag,
                                  double* cpuSeconds = nullptr)
{
    const auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    static QSet<QString> warmed;
    if (!warmed.contains(name)) {
        tag(5);
        if (!printRun(name)) {
            state.SkipWithError("the warm-up run did not complete");
            return -1;
        }
        warmed.insert(name);
    }
    const int n = int(state.range(0));
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tag(n);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const double cpuStart = cpuNow();
        if (!printRun(name)) {
            state.SkipWithError("the run did not complete");
            return -1;
        }
        cpu += cpuNow() - cpuStart;
        seconds += t.nsecsElapsed() / 1e9;
    }
    if (cpuSeconds)
        *cpuSeconds = cpu / double(state.iterations());
    return seconds / double(state.iterations());
}

// The main of a document benchmark: offscreen unless told otherwise, the
// benchmarks, then the reports taken down before the fixture's world goes.
template <class Fixture> int runDocumentBenchmarks(int argc, char** argv, std::unique_ptr<Fixture>& fixture)
{
    return runBenchmarks(argc, argv, [&fixture] {
        if (fixture) {
            reports::setReportPrinters(nullptr);
            endReports();
            fixture.reset();
        }
        return 0;
    });
}

} // namespace bench
