#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace runtime {
class Runtime;
}

namespace Win {
// "Select Dates...": a date range into GLO:StartDate and GLO:EndDate, or one
// date when GLO:SelectString is "MonthandYear" (GLO:EndDate is then 0).
QWidget* AskforDay(platform::ThreadContext& ctx, const platform::Parameters& p);
// The first free label (or cheque) position into GLO:Row and the copies per
// label into GLO:NoCopies; GLO:TestData says which labels.
QWidget* AskforColumnRow(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win

namespace routines {
// Makes the report prompts known to the runtime by their names.
void registerPrompts(runtime::Runtime& rt);
} // namespace routines
