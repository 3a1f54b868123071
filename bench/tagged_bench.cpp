// The tagged-invoice run over 50 and over 500 tagged invoices of two pages
// each, printed into a PDF file and marked: the time per invoice of the large
// batch as a ratio to the small one's, measured in the same process. Page
// counting and marking are per invoice, so the ratio should stay near 1.
#include "bench/BenchWorld.h"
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

// Answers every message with its default button.
struct Quiet : errors::Presenter {
    unsigned present(const errors::Message& m) override { return m.defaultButton; }
};

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    std::unique_ptr<FilePrinter> printer;
    Quiet quiet;
};

void fill(data::Context& ctx)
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
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "BEGIN");
    files::Statement inv =
        c.prepare(files::Store::Data,
                  "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Date\",\"CURRENCYRATE\","
                  "\"DISPLAYCURRENCYTYPE\",\"CURRENCYSYMBOL\",\"TotalDue\",\"AmountOwed\")"
                  " VALUES (?,?,'C1',81000,1,'x,xxx.xx','$',400,400)");
    files::Statement dec =
        c.prepare(files::Store::Data, "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"ItemNo\",\"StockNo\","
                                      "\"DESCRIPTION\",\"QUANTITY\",\"PRICE\",\"AMOUNT\") VALUES (?,?,?,'WIDGET',"
                                      "'Widget',1,10,10)");
    int line = 0;
    for (int i = 1; i <= Largest; ++i) {
        inv.bindInt(1, i);
        inv.bindInt(2, i);
        inv.step();
        sqlite3_reset(inv.get());
        for (int item = 1; item <= LinesPerInvoice; ++item) {
            dec.bindInt(1, ++line);
            dec.bindInt(2, i);
            dec.bindInt(3, item);
            dec.step();
            sqlite3_reset(dec.get());
        }
    }
    c.exec(files::Store::Data, "COMMIT");
}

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
    runtime::Runtime& rt = runtime::Runtime::get();
    rt.errors().setPresenter(&f->quiet);
    REPORTS::INIT(&rt.errors(), nullptr);
    data::useDataContexts(*f->world);
    reports::registerProcedures(rt);
    f->printer = std::make_unique<FilePrinter>(f->dir.path() + "/printed.pdf");
    reports::setReportPrinters(f->printer.get());
    f->ctx = std::make_unique<data::Context>(*f->world);
    fill(*f->ctx);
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

// One run to the printer; false when it did not complete.
bool printTagged()
{
    data::GLO().PrintPreview = 0;
    QWidget* w = runtime::Runtime::get().start(QStringLiteral("Prn:InvoiceTagged"));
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

double perInvoiceOf50 = 0;

void BM_TaggedInvoices(benchmark::State& state)
{
    Fixture& f = fixture();
    const int n = int(state.range(0));
    static const bool warm = [&f] {
        // Fonts, printer and first statements, outside every measurement.
        tagFirst(f, 5);
        return printTagged();
    }();
    if (!warm) {
        state.SkipWithError("the warm-up run did not complete");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tagFirst(f, n);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!printTagged()) {
            state.SkipWithError("the run did not complete");
            return;
        }
        seconds += t.nsecsElapsed() / 1e9;
    }
    const double perInvoice = seconds / double(state.iterations()) / n;
    state.counters["ms_per_invoice"] = perInvoice * 1000;
    if (n == 50)
        perInvoiceOf50 = perInvoice;
    else if (perInvoiceOf50 > 0) {
        const double ratio = perInvoice / perInvoiceOf50;
        state.counters["ratio_to_50"] = ratio;
        if (ratio > Allowed)
            state.SkipWithError("time per invoice grows with the batch");
    }
}
BENCHMARK(BM_TaggedInvoices)->Arg(50)->Arg(Largest)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (fixtureSlot()) {
        runtime::Runtime::get().closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        reports::setReportPrinters(nullptr);
        runtime::Runtime::get().errors().setPresenter(nullptr);
        REPORTS::KILL();
        fixtureSlot().reset();
    }
    return 0;
}
