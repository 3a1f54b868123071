#pragma once

// Where one stock item went and where it came from: its invoice lines with
// the customer of each, and its purchase-order lines with the vendor of each.
// And what one customer bought. Read only; Print starts the history report
// of the chosen tab.

#include "platform/runtime/Runtime.h"

#include <QString>
#include <QWidget>

namespace data {
struct Customer;
}

namespace tables::stock {
// "Last, First" when the last name is given, else the company.
QString historyCustomerName(const data::Customer* customer);
// What the customer's item history hands the special-item list: the item,
// and that the list opens to view only.
inline constexpr const char* StockNoParameter = "StockNo";
inline constexpr const char* RequestParameter = "Request";
} // namespace tables::stock

namespace Brw {
QWidget* InventoryCustomerHistory(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* InventoryVendorHistory(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* CustomerInventoryHistory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw
