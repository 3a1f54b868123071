/*
 * Works out one invoice's discount, subtotal and profit and the commission earned on it, in a
 * single pass that reads only its two arguments and stores nothing.
 */
#include "data/rules/Commission.h"

#include "platform/picture/Picture.h"
#include "data/rules/Settled.h"

#include <string_view>

namespace rules {

namespace {

std::string_view clipped(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

Commission commission(const data::Salesman& sal, const data::Invoice& inv)
{
    Commission c;
    // A discount that is no percentage is kept as the subtotal after it.
    c.discount = inv.USEPERCENTDISCOUNT != 0 ? picture::round(inv.RETAIL * (inv.CUSTOMERDISCOUNT / 100), 2)
                                             : inv.RETAIL - inv.TOTALDISCOUNT;
    c.subtotal = inv.RETAIL - c.discount;
    c.profit = c.subtotal - inv.COST;
    c.paidInFull = owesNothing(inv.AmountOwed, currencyDecimals(inv.DISPLAYCURRENCYTYPE.str()));
    if (sal.ALLOWCOMMISSION == 0)
        return c;
    const std::string type = sal.DISPLAYGROSSPROFITCOMMISSION.str();
    // The view points into `type`, so that string has to outlive the comparisons below.
    const std::string_view t = clipped(type);
    double base = 0;
    if (t == "Total Gross")
        base = inv.TotalDue;
    else if (t == "Total Retail")
        base = inv.RETAIL;
    else if (t == "Total Profit")
        base = c.profit;
    else if (t == "Total Sales")
        base = c.subtotal;
    // The rate is a percentage: a base of 180 at a rate of 5 earns 9. A type that matched none of
    // the names has left the base at 0.
    c.commission = base * sal.COMMISSIONRATE / 100;
    c.paidCommission = c.paidInFull ? c.commission : 0;
    return c;
}

} // namespace rules
