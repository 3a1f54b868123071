/*
 * Writes invoices, credit memos and statements as plain text in padded columns, from records the
 * caller has already read; no file is touched here. The invoice and credit memo writers follow one
 * path: message and company block, customer and ship-to lines, column header, item lines, then a
 * TotalsLine that takes over the text so far and returns it whole from finish. The small alignment
 * helpers at the top decide the column widths for all of them. Amounts are multiplied by the
 * currency rate before they are formatted.
 */
#include "shared/email/EmailText.h"
#include "data/rules/NewRecords.h"

#include "platform/picture/Picture.h"

#include <cmath>

namespace email {

using rules::TaxSystem;

namespace {

// Zero and negative counts give an empty string, so callers can pass a computed difference without
// testing it.
QString blanks(qsizetype n)
{
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

} // namespace

// Moves the leading blanks to the end and so keeps the length: "   5.00" becomes "5.00   ".
QString leftAligned(const QString& s)
{
    qsizetype lead = 0;
    while (lead < s.size() && s.at(lead) == QLatin1Char(' '))
        ++lead;
    return s.mid(lead) + blanks(lead);
}

// Strips blanks on both sides, then pads on the left to `n`. A longer text is not cut, so a large
// amount widens its column instead of losing digits.
QString rightAligned(const QString& s, int n)
{
    return files::clip(s).trimmed().rightJustified(n, QLatin1Char(' '));
}

// The mirror of leftAligned: "5.00  " becomes "  5.00", with the length unchanged.
QString rightAligned(const QString& s)
{
    const QString c = files::clip(s);
    return blanks(s.size() - c.size()) + c;
}

// Keeps digits, points and one minus sign that stands before the first digit: "$1,234.50" gives
// "1234.50", "-$5" gives "-5", and "5.00-" gives "5.00". itemLine uses only the length of the
// result.
QString deformatted(const QString& s)
{
    QString out;
    bool digits = false;
    for (QChar c : s) {
        if (c.isDigit()) {
            digits = true;
            out += c;
        } else if (c == QLatin1Char('.')) {
            out += c;
        } else if (c == QLatin1Char('-') && !digits && !out.contains(c)) {
            out += c;
        }
    }
    return out;
}

// Eight is a minimum: 57 gives "00000057", and a number with nine digits is shown whole.
QString eightDigits(int number)
{
    return QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'));
}

// With the number, "Invoice" and "00000007" give "Invoice #:00000007".
QString documentSubject(const QString& subjectField, bool withNumber, const QString& number)
{
    QString s = files::clip(subjectField);
    if (withNumber)
        s += QStringLiteral(" #:") + number;
    return s;
}

static QString taxCaption(QLatin1String word)
{
    return QString(word) + QStringLiteral(": ");
}

// TotalsLine::shipping clips the blank at the end again, so there the amount follows the colon
// directly.
QString shippingCaption(TaxSystem t)
{
    return QString(rules::taxWords(t).shipping) + QStringLiteral(": ");
}

// Canadian and European mail borrows the place order of another system instead of its own entry in
// taxWords; the remaining systems use their own.
rules::PlaceOrder mailPlaceOrder(TaxSystem t)
{
    switch (t) {
    case TaxSystem::CanadianGstPst:
    case TaxSystem::CanadianHst:
        return rules::taxWords(TaxSystem::UnitedStates).place;
    case TaxSystem::European:
        return rules::taxWords(TaxSystem::International).place;
    default:
        return rules::taxWords(t).place;
    }
}

// Pads on the left to 15, and TotalsLine later moves that padding behind the amount. "5.00" thus
// arrives with 11 blanks in front and is printed with 11 behind, which spaces the entries on the
// totals line.
QString totalText(const DocumentPictures& pics, int picture, double value)
{
    return picture::format(pics.pic(picture), value).rightJustified(15, QLatin1Char(' '));
}

DocumentPictures documentPictures(const data::SetUp& company, const QString& currencyType,
                                  const QString& currencySymbol, const fillin::MoneyPictures& fallback,
                                  const QString& fallbackDate)
{
    // The company's own date picture wins; the fallback is used only when the company has none.
    const auto date = fillin::datePicture(company);
    return fillin::documentPictures(company, currencyType, currencySymbol, std::nullopt, fallback,
                                     date ? QString::fromStdString(*date) : fallbackDate);
}

// A blank message still gives the two line ends, so the text then starts with empty lines.
QString messageAbove(const QString& message)
{
    return files::clip(message) + CRLF + CRLF;
}

// The text above already ends its last line, so the line end in front here makes an empty line
// between the two.
QString messageBelow(const QString& message)
{
    return CRLF + files::clip(message);
}

// The name and first address line are printed even when blank, while the second and third address
// lines appear only when filled. The separator is a parameter because invoices put a blank after
// the phone caption and credit memos put " #: ".
QString companyBlock(const data::SetUp& set, const data::SetRep& ser, const QString& phoneSeparator)
{
    QString t = files::clip(set.COMPANYNAME) + CRLF + files::clip(set.ADDRESS) + CRLF;
    for (const QString& line : {files::clip(set.ADDRESS2), files::clip(set.ADDRESS3)})
        if (!line.isEmpty())
            t += line + CRLF;
    // The European form puts the postal code before the city; the others put it after the state.
    if (rules::taxSystem(set.DisplayTaxType.str()) == TaxSystem::European)
        t += files::clip(set.ZIPCODE) + QLatin1Char(' ') + files::clip(set.CITY) + QLatin1Char(' ') +
             files::clip(set.STATE) + QStringLiteral("  ") + files::clip(set.COUNTRY) + CRLF;
    else
        t += files::clip(set.CITY) + QLatin1Char(' ') + files::clip(set.STATE) + QLatin1Char(' ') +
             files::clip(set.ZIPCODE) + QStringLiteral("  ") + files::clip(set.COUNTRY) + CRLF;
    t += files::clip(ser.PHONESTRING) + phoneSeparator + files::clip(set.PHONENO);
    if (!set.FAXNO.empty())
        t += QStringLiteral(" / Fax: ") + files::clip(set.FAXNO);
    return t + CRLF;
}

// A blank line vanishes instead of leaving a gap in the address. Any other is cut or padded to
// exactly 40 characters.
QString addressLine(const QString& line)
{
    if (files::clip(line).isEmpty())
        return {};
    return line.leftJustified(40, QLatin1Char(' '), true) + CRLF;
}

// Only one line end follows the rule, because each item line begins with its own.
QString ColumnHeader::block() const
{
    return CRLF + header + CRLF + rule + CRLF;
}

// Each gap is counted from the end of the clipped caption, so a longer caption pushes the later
// ones to the right. A caption without a gap entry is simply followed by the next; the last one
// normally has none.
ColumnHeader columnHeader(const QStringList& captions, const std::vector<int>& gaps)
{
    ColumnHeader h;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        h.header += files::clip(captions[i]);
        if (std::size_t(i) < gaps.size())
            h.header += blanks(gaps[std::size_t(i)]);
    }
    // Cut before the rule is made, so that the rule has exactly the header's length, at most 255.
    h.header = files::clip(h.header.left(255));
    h.rule = QString(h.header.size(), QLatin1Char('_'));
    return h;
}

QString itemLine(int itemNo, const QString& itemCode, const std::optional<QString>& quantityText,
                 const QString& amountText, const QString& description)
{
    // Past 999 the number widens instead of losing its first digit.
    QString t = CRLF + QStringLiteral("%1").arg(itemNo, 3, 10, QLatin1Char('0')).leftJustified(10);
    // Measured on the whole code, before it is cut to 20, because the gap after the column depends
    // on it.
    const qsizetype codeLength = files::clip(itemCode).size();
    t += itemCode.leftJustified(20, QLatin1Char(' '), true);
    // The gap shrinks as the code grows: a code of 6 characters is padded to 20 and followed by 14
    // blanks. A code of exactly 20 would get none, so it gets 4. A longer code is cut to 20 and
    // gets no gap.
    t += blanks(codeLength == 20 ? 24 - codeLength : 20 - codeLength);
    if (quantityText)
        t += rightAligned(*quantityText, 12);
    // The gap depends on how many number characters the amount has: "1,234.50" counts as 7 without
    // its comma and gets 6 blanks. Taking at most 13 keeps the difference from going below zero.
    t += blanks(13 - deformatted(amountText).left(13).size());
    // Right-aligned to 19 and then filled to 23, which leaves 4 blanks before the description. An
    // amount wider than 19 uses up that space first.
    t += rightAligned(amountText, 19).leftJustified(23);
    t += files::clip(description).left(200);
    return t;
}

// Ends the items with a rule under them and an empty line, ready for the totals.
QString closeItems(const QString& text, const QString& rule)
{
    return files::clip(text) + CRLF + files::clip(rule) + CRLF + CRLF;
}

TotalsLine::TotalsLine(const QString& text, const QString& rule) : text_(closeItems(text, rule)) {}

// For captions from the settings, which come without a colon or spacing of their own; two blanks
// are put before the amount.
void TotalsLine::caption(const QString& caption, const QString& amount)
{
    text_ += files::clip(caption) + QStringLiteral("  ") + leftAligned(amount) + QStringLiteral("  ");
}

void TotalsLine::shipping(const QString& shippingCaption, const QString& amount)
{
    text_ += files::clip(shippingCaption) + leftAligned(amount) + QStringLiteral("  ");
}

// The caption is used exactly as given, so the caller must include its colon and blank.
void TotalsLine::fixed(const QString& caption, const QString& amount)
{
    text_ += caption + leftAligned(amount) + QStringLiteral("  ");
}

// Returns the whole document up to the memo, not just the totals. Callers replace their text with
// the result; appending it would print the document twice.
QString TotalsLine::finish(const QString& caption, const QString& amount, const QString& memo)
{
    return text_ + files::clip(caption) + QStringLiteral("  ") + leftAligned(amount) + CRLF + files::clip(memo) + CRLF;
}

// The order is fixed: city, county, main tax, then GST. City and county appear only under the
// United States system and when marked as shown, but the main tax is printed even at zero. Under
// TaxSystem::Other there are no tax entries at all.
void taxEntries(TotalsLine& line, TaxSystem t, const TaxTexts& taxes)
{
    if (t == TaxSystem::Other)
        return;
    const rules::TaxWords& w = rules::taxWords(t);
    if (t == TaxSystem::UnitedStates) {
        if (taxes.cityShown)
            line.fixed(taxCaption(w.third), taxes.city);
        // The mailed text runs the county's caption together.
        if (taxes.countyShown)
            line.fixed(QStringLiteral("CountyTax: "), taxes.county);
    }
    line.fixed(taxCaption(w.tax), taxes.state);
    // Only the GST/PST system has a second tax; the HST system shows a single entry.
    if (t == TaxSystem::CanadianGstPst)
        line.fixed(taxCaption(w.second), taxes.gst);
}

namespace {

// The customer's company with its number, then its address lines.
QString customerLines(const fillin::CustomerBlock& c, const QString& numberCaption, const QString& customerNo)
{
    // The customer number shares the company's line, so it is printed only when there is a
    // company. The name comes after the address lines.
    QString t;
    if (!c.company.empty())
        t += c.company.qstr().leftJustified(40, QLatin1Char(' '), true) + QStringLiteral("  ") + numberCaption +
             customerNo + CRLF;
    for (const auto* line : {&c.address, &c.address2, &c.address3, &c.cityStateAndZip, &c.name})
        t += addressLine(line->qstr());
    return t;
}

// The ship-to group under its caption when it names a company, then its address lines.
QString shipToBlock(const ShipToLines& s, const QString& groupCaption)
{
    // The caption depends on the company alone; address lines are printed under the same rule as
    // the customer's even without it.
    QString t;
    if (!files::clip(s.company).isEmpty())
        t += CRLF + groupCaption + QLatin1Char(':') + CRLF + s.company.leftJustified(40, QLatin1Char(' '), true) + CRLF;
    for (const QString& line : {s.address, s.address2, s.address3, s.cityStateAndZip, s.name})
        t += addressLine(line);
    return t;
}

// The item columns of invoices and credit memos.
ColumnHeader itemColumns(const data::SetRep& ser)
{
    // Five captions and four gaps: each gap belongs to the caption before it, so adding or
    // removing a column means changing both lists.
    return columnHeader({ser.ITNOSTRING.qstr(), ser.STOCKNOSTRING.qstr(), ser.QUANTITYSTRING.qstr(),
                         ser.AMOUNTSTRING.qstr(), ser.DESCRIPTIONSTRING.qstr()},
                        {20, 11, 9, 20});
}

// A document's taxes in its currency, to the cent; city and county show when not 0.
TaxTexts taxTexts(const DocumentPictures& pics, double rate, double state, double gst, double city, double county)
{
    // The rate is applied before rounding, so each tax is rounded once, in the document's
    // currency: 10.00 at a rate of 1.2345 gives 12.35 or 12.34 as cents rounds, never a rounded
    // figure multiplied again.
    TaxTexts taxes;
    taxes.state = totalText(pics, 0, picture::cents(state * rate));
    taxes.gst = totalText(pics, 0, picture::cents(gst * rate));
    taxes.city = totalText(pics, 0, picture::cents(city * rate));
    taxes.county = totalText(pics, 0, picture::cents(county * rate));
    // Tested on the record's own amount, not on the converted and rounded one.
    taxes.cityShown = city != 0;
    taxes.countyShown = county != 0;
    return taxes;
}

} // namespace

// Serves invoices and quotes alike; the Quotes flag changes only the caption of the number.
QString invoiceText(const InvoiceTextInput& in)
{
    const data::SetUp& set = in.set;
    const data::SetRep& ser = in.ser;
    const data::Invoice& inv = in.inv;
    const DocumentPictures& pics = in.pictures;
    const TaxSystem tax = rules::taxSystem(set.DisplayTaxType.str());
    const bool tagged = in.variant == InvoiceVariant::Tagged;
    // The rate stored with the invoice is used, not the customer's present one, so a later change
    // of rate does not alter the document.
    const double rate = inv.CURRENCYRATE;
    const QString message = files::clip(set.EMAILINVOICEMESSAGE);

    QString t;
    // Location 0 puts the message on top and any other value puts it at the end, so it appears
    // exactly once.
    if (set.EMAILMESSAGELOCATION == 0)
        t += messageAbove(message);
    if (set.EMAILDISPLAYBUSINESSADDRESS == 1)
        t += companyBlock(set, ser, QStringLiteral(" "));
    t += (inv.Quotes ? files::clip(ser.QUOTESTRING) : files::clip(ser.INVOICESTRING)) + QStringLiteral(" #: ") +
         eightDigits(inv.InvoiceNo) + CRLF;
    t += files::clip(ser.DATESTRING) + QLatin1Char(' ') + rightAligned(picture::format(pics.date, double(inv.Date))) +
         CRLF + CRLF;
    t += files::clip(ser.INGROUP1STRING) + QLatin1Char(':') + CRLF;

    t += customerLines(in.customer, files::clip(ser.CUSTOMERNOSTRING) + (tagged ? QStringLiteral(" #: ") : QString()),
                       files::clip(inv.CustomerNo));
    if (ser.PRINTSHIPPING)
        t += shipToBlock(shipToLines(inv, tax), files::clip(ser.INGROUP2STRING));

    const ColumnHeader h = itemColumns(ser);
    t += h.block();
    const QString linePicture = pics.pic(8);
    for (const data::Description& dec : in.lines) {
        // The Australian system shows line amounts with the tax included, as in the catalogue. An
        // amount of 100 at a rate of 1.5 is printed as 150.
        const double amount = (tax == TaxSystem::Australia ? dec.AMOUNTWITHTAX : dec.AMOUNT) * rate;
        t += itemLine(dec.ItemNo, dec.StockNo.qstr(), picture::format(linePicture, dec.QUANTITY),
                      picture::format(linePicture, amount), dec.DESCRIPTION.qstr());
    }

    // From here the text belongs to `totals`; anything added to `t` before finish would be lost,
    // because `t` is then overwritten.
    TotalsLine totals(t, h.rule);
    totals.caption(ser.SUBTOTALSTRING.qstr(), totalText(pics, 0, inv.RETAIL * rate));
    // Zero entries are left out to keep the totals line short; the subtotal is always printed.
    if (inv.TOTALDISCOUNT != 0)
        totals.caption(ser.DISCTOTALSTRING.qstr(), totalText(pics, 0, inv.TOTALDISCOUNT * rate));
    if (inv.LABOR != 0)
        totals.caption(ser.LABORSTRING.qstr(), totalText(pics, 0, inv.LABOR * rate));
    if (inv.SHIPPING != 0)
        totals.shipping(shippingCaption(tax), totalText(pics, tagged ? 1 : 0, inv.SHIPPING * rate));
    if (inv.COD != 0)
        totals.fixed(QStringLiteral("COD: "), totalText(pics, 0, inv.COD * rate));
    if (inv.AmountPaid != 0)
        totals.caption(ser.PAIDSTRING.qstr(), totalText(pics, 0, inv.AmountPaid * rate));
    taxEntries(totals, tax, taxTexts(pics, rate, inv.Tax, inv.GST, inv.CITYTAX, inv.COUNTYTAX));
    // A credit shows its amount without the sign; the record keeps it.
    const bool credit = inv.AmountOwed < 0;
    // An amount owed of -25 is printed as 25 under the credit caption. An amount of exactly 0
    // keeps the caption for a total due.
    t = totals.finish(credit ? ser.TOTALCREDITSTRING.qstr() : ser.TOTALDUESTRING.qstr(),
                      totalText(pics, 1, std::fabs(inv.AmountOwed) * rate), inv.Memos.qstr());

    if (set.EMAILMESSAGELOCATION != 0)
        t += messageBelow(message);
    return t;
}

} // namespace email

