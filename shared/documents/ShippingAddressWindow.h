#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace Win {
// "View/Change Customer Shipping Address...": the ship-to address of the
// context's document buffer (INV, CRE or PUR), written into that buffer on Ok
// only, and on request into the document's customer at once. GlobalResponse
// is 1 after Ok and 2 after Cancel.
QWidget* ChangeShippingAddressInvoice(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* ChangeShippingAddressCreditMemo(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* ChangeShippingAddressPurchaseOrder(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win
