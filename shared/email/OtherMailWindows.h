#pragma once

// The purchase-order message, the mailing to the tagged customers and the
// catalogue to them.

#include "platform/context/ThreadContext.h"

#include <QWidget>

namespace Win {
// E-mails one purchase order: "PurchaseOrderNo", "EmailAddress" and the PDF
// in "File" as handed over (else GLO:PurchaseOrderNo, GLO:VendorEmailAddress
// and, with SET:MakePDF set, Pdf/PO<number>.pdf). The text form marks the
// order "E" once the mail layer has taken the message.
QWidget* EMAILPURCHASEORDER(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win

namespace Win {
// One mailing to the customers tagged in table 1: the company's address
// visible, the customers as blind copies in messages of at most 100. The
// customers left out are named in a note; tags clear once their message was
// handed over.
QWidget* EmailCustomerBulk(platform::ThreadContext& ctx, const platform::Parameters& p);
// The catalogue to each customer tagged in table 1; a customer's tag clears
// once the message was taken; a summary closes the run.
QWidget* EmailCustomerCatalogTagged(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win
