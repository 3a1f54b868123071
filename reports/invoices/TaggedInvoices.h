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

// What follows a tagged run of invoices.
namespace reports {

// What follows a completed tagged run, in order: the tagged pick lists when
// the run printed an invoice that is not a quote, then the labels (the
// normal letterhead asks for the customer labels first, the mirrored one for
// the invoice labels first).
std::vector<FollowUp> taggedInvoiceFollowUps(const data::SetRep& ser, bool reversed, bool anyInvoice);

} // namespace reports
