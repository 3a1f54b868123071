#pragma once

// What the document messages of the e-mail windows share: the outcome of
// composing one message, its customer, sender, subject and PDF, the pictures
// of a document's currency, and the closing note of a batch.

#include "platform/mail/Mail.h"
#include "shared/email/EmailText.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace data {
class Context;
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

// A customer's document whose record was read, as its message names it.
struct DocumentHead {
    QString kind;   // "invoice", as the operator's messages name it
    QString number; // eight digits
    std::string customerNo;
    QString toAddress;    // blank: the customer's own
    QString pdfPath;      // blank: the text form
    QString subjectField; // the SetUp field of its subject
    QString pdfMessage;   // the SetUp field of the text that goes with the PDF
};

// The message's sender, recipient and subject, from the SetUp in the
// context's buffer. The customer is read when the address is blank or the
// text form wants its address block (given in `customer`). With a PDF the
// file goes under its own name with the PDF message, and the message is
// whole; the text form's text is the caller's to write.
DocumentMail documentMessage(data::Context& ctx, const DocumentHead& head,
                             std::optional<fillin::CustomerBlock>& customer);

// One document of a batch that was not sent, and why; `name` as the
// operator knows it ("Credit memo 00000057", "Customer C100").
struct DocumentNotSent {
    QString name;
    QString reason;
};
// The closing note of a batch; `kind` names the messages ("credit memo"),
// `lastItem` what the run goes through (the kind when blank) and `stayTagged`
// the closing line on those left tagged.
QString documentBatchSummary(const QString& kind, int sent, int total, const std::vector<DocumentNotSent>& notSent,
                             bool cancelled, const QString& lastItem = {},
                             const QString& stayTagged = QStringLiteral("Those not sent stay tagged."));

} // namespace email
