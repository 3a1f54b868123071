#pragma once

// What saving an invoice or quote writes besides the invoice record: its
// charge record and "CREDIT" record in Finance, the customer's balance, the
// running totals and the stock of a quote that becomes an invoice or of lines
// copied from another invoice; and what a cancelled new invoice gives back.
// Each is one transaction with everything it posts. Balances, totals and
// stock move relative to the stored values, from the invoice as it was when
// the form opened it to the invoice as it is saved.
//
// Payments made from the invoice form while it is open are written by the
// payment form, which moves the customer's balance by what they pay and
// brings INV:AmountPaid and INV:AmountOwed up to date; the save adds the
// rest, so the balance ends with the invoice's share whatever was paid.

#include "data/rules/CustomerBalance.h"
#include "data/rules/RunningTotals.h"

#include <functional>
#include <string>
#include <vector>

namespace rules {

inline constexpr const char* NoInvoiceDateText = "You must enter a date for the Invoice.";
inline constexpr const char* NoInvoiceDateCaption = "Whoops...";

// The open edit of one invoice, as the form keeps it.
struct InvoiceEdit {
    bool insert = false;
    // The invoice as it was read when the form opened a change.
    data::Invoice atOpen;

    // What payments made during the edit took off the balance.
    double paidDuringEdit(const data::Invoice& now) const;
};

struct InvoiceSaveResult : files::PostResult {
    // The customer is over a positive credit limit: the warning follows the save.
    bool overLimit = false;
    // Selling more than is in stock is prohibited: the line's item did not
    // have enough when a quote became an invoice; nothing was saved.
    std::string refusedStockNo;

    explicit operator bool() const { return status == files::Status::Ok && refusedStockNo.empty(); }
};

class InvoiceSave {
public:
    explicit InvoiceSave(data::Context& ctx);

    // The marks the invoice gets before it is written: its year and month from
    // its date, no shipping date without shipping, "Q" on a new quote, none once a quote is an invoice.
    static void prepare(data::Invoice& inv, const InvoiceEdit& edit);

    // The postings of the invoice in ctx.INV, once that record is written, in
    // a savepoint of the caller's transaction; reports nothing (the caller
    // rolls back, then reports the file of the result).
    InvoiceSaveResult post(const InvoiceEdit& edit);

    // The whole save as one transaction: prepare, the record's write (an
    // insert or update of ctx.INV unless the caller gives its own), then the
    // postings. On a failure nothing stays written, the invoice buffer is as
    // it was before the write, and the file error is reported.
    using WriteRecord = std::function<bool()>;
    InvoiceSaveResult save(const InvoiceEdit& edit, const WriteRecord& write = {});

    // The Payment button's step before the payment list opens: the charge
    // record (and, on a new invoice using customer credit, the "CREDIT"
    // record) written or brought up to date. Returns GLO:TestData's new value
    // in testData.
    files::PostResult paymentStep(const InvoiceEdit& edit, int& testData);

    // A new invoice or quote cancelled: its finance records are deleted and
    // what its payments took off the balance is put back; its lines give back
    // their stock and serial numbers (copies, which took none, only go) and
    // are deleted. A cancelled change writes nothing. Reports a failure.
    files::PostResult cancel(const InvoiceEdit& edit);

    // Adds the lines of invoice `from` under the new invoice in ctx.INV (dated
    // with it), noted as not booked: their stock is taken when the invoice is
    // saved, not before. Reports a failure.
    files::PostResult copyLines(files::Int32 from);

private:
    InvoiceSaveResult postInvoice(const InvoiceEdit& edit, const data::Invoice& inv);
    files::PostResult bookLines(const data::Invoice& inv, const std::vector<data::Description>& lines,
                                InvoiceSaveResult& out);
    files::PostResult writeCharge(const InvoiceEdit& edit, const data::Invoice& inv);
    files::PostResult writeCredit(const data::Invoice& inv, bool insertMissing);

    data::Context& ctx_;
};

} // namespace rules
