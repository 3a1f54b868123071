// 100,000 customers exported with their header line and imported with Auto
// into an empty table by the real run, beside the database shell's own CSV
// import of the same file into a table of the same columns and keys and into
// one without keys (timed alone and with those keys built after it, as the
// import builds its own), and its own CSV output of the same columns. The sides
// take turns over a few rounds and each keeps its fastest, so that a busy
// machine slows all of them alike. Runs without a display.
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
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int Customers = 100000;
constexpr int Rounds = 3;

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

// The shell's table: the exported columns with their declared types.
QString shellTable(const exchange::Member& m)
{
    QStringList columns;
    for (const exchange::Offered& o : exchange::offered(m))
        columns << QString::fromStdString(files::quoteName(o.field->name) + " " + o.field->sqlType() +
                                          (o.field->isText() ? " COLLATE NOCASE" : ""));
    return QStringLiteral("CREATE TABLE \"Customer\" (%1);\n").arg(columns.join(QStringLiteral(", ")));
}

// The customer keys whose fields are all exported, over the shell's table.
QString shellKeys(const exchange::Member& m)
{
    const files::TableDesc& t = m.table();
    QString sql;
    int n = 0;
    for (const files::KeyDesc& k : t.keys()) {
        QStringList parts;
        bool inFile = true;
        for (const files::KeyComponent& c : k.components) {
            const files::FieldDesc& f = t.fieldAt(c.field);
            inFile = inFile && exchange::offeredField(m, QString::fromStdString(t.prefix() + ":" + f.name));
            parts << QString::fromStdString(files::quoteName(f.name)) +
                         (c.descending ? QStringLiteral(" DESC") : QString());
        }
        if (inFile)
            sql += QStringLiteral("CREATE %1INDEX k%2 ON \"Customer\" (%3);\n")
                       .arg(k.unique ? QStringLiteral("UNIQUE ") : QString())
                       .arg(++n)
                       .arg(parts.join(QStringLiteral(", ")));
    }
    return sql;
}

// The shell on a database; false with its complaint printed when it failed.
bool shell(const QStringList& arguments, const QString& output = {})
{
    QProcess p;
    if (!output.isEmpty())
        p.setStandardOutputFile(output);
    p.start(QStringLiteral("sqlite3"), arguments);
    p.waitForFinished(-1);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    std::fprintf(stderr, "sqlite3 %s failed: %s\n", qPrintable(arguments.value(1).left(60)),
                 p.readAllStandardError().constData());
    return false;
}

