#pragma once

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Purchasing.h"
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
#include <optional>
#include <utility>
#include <vector>

namespace platform {
class World;
}

// What a document prepares before it prints: its caption set, the columns
// that give their room away, its own money pictures, the footer's totals, the
// title and logo, the follow-ups and the e-mail hand-off. Plain functions over
// record buffers, shared by invoices, credit memos, purchase orders and
// statements; what only an invoice prints is in the invoice's preparation.
namespace reports {

// One caption set, trailing blanks removed: SetRep's base fields, or those
// with "1" behind their name for a customer in the alternate language.
struct DocumentCaptions {
    bool alternate = false;
    QString group1, group2, itNo, stockNo, quantity, unit, description, price, amount, date, salesId, customerNo,
        invoiceNo, subtotal, disc, discTotal, labor, shipping, stateTax, gst, cityTax, total, paid, totalDue, taxNo,
        abn, orderNo, invoiceTitle, quoteTitle;
};
DocumentCaptions invoiceCaptions(const data::SetRep& ser, bool alternate);
// A credit memo's set: the invoice's, with the memo's frames, title and
// "Total Credit" caption.
DocumentCaptions creditMemoCaptions(const data::SetRep& ser, bool alternate);

// A purchase order's set: the vendor's language for the frames, headings,
// title and shipping; the other captions of its footer are fixed texts and
// its taxes always take the first set.
DocumentCaptions purchaseOrderCaptions(const data::SetRep& ser, bool alternate);

// Any document's: poNumber null for one without an order number.
void showHeaderCaptions(reportkit::Report& r, const QString& salesmanNo, const QString* poNumber,
                        const DocumentCaptions& c, const TaxCaptions& tax);

// The company's tax numbers with their captions; a blank caption hides both.
void showTaxCaptions(reportkit::Report& r, const TaxCaptions& tax);

// The line columns without a caption give their room to their neighbours.
struct ColumnPlan {
    QStringList hidden;                            // controls hidden
    std::vector<std::pair<QString, double>> moved; // heading, new x in thousandths
    bool stockInItemColumn = false;
    bool wideStock = false;
    bool wideDescription = false;
};
// How a document names its line columns.
struct LineColumns {
    QString prefix = QStringLiteral("DEC"); // of the line fields
    QString unit = QStringLiteral("PACKAGESIZE");
    QString secondHeading = QStringLiteral("STOCKNOSTRING");
    double itemGoneHeadingX = 167;                   // the second heading without the item column
    QString bothGoneRule = QStringLiteral("LINE11"); // the rule that goes with quantity and unit
};
ColumnPlan columnPlan(const DocumentCaptions& c, const LineColumns& names = {});
// The line fields that take a dropped column's room.
struct WideFields {
    QString stock, stockInItemColumn, stockWide, description, descriptionWide;
};
// Hides and moves what the plan says and swaps in the wider fields.
void applyColumnPlan(reportkit::Report& r, const ColumnPlan& plan, const WideFields& fields);
// lines: the prefix of the line fields ("DEC" for invoice lines).
ColumnPlan columnPlan(const DocumentCaptions& c, const QString& lines);

using fillin::DocumentPictures;
// A credit memo's pictures, the symbol where the company puts it.
DocumentPictures invoicePictures(const data::SetUp& company, const data::Credit& cre,
                                 const fillin::MoneyPictures& fallback, const QString& dateName);
// A purchase order's, the same way.
DocumentPictures invoicePictures(const data::SetUp& company, const data::PurOrder& pur,
                                 const fillin::MoneyPictures& fallback, const QString& dateName);

// The closing footer's column, top to bottom.
struct TotalsLine {
    QString caption;
    double amount = 0;
    bool captionShown = true;
    bool amountShown = true;
};
struct DocumentFooter {
    TotalsLine subtotal, disc, discTotal, labor, shipping, cod, stateTax, gst, cityTax, total, paid, due;
};
// A document's figures as its footer prints them, before conversion.
struct FooterFigures {
    double rate = 1, customerDiscount = 0, retail = 0, totalDiscount = 0, labor = 0, shipping = 0, cod = 0, tax = 0,
           taxRate = 0, gst = 0, gstRate = 0, countyTax = 0, countyRate = 0, cityTax = 0, cityRate = 0, total = 0,
           paid = 0, due = 0;
    bool percentDiscount = false;
    bool hasPaid = true; // a credit memo has no paid line
    // The discount as stored, when the document keeps one (purchase orders).
    std::optional<double> discountAmount;
    bool shippingWhenZero = true;
    bool followsHiddenTotals = true;     // SER:HIDEDISCOUNTSUBTOTALREPORTS hides it
    bool localTaxesNeedStateTax = false; // US city and county lines only beside a state tax
};
FooterFigures footerFigures(const data::Credit& cre);
FooterFigures footerFigures(const data::PurOrder& pur);
// All amounts are multiplied by the document's rate; the subtotal is the sum
// of the printed line amounts.
DocumentFooter documentFooter(const FooterFigures& figures, const data::SetRep& ser, const data::SetUp& set,
                              const DocumentCaptions& c, const DocumentPictures& pics, double subtotal);
// One row of the closing footer's column: its caption and amount controls.
struct TotalsRow {
    const char* caption;
    const char* initial; // the caption's design text
    const char* amount;
    double y;
    TotalsLine DocumentFooter::*line;
};
// The rows' controls (the GST and city lines start hidden); the amounts read
// the footer as it stands when the band prints.
void addTotalsColumn(reportkit::Band& band, const std::vector<TotalsRow>& rows, const DocumentFooter& footer);
// The footer's captions and what it shows and hides.
void showTotals(reportkit::Report& r, const std::vector<TotalsRow>& rows, const DocumentFooter& footer);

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
TitleChoice invoiceTitle(const data::SetRep& ser, const DocumentCaptions& c, bool quote, bool blankForm, bool reversed,
                         int printChoice);

// A follow-up run after a document, started by its registered name.
struct FollowUp {
    QString procedure;
    QString prompt;                       // asked first; empty for none
    int startUp = 0;                      // the launch code handed over (GLO:StartUp), 0 for none
    platform::Parameters parameters = {}; // handed over besides "FollowUp" and "StartUp"
    // It prints the document it follows (a pick list): named with it even
    // without a launch code.
    bool printsDocument = false;
};
// The customer's address or shipping labels, as SetRep asks for them; the
// shipping labels have no bar-code form.
std::vector<FollowUp> customerLabelFollowUps(const data::SetRep& ser);
// The customer labels among the steps name the document they follow
// (parameter "InvoiceNo" or "CreditMemoNo"), so shipping labels print its
// ship-to; so does a step that prints that document.
std::vector<FollowUp> namingDocument(std::vector<FollowUp> steps, const QString& parameter, std::int32_t no);
// Starts the follow-ups of the run `asker` one after the other, the first
// once that run's window has gone, each next once the one before has closed;
// one that is not registered is skipped with its prompt. Each gets the
// parameter "FollowUp" 1: its starter asks for the labels. Each begins with
// the globals a run begins with as they stand now, in after().
// done, when given, runs once the last has closed (at once when there are none).
void runFollowUps(ReportProcedure& asker, std::vector<FollowUp> steps, std::function<void()> done = {});

using fillin::documentPdfPath;
// Starts the e-mail window of a written PDF by name; while it is not
// registered, a status-bar note says so.
void startDocumentEmail(const QString& procedure, const platform::Parameters& p, const QString& pdfPath);
// The same once the run `asker` has ended and its window has gone.
void startDocumentEmail(ReportProcedure& asker, const QString& procedure, const platform::Parameters& p,
                        const QString& pdfPath);

// A document's lines in key order into a buffer of the worker, one row at a
// time; a document without lines gives one empty line, so its header and
// totals still print.
class DocumentLineReader {
public:
    void start(data::Context& w, const files::TableDesc& table, const files::KeyDesc& key, files::Record& buffer,
               std::int32_t documentNo);
    ReportProcedure::Read next(data::Context& w, QString* error);
    void stop() { view_.reset(); }

private:
    std::unique_ptr<files::View> view_;
    const files::TableDesc* table_ = nullptr;
    files::Record* buffer_ = nullptr;
    bool any_ = false;
};

// The documents tagged in one table of TagFile_ under the tag user, in
// number order. Read once as a run starts, so that tags set meanwhile wait
// for the next.
std::vector<std::int32_t> taggedNumbers(data::Context& ctx, files::Int32 table);

} // namespace reports
