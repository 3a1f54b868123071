#pragma once

// Deleting and voiding an invoice or quote. Each is one transaction with the
// invoice record and everything it takes back: the lines' stock and serial
// numbers, the credit memos recorded against the invoice (with the stock
// their returns put back), the finance records, the customer's balance by
// the ledger rule and the running totals. A refused write rolls all of it
// back and is reported once, after the rollback. Reads go by the invoice's
// own key ranges, so the time does not grow with the size of the files.
// The company's settings are those in ctx.SET; the caller's record buffers
// are as it left them afterwards.

#include "shared/rules/RunningTotals.h"

#include <string>
#include <string_view>
#include <vector>

namespace rules {

// How the inverse of an invoice's posting ends the invoice.
struct Unpost {
    enum class Kind {
        // The invoice and its lines go; a posted invoice takes back all it posted.
        Delete,
        // The invoice stays, marked void, with its lines and payments.
        Void,
        // A new invoice that was never saved (a draft): only what its lines
        // and payments posted while it was open is given back; its record
        // goes with its number afterwards.
        Cancel,
    };
    Kind kind = Kind::Delete;
    // Delete: the lines give back their stock and serial numbers.
    bool returnStock = true;
    // Void: by whom and on which day.
    std::string voidedBy;
    files::Date today = 0;
    // Cancel: the draft's payments go back onto the balance of the customer
    // each was paid for. Lines it copied from another invoice took no stock
    // yet: they are known from what the copy noted, so any station's clean-up
    // leaves their stock.
};

// The inverse of an invoice's posting, for the invoice as stored (a draft as
// its form holds it): one posting (a savepoint inside the caller's), reported
// once after the rollback when it is the outermost. Cancel, void, delete and
// the clean-up of a dead station's drafts all end an invoice through it.
files::PostResult unpostInvoice(data::Context& ctx, const data::Invoice& inv, const Unpost& how);

class InvoiceRemoval {
public:
    explicit InvoiceRemoval(data::Context& ctx);

    // Deletes the invoice and its lines. An invoice that is neither a quote
    // nor void also loses its credit memos, its finance records (payments
    // included: the operator confirmed the delete), its share of the
    // customer's balance and of the running totals, and gives its stock and
    // serial numbers back when returnStock; a quote leaves record 6; a void
    // invoice, whose postings its void took back, goes with its lines alone.
    files::PostResult remove(files::Int32 invoiceNo, bool returnStock);

    // Marks the invoice void by the operator on the day, gives its stock and
    // serial numbers back (the lines stay), removes its credit memos, its
    // charge and "CREDIT" records, and takes it out of the balance and the
    // totals. Payments stay, so the customer keeps the money as credit. A
    // quote or an invoice already void is refused as changed by another station.
    files::PostResult voidInvoice(files::Int32 invoiceNo, std::string_view voidedBy, files::Date today);

    files::PostResult unpost(const data::Invoice& inv, const Unpost& how);

private:
    files::PostResult run(files::Int32 invoiceNo, const Unpost& how);
    files::PostResult unposted(const data::Invoice& inv, const Unpost& how);
    // Gives back each line's stock and serial numbers; deletes the lines unless they stay.
    files::PostResult returnLines(const data::Invoice& inv, bool giveBack, bool keepLines,
                                  const std::vector<files::Int32>& notBooked = {});
    files::PostResult clearBackOrderMark(const data::Description& line);
    files::PostResult removeCreditMemos(files::Int32 invoiceNo);
    files::PostResult giveBackPayments(files::Int32 invoiceNo);
    files::PostResult removeFinance(files::Int32 invoiceNo, bool keepPayments);
    files::PostResult deleteFinance(const data::Finance& fin);
    // Moves the balances by what the removal made of the invoice's finance
    // records (those of its credit memos among them), as they were before it.
    files::PostResult ledgerMoved(files::Int32 invoiceNo, const std::vector<data::Finance>& before);

    data::Context& ctx_;
};

} // namespace rules
