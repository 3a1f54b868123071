#pragma once

// The plain-text form of a document as the e-mail windows write it: fixed
// columns for a reader with a monospaced font, lines ended by CRLF. The blocks
// are shared by every document kind; each kind composes them in its own order
// (invoiceText below). Pure functions: they read the records they are given
// and nothing else.

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Settings.h"
#include "shared/documents/DocumentPictures.h"
#include "shared/routine/Routine.h"
#include "data/rules/TaxSystem.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace email {

inline const QString CRLF = QStringLiteral("\r\n");

// The leading blanks moved to the end, the length kept.
QString leftAligned(const QString& s);
// Right-aligned in n characters (a longer text is kept whole).
QString rightAligned(const QString& s, int n);
// Right-aligned in its own length: the trailing blanks moved to the front.
QString rightAligned(const QString& s);
// The digits, the decimal point and a leading minus sign of a formatted amount.
QString deformatted(const QString& s);
// A document number as eight digits with leading zeros.
QString eightDigits(int number);

// The subject field, with " #:" and the number when SET:EMAILREPORTNO is 1.
QString documentSubject(const QString& subjectField, bool withNumber, const QString& number);

// "Delivery: " under the European system, else "Shipping: ".
QString shippingCaption(rules::TaxSystem t);

using fillin::DocumentPictures;
// A totals amount: the money picture into 15 characters.
QString totalText(const DocumentPictures& pics, int picture, double value);
// The document's own currency's pictures; an unknown date form gives `fallbackDate`.
DocumentPictures documentPictures(const data::SetUp& company, const QString& currencyType,
                                  const QString& currencySymbol, const fillin::MoneyPictures& fallback,
                                  const QString& fallbackDate);

// Block 1 and block 7: the document message above or below the document.
QString messageAbove(const QString& message);
QString messageBelow(const QString& message);

// Block 2: the company's name, address, city line and phone line, each ended
// by CRLF; `phoneSeparator` is the document's (" " for invoices).
QString companyBlock(const data::SetUp& set, const data::SetRep& ser, const QString& phoneSeparator);

// Block 3: one address line at 40 characters and CRLF; nothing when blank.
QString addressLine(const QString& line);

// Block 4: the column captions with the document's runs of blanks between
// them (gaps[i] follows captions[i]); the rule is as long as the header.
struct ColumnHeader {
    QString header;
    QString rule;
    QString block() const; // CRLF, header, CRLF, rule, CRLF
};
ColumnHeader columnHeader(const QStringList& captions, const std::vector<int>& gaps);

// Block 5: one item line, starting with CRLF; quantity and amount in the
// line picture (GLO:CurrencyName8). A list without quantities (the
// catalogue) passes none.
QString itemLine(int itemNo, const QString& itemCode, const std::optional<QString>& quantityText,
                 const QString& amountText, const QString& description);

// After the last item: the text without its trailing blanks, the rule and a
// blank line.
QString closeItems(const QString& text, const QString& rule);

// Block 6: the rule under the items and the totals, all on one line.
class TotalsLine {
public:
    // The text so far (its trailing blanks go) and the rule of block 4.
    TotalsLine(const QString& text, const QString& rule);
    // A SetRep caption: caption, two blanks, amount, two blanks.
    void caption(const QString& caption, const QString& amount);
    // "Shipping:" or "Delivery:" straight before its amount.
    void shipping(const QString& shippingCaption, const QString& amount);
    // A fixed caption that carries its own trailing blank ("COD: ").
    void fixed(const QString& caption, const QString& amount);
    // The document's total and memo end the text.
    QString finish(const QString& caption, const QString& amount, const QString& memo);

private:
    QString text_;
};

// The tax amounts of a document, each already in its amount text.
struct TaxTexts {
    QString state, gst, city, county;
    bool cityShown = false, countyShown = false; // US: only when not 0
};
// The tax entries the tax system shows, in order.
void taxEntries(TotalsLine& line, rules::TaxSystem t, const TaxTexts& taxes);

