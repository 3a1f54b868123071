#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace Win {
// "Select Terms for Payment...": the three payment terms of the context's
// Invoice buffer, with the default amounts; written into the buffer by OK,
// left as they were by Cancel.
QWidget* InvoiceTerm(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win
