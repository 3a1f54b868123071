/*
 * Turns the close-out window's entries into widget states, a run code or a refusal, working from
 * nothing but the arguments it is given.
 */
#include "shared/archive/YearEndRules.h"

namespace archive::yearend {

window::ControlStates windowStates(bool newNumbers)
{
    return {
        {QStringLiteral("InvoiceNoPrompt"), newNumbers},
        {QStringLiteral("InvoiceNo"), newNumbers},
    };
}

int runCode(bool saveRecurring, bool newNumbers)
{
    return (saveRecurring ? 2 : 0) + (newNumbers ? 1 : 0);
}

std::optional<Refusal> check(std::optional<std::int32_t> cutoff, bool newNumbers, std::optional<double> start)
{
    // Without a date the steps would take every undated document and nothing else.
    if (!cutoff || *cutoff <= 0)
        return Refusal{QStringLiteral("Please enter the Ending Date of the Cut Off Year."), QStringLiteral("EndDate")};
    // With new numbers off the start is not looked at. The top of 99999999 keeps the later cast to
    // std::int32_t in range.
    if (newNumbers && (!start || *start < 1 || *start > 99999999))
        return Refusal{QStringLiteral("The New Starting Invoice # must be 1 or more."), QStringLiteral("InvoiceNo")};
    return std::nullopt;
}

} // namespace archive::yearend
