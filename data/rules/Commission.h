#pragma once

// A sales person's commission on one invoice, as every sales-person report
// prints it.

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"

namespace rules {

struct Commission {
    double discount = 0;       // the invoice's discount
    double subtotal = 0;       // its retail less the discount
    double profit = 0;         // the subtotal less its cost
    double commission = 0;     // earned on the invoice
    double paidCommission = 0; // earned on it when it is paid in full, else 0
    bool paidInFull = false;   // nothing owed at its currency's decimals
};

// The base is chosen by SAL:DISPLAYGROSSPROFITCOMMISSION: "Total Gross" the
// total due, "Total Retail" the retail, "Total Profit" the profit, "Total
// Sales" the subtotal; any other type earns nothing, as does a sales person
// who earns no commission.
Commission commission(const data::Salesman& sal, const data::Invoice& inv);

} // namespace rules
