#pragma once

#include <string_view>

namespace rules {

// The decimals of a currency form ("x,xxx.xx" 2, "xxx.xxx" 3, "xxxxxx" 0);
// any other text as the first form.
int currencyDecimals(std::string_view displayCurrencyType);

// An amount still owed counts at its currency's decimals: one that rounds to
// nothing or less is settled (paid in full), one above that owes.
bool owes(double amountOwed, int decimals = 2);
inline bool settled(double amountOwed, int decimals = 2) { return !owes(amountOwed, decimals); }
// Paid in full: nothing owed at the currency's decimals, neither more nor
// (an overpayment) less.
bool owesNothing(double amountOwed, int decimals = 2);

} // namespace rules
