// Postings as the books grow: saving an invoice of 10 lines beside a bare
// SQLite transaction writing the same rows, and renaming a customer whose
// number cascades into its invoices, lines, finance records and credit memos,
// each among 10,000 and 1,000,000 invoices (the save among 100,000 too).
// Neither may grow with the books: the save within 1.5 times the bare
// transaction at every size and within 1.2 times from 10,000 to 1,000,000,
// the rename within 1.2 times.
#include "bench/BenchRun.h"
#include "data/Context.h"
#include "data/seed/Seed.h"
#include "platform/files/Posting.h"
#include "platform/world/World.h"
#include "data/rules/InvoiceSave.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Small = 10000;
constexpr int Middle = 100000;
constexpr int Large = 1000000;
constexpr int Lines = 10;
constexpr double BareGoal = 1.5;
constexpr double GrowthGoal = 1.2;
constexpr const char* Renamed = "RENAME";

// The books of one size, kept in their folder for the whole run; a world and
// a context stand on them while that size is measured (one world at a time).
struct Books {
    QTemporaryDir dir{bench::scratchFolder(QStringLiteral("posting_bench"))};
    bool filled = false;
};

struct Fixture {
    std::unique_ptr<platform::World> world;
    std::unique_ptr<data::Context> ctx;
    int invoices = 0;
};

std::string customerNo(int i) { return "C" + std::to_string(i); }

// Invoices of one line and one charge each, spread over a customer for every
// ten; a credit memo for every hundred; the renamed customer has five invoices.
void fill(data::Context& ctx, int invoices)
{
    files::Connection& c = ctx.connection();
    const int customers = invoices / 10;
    c.exec(files::Store::Data, "BEGIN");
    files::Statement cus = c.prepare(files::Store::Data, "INSERT INTO \"Customer\" (\"RECORDNO\",\"CustomerNo\","
                                                         "\"LName\",\"Balance\") VALUES (?,?,'Hale',0)");
    for (int i = 1; i <= customers + 1; ++i) {
        cus.bindInt(1, i);
        cus.bindText(2, i > customers ? std::string(Renamed) : customerNo(i));
        cus.step();
        sqlite3_reset(cus.get());
    }
    files::Statement inv = c.prepare(
        files::Store::Data, "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"LName\",\"Date\","
                            "\"RETAIL\",\"TotalDue\",\"AmountOwed\") VALUES (?,?,?,'Hale',?,100,100,100)");
    files::Statement dec = c.prepare(files::Store::Data,
                                     "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"ItemNo\",\"CustomerNo\","
                                     "\"StockNo\",\"QUANTITY\",\"AMOUNT\",\"Date\") VALUES (?,?,1,?,'WIDGET',1,100,?)");
    files::Statement fin = c.prepare(
        files::Store::Data, "INSERT INTO \"Finance\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Date\","
                            "\"InvoiceTotal\",\"AmountDue\") VALUES (?,?,?,?,100,100)");
    files::Statement cre = c.prepare(files::Store::Data,
                                     "INSERT INTO \"Credit\" (\"RECORDNO\",\"CreditMemoNo\",\"INVOICENO\",\"CustomerNo\","
                                     "\"Date\") VALUES (?,?,?,?,?)");
    for (int i = 1; i <= invoices; ++i) {
        const std::string who = i > invoices - 5 ? std::string(Renamed) : customerNo(1 + i % customers);
        const int date = 80000 + i % 700;
        for (files::Statement* s : {&inv, &dec, &fin}) {
            s->bindInt(1, i);
            s->bindInt(2, i);
            s->bindText(3, who);
            s->bindInt(4, date);
            s->step();
            sqlite3_reset(s->get());
        }
        if (i % 100 == 0 || i > invoices - 5) {
            cre.bindInt(1, i);
            cre.bindInt(2, i);
            cre.bindInt(3, i);
            cre.bindText(4, who);
            cre.bindInt(5, date);
            cre.step();
            sqlite3_reset(cre.get());
        }
    }
    c.exec(files::Store::Data, "UPDATE \"TotalInv\" SET \"TotalItems\" = " + std::to_string(invoices) +
                                   " WHERE \"RecordNo\" IN (1,4,5,6,7,8,9,10)");
    c.exec(files::Store::Data, "COMMIT");
}

