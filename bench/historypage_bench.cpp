// A page of a customer's finance history read from the middle of it, for a
// customer with 10,000 finance records and one with 100, among 200,000 of
// other customers: the list the history window shows (its date key ranged on
// the customer, the invoice and credit memo of each row joined), moved a page
// down from a position in the middle. The long history may cost at most 1.3
// times the short one.
#include "bench/BenchMain.h"
#include "bench/BenchWorld.h"
#include "data/dictionary/Documents.h"
#include "platform/window/PagedList.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Long = 10000, Short = 100, Others = 200000;
constexpr double Goal = 1.3;

struct Fixture {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("historypage_bench"))};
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
    c.ensureTable(data::Finance::table());
    c.ensureTable(data::Invoice::table());
    c.ensureTable(data::Credit::table());
    c.exec(files::Store::Data, "BEGIN");
    {
        files::Statement fin = c.prepare(files::Store::Data,
                                         "INSERT INTO \"Finance\" (\"RECORDNO\",\"CustomerNo\",\"Date\",\"InvoiceNo\","
                                         "\"DisplayPaymentTerms\",\"InvoiceTotal\",\"AmountDue\") VALUES (?,?,?,?,'Net 30',100,100)");
        files::Statement inv = c.prepare(files::Store::Data,
                                         "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Date\","
                                         "\"TotalDue\",\"AmountOwed\") VALUES (?,?,?,?,100,100)");
        int no = 0;
        auto add = [&](const std::string& customer, int date) {
            ++no;
            for (files::Statement* s : {&fin, &inv}) {
                s->bindInt(1, no);
                s->bindText(s == &fin ? 2 : 3, customer);
                s->bindInt(s == &fin ? 3 : 4, date);
                s->bindInt(s == &fin ? 4 : 2, no);
                s->step();
                sqlite3_reset(s->get());
            }
        };
        // Interleaved, as a year of trade writes them.
        for (int i = 0; i < Others; ++i) {
            add("C" + std::to_string(10 + i % 5000), 80000 + i / 20);
            if (i % (Others / Long) == 0)
                add("LONG", 80000 + i / 20);
            if (i % (Others / Short) == 0)
                add("SHORT", 80000 + i / 20);
        }
    }
    c.exec(files::Store::Data, "COMMIT");
    // As the product leaves the books after bulk work.
    c.exec(files::Store::Data, "PRAGMA analysis_limit = 400; PRAGMA optimize");
    return *f;
}

std::vector<window::ListColumn> columns()
{
    return {{"Date", "Date", "@d2", 10},          {"Inv #", "InvoiceNo", "@n08b", 8},
            {"Credit #", "CreditMemoNo", "@n08b", 8}, {"Terms", "DisplayPaymentTerms", "@s20", 16},
            {"Due", "AmountDue", "@n-12.2", 12}};
}

// The history's list of one customer; the middle record's date.
struct History {
    std::unique_ptr<window::PagedList> list;
    std::int64_t middleDate = 0;
};

History open(Fixture& f, const std::string& customer, int records)
{
    History h;
    h.list = std::make_unique<window::PagedList>(*f.conn, data::Finance::table(), columns());
    window::PagedList& l = *h.list;
    l.setRowsShown(15);
    l.addJoin({&data::Invoice::table(), &data::Invoice::InvoiceNo_Key.get(), {{"InvoiceNo", "InvoiceNo"}}, false});
    l.addJoin({&data::Credit::table(), &data::Credit::CreditMemoNo_Key.get(), {{"CreditMemoNo", "CreditMemoNo"}}, false});
    l.setKey(&data::Finance::CustomerDate_Key.get());
    l.setRange({files::Value(customer)});
    // The middle record's date, found by the same range (setting up, not timed).
    files::View v(*f.conn, data::Finance::table(), &data::Finance::CustomerDate_Key.get());
    v.setRange({files::Value(customer)});
    data::Finance row;
    for (int i = 0; i < records / 2 && v.next(row) == files::Status::Ok; ++i)
        h.middleDate = row.Date;
    return h;
}

std::map<int, std::vector<double>> pages;

// One page down from the middle; false when the page holds another customer's row or too few.
bool pageFromMiddle(History& h, const std::string& customer, int records)
{
    h.list->locate({files::Value(customer), files::Value(h.middleDate)});
    const auto start = std::chrono::steady_clock::now();
    h.list->pageDown();
    pages[records].push_back(bench::msSince(start));
    const auto* rows = h.list->model();
    if (rows->rowCount() != 15)
        return false;
    for (int r = 0; r < rows->rowCount(); ++r)
        if (static_cast<const data::Finance&>(*rows->row(r)->record).CustomerNo.str() != customer)
            return false;
    return true;
}

void historyPageFromTheMiddle(benchmark::State& state)
{
    Fixture& f = fixture();
    History longer = open(f, "LONG", Long), shorter = open(f, "SHORT", Short);
    for (auto _ : state) {
        if (!pageFromMiddle(longer, "LONG", Long) || !pageFromMiddle(shorter, "SHORT", Short)) {
            state.SkipWithError("a page left its customer's history");
            break;
        }
    }
    state.counters["long_ms"] = bench::lowTenth(pages[Long]);
    state.counters["short_ms"] = bench::lowTenth(pages[Short]);
}

} // namespace

BENCHMARK(historyPageFromTheMiddle)->Iterations(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] {
        if (pages[Long].empty() || pages[Short].empty())
            return 0; // a filtered run has nothing to compare
        const double a = bench::lowTenth(pages[Long]), b = bench::lowTenth(pages[Short]);
        std::printf("a finance-history page from the middle: %.3f ms of %d records, %.3f ms of %d\n", a, Long, b,
                    Short);
        return bench::goal("a finance-history page from the middle, 10,000 records against 100", a / b, Goal) ? 0 : 1;
    });
}
