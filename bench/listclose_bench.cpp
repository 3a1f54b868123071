// Closing the invoice list (its window, its context and its connection) with
// 1,000 customers in the books and with 1,000,000, the sizes in turn in short
// rounds. A frame's own context stays open meanwhile, as the program's does,
// so no close is the run's last: closing must cost the same at both sizes,
// within 1.2 times.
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

// The books of one size, kept in their folder for the whole run; a world, the
// program's windows and the frame's context stand on them while that size is
// measured (one world at a time).
struct Books {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("listclose-bench"))};
    int customers = 0;
};

struct Fixture {
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> frame; // the program's own context, open throughout
    bench::Quiet quiet;
    int customers = 0;
};

std::map<int, Books>& books()
{
    static std::map<int, Books> m;
    return m;
}

std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

// Written through a connection of its own, closed after: the frame's keeps
// only the pages the program would have read, not the books' whole writing.
void fill(platform::World& world, int customers)
{
    std::unique_ptr<files::Connection> own = bench::connectionIn(QFileInfo(world.dataPath(QStringLiteral("Corvanta.rkd"))).path());
    files::Connection& c = *own;
    c.exec(files::Store::Data, "BEGIN");
    {
        files::Statement cus = c.prepare(files::Store::Data,
                                         "INSERT INTO \"Customer\" (\"RECORDNO\",\"CustomerNo\",\"LName\",\"FName\","
                                         "\"Company\",\"ZipCode\",\"PhoneNo\") VALUES (?,?,?,'Ann','Hale Ltd',?,?)");
        for (int i = 1; i <= customers; ++i) {
            cus.bindInt(1, i);
            cus.bindText(2, "C" + std::to_string(i));
            cus.bindText(3, "Hale" + std::to_string(i));
            cus.bindText(4, std::to_string(10000 + i % 90000));
            cus.bindText(5, "555-" + std::to_string(i % 10000));
            cus.step();
            sqlite3_reset(cus.get());
        }
    }
    bench::addInvoices(c, Invoices, Small);
    c.exec(files::Store::Data, "COMMIT");
}

// The customers the books hold (setting up, not timed).
int customersStored(Fixture& f)
{
    files::Statement n = f.frame->connection().prepare(files::Store::Data, "SELECT count(*) FROM \"Customer\"");
    return n.valid() && n.step() == SQLITE_ROW ? sqlite3_column_int(n.get(), 0) : -1;
}

// A size's books are made when its first round comes, and opened again as a
// program that starts opens them.
Fixture& fixture(int customers)
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (f && f->customers == customers)
        return *f;
    bench::endTables(f);
    Books& b = books()[customers];
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(b.dir.path(), 81000);
    if (b.customers != customers) {
        data::createAndSeed(*f->world);
        fill(*f->world, customers);
        b.customers = customers;
    }
    bench::startTables(*f->world, f->quiet);
    f->frame = std::make_unique<data::Context>(*f->world);
    f->frame->Access.Customer.open();
    f->frame->Access.Invoice.open();
    f->customers = customers;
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

std::map<int, std::vector<double>> closing;

void BM_CloseInvoiceList(benchmark::State& state)
{
    const int customers = int(state.range(0));
    Fixture& f = fixture(customers);
    if (customersStored(f) != customers) {
        state.SkipWithError("the customers were not written");
        return;
    }
    closeOnce(); // the first open of a round reads the schema and fills the caches
    std::vector<double>& times = closing[customers];
    for (auto _ : state) {
        const double ms = closeOnce();
        if (ms < 0) {
            state.SkipWithError("the invoice list did not open");
            return;
        }
        times.push_back(ms);
    }
    state.counters["close_ms"] = bench::lowTenth(times);
}

constexpr int Rounds = 4;
constexpr int PerRound = 50;

BENCHMARK(BM_CloseInvoiceList)->Apply([](benchmark::internal::Benchmark* b) {
    bench::inRounds(b, Rounds, {Small, Large}, PerRound);
});

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] {
        bench::endTables(fixtureSlot());
        books().clear();
        if (closing[Small].empty() || closing[Large].empty())
            return 0; // a filtered run has nothing to compare
        const double small = bench::lowTenth(closing[Small]), large = bench::lowTenth(closing[Large]);
        std::printf("closing the invoice list: %.2f ms with %d customers, %.2f ms with %d\n", small, Small, large,
                    Large);
        return bench::goal("closing the invoice list, 1,000,000 customers against 1,000", large / small, Goal) ? 0 : 1;
    });
}
