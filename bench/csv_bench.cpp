// 100,000 customers exported with their header line and imported with Auto
// into an empty table by the real run, beside the database shell's own CSV
// import into a table of the same columns and indexes and its own CSV output
// of the same columns, in the same run. Each may take at most twice the
// shell's time. Runs without a display.
#include "bench/BenchWorld.h"
#include "data/Context.h"
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "exchange/Csv.h"
#include "exchange/ExportModel.h"
#include "exchange/ImportModel.h"
#include "platform/files/Connection.h"
#include "platform/files/Table.h"
#include "platform/runtime/Runtime.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

constexpr int Customers = 100000;
constexpr double Allowed = 2.0;

struct Quiet : errors::Presenter {
    unsigned present(const errors::Message& m) override { return m.defaultButton; }
};

void fill(data::Context& ctx)
{
    ctx.Access.Customer.open();
    files::Transaction tx(ctx.connection());
    for (int i = 1; i <= Customers; ++i) {
        ctx.CUS = data::Customer{};
        ctx.CUS.CustomerNo = QStringLiteral("C%1").arg(i, 6, 10, QChar('0'));
        ctx.CUS.LName = QStringLiteral("Name %1").arg(i);
        ctx.CUS.Company = QStringLiteral("Company \"%1\", Ltd").arg(i);
        ctx.CUS.City = "Dunmere";
        ctx.CUS.Balance = i * 1.25;
        ctx.CUS.Date = 80000 + i % 365;
        ctx.CUS.CreditCardNo = "4111111111111111";
        ctx.Access.Customer.tryInsert();
    }
    tx.commit();
    ctx.Access.Customer.close();
}

// The shell's table: the exported columns with their declared types, and
// the customer keys over them.
QString shellSchema(const exchange::Member& m)
{
    const files::TableDesc& t = m.table();
    QStringList columns;
    for (const exchange::Offered& o : exchange::offered(m))
        columns << QString::fromStdString(files::quoteName(o.field->name) + " " + o.field->sqlType() +
                                          (o.field->isText() ? " COLLATE NOCASE" : ""));
    QString sql = QStringLiteral("CREATE TABLE \"Customer\" (%1);\n").arg(columns.join(QStringLiteral(", ")));
    int n = 0;
    for (const files::KeyDesc& k : t.keys()) {
        QStringList parts;
        bool inFile = true;
        for (const files::KeyComponent& c : k.components) {
            const files::FieldDesc& f = t.fieldAt(c.field);
            inFile = inFile && exchange::offeredField(m, QString::fromStdString(t.prefix() + ":" + f.name));
            parts << QString::fromStdString(files::quoteName(f.name)) + (c.descending ? QStringLiteral(" DESC") : QString());
        }
        if (inFile)
            sql += QStringLiteral("CREATE INDEX k%1 ON \"Customer\" (%2);\n").arg(++n).arg(parts.join(QStringLiteral(", ")));
    }
    return sql;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir(bench::scratchFolder(QStringLiteral("csv")));
    auto world = bench::benchWorld(dir.path(), 81000);
    Quiet quiet;
    runtime::Runtime& rt = runtime::Runtime::get();
    rt.errors().setPresenter(&quiet);
    ROUTINES::INIT(&rt.errors(), nullptr);
    data::useDataContexts(*world);
    data::createAndSeed(*world);
    data::Context ctx(*world);
    ctx.setErrors(&rt.errors());
    fill(ctx);
    const exchange::Member& m = *exchange::memberOfExport(QStringLiteral("Win:ExportCustomer"));
    const QString file = dir.path() + QStringLiteral("/customers.csv");

    auto start = std::chrono::steady_clock::now();
    exchange::ExportModel out(ctx, m);
    for (const exchange::Offered& o : out.all())
        out.chosen.push_back({o.name, o.picture});
    out.includeHeader = 1;
    if (!exchange::EXPORTBASIC_OPENFILE(ctx, file) || !out.makeRun()->runToEnd()) {
        std::fprintf(stderr, "the export did not complete\n");
        return 1;
    }
    const double exportMs = bench::msSince(start);

    ctx.Access.Customer.open();
    {
        files::Transaction tx(ctx.connection());
        ctx.Access.Customer.tryEmpty();
        tx.commit();
    }
    ctx.Access.Customer.close();
    start = std::chrono::steady_clock::now();
    const std::int64_t size = exchange::IMPORTBASIC_OPENFILE(ctx, file);
    exchange::ImportModel in(ctx, m);
    if (size <= 0 || !in.load(size)) {
        std::fprintf(stderr, "the file did not open\n");
        return 1;
    }
    in.autoAssign();
    const std::unique_ptr<exchange::ImportRun> run = in.makeRun();
    const bool imported = run->runToEnd();
    const double importMs = bench::msSince(start);
    if (!imported || run->added() != Customers) {
        std::fprintf(stderr, "the import added %lld of %d customers\n", static_cast<long long>(run->added()),
                     Customers);
        return 1;
    }

    const QString shellDb = dir.path() + QStringLiteral("/shell.db");
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {shellDb, shellSchema(m)});
    shell.waitForFinished(-1);
    start = std::chrono::steady_clock::now();
    shell.start(QStringLiteral("sqlite3"),
                {shellDb, QStringLiteral(".import --csv --skip 1 %1 Customer").arg(file)});
    shell.waitForFinished(-1);
    const double shellMs = bench::msSince(start);
    if (shell.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", shell.readAllStandardError().constData());
        return 1;
    }
    QStringList columns;
    for (const exchange::Offered& o : exchange::offered(m))
        columns << QString::fromStdString(files::quoteName(o.field->name));
    QProcess dump;
    dump.setStandardOutputFile(dir.path() + QStringLiteral("/shell.csv"));
    start = std::chrono::steady_clock::now();
    dump.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), shellDb,
                                          QStringLiteral("SELECT %1 FROM \"Customer\" ORDER BY \"CustomerNo\"")
                                              .arg(columns.join(QStringLiteral(", ")))});
    dump.waitForFinished(-1);
    const double shellOutMs = bench::msSince(start);
    if (dump.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 -csv failed: %s\n", dump.readAllStandardError().constData());
        return 1;
    }
    std::printf("export of %d customers with header: %.0f ms\n", Customers, exportMs);
    std::printf("sqlite3 -csv of the same columns: %.0f ms\n", shellOutMs);
    std::printf("import with Auto into an empty table: %.0f ms\n", importMs);
    std::printf("sqlite3 .import --csv --skip 1: %.0f ms\n", shellMs);
    const bool exported = bench::goal("csv export against sqlite3 -csv", exportMs / shellOutMs, Allowed);
    const bool importedInTime = bench::goal("csv import against sqlite3 .import", importMs / shellMs, Allowed);
    rt.errors().setPresenter(nullptr);
    return exported && importedInTime ? 0 : 1;
}
