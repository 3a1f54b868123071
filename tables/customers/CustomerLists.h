#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace Brw {
// The customer list the frame opens.
QWidget* Customer(platform::ThreadContext& ctx, const platform::Parameters& p);
// The customer lookup of the document forms (select mode).
QWidget* GetCustomer(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw

namespace tables::customers {
// Windows these lists start by name; a button stays disabled until its window is registered.
inline constexpr const char* FinanceHistory = "Brw:CustomerFinanceHistory";
inline constexpr const char* InventoryHistory = "Brw:CustomerInventoryHistory";
inline constexpr const char* DirectEmail = "Win:CustomerDirectEmail";
inline constexpr const char* SelectionList = "Brw:GetCustomerPrintBillingLabelInventoryEnvelope";
} // namespace tables::customers
