#pragma once

// The main of a benchmark that compares two runs: offscreen unless told
// otherwise, the benchmarks, then `after`, which takes the fixture down while
// the application still lives and prints the comparison; its answer is the
// program's exit code.

#include <benchmark/benchmark.h>

#include <QApplication>

namespace bench {

template <class After> int runBenchmarks(int argc, char** argv, After after)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return after();
}

} // namespace bench
