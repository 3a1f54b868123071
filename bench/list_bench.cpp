// A list window over 1,000,000 records beside one over 1,000, the two in turn:
// the first page shown, then 100 pages down, and a form's steps record by
// record through it. A list reads its own page through the key, whose depth
// doubles from 1,000 to 1,000,000 records, so the large books may cost at most
// twice the small.
#include "bench/BenchMain.h"
#include "platform/window/PagedList.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int Small = 1000;
constexpr int Large = 1000000;
constexpr double Goal = 2.0;

// Milliseconds of each run of a benchmark, by the records in the list.
bench::Sides paging, firstPages, steps;

// The state's iterations, each timed into `sides` under the list's records.
template <class Work> void timed(benchmark::State& state, bench::Sides& sides, Work work)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        sides.add(state.range(0), bench::msSince(start));
    }
}

struct Item : files::Record {
    files::Int32 RecordNo{};
    files::Text<20> StockNo;
    files::Text<40> Description;
    files::Real Price{};
};

const files::TableDesc& itemTable()
{
    static auto t = files::describe<Item>(
        {"Item", "ITM", "Item.rkd", 1, files::Store::Data},
        {files::field<&Item::RecordNo>("RecordNo"), files::field<&Item::StockNo>("StockNo"),
         files::field<&Item::Description>("Description"), files::field<&Item::Price>("Price")},
        {{"ITM:RecordNo_Key", {"RecordNo"}, files::Primary, 1}, {"ITM:Description_Key", {"Description"}, files::Dup}});
    return *t;
}

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<files::Connection> conn;
};

Fixture& fixture(int records)
{
    static std::map<int, std::unique_ptr<Fixture>> all;
    auto& f = all[records];
    if (f)
        return *f;
    f = std::make_unique<Fixture>();
    f->conn = bench::connectionIn(f->dir.path());
    f->conn->ensureTable(itemTable());
    f->conn->exec(files::Store::Data, "BEGIN");
    files::Statement s =
        f->conn->prepare(files::Store::Data,
                         "INSERT INTO \"Item\" (\"RecordNo\",\"StockNo\",\"Description\",\"Price\") VALUES (?,?,?,?)");
    std::uint64_t x = 88172645463325252ull;
    for (int i = 1; i <= records; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        s.bindInt(1, i);
        s.bindText(2, "S" + std::to_string(i));
        s.bindText(3, "Item " + std::to_string(x % 1000000));
        s.bindReal(4, double(i % 10000) / 100.0);
        s.step();
        sqlite3_reset(s.get());
    }
    s.reset();
    f->conn->exec(files::Store::Data, "COMMIT");
    return *f;
}

std::vector<window::ListColumn> columns()
{
    return {{"Stock No", "StockNo", "@s20", 20},
            {"Description", "Description", "@s40", 40},
            {"Price", "Price", "@n-12.2", 12}};
}

void listPaging(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    timed(state, paging, [&f] {
        window::PagedList list(*f.conn, itemTable(), columns());
        // 100 pages of 9 rows fit in the small list too, so both do the same work.
        list.setRowsShown(9);
        list.setKey(itemTable().key("ITM:Description_Key"));
        for (int i = 0; i < 100; ++i)
            list.pageDown();
        benchmark::DoNotOptimize(list.current());
    });
}

void firstPage(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    timed(state, firstPages, [&f] {
        window::PagedList list(*f.conn, itemTable(), columns());
        list.setRowsShown(25);
        list.setKey(itemTable().key("ITM:Description_Key"));
        list.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(list.current());
    });
}

// A form stepping through its list: 200 records on, to the last, 200 back.
void recordSteps(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    window::PagedList list(*f.conn, itemTable(), columns());
    list.setRowsShown(9);
    list.setKey(itemTable().key("ITM:Description_Key"));
    timed(state, steps, [&list] {
        list.navigate(window::VCRFirst);
        for (int i = 0; i < 200; ++i)
            list.navigate(window::VCRForward);
        list.navigate(window::VCRLast);
        for (int i = 0; i < 200; ++i)
            list.navigate(window::VCRBackward);
        benchmark::DoNotOptimize(list.current());
    });
}

} // namespace

// Each size in turn, so that a busy spell of the machine does not fall on one size alone.
BENCHMARK(recordSteps)->Arg(Small)->Arg(Large)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond);
BENCHMARK(listPaging)->Arg(Small)->Arg(Large)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond);
BENCHMARK(firstPage)->Arg(Small)->Arg(Large)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] {
        steps.goal("a form's record steps, 1,000,000 records against 1,000", Large, Small, Goal);
        paging.goal("100 list page-downs, 1,000,000 records against 1,000", Large, Small, Goal);
        firstPages.goal("a list's first page shown, 1,000,000 records against 1,000", Large, Small, Goal);
        return 0;
    });
}
