#pragma once

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Purchasing.h"
#include "data/dictionary/Settings.h"
#include "platform/report/Layout.h"
#include "shared/routine/Routine.h"

#include <QString>

#include <array>
#include <utility>

// The page-header blocks that every document builds the same way: the
// company letterhead, the ship-to block of an invoice and the tax-number
// captions. Plain functions over record buffers, so documents and tests reach
// them without a run; and the layout pieces that print them.
namespace reports {

// Company name, address lines 1 to 3, city line, phone line, e-mail line, web line.
using Letterhead = std::array<QString, 8>;
// How the company's lines fill the seven slots under its name.
//  Document: address 1 keeps its slot, blank lines 2 and 3 close up, the
//    phone line and what follows move up only when there is a phone; with a
//    fax alone the e-mail and web keep the last two slots.
//  PriceSheet: every blank line is dropped and the rest fill the slots from
//    the top; a fax alone prints as "Fax: " and the number on the phone line;
//    each line is cut to 65 characters.
//  CoOp: as PriceSheet, with "Phone:" before the phone number whatever the
//    settings' caption, and the e-mail and web addresses on one line, two
//    blanks apart, so six lines at the most stand under the name.
enum class LetterheadForm { Document, PriceSheet, CoOp };
Letterhead letterhead(const data::SetUp& set, const data::SetRep& ser, LetterheadForm form = LetterheadForm::Document);
// The letterhead a document prints: on plain paper (GLO:PrintChoice 0) unless
// SER:PRINTNOHEADER is on; else all eight lines blank.
Letterhead documentLetterhead(const data::SetUp& set, const data::SetRep& ser, int printChoice);
// The company's name, address and, when asked, telephone in five lines, as
// return addresses and company labels print them: the letterhead's lines
// without e-mail and web, a fax without a telephone on a line of its own.
using ReturnAddress = std::array<QString, 5>;
ReturnAddress returnAddress(const data::SetUp& set, const data::SetRep& ser, bool withPhone);

struct ShipTo {
    QString name, company, address, address2, address3, place, phone;
};
// Blank unless SER:PRINTSHIPPING is on and the invoice has a ship-to address.
ShipTo invoiceShipTo(const data::Invoice& inv, const data::SetRep& ser, const data::SetUp& set);
// A credit memo's "returned from" block, the same way.
ShipTo invoiceShipTo(const data::Credit& cre, const data::SetRep& ser, const data::SetUp& set);
// A purchase order's, under SER:PRINTCUSTOMERSHIPPINGADDRESS.
ShipTo invoiceShipTo(const data::PurOrder& pur, const data::SetRep& ser, const data::SetUp& set);

// The header's tax-number fields; a blank text stays hidden.
struct TaxCaptions {
    QString taxNoCaption, taxNo; // the company's number and its caption
    QString abnCaption, abn;     // the second number (GST/PST and Australia)
    QString customerTaxNo;       // the customer's number with its caption
};
TaxCaptions taxCaptions(const data::SetRep& ser, const data::SetUp& set, const data::Customer& cus,
                        const QString& customerTaxNo);

// The control modifiers the document layouts use.
reportkit::Control sized(reportkit::Control c, const reportkit::Font& f);
reportkit::Control rightAligned(reportkit::Control c);
// Wraps and grows to hold its text.
reportkit::Control wrapping(reportkit::Control c);
// Wraps within its fixed box; what does not fit is cut.
reportkit::Control inBox(reportkit::Control c);
reportkit::Control hiddenControl(reportkit::Control c);

// The page footer: "Page" and the page number, and with pageOfPages "of" and
// the page total that the page-of-pages fill-in writes.
reportkit::Band& addPageFooter(reportkit::Layout& l, bool pageOfPages);

// The letterhead's eight fields of a document's form (COMPANYNAME and the
// seven lines below it) at x, the lines from y down, each width wide; they
// read the letterhead as it stands when a page prints.
void addLetterheadFields(reportkit::Band& form, const Letterhead& letterhead, double x, double y, double width,
                         const QString& companyPicture);

// The form's title (hidden until a document shows it) and logo frames, mirrored
// on the reversed letterhead, and the two address frames below them.
void addTitleAndFrames(reportkit::Band& form, const QString& titleName, const QString& titleText, bool reversed,
                       const QString& group1, const QString& group2);
// The form's line grid: the seven column headings, the box with its rules,
// the memo box and the bottom box.
// secondHeading: the control and design text of the second column's heading.
void addLineGrid(reportkit::Band& form, bool reversed,
                 std::pair<QString, QString> secondHeading = {QStringLiteral("STOCKNOSTRING"),
                                                              QStringLiteral("Stock #")});

// What the invoice header's fields show; an empty source shows the record
// field the control is named after (INV:Date, CUS:CustomerNo, ...).
struct InvoiceHeaderSources {
    reportkit::ValueSource date = {}, customerNo = {}, salesmanNo = {}, customerTaxNo = {}, gstNumber = {},
                        abNumber = {}, poNumber = {}, invoiceNo = {};
};
// The top of an invoice's page header: date, customer and sales numbers, the
// tax numbers (hidden until a caption shows them), order and invoice number.
// The names a document gives its header fields; the invoice's by default.
struct HeaderNaming {
    QString prefix = QStringLiteral("INV");
    QString numberField = QStringLiteral("InvoiceNo");
    QString numberCaption = QStringLiteral("INVOICENOSTRING");
    QString numberText = QStringLiteral("Invoice #:");
    bool orderNo = true;
    // The two rows below the date: the party's number and the sales ID.
    QString partyCaption = QStringLiteral("CUSTOMERNOSTRING");
    QString partyText = QStringLiteral("Customer #:");
    QString partyField = QStringLiteral("CUS:CustomerNo");
    QString partyPicture = QStringLiteral("@s10");
    QString secondCaption = QStringLiteral("SALESIDSTRING");
    QString secondText = QStringLiteral("Sales ID#:");
    QString secondField = QStringLiteral("SalesmanNo"); // after the prefix
    QString secondPicture = QStringLiteral("@s10");
};
void addInvoiceHeaderFields(reportkit::Band& header, const InvoiceHeaderSources& from,
                            const HeaderNaming& names = {});

// The seven rows of the sold-to (GLO:Customer*) and ship-to (GLO:Shipping*)
// fields of an invoice's page header. The fields read the blocks as they stand
// when a page prints, so both must outlive the layout's runs.
void addAddressFields(reportkit::Band& header, const fillin::CustomerBlock& soldTo, const ShipTo& shipTo);
// A purchase order's: the vendor (GLO:Vendor*) in place of the customer.
void addAddressFields(reportkit::Band& header, const fillin::VendorBlock& vendor, const ShipTo& shipTo);

} // namespace reports
