#pragma once

// The three payment terms of an invoice: names and the amounts due under them.

#include "data/dictionary/Documents.h"

#include <array>

namespace documents {

struct PaymentTerms {
    std::array<files::Text<10>, 3> name;
    std::array<double, 3> amount{};
    std::array<double, 3> percentage{}; // raise of the total due that a blank amount defaults to

    bool operator==(const PaymentTerms&) const = default;
};

PaymentTerms termsOf(const data::Invoice& inv);
// Names and amounts; the percentages belong to the invoice's terms, not to this window.
void putTerms(data::Invoice& inv, const PaymentTerms& t);

// The terms as the window shows them: a zero amount with a percentage becomes
// the total due raised by that percentage, unrounded; a set amount stays.
PaymentTerms openingTerms(const data::Invoice& inv);

// Terms of an invoice with a payment on it can be seen, not changed.
inline bool termsLocked(const data::Invoice& inv)
{
    return inv.AmountPaid > 0;
}

} // namespace documents
