#pragma once

// The long runs that cannot be one transaction (the conversion, the year-end
// close-out, the invoice renumbering) mark the books before their first step
// and clear the mark after their last, so that a run killed part way is
// never mistaken for books in order: the next start finds the mark, says
// which run did not finish and offers to finish it. Each run is made safe to
// run again from the start; what a run must not do twice it notes as done in
// the transaction that does it.

#include "platform/files/Connection.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace data {

namespace runs {
inline constexpr const char* Conversion = "conversion";
inline constexpr const char* CloseOut = "close-out";
inline constexpr const char* Renumbering = "renumbering";
} // namespace runs

struct RunMark {
    QString run;     // one of runs::
    QString params;  // what the run needs to run again, as it writes it
    int step = 0;    // the step the run has reached, as it counts them
    QString archive; // the archive written before the first step, if any
};

// Marks the books, in a transaction of its own (or the caller's).
bool markRun(files::Connection& conn, const RunMark& mark, QString* error);
// The step reached; inside the caller's transaction when it has one.
bool markStep(files::Connection& conn, const QString& run, int step);
// Notes an item (a record's id, with a value of the run's) in the
// transaction that did it or planned it: done and not to be done again, or
// planned and still to do, as the run reads its notes.
bool noteDone(files::Connection& conn, const QString& run, std::int64_t item, std::int64_t value = 0);
bool wasDone(files::Connection& conn, const QString& run, std::int64_t item);
bool forgetNote(files::Connection& conn, const QString& run, std::int64_t item);
// The run's notes, item and value, in the order of their values.
std::vector<std::pair<std::int64_t, std::int64_t>> notes(files::Connection& conn, const QString& run);
// The run's mark and what it noted go.
bool clearRun(files::Connection& conn, const QString& run, QString* error);

std::optional<RunMark> unfinishedRun(files::Connection& conn, const QString& run);
std::vector<RunMark> unfinishedRuns(files::Connection& conn);

// What the start says of a run that did not finish.
QString unfinishedText(const RunMark& mark);

} // namespace data
