#pragma once

// The invoice message of the e-mail windows, made without widgets: the
// invoice and its customer read on a context, the message built, and the
// "E" mark written once the mail layer has taken the message.

#include "platform/mail/Mail.h"
#include "shared/email/EmailText.h"

#include <QString>

namespace data {
class Context;
}
namespace platform {
class World;
}

namespace email {

struct InvoiceMail {
    enum class Failure { None, InvoiceMissing, CustomerMissing, FileMissing, Unreadable };
    Failure failure = Failure::None;
    QString error; // for the operator: which record or file, and why
    mail::Message message;
    bool ok() const { return failure == Failure::None; }
};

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

// One invoice of a batch that was not sent, and why.
struct NotSent {
    int invoiceNo = 0;
    QString reason;
};
// The closing note of a batch.
QString batchSummary(int sent, int total, const std::vector<NotSent>& notSent, bool cancelled);

} // namespace email
