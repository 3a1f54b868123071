/*
 * Composes the mail for one credit memo and, as a separate step, marks the record as e-mailed.
 * creditMemoMail fetches the record, has documentMessage fill in sender, recipient, subject and
 * PDF, and adds the memo's lines as text only when there is no PDF. markCreditMemoEmailed fetches
 * the record again and is meant to run once the message has been taken. Both overwrite the
 * context's credit buffer.
 */
#include "shared/email/CreditMemoMail.h"

#include "data/Context.h"
#include "platform/files/View.h"
#include "platform/world/World.h"
#include "data/rules/RunningTotals.h"

namespace email {

QString creditMemoPdfPath(const platform::World& world, int creditMemoNo)
{
    return fillin::documentPdfPath(world, QStringLiteral("CM"), creditMemoNo);
}

DocumentMail creditMemoMail(data::Context& ctx, int creditMemoNo, const QString& toAddress, const QString& pdfPath,
                            CreditMemoVariant variant)
{
    using F = DocumentMail::Failure;
    const QString number = eightDigits(creditMemoNo);
    const data::SetUp& set = ctx.SET;

    files::FileInUse credits(ctx.Access.Credit);
    if (!credits.ok())
        return documentFailure(
            F::Unreadable,
            QStringLiteral("Credit memo %1 cannot be read: the credit-memo file cannot be opened.").arg(number));
    // The buffer is cleared before the key field is set, so nothing of a record read earlier
    // remains in it.
    data::Credit::table().clear(ctx.CRE);
    ctx.CRE.CreditMemoNo = creditMemoNo;
    // A missing record and a failed read both end here; the status tells them apart, so the
    // operator learns which it was.
    if (ctx.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key) != files::Level::Benign)
        return ctx.Access.Credit.status() == files::Status::RecordNotFound
                   ? documentFailure(F::DocumentMissing, QStringLiteral("Credit memo %1 does not exist.").arg(number))
                   : documentFailure(F::Unreadable,
                                     QStringLiteral("Credit memo %1 cannot be read: %2")
                                         .arg(number, QString::fromStdString(ctx.Access.Credit.errorDetail())));
    // A copy, because ctx.CRE is a shared buffer and the text is written only after further reads.
    const data::Credit cre = ctx.CRE;

    // Filled by documentMessage whenever the text form is used, which is what allows the
    // dereference further down.
    std::optional<fillin::CustomerBlock> customer;
    DocumentMail m = documentMessage(ctx,
                                     {QStringLiteral("credit memo"), number, cre.CustomerNo.str(), toAddress, pdfPath,
                                      set.EMAILCMSUBJECT.qstr(), set.EMAILCMMESSAGE.qstr()},
                                     customer);
    // With a PDF the message is already whole, so the line file is not opened.
    if (!m.ok() || !pdfPath.isEmpty())
        return m;

    files::FileInUse lines(ctx.Access.Crscription);
    if (!lines.ok())
        return documentFailure(
            F::Unreadable,
            QStringLiteral("The lines of credit memo %1 cannot be read: the file cannot be opened.").arg(number));
    std::vector<data::Crscription> crs;
    const files::Status read = files::readRange<data::Crscription>(
        ctx.connection(), data::Crscription::CreditMemoNo_Key.get(), {files::Value(std::int64_t(creditMemoNo))}, crs);
    // A message with some of the lines missing is never sent.
    if (read != files::Status::Ok)
        return documentFailure(F::Unreadable, QStringLiteral("The lines of credit memo %1 cannot be read.").arg(number));
    const DocumentPictures pics = currencyPictures(set, cre.DISPLAYCURRENCYTYPE.qstr(), cre.CURRENCYSYMBOL.qstr());
    m.message.text = creditMemoText({set, ctx.SER, cre, crs, *customer, pics, variant});
    return m;
}

// Fetching again just before the update means that the record is written back as it now stands,
// with only Printed changed. Any failure along the way returns false.
bool markCreditMemoEmailed(data::Context& ctx, int creditMemoNo)
{
    files::FileInUse credits(ctx.Access.Credit);
    if (!credits.ok())
        return false;
    data::Credit::table().clear(ctx.CRE);
    ctx.CRE.CreditMemoNo = creditMemoNo;
    if (ctx.Access.Credit.fetch(data::Credit::CreditMemoNo_Key) != files::Level::Benign)
        return false;
    ctx.CRE.Printed = "E";
    return ctx.Access.Credit.update() == files::Level::Benign;
}

} // namespace email
