// The annual tax consolidation by state over 100,000 invoices of five lines,
// one in ten with a credit memo, beside a plain listing of the same invoices,
// both printed into a PDF file in one process. Goal: at most three times the
// listing's time.
#include "bench/BenchWorld.h"
#include "bench/InvoiceBooks.h"
#include "data/Context.h"
#include "data/Globals.h"
#include "platform/picture/Date.h"
#include "platform/report/Printing.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/ColumnListing.h"
#include "reports/framework/ReportProcedure.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

// Sets the size of the other tables too: 100,000 invoices bring 500,000 Description records and,
// at one memo to ten invoices, 10,000 Credit records.
constexpr int Invoices = 100000;
// The totals in writeBooks are literals worked out for five lines, so a change here needs a new
// Tax and TotalDue there.
constexpr int LinesPerInvoice = 5;
constexpr double Allowed = 3.0;

// The plain listing: one line per invoice in number order.
reports::ListingLayout plainLayout()
{
    return {.title = "Invoices",
            .columns = {{"Invoice #", "INV:InvoiceNo", "@n8", 0, 900},
                        {"Customer", "INV:CustomerNo", "@s10", 1000, 1000},
                        {"Date", "INV:Date", "@d2", 2100, 1000},
                        {"Tax", "INV:Tax", "@n10.2", 3200, 1000, Qt::AlignRight}}};
}

// Built on the first call and kept until the process ends. The procedure name has to match the one
// BM_PlainListing runs.
const std::vector<reports::ListingDefinition>& plainFamily()
{
    static const std::vector<reports::ListingDefinition> family = {{{.procedure = "Prn:BenchInvoiceListing",
                                                                     .progressTitle = "Printing Invoices",
                                                                     .files = {"Invoice", "SetRep", "SetUp"},
                                                                     .primary = &data::Invoice::table(),
                                                                     .order = &data::Invoice::InvoiceNo_Key.get(),
                                                                     .primaryName = "Invoice",
                                                                     .queryFilter = false},
                                                                    plainLayout}};
    return family;
}

