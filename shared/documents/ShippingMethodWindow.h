#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace Win {
// "Invoice Shipping Information" / "Purchase Order Shipping Information": the
// shipping details of the context's INV or PUR buffer, with the invoice's
// defaults from the customer (CUS buffer) and the setup. The buffer changes on
// Ok only; Cancel leaves it as it was. GlobalResponse is 1 after Ok, 2 after Cancel.
QWidget* ShippingMethodInvoice(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* ShippingMethodPurchaseOrder(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win
