#pragma once

// The station's scratch table (TempFile) serves several users in turn: the
// back-order runs and their list, and the best-seller run with its reports.
// Each holds it while its rows matter to it, so that another user's clearing
// does not take them away underneath.

#include "data/Context.h"

namespace data {

class ScratchHold {
public:
    ScratchHold();
    ~ScratchHold();
    ScratchHold(const ScratchHold&) = delete;
    ScratchHold& operator=(const ScratchHold&) = delete;

    // Holds in this process (the station's windows share one scratch file).
    static int held();
};

enum class ScratchEmptied { Emptied, Held, Failed };

// "Delete TempFile.rkd": the station's connections keep the scratch database
// open, so its rows go and the file stays. Nothing is done while anybody
// holds the table but `own`; a station that never used it has nothing to
// empty and gets no file. A failure is noted on ctx.Access.TempFile, not shown.
ScratchEmptied emptyScratch(Context& ctx, const ScratchHold* own = nullptr);

// A user's fresh start, inside its own write on the scratch database: every
// row goes, or, while another user holds the table, every row but those
// naming a customer (the back-order runs' own).
files::Status clearScratchFor(Context& ctx, const ScratchHold& own);

} // namespace data
