#pragma once

// Recurring invoices: when one falls due by its cycle, and the rebill that
// makes its next invoice. A rebill is one transaction on the context's
// connection: it reads the old invoice again inside it, so of two stations
// running at once only the first bills it, and it posts the copy's finance
// record, balance, stock and running totals through the shared helpers, all
// or nothing.

#include "data/Context.h"
#include "data/rules/RunningTotals.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace rules {

// The day a recurring invoice of that cycle and date next falls due; 0 for a
// cycle outside the nine ("None", blank). A month on from a day the target
// month lacks is that month's last day.
std::int32_t rebillDueDate(std::string_view cycle, std::int32_t invoiceDate);

// Whether a recurring invoice of that cycle and date is due on the day. A
// month on from a day the target month lacks is that month's last day.
bool rebillDue(std::string_view cycle, std::int32_t invoiceDate, std::int32_t today);

// The day a stored invoice next falls due for a rebill: recurring, not void,
// not a draft, with a cycle; else 0. The driver keeps it with each invoice
// (data::Invoice::RebillDue).
std::int32_t rebillDueOf(const data::Invoice& inv);

// A stored invoice the run bills: recurring, not void, and due.
bool rebillable(const data::Invoice& inv, std::int32_t today);

// Walks the recurring invoices (INV:InvoiceRebill_Key, so no other invoice is
// read) until visit answers false. Void ones are left out.
files::Status forEachRecurring(data::Context& ctx, const std::function<bool(const data::Invoice&)>& visit);

// Whether any recurring invoice is due: the start-up check, one seek on the
// kept due day.
bool anyRebillDue(data::Context& ctx, std::int32_t today);

// The numbers of the invoices due, in invoice-number order: the run's work list.
std::vector<files::Int32> dueInvoices(data::Context& ctx, std::int32_t today, files::Status* status = nullptr);

// The next invoice of an old one, before it is numbered: dated today, owing
// its total, unpaid, unprinted (a quote stays a quote), not yet shipped, and
// carrying the cycle on. It applies no customer credit: the old invoice's
// "CREDIT" record is not copied.
data::Invoice nextInvoice(const data::Invoice& old, std::int32_t today);

struct RebillResult : files::PostResult {
    enum Kind {
        Rebilled,
        // Another station billed it first, or it no longer recurs or is due.
        Skipped,
        // Selling more than is in stock is prohibited; nothing was written.
        Refused,
        // A file operation failed; nothing was written (see file and status).
        Failed,
    };
    Kind kind = Rebilled;
    files::Int32 newInvoiceNo = 0;
};

// Rebills one invoice: the old one stops recurring, its copy is inserted with
// its first finance record and lines, the customer's balance, the stock and
// the running totals follow. Nothing is reported: after a failure the caller,
// whose transaction is gone by then, reports the file error. Once committed
// the new invoice is tagged in the invoice tag table and left in ctx.INV.
// Stock is booked under the company setup in ctx.SET.
RebillResult rebill(data::Context& ctx, files::Int32 invoiceNo, std::int32_t today);

// What a completed run starts for the tagged invoices: the e-mail batch, else
// the print batch (its reversed-letterhead twin when the settings ask for the
// logo on the left), else nothing (null): the tags wait for a later batch.
const char* followUp(const data::SetRep& ser);

} // namespace rules
