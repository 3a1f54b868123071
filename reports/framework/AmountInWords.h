#pragma once

#include <QString>

namespace reports {

// The words line of a cheque: "ONE THOUSAND TWO HUNDRED THIRTY FOUR and 56/100",
// with " DOLLARS" after it when asked. The cents always show two digits.
// Whole parts of more than 21 digits give a "Too Many Digits" note instead.
QString spellAmountInWords(double amount, bool withDollars = false);
// The same for an amount given as decimal text ("1234.56"), for amounts
// larger than a double holds exactly.
QString spellAmountInWords(const QString& decimalText, bool withDollars = false);

// One group of three digit characters with its scale word (1 none, 2
// THOUSAND, 3 MILLION ...), each word followed by a blank ("ONE THOUSAND ");
// empty for "000".
QString spellThreeDigits(int scale, const QString& group);

// " ONE" to " NINE"; empty for 0 and anything else.
QString spellDigit(int digit);

} // namespace reports
