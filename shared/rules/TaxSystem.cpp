/*
 * Turns the stored display name of a tax type into the TaxSystem value that code can switch on.
 */
#include "shared/rules/TaxSystem.h"

#include "platform/files/Types.h"

#include <utility>

namespace rules {

TaxSystem taxSystem(std::string_view displayTaxType)
{
    static constexpr std::pair<std::string_view, TaxSystem> names[] = {
        {"Canadian (GST/PST)", TaxSystem::CanadianGstPst}, {"Canadian (HST)", TaxSystem::CanadianHst},
        {"United States (TAX)", TaxSystem::UnitedStates},  {"European (VAT)", TaxSystem::European},
        {"International (GST)", TaxSystem::International}, {"Australia (GST)", TaxSystem::Australia},
    };
    // Trailing blanks are dropped because the comparison is otherwise exact: case and inner
    // spacing must match, or the result is Other.
    displayTaxType = files::rtrim(displayTaxType);
    for (const auto& [name, tax] : names)
        if (displayTaxType == name)
            return tax;
    return TaxSystem::Other;
}

} // namespace rules
