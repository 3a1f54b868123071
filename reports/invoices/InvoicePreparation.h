#pragma once

#include "reports/documents/DocumentPreparation.h"

// What only an invoice prepares: its own header captions and pictures, the
// payments in its memo, its footer, its line descriptions and follow-ups.
namespace reports {

// The page header's captions of one invoice: the sales ID and order number
// captions only where the invoice has them, the tax numbers only with a
// caption of their own, which the next invoice may lack.
void showHeaderCaptions(reportkit::Report& r, const data::Invoice& inv, const DocumentCaptions& c,
                        const TaxCaptions& tax);

// The company's SetUp with the invoice's currency type and symbol (and its
// position unless keepCompanyPosition); a currency form outside the known
// ones keeps the fallback pictures.
DocumentPictures invoicePictures(const data::SetUp& company, const data::Invoice& inv, bool keepCompanyPosition,
                                 const fillin::MoneyPictures& fallback, const QString& dateName);

// The invoice's memo as printed: "Total Items: ", the payments (converted to
// the invoice's currency) and the terms, and "PAID IN FULL" once.
QString invoiceMemo(const data::Invoice& inv, const data::SetRep& ser, const std::vector<data::Finance>& payments,
                    const DocumentPictures& invoicePics, const DocumentPictures& companyPics);
// One payment's memo line.
QString paymentLine(const data::Finance& fin, double rate, const DocumentPictures& pics);

// Its figures as the footer prints them.
FooterFigures footerFigures(const data::Invoice& inv);
DocumentFooter invoiceFooter(const data::Invoice& inv, const data::SetRep& ser, const data::SetUp& set,
                             const DocumentCaptions& c, const DocumentPictures& pics, double subtotal);

// A line's description with its serial, delivery and discount additions.
QString lineDescription(const data::Description& dec, const data::SetRep& ser, const QString& datePicture);

struct FollowUpModes {
    bool quote = false;
    bool pdf = false;
    bool batch = false;
    bool reversed = false;
};
// In the order they run. A batch asks for no labels: they would clear its tags.
std::vector<FollowUp> invoiceFollowUps(const data::SetRep& ser, const FollowUpModes& modes);

// Fetches the invoice into the worker's INV and its customer into CUS, blank
// when the customer is gone; false when there is no such saved invoice.
bool fetchInvoiceAndCustomer(data::Context& w, std::int32_t invoiceNo);

// An invoice's lines in item order into DEC.
class InvoiceLineReader : public DocumentLineReader {
public:
    void start(data::Context& w, std::int32_t invoiceNo);
};

// The invoices tagged in TagFile_ table 3 under the tag user, in invoice-number
// order. Read once as a run starts, so that tags set meanwhile wait for the next.
std::vector<std::int32_t> taggedInvoiceNumbers(data::Context& ctx);

} // namespace reports
