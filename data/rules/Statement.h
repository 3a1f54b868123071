#pragma once

// A customer's statement of account over a period, and the finance charge
// on what was owed before it. The ledger counts each entry by the ledger
// rule of the balance (ledgerAmount), so a statement never disagrees with
// CUS:Balance about what an entry means.

#include "data/rules/RunningTotals.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace rules {

struct StatementLine {
    data::Finance fin;        // amounts in the statement's currency
    double periodBalance = 0; // the period's running balance after this entry
};

struct StatementLedger {
    double previousBalance = 0;  // entries dated before the period
    double periodBalance = 0;    // entries from the first day on, with no upper bound
    bool chargeInPeriod = false; // an "FC" entry dated in the period
    std::vector<StatementLine> lines;
    double total() const { return previousBalance + periodBalance; }
};

// The ledger of the customer's entries in their stored order, each amount
// times `currencyRate`. "CREDIT" entries are neither listed nor counted, nor
// entries dated after `endDate` when one is given.
StatementLedger statementLedger(const std::vector<data::Finance>& entries, std::int32_t startDate, double currencyRate,
                                std::optional<std::int32_t> endDate = std::nullopt);

// The customer's entries by CUS:CustomerNo_Key order, ties in stored order.
// Ok, or the status of the read that failed.
files::Status readLedgerEntries(data::Context& ctx, std::string_view customerNo, std::vector<data::Finance>& out);

// What the statement shows as its finance charge: the previous balance times
// the rate in percent.
double financeCharge(double previousBalance, double ratePercent);

struct FinanceChargeResult : files::PostResult {
    bool posted = false;
    double amount = 0;         // the charge posted, in the company's currency
    std::int32_t recordNo = 0; // FIN:RECORDNO of the entry written
};

// Posts the finance charge of a statement that was sent: in one transaction
// the customer's entries are read again, and when the rate is set, the
// previous balance (in the company's currency) is above 0 and no "FC" entry
// is dated on or after `startDate`, an "FC" entry dated `today` is added and
// CUS:Balance raised by it. A second statement of the same period, on any
// connection, then finds that entry and posts nothing. Nothing is reported;
// on a failure nothing was written and the caller reports the file error.
FinanceChargeResult postFinanceCharge(data::Context& ctx, std::string_view customerNo, std::int32_t startDate,
                                      double ratePercent, std::int32_t today);

// The inverse of a posted finance charge: the entry `recordNo` goes and
// CUS:Balance comes down by its amount, in one transaction. An entry already
// gone, or one that is not a finance charge, is left alone.
files::PostResult removeFinanceCharge(data::Context& ctx, std::int32_t recordNo);

} // namespace rules
