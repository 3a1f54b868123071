#pragma once

// Lines copied into a new invoice take their stock only when the invoice is
// saved. Which lines those are is kept beside them in the shared database,
// in the posting that writes them, so that whoever ends the draft (its own
// form, or another station cleaning up after a dead one) gives back only the
// stock that was taken.

#include "platform/files/Connection.h"
#include "platform/files/Types.h"

#include <vector>

namespace rules {

// Notes the lines (DEC:RECORDNO) of the invoice as not booked yet.
files::Status markUnbooked(files::Connection& conn, files::Int32 invoiceNo, const std::vector<files::Int32>& lines);
// The invoice's lines that took no stock yet; none when nothing was noted.
files::Status unbookedLines(files::Connection& conn, files::Int32 invoiceNo, std::vector<files::Int32>& out);
// The invoice's notes go: its lines are booked, or gone.
files::Status clearUnbooked(files::Connection& conn, files::Int32 invoiceNo);

} // namespace rules
