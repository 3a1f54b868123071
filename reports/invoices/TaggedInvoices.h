#pragma once

#include "data/dictionary/Settings.h"
#include "platform/context/ThreadContext.h"
#include "reports/invoices/InvoicePreparation.h"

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
