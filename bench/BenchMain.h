#pragma once

// The main of a benchmark that compares two runs: offscreen unless told
// otherwise, the benchmarks, then `after`, which takes the fixture down while
// the application still lives and prints the comparison through bench::goal.
// The program fails when `after` answers non-zero, a goal was missed or a run
// stopped with an error.

#include "bench/BenchRun.h"

#include <QApplication>

namespace bench {

template <class After> int runBenchmarks(int argc, char** argv, After after)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    runRegistered(argc, argv);
    const int answer = after();
    return answer ? answer : verdict();
}

} // namespace bench