// The milliseconds the work took, or a negative figure when it failed.
double timed(const std::function<bool()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    return work() ? bench::msSince(start) : -1;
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

    auto exportAll = [&] {
        exchange::ExportModel out(ctx, m);
        for (const exchange::Offered& o : out.all())
            out.chosen.push_back({o.name, o.picture});
        out.includeHeader = 1;
        return exchange::EXPORTBASIC_OPENFILE(ctx, file) && out.makeRun()->runToEnd();
    };
    auto importAll = [&] {
        const std::int64_t size = exchange::IMPORTBASIC_OPENFILE(ctx, file);
        exchange::ImportModel in(ctx, m);
        if (size <= 0 || !in.load(size))
            return false;
        in.autoAssign();
        const std::unique_ptr<exchange::ImportRun> run = in.makeRun();
        if (!run->runToEnd() || run->added() != Customers) {
            std::fprintf(stderr, "the import added %lld of %d customers\n", static_cast<long long>(run->added()),
                         Customers);
            return false;
        }
        return true;
    };
    auto emptyCustomers = [&] {
        ctx.Access.Customer.open();
        files::Transaction tx(ctx.connection());
        ctx.Access.Customer.tryEmpty();
        tx.commit();
        ctx.Access.Customer.close();
    };
    QStringList columns;
    for (const exchange::Offered& o : exchange::offered(m))
        columns << QString::fromStdString(files::quoteName(o.field->name));
    const QString dumpSql =
        QStringLiteral("SELECT %1 FROM \"Customer\" ORDER BY \"CustomerNo\"").arg(columns.join(QStringLiteral(", ")));
    // The shell's import into a fresh table, with the keys made before it or none.
    auto shellImport = [&](const QString& db, bool keyed) {
        QFile::remove(db);
        if (!shell({db, shellTable(m) + (keyed ? shellKeys(m) : QString())}))
            return -1.0;
        return timed([&] { return shell({db, QStringLiteral(".import --csv --skip 1 %1 Customer").arg(file)}); });
    };

    const QString keyedDb = dir.path() + QStringLiteral("/keyed.db"),
                  plainDb = dir.path() + QStringLiteral("/plain.db");
    std::vector<double> exports, dumps, imports, keyedImports, plainImports, keysAfter;
    for (int round = 0; round < Rounds; ++round) {
        // Who goes first changes with each round.
        auto ours = [&] {
            exports.push_back(timed(exportAll));
            emptyCustomers();
            imports.push_back(timed(importAll));
        };
        auto theShells = [&] {
            keyedImports.push_back(shellImport(keyedDb, true));
            plainImports.push_back(shellImport(plainDb, false));
            // The same keys built over the plain table once it is filled, as
            // an import into an empty file builds its own.
            keysAfter.push_back(plainImports.back() < 0 ? -1.0 : timed([&] { return shell({plainDb, shellKeys(m)}); }));
            dumps.push_back(timed([&] {
                return shell({QStringLiteral("-csv"), QStringLiteral("-header"), keyedDb, dumpSql},
                             dir.path() + QStringLiteral("/shell.csv"));
            }));
        };
        if (round == 0) {
            // The shells read the file the export writes.
            ours();
            theShells();
        } else if (round % 2) {
            theShells();
            ours();
        } else {
            ours();
            theShells();
        }
        std::printf("round %d: export %.0f ms, sqlite3 -csv %.0f ms; import with Auto %.0f ms, sqlite3 .import "
                    "into the keyed table %.0f ms, into the plain table %.0f ms and its keys after %.0f ms\n",
                    round + 1, exports.back(), dumps.back(), imports.back(), keyedImports.back(), plainImports.back(),
                    keysAfter.back());
        std::fflush(stdout);
        for (const std::vector<double>* v : {&exports, &dumps, &imports, &keyedImports, &plainImports, &keysAfter})
            if (v->back() < 0) {
                std::fprintf(stderr, "round %d did not complete\n", round + 1);
                return 1;
            }
    }
    std::vector<double> plainThenKeys;
    for (std::size_t i = 0; i < plainImports.size(); ++i)
        plainThenKeys.push_back(plainImports[i] + keysAfter[i]);
    const double exportMs = bench::lowTenth(exports), dumpMs = bench::lowTenth(dumps),
                 importMs = bench::lowTenth(imports), keyedMs = bench::lowTenth(keyedImports),
                 plainMs = bench::lowTenth(plainImports), plainThenKeysMs = bench::lowTenth(plainThenKeys);
    std::printf("fastest of %d rounds: export of %d customers with header %.0f ms, sqlite3 -csv of the same columns "
                "%.0f ms; import with Auto into an empty table %.0f ms, sqlite3 .import --csv --skip 1 into a table "
                "of the same keys %.0f ms, into one without keys %.0f ms, the same with its keys built after %.0f ms\n",
                Rounds, Customers, exportMs, dumpMs, importMs, keyedMs, plainMs, plainThenKeysMs);
    // A table without keys is not the books' table: what it saves is the
    // keys' building, which the import cannot leave out. It is shown beside.
    std::printf("csv import against sqlite3 .import into a table without keys, none built: ratio %.2f (no goal)\n",
                importMs / plainMs);
    const bool exported = bench::goal("csv export against sqlite3 -csv", exportMs / dumpMs, 2.0);
    const bool againstKeyed =
        bench::goal("csv import against sqlite3 .import into a table of the same keys", importMs / keyedMs, 1.5);
    const bool againstPlain =
        bench::goal("csv import against sqlite3 .import into a table without keys, the keys built after",
                    importMs / plainThenKeysMs, 1.5);
    rt.errors().setPresenter(nullptr);
    return exported && againstKeyed && againstPlain ? 0 : 1;
}
