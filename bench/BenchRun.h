#pragma once

// The benchmarks registered with the benchmark library, run with a report
// that notes every run stopped with an error: such a run fails the program
// (see bench::verdict) as a missed goal does, not only the console's line.

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <initializer_list>
#include <vector>

namespace bench {

class NotingReporter : public benchmark::ConsoleReporter {
public:
    NotingReporter()
        : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.error_occurred)
                failed((r.benchmark_name() + ": " + r.error_message).c_str());
        benchmark::ConsoleReporter::ReportRuns(runs);
    }
};

// The sizes in turn over `rounds` short rounds of `iterations` runs each, so
// that a busy spell of a shared machine falls on every size alike rather than
// on one size's run.
inline void inRounds(benchmark::internal::Benchmark* b, int rounds, std::initializer_list<int> sizes, int iterations)
{
    for (int round = 0; round < rounds; ++round)
        for (const int size : sizes)
            b->Arg(size);
    b->Unit(benchmark::kMillisecond)->Iterations(iterations);
}

inline void runRegistered(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    NotingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace bench
