// A backup of a large data folder beside what the same work costs with the
// plain tools in the same run: `sqlite3 db "VACUUM INTO copy"`, then
// `zip -5` of the copy. The backup adds a check of the copy and an emptying of
// the tags, so it may cost a little more: the run fails above 1.2 times.
// BACKUP_BENCH_MB sets the size of the database (1024 unless told).
#include "bench/BenchWorld.h"
#include "shared/archive/Archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <algorithm>

namespace {

constexpr double Limit = 1.2;

// Customer-like rows of mixed text and numbers, until the file holds `mb`.
bool fill(files::Connection& c, int mb)
{
    if (const int rc = c.exec(files::Store::Data, "CREATE TABLE IF NOT EXISTS \"Bulk\" (\"_id\" INTEGER PRIMARY KEY,"
                                                  " \"Name\" TEXT, \"Address\" TEXT, \"Memo\" TEXT, \"Amount\" REAL)");
        rc != SQLITE_OK) {
        std::fprintf(stderr, "The table could not be made (%s).\n", sqlite3_errstr(rc));
        return false;
    }
    const long long rows = (long long)mb * 1024 * 1024 / 320;
    sqlite3* db = c.handle(files::Store::Data);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* in = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO \"Bulk\" (\"Name\", \"Address\", \"Memo\", \"Amount\") VALUES (?, ?, ?, ?)", -1,
                           &in, nullptr) != SQLITE_OK)
        return false;
    for (long long i = 0; i < rows; ++i) {
        const std::string name = "Customer " + std::to_string(i * 7919 % 1000003);
        const std::string address = std::to_string(i % 9973) + " Main Street, Springfield " + std::to_string(i % 97);
        const std::string memo = "Order " + std::to_string(i) + " shipped on " + std::to_string(i % 28 + 1) +
                                 " March; invoice paid in full, thank you for your business. Ref " + std::to_string(i * 31);
        sqlite3_bind_text(in, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(in, 2, address.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(in, 3, memo.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(in, 4, double(i % 100000) / 100.0);
        if (sqlite3_step(in) != SQLITE_DONE) {
            sqlite3_finalize(in);
            return false;
        }
        sqlite3_reset(in);
    }
    sqlite3_finalize(in);
    return c.exec(files::Store::Data, "COMMIT") == SQLITE_OK;
}

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int mb = qEnvironmentVariableIsSet("BACKUP_BENCH_MB") ? qEnvironmentVariableIntValue("BACKUP_BENCH_MB") : 1024;
    // On disk, as the data folder is: the copy and the archive are written there too.
    QTemporaryDir dir(QDir::tempPath() + "/backup_bench-XXXXXX");
    auto world = bench::benchWorld(dir.path(), 81000);
    const QString data = dir.path() + "/work/data";
    auto conn = bench::connectionIn(data);
    if (!fill(*conn, mb)) {
        std::fprintf(stderr, "The books could not be made: %s\n", conn->lastError().c_str());
        return 2;
    }
    const QString db = data + "/Corvanta.rkd";
    std::vector<double> ours, plain;
    for (int round = 0; round < 3; ++round) {
        const QString copy = dir.path() + "/copy.rkd", zip = dir.path() + "/plain.zip", archive = dir.path() + "/ours.zip";
        QFile::remove(copy);
        QFile::remove(zip);
        auto start = std::chrono::steady_clock::now();
        if (!run("sqlite3", {db, "VACUUM INTO '" + copy + "'"}) || !run("zip", {"-5", "-q", "-j", zip, copy})) {
            std::fprintf(stderr, "sqlite3 or zip failed\n");
            return 2;
        }
        plain.push_back(bench::msSince(start));
        start = std::chrono::steady_clock::now();
        QString why;
        if (!archive::backup(*conn, archive, &why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 2;
        }
        ours.push_back(bench::msSince(start));
        std::printf("round %d: backup %.0f ms, sqlite3 + zip -5 %.0f ms\n", round + 1, ours.back(), plain.back());
    }
    const double a = *std::min_element(ours.begin(), ours.end()), b = *std::min_element(plain.begin(), plain.end());
    std::printf("database %d MB: backup %.0f ms, sqlite3 VACUUM INTO + zip -5 %.0f ms\n", mb, a, b);
    return bench::goal("backup against VACUUM INTO and zip -5", a / b, Limit) ? 0 : 1;
}
