#pragma once

// What a credit memo posts besides its own record, and its one inverse. The
// save of a new memo writes its finance record, applies the credit to the
// invoice it names (at most what that invoice owes), lowers the customer's
// balance and adds the memo into the running totals; a cash credit touches
// neither invoice nor customer. The inverse takes all of it back for a void
// or a delete, and for a memo that was never saved only what its lines put
// back into stock. A take-over of an invoice writes its lines and returns
// their goods as one posting. Each runs in a savepoint of the caller's
// posting and is reported once by the outermost one.

#include "data/rules/RunningTotals.h"
#include "data/rules/Unpost.h"

#include <string>
#include <vector>

namespace rules {

inline constexpr const char* CashCredit = "Cash";
inline constexpr const char* AccountCredit = "Credit to Account";

// A credit to the customer's account (else the money is paid out in cash).
bool creditToAccount(const data::Credit& cre);

// The finance record of a new credit memo; `salesman` is the name of the
// signed-on operator's sales person (blank when there is none).
void fillCreditFinance(data::Finance& fin, const data::Credit& cre, const std::string& salesman);

// The postings of the new credit memo in ctx.CRE, once its record is written.
// A memo naming an invoice that is no longer stored (another station deleted
// it) posts nothing: it fails on Invoice, and `goneInvoice` gets the number.
files::PostResult postCreditMemo(data::Context& ctx, const std::string& salesman, files::Int32* goneInvoice = nullptr);
// What the operator reads when the memo's invoice is gone.
QString goneInvoiceText(files::Int32 invoiceNo);

// The inverse of a credit memo's posting, for the memo as given (as stored,
// or as its form holds a draft), by the convention of Unpost.h. Delete and
// void take the returned goods out of stock again and the credit back; a
// cancel only takes its returned lines out. A void of a memo already void is
// refused as changed by another station. Taking the credit back lowers the
// invoice's amount paid by no more than it holds.
files::PostResult unpostCreditMemo(data::Context& ctx, const data::Credit& cre, const Unpost& how);

// One of a credit memo's lines removed with what it returned: a returned
// line of a tracked item takes its goods out again (an auction item at or
// below its minimum leaves the stock file). The line itself is deleted too.
files::PostResult removeCreditLine(data::Context& ctx, const data::Crscription& line);

// Puts a line's goods back into stock at the line form's OK. `returned` is
// the quantity already back in stock for this line (0 for a line not yet
// returned): only the difference moves, and only a first return lowers the
// item's back order and frees the serial number. A missing auction item is
// created from the line. Sets the line's return mark.
files::PostResult returnCreditLine(data::Context& ctx, data::Crscription& line, double returned);

// The live credit memo (not void, not `self`) that credits the invoice, 0 when none.
files::Int32 memoCrediting(data::Context& ctx, files::Int32 invoiceNo, files::Int32 self);

// A take-over of the invoice in ctx.INV into the memo in ctx.CRE.
struct TakeOver {
    bool whole = true;
    // The record numbers of the lines the previous take-over wrote: they and
    // their returns are replaced.
    std::vector<files::Int32> previous;
};

struct TakeOverResult : files::PostResult {
    // The lines this take-over wrote.
    std::vector<files::Int32> lines;
    // A whole take-over refused: this other live memo credits the invoice.
    files::Int32 creditedBy = 0;
    // The invoice still owes: the credit stays on account.
    bool owing = false;

    explicit operator bool() const { return status == files::Status::Ok && creditedBy == 0; }
};

// The invoice's header into the memo: all of it for a whole take-over, the
// customer, numbers, discounts and rates for a header only. The ship-to
// block is the form's to copy, from the invoice's customer.
void takeOverHeader(data::Credit& cre, const data::Invoice& inv, bool whole);

// A whole take-over writes a line per invoice line, each returned to stock
// (back orders lowered, serial numbers freed, a restocking fee when the
// company always charges one); both kinds copy the header. One posting.
TakeOverResult takeOverInvoice(data::Context& ctx, const TakeOver& how);

// Copies the lines of credit memo `from` under the memo in ctx.CRE, dated
// with it. Copies took no stock: their return marks are cleared, so their
// cancel or delete takes none out either. Returns the record numbers written.
files::PostResult copyCreditLines(data::Context& ctx, files::Int32 from, std::vector<files::Int32>* written = nullptr);

} // namespace rules
