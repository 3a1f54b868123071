/*
 * Moves shipping details between a document and the Shipping struct, and holds the rules, captions
 * and memo text that go with them. shippingOf() and putShipping() are the two ends of an edit;
 * between them followAddShipping() may be applied many times to the same details. The functions
 * work only on their arguments and keep no state between calls.
 */
#include "shared/documents/ShippingRules.h"

#include "platform/picture/Picture.h"
#include "shared/routine/Routine.h"

namespace documents {

Shipping shippingOf(const data::Invoice& d)
{
    Shipping s;
    s.ADDSHIPPING = d.ADDSHIPPING;
    s.TAXSHIPPING = d.TAXSHIPPING;
    s.SHIPPINGTRACKINGNO = d.SHIPPINGTRACKINGNO;
    s.SHIPPINGMETHOD = d.SHIPPINGMETHOD;
    s.ShippingDate = d.ShippingDate;
    s.SHIPPINGZONE = d.SHIPPINGZONE;
    s.WEIGHT = d.WEIGHT;
    s.SHIPPING = d.SHIPPING;
    s.COD = d.COD;
    s.Memos = d.Memos;
    return s;
}

// WEIGHT and COD are not read here and keep the struct's 0.
Shipping shippingOf(const data::PurOrder& d)
{
    Shipping s;
    s.ADDSHIPPING = d.ADDSHIPPING;
    s.TAXSHIPPING = d.TAXSHIPPING;
    s.SHIPPINGTRACKINGNO = d.SHIPPINGTRACKINGNO;
    s.SHIPPINGMETHOD = d.SHIPPINGMETHOD;
    s.ShippingDate = d.ShippingDate;
    s.SHIPPINGZONE = d.SHIPPINGZONE;
    s.SHIPPING = d.SHIPPING;
    s.Memos = d.Memos;
    return s;
}

// Has to name the same fields as shippingOf(); one left out here could be edited but would never
// reach the invoice.
void putShipping(data::Invoice& d, const Shipping& s)
{
    d.ADDSHIPPING = s.ADDSHIPPING;
    d.TAXSHIPPING = s.TAXSHIPPING;
    d.SHIPPINGTRACKINGNO = s.SHIPPINGTRACKINGNO;
    d.SHIPPINGMETHOD = s.SHIPPINGMETHOD;
    d.ShippingDate = s.ShippingDate;
    d.SHIPPINGZONE = s.SHIPPINGZONE;
    d.WEIGHT = s.WEIGHT;
    d.SHIPPING = s.SHIPPING;
    d.COD = s.COD;
    d.Memos = s.Memos;
}

void putShipping(data::PurOrder& d, const Shipping& s)
{
    d.ADDSHIPPING = s.ADDSHIPPING;
    d.TAXSHIPPING = s.TAXSHIPPING;
    d.SHIPPINGTRACKINGNO = s.SHIPPINGTRACKINGNO;
    d.SHIPPINGMETHOD = s.SHIPPINGMETHOD;
    d.ShippingDate = s.ShippingDate;
    d.SHIPPINGZONE = s.SHIPPINGZONE;
    d.SHIPPING = s.SHIPPING;
    d.Memos = s.Memos;
}

bool chargeLocked(const data::Invoice& d)
{
    // With 50 paid and no customer credit the charge is locked; with 50 paid and a credit of 20 it
    // is open.
    return d.AmountPaid != 0 && d.AMOUNTCUSTOMERCREDIT == 0;
}

bool chargeLocked(const data::PurOrder& d)
{
    return d.AmountPaid != 0;
}

ShippingCaptions shippingCaptions(ShippingDocument doc, std::string_view displayTaxType)
{
    const rules::TaxWords& words = rules::taxWords(displayTaxType);
    const QString what = words.shipping;
    const QString document =
        doc == ShippingDocument::Invoice ? QStringLiteral("Invoice") : QStringLiteral("Purchase Order");
    ShippingCaptions c;
    // The two-argument arg() fills both places in one pass, so a percent sign inside an inserted
    // word is not taken for a place marker.
    c.title = QStringLiteral("%1 %2 Information").arg(document, what);
    c.addShipping = QStringLiteral("Add %1 to %2?").arg(what, document);
    c.taxShipping = QStringLiteral("Tax %1 Charges?").arg(what);
    c.addToMemo = QStringLiteral("Add %1 Information to %2 Memo?").arg(what, document);
    c.dateShipped = words.system == rules::TaxSystem::European ? QStringLiteral("Date Delivered:")
                                                               : QStringLiteral("Date Shipped:");
    return c;
}

bool shippingTaxHidden(std::string_view displayTaxType)
{
    return fillin::taxSystem(displayTaxType) == fillin::TaxSystem::Australia;
}

void followAddShipping(Shipping& s, const data::Customer* cus, const data::SetUp* set, bool chargeLocked)
{
    if (!s.ADDSHIPPING) {
        // Only the charge and the method are reset. The tracking number, date, zone, weight, COD
        // and memo keep their values.
        s.SHIPPING = 0;
        s.SHIPPINGMETHOD.clear();
        return;
    }
    if (!chargeLocked) {
        // With a customer amount of 15, a charge of 20 becomes 15. With no customer amount and a
        // setup amount of 8, a charge of 0 becomes 8 while 20 stays. Running the rule again
        // changes nothing more, so it can follow each event.
        if (cus && cus->ShippingAmount != 0)
            s.SHIPPING = cus->ShippingAmount;
        else if (set && set->SHIPPINGAMOUNT != 0 && s.SHIPPING == 0)
            s.SHIPPING = set->SHIPPINGAMOUNT;
    }
    // The method is filled in even when the charge is locked, but a method already present is
    // never replaced.
    if (s.SHIPPINGMETHOD.empty()) {
        if (cus && !cus->ShippingMethod.empty())
            s.SHIPPINGMETHOD = cus->ShippingMethod;
        else if (set && !set->ShippingMethod.empty())
            s.SHIPPINGMETHOD = set->ShippingMethod;
    }
}

QString shippingNote(ShippingDocument doc, const Shipping& s, const QString& datePicture)
{
    const QString crlf = QStringLiteral("\r\n");
    // Day 0 means no date, so the note leaves the place after "Date:" empty instead of formatting
    // day 0.
    const QString date = s.ShippingDate == 0 ? QString() : picture::format(datePicture, double(s.ShippingDate));
    QString note = QStringLiteral("Shipping Method: ") + s.SHIPPINGMETHOD.qstr() + QStringLiteral(" Date: ") +
                   date.trimmed() + crlf + QStringLiteral("Tracking #: ") +
                   QString::fromStdString(s.SHIPPINGTRACKINGNO.padded());
    if (doc == ShippingDocument::Invoice)
        note += QStringLiteral(" Weight: ") + picture::plainText(s.WEIGHT);
    return note + crlf;
}

files::Text<1000> memoWithNote(const files::Text<1000>& memo, const QString& note)
{
    // An empty memo takes the note alone, so that it does not start with a blank line.
    if (memo.empty())
        return files::Text<1000>(note);
    return files::Text<1000>(memo.qstr() + QStringLiteral("\r\n") + note);
}

} // namespace documents
