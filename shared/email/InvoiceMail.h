#pragma once

// The invoice message of the e-mail windows, made without widgets: the
// invoice and its customer read on a context, the message built, and the
// "E" mark written once the mail layer has taken the message.

#include "shared/email/DocumentMail.h"

#include <QString>

namespace data {
class Context;
}
namespace platform {
class World;
}

namespace email {

using InvoiceMail = DocumentMail;

// "<working folder>/Pdf/IN00000007.pdf", as the invoice report writes it.
QString invoicePdfPath(const platform::World& world, int invoiceNo);

// The message of invoice `invoiceNo`, from the SetUp and SetRep in the
// context's buffers. `toAddress` blank: the customer's own address. With a
// `pdfPath` the PDF goes as an attachment under its own file name and the
// text is the invoice message; without one the invoice is written into the
// text. Nothing is written; a record or file that cannot be read is a failure.
InvoiceMail invoiceMail(data::Context& ctx, int invoiceNo, const QString& toAddress, const QString& pdfPath,
                        InvoiceVariant variant);

// INV:Printed = "E"; false when it could not be written (the file manager
// has told the operator why).
bool markInvoiceEmailed(data::Context& ctx, int invoiceNo);

} // namespace email
