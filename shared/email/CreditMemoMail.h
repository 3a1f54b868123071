#pragma once

// The credit-memo message of the e-mail windows, made without widgets, and
// what the document windows other than the invoice's share: the outcome of
// composing one message, and the closing note of a batch.

#include "platform/mail/Mail.h"
#include "shared/email/EmailText.h"

#include <QString>

#include <vector>

namespace data {
class Context;
}
namespace platform {
class World;
}

namespace email {

struct DocumentMail {
    enum class Failure { None, DocumentMissing, CustomerMissing, FileMissing, Unreadable };
    Failure failure = Failure::None;
    QString error; // for the operator: which record or file, and why
    mail::Message message;
    bool ok() const { return failure == Failure::None; }
};

DocumentMail documentFailure(DocumentMail::Failure f, const QString& error);

// A document currency's pictures; the pictures in force where its form is unknown.
DocumentPictures currencyPictures(const data::SetUp& set, const QString& type, const QString& symbol);

// "<working folder>/Pdf/CM00000057.pdf", as the credit-memo report writes it.
QString creditMemoPdfPath(const platform::World& world, int creditMemoNo);

// The message of credit memo `creditMemoNo`, from the SetUp and SetRep in
// the context's buffers. `toAddress` blank: the customer's own address. With
// a `pdfPath` the PDF goes under its own name and the text is the credit-memo
// message; without one the credit memo is written into the text. Nothing is
// written; a record or file that cannot be read is a failure.
DocumentMail creditMemoMail(data::Context& ctx, int creditMemoNo, const QString& toAddress, const QString& pdfPath,
                            CreditMemoVariant variant);

// CRE:Printed = "E"; false when it could not be written.
bool markCreditMemoEmailed(data::Context& ctx, int creditMemoNo);

// One document of a batch that was not sent, and why; `name` as the
// operator knows it ("Credit memo 00000057", "Customer C100").
struct DocumentNotSent {
    QString name;
    QString reason;
};
// The closing note of a batch; `kind` names the messages ("credit memo").
QString documentBatchSummary(const QString& kind, int sent, int total, const std::vector<DocumentNotSent>& notSent,
                             bool cancelled);

} // namespace email
