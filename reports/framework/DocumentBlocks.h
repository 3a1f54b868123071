#pragma once

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Settings.h"

#include <QString>

#include <array>

// The page-header blocks that every document builds the same way: the
// company letterhead, the ship-to block of an invoice and the tax-number
// captions. Plain functions over record buffers, so documents and tests reach
// them without a run.
namespace reports {

// Company name, address lines 1 to 3, city line, phone line, e-mail line, web line.
using Letterhead = std::array<QString, 8>;
Letterhead letterhead(const data::SetUp& set, const data::SetRep& ser);
// The letterhead a document prints: on plain paper (GLO:PrintChoice 0) unless
// SER:PRINTNOHEADER is on; else all eight lines blank.
Letterhead documentLetterhead(const data::SetUp& set, const data::SetRep& ser, int printChoice);

struct ShipTo {
    QString name, company, address, address2, address3, place, phone;
};
// Blank unless SER:PRINTSHIPPING is on and the invoice has a ship-to address.
ShipTo invoiceShipTo(const data::Invoice& inv, const data::SetRep& ser, const data::SetUp& set);

// The header's tax-number fields; a blank text stays hidden.
struct TaxCaptions {
    QString taxNoCaption, taxNo; // the company's number and its caption
    QString abnCaption, abn;     // the second number (GST/PST and Australia)
    QString customerTaxNo;       // the customer's number with its caption
};
TaxCaptions taxCaptions(const data::SetRep& ser, const data::SetUp& set, const data::Customer& cus,
                        const QString& customerTaxNo);

} // namespace reports