void openFiles(data::Context& ctx)
{
    for (files::FileManager* m :
         {&ctx.Access.Invoice, &ctx.Access.Description, &ctx.Access.Finance, &ctx.Access.Customer, &ctx.Access.Stock,
          &ctx.Access.TotalInv, &ctx.Access.Credit, &ctx.Access.Crscription})
        m->open();
}

std::map<int, Books>& books()
{
    static std::map<int, Books> m;
    return m;
}

std::unique_ptr<Fixture>& current()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

// A size's books are made when its first run comes, and opened again as a
// program that starts opens them.
Fixture& fixture(int invoices)
{
    std::unique_ptr<Fixture>& f = current();
    if (f && f->invoices == invoices)
        return *f;
    f.reset();
    Books& b = books()[invoices];
    f = std::make_unique<Fixture>();
    f->world = bench::benchWorld(b.dir.path(), 81000);
    if (!b.filled) {
        data::createAndSeed(*f->world);
        data::Context maker(*f->world);
        openFiles(maker);
        fill(maker, invoices);
        b.filled = true;
    }
    f->ctx = std::make_unique<data::Context>(*f->world);
    openFiles(*f->ctx);
    f->invoices = invoices;
    return *f;
}

// Milliseconds by benchmark and size, over every round.
std::map<std::string, std::map<int, std::vector<double>>>& times()
{
    static std::map<std::string, std::map<int, std::vector<double>>> m;
    return m;
}

// The product's save: ten lines and the invoice with its postings, one transaction.
bool productSave(data::Context& ctx, int customers, int round)
{
    files::Posting p(ctx.connection());
    p.writes(ctx.Access.Description);
    if (!p.begin())
        return false;
    const std::string who = customerNo(1 + round % customers);
    ctx.INV = data::Invoice{};
    ctx.INV.CustomerNo = who;
    ctx.INV.LName = "Hale";
    ctx.INV.Date = 81000;
    if (ctx.Access.Invoice.tryPrimeAutoInc() != files::Level::Benign)
        return p.fail(ctx.Access.Invoice), p.end(), false;
    for (int item = 1; item <= Lines && p.ok(); ++item) {
        ctx.DEC = data::Description{};
        ctx.DEC.InvoiceNo = ctx.INV.InvoiceNo;
        ctx.DEC.CustomerNo = who;
        ctx.DEC.StockNo = "WIDGET";
        ctx.DEC.QUANTITY = 1;
        ctx.DEC.AMOUNT = 10;
        ctx.DEC.Date = 81000;
        if (ctx.Access.Description.tryInsert() != files::Level::Benign)
            p.fail(ctx.Access.Description);
    }
    ctx.INV.RETAIL = 100;
    ctx.INV.TotalDue = 100;
    ctx.INV.AmountOwed = 100;
    rules::InvoiceEdit edit;
    edit.insert = true;
    if (p.ok() && !rules::InvoiceSave(ctx).save(edit))
        p.refuse();
    return bool(p.end()) && p.ok();
}

// The same rows written straight through SQLite, as a hand-written program
// would: prepared once, each found through its key with the key's condition
// (that of its partial index, so none is a scan): the invoice, its lines and
// charge, the customer's balance and marks, and the running totals the save
// moves (its amounts and the invoice count).
struct BareSql {
    std::string invoice, line, charge, customer, amounts, counts;
};

