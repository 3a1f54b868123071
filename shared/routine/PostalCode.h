#pragma once

#include <string>
#include <string_view>

namespace fillin {

// The postal bar-code value of a postal code: its digits and a check digit
// that brings the sum of the first nine digits up to a multiple of ten, cut
// to 10 characters ("12345" gives "123455", ten digits stay as they are).
// A code without digits gives a blank value, so no bar code is printed for it.
// Callers pass the ship-to postal code the value is printed with.
std::string postalBarCodeValue(std::string_view postalCode);

} // namespace fillin
