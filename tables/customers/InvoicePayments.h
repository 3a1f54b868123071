#pragma once

// The payments of one invoice: its charge, its payments and its "CREDIT"
// record, with their sum as the invoice's ending balance, the payments
// added, changed and deleted through the invoice payment form.

#include "platform/context/ThreadContext.h"

class QWidget;

namespace Brw {
// Works on the invoice in the thread's Invoice buffer. The finance state comes
// as "financeState", else as the caller left GLO:TestData (read once here).
QWidget* InvoiceFinanceHistory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw
