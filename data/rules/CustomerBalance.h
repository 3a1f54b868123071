#pragma once

// A customer's balance (CUS:Balance) and credit left as documents and
// payments post to them. The balance moves by the change a posting makes,
// relative to the stored value, never to a figure remembered when a form
// opened, so a payment another station posted meanwhile is kept. While a
// credit limit is set, the credit left follows the balance: the limit less
// the balance, at most the limit. Like the running totals, each call runs in
// a savepoint of the caller's transaction, fetches the customer into the
// context's CUS buffer and reports nothing: on a failure the caller rolls
// back, then reports the file error.

#include "data/rules/RunningTotals.h"

#include <string_view>
#include <vector>

namespace rules {

// The credit-limit warning after an invoice is saved (OK only; the save goes
// on), and the one of an invoice made from a purchase order (Yes cancels it).
inline constexpr const char* CreditLimitCaption = "Hey!...";
inline constexpr const char* CreditLimitSaveText =
    "Warning, Customer has exceeded their Credit Limit!|Click on Save to continue, or Cancel to Quit!";
inline constexpr const char* CreditLimitCancelText =
    "Warning, Customer has exceeded their Credit Limit!|Do you wish to cancel the Invoice!";

// The credit left under a limit that is set (not 0): the limit less the
// balance, never more than the limit.
double creditLeft(double limit, double balance);
// A positive limit is exceeded once no credit is left.
bool overCreditLimit(double limit, double creditLeft);

// What an invoice adds to its customer's balance: what it leaves owing plus
// the customer credit it used; nothing for a quote or a void invoice. The
// balance moves by the difference of this figure before and after a change.
double invoiceShare(const data::Invoice& inv);

// The "CREDIT" record of an invoice that uses customer credit applies the
// credit up to the total due: its amount due is the negative of that.
struct CreditApplied {
    double amountDue = 0;
    double amountPaid = 0;
};
CreditApplied creditApplied(const data::Invoice& inv);

// How a finance record counts in a customer's ledger: a record with an
// invoice or credit-memo number, a finance charge "FC" and an opening balance
// "INIBAL" add their amount due; a payment without a document subtracts it;
// a "CREDIT" record counts nothing (the credit it applied is in the invoice).
double ledgerAmount(const data::Finance& fin);

// An opening-balance record of 0.00: the only record that says nothing about
// the customer having finance.
bool emptyOpening(const data::Finance& fin);

struct BalanceResult : files::PostResult {
    bool found = false;     // the customer exists (else nothing was written)
    bool overLimit = false; // the caller shows the credit-limit warning
};

class CustomerBalance {
public:
    explicit CustomerBalance(data::Context& ctx);

    // An invoice posting also marks the customer as having finance records
    // and invoiced stock.
    enum class Marks { None, Invoiced };

    // Moves the balance by the amount. A blank or unknown customer is passed over.
    BalanceResult change(std::string_view customerNo, double amount, Marks marks = Marks::None);
    // Moves a document's share from the customer it had when opened to the
    // one it is saved for: the old customer loses the old share, the new one
    // gains the new (the same customer moves by the difference). The warning,
    // and CUS after the call, are the new customer's.
    BalanceResult move(std::string_view fromCustomer, double fromShare, std::string_view toCustomer, double toShare,
                       Marks marks = Marks::None);
    // Moves each customer's balance by what the change of some of their
    // finance records (as they were, as they are) makes in the ledger: a
    // removal costs its own records, not the customer's whole ledger.
    BalanceResult changeLedger(const std::vector<data::Finance>& before, const std::vector<data::Finance>& after);
    // What a recompute makes of CUS:FinancePresent: left alone, set while the
    // customer has any finance record, set while the balance is not 0, or set
    // while the balance is not 0 or a record other than an empty opening one exists.
    enum class FinanceMark { Keep, AnyRecord, OpenBalance, Activity };

    // Sets the balance from the customer's finance records by the ledger rule.
    BalanceResult recompute(std::string_view customerNo, FinanceMark mark = FinanceMark::Keep);

private:
    // Fetches the customer; false when there is none or the fetch failed (see r).
    bool fetch(std::string_view customerNo, BalanceResult& r);
    // Writes balance, credit left and marks once the balance stands in CUS.
    void settle(BalanceResult& r, Marks marks, bool haveUpdate);

    data::Context& ctx_;
};

} // namespace rules
