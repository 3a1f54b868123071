/*
 * Copies an invoice's three payment terms into index-matched arrays and back, and works out the
 * amounts to show where none is set.
 */
#include "shared/documents/TermsRules.h"

namespace documents {

PaymentTerms termsOf(const data::Invoice& inv)
{
    PaymentTerms t;
    t.name = {inv.TERMNAME1, inv.TERMNAME2, inv.TERMNAME3};
    t.amount = {inv.THIRTYDAYS, inv.SIXTYDAYS, inv.NINETYDAYS};
    t.percentage = {inv.TERMS30DAYS, inv.TERMS60DAYS, inv.TERMS90DAYS};
    return t;
}

void putTerms(data::Invoice& inv, const PaymentTerms& t)
{
    inv.TERMNAME1 = t.name[0];
    inv.TERMNAME2 = t.name[1];
    inv.TERMNAME3 = t.name[2];
    inv.THIRTYDAYS = t.amount[0];
    inv.SIXTYDAYS = t.amount[1];
    inv.NINETYDAYS = t.amount[2];
}

PaymentTerms openingTerms(const data::Invoice& inv)
{
    PaymentTerms t = termsOf(inv);
    // With a total due of 200, a zero amount and a percentage of 5, the amount becomes 210. If the
    // percentage is also zero, the amount stays zero.
    for (std::size_t i = 0; i < t.amount.size(); ++i)
        if (t.amount[i] == 0 && t.percentage[i] != 0)
            t.amount[i] = inv.TotalDue + inv.TotalDue * t.percentage[i] / 100;
    return t;
}

} // namespace documents
