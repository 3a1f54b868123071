// Three stations reserving 1,000 numbers each at once, each in a process of
// its own as on three machines: none may be refused, the slowest single
// reservation may take at most 20 times the median one, and the three must
// finish within 1.5 times of each other.
#include "bench/BenchWorld.h"
#include "data/Context.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Stations = 3;
constexpr int Numbers = 1000;
constexpr double SlowestGoal = 20.0;
constexpr double FinishGoal = 1.5;

// What one station sends back: each reservation's time, then its refusals and when it finished.
struct Report {
    std::vector<double> ms;
    int refused = 0;
    double finished = 0;
};

// Runs in the forked child and never returns: each path ends in _exit, with 0 once the whole
// result is sent and 2 otherwise. Returning would let the child go on in main's fork loop and
// later destroy its copy of the temporary folder's owner, removing the folder under the other
// stations.
void station(const QString& folder, int go, int out)
{
    auto world = bench::benchWorld(folder, 81000);
    data::Context ctx(*world);
    ctx.setErrors(nullptr);
    if (ctx.Access.Invoice.open() != files::Level::Benign)
        _exit(2);
    char c;
    // Blocks until main writes, and takes just one byte so that the others are left for the other
    // stations. Opening the table is therefore in none of the times.
    if (::read(go, &c, 1) != 1)
        _exit(2);
    const auto start = std::chrono::steady_clock::now();
    std::vector<double> ms;
    int refused = 0;
    for (int i = 0; i < Numbers; ++i) {
        const auto t = std::chrono::steady_clock::now();
        data::Invoice::table().clear(ctx.INV);
        if (ctx.Access.Invoice.tryPrimeAutoInc() != files::Level::Benign)
            ++refused;
        ms.push_back(bench::msSince(t));
    }
    const double finished = bench::msSince(start);
    // Order and sizes must match the reads in main, since nothing in the pipe marks where a part
    // ends: 1,000 doubles, one int, one double.
    const bool sent = ::write(out, ms.data(), ms.size() * sizeof(double)) == ssize_t(ms.size() * sizeof(double)) &&
                      ::write(out, &refused, sizeof refused) == ssize_t(sizeof refused) &&
                      ::write(out, &finished, sizeof finished) == ssize_t(sizeof finished);
    _exit(sent ? 0 : 2);
}

// Loops because a pipe may hand over fewer bytes than asked for. False means an error or that the
// writer closed before n bytes came.
bool readAll(int fd, void* to, std::size_t n)
{
    auto* p = static_cast<char*>(to);
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got <= 0)
            return false;
        p += got;
        n -= std::size_t(got);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(bench::scratchFolder(QStringLiteral("numbering_bench")));
    {
        // The table is made before the stations start, and closed before they are forked.
        auto world = bench::benchWorld(dir.path(), 81000);
        data::Context ctx(*world);
        if (ctx.Access.Invoice.open() != files::Level::Benign)
            return 2;
        ctx.Access.Invoice.close();
    }
    int go[2];
    if (::pipe(go) != 0)
        return 2;
    std::vector<int> outs;
    std::vector<pid_t> pids;
    for (int i = 0; i < Stations; ++i) {
        int out[2];
        if (::pipe(out) != 0)
            return 2;
        // Forked before main closes its copy of the write end, and closed before the next fork, so
        // that only this station holds it and its exit ends main's read.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(out[0]);
            station(dir.path(), go[0], out[1]);
        }
        ::close(out[1]);
        outs.push_back(out[0]);
        pids.push_back(pid);
    }
    const char start[Stations] = {};
    if (::write(go[1], start, sizeof start) != Stations)
        return 2;
    std::vector<Report> reports(Stations);
    bool complete = true;
    for (int i = 0; i < Stations; ++i) {
        // Sized first, as readAll writes straight into the vector's memory.
        reports[std::size_t(i)].ms.resize(Numbers);
        // Read before the waitpid calls, or a station blocked on a full pipe would never exit. A
        // failed station does not stop the reading of the next.
        complete &= readAll(outs[std::size_t(i)], reports[std::size_t(i)].ms.data(), Numbers * sizeof(double)) &&
                    readAll(outs[std::size_t(i)], &reports[std::size_t(i)].refused, sizeof(int)) &&
                    readAll(outs[std::size_t(i)], &reports[std::size_t(i)].finished, sizeof(double));
    }
    for (pid_t pid : pids)
        ::waitpid(pid, nullptr, 0);
    if (!complete) {
        std::printf("a station did not finish\n");
        return 1;
    }
    std::vector<double> all;
    int refused = 0;
    double first = 1e300, last = 0;
    for (const Report& r : reports) {
        all.insert(all.end(), r.ms.begin(), r.ms.end());
        refused += r.refused;
        first = std::min(first, r.finished);
        last = std::max(last, r.finished);
        std::printf("station: %d numbers in %.0f ms, %d refused\n", Numbers, r.finished, r.refused);
    }
    std::sort(all.begin(), all.end());
    // With 3,000 sorted times this is index 1500, the upper of the two middle ones; the
    // percentiles below take indexes 2970 and 2997.
    const double median = all[all.size() / 2];
    const double slowest = all.back();
    std::printf("reservations: median %.3f ms, 99th percentile %.3f ms, 999th per mille %.3f ms, slowest %.3f ms\n",
                median, all[all.size() * 99 / 100], all[all.size() * 999 / 1000], slowest);
    bool met = refused == 0;
    std::printf("refused: %d (goal none) %s\n", refused, met ? "met" : "MISSED");
    // A median of 0.5 ms and a slowest of 9 ms give 18, within the goal. Using &= still calls both
    // goals after a miss.
    met &= bench::goal("slowest reservation against the median", slowest / median, SlowestGoal);
    met &= bench::goal("last station's finish against the first's", last / first, FinishGoal);
    return met ? 0 : 1;
}
