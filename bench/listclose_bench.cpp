// Closing the invoice list (its window, its context and its connection) with
// 1,000 customers in the books, then with 1,000,000, in one run. A frame's
// own context stays open meanwhile, as the program's does, so no close is the
// run's last: closing must cost the same at both sizes, within 1.2 times.
#include "bench/BenchMain.h"
#include "bench/BenchWorld.h"
#include "bench/InvoiceBooks.h"
#include "bench/TablesBench.h"
#include "data/Context.h"
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "platform/access/Session.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "shared/Procedures.h"
#include "tables/Procedures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Small = 1000, Large = 1000000;
constexpr int Invoices = 1000;
constexpr double Goal = 1.2;

struct Fixture {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("listclose-bench"))};
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> frame; // the program's own context, open throughout
    bench::Quiet quiet;
    int customers = 0;
};

std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

// Written through a connection of its own, closed after: the frame's keeps
// only the pages the program would have read, not the books' whole writing.
void growTo(Fixture& f, int upTo)
{
    std::unique_ptr<files::Connection> own = bench::connectionIn(QFileInfo(f.world->dataPath(QStringLiteral("Corvanta.rkd"))).path());
    files::Connection& c = *own;
    c.exec(files::Store::Data, "BEGIN");
    {
        files::Statement cus = c.prepare(files::Store::Data,
                                         "INSERT INTO \"Customer\" (\"RECORDNO\",\"CustomerNo\",\"LName\",\"FName\","
                                         "\"Company\",\"ZipCode\",\"PhoneNo\") VALUES (?,?,?,'Ann','Hale Ltd',?,?)");
        for (int i = f.customers + 1; i <= upTo; ++i) {
            cus.bindInt(1, i);
            cus.bindText(2, "C" + std::to_string(i));
            cus.bindText(3, "Hale" + std::to_string(i));
            cus.bindText(4, std::to_string(10000 + i % 90000));
            cus.bindText(5, "555-" + std::to_string(i % 10000));
            cus.step();
            sqlite3_reset(cus.get());
        }
    }
    if (f.customers == 0) {
        files::Statement inv = c.prepare(files::Store::Data,
                                         "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"LName\","
                                         "\"Date\",\"TotalDue\",\"AmountOwed\") VALUES (?,?,?,'Hale',?,100,100)");
        for (int i = 1; i <= Invoices; ++i) {
            inv.bindInt(1, i);
            inv.bindInt(2, i);
            inv.bindText(3, "C" + std::to_string(1 + i % Small));
            inv.bindInt(4, 80000 + i % 700);
            inv.step();
            sqlite3_reset(inv.get());
        }
    }
    c.exec(files::Store::Data, "COMMIT");
    f.customers = upTo;
}

// The customers the books hold (setting up, not timed).
int customersStored(Fixture& f)
{
    files::Statement n = f.frame->connection().prepare(files::Store::Data, "SELECT count(*) FROM \"Customer\"");
    return n.valid() && n.step() == SQLITE_ROW ? sqlite3_column_int(n.get(), 0) : -1;
}

Fixture& fixture()
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (f)
        return *f;
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(f->dir.path(), 81000);
    data::createAndSeed(*f->world);
    bench::startTables(*f->world, f->quiet);
    f->frame = std::make_unique<data::Context>(*f->world);
    f->frame->Access.Customer.open();
    f->frame->Access.Invoice.open();
    return *f;
}

// One close of a freshly opened invoice list, in milliseconds; negative when it did not open.
double closeOnce()
{
    QPointer<QWidget> list = runtime::Runtime::get().start(QStringLiteral("Brw:Invoice"));
    if (!list)
        return -1;
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    list->close();
    while (list)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return bench::msSince(start);
}

std::map<int, double> closing;

void BM_CloseInvoiceList(benchmark::State& state)
{
    Fixture& f = fixture();
    const int customers = int(state.range(0));
    growTo(f, customers);
    if (customersStored(f) != customers) {
        state.SkipWithError("the customers were not written");
        return;
    }
    closeOnce(); // the first open reads the schema and fills the caches
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = closeOnce();
        if (ms < 0) {
            state.SkipWithError("the invoice list did not open");
            return;
        }
        times.push_back(ms);
    }
    closing[customers] = bench::lowTenth(times);
    state.counters["close_ms"] = closing[customers];
}
BENCHMARK(BM_CloseInvoiceList)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] {
        bench::endTables(fixtureSlot());
        if (!closing.count(Small) || !closing.count(Large))
            return 0; // a filtered run has nothing to compare
        const double small = closing[Small], large = closing[Large];
        std::printf("closing the invoice list: %.2f ms with %d customers, %.2f ms with %d\n", small, Small, large,
                    Large);
        return bench::goal("closing the invoice list, 1,000,000 customers against 1,000", large / small, Goal) ? 0 : 1;
    });
}
