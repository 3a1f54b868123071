// The on-hand report by stock number over 100,000 items with three serial
// numbers each in stock, beside the inventory listing of the same items in
// books without serial numbers, both printed into a PDF file in one process,
// the two in turn over three rounds (each on its books, as the program starts
// on them); the fastest run of each counts. Goal: at most twice the
// listing's time (one keyed range per item, never a scan of the serial
// numbers).
#include "bench/BenchWorld.h"
#include "bench/InvoiceBooks.h"
#include "data/Context.h"
#include "data/Globals.h"
#include "platform/report/Printing.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/ReportProcedure.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int Items = 100000;
constexpr int SerialsPerItem = 3;
constexpr double Allowed = 2.0;

// The books of one side, kept in their folder for the whole run; a world and
// a context stand on them while that side runs (one world at a time).
struct Books {
    QTemporaryDir dir{bench::scratchFolder("stockstatus")};
    bool filled = false;
};

struct Fixture {
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    std::unique_ptr<bench::FilePrinter> printer;
    bench::Quiet quiet;
    bool serials = false;
};

std::map<bool, Books>& books()
{
    static std::map<bool, Books> m;
    return m;
}

std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

void endFixture()
{
    if (!fixtureSlot())
        return;
    reports::setReportPrinters(nullptr);
    bench::endReports();
    fixtureSlot().reset();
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

// The books with serial numbers or without, made when first asked for.
Fixture& fixture(bool serials)
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (f && f->serials == serials)
        return *f;
    endFixture();
    Books& b = books()[serials];
    f = std::make_unique<Fixture>();
    f->serials = serials;
    f->world = bench::benchWorld(b.dir.path(), 81000);
    bench::startReports(*f->world, f->quiet);
    f->printer = std::make_unique<bench::FilePrinter>(b.dir.path() + "/printed.pdf");
    reports::setReportPrinters(f->printer.get());
    f->ctx = std::make_unique<data::Context>(*f->world);
    if (!b.filled) {
        writeStock(*f->ctx);
        if (serials)
            writeSerials(*f->ctx);
        b.filled = true;
    }
    return *f;
}

constexpr int Rounds = 3;

void BM_OnHandBesideListing(benchmark::State& state)
{
    const std::pair<bool, const char*> sides[] = {{false, "Prn:InventoryList"}, {true, "Prn:InventoryOnHandStockNo"}};
    std::vector<double> seconds[2];
    for (auto _ : state) {
        // Each first every other round, so that a busy spell of the machine
        // falls on both; its books' world is made before the clock starts.
        for (int round = 0; round < Rounds; ++round)
            for (int i = 0; i < 2; ++i) {
                const int side = round % 2 ? 1 - i : i;
                fixture(sides[side].first);
                QElapsedTimer t;
                t.start();
                if (!bench::printRun(QString::fromLatin1(sides[side].second))) {
                    state.SkipWithError("the run did not complete");
                    return;
                }
                seconds[side].push_back(double(t.nsecsElapsed()) / 1e9);
            }
    }
    const double listing = *std::min_element(seconds[0].begin(), seconds[0].end());
    const double onHand = *std::min_element(seconds[1].begin(), seconds[1].end());
    state.counters["listing_s"] = listing;
    state.counters["onhand_s"] = onHand;
    std::printf("the stock listing: %.1f s without serial numbers; the on-hand report: %.1f s with three an item\n",
                listing, onHand);
    bench::goal("the on-hand report with serials against the stock listing", onHand / listing, Allowed);
}
BENCHMARK(BM_OnHandBesideListing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] {
        endFixture();
        books().clear();
        return 0;
    });
}
