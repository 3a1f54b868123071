#pragma once

// The sales people of the firm: their list, the lookup the customer, vendor
// and document forms pick one from (the choice is left in the caller's SAL
// buffer), and the form of one sales person.

#include "platform/runtime/Runtime.h"

#include <QWidget>

namespace Brw {
QWidget* SalesPerson(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* GetSalesPerson(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw

namespace Upd {
QWidget* Salesman(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd

namespace tables {
// The three windows, and the canceller of a sales person a dead station left half added.
void registerSalesPersonWindows(runtime::Runtime& rt);
} // namespace tables
