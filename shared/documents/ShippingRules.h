#pragma once

// The shipping details of an invoice or purchase order as the shipping window
// edits them, its defaults, captions and the memo note.

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Purchasing.h"
#include "data/dictionary/Settings.h"

#include <QString>

#include <string_view>

namespace documents {

enum class ShippingDocument { Invoice, PurchaseOrder };

// The fields the window edits; a purchase order has no weight and no COD charge.
struct Shipping {
    files::UInt8 ADDSHIPPING = 0;
    files::UInt8 TAXSHIPPING = 0;
    files::Text<24> SHIPPINGTRACKINGNO;
    files::Text<40> SHIPPINGMETHOD;
    files::Date ShippingDate;
    files::Text<10> SHIPPINGZONE;
    double WEIGHT = 0;
    double SHIPPING = 0;
    double COD = 0;
    files::Text<1000> Memos;

    bool operator==(const Shipping&) const = default;
};

Shipping shippingOf(const data::Invoice& d);
Shipping shippingOf(const data::PurOrder& d);
void putShipping(data::Invoice& d, const Shipping& s);
void putShipping(data::PurOrder& d, const Shipping& s);

// The charge (and COD) of a document with money received stay as billed; on
// an invoice a customer credit still allows them to change.
bool chargeLocked(const data::Invoice& d);
bool chargeLocked(const data::PurOrder& d);

struct ShippingCaptions {
    QString title;
    QString addShipping;
    QString taxShipping;
    QString addToMemo;
    QString dateShipped;
};
// Delivery under the European tax system, shipping under every other.
ShippingCaptions shippingCaptions(ShippingDocument doc, std::string_view displayTaxType);
// Shipping is never taxed separately under the Australian system.
bool shippingTaxHidden(std::string_view displayTaxType);

// What the add-shipping flag does: with it, an invoice takes the customer's
// fixed charge (always) or the company's default charge (when none is set),
// and a blank method the customer's or the company's method; without it the
// charge is zero and the method blank. Purchase orders pass no customer and
// no setup: they have no defaults. A locked charge takes no default amount,
// so a paid invoice's charge does not change behind its disabled entry.
void followAddShipping(Shipping& s, const data::Customer* cus, const data::SetUp* set, bool chargeLocked = false);

// The note Ok adds to the memo, lines ended by CR LF; the date is shown
// through datePicture.
QString shippingNote(ShippingDocument doc, const Shipping& s, const QString& datePicture);
// The memo with the note after its text (on a line of its own), cut to the memo's width.
files::Text<1000> memoWithNote(const files::Text<1000>& memo, const QString& note);

} // namespace documents
