/*
 * Turns quantities and prices into line figures, and the sums of those into document totals, for
 * invoices and credit memos. The line functions write amounts and taxes into the line's record,
 * the add methods gather what is stored there, and the totals functions read the sums, so lines
 * must be computed before they are added and the totals come last. A changed rate or discount
 * reaches the line taxes only when the lines are computed again. SET:DisplayTaxType picks the
 * branch at each step; under the Australian system line amounts already hold their tax, so the
 * totals do not add it a second time.
 */
#include "data/rules/InvoiceTotals.h"

#include "platform/picture/Picture.h"
#include "data/rules/TaxSystem.h"

#include <cmath>
#include <optional>

namespace rules {

namespace {

using rules::TaxSystem;

// Line amounts and the invoice's total due share this precision, so 1.2344 becomes 1.234; the
// amount owed is rounded to two places later.
double round3(double x)
{
    return picture::round(x, 3);
}

struct Taxes {
    double tax = 0;
    double gst = 0;
    double county = 0;
    double city = 0;
};

// PST and GST of an amount; PST may be figured on the amount plus its GST.
Taxes gstPst(double amount, bool taxable, bool gstTaxable, double taxRate, double gstRate, const data::Customer& cus)
{
    // GST has to come first because the PST base may include it. For an amount of 100 with rates
    // 0.05 and 0.08, GST is 5 and PST is 8, or 8.40 (105 * 0.08) when LongDistance is set on the
    // customer. A tax whose mark is off stays 0.
    Taxes t;
    if (gstTaxable)
        t.gst = amount * gstRate;
    if (taxable)
        t.tax = ((gstTaxable && cus.LongDistance) ? amount + t.gst : amount) * taxRate;
    return t;
}

// Takes both rates from the invoice; credit memo lines call the other overload with the memo's
// rates.
Taxes gstPst(double amount, bool taxable, bool gstTaxable, const data::Invoice& inv, const data::Customer& cus)
{
    return gstPst(amount, taxable, gstTaxable, inv.TAXRATE, inv.GSTTAXRATE, cus);
}

// These systems charge TAXRATE alone and share one branch. TaxSystem::Other is not among them, so
// a line under it gets its amounts while its tax fields stay as they were.
bool singleRate(TaxSystem s)
{
    return s == TaxSystem::European || s == TaxSystem::International || s == TaxSystem::CanadianHst ||
           s == TaxSystem::Australia;
}

void laborLine(data::Description& dec, data::Invoice& inv, const data::Customer& cus, TaxSystem sys)
{
    // The amount is rounded before it is taxed; the taxes themselves are stored unrounded.
    double labor = round3(dec.QUANTITY * dec.PRICE);
    const bool taxable = dec.TAXABLE != 0;
    double total = labor;
    if (sys == TaxSystem::CanadianGstPst) {
        // With several labor lines the invoice keeps the price of the one computed last.
        inv.LABORRATE = dec.PRICE;
        const Taxes t = gstPst(labor, taxable, dec.GSTTAXABLE != 0, inv, cus);
        dec.TAX = t.tax;
        dec.GST = t.gst;
        total = labor + t.tax + t.gst;
    } else if (sys == TaxSystem::UnitedStates) {
        dec.TAX = taxable ? labor * inv.TAXRATE : 0;
        dec.COUNTYTAX = taxable ? labor * inv.COUNTYTAXRATE : 0;
        dec.CITYTAX = taxable ? labor * inv.CITYTAXRATE : 0;
        total = labor + dec.TAX + dec.COUNTYTAX + dec.CITYTAX;
    } else if (singleRate(sys)) {
        // For labor of 100 at rate 0.1 the total price is 110 either way, but LABOR is stored as
        // 110 for Australia and as 100 elsewhere. The invoice total relies on that difference,
        // since it leaves out INV:Tax only for Australia.
        dec.TAX = taxable ? labor * inv.TAXRATE : 0;
        // Australian prices include their tax.
        if (sys == TaxSystem::Australia)
            labor += dec.TAX;
        total = sys == TaxSystem::Australia ? labor : labor + dec.TAX;
    }
    // Labor goes into its own field and not into AMOUNT, because the invoice adds labor and retail
    // separately and takes discounts from retail alone.
    dec.LABOR = labor;
    dec.AMOUNTWITHTAX = total;
}

// Graduated tax: a line whose price is above the base pays, for every whole
// unit, the normal rate on the base price and the overage rate on the part of
// its discounted price above it; any other line pays the normal rate on its
// whole amount. County and city tax do not apply and are left as they were.
// DEC:GST keeps the normal-rate tax of one unit. Above the base, the price
// of one unit after the discount; else none.
std::optional<double> graduated(data::Description& dec, const data::Invoice& inv, const data::SetUp& set,
                                double percent, double& amount, double& discount, double base)
{
    // With a base of 1000, rates 0.07 and 0.02, two units at 1500 and 10 percent off, unit is
    // 1350. Each unit pays 70 plus 350 * 0.02, or 77, so TAX is 154, amount 3000, discount 300,
    // and 1350 is returned.
    const double unit = dec.PRICE - dec.PRICE * percent / 100;
    // The list price decides, not the discounted one, and a price equal to the base still counts
    // as a normal line. The empty result tells the caller that there is no unit price to show.
    if (dec.PRICE <= set.GRADUATEDTAXBASE) {
        dec.GST = unit * inv.TAXRATE;
        dec.TAX = base * inv.TAXRATE;
        return std::nullopt;
    }
    // A quantity of 2.5 counts as 2 units, and the amount and discount are figured again from
    // those units, so they can be lower than what the caller passed in.
    const double units = std::trunc(dec.QUANTITY);
    dec.GST = set.GRADUATEDTAXBASE * inv.TAXRATE;
    dec.TAX = units * (set.GRADUATEDTAXBASE * inv.TAXRATE + (unit - set.GRADUATEDTAXBASE) * set.GRADUATEDTAXAMOUNT);
    amount = units * dec.PRICE;
    discount = amount * percent / 100;
    return unit;
}

double itemLine(data::Description& dec, const data::Invoice& inv, const data::SetUp& set, const data::Customer& cus,
                TaxSystem sys)
{
    const double q = dec.QUANTITY;
    const double p = dec.PRICE;
    // With 10 ordered, 4 of them back-ordered, at a price of 5, the line charges 50 when
    // ADDBACKORDERPRICE is set and 30 when it is not.
    double amount = set.ADDBACKORDERPRICE ? round3(q * p) : (q - dec.AMOUNTBACKORDERED) * p;
    dec.AMOUNTCOST = q * dec.COST;

    // The invoice's percentage, else the line's own. An amount discount
    // belongs to the whole invoice: the line keeps and is taxed on its amount.
    const double cd = inv.CUSTOMERDISCOUNT;
    // An invoice discount of 10 as a percentage wins over a line discount of 5. As an amount it
    // gives 0 here, which switches the line's 5 off too. Only with no invoice discount does the 5
    // apply.
    const double percent = cd != 0 ? (inv.USEPERCENTDISCOUNT ? cd : 0) : dec.LINEITEMDISCOUNT;
    double discount = amount * percent / 100;
    // Zero means that no percentage applies, so the tax bases below test percent and not this
    // value; a line discounted by 100 percent is also 0.
    double discounted = percent != 0 ? amount - discount : 0;
    std::optional<double> shown;

    const bool taxable = dec.TAXABLE != 0;
    double taxes = 0;
    if (sys == TaxSystem::CanadianGstPst) {
        const Taxes t = gstPst(percent != 0 ? discounted : amount, taxable, dec.GSTTAXABLE != 0, inv, cus);
        dec.TAX = t.tax;
        dec.GST = t.gst;
        taxes = t.tax + t.gst;
    } else if (sys == TaxSystem::UnitedStates) {
        const double base = percent != 0 ? discounted : amount;
        if (!taxable) {
            dec.TAX = dec.COUNTYTAX = dec.CITYTAX = 0;
        } else if (set.GraduatedTax) {
            // amount and discount go in by reference and may come back changed, so they are stored
            // in the record only after the tax branches.
            const std::optional<double> unit = graduated(dec, inv, set, percent, amount, discount, base);
            // Under a percent discount the line's discounted amount counts
            // whether or not it has a discount; the units counted may have changed it.
            // Above the base the form shows one unit's discounted price.
            if (inv.USEPERCENTDISCOUNT || percent != 0) {
                discounted = amount - discount;
                shown = unit;
            }
        } else {
            dec.TAX = base * inv.TAXRATE;
            dec.COUNTYTAX = base * inv.COUNTYTAXRATE;
            dec.CITYTAX = base * inv.CITYTAXRATE;
        }
        taxes = dec.TAX + dec.COUNTYTAX + dec.CITYTAX;
    } else if (singleRate(sys)) {
        // Here the Australian line turns net of discount and inclusive of tax. An amount of 100
        // with 10 percent off at rate 0.1 gives TAX 9 and AMOUNT 99, while DISCOUNTAMOUNT keeps
        // the 10.
        dec.TAX = taxable ? (percent != 0 ? discounted : amount) * inv.TAXRATE : 0;
        taxes = dec.TAX;
        if (sys == TaxSystem::Australia) {
            if (percent != 0)
                amount = discounted;
            amount += dec.TAX;
        }
    }
    dec.AMOUNT = amount;
    dec.DISCOUNTAMOUNT = discount;
    // Under an amount discount the invoice charges the line's undiscounted
    // amount, its own discount included, so its total price does too.
    if (sys == TaxSystem::Australia)
        dec.AMOUNTWITHTAX = amount;
    else
        dec.AMOUNTWITHTAX = (percent != 0 && inv.USEPERCENTDISCOUNT ? discounted : amount) + taxes;
    // The unit price of a graduated line takes precedence over the discounted line amount, for
    // display only; the record already holds the line's own figures.
    return shown.value_or(discounted);
}

} // namespace

double computeLine(data::Description& dec, data::Invoice& inv, const data::SetUp& set, const data::Customer& cus,
                   double unitWeight)
{
    // A labor line takes no discount, so its result stays 0. Weight is set for both kinds of line
    // from the caller's unit weight, as the line record holds no unit weight that is read here.
    const TaxSystem sys = rules::taxSystem(set.DisplayTaxType);
    double discounted = 0;
    if (dec.LABORBUTTON)
        laborLine(dec, inv, cus, sys);
    else
        discounted = itemLine(dec, inv, set, cus, sys);
    dec.WEIGHT = unitWeight * dec.QUANTITY;
    return discounted;
}

void fillFromStock(data::Description& dec, const data::Stock& sto, const data::SetUp& set, bool replaceDescription)
{
    // Only copies: quantity, amounts and taxes are untouched, so computeLine has to run afterwards
    // for the new price, cost and tax marks to count. The line starts at the first price level,
    // with all six kept beside it.
    dec.StockNo = sto.StockNo;
    dec.CATAGORY = sto.Catagory;
    dec.SUBCATAGORY = sto.SubCatagory;
    dec.VENDORNO = sto.AccountNo;
    dec.VENDOR = sto.Vendor;
    dec.PACKAGESIZE = sto.PackageSize;
    dec.LOCATION = sto.Location;
    dec.COST = sto.Cost;
    dec.PRICE = sto.Retail;
    dec.PRICE1 = sto.Retail;
    dec.PRICE2 = sto.Retail2;
    dec.PRICE3 = sto.Retail3;
    dec.PRICE4 = sto.Retail4;
    dec.PRICE5 = sto.Retail5;
    dec.PRICE6 = sto.Retail6;
    dec.PRICELABEL1 = sto.Price1;
    dec.PRICELABEL2 = sto.Price2;
    dec.PRICELABEL3 = sto.Price3;
    dec.PRICELABEL4 = sto.Price4;
    dec.PRICELABEL5 = sto.Price5;
    dec.PRICELABEL6 = sto.Price6;
    // The line takes the item's tax marks as they are, untaxable included.
    dec.TAXABLE = sto.Taxable;
    dec.GSTTAXABLE = sto.GST;
    dec.AUCTIONITEM = sto.AuctionItem;
    dec.SPECIALITEM = sto.SpecialItem;
    if (replaceDescription)
        dec.DESCRIPTION = set.USESHORTDESCRIPTION ? sto.ShortDescription.str() : sto.Description.str();
}

void LineSums::add(const data::Description& dec)
{
    // Adds the stored figures as they are, so a line whose quantity or price changed must go
    // through computeLine before it gets here.
    labor += dec.LABOR;
    cost += dec.AMOUNTCOST;
    retail += dec.AMOUNT;
    weight += dec.WEIGHT;
    ++lines;
    tax += dec.TAX;
    countyTax += dec.COUNTYTAX;
    cityTax += dec.CITYTAX;
    gst += dec.GST;
    // Kept apart from discountAmounts so that invoiceTotals can tell whether lines bring their own
    // discounts, in which case their sum replaces the invoice percentage.
    if (dec.LINEITEMDISCOUNT != 0)
        lineDiscounts += dec.DISCOUNTAMOUNT;
    discountAmounts += dec.DISCOUNTAMOUNT;
    if (!dec.TAXABLE)
        nonTaxableRetail += dec.AMOUNT;
    // Overwritten by each line, not combined, so the order of the calls decides whether shipping
    // bears tax under GST/PST.
    lastGstMark = dec.GSTTAXABLE != 0;
}

double invoiceTotals(data::Invoice& inv, const LineSums& sums, const data::SetUp& set, const TotalsState& state)
{
    const TaxSystem sys = rules::taxSystem(set.DisplayTaxType);
    inv.LABOR = sums.labor;
    inv.COST = sums.cost;
    inv.RETAIL = sums.retail;
    inv.WEIGHT = sums.weight;
    inv.TOTALITEMS = sums.lines;

    // TOTALDISCOUNT holds what is left after the discount, not the discount. With RETAIL 200 and
    // 10 percent it becomes 180; if lines bring discounts of their own worth 5, it becomes 195.
    const bool pct = inv.USEPERCENTDISCOUNT != 0;
    double discount = 0;
    if (pct) {
        if (sys == TaxSystem::Australia) {
            // The lines already carry their discount and tax, the invoice's percentage included.
            discount = sums.discountAmounts;
            inv.TOTALDISCOUNT = inv.RETAIL;
        } else {
            // The invoice percentage as it stands now, unless lines have their own discounts.
            discount = sums.lineDiscounts != 0 ? sums.lineDiscounts : inv.RETAIL * (inv.CUSTOMERDISCOUNT / 100);
            inv.TOTALDISCOUNT = inv.RETAIL - discount;
        }
    } else {
        discount = inv.CUSTOMERDISCOUNT;
        // The non-taxable part is held out here and comes back in the total due. With RETAIL 200,
        // 50 of it non-taxable, and a discount of 20, this gives 130 and the goods count as 180 in
        // the end.
        inv.TOTALDISCOUNT = inv.RETAIL - sums.nonTaxableRetail - inv.CUSTOMERDISCOUNT;
    }

    const bool shippingTaxed = inv.TAXSHIPPING == 1;
    const double shipping = inv.SHIPPING;
    // Each system writes only the tax fields it uses; the others keep what the invoice held.
    switch (sys) {
    case TaxSystem::CanadianGstPst:
        // Shipping follows the GST mark of the last line.
        if (sums.lastGstMark && shippingTaxed) {
            inv.GST = shipping * inv.GSTTAXRATE + sums.gst;
            inv.Tax = shipping * inv.TAXRATE + sums.tax;
        } else {
            inv.Tax = sums.tax;
            inv.GST = sums.gst;
        }
        break;
    case TaxSystem::UnitedStates:
        inv.Tax = (shippingTaxed ? shipping * inv.TAXRATE : 0) + sums.tax;
        inv.COUNTYTAX = (shippingTaxed ? shipping * inv.COUNTYTAXRATE : 0) + sums.countyTax;
        inv.CITYTAX = (shippingTaxed ? shipping * inv.CITYTAXRATE : 0) + sums.cityTax;
        break;
    case TaxSystem::Australia:
        if (state.currentLineIsLabor)
            break;
        [[fallthrough]];
    case TaxSystem::European:
    case TaxSystem::International:
    case TaxSystem::CanadianHst:
        inv.Tax = sums.tax + (shippingTaxed ? shipping * inv.TAXRATE : 0);
        break;
    // INV:Tax stays as it was here, and the default branch below still adds it to the total due.
    case TaxSystem::Other:
        break;
    }

    double due = 0;
    switch (sys) {
    case TaxSystem::CanadianGstPst:
        // The GST/PST and US branches put the non-taxable part back into the field itself; the
        // others add it to the total only. It must be added once, and not at all under a
        // percentage, where it was never taken out.
        if (!pct)
            inv.TOTALDISCOUNT += sums.nonTaxableRetail;
        due = inv.TOTALDISCOUNT + shipping + inv.LABOR + inv.GST + inv.Tax + inv.COD;
        break;
    case TaxSystem::UnitedStates:
        if (!pct)
            inv.TOTALDISCOUNT += sums.nonTaxableRetail;
        due = inv.TOTALDISCOUNT + shipping + inv.Tax + inv.COUNTYTAX + inv.CITYTAX + inv.COD + inv.LABOR;
        break;
    case TaxSystem::Australia:
        // INV:Tax is left out because the line amounts and the labor already contain their tax.
        due = inv.TOTALDISCOUNT + (pct ? 0 : sums.nonTaxableRetail) + shipping + inv.LABOR + inv.COD;
        break;
    default:
        due = inv.TOTALDISCOUNT + (pct ? 0 : sums.nonTaxableRetail) + shipping + inv.Tax + inv.LABOR + inv.COD;
        break;
    }
    inv.TotalDue = round3(due);

    // Credit is applied on a new invoice only. With a credit of 100, a total of 80 gives paid 80
    // and owed -20, and a total of 120 gives paid 100 and owed 20. In the other cases the amount
    // paid stands and only the amount owed is worked out again.
    if (inv.USECUSTOMERCREDIT && state.insert && state.testData != 3) {
        if (inv.TotalDue <= inv.AMOUNTCUSTOMERCREDIT) {
            // What the credit leaves over goes back into the customer's balance.
            inv.AmountPaid = inv.TotalDue;
            inv.AmountOwed = inv.TotalDue - inv.AMOUNTCUSTOMERCREDIT;
        } else {
            inv.AmountPaid = inv.AMOUNTCUSTOMERCREDIT;
            inv.AmountOwed = picture::round(inv.TotalDue - inv.AmountPaid, 2);
        }
    } else {
        inv.AmountOwed = picture::round(inv.TotalDue - inv.AmountPaid, 2);
    }
    return discount;
}

namespace {

// A credit line's restocking fee, figured on its amount before any tax is added in.
void restocking(data::Crscription& crs, const data::SetUp& set)
{
    // Needs the line's AMOUNT set beforehand. A fee of 15 on an amount of 200 gives 30 as a
    // percentage and 15 as a flat sum; without the check mark the entered fee is cleared as well.
    if (!crs.RESTOCKINGCHECK) {
        crs.RESTOCKINGFEE = 0;
        crs.RESTOCKINGAMOUNT = 0;
    } else {
        crs.RESTOCKINGAMOUNT =
            set.USERESTOCKINGPERCENT ? crs.RESTOCKINGFEE / 100 * crs.AMOUNT : double(crs.RESTOCKINGFEE);
    }
}

void creditLabor(data::Crscription& crs, data::Credit& cre, const data::SetUp& set, const data::Customer& cus,
                 TaxSystem sys)
{
    const bool taxable = crs.TAXABLE != 0;
    const double q = crs.QUANTITY;
    const double p = crs.PRICE;
    if (sys == TaxSystem::CanadianGstPst) {
        cre.LABORRATE = p;
        crs.LABOR = taxable ? q * p : round3(q * p);
        // No else is needed, because computeCreditLine has already set every tax of the line to 0.
        if (taxable) {
            const Taxes t = gstPst(crs.LABOR, true, crs.GSTTAXABLE != 0, cre.TAXRATE, cre.GSTTAXRATE, cus);
            crs.TAX = t.tax;
            crs.GST = t.gst;
        }
        return;
    }
    crs.LABOR = round3(q * p);
    const bool taxed = taxable && cre.TAXRATE > 0;
    if (sys == TaxSystem::UnitedStates) {
        if (taxed) {
            crs.TAX = crs.LABOR * cre.TAXRATE;
            crs.COUNTYTAX = crs.LABOR * cre.COUNTYTAXRATE;
            crs.CITYTAX = crs.LABOR * cre.CITYTAXRATE;
        }
        return;
    }
    if (taxed) {
        crs.TAX = crs.LABOR * cre.TAXRATE;
        if (sys == TaxSystem::Australia)
            crs.LABOR = crs.LABOR + crs.TAX;
    }
    restocking(crs, set);
    crs.AMOUNTWITHTAX = crs.AMOUNT - crs.RESTOCKINGAMOUNT + crs.TAX;
}

double creditItem(data::Crscription& crs, const data::Credit& cre, const data::SetUp& set, const data::Customer& cus,
                  TaxSystem sys)
{
    double amount = round3(crs.QUANTITY * crs.PRICE);
    crs.AMOUNTCOST = crs.QUANTITY * crs.COST;
    // The memo's customer discount comes first; the line's own applies without one.
    const double percent = cre.CUSTOMERDISCOUNT != 0 ? double(cre.CUSTOMERDISCOUNT) : double(crs.LINEITEMDISCOUNT);
    double discounted = 0;
    double base = amount;
    if (percent != 0) {
        crs.DISCOUNTAMOUNT = amount * percent / 100;
        discounted = amount - crs.DISCOUNTAMOUNT;
        base = discounted;
    }
    const bool taxable = crs.TAXABLE != 0;
    if (sys == TaxSystem::CanadianGstPst) {
        const Taxes t = gstPst(base, taxable, crs.GSTTAXABLE != 0, cre.TAXRATE, cre.GSTTAXRATE, cus);
        crs.TAX = t.tax;
        crs.GST = t.gst;
    } else if (sys == TaxSystem::UnitedStates) {
        if (taxable) {
            crs.TAX = base * cre.TAXRATE;
            crs.COUNTYTAX = base * cre.COUNTYTAXRATE;
            crs.CITYTAX = base * cre.CITYTAXRATE;
        }
    } else if (taxable) {
        crs.TAX = base * cre.TAXRATE;
    }
    // Under a customer discount the line's own is off: the amount stays whole.
    if (crs.LINEITEMDISCOUNT != 0 && cre.CUSTOMERDISCOUNT == 0)
        amount = discounted;
    // Stored before the restocking fee, which reads it. For 200 with the line's own 10 percent it
    // is 180, and a fee of 15 percent is 27. With the memo's 10 percent it stays 200, because
    // creditTotals takes that discount from the sum of the lines.
    crs.AMOUNT = amount;
    restocking(crs, set);
    const double rest = crs.RESTOCKINGAMOUNT;
    switch (sys) {
    case TaxSystem::CanadianGstPst:
        crs.AMOUNTWITHTAX = amount - rest + crs.TAX + crs.GST;
        break;
    case TaxSystem::UnitedStates:
        crs.AMOUNTWITHTAX = amount - rest + crs.TAX + crs.COUNTYTAX + crs.CITYTAX;
        break;
    case TaxSystem::Australia:
        // Australian amounts include their tax.
        crs.AMOUNT = amount + crs.TAX;
        crs.AMOUNTWITHTAX = crs.AMOUNT - rest;
        break;
    default:
        crs.AMOUNTWITHTAX = amount - rest + crs.TAX;
        break;
    }
    return discounted;
}

} // namespace

double computeCreditLine(data::Crscription& crs, data::Credit& cre, const data::SetUp& set, const data::Customer& cus)
{
    const TaxSystem sys = rules::taxSystem(set.DisplayTaxType);
    // Leaves before anything is cleared, so under this system the line keeps the figures it had.
    if (sys == TaxSystem::Other)
        return 0;
    // Every figure starts afresh: a tax or discount the line no longer has does not linger.
    crs.TAX = crs.GST = crs.COUNTYTAX = crs.CITYTAX = 0;
    if (crs.LABORBUTTON) {
        creditLabor(crs, cre, set, cus, sys);
        return 0;
    }
    // creditItem writes this field only when a percentage applies, so an old discount would
    // otherwise remain.
    crs.DISCOUNTAMOUNT = 0;
    return creditItem(crs, cre, set, cus, sys);
}

void CreditSums::add(const data::Crscription& crs)
{
    // A labor line brings its taxes into these sums but not its LABOR, which creditTotals takes
    // from the memo.
    retail += crs.AMOUNT;
    restocking += crs.RESTOCKINGAMOUNT;
    cost += crs.AMOUNTCOST;
    discount += crs.DISCOUNTAMOUNT;
    tax += crs.TAX;
    countyTax += crs.COUNTYTAX;
    cityTax += crs.CITYTAX;
    gst += crs.GST;
}

double creditTotals(data::Credit& cre, const CreditSums& sums, const data::SetUp& set)
{
    cre.RETAIL = sums.retail;
    cre.RESTOCKINGAMOUNT = sums.restocking;
    cre.COST = sums.cost;
    double discount = sums.discount;
    // With a memo discount of 10 percent, RETAIL 200 gives a discount of 20 and 180 left. Without
    // one the line amounts are already net of their own discounts, so RETAIL carries over whole
    // and the summed discount is only returned.
    if (cre.CUSTOMERDISCOUNT != 0) {
        discount = cre.RETAIL * cre.CUSTOMERDISCOUNT / 100;
        cre.TOTALDISCOUNT = cre.RETAIL - discount;
    } else {
        cre.TOTALDISCOUNT = cre.RETAIL;
    }
    // Restocking fees lower the credit before taxes are added: 180 less fees of 30 leaves 150. For
    // Australia this is already the base, since no tax is added on top.
    const double net = cre.TOTALDISCOUNT - cre.RESTOCKINGAMOUNT;
    double base = net;
    switch (rules::taxSystem(set.DisplayTaxType)) {
    case TaxSystem::CanadianGstPst:
        cre.GST = sums.gst;
        cre.TAX = sums.tax;
        base = net + cre.TAX + cre.GST;
        break;
    case TaxSystem::UnitedStates:
        cre.TAX = sums.tax;
        cre.COUNTYTAX = sums.countyTax;
        cre.CITYTAX = sums.cityTax;
        base = net + cre.TAX + cre.COUNTYTAX + cre.CITYTAX;
        break;
    case TaxSystem::Australia:
        // The amounts include their tax.
        cre.GST = sums.gst;
        cre.TAX = sums.tax;
        break;
    default:
        cre.GST = sums.gst;
        cre.TAX = sums.tax;
        base = net + cre.TAX;
        break;
    }
    cre.TotalDue = picture::round(base + cre.SHIPPING + cre.LABOR, 2);
    return discount;
}

} // namespace rules
