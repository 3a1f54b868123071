#pragma once

// The finance history of one customer: its invoices' charges, payments,
// credits, credit memos, finance charges and opening balance, with the
// payments added, changed and deleted through the payment form. One window
// per customer: asking again for the same customer brings it forward.

#include "platform/context/ThreadContext.h"

class QWidget;

namespace Brw {
// Works on the customer in the thread's Customer buffer.
QWidget* CustomerFinanceHistory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw

namespace tables::customers {
// Windows the history starts by name; a button stays disabled until its window is registered.
inline constexpr const char* PaymentFormName = "Upd:CustomerFinanceHistory";
inline constexpr const char* InvoiceFormName = "Upd:Invoice";
inline constexpr const char* CreditMemoFormName = "Upd:CreditMemo";
inline constexpr const char* FinanceHistoryReport = "Prn:CustomerFinanceHistory";
} // namespace tables::customers
