/*
 * Builds the e-mail for one invoice and, as a separate step, records on the invoice that it went
 * out. The builder reads the invoice through the context's record buffer, lets documentMessage
 * fill in the message, and reads the invoice lines only when no PDF is attached. Failures travel
 * inside the returned InvoiceMail, so ok() has to be checked before the message is used. Both
 * steps overwrite ctx.INV.
 */
#include "shared/email/InvoiceMail.h"

#include "data/Context.h"
#include "platform/world/World.h"
#include "data/rules/RunningTotals.h"

namespace email {

QString invoicePdfPath(const platform::World& world, int invoiceNo)
{
    return fillin::documentPdfPath(world, QStringLiteral("IN"), invoiceNo);
}

InvoiceMail invoiceMail(data::Context& ctx, int invoiceNo, const QString& toAddress, const QString& pdfPath,
                        InvoiceVariant variant)
{
    using F = DocumentMail::Failure;
    const QString number = eightDigits(invoiceNo);
    const data::SetUp& set = ctx.SET;

    files::FileInUse invoices(ctx.Access.Invoice);
    if (!invoices.ok())
        return documentFailure(
            F::Unreadable, QStringLiteral("Invoice %1 cannot be read: the invoice file cannot be opened.").arg(number));
    data::Invoice::table().clear(ctx.INV);
    ctx.INV.InvoiceNo = invoiceNo;
    // The status after a failed fetch tells an invoice that does not exist from one that could not
    // be read, and the operator gets a different text for each.
    if (ctx.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) != files::Level::Benign)
        return ctx.Access.Invoice.status() == files::Status::RecordNotFound
                   ? documentFailure(F::DocumentMissing, QStringLiteral("Invoice %1 does not exist.").arg(number))
                   : documentFailure(F::Unreadable,
                                     QStringLiteral("Invoice %1 cannot be read: %2")
                                         .arg(number, QString::fromStdString(ctx.Access.Invoice.errorDetail())));
    // A copy, so the text is built from this invoice even if the shared buffer is filled again
    // meanwhile.
    const data::Invoice inv = ctx.INV;

    // The customer gives the address when none was handed over, and the
    // address block of the text form.
    std::optional<fillin::CustomerBlock> customer;
    InvoiceMail m = documentMessage(ctx,
                                    {QStringLiteral("invoice"), number, inv.CustomerNo.str(), toAddress, pdfPath,
                                     set.EMAILINVOICESUBJECT.qstr(), set.EMAILINVOICEMESSAGE.qstr()},
                                    customer);
    // The text form below dereferences customer, so documentMessage must have filled it whenever
    // it succeeds without a PDF path.
    if (!m.ok() || !pdfPath.isEmpty())
        return m;

    files::FileInUse lines(ctx.Access.Description);
    if (!lines.ok())
        return documentFailure(
            F::Unreadable,
            QStringLiteral("The lines of invoice %1 cannot be read: the file cannot be opened.").arg(number));
    std::vector<data::Description> decs;
    const files::Status read = files::readRange<data::Description>(
        ctx.connection(), data::Description::InvoiceNo_Key.get(), {files::Value(std::int64_t(invoiceNo))}, decs);
    // A message with some of the lines missing is never sent.
    if (read != files::Status::Ok)
        return documentFailure(F::Unreadable, QStringLiteral("The lines of invoice %1 cannot be read.").arg(number));
    const DocumentPictures pics = currencyPictures(set, inv.DISPLAYCURRENCYTYPE.qstr(), inv.CURRENCYSYMBOL.qstr());
    m.message.text = invoiceText({set, ctx.SER, inv, decs, *customer, pics, variant});
    return m;
}

bool markInvoiceEmailed(data::Context& ctx, int invoiceNo)
{
    files::FileInUse invoices(ctx.Access.Invoice);
    if (!invoices.ok())
        return false;
    data::Invoice::table().clear(ctx.INV);
    ctx.INV.InvoiceNo = invoiceNo;
    // The invoice is fetched afresh because update() writes the whole buffer, which may hold
    // another record by the time the send is over.
    if (ctx.Access.Invoice.fetch(data::Invoice::InvoiceNo_Key) != files::Level::Benign)
        return false;
    ctx.INV.Printed = "E";
    return ctx.Access.Invoice.update() == files::Level::Benign;
}

} // namespace email
