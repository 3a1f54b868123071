#pragma once

#include <string_view>

namespace rules {

// The six tax systems the setup form stores; Other for anything else.
enum class TaxSystem { Other, CanadianGstPst, CanadianHst, UnitedStates, European, International, Australia };
// From the stored display name of the tax type (SET:DisplayTaxType).
TaxSystem taxSystem(std::string_view displayTaxType);

} // namespace rules
