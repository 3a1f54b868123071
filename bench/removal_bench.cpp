// Deleting an invoice of 10 lines, its stock given back, from books of 100
// invoices and 1,000 lines and of 100,000 invoices and 1,000,000 lines. The
// delete reads the invoice's own key ranges and moves the counts by one, so
// the large books should cost at most half as much again: the run ends with
// the ratio and fails when it is above 1.5. Then a delete and a void for a
// customer with 10,000 finance records against one with 10: the balance moves
// by the invoice's own records, so within 1.2 times.
#include "bench/BenchRun.h"
#include "data/Context.h"
#include "data/seed/Seed.h"
#include "platform/world/World.h"
#include "data/rules/DocumentKind.h"
#include "data/rules/InvoiceRemoval.h"
#include "data/rules/Unpost.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Ten lines an invoice: the invoice file grows with the lines.
int invoicesFor(int lines) { return lines / 10; }
constexpr int TargetLines = 10;
constexpr files::Int32 Target = 1;
constexpr double Limit = 1.5;
constexpr double LedgerLimit = 1.2;
constexpr int LedgerLines = 1000;

struct Fixture {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("removal_bench"))};
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    int lines = 0;
    int ledger = 0;
};

// The invoice to delete: its record, its lines (numbered after all others) and its charge.
void addTarget(data::Context& ctx, int lines)
{
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "BEGIN");
    c.exec(files::Store::Data,
           "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"LName\",\"Date\",\"RETAIL\","
           "\"TotalDue\",\"AmountOwed\") VALUES (1,1,'C1','Hale',80000,100,100,100)");
    files::Statement dec =
        c.prepare(files::Store::Data, "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"ItemNo\",\"StockNo\","
                                      "\"QUANTITY\",\"AMOUNT\",\"Date\") VALUES (?,1,?,'WIDGET',1,10,80000)");
    for (int item = 1; item <= TargetLines; ++item) {
        dec.bindInt(1, lines - TargetLines + item);
        dec.bindInt(2, item);
        dec.step();
        sqlite3_reset(dec.get());
    }
    c.exec(files::Store::Data, "INSERT INTO \"Finance\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Date\","
                               "\"InvoiceTotal\",\"AmountDue\",\"CheckInvoice\") VALUES (1,1,'C1',80000,100,100,1)");
    c.exec(files::Store::Data, "COMMIT");
}

// The other invoices share the other lines; one transaction, prepared inserts.
void fill(data::Context& ctx, int lines)
{
    const int invoices = invoicesFor(lines);
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "BEGIN");
    files::Statement inv = c.prepare(
        files::Store::Data, "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Date\",\"RETAIL\","
                            "\"TotalDue\") VALUES (?,?,'C2',80000,50,50)");
    for (int i = 2; i <= invoices; ++i) {
        inv.bindInt(1, i);
        inv.bindInt(2, i);
        inv.step();
        sqlite3_reset(inv.get());
    }
    files::Statement dec =
        c.prepare(files::Store::Data,
                  "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"ItemNo\",\"QUANTITY\",\"AMOUNT\")"
                  " VALUES (?,?,?,1,5)");
    for (int n = 1; n <= lines - TargetLines; ++n) {
        dec.bindInt(1, n);
        dec.bindInt(2, 2 + (n - 1) % (invoices - 1));
        dec.bindInt(3, 1 + (n - 1) / (invoices - 1));
        dec.step();
        sqlite3_reset(dec.get());
    }
    c.exec(files::Store::Data,
           "INSERT INTO \"Customer\" (\"RECORDNO\",\"CustomerNo\",\"Balance\") VALUES (1,'C1',100)");
    c.exec(files::Store::Data, "INSERT INTO \"Stock\" (\"StockNo\",\"AmountInStock\") VALUES ('WIDGET',1000000)");
    c.exec(files::Store::Data, "COMMIT");
    addTarget(ctx, lines);
}

// The customer's other finance records, each of another invoice.
void addLedger(data::Context& ctx, int ledger)
{
    files::Connection& c = ctx.connection();
    c.exec(files::Store::Data, "BEGIN");
    files::Statement fin = c.prepare(files::Store::Data,
                                     "INSERT INTO \"Finance\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Date\","
                                     "\"InvoiceTotal\",\"AmountDue\",\"CheckInvoice\") VALUES (?,?,'C1',80000,5,5,1)");
    for (int n = 1; n <= ledger; ++n) {
        fin.bindInt(1, 1 + n);
        fin.bindInt(2, 2 + n);
        fin.step();
        sqlite3_reset(fin.get());
    }
    c.exec(files::Store::Data, "COMMIT");
}

// A voided target goes, so that the next round voids it afresh.
void dropTarget(data::Context& ctx)
{
    files::Connection& c = ctx.connection();
    for (const char* t : {"Description", "Finance", "Invoice"})
        c.exec(files::Store::Data, std::string("DELETE FROM \"") + t + "\" WHERE \"InvoiceNo\" = 1");
}

// Open as the invoice list holds them.
void openFiles(data::Context& ctx)
{
    for (files::FileManager* m :
         {&ctx.Access.Invoice, &ctx.Access.Description, &ctx.Access.Finance, &ctx.Access.Customer, &ctx.Access.Stock,
          &ctx.Access.TotalInv, &ctx.Access.Credit, &ctx.Access.Crscription, &ctx.Access.SerialNo})
        m->open();
}

