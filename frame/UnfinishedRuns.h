#pragma once

namespace data {
class Context;
}

namespace frame {

// After a good start, before the frame opens: each long run that the books
// show did not finish (killed part way) is named, and the operator may
// finish it, undo a close-out from the archive it wrote first, or quit.
// Nothing else is done with the books until then: false when the program
// is to stop (the operator quit, or the finish failed and said why).
bool settleUnfinishedRuns(data::Context& ctx);

} // namespace frame
