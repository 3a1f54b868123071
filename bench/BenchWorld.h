#pragma once

// What the benchmarks share: a world of the benchmark's own (working and data
// folder and settings file below one temporary folder), a scratch folder, a
// connection to books there, invoices to fill them with, and the figure they
// compare.

#include "platform/files/Connection.h"
#include "platform/world/World.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

inline std::unique_ptr<platform::World> benchWorld(const QString& folder, std::int32_t today)
{
    platform::World::Options o;
    o.workingFolder = folder + "/work";
    o.dataFolder = folder + "/work/data";
    o.settingsFile = folder + "/settings.ini";
    o.today = today;
    QDir().mkpath(o.dataFolder);
    return std::make_unique<platform::World>(o);
}

// In memory where there is a memory file system: the disk's sync at each
// commit would otherwise hide what the size of the books costs.
inline QString scratchFolder(const QString& name)
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return base + "/" + name + "-XXXXXX";
}

// A connection to books of the benchmark's own in a folder, as a station opens them.
inline std::unique_ptr<files::Connection> connectionIn(const QString& folder)
{
    files::Connection::Options o;
    o.dataDatabase = folder + "/Corvanta.rkd";
    o.workDatabase = folder + "/TempFile.rkd";
    return std::make_unique<files::Connection>(o);
}

// Invoices 1 to `invoices` of 100 owed each, customer C1 to C`customers` in
// turn, their dates over 700 days; within the caller's transaction.
inline void addInvoices(files::Connection& c, int invoices, int customers)
{
    files::Statement inv = c.prepare(files::Store::Data,
                                     "INSERT INTO \"Invoice\" (\"RECORDNO\",\"InvoiceNo\",\"CustomerNo\",\"LName\","
                                     "\"Date\",\"TotalDue\",\"AmountOwed\") VALUES (?,?,?,'Hale',?,100,100)");
    for (int i = 1; i <= invoices; ++i) {
        inv.bindInt(1, i);
        inv.bindInt(2, i);
        inv.bindText(3, "C" + std::to_string(1 + i % customers));
        inv.bindInt(4, 80000 + i % 700);
        inv.step();
        sqlite3_reset(inv.get());
    }
}

inline double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// What the fastest tenth of the runs took: the other programs of a busy
// machine only ever add to a run, so the low end is what the work costs.
inline double lowTenth(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t.empty() ? 0 : t[t.size() / 10];
}

// Times each side once a round for `rounds` rounds, the sides' order turned
// about every other round: a busy spell of a shared machine, or the cache one
// side leaves warm, then falls on every side alike. The milliseconds of each
// side's runs, by side; empty when a side failed (the side says why).
// `before`, untimed, runs ahead of each side: what one side left (say,
// writes the disk has still to make) is then not paid for by the next.
inline std::vector<std::vector<double>> alternate(int rounds, const std::vector<std::function<bool()>>& sides,
                                                  const std::function<void()>& before = {})
{
    std::vector<std::vector<double>> ms(sides.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const std::size_t side = round % 2 ? sides.size() - 1 - i : i;
            if (before)
                before();
            const auto start = std::chrono::steady_clock::now();
            if (!sides[side]())
                return {};
            ms[side].push_back(msSince(start));
        }
    return ms;
}

// Whether a goal was missed or a run could not do its work in this process.
inline bool& anyMissed()
{
    static bool missed = false;
    return missed;
}

// Prints one goal's figure; false when it is missed, and the program then fails (see verdict).
inline bool goal(const char* what, double ratio, double limit)
{
    const bool met = ratio <= limit;
    std::printf("%s: ratio %.2f (goal at most %.1f) %s\n", what, ratio, limit, met ? "met" : "MISSED");
    std::fflush(stdout);
    if (!met)
        anyMissed() = true;
    return met;
}

// A run that could not do its work: said, and the program fails.
inline void failed(const char* why)
{
    std::fprintf(stderr, "failed: %s\n", why);
    anyMissed() = true;
}

// The runs of each side of a comparison (a size of the books, a way of doing
// the work), kept across a benchmark's rounds.
class Sides {
public:
    void add(long side, double value) { runs_[side].push_back(value); }
    bool has(long side) const { return runs_.count(side) && !runs_.at(side).empty(); }
    double low(long side) const { return lowTenth(runs_.at(side)); }
    // Side a's fastest tenth against side b's as a goal (see goal); true when
    // a side has no runs (a filtered run has nothing to compare).
    bool goal(const char* what, long a, long b, double limit) const
    {
        return !has(a) || !has(b) || bench::goal(what, low(a) / low(b), limit);
    }

private:
    std::map<long, std::vector<double>> runs_;
};

// The program's answer: 0 when every goal was met and every run did its work.
inline int verdict()
{
    return anyMissed() ? 1 : 0;
}

} // namespace bench
