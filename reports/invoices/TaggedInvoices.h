#pragma once

#include "data/dictionary/Settings.h"
#include "data/Context.h"
#include "platform/context/ThreadContext.h"
#include "reports/invoices/InvoicePreparation.h"

#include <functional>
#include <vector>

class QWidget;

namespace runtime {
class Runtime;
}

// Every invoice tagged in TagFile_ table 3 in one run, each on pages of its
// own with its own page count, and the PDF process that writes one PDF per
// tagged invoice for the tagged e-mail window.
namespace reports {

// What follows a completed tagged run, in order: the tagged pick lists when
// the run printed an invoice that is not a quote, then the labels (the
// normal letterhead asks for the customer labels first, the mirrored one for
// the invoice labels first).
std::vector<FollowUp> taggedInvoiceFollowUps(const data::SetRep& ser, bool reversed, bool anyInvoice);

// What one kind of tagged document's PDF process needs to know.
struct TaggedPdfKind {
    QString procedure, userText;
    files::Int32 tagTable = 0;
    QString document, reversedDocument; // SER:ReverseLogo picks the second
    QString numberParameter;            // the document's number, handed to it
    QString listParameter;              // the numbers written, to the e-mail window
    QString email;                      // the tagged e-mail window
    QString nothingWritten;             // the status note when no PDF was written
    std::function<QString(const platform::World&, int)> pdfPath;
    std::function<files::FileManager&(data::Context&)> file;
    std::function<bool(data::Context&, std::int32_t)> exists;
};
// "Processing Records": the document in PDF and batch mode once per tag,
// then the tagged e-mail window with the documents whose PDF it wrote (the
// parameters listParameter and "Files"). The tags stay for the e-mail.
QWidget* startTaggedPdfProcess(platform::ThreadContext& ctx, TaggedPdfKind kind);

} // namespace reports

namespace Prn {

// The invoices tagged in table 3, read once as the run starts, in invoice
// order; after a completed print those printed are marked "P"; the run's
// tags are cleared in every case (after the follow-ups), tags set meanwhile stay.
QWidget* InvoiceTagged(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* InvoiceTaggedReverse(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Prn

namespace Win {

// "Processing Records": the invoice document in PDF and batch mode once per
// tagged invoice, then Win:EmailInvoiceTagged with the invoices whose PDF it
// wrote (the parameters "Invoices" and "Files"). The tags stay for the e-mail.
QWidget* ProcessTaggedInvoice(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Win
