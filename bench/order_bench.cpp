// A listing's whole walk over 100,000 invoices in an order no key gives (two
// unkeyed fields, sorted once by the database and read in pages), against the
// same walk in a key's order, the two in turn. The sorted walk may cost at
// most twice the keyed one.
#include "bench/BenchRun.h"
#include "data/dictionary/Documents.h"
#include "platform/files/View.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Invoices = 100000;
constexpr double Goal = 2.0;

struct Fixture {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("order_bench"))};
    std::unique_ptr<files::Connection> conn;
};

Fixture& fixture()
{
    static std::unique_ptr<Fixture> f;
    if (f)
        return *f;
    f = std::make_unique<Fixture>();
    f->conn = bench::connectionIn(f->dir.path());
    files::Connection& c = *f->conn;
    c.ensureTable(data::Invoice::table());
    c.exec(files::Store::Data, "BEGIN");
    {
        files::Statement inv = c.prepare(files::Store::Data,
                                         "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\","
                                         "\"PAYMENTTERMS\",\"SHIPPINGMETHOD\",\"Date\",\"TotalDue\") "
                                         "VALUES (?,?,?,?,?,?,100)");
        for (int i = 1; i <= Invoices; ++i) {
            inv.bindInt(1, i);
            inv.bindInt(2, i);
            inv.bindText(3, "C" + std::to_string(1 + i % 10000));
            inv.bindText(4, "Net " + std::to_string(i % 7 * 15));
            inv.bindText(5, "Carrier " + std::to_string(i * 7919 % 101));
            inv.bindInt(6, 80000 + i % 700);
            inv.step();
            sqlite3_reset(inv.get());
        }
    }
    c.exec(files::Store::Data, "COMMIT");
    // As the product leaves the books after bulk work.
    c.exec(files::Store::Data, "PRAGMA analysis_limit = 400; PRAGMA optimize");
    return *f;
}

// Every invoice read through the view, record by record, as the listing run
// reads it; milliseconds, or -1 when a record was missed.
double walk(Fixture& f, bool sorted)
{
    const auto start = std::chrono::steady_clock::now();
    const files::TableDesc& t = data::Invoice::table();
    files::View v(*f.conn, t, sorted ? nullptr : &data::Invoice::InvoiceNo_Key.get());
    if (sorted)
        v.setOrder({{-1, t.field("PAYMENTTERMS")->index, false}, {-1, t.field("SHIPPINGMETHOD")->index, false}});
    v.toStart();
    data::Invoice inv;
    int n = 0;
    while (v.next(inv) == files::Status::Ok)
        ++n;
    benchmark::DoNotOptimize(inv.InvoiceNo);
    return n == Invoices ? bench::msSince(start) : -1;
}

std::vector<double> byOrder, byKey;

void orderedWalk(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const double a = walk(f, true);
        const double b = walk(f, false);
        if (a < 0 || b < 0) {
            state.SkipWithError("a walk missed invoices");
            break;
        }
        byOrder.push_back(a);
        byKey.push_back(b);
    }
    state.counters["ordered_ms"] = bench::lowTenth(byOrder);
    state.counters["keyed_ms"] = bench::lowTenth(byKey);
}

} // namespace

// Twenty pairs, so that the fastest tenth is two walks of each side, not one.
BENCHMARK(orderedWalk)->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runRegistered(argc, argv);
    if (byOrder.empty() || byKey.empty())
        return bench::verdict(); // a filtered run has nothing to compare
    const double a = bench::lowTenth(byOrder), b = bench::lowTenth(byKey);
    std::printf("100,000 invoices walked: %.1f ms by two unkeyed fields, %.1f ms by the invoice-number key\n", a, b);
    bench::goal("a walk by two unkeyed fields against the key's order", a / b, Goal);
    return bench::verdict();
}
