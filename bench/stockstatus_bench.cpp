// The on-hand report by stock number over 100,000 items with three serial
// numbers each in stock, beside the inventory listing of the same items
// before they had serial numbers, both printed into a PDF file in one
// process. Goal: at most twice the listing's time (one keyed range per item,
// never a scan of the serial numbers).
#include "bench/BenchWorld.h"
#include "bench/InvoiceBooks.h"
#include "data/Context.h"
#include "data/Globals.h"
#include "platform/report/Printing.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/ReportProcedure.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int Items = 100000;
constexpr int SerialsPerItem = 3;
constexpr double Allowed = 2.0;

struct Fixture {
    QTemporaryDir dir{bench::scratchFolder("stockstatus")};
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

void writeStock(data::Context& ctx)
{
    ctx.Access.Stock.open();
    ctx.Access.SerialNo.open();
    ctx.Access.SetRep.open();
    ctx.SER.RECORDNO = 1;
    ctx.SER.PageNoDisplay = 1;
    ctx.Access.SetRep.insert();
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "BEGIN");
    files::Statement sto = c.prepare(
        files::Store::Data, "INSERT INTO \"Stock\" (\"RECORDNO\",\"StockNo\",\"Description\",\"AmountInStock\","
                            "\"Cost\",\"Retail\") VALUES (?,?,?,3,2.5,4)");
    for (int i = 1; i <= Items; ++i) {
        const std::string no = "ST" + std::to_string(1000000 + i);
        sto.bindInt(1, i);
        sto.bindText(2, no);
        sto.bindText(3, "Item " + no);
        sto.step();
        sqlite3_reset(sto.get());
    }
    c.exec(files::Store::Data, "COMMIT");
}

// Three serial numbers in stock under every item.
void writeSerials(data::Context& ctx)
{
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "BEGIN");
    files::Statement sen =
        c.prepare(files::Store::Data,
                  "INSERT INTO \"SerialNo\" (\"RECORDNO\",\"STOCKNO\",\"SERIALNO\",\"Counter\") VALUES (?,?,?,1)");
    for (int i = 1; i <= Items; ++i) {
        const std::string no = "ST" + std::to_string(1000000 + i);
        for (int s = 1; s <= SerialsPerItem; ++s) {
            sen.bindInt(1, (i - 1) * SerialsPerItem + s);
            sen.bindText(2, no);
            sen.bindText(3, no + "-" + std::to_string(s));
            sen.step();
            sqlite3_reset(sen.get());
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
    writeStock(*f->ctx);
    return *f;
}

void run(benchmark::State& state, const char* name, bool isListing)
{
    Fixture& f = fixture();
    static bool serials = false;
    if (!isListing && !serials) {
        writeSerials(*f.ctx);
        serials = true;
    }
    const double seconds = bench::secondsPerRun(state, QString::fromLatin1(name));
    if (seconds < 0)
        return;
    bench::compareToBaseline(state, seconds, isListing, Allowed,
                             "the on-hand report with serials against the stock listing");
}

void BM_InventoryListing(benchmark::State& state)
{
    run(state, "Prn:InventoryList", true);
}
void BM_OnHandWithSerials(benchmark::State& state)
{
    run(state, "Prn:InventoryOnHandStockNo", false);
}
BENCHMARK(BM_InventoryListing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OnHandWithSerials)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runDocumentBenchmarks(argc, argv, fixtureSlot());
}
