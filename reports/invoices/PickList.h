#pragma once

#include "data/dictionary/Documents.h"
#include "data/dictionary/Settings.h"
#include "platform/context/ThreadContext.h"
#include "reports/invoices/InvoicePreparation.h"

#include <QString>

#include <vector>

class QWidget;

namespace runtime {
class Runtime;
}

// The pick lists: the packing sheet of one invoice for the warehouse, or of
// every invoice tagged in TagFile_ table 3, with no prices and no marks.
namespace reports {

// PRN:INVOICEPICKLIST, Prn:InvoicePickListReverse, PRN:INVOICEPICKLISTTAGGED
// and Prn:InvoicePickListTaggedReverse, by name.
void registerPickLists(runtime::Runtime& rt);
// The two tagged ones only.
void registerTaggedPickLists(runtime::Runtime& rt);

// What tells one pick list from another.
struct PickListKind {
    bool tagged = false;   // every tagged invoice, each with its own pages
    bool reversed = false; // the mirrored letterhead
};

// The labels a pick list offers after its run, in their order: the customer
// labels, then the invoice labels; the reversed tagged run offers the invoice
// labels only when no customer labels are asked for.
std::vector<FollowUp> pickListLabels(const data::SetRep& ser, const PickListKind& kind);

// The memo as the pick list prints it: "Total Items: " straight after it
// when SER:PrintTotalItems is set.
QString pickListMemo(const data::Invoice& inv, const data::SetRep& ser);
// The description with the serial number on a line of its own.
QString pickListDescription(const data::Description& dec);
// "Ordered: 2" under the quantity; empty when none is shown.
QString backOrderText(const data::Description& dec, const data::SetRep& ser);

} // namespace reports

namespace Prn {

// The pick list of GLO:InvoiceNo (or the parameter "InvoiceNo"). Started as
// a document's follow-up (the parameter "FollowUp" 1) it offers no labels:
// the document asks for them itself.
QWidget* INVOICEPICKLIST(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* InvoicePickListReverse(platform::ThreadContext& ctx, const platform::Parameters& p);
// The pick lists of the invoices tagged in table 3; the tags stay.
QWidget* INVOICEPICKLISTTAGGED(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* InvoicePickListTaggedReverse(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Prn
