/*
 * Works out texts, flags and a save mode from the records the caller passes in and returns them by
 * value, leaving the form to show them. The save mode taken from the rep's settings feeds both the
 * button's wording and the test for a missing e-mail address. The tax captions and the void
 * message depend on neither.
 */
#include "tables/common/DocumentFormRules.h"

#include "platform/picture/Picture.h"
#include "shared/documents/ShipToRules.h"
#include "data/rules/TaxSystem.h"

namespace tables {

using rules::TaxSystem;

SaveMode openingSaveMode(const data::SetRep& ser)
{
    // Print is tested first, so settings with both flags on open on Print.
    if (ser.PRINTINVOICE)
        return SaveMode::Print;
    if (ser.EMAILINVOICE)
        return SaveMode::Email;
    return SaveMode::Save;
}

SaveButton saveButton(SaveMode mode, const QString& document)
{
    switch (mode) {
    case SaveMode::Print:
        return {QStringLiteral("Save and Print"), QStringLiteral("Saves %1 and then Prints...").arg(document)};
    case SaveMode::Email:
        return {QStringLiteral("Save and Email"), QStringLiteral("Saves %1 and then Emails...").arg(document)};
    // Leaves the switch for the plain wording below, which also serves a value outside the enum.
    case SaveMode::Save:
        break;
    }
    return {QStringLiteral("Save"), QStringLiteral("Save this %1...").arg(document)};
}

bool asksToPrintInstead(SaveMode mode, const data::Customer& cus)
{
    return mode == SaveMode::Email && cus.EmailAddress.empty();
}

QString noEmailQuestion(const QString& document)
{
    return QStringLiteral("This Customer does not have an Email Address; do you wish to Print the %1?").arg(document);
}

TaxCaptions taxCaptions(const data::SetUp& set)
{
    TaxCaptions t;
    const rules::TaxWords& w = rules::taxWords(set.DisplayTaxType.str());
    // The struct's defaults stand here: "State Tax", no GST, no county or city, blank texts.
    if (w.system == TaxSystem::Other)
        return t;
    const bool us = w.system == TaxSystem::UnitedStates;
    // GraduatedTax counts only under UnitedStates, where it picks the single prompt and, below,
    // hides county and city.
    t.taxPrompt = us && set.GraduatedTax ? QString(w.singleTax) : QString(w.tax);
    t.gstShown = w.system == TaxSystem::CanadianGstPst;
    t.countyCityShown = us && !set.GraduatedTax;
    // The two GST systems keep the layout's shipping prompt and button; the
    // North American ones keep its address button.
    const bool gstOnly = w.system == TaxSystem::International || w.system == TaxSystem::Australia;
    if (!gstOnly)
        t.shippingText = w.shipping;
    // European is in both branches and gets shipping and address texts alike.
    if (gstOnly || w.system == TaxSystem::European) {
        t.addressText = QStringLiteral("%1 Address").arg(w.shipping);
        t.addressTip = documents::shipToTitle(set.DisplayTaxType.str());
    }
    return t;
}

QString voidMessage(const QString& document, files::Date voidDate, const QString& voidedBy, const QString& datePicture)
{
    QString text = QStringLiteral("This %1 was Voided on ").arg(document) +
                   picture::format(datePicture, double(voidDate.value)).trimmed();
    // An id of spaces only counts as none, and the message ends at the date.
    if (!voidedBy.trimmed().isEmpty())
        text += QStringLiteral(" by Sales Id#: ") + voidedBy.trimmed();
    return text;
}

} // namespace tables
