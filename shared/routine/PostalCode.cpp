/*
 * Reduces a postal code to its digits and appends the check digit for its bar code.
 */
#include "shared/routine/PostalCode.h"

namespace fillin {

std::string postalBarCodeValue(std::string_view postalCode)
{
    std::string digits;
    for (char c : postalCode)
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits.empty())
        return {};
    int sum = 0;
    for (std::size_t i = 0; i < digits.size() && i < 9; ++i)
        sum += digits[i] - '0';
    // "12345" sums to 15, so 5 is added; the outer % 10 turns 10 into 0 when the sum already ends
    // in 0.
    digits += char('0' + (10 - sum % 10) % 10);
    return digits.substr(0, 10);
}

} // namespace fillin
