// The invoice list paged down 100 times with each invoice's customer read
// beside it, against the same list without the customer, the two in turn,
// among 100,000 invoices of 10,000 customers (each page's invoices belong to
// as many customers as it has rows), the customer read for the fields the list
// shows, as the invoice list reads it. The join may cost at most 1.5 times.
#include "bench/BenchRun.h"
#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "platform/window/PagedList.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Invoices = 100000;
constexpr int Customers = 10000;
constexpr int PageDowns = 100;
constexpr double Goal = 1.5;

struct Fixture {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("invoicelist_bench"))};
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
    c.ensureTable(data::Customer::table());
    c.ensureTable(data::Invoice::table());
    c.exec(files::Store::Data, "BEGIN");
    {
        files::Statement cus = c.prepare(files::Store::Data, "INSERT INTO \"Customer\" (\"RECORDNO\",\"CustomerNo\","
                                                             "\"LName\",\"FName\",\"Company\") VALUES (?,?,?,'Ann','Hale Ltd')");
        for (int i = 1; i <= Customers; ++i) {
            cus.bindInt(1, i);
            cus.bindText(2, "C" + std::to_string(i));
            cus.bindText(3, "Hale" + std::to_string(i));
            cus.step();
            sqlite3_reset(cus.get());
        }
        bench::addInvoices(c, Invoices, Customers);
    }
    c.exec(files::Store::Data, "COMMIT");
    // As the product leaves the books after bulk work.
    c.exec(files::Store::Data, "PRAGMA analysis_limit = 400; PRAGMA optimize");
    return *f;
}

std::vector<window::ListColumn> columns(bool joined)
{
    std::vector<window::ListColumn> c = {{"Invoice #", "InvoiceNo", "@n08", 8},
                                         {"Date", "Date", "@d2", 10},
                                         {"Acct #", "CustomerNo", "@s10", 10},
                                         {"Total", "TotalDue", "@n-12.2", 12}};
    if (joined) {
        window::ListColumn company(QStringLiteral("Company"), QString(), QString(), 20);
        company.text = [](const files::Row& r) {
            return r.joined.empty() || !r.joined[0]
                       ? QString()
                       : static_cast<const data::Customer&>(*r.joined[0]).Company.qstr();
        };
        c.push_back(company);
    }
    return c;
}

// One run of 100 page-downs from the first page; milliseconds.
double pageDowns(Fixture& f, bool joined)
{
    const auto start = std::chrono::steady_clock::now();
    window::PagedList list(*f.conn, data::Invoice::table(), columns(joined));
    list.setRowsShown(15);
    if (joined)
        list.addJoin({&data::Customer::table(),
                      &data::Customer::CustomerNo_Key.get(),
                      {{"CustomerNo", "CustomerNo"}},
                      false,
                      {"CustomerNo", "Customer", "Company", "EmailAddress"}});
    list.setKey(&data::Invoice::InvoiceNo_Key.get());
    for (int i = 0; i < PageDowns; ++i)
        list.pageDown();
    // Every row shows its customer, or the join read nothing.
    for (int r = 0; joined && r < list.model()->rowCount(); ++r)
        if (list.model()->cellText(r, 4).isEmpty())
            return -1;
    benchmark::DoNotOptimize(list.current());
    return bench::msSince(start);
}

std::vector<double> withJoin, without;

void invoiceListPaging(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const double a = pageDowns(f, true);
        const double b = pageDowns(f, false);
        if (a < 0) {
            state.SkipWithError("a row lacks its customer");
            break;
        }
        withJoin.push_back(a);
        without.push_back(b);
    }
    state.counters["joined_ms"] = bench::lowTenth(withJoin);
    state.counters["plain_ms"] = bench::lowTenth(without);
}

} // namespace

// A pair takes some 20 ms: a hundred of them span seconds, so that one busy
// spell of the machine does not meet every pair of the fastest tenth.
BENCHMARK(invoiceListPaging)->Iterations(100)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::runRegistered(argc, argv);
    if (withJoin.empty() || without.empty())
        return bench::verdict(); // a filtered run has nothing to compare
    const double a = bench::lowTenth(withJoin), b = bench::lowTenth(without);
    std::printf("100 invoice-list page-downs: %.2f ms with the customer joined, %.2f ms without\n", a, b);
    bench::goal("invoice-list page-downs with the customer joined against without", a / b, Goal);
    return bench::verdict();
}