const BareSql& bareSql()
{
    static const BareSql sql = [] {
        const files::KeyDesc& cus = data::Customer::CustomerNo_Key.get();
        const files::KeyDesc& tot = data::TotalInv::RecordNo_Key.get();
        BareSql s;
        s.invoice = "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"LName\",\"Year\",\"Month\","
                    "\"Date\",\"RETAIL\",\"TotalDue\",\"AmountOwed\") VALUES (?,?,?,'Hale',2022,10,81000,100,100,100)";
        s.line = "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"ItemNo\",\"CustomerNo\",\"StockNo\","
                 "\"QUANTITY\",\"AMOUNT\",\"Date\") VALUES (?,?,?,?,'WIDGET',1,10,81000)";
        s.charge = "INSERT INTO \"Finance\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"Year\",\"Month\",\"Date\","
                   "\"InvoiceTotal\",\"AmountDue\",\"CheckInvoice\") VALUES (?,?,?,2022,10,81000,100,100,1)";
        s.customer = "UPDATE \"Customer\" SET \"_rowver\" = \"_rowver\" + 1, \"Balance\" = \"Balance\" + 100, "
                     "\"FinancePresent\" = 1, \"InventoryPresent\" = 1 WHERE " +
                     cus.columnExpr[0] + " = ? AND " + cus.condition;
        s.amounts = "UPDATE \"TotalInv\" SET \"_rowver\" = \"_rowver\" + 1, \"TotalItems\" = \"TotalItems\" + 1, "
                    "\"RETAIL\" = \"RETAIL\" + 100, \"TOTALDUE\" = \"TOTALDUE\" + 100 WHERE " +
                    tot.columnExpr[0] + " IN (1,4,10) AND " + tot.condition;
        s.counts = "UPDATE \"TotalInv\" SET \"_rowver\" = \"_rowver\" + 1, \"TotalItems\" = \"TotalItems\" + 1 WHERE " +
                   tot.columnExpr[0] + " IN (5,6,7,8,9) AND " + tot.condition;
        return s;
    }();
    return sql;
}

// The first table a statement's plan reads whole, or empty.
std::string scannedBy(files::Connection& c, const std::string& sql)
{
    files::Statement plan = c.prepare(files::Store::Data, "EXPLAIN QUERY PLAN " + sql);
    while (plan.valid() && plan.step() == SQLITE_ROW) {
        const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3));
        if (detail.rfind("SCAN ", 0) == 0)
            return detail;
    }
    return {};
}

bool bareSave(files::Connection& c, int customers, int round, int& number)
{
    auto run = [&c](const std::string& sql) { return c.exec(files::Store::Data, sql) == SQLITE_OK; };
    if (!run("BEGIN IMMEDIATE"))
        return false;
    const BareSql& sql = bareSql();
    const int no = number -= 100;
    const std::string who = customerNo(1 + round % customers);
    bool ok = true;
    auto done = [&ok](files::Statement& s) { ok = ok && s.step() == SQLITE_DONE; };
    files::Statement inv = c.prepare(files::Store::Data, sql.invoice);
    inv.bindInt(1, no);
    inv.bindInt(2, no);
    inv.bindText(3, who);
    done(inv);
    files::Statement dec = c.prepare(files::Store::Data, sql.line);
    for (int item = 1; item <= Lines; ++item) {
        sqlite3_reset(dec.get());
        dec.bindInt(1, no - item);
        dec.bindInt(2, no);
        dec.bindInt(3, item);
        dec.bindText(4, who);
        done(dec);
    }
    files::Statement fin = c.prepare(files::Store::Data, sql.charge);
    fin.bindInt(1, no);
    fin.bindInt(2, no);
    fin.bindText(3, who);
    done(fin);
    files::Statement cus = c.prepare(files::Store::Data, sql.customer);
    cus.bindText(1, who);
    done(cus);
    files::Statement amounts = c.prepare(files::Store::Data, sql.amounts);
    done(amounts);
    files::Statement counts = c.prepare(files::Store::Data, sql.counts);
    done(counts);
    return run(ok ? "COMMIT" : "ROLLBACK") && ok;
}