// The ship-to lines of a document as the text form lays them out.
struct ShipToLines {
    QString name, company, address, address2, address3, cityStateAndZip;
};
template <class Doc> ShipToLines shipToLines(const Doc& d, rules::TaxSystem t);

// Which invoice run writes the text: the single window or the tagged batch
// (customer number caption with " #: ", shipping with the currency symbol).
enum class InvoiceVariant { Single, Tagged };

struct InvoiceTextInput {
    const data::SetUp& set; // the company's
    const data::SetRep& ser;
    const data::Invoice& inv;
    const std::vector<data::Description>& lines;
    const fillin::CustomerBlock& customer;
    const DocumentPictures& pictures;
    InvoiceVariant variant = InvoiceVariant::Single;
};
// The whole message text of an invoice or quote in the text form.
QString invoiceText(const InvoiceTextInput& in);

// ---------------------------------------------------------------------------

// The mailed text writes the place on one line everywhere: the Canadian one
// as the United States', the European one postal code first.
rules::PlaceOrder mailPlaceOrder(rules::TaxSystem t);

template <class Doc> ShipToLines shipToLines(const Doc& d, rules::TaxSystem t)
{
    ShipToLines s;
    s.name = d.SName.qstr();
    s.company = d.SCompany.qstr();
    s.address = d.SADDRESS.qstr();
    s.address2 = d.SADDRESS2.qstr();
    s.address3 = d.SADDRESS3.qstr();
    const std::string state3 = d.SState.padded();
    // No mailed place line has the county.
    const rules::PlaceParts parts{d.SCity.str(), d.SState.str(), state3, d.SZipCode.str(), {}, d.SCountry.str()};
    s.cityStateAndZip = QString::fromStdString(rules::placeLine(mailPlaceOrder(t), parts));
    s.cityStateAndZip = files::clip(s.cityStateAndZip);
    if (files::clip(s.company).isEmpty()) {
        s.company = s.name;
        s.name.clear();
    }
    // Blank lines are closed up by the lines below them; none is dropped.
    QString* lines[3] = {&s.address2, &s.address3, &s.cityStateAndZip};
    QStringList kept;
    for (QString* l : lines)
        if (!files::clip(*l).isEmpty())
            kept << *l;
    for (int i = 0; i < 3; ++i)
        *lines[i] = kept.value(i);
    return s;
}

} // namespace email

// ---------------------------------------------------------------------------
// Credit memos and statements.

namespace rules {
struct StatementLedger;
}

namespace email {

// The single credit memo carries its number line, "Tax: " for the US state
// tax, the restocking entry and the total-credit caption; the tagged run has
// none of these and ends in the total-due caption.
enum class CreditMemoVariant { Single, Tagged };

struct CreditMemoTextInput {
    const data::SetUp& set; // the company's
    const data::SetRep& ser;
    const data::Credit& cre;
    const std::vector<data::Crscription>& lines;
    const fillin::CustomerBlock& customer;
    const DocumentPictures& pictures;
    CreditMemoVariant variant = CreditMemoVariant::Single;
};
// The whole message text of a credit memo in the text form.
QString creditMemoText(const CreditMemoTextInput& in);

// The one statement window or the tagged run (its own header labels and the
// fixed total captions "Credit: " and "Balance Due: ").
enum class StatementVariant { Single, Tagged };

struct StatementTextInput {
    const data::SetUp& set; // the company's, with its finance-charge rate
    const data::SetRep& ser;
    const data::Customer& cus;
    const rules::StatementLedger& ledger; // already in the customer's currency
    std::int32_t startDate = 0;
    std::int32_t endDate = 0;
    const DocumentPictures& pictures;
    StatementVariant variant = StatementVariant::Single;
};
// The whole message text of a statement: the message, the header, the
// ledger with the period's running balance and the closing line.
QString statementText(const StatementTextInput& in);

} // namespace email