// ---------------------------------------------------------------------------
// Credit memos and statements.

#include "data/rules/Statement.h"

namespace email {

namespace {

QString formatted(const QString& pic, double value)
{
    return picture::format(pic, value);
}

} // namespace

// Follows the invoice's layout, but the variant decides more: the tagged form leaves out the
// number line and the restocking amount, and captions its taxes and total differently.
QString creditMemoText(const CreditMemoTextInput& in)
{
    const data::SetUp& set = in.set;
    const data::SetRep& ser = in.ser;
    const data::Credit& cre = in.cre;
    const DocumentPictures& pics = in.pictures;
    const TaxSystem tax = rules::taxSystem(set.DisplayTaxType.str());
    const bool tagged = in.variant == CreditMemoVariant::Tagged;
    const double rate = cre.CURRENCYRATE;
    const QString message = files::clip(set.EMAILCMMESSAGE.qstr());

    QString t;
    if (set.EMAILMESSAGELOCATION == 0)
        t += messageAbove(message);
    if (set.EMAILDISPLAYBUSINESSADDRESS == 1)
        t += companyBlock(set, ser, QStringLiteral(" #: "));
    if (!tagged)
        t += QStringLiteral("Credit Memo #: ") + eightDigits(cre.CreditMemoNo) + CRLF;
    // The number of blanks after the caption differs between the two forms.
    t += QStringLiteral("Date:") + blanks(tagged ? 6 : 10) + rightAligned(formatted(pics.date, double(cre.Date))) +
         CRLF + CRLF;
    t += files::clip(ser.CMGROUP1STRING.qstr()) + QLatin1Char(':') + CRLF;

    t += customerLines(in.customer, files::clip(ser.CUSTOMERNOSTRING) + QStringLiteral(" #: "),
                       files::clip(cre.CustomerNo));
    if (ser.PRINTSHIPPING)
        t += shipToBlock(shipToLines(cre, tax), files::clip(ser.CMGROUP2STRING));

    const ColumnHeader h = itemColumns(ser);
    t += h.block();
    const QString linePicture = pics.pic(8);
    for (const data::Crscription& crs : in.lines) {
        const double amount = (tax == TaxSystem::Australia ? crs.AMOUNTWITHTAX : crs.AMOUNT) * rate;
        t += itemLine(crs.ItemNo, crs.STOCKNO.qstr(), formatted(linePicture, crs.QUANTITY),
                      formatted(linePicture, amount), crs.DESCRIPTION.qstr());
    }

    TotalsLine totals(t, h.rule);
    totals.caption(ser.SUBTOTALSTRING.qstr(), totalText(pics, 0, cre.RETAIL * rate));
    if (cre.LABOR != 0)
        totals.caption(ser.LABORSTRING.qstr(), totalText(pics, 0, cre.LABOR * rate));
    if (cre.SHIPPING != 0)
        totals.shipping(shippingCaption(tax), totalText(pics, tagged ? 1 : 0, cre.SHIPPING * rate));
    // Worked out once, since both branches below print from the same texts.
    const TaxTexts taxes = taxTexts(pics, rate, cre.TAX, cre.GST, cre.CITYTAX, cre.COUNTYTAX);
    if (tax == TaxSystem::UnitedStates && !tagged) {
        // The single credit memo captions the state tax "Tax: ".
        if (taxes.cityShown)
            totals.fixed(QStringLiteral("City Tax: "), taxes.city);
        if (taxes.countyShown)
            totals.fixed(QStringLiteral("CountyTax: "), taxes.county);
        totals.fixed(taxCaption(rules::taxWords(tax).singleTax), taxes.state);
    } else {
        // Reached by the tagged form and by the systems other than the United States one, for
        // which the single form has no wording of its own.
        taxEntries(totals, tax, taxes);
    }
    if (!tagged && cre.RESTOCKINGAMOUNT != 0)
        totals.fixed(QStringLiteral("Restocking Amount: "), totalText(pics, 0, cre.RESTOCKINGAMOUNT * rate));
    // The caption follows the variant and not the sign, and the amount keeps its sign, unlike the
    // invoice's total.
    t = totals.finish(tagged ? ser.TOTALDUESTRING.qstr() : ser.TOTALCREDITSTRING.qstr(),
                      totalText(pics, 1, cre.TotalDue * rate), cre.Memos.qstr());

    if (set.EMAILMESSAGELOCATION != 0)
        t += messageBelow(message);
    return t;
}

namespace {

// Fills a column of 10: 57 gives "00000057" and two blanks, while 0, for a line without such a
// document, gives ten zeros.
QString documentNumber(files::Int32 n)
{
    return n == 0 ? QString(10, QLatin1Char('0')) : eightDigits(n).leftJustified(10);
}

} // namespace

// The opening message always comes first here; the setting for its place is not consulted.
QString statementText(const StatementTextInput& in)
{
    const data::SetUp& set = in.set;
    const data::SetRep& ser = in.ser;
    const data::Customer& cus = in.cus;
    const DocumentPictures& pics = in.pictures;
    const rules::StatementLedger& l = in.ledger;
    const bool tagged = in.variant == StatementVariant::Tagged;
    // Used for the credit limit and the available credit only. The ledger's amounts are printed as
    // the ledger gives them.
    const double rate = rules::partyRate(cus.CurrencyRate);
    const auto date = [&](std::int32_t d) { return formatted(pics.date, double(d)).trimmed(); };
    const auto money = [&](int pic, double v) { return leftAligned(formatted(pics.pic(pic), v)); };

    // A customer without a last name goes by the company; otherwise first and last name are
    // joined. Either is cut to 35 characters.
    const QString name =
        (cus.LName.empty() ? files::clip(cus.Company.qstr())
                           : files::clip(cus.FName.qstr()) + QLatin1Char(' ') + files::clip(cus.LName.qstr()))
            .left(35);
    // With a limit of 0 both texts stay empty, but their line is still written, so the layout
    // below does not move.
    QString creditLimit, creditLeft;
    if (cus.CreditLimit != 0) {
        creditLimit = QStringLiteral("Credit Limit: ") + money(0, cus.CreditLimit * rate);
        creditLeft = QStringLiteral("Available Credit: ") + money(0, cus.CreditLeft * rate);
    }

    QString t = files::clip(set.EMAILFINANCEMESSAGE.qstr()) + CRLF + CRLF;
    t += (tagged ? QStringLiteral("Customer:      ") : QStringLiteral("Customer:    ")) + files::clip(name) +
         blanks(4) + (tagged ? QStringLiteral("Customer #:    ") : QStringLiteral("Customer #:   ")) +
         files::clip(cus.CustomerNo.qstr()) + CRLF;
    t += (tagged ? QStringLiteral("Start Date:  ") : QStringLiteral("Start Date:   ")) + date(in.startDate) + CRLF;
    t += QStringLiteral("Ending Date: ") + date(in.endDate) + CRLF;
    t += files::clip(creditLimit) + blanks(4) + files::clip(creditLeft) + CRLF + CRLF;

    const QString heading = QStringLiteral("    Date           Inv#            CM#              Inv Tot     Amt Paid  "
                                           "    Amt Due      Balance");
    const QString rule(100, QLatin1Char('_'));
    t += CRLF + heading + CRLF + CRLF + rule + CRLF;

    const QString linePicture = pics.pic(8);
    for (const rules::StatementLine& line : l.lines) {
        const data::Finance& f = line.fin;
        // The date takes 12 characters, the two numbers 10 each and the four amounts 15 each, so a
        // row is normally 92 wide and fits under the rule of 100.
        QString s = date(f.Date).leftJustified(12, QLatin1Char(' '), true) + documentNumber(f.InvoiceNo) +
                    documentNumber(f.CreditMemoNo);
        for (double v : {f.InvoiceTotal, f.AmountPaid, f.AmountDue, line.periodBalance})
            s += rightAligned(formatted(linePicture, v), 15);
        t += CRLF + files::clip(s);
    }

    // The caption follows the balance before the charge is added.
    double total = l.total();
    const QString caption =
        tagged ? (total < 0 ? QStringLiteral("Credit: ") : QStringLiteral("Balance Due: "))
               : (total < 0 ? files::clip(ser.TOTALCREDITSTRING.qstr()) : files::clip(ser.TOTALDUESTRING.qstr())) +
                     QStringLiteral(": ");
    // Reckoned on the previous balance and shown in the closing line in any case; the test below
    // decides only whether it enters the total. With a balance of 200 and a charge of 3 the total
    // is 203, or 200 when the period already holds the charge.
    const double charge = rules::financeCharge(l.previousBalance, set.FinanceCharge);
    // A charge already posted in the period is in the period balance; adding
    // it again would show more than is owed.
    if (set.FinanceCharge != 0 && !l.chargeInPeriod)
        total += charge;
    t = files::clip(t) + CRLF + rule + CRLF + CRLF;
    // The charge takes the amount picture: the six places of the rate picture
    // cannot hold a charge of 1,000.00.
    t += QStringLiteral("Previous Balance: ") + money(0, l.previousBalance) + QLatin1Char(' ') +
         QStringLiteral("Finance Charge: ") + money(0, charge) + QLatin1Char(' ') + files::clip(caption) +
         QLatin1Char(' ') + money(0, total);
    return t;
}

} // namespace email
