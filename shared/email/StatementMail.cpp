/*
 * Builds the message that carries a customer's statement, and names the PDF it may attach. An
 * empty PDF path selects the text form: the customer and the finance records are read and the
 * ledger is written into the text. With a path the file is attached beside the company's standard
 * text, and the finance records are not read. The customer is read through the context's shared
 * CUS buffer. Posting the finance charge is a separate, later call; chargeDue in the result tells
 * the caller whether one is wanted.
 */
#include "shared/email/StatementMail.h"
#include "data/rules/NewRecords.h"

#include "data/Context.h"
#include "platform/world/World.h"

#include <QFileInfo>

namespace email {

QString statementPdfPath(const platform::World& world, const QString& customerNo)
{
    const QString no = files::clip(customerNo);
    // The empty path matters to statementMail, which takes it as the request for the text form.
    if (no.trimmed().isEmpty())
        return {};
    // The number is typed data: anything but letters, digits and "-" is
    // spelled by its code, so it never leads out of the Pdf folder and two
    // numbers never share a file.
    QString name;
    for (const QChar c : no) {
        const char16_t u = c.unicode();
        // The underscore is coded too, as _5F, so a typed "_2F" becomes _5F2F and is not mistaken
        // for a coded "/".
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-')
            name += c;
        else
            name += QStringLiteral("_%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
    }
    return world.workPath(QStringLiteral("Pdf/FS%1.pdf").arg(name));
}

StatementMail statementMail(data::Context& ctx, const QString& customerNo, const QString& toAddress,
                            const QString& pdfPath, std::int32_t startDate, std::int32_t endDate,
                            StatementVariant variant)
{
    using F = DocumentMail::Failure;
    // Just the base part is filled, so chargeDue stays false in a failed result.
    const auto failed = [](F f, const QString& error) {
        StatementMail m;
        static_cast<DocumentMail&>(m) = documentFailure(f, error);
        return m;
    };
    const QString no = files::clip(customerNo);
    const data::SetUp& set = ctx.SET;
    const bool textForm = pdfPath.isEmpty();

    // A PDF sent to a given address needs nothing from the customer record, so the read is
    // skipped; cus below is then whatever the buffer held and is not used.
    if (textForm || files::clip(toAddress).isEmpty()) {
        files::FileInUse customers(ctx.Access.Customer);
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = no;
        if (!customers.ok())
            return failed(
                F::Unreadable,
                QStringLiteral("The customer %1 cannot be read: the customer file cannot be opened.").arg(no));
        if (ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) != files::Level::Benign)
            return ctx.Access.Customer.status() == files::Status::RecordNotFound
                       ? failed(F::CustomerMissing, QStringLiteral("The customer %1 does not exist.").arg(no))
                       : failed(F::Unreadable, QStringLiteral("The customer %1 cannot be read: %2")
                                                   .arg(no, QString::fromStdString(ctx.Access.Customer.errorDetail())));
    }
    // A copy, so later reads through the context cannot change the currency or rate used below.
    const data::Customer cus = ctx.CUS;

    StatementMail m;
    mail::Message& msg = m.message;
    msg.from = {files::clip(set.EMAILADDRESS.qstr())};
    msg.to = {{files::clip(toAddress).isEmpty() ? files::clip(cus.EmailAddress.qstr()) : files::clip(toAddress)}};
    msg.subject = documentSubject(set.EMAILFINANCESUBJECT.qstr(), set.EMAILREPORTNO == 1, no);

    if (!textForm) {
        if (!QFileInfo(pdfPath).isFile())
            return failed(
                F::FileMissing,
                QStringLiteral("The PDF file %1 of the statement of customer %2 is missing.").arg(pdfPath, no));
        msg.text = files::clip(set.EMAILFINANCEMESSAGE.qstr());
        msg.attachments = {{pdfPath, QFileInfo(pdfPath).fileName()}};
        // The PDF showed the charge; it is posted once the message is taken.
        m.chargeDue = set.FinanceCharge != 0;
        return m;
    }

    files::FileInUse finance(ctx.Access.Finance);
    std::vector<data::Finance> entries;
    // An unopened file is turned into a status, so both failures end in the one message below.
    const files::Status st =
        finance.ok() ? rules::readLedgerEntries(ctx, cus.CustomerNo.str(), entries) : files::Status::NotOpen;
    if (st != files::Status::Ok)
        return failed(F::Unreadable, QStringLiteral("The finance records of customer %1 cannot be read.").arg(no));
    const rules::StatementLedger ledger = rules::statementLedger(entries, startDate, rules::partyRate(cus.CurrencyRate));
    const DocumentPictures pics = currencyPictures(set, cus.DisplayCurrencyType.qstr(), cus.CurrencySymbol.qstr());
    msg.text = statementText({set, ctx.SER, cus, ledger, startDate, endDate, pics, variant});
    m.chargeDue = set.FinanceCharge != 0;
    return m;
}

// The rate is taken from ctx.SET at this moment, so the company's SetUp must still be in the
// buffer when the caller posts.
rules::FinanceChargeResult postStatementCharge(data::Context& ctx, const QString& customerNo, std::int32_t startDate)
{
    return rules::postFinanceCharge(ctx, files::clip(customerNo).toStdString(), startDate, ctx.SET.FinanceCharge,
                                    ctx.world().today());
}

} // namespace email
