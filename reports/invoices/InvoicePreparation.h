#pragma once

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Settings.h"
#include "platform/context/ThreadContext.h"
#include "platform/report/Report.h"
#include "reports/framework/DocumentBlocks.h"
#include "reports/framework/ReportProcedure.h"
#include "shared/documents/DocumentPictures.h"
#include "shared/routine/Routine.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
class World;
}

// What a sales document prepares per document before it prints: its caption
// set, the columns that give their room away, its own money pictures, the memo
// additions, the footer's totals, the title and logo, and the label follow-ups.
// Plain functions over record buffers, shared by the invoice twins, the tagged
// runs, credit memos, purchase orders and statements.
namespace reports {

// One caption set, trailing blanks removed: SetRep's base fields, or those
// with "1" behind their name for a customer in the alternate language.
struct InvoiceCaptions {
    bool alternate = false;
    QString group1, group2, itNo, stockNo, quantity, unit, description, price, amount, date, salesId, customerNo,
        invoiceNo, subtotal, disc, discTotal, labor, shipping, stateTax, gst, cityTax, total, paid, totalDue, taxNo,
        abn, orderNo, invoiceTitle, quoteTitle;
};
InvoiceCaptions invoiceCaptions(const data::SetRep& ser, bool alternate);

// The page header's captions of one invoice: the sales ID and order number
// captions only where the invoice has them, the tax numbers only with a
// caption of their own, which the next invoice may lack.
void showHeaderCaptions(reportkit::Report& r, const data::Invoice& inv, const InvoiceCaptions& c, const TaxCaptions& tax);

// The line columns without a caption give their room to their neighbours.
struct ColumnPlan {
    QStringList hidden;                            // controls hidden
    std::vector<std::pair<QString, double>> moved; // heading, new x in thousandths
    bool stockInItemColumn = false;
    bool wideStock = false;
    bool wideDescription = false;
};
ColumnPlan columnPlan(const InvoiceCaptions& c);

using fillin::DocumentPictures;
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

// The closing footer's column, top to bottom.
struct TotalsLine {
    QString caption;
    double amount = 0;
    bool captionShown = true;
    bool amountShown = true;
};
struct InvoiceFooter {
    TotalsLine subtotal, disc, discTotal, labor, shipping, cod, stateTax, gst, cityTax, total, paid, due;
};
// All amounts are multiplied by the invoice's rate; the subtotal is the sum of
// the printed line amounts.
InvoiceFooter invoiceFooter(const data::Invoice& inv, const data::SetRep& ser, const data::SetUp& set,
                            const InvoiceCaptions& c, const DocumentPictures& pics, double subtotal);
// A rate as the captions show it: 0.07 gives "7".
QString ratePercent(double rate);

// The title, logo and number caption of a document.
struct TitleChoice {
    QString logo; // the logo frame shown, empty for none
    QString logoFile;
    QString title; // shown when not empty
    QString numberCaption;
    bool clearLabelLine = false;
};
// reversed: the mirrored letterhead, which has no tall logo frame.
TitleChoice invoiceTitle(const data::SetRep& ser, const InvoiceCaptions& c, bool quote, bool blankForm, bool reversed,
                         int printChoice);

// A line's description with its serial, delivery and discount additions.
QString lineDescription(const data::Description& dec, const data::SetRep& ser, const QString& datePicture);

// A follow-up run after a document, started by its registered name.
struct FollowUp {
    QString procedure;
    QString prompt;  // asked first; empty for none
    int startUp = 0; // the launch code handed over (GLO:StartUp), 0 for none
};
struct FollowUpModes {
    bool quote = false;
    bool pdf = false;
    bool batch = false;
    bool reversed = false;
};
// In the order they run. A batch asks for no labels: they would clear its tags.
std::vector<FollowUp> invoiceFollowUps(const data::SetRep& ser, const FollowUpModes& modes);
// Starts the follow-ups one after the other, each once the one before has
// closed; one that is not registered is skipped with its prompt. Each gets
// the parameter "FollowUp" 1: its starter asks for the labels.
// done, when given, runs once the last has closed (at once when none starts).
void runFollowUps(std::vector<FollowUp> steps, std::function<void()> done = {});

using fillin::documentPdfPath;
// Starts the e-mail window of a written PDF by name; while it is not
// registered, a status-bar note says so.
void startDocumentEmail(const QString& procedure, const platform::Parameters& p, const QString& pdfPath);

// Fetches the invoice into the worker's INV (and its customer into CUS, blank
// when the customer is gone); false when there is no such saved invoice.
bool fetchInvoice(data::Context& w, std::int32_t invoiceNo);
bool fetchInvoiceAndCustomer(data::Context& w, std::int32_t invoiceNo);

// An invoice's lines in item order into the worker's DEC buffer, one row at a
// time; an invoice without lines gives one empty line, so its header and
// totals still print.
class InvoiceLineReader {
public:
    void start(data::Context& w, std::int32_t invoiceNo);
    ReportProcedure::Read next(data::Context& w, QString* error);
    void stop() { view_.reset(); }

private:
    std::unique_ptr<files::View> view_;
    bool any_ = false;
};

// The invoices tagged in TagFile_ table 3 under the tag user, in invoice-number
// order. Read once as a run starts, so that tags set meanwhile wait for the next.
std::vector<std::int32_t> taggedInvoiceNumbers(data::Context& ctx);

} // namespace reports
