#include "shared/email/CreditMemoMail.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "platform/files/View.h"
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

} // namespace

DocumentMail documentFailure(DocumentMail::Failure f, const QString& error)
{
    DocumentMail m;
    m.failure = f;
    m.error = error;
    return m;
}

QString creditMemoPdfPath(const platform::World& world, int creditMemoNo)
{
    return routine::documentPdfPath(world, QStringLiteral("CM"), creditMemoNo);
}

DocumentPictures currencyPictures(const data::SetUp& set, const QString& type, const QString& symbol)
{
    return documentPictures(set, type, symbol, currentPictures(), data::GLO().DateName.qstr());
}

DocumentMail creditMemoMail(data::Context& ctx, int creditMemoNo, const QString& toAddress, const QString& pdfPath,
                            CreditMemoVariant variant)
{
    using F = DocumentMail::Failure;
    const QString number = eightDigits(creditMemoNo);
    const data::SetUp& set = ctx.SET;

    rules::FileInUse credits(ctx.Access.Credit);
    if (!credits.ok())
        return documentFailure(
            F::Unreadable,
            QStringLiteral("Credit memo %1 cannot be read: the credit-memo file cannot be opened.").arg(number));
    data::Credit::table().clear(ctx.CRE);
    ctx.CRE.CreditMemoNo = creditMemoNo;
    if (ctx.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key) != files::Level::Benign)
        return ctx.Access.Credit.status() == files::Status::RecordNotFound
                   ? documentFailure(F::DocumentMissing, QStringLiteral("Credit memo %1 does not exist.").arg(number))
                   : documentFailure(F::Unreadable,
                                     QStringLiteral("Credit memo %1 cannot be read: %2")
                                         .arg(number, QString::fromStdString(ctx.Access.Credit.errorDetail())));
    const data::Credit cre = ctx.CRE;

    const bool textForm = pdfPath.isEmpty();
    std::optional<routine::CustomerBlock> customer;
    if (textForm || clip(toAddress).isEmpty()) {
        rules::FileInUse customers(ctx.Access.Customer);
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = cre.CustomerNo;
        if (!customers.ok() || ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) != files::Level::Benign)
            return documentFailure(F::CustomerMissing,
                                   QStringLiteral("The customer %1 of credit memo %2 cannot be read.")
                                       .arg(clip(cre.CustomerNo.qstr()), number));
        customer = routine::customerBlock(ctx.CUS, ctx.SER, set, false);
    }

    DocumentMail m;
    mail::Message& msg = m.message;
    msg.from = {clip(set.EMAILADDRESS.qstr())};
    msg.to = {{clip(toAddress).isEmpty() ? clip(ctx.CUS.EmailAddress.qstr()) : clip(toAddress)}};
    msg.subject = documentSubject(set.EMAILCMSUBJECT.qstr(), set.EMAILREPORTNO == 1, number);

    if (!textForm) {
        if (!QFileInfo(pdfPath).isFile())
            return documentFailure(
                F::FileMissing, QStringLiteral("The PDF file %1 of credit memo %2 is missing.").arg(pdfPath, number));
        msg.text = clip(set.EMAILCMMESSAGE.qstr());
        msg.attachments = {{pdfPath, QFileInfo(pdfPath).fileName()}};
        return m;
    }

    rules::FileInUse lines(ctx.Access.Crscription);
    if (!lines.ok())
        return documentFailure(
            F::Unreadable,
            QStringLiteral("The lines of credit memo %1 cannot be read: the file cannot be opened.").arg(number));
    const std::vector<data::Crscription> crs = files::readRange<data::Crscription>(
        ctx.connection(), data::Crscription::CreditMemoNo_Key.get(), {files::Value(std::int64_t(creditMemoNo))});
    const DocumentPictures pics = currencyPictures(set, cre.DISPLAYCURRENCYTYPE.qstr(), cre.CURRENCYSYMBOL.qstr());
    msg.text = creditMemoText({set, ctx.SER, cre, crs, *customer, pics, variant});
    return m;
}

bool markCreditMemoEmailed(data::Context& ctx, int creditMemoNo)
{
    rules::FileInUse credits(ctx.Access.Credit);
    if (!credits.ok())
        return false;
    data::Credit::table().clear(ctx.CRE);
    ctx.CRE.CreditMemoNo = creditMemoNo;
    if (ctx.Access.Credit.fetch(data::Credit::CreditMemoNo_Key) != files::Level::Benign)
        return false;
    ctx.CRE.Printed = "E";
    return ctx.Access.Credit.update() == files::Level::Benign;
}

QString documentBatchSummary(const QString& kind, int sent, int total, const std::vector<DocumentNotSent>& notSent,
                             bool cancelled)
{
    QString s = QStringLiteral("%1 of %2 %3 e-mails were sent.").arg(sent).arg(total).arg(kind);
    if (cancelled)
        s += QStringLiteral("|The run was cancelled before the last %1.").arg(kind);
    for (const DocumentNotSent& n : notSent)
        s += QStringLiteral("|%1 was not sent: %2").arg(n.name, n.reason);
    if (!notSent.empty() || cancelled)
        s += QStringLiteral("|Those not sent stay tagged.");
    return s;
}

} // namespace email
