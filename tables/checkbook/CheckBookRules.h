#pragma once

// The cheque-book windows' rules without their windows.

#include "data/Context.h"
#include "platform/window/Controls.h"

#include <QString>

namespace tables::checkbook {

// The entry's kind brought into its record (both flags, the texts a kind
// fills or clears) and into the form's controls (prompts, what may be typed).
window::ControlStates kindSettings(data::ChckBook& entry);

// A cheque the lists may print: numbered, not voided, not a deposit or an
// opening balance, and neither printed nor reconciled yet.
bool printableCheque(const data::ChckBook& entry);
// The filter of the same cheques, for a list.
QString printableFilter();

// Printed or reconciled: the form only shows it.
bool viewOnlyEntry(const data::ChckBook& entry);

// The dates of the entries marked, first to last.
struct DateSpan {
    std::int32_t first = 0, last = 0;
    void add(std::int32_t date);
};

// The tagged entries (tag table 8) marked reconciled today, in one posting;
// an entry gone meanwhile is passed over. The tags are removed after. False
// when the posting failed (it said why); else the marked entries' dates are
// added to *marked.
bool reconcileTagged(data::Context& ctx, std::int32_t today, DateSpan* marked = nullptr);

} // namespace tables::checkbook