// One world at a time in a process: a size's database is made when its first run comes.
std::unique_ptr<Fixture>& current()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

Fixture& fixture(int lines, int ledger = 0)
{
    std::unique_ptr<Fixture>& f = current();
    if (f && f->lines == lines && f->ledger == ledger)
        return *f;
    f.reset();
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(f->dir.path(), 81000);
    data::createAndSeed(*f->world);
    {
        data::Context maker(*f->world);
        openFiles(maker);
        fill(maker, lines);
        addLedger(maker, ledger);
    }
    // The list's context opens a database made earlier, as a program that starts does.
    f->ctx = std::make_unique<data::Context>(*f->world);
    openFiles(*f->ctx);
    f->lines = lines;
    f->ledger = ledger;
    return *f;
}

// The milliseconds of each delete by the size of the Description file, over
// every round of that size.
std::map<int, std::vector<double>>& times()
{
    static std::map<int, std::vector<double>> m;
    return m;
}

void BM_DeleteInvoice(benchmark::State& state)
{
    const int lines = int(state.range(0));
    Fixture& f = fixture(lines);
    // One delete before timing, so both sizes start with warm pages.
    if (!rules::unpostStored(*f.ctx, rules::invoiceKind(), Target, rules::Unpost{.returnStock = true})) {
        state.SkipWithError("the delete failed");
        return;
    }
    addTarget(*f.ctx, lines);
    std::vector<double>& taken = times()[lines];
    const std::size_t first = taken.size();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok =
            bool(rules::unpostStored(*f.ctx, rules::invoiceKind(), Target, rules::Unpost{.returnStock = true}));
        taken.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("the delete failed");
            break;
        }
        addTarget(*f.ctx, lines);
        state.ResumeTiming();
    }
    if (taken.size() > first)
        state.counters["low_tenth_ms"] = bench::lowTenth({taken.begin() + std::ptrdiff_t(first), taken.end()});
    state.counters["lines"] = lines;
}
// Two rounds of each size in turn, so that a busy spell of the machine does not fall on one size alone.
BENCHMARK(BM_DeleteInvoice)
    ->Arg(1000)
    ->Arg(1000000)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// The milliseconds of each delete (0) and void (1) by the customer's finance records.
std::map<std::pair<int, int>, std::vector<double>>& ledgerTimes()
{
    static std::map<std::pair<int, int>, std::vector<double>> m;
    return m;
}

void BM_RemoveByLedger(benchmark::State& state)
{
    const bool voiding = state.range(0) == 1;
    const int ledger = int(state.range(1));
    Fixture& f = fixture(LedgerLines, ledger);
    auto once = [&] {
        return voiding ? bool(rules::unpostStored(*f.ctx, rules::invoiceKind(), Target,
                                                  rules::Unpost{.kind = rules::Unpost::Kind::Void, .today = 81000}))
                       : bool(rules::unpostStored(*f.ctx, rules::invoiceKind(), Target,
                                                  rules::Unpost{.returnStock = true}));
    };
    auto again = [&] {
        if (voiding)
            dropTarget(*f.ctx);
        addTarget(*f.ctx, LedgerLines);
    };
    if (!once()) {
        state.SkipWithError("the removal failed");
        return;
    }
    again();
    std::vector<double>& taken = ledgerTimes()[{int(state.range(0)), ledger}];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = once();
        taken.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("the removal failed");
            break;
        }
        again();
        state.ResumeTiming();
    }
    state.counters["finance_rows"] = ledger;
}
// Four rounds of each in turn: a round takes a tenth of a second, within
// one spell of a shared machine's speed, which may favour one size's round.
BENCHMARK(BM_RemoveByLedger)->Apply([](benchmark::internal::Benchmark* b) {
    for (int round = 0; round < 4; ++round)
        for (const int kind : {0, 1})
            for (const int ledger : {10, 10000})
                b->Args({kind, ledger});
    b->Unit(benchmark::kMillisecond)->Iterations(100);
});

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runRegistered(argc, argv);
    // Closed while the application still exists.
    current().reset();
    bool met = true;
    const auto& t = times();
    if (t.count(1000) && t.count(1000000) && !t.at(1000).empty() && !t.at(1000000).empty()) {
        const double small = bench::lowTenth(t.at(1000)), large = bench::lowTenth(t.at(1000000));
        std::printf("10-line delete: %.3f ms among 1,000 lines, %.3f ms among 1,000,000\n", small, large);
        met = bench::goal("10-line delete from 1,000 to 1,000,000 lines", large / small, Limit);
    }
    const auto& l = ledgerTimes();
    for (int kind : {0, 1}) {
        const auto few = l.find({kind, 10}), many = l.find({kind, 10000});
        if (few == l.end() || many == l.end() || few->second.empty() || many->second.empty())
            continue; // a filtered run has nothing to compare
        const double small = bench::lowTenth(few->second), large = bench::lowTenth(many->second);
        const char* what = kind ? "void" : "delete";
        std::printf("10-line %s: %.3f ms with 10 finance records, %.3f ms with 10,000\n", what, small, large);
        const std::string goal = std::string("10-line ") + what + " from 10 to 10,000 finance records";
        met = bench::goal(goal.c_str(), large / small, LedgerLimit) && met;
    }
    return met ? bench::verdict() : 1;
}
