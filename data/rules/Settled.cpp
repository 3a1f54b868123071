/*
 * Decides whether an amount is still owed after rounding it to the decimals of its currency.
 */
#include "data/rules/Settled.h"

#include "platform/picture/Picture.h"

namespace rules {

int currencyDecimals(std::string_view displayCurrencyType)
{
    static constexpr std::pair<std::string_view, int> forms[] = {
        {"x,xxx.xx", 2}, {"x.xxx,xx", 2}, {"xxx.xxx", 3}, {"xxxxxx", 0}};
    // Only the start of the text is compared, so anything after the form does not matter.
    for (const auto& [form, decimals] : forms)
        if (displayCurrencyType.substr(0, form.size()) == form)
            return decimals;
    return 2;
}

bool owes(double amountOwed, int decimals)
{
    // 0.004 owes nothing at 2 decimals but owes at 3.
    return picture::round(amountOwed, decimals) > 0;
}

bool owesNothing(double amountOwed, int decimals)
{
    return picture::round(amountOwed, decimals) == 0;
}

} // namespace rules
