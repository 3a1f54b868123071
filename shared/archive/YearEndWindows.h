#pragma once

#include <QString>

#include <cstdint>

namespace runtime {
class Runtime;
}
namespace data {
class Context;
struct RunMark;
} // namespace data

namespace archive {

// The year-end close-out window and its steps under their procedure names.
void registerYearEndWindows(runtime::Runtime& rt);

// Finishes a close-out that was killed part way, from the step its mark
// names to the end (the new numbers included), as the window would have:
// each step is safe to run again. The caller holds the folder. False with
// `error` when the end could not be reached; the mark stays then.
bool finishCloseOut(data::Context& ctx, const data::RunMark& mark, QString* error);
// The whole close-out without its windows: the archive, the mark, every step
// and the new numbers when asked (from `start`), as the window runs them.
bool closeOutBooks(data::Context& ctx, std::int32_t cutoff, bool newNumbers, std::int32_t start, QString* error);

} // namespace archive