void BM_InvoiceSave(benchmark::State& state)
{
    const int invoices = int(state.range(0));
    Fixture& f = fixture(invoices);
    const int customers = invoices / 10;
    for (const std::string* sql : {&bareSql().customer, &bareSql().amounts, &bareSql().counts})
        if (const std::string scan = scannedBy(f.ctx->connection(), *sql); !scan.empty()) {
            state.SkipWithError(("the bare transaction reads a table whole: " + scan).c_str());
            return;
        }
    // The bare side numbers below zero, out of the way of the product's numbering.
    int bareNumber = -int(times()["bare"][invoices].size()) * 100 - 100;
    std::vector<double>& product = times()["save"][invoices];
    std::vector<double>& bare = times()["bare"][invoices];
    int round = 0;
    for (auto _ : state) {
        // The two sides in turn, each first every other time, so that neither
        // a busy spell of the machine nor the pages the other just read
        // favour one of them.
        ++round;
        bool ok = true, bareOk = true;
        auto timed = [](std::vector<double>& into, const auto& work) {
            const auto start = std::chrono::steady_clock::now();
            const bool done = work();
            into.push_back(bench::msSince(start));
            return done;
        };
        auto saveSide = [&] { ok = timed(product, [&] { return productSave(*f.ctx, customers, round); }); };
        auto bareSide = [&] {
            bareOk = timed(bare, [&] { return bareSave(f.ctx->connection(), customers, round, bareNumber); });
        };
        if (round % 2 != 0) {
            saveSide();
            bareSide();
        } else {
            bareSide();
            saveSide();
        }
        if (!ok || !bareOk) {
            state.SkipWithError(ok ? "the bare transaction failed" : "the save failed");
            break;
        }
    }
    state.counters["save_ms"] = bench::lowTenth(product);
    state.counters["bare_ms"] = bench::lowTenth(bare);
    state.counters["ratio"] = bench::lowTenth(bare) > 0 ? bench::lowTenth(product) / bench::lowTenth(bare) : 0;
}

// Renames the customer that has five invoices, and back again.
void BM_CustomerRename(benchmark::State& state)
{
    const int invoices = int(state.range(0));
    Fixture& f = fixture(invoices);
    data::Context& ctx = *f.ctx;
    std::vector<double>& taken = times()["rename"][invoices];
    // Whether the books stand renamed, from one round to the next.
    static std::map<int, bool> renamedAt;
    bool& renamed = renamedAt[invoices];
    for (auto _ : state) {
        ctx.CUS = data::Customer{};
        ctx.CUS.CustomerNo = renamed ? "RENAMED" : Renamed;
        if (ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) != files::Level::Benign) {
            state.SkipWithError("the customer is missing");
            break;
        }
        ctx.CUS.CustomerNo = renamed ? Renamed : "RENAMED";
        const auto start = std::chrono::steady_clock::now();
        const bool ok = ctx.Relate.Customer.tryUpdate() == files::Level::Benign;
        taken.push_back(bench::msSince(start));
        if (!ok) {
            state.SkipWithError("the rename failed");
            break;
        }
        renamed = !renamed;
    }
    state.counters["rename_ms"] = bench::lowTenth(taken);
}

constexpr int Rounds = 4;
constexpr int PerRound = 50;

BENCHMARK(BM_InvoiceSave)->Apply([](benchmark::internal::Benchmark* b) {
    bench::inRounds(b, Rounds, {Small, Middle, Large}, PerRound);
});
BENCHMARK(BM_CustomerRename)->Apply([](benchmark::internal::Benchmark* b) {
    bench::inRounds(b, Rounds, {Small, Large}, PerRound);
});

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed while the application and the open files still exist.
    current().reset();
    books().clear();
    auto& t = times();
    auto low = [&t](const char* what, int size) { return bench::lowTenth(t[what][size]); };
    bool met = true;
    const std::pair<int, const char*> sizes[] = {{Small, "10,000"}, {Middle, "100,000"}, {Large, "1,000,000"}};
    for (const auto& [size, name] : sizes) {
        if (t["save"][size].empty())
            continue;
        std::printf("10-line invoice save among %s invoices: %.3f ms, the bare transaction %.3f ms\n", name,
                    low("save", size), low("bare", size));
        const std::string what = std::string("save against the bare transaction (") + name + ")";
        met &= bench::goal(what.c_str(), low("save", size) / low("bare", size), BareGoal);
    }
    if (!t["save"][Small].empty() && !t["save"][Large].empty())
        met &= bench::goal("save from 10,000 to 1,000,000 invoices", low("save", Large) / low("save", Small), GrowthGoal);
    if (!t["rename"][Small].empty() && !t["rename"][Large].empty()) {
        std::printf("cascading customer rename: %.3f ms among 10,000 invoices, %.3f ms among 1,000,000\n",
                    low("rename", Small), low("rename", Large));
        met &= bench::goal("rename from 10,000 to 1,000,000 invoices", low("rename", Large) / low("rename", Small),
                    GrowthGoal);
    }
    return met ? 0 : 1;
}
