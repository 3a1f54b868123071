#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace runtime {
class Runtime;
}

namespace ST {
// "Select Tag Set": lists, adds, renames, deletes and picks the tag user's
// named sets of one source. Parameters: "Source" (what the sets belong to) and
// "Mode" ("S" saves; anything else loads, without "&Insert"). GlobalResponse
// is 1 with the chosen set in the TagSet_ buffer, 2 after Cancel, 0 when
// closed otherwise. Copying tags into or out of the set is the caller's.
QWidget* SELECTTAGSET(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace ST

namespace routines {
void registerTagSetWindow(runtime::Runtime& rt);
} // namespace routines
