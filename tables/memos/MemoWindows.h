#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace Win {
// The memo of the invoice in the context's buffer; the caller saves the
// invoice. The parameter "ReadOnly" shows it without letting it change.
QWidget* InvoiceMemo(platform::ThreadContext& ctx, const platform::Parameters& p);
// The same for the credit memo in the context's buffer.
QWidget* CreditMemo(platform::ThreadContext& ctx, const platform::Parameters& p);
// The same for the purchase order in the context's buffer.
QWidget* PurchaseOrderMemo(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win

namespace Brw {
// The standard memos: kept up and picked from, and the memo of a blank document.
QWidget* StandardMemo(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw

namespace Upd {
// One standard memo.
QWidget* StandardMemo(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
