#pragma once

// What every document form (an invoice, a credit memo, a purchase order)
// decides alike without its window: the save mode on its OK button, the
// prompts of the company's tax system and the message of a void document.

#include "data/dictionary/Parties.h"
#include "data/dictionary/Settings.h"
#include "platform/files/Types.h"
#include "data/rules/InvoiceParty.h"

#include <QString>

namespace tables {

// How the document is handed on when it is saved, with the OK button's text.
enum class SaveMode { Save = 0, Print = 1, Email = 2 };
struct SaveButton {
    QString text;
    QString tip;
};
SaveMode openingSaveMode(const data::SetRep& ser);
// `document` names what is saved: "Invoice", "Credit Memo".
SaveButton saveButton(SaveMode mode, const QString& document = QStringLiteral("Invoice"));

// The tax rates of any document that carries them (an invoice, a credit memo).
using rules::documentTaxRates;

// A customer without an e-mail address cannot be e-mailed the document.
bool asksToPrintInstead(SaveMode mode, const data::Customer& cus);
// The question then asked, for the document named.
QString noEmailQuestion(const QString& document);
inline const QString NoEmailCaption = QStringLiteral("Excuse Me!...");

// The prompts and controls the company's tax system changes.
struct TaxCaptions {
    QString taxPrompt = QStringLiteral("State Tax");
    bool gstShown = false;
    bool countyCityShown = false;
    QString shippingText; // blank: unchanged
    QString addressText;  // blank: unchanged
    QString addressTip;
};
TaxCaptions taxCaptions(const data::SetUp& set);

// The message of a void document ("Invoice", "Credit Memo").
QString voidMessage(const QString& document, files::Date voidDate, const QString& voidedBy, const QString& datePicture);

} // namespace tables
