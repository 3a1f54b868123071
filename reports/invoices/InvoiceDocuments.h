#pragma once

#include "platform/context/ThreadContext.h"

class QWidget;

namespace runtime {
class Runtime;
}

namespace reports {

// PRN:INVOICE, PRN:INVOICEREVERSE and Prn:InvoiceReceipt, by name.
void registerInvoiceDocuments(runtime::Runtime& rt);

} // namespace reports

namespace Prn {

// The invoice GLO:InvoiceNo (or the parameter "InvoiceNo"). Modes are read
// once as it starts, from the parameters "SendEmail" (PDF), "ThreadNo"
// (batch) and "StartUp" (5: blank form) or else the globals of those names.
QWidget* INVOICE(platform::ThreadContext& ctx, const platform::Parameters& p);
// The same on the mirrored letterhead.
QWidget* INVOICEREVERSE(platform::ThreadContext& ctx, const platform::Parameters& p);
// The narrow receipt on SER:ReceiptPrinter, never previewed.
QWidget* InvoiceReceipt(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Prn
