/*
 * Holds the steps shared by the messages that carry one customer document. documentMessage turns a
 * DocumentHead into sender, recipient, subject and, with a PDF, text and attachment; in the text
 * form it hands back the customer block, and the caller writes the text. Failures travel as a
 * DocumentMail with a reason and text for the operator, so callers test ok() before using the
 * message. documentBatchSummary words the outcome of a whole run.
 */
#include "shared/email/DocumentMail.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "data/rules/RunningTotals.h"

#include <QFileInfo>

namespace email {

namespace {

// The pictures in force for the process: what a document falls back on when
// neither its own nor the company's currency form is known.
fillin::MoneyPictures currentPictures()
{
    const data::Globals& g = data::GLO();
    // The position in this array is the picture number, so the order matters. The loop runs over
    // the size of MoneyPictures, and the array must have an entry for each of its places.
    const files::Text<15>* names[11] = {&g.CurrencyName,  &g.CurrencyName1, &g.CurrencyName2, &g.CurrencyName3,
                                        &g.CurrencyName4, &g.CurrencyName5, &g.CurrencyName6, &g.CurrencyName7,
                                        &g.CurrencyName8, &g.CurrencyName9, &g.CurrencyName10};
    fillin::MoneyPictures p;
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = names[i]->str();
    return p;
}

} // namespace

DocumentMail documentFailure(DocumentMail::Failure f, const QString& error)
{
    DocumentMail m;
    m.failure = f;
    m.error = error;
    return m;
}

DocumentPictures currencyPictures(const data::SetUp& set, const QString& type, const QString& symbol)
{
    return documentPictures(set, type, symbol, currentPictures(), data::GLO().DateName.qstr());
}

// On success in the text form `customer` is always set. With a PDF and an address given, the
// customer file is not read and `customer` stays as it was passed.
DocumentMail documentMessage(data::Context& ctx, const DocumentHead& head,
                             std::optional<fillin::CustomerBlock>& customer)
{
    using F = DocumentMail::Failure;
    const data::SetUp& set = ctx.SET;
    const bool textForm = head.pdfPath.isEmpty();
    if (textForm || files::clip(head.toAddress).isEmpty()) {
        files::FileInUse customers(ctx.Access.Customer);
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = head.customerNo;
        // The file's state is tested first, so no fetch is tried on a file that did not open.
        if (!customers.ok() || ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) != files::Level::Benign)
            return documentFailure(F::CustomerMissing, QStringLiteral("The customer %1 of %2 %3 cannot be read.")
                                                           .arg(files::clip(QString::fromStdString(head.customerNo)),
                                                                head.kind, head.number));
        customer = fillin::customerBlock(ctx.CUS, ctx.SER, set, false);
    }

    DocumentMail m;
    mail::Message& msg = m.message;
    msg.from = {files::clip(set.EMAILADDRESS.qstr())};
    // Falling back on ctx.CUS relies on the condition above: a blank address has already forced
    // the customer to be read, so the buffer holds this customer and not an earlier one.
    msg.to = {{files::clip(head.toAddress).isEmpty() ? files::clip(ctx.CUS.EmailAddress.qstr())
                                                     : files::clip(head.toAddress)}};
    msg.subject = documentSubject(head.subjectField, set.EMAILREPORTNO == 1, head.number);
    if (!textForm) {
        // Checked here so that a missing file becomes a failure with its name, before anything is
        // handed to the mail layer.
        if (!QFileInfo(head.pdfPath).isFile())
            return documentFailure(
                F::FileMissing,
                QStringLiteral("The PDF file %1 of %2 %3 is missing.").arg(head.pdfPath, head.kind, head.number));
        msg.text = files::clip(head.pdfMessage);
        // The recipient sees the file's own name (IN00000007.pdf).
        msg.attachments = {{head.pdfPath, QFileInfo(head.pdfPath).fileName()}};
    }
    return m;
}

// The parts are joined by '|'. With 2 of 3 sent, the note has the count, one part for the document
// not sent with its reason, and the closing part on what stays tagged. When all were sent and
// nothing was cancelled, only the count remains.
QString documentBatchSummary(const QString& kind, int sent, int total, const std::vector<DocumentNotSent>& notSent,
                             bool cancelled, const QString& lastItem, const QString& stayTagged)
{
    QString s = QStringLiteral("%1 of %2 %3 e-mails were sent.").arg(sent).arg(total).arg(kind);
    if (cancelled)
        s += QStringLiteral("|The run was cancelled before the last %1.").arg(lastItem.isEmpty() ? kind : lastItem);
    for (const DocumentNotSent& n : notSent)
        s += QStringLiteral("|%1 was not sent: %2").arg(n.name, n.reason);
    if (!notSent.empty() || cancelled)
        s += QLatin1Char('|') + stayTagged;
    return s;
}

} // namespace email
