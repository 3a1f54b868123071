// A backup and a restore of books of 100,000 invoices and 1,000,000 lines, in
// the program's own tables with all their keys, beside what the same work
// costs with the plain tools in the same run, the sides in alternating rounds:
// the backup beside `sqlite3 db "VACUUM INTO copy"` and `zip -5` of the copy
// (fails above 1.2 times), the restore beside `unzip` and a copy of the
// database into place (fails above 1.5 times). The program's runs add their
// checks, the tags' emptying and the restore's one transaction.
// BACKUP_BENCH_INVOICES sets the number of invoices (ten lines each).
#include "bench/BenchWorld.h"
#include "data/Context.h"
#include "data/seed/Seed.h"
#include "shared/archive/Archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

constexpr double BackupGoal = 1.2;
constexpr double RestoreGoal = 1.5;
constexpr int BackupRounds = 3;
// A restore is mostly the disk's writing and syncing, which other programs' writing moves the most.
constexpr int RestoreRounds = 5;
constexpr int LinesPerInvoice = 10;

// Invoices of 2,000 customers, each with its lines of 5,000 stock items, the
// text fields filled as a firm's are.
bool fill(files::Connection& c, int invoices)
{
    if (c.exec(files::Store::Data, "BEGIN") != SQLITE_OK)
        return false;
    files::Statement inv = c.prepare(
        files::Store::Data,
        "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"LName\",\"FName\",\"Company\",\"SADDRESS\","
        "\"SCity\",\"SState\",\"SZipCode\",\"POnumber\",\"SalesmanNo\",\"Date\",\"Year\",\"Month\",\"AMOUNT\",\"Tax\","
        "\"RETAIL\",\"TotalDue\",\"AmountOwed\",\"SHIPPINGMETHOD\",\"SHIPPINGTRACKINGNO\",\"Memos\",\"CURRENCYRATE\","
        "\"DISPLAYCURRENCYTYPE\",\"CURRENCYSYMBOL\") VALUES (?,?,?,?,?,?,?,?,'NY',?,?,?,?,?,?,?,?,?,?,?,'Ground',?,?,1,"
        "'x,xxx.xx','$')");
    files::Statement dec = c.prepare(
        files::Store::Data,
        "INSERT INTO \"Description\" (\"RECORDNO\",\"InvoiceNo\",\"ItemNo\",\"CustomerNo\",\"SalesNo\",\"VENDOR\","
        "\"CATAGORY\",\"SUBCATAGORY\",\"DESCRIPTION\",\"QUANTITY\",\"COST\",\"PRICE\",\"AMOUNT\",\"TAX\",\"StockNo\","
        "\"Date\",\"MONTH\",\"YEAR\",\"TAXABLE\") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)");
    if (!inv.valid() || !dec.valid())
        return false;
    for (int i = 1; i <= invoices; ++i) {
        const int customer = i % 2000;
        const int date = 80000 + i % 1500;
        const std::string cno = "C" + std::to_string(customer);
        double total = 0;
        for (int item = 1; item <= LinesPerInvoice; ++item) {
            const int n = (i - 1) * LinesPerInvoice + item;
            const int stock = (i * 7 + item * 131) % 5000;
            const double qty = 1 + n % 9, price = 1.25 + stock % 400;
            dec.bindInt(1, n);
            dec.bindInt(2, i);
            dec.bindInt(3, item);
            dec.bindText(4, cno);
            dec.bindText(5, "S" + std::to_string(i % 12));
            dec.bindText(6, "Vendor " + std::to_string(stock % 80));
            dec.bindText(7, "Category " + std::to_string(stock % 30));
            dec.bindText(8, "Sub " + std::to_string(stock % 7));
            dec.bindText(9, "Item " + std::to_string(stock) + ", boxed, size " + std::to_string(stock % 13) +
                                (n % 3 ? "" : ", delivered to the back door"));
            dec.bindReal(10, qty);
            dec.bindReal(11, price * 0.6);
            dec.bindReal(12, price);
            dec.bindReal(13, qty * price);
            dec.bindReal(14, qty * price * 0.08);
            dec.bindText(15, "ST" + std::to_string(stock));
            dec.bindInt(16, date);
            dec.bindInt(17, 1 + i % 12);
            dec.bindInt(18, 2021 + i % 4);
            if (dec.step() != SQLITE_DONE)
                return false;
            sqlite3_reset(dec.get());
            total += qty * price;
        }
        inv.bindInt(1, i);
        inv.bindInt(2, i);
        inv.bindText(3, cno);
        inv.bindText(4, "Surname" + std::to_string(customer % 700));
        inv.bindText(5, "First" + std::to_string(customer % 90));
        inv.bindText(6, "Company " + std::to_string(customer) + " Ltd");
        inv.bindText(7, std::to_string(customer % 997) + " Main Street");
        inv.bindText(8, "Springfield " + std::to_string(customer % 40));
        inv.bindText(9, std::to_string(10000 + customer % 9000));
        inv.bindText(10, "PO" + std::to_string(i * 3));
        inv.bindText(11, "S" + std::to_string(i % 12));
        inv.bindInt(12, date);
        inv.bindInt(13, 2021 + i % 4);
        inv.bindInt(14, 1 + i % 12);
        inv.bindReal(15, total);
        inv.bindReal(16, total * 0.08);
        inv.bindReal(17, total);
        inv.bindReal(18, total * 1.08);
        inv.bindReal(19, i % 5 ? 0 : total * 1.08);
        inv.bindText(20, "1Z" + std::to_string(1000000000LL + i));
        inv.bindText(21, i % 4 ? "" : "Deliver before noon; call ahead.");
        if (inv.step() != SQLITE_DONE)
            return false;
        sqlite3_reset(inv.get());
    }
    return c.exec(files::Store::Data, "COMMIT") == SQLITE_OK;
}

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    const bool ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return ok;
}

