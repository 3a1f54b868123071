/*
 * Turns an invoice's records into the texts, pictures and figures its document prints, and decides
 * which procedures follow it. Most functions here only map invoice fields onto the helpers shared
 * with other documents; the memo, the line description and the follow-up list carry rules of their
 * own. The fetch at the end fills the worker's INV and CUS buffers, and the line reader works
 * through DEC.
 */
#include "reports/invoices/InvoicePreparation.h"

#include "data/Globals.h"
#include "data/tagging/TagTables.h"
#include "platform/files/View.h"
#include "platform/picture/Picture.h"
#include "reports/documents/DocumentSource.h"
#include "reports/framework/DocumentBlocks.h"
#include "data/rules/Settled.h"

#include <cmath>

namespace reports {

void showHeaderCaptions(reportkit::Report& r, const data::Invoice& inv, const DocumentCaptions& c,
                        const TaxCaptions& tax)
{
    const QString po = files::clip(inv.POnumber);
    showHeaderCaptions(r, files::clip(inv.SalesmanNo), &po, c, tax);
}

// An empty optional leaves the symbol's position to the company's setting; otherwise the invoice's
// CURRENCYLOCATION is passed.
DocumentPictures invoicePictures(const data::SetUp& company, const data::Invoice& inv, bool keepCompanyPosition,
                                 const fillin::MoneyPictures& fallback, const QString& dateName)
{
    return fillin::documentPictures(company, inv.DISPLAYCURRENCYTYPE.qstr(), inv.CURRENCYSYMBOL.qstr(),
                                     keepCompanyPosition ? std::nullopt : std::optional<int>(inv.CURRENCYLOCATION),
                                     fallback, dateName);
}

// The amount is converted and rounded to cents first, and the length of its plain text sets the
// padding: six characters pad to 15, five or fewer to 16, seven or more to 13. rightJustified does
// not cut, so a longer formatted amount stays whole.
QString paymentLine(const data::Finance& fin, double rate, const DocumentPictures& pics)
{
    const double paid = picture::cents(fin.AmountPaid * rate);
    const int length = int(picture::plainText(paid).size());
    const int width = length == 6 ? 15 : length <= 5 ? 16 : 13;
    const QString amount = picture::format(pics.payment(), paid).trimmed().rightJustified(width, QLatin1Char(' '));
    const QString terms = files::clip(fin.DisplayPaymentTerms);
    const QString date = picture::format(pics.date, double(fin.Date)).trimmed();
    const QString three = QStringLiteral("   ");
    static const QStringList cards = {"American Express", "Discover", "MasterCard", "Visa", "Diners"};
    // The terms must match a listed name exactly, case included. Other terms fall through to the
    // money order, check and plain forms below.
    if (cards.contains(terms)) {
        const QString card = files::clip(fin.CreditCardNo);
        // Only the last four characters of the card number are printed.
        return "Paid:" + amount + three + "   Card: " + terms + "   Acct #: " + card.right(4) +
               "   Auth #:" + picture::format(u"@p########pb", fin.CreditCardAuthorizeNo.qstr().trimmed()) + "    " +
               date;
    }
    if (terms == u"Money Order")
        return "Paid:" + amount + three + terms + three + files::clip(fin.MoneyOrderNo) + three + date;
    if (terms == u"Check" || terms == u"Cheque")
        return "Paid:" + amount + three + terms + three +
               picture::format(u"@p<<<<<<<<<#pb", double(fin.CheckNo)).trimmed() + three + date;
    return "Paid:" + amount + three + terms + three + date;
}

// The memo grows in a fixed order: item total, payments, terms, paid mark. Later blocks trim what
// is there before adding a line break, so breaks do not pile up between them. With none of the
// settings on and the invoice not paid, the stored memo is returned untrimmed.
QString invoiceMemo(const data::Invoice& inv, const data::SetRep& ser, const std::vector<data::Finance>& payments,
                    const DocumentPictures& invoicePics, const DocumentPictures& companyPics)
{
    QString memo = inv.Memos.qstr();
    const QString crlf = QStringLiteral("\r\n");
    if (ser.PrintTotalItems)
        memo = files::clip(inv.Memos) + "Total Items: " + QString::number(inv.TOTALITEMS);
    if (ser.DISPLAYPAYMENT) {
        for (const data::Finance& fin : payments) {
            // The list may hold payments of other invoices; those and amounts of zero or less are
            // passed over.
            if (fin.InvoiceNo != inv.InvoiceNo || fin.AmountPaid <= 0)
                continue;
            // The break goes in only when there is text already, so the first payment in an empty
            // memo starts on its first line.
            if (!memo.trimmed().isEmpty())
                memo = memo.trimmed() + crlf;
            memo += paymentLine(fin, inv.CURRENCYRATE, invoicePics);
        }
        // Unlike the payments, the term amounts are not multiplied by the rate and use the
        // company's picture.
        auto money = [&](double v) { return picture::format(companyPics.amount(), v).trimmed(); };
        const double d30 = inv.THIRTYDAYS, d60 = inv.SIXTYDAYS, d90 = inv.NINETYDAYS;
        const QString t1 = files::clip(inv.TERMNAME1), t2 = files::clip(inv.TERMNAME2), t3 = files::clip(inv.TERMNAME3);
        QString terms;
        // The first matching case wins, so the combined cases must stay above the single ones:
        // 100, 50 and 0 take the second branch, which a test of d30 alone would otherwise catch.
        if (d30 != 0 && d60 != 0 && d90 != 0)
            terms = t1 + " -  " + money(d30) + ", " + t2 + "- " + money(d60) + ", " + t3 + "- " + money(d90);
        else if (d30 != 0 && d60 != 0)
            terms = t1 + " -  " + money(d30) + ", " + t2 + "- " + money(d60);
        else if (d30 != 0)
            terms = t1 + " -  " + money(d30);
        else if (d60 != 0)
            terms = t2 + " -  " + money(d60);
        else if (d90 != 0)
            terms = t3 + " -  " + money(d90);
        memo = memo.trimmed() + crlf + terms.trimmed() + crlf;
    }
    // The balance is judged at the decimals of the invoice's currency. An invoice whose total is
    // zero owes nothing either, and the TotalDue test keeps the mark off it.
    if (rules::settled(inv.AmountOwed, rules::currencyDecimals(inv.DISPLAYCURRENCYTYPE.str())) && inv.TotalDue != 0)
        memo = memo.trimmed() + crlf + QStringLiteral("PAID IN FULL");
    return memo;
}

// Amounts are copied as stored, with the rate beside them; nothing is converted here.
FooterFigures footerFigures(const data::Invoice& inv)
{
    FooterFigures x;
    x.rate = inv.CURRENCYRATE;
    x.customerDiscount = inv.CUSTOMERDISCOUNT;
    x.percentDiscount = inv.USEPERCENTDISCOUNT != 0;
    x.retail = inv.RETAIL;
    x.totalDiscount = inv.TOTALDISCOUNT;
    x.labor = inv.LABOR;
    x.shipping = inv.SHIPPING;
    x.cod = inv.COD;
    x.tax = inv.Tax;
    x.taxRate = inv.TAXRATE;
    x.gst = inv.GST;
    x.gstRate = inv.GSTTAXRATE;
    x.countyTax = inv.COUNTYTAX;
    x.countyRate = inv.COUNTYTAXRATE;
    x.cityTax = inv.CITYTAX;
    x.cityRate = inv.CITYTAXRATE;
    x.total = inv.TotalDue;
    x.paid = inv.AmountPaid;
    x.due = inv.AmountOwed;
    return x;
}

DocumentFooter invoiceFooter(const data::Invoice& inv, const data::SetRep& ser, const data::SetUp& set,
                             const DocumentCaptions& c, const DocumentPictures& pics, double subtotal)
{
    return documentFooter(footerFigures(inv), ser, set, c, pics, subtotal);
}

QString lineDescription(const data::Description& dec, const data::SetRep& ser, const QString& datePicture)
{
    QString d = files::clip(dec.DESCRIPTION);
    const QString serial = files::clip(dec.SERIALNO);
    // The placeholder text counts as no serial number.
    if (!serial.isEmpty() && serial != u"- See Description -")
        d += "\r\nSerial #: " + serial;
    if (dec.DELIVERYDATE != 0) {
        const QString date = picture::format(datePicture, double(dec.DELIVERYDATE)).trimmed();
        const QString line = files::clip(ser.SHIPPINGLINE);
        // A zero date means no delivery date. The addition has no line break, so it follows the
        // serial number on the same line when there is one. With a SHIPPINGLINE of "Ships", the
        // text becomes " - Ships " and the date, replacing the default wording.
        d += line.isEmpty() ? " - Expected Delivery Date: " + date : " - " + line + " " + date;
    }
    return d;
}

// Quotes and PDFs drop the pick list but not the labels; a batch drops the labels but can keep the
// pick list. The inventory labels come before the customer labels on a normal run and after them
// on a reversed one.
std::vector<FollowUp> invoiceFollowUps(const data::SetRep& ser, const FollowUpModes& m)
{
    std::vector<FollowUp> out;
    if (ser.PickList == 1 && !m.quote && !m.pdf)
        out.push_back(
            {m.reversed ? QStringLiteral("Prn:InvoicePickListReverse") : QStringLiteral("Prn:InvoicePickList"), {}, 0,
             {}, true});
    if (m.batch)
        return out;
    const FollowUp inventory{
        QStringLiteral("Prn:InvoiceLabel"),
        QStringLiteral("Please insert blank Inventory Labels at this time! |Then click on Ok to print."), 0};
    const std::vector<FollowUp> customer = customerLabelFollowUps(ser);
    if (!m.reversed && ser.PrintInvoiceLabels)
        out.push_back(inventory);
    out.insert(out.end(), customer.begin(), customer.end());
    if (m.reversed && ser.PrintInvoiceLabels)
        out.push_back(inventory);
    return out;
}

bool fetchInvoiceAndCustomer(data::Context& w, std::int32_t invoiceNo)
{
    if (!fetchHeader(invoiceSource(), w, invoiceNo))
        return false;
    // fetchParty is given no customer number, so it must come after the header fetch that fills
    // the buffer. Its outcome is not passed on: true says only that the invoice was found.
    fetchParty(invoiceSource(), w);
    return true;
}

void InvoiceLineReader::start(data::Context& w, std::int32_t invoiceNo)
{
    // Hides the base's start and ties the reader to the Description table, its invoice key and the
    // DEC buffer, so callers supply only the number.
    DocumentLineReader::start(w, data::Description::table(), data::Description::InvoiceNo_Key.get(), w.DEC, invoiceNo);
}

std::vector<std::int32_t> taggedInvoiceNumbers(data::Context& ctx)
{
    return taggedNumbers(ctx, data::InvoiceTags);
}

} // namespace reports
