#include "shared/email/InvoiceMail.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "platform/world/World.h"
#include "shared/rules/RunningTotals.h"

#include <QFileInfo>

namespace email {

namespace {

// The pictures in force for the process: what a document falls back on when
// neither its own nor the company's currency form is known.
routine::MoneyPictures currentPictures()
{
    const data::Globals& g = data::GLO();
    const files::Text<15>* names[11] = {&g.CurrencyName,  &g.CurrencyName1, &g.CurrencyName2, &g.CurrencyName3,
                                        &g.CurrencyName4, &g.CurrencyName5, &g.CurrencyName6, &g.CurrencyName7,
                                        &g.CurrencyName8, &g.CurrencyName9, &g.CurrencyName10};
    routine::MoneyPictures p;
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = names[i]->str();
    return p;
}

InvoiceMail failed(InvoiceMail::Failure f, const QString& error)
{
    InvoiceMail m;
    m.failure = f;
    m.error = error;
    return m;
}

} // namespace

QString invoicePdfPath(const platform::World& world, int invoiceNo)
{
    return routine::documentPdfPath(world, QStringLiteral("IN"), invoiceNo);
}

InvoiceMail invoiceMail(data::Context& ctx, int invoiceNo, const QString& toAddress, const QString& pdfPath,
                        InvoiceVariant variant)
{
    using F = InvoiceMail::Failure;
    const QString number = eightDigits(invoiceNo);
    const data::SetUp& set = ctx.SET;

    rules::FileInUse invoices(ctx.Access.Invoice);
    if (!invoices.ok())
        return failed(F::Unreadable,
                      QStringLiteral("Invoice %1 cannot be read: the invoice file cannot be opened.").arg(number));
    data::Invoice::table().clear(ctx.INV);
    ctx.INV.InvoiceNo = invoiceNo;
    if (ctx.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) != files::Level::Benign)
        return ctx.Access.Invoice.status() == files::Status::RecordNotFound
                   ? failed(F::InvoiceMissing, QStringLiteral("Invoice %1 does not exist.").arg(number))
                   : failed(F::Unreadable, QStringLiteral("Invoice %1 cannot be read: %2")
                                               .arg(number, QString::fromStdString(ctx.Access.Invoice.errorDetail())));
    const data::Invoice inv = ctx.INV;

    // The customer gives the address when none was handed over, and the
    // address block of the text form.
    const bool textForm = pdfPath.isEmpty();
    std::optional<routine::CustomerBlock> customer;
    if (textForm || clip(toAddress).isEmpty()) {
        rules::FileInUse customers(ctx.Access.Customer);
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = inv.CustomerNo;
        if (!customers.ok() || ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) != files::Level::Benign)
            return failed(F::CustomerMissing, QStringLiteral("The customer %1 of invoice %2 cannot be read.")
                                                  .arg(clip(inv.CustomerNo.qstr()), number));
        customer = routine::customerBlock(ctx.CUS, ctx.SER, set, false);
    }

    InvoiceMail m;
    mail::Message& msg = m.message;
    msg.from = {clip(set.EMAILADDRESS.qstr())};
    msg.to = {{clip(toAddress).isEmpty() ? clip(ctx.CUS.EmailAddress.qstr()) : clip(toAddress)}};
    msg.subject = documentSubject(set.EMAILINVOICESUBJECT.qstr(), set.EMAILREPORTNO == 1, number);

    if (!textForm) {
        if (!QFileInfo(pdfPath).isFile())
            return failed(F::FileMissing,
                          QStringLiteral("The PDF file %1 of invoice %2 is missing.").arg(pdfPath, number));
        msg.text = clip(set.EMAILINVOICEMESSAGE.qstr());
        // The recipient sees the file's own name (IN00000007.pdf).
        msg.attachments = {{pdfPath, QFileInfo(pdfPath).fileName()}};
        return m;
    }

    rules::FileInUse lines(ctx.Access.Description);
    if (!lines.ok())
        return failed(F::Unreadable,
                      QStringLiteral("The lines of invoice %1 cannot be read: the file cannot be opened.").arg(number));
    const std::vector<data::Description> decs = files::readRange<data::Description>(
        ctx.connection(), data::Description::InvoiceNo_Key.get(), {files::Value(std::int64_t(invoiceNo))});
    const DocumentPictures pics = documentPictures(set, inv.DISPLAYCURRENCYTYPE.qstr(), inv.CURRENCYSYMBOL.qstr(),
                                                   currentPictures(), data::GLO().DateName.qstr());
    msg.text = invoiceText({set, ctx.SER, inv, decs, *customer, pics, variant});
    return m;
}

bool markInvoiceEmailed(data::Context& ctx, int invoiceNo)
{
    rules::FileInUse invoices(ctx.Access.Invoice);
    if (!invoices.ok())
        return false;
    data::Invoice::table().clear(ctx.INV);
    ctx.INV.InvoiceNo = invoiceNo;
    if (ctx.Access.Invoice.fetch(data::Invoice::InvoiceNo_Key) != files::Level::Benign)
        return false;
    ctx.INV.Printed = "E";
    return ctx.Access.Invoice.update() == files::Level::Benign;
}

QString batchSummary(int sent, int total, const std::vector<NotSent>& notSent, bool cancelled)
{
    QString s = QStringLiteral("%1 of %2 invoice e-mails were sent.").arg(sent).arg(total);
    if (cancelled)
        s += QStringLiteral("|The run was cancelled before the last invoice.");
    for (const NotSent& n : notSent)
        s += QStringLiteral("|Invoice %1 was not sent: %2").arg(eightDigits(n.invoiceNo), n.reason);
    if (!notSent.empty() || cancelled)
        s += QStringLiteral("|The invoices not sent stay tagged.");
    return s;
}

} // namespace email