double fileMb(const QString& file)
{
    return double(QFileInfo(file).size()) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int invoices =
        qEnvironmentVariableIsSet("BACKUP_BENCH_INVOICES") ? qEnvironmentVariableIntValue("BACKUP_BENCH_INVOICES") : 100000;
    // On disk, as the data folder is: the copies and the archives are written there too.
    QTemporaryDir dir(QDir::tempPath() + "/backup_bench-XXXXXX");
    auto world = bench::benchWorld(dir.path(), 81000);
    QString why;
    if (data::createAndSeed(*world, &why) != files::Status::Ok) {
        std::fprintf(stderr, "The books could not be made: %s\n", qPrintable(why));
        return 2;
    }
    data::Context ctx(*world);
    files::Connection& conn = ctx.connection();
    if (!fill(conn, invoices)) {
        std::fprintf(stderr, "The invoices could not be written: %s\n", conn.lastError().c_str());
        return 2;
    }
    const QString db = conn.path(files::Store::Data);
    const QString copy = dir.path() + "/copy.rkd", plainZip = dir.path() + "/plain.zip", ours = dir.path() + "/ours.zip";
    const QString unzipped = dir.path() + "/unzipped", placed = dir.path() + "/placed.rkd";

    // The plain tools leave their files to the disk's writing later, the
    // program syncs its own: each side starts with nothing of the other's
    // left to write.
    const auto flush = [] { ::sync(); };
    const auto said = [&why](bool done) {
        if (!done)
            std::fprintf(stderr, "%s\n", qPrintable(why));
        return done;
    };
    const auto backups = bench::alternate(
        BackupRounds, {[&] {
                     QFile::remove(copy);
                     QFile::remove(plainZip);
                     return run("sqlite3", {db, "VACUUM INTO '" + copy + "'"}) &&
                            run("zip", {"-5", "-q", "-j", plainZip, copy});
                 },
                 [&] { return said(archive::backup(conn, ours, &why)); }},
        flush);
    if (backups.empty())
        return 2;
    const auto restores = bench::alternate(
        RestoreRounds, {[&] {
                     QDir(unzipped).removeRecursively();
                     return run("unzip", {"-q", "-o", plainZip, "-d", unzipped}) &&
                            run("cp", {unzipped + "/copy.rkd", placed});
                 },
                 [&] { return said(archive::restore(conn, ours, true, &why) == archive::Restored::Done); }},
        flush);
    if (restores.empty())
        return 2;
    for (int r = 0; r < BackupRounds; ++r)
        std::printf("round %d: backup %.0f ms, VACUUM INTO + zip -5 %.0f ms\n", r + 1, backups[1][r], backups[0][r]);
    for (int r = 0; r < RestoreRounds; ++r)
        std::printf("round %d: restore %.0f ms, unzip + cp %.0f ms\n", r + 1, restores[1][r], restores[0][r]);
    std::printf("%d invoices, %d lines: database %.0f MB, archive %.0f MB\n", invoices, invoices * LinesPerInvoice,
                fileMb(db), fileMb(ours));
    bool met = bench::goal("backup against VACUUM INTO and zip -5",
                           bench::lowTenth(backups[1]) / bench::lowTenth(backups[0]), BackupGoal);
    met = bench::goal("restore against unzip and a copy into place",
                      bench::lowTenth(restores[1]) / bench::lowTenth(restores[0]), RestoreGoal) && met;
    return met ? 0 : 1;
}