struct Fixture {
    // Declared first and so destroyed last: the context goes before the world it was made on, and
    // the folder is removed only after the world that was given its path.
    QTemporaryDir dir{bench::scratchFolder("taxreport")};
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

// Fifty customers in ten states; invoices over 2004, five lines each, a
// taxed and an untaxed one among them; every tenth with a credit memo.
void writeBooks(data::Context& ctx)
{
    bench::writeInvoiceCompany(ctx);
    ctx.Access.Credit.open();
    files::Connection& c = ctx.connection();
    // One transaction spans about 610,000 inserts; left to itself SQLite would commit each of them
    // separately.
    c.exec(files::Store::Data, "BEGIN");
    files::Statement cus = c.prepare(files::Store::Data,
                                     "INSERT INTO \"Customer\" (\"RECORDNO\",\"CustomerNo\",\"State\") VALUES (?,?,?)");
    // The remainder by ten puts five customers in each of the states S0 to S9: K7, K17, K27, K37
    // and K47 share S7.
    for (int i = 1; i <= 50; ++i) {
        cus.bindInt(1, 100 + i);
        const std::string no = "K" + std::to_string(i), state = "S" + std::to_string(i % 10);
        cus.bindText(2, no);
        cus.bindText(3, state);
        cus.step();
        sqlite3_reset(cus.get());
    }
    // The fixed sums agree with the Description lines: five amounts of 10 and four taxes of 1 make
    // a Tax of 4 and a TotalDue of 54.
    files::Statement inv = c.prepare(
        files::Store::Data,
        "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Date\",\"Year\",\"Month\",\"Tax\","
        "\"TotalDue\") VALUES (?,?,?,?,2004,?,4,54)");
    files::Statement dec =
        c.prepare(files::Store::Data, "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"ItemNo\",\"AMOUNT\","
                                      "\"TAX\") VALUES (?,?,?,10,?)");
    files::Statement cre =
        c.prepare(files::Store::Data, "INSERT INTO \"Credit\" (\"RECORDNO\",\"CreditMemoNo\",\"INVOICENO\",\"TAX\")"
                                      " VALUES (?,?,?,0.8)");
    for (int i = 1; i <= Invoices; ++i) {
        // Months run from 1 to 12 and days from 1 to 28, so each date exists in its month: invoice
        // 25 falls on 26 February.
        const int month = 1 + i % 12;
        inv.bindInt(1, i);
        inv.bindInt(2, i);
        // Each customer gets 2,000 invoices. The invoices with a credit memo, 10, 20, 30 and so
        // on, go to K11, K21, K31, K41 or K1, all in state S1.
        const std::string customer = "K" + std::to_string(1 + i % 50);
        inv.bindText(3, customer);
        inv.bindInt(4, picture::date(2004, month, 1 + i % 28));
        inv.bindInt(5, month);
        inv.step();
        sqlite3_reset(inv.get());
        for (int item = 1; item <= LinesPerInvoice; ++item) {
            // Keeps record numbers unique across invoices: item 2 of invoice 3 gets (3 - 1) * 5 +
            // 2 = 12.
            dec.bindInt(1, (i - 1) * LinesPerInvoice + item);
            dec.bindInt(2, i);
            dec.bindInt(3, item);
            dec.bindReal(4, item == 1 ? 0 : 1);
            dec.step();
            sqlite3_reset(dec.get());
        }
        if (i % 10 == 0) {
            cre.bindInt(1, i);
            cre.bindInt(2, i);
            cre.bindInt(3, i);
            cre.step();
            sqlite3_reset(cre.get());
        }
    }
    c.exec(files::Store::Data, "COMMIT");
}

// Builds the books at the first call and afterwards returns the same ones. run() calls it before
// it starts measuring, so the filling is in neither side's seconds.
Fixture& fixture()
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (f)
        return *f;
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(f->dir.path(), 81000);
    bench::startReports(*f->world, f->quiet);
    runtime::Runtime& rt = runtime::Runtime::get();
    reports::registerListings(rt, plainFamily());
    // The year 2004, as the operator enters it.
    rt.registerProcedure("Win:AskforDay", [](platform::ThreadContext& ctx, const platform::Parameters&) {
        // The range covers each date writeBooks produces, so the tax report has the same 100,000
        // invoices to read as the listing.
        data::GLO().StartDate = picture::date(2004, 1, 1);
        data::GLO().EndDate = picture::date(2004, 12, 31);
        ctx.GlobalResponse = platform::RequestCompleted;
        return static_cast<QWidget*>(nullptr);
    });
    f->printer = std::make_unique<bench::FilePrinter>(f->dir.path() + "/printed.pdf");
    reports::setReportPrinters(f->printer.get());
    f->ctx = std::make_unique<data::Context>(*f->world);
    writeBooks(*f->ctx);
    return *f;
}

// Seconds of each run of the listing (0) and of the tax report (1).
bench::Sides runs;

void run(benchmark::State& state, const char* name, bool isListing)
{
    fixture();
    data::GLO().QBEFilter = "";
    const double seconds = bench::secondsPerRun(state, QString::fromLatin1(name));
    // A negative time stands for a run without a result and leaves no sample behind.
    if (seconds < 0)
        return;
    state.counters["seconds"] = seconds;
    runs.add(isListing ? 0 : 1, seconds);
}

void BM_PlainListing(benchmark::State& state)
{
    run(state, "Prn:BenchInvoiceListing", true);
}
void BM_AnnualByState(benchmark::State& state)
{
    run(state, "Prn:TaxAnnualState", false);
}
// In turns, so that a busy spell of the machine does not fall on one side alone.
BENCHMARK(BM_PlainListing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// With one iteration per registration, each side ends up with two samples.
BENCHMARK(BM_AnnualByState)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainListing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnnualByState)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const int answer = bench::runDocumentBenchmarks(argc, argv, fixtureSlot());
    if (runs.has(0) && runs.has(1))
        std::printf("100,000 invoices: %.2f s by state for the year, %.2f s listed\n", runs.low(1), runs.low(0));
    // Sets side 1 against side 0: 6 s for the tax report beside 2.5 s for the listing would be 2.4
    // and meet the goal.
    runs.goal("the annual tax consolidation by state against a plain listing", 1, 0, Allowed);
    // A failing run's own exit code wins; the goals decide only after a zero.
    return answer ? answer : bench::verdict();
}
