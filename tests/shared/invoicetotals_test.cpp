/*
 * These tests check the arithmetic of a single invoice line, of the invoice totals built from line
 * sums, and of whether an amount still counts as owed. Two tables of cases drive most of it: each
 * row names its inputs and the figures expected, and one test body copies the inputs into the data
 * records, calls the rule and compares the fields it wrote. The rules work in place, so the plain
 * tests reuse one record across several calls to show that figures of an earlier pass are replaced
 * or kept as intended. Line figures come first, then the sums over lines, then the totals that
 * read those sums.
 */
#include "data/rules/InvoiceTotals.h"
#include "data/rules/Settled.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The text itself selects the tax rules through DisplayTaxType, so these strings must match the
// ones the rules compare with, character for character.
const char* const GstPst = "Canadian (GST/PST)";
const char* const Hst = "Canadian (HST)";
const char* const US = "United States (TAX)";
const char* const Vat = "European (VAT)";
const char* const Intl = "International (GST)";
const char* const Aus = "Australia (GST)";

// Percent and Amount both put the case's percent into the invoice's CUSTOMERDISCOUNT and differ
// only in USEPERCENTDISCOUNT; Line puts it into the line's own LINEITEMDISCOUNT. Under Amount the
// number is therefore money, not a percentage.
enum Discount { None, Percent, Amount, Line };

// One row of the line table. The cases use designated initializers, which must follow the order of
// declaration, so a new field has to be placed where the rows can name it in order. Fields a row
// leaves out keep the defaults here: 2 units at 50 make the amount of 100 seen in many rows, and
// an expected figure not named is expected to be 0.
struct LineCase {
    const char* name;
    const char* system;
    bool labor = false;
    bool taxable = true;
    bool gstTaxable = false;
    Discount discount = None;
    double percent = 0; // the invoice's or the line's discount
    // With a line discount: the invoice's discount is this amount (0 included).
    std::optional<double> invoiceAmount = std::nullopt;
    // Adds the GST to the base of the PST: on 100 with 5 % GST, PST is 8 % of 105 = 8.4 instead of
    // 8. Without GST on the line the base stays at 100 even when this is set.
    bool pstOnGst = false;
    bool graduated = false;
    double quantity = 2;
    double price = 50;
    double taxRate = 0.08;
    double cityRate = 0.005;
    // Expected figures.
    double amount = 0;
    // Stays 0 under an amount discount, because that discount is taken from the invoice's totals
    // and not from its lines.
    double discountAmount = 0;
    // The value computeLine returns. Without a discount percentage it is 0, not the full amount,
    // except under graduated tax, where it holds the taxed figure even with no discount.
    double discounted = 0;
    // Under graduated tax each unit pays the normal rate up to the base and the higher rate on the
    // rest: 2 units at 150 give 2 x (100 x 6 % + 50 x 9 %) = 21.
    double tax = 0;
    // Under graduated tax this field holds one unit's tax up to the base, 100 x 6 % = 6 or 80 x 6
    // % = 4.8. It is part of the tax already and is not added again: 300 + 21 + 99 + 99 = 519.
    double gst = 0;
    double county = 0;
    double city = 0;
    // A labor line puts its charge here and leaves AMOUNT at 0. For Australia the charge includes
    // the tax, so 100 of labor at 10 % shows as 110.
    double laborAmount = 0;
    // In the US case with 10 % off, 90 + 5.4 + 0.9 = 96.3. For Australia the tax is inside the
    // amount and is not added a second time, so 110 stays 110.
    double total = 0;
};

// Rates unless a case says otherwise: PST, state tax or VAT 8 %, GST 5 %,
// county 1 %, city 0.5 %; graduated tax above a base price of 100 at 9 %.
const LineCase lineCases[] = {
    {.name = "US worked example",
     .system = US,
     .discount = Percent,
     .percent = 10,
     .taxRate = 0.06,
     .cityRate = 0,
     .amount = 100,
     .discountAmount = 10,
     .discounted = 90,
     .tax = 5.4,
     .county = 0.9,
     .total = 96.3},
    {.name = "US untaxed", .system = US, .taxable = false, .amount = 100, .total = 100},
    {.name = "US amount discount taxes the amount",
     .system = US,
     .discount = Amount,
     .percent = 15,
     .amount = 100,
     .tax = 8,
     .county = 1,
     .city = 0.5,
     .total = 109.5},
    {.name = "US line discount",
     .system = US,
     .discount = Line,
     .percent = 20,
     .amount = 100,
     .discountAmount = 20,
     .discounted = 80,
     .tax = 6.4,
     .county = 0.8,
     .city = 0.4,
     .total = 87.6},
    {.name = "US labor",
     .system = US,
     .labor = true,
     .tax = 8,
     .county = 1,
     .city = 0.5,
     .laborAmount = 100,
     .total = 109.5},
    {.name = "US labor untaxed", .system = US, .labor = true, .taxable = false, .laborAmount = 100, .total = 100},
    // Graduated tax: county and city tax stay as they were (99 before the
    // pass) and count in the total price as the invoice counts them; above the
    // base the discounted figure shown is one unit's, the total the whole line's.
    {.name = "graduated worked example",
     .system = US,
     .graduated = true,
     .price = 150,
     .taxRate = 0.06,
     .amount = 300,
     .discounted = 150,
     .tax = 21,
     .gst = 6,
     .county = 99,
     .city = 99,
     .total = 519},
    {.name = "graduated counts whole units",
     .system = US,
     .graduated = true,
     .quantity = 2.5,
     .price = 150,
     .taxRate = 0.06,
     .amount = 300,
     .discounted = 150,
     .tax = 21,
     .gst = 6,
     .county = 99,
     .city = 99,
     .total = 519},
    {.name = "graduated at the base taxes the whole line",
     .system = US,
     .graduated = true,
     .quantity = 3,
     .price = 100,
     .taxRate = 0.06,
     .amount = 300,
     .discounted = 300,
     .tax = 18,
     .gst = 6,
     .county = 99,
     .city = 99,
     .total = 516},
    {.name = "graduated below the base",
     .system = US,
     .graduated = true,
     .quantity = 3,
     .price = 80,
     .taxRate = 0.06,
     .amount = 240,
     .discounted = 240,
     .tax = 14.4,
     .gst = 4.8,
     .county = 99,
     .city = 99,
     .total = 452.4},
    {.name = "graduated percent discount taxes the discounted units",
     .system = US,
     .discount = Percent,
     .percent = 10,
     .graduated = true,
     .price = 150,
     .taxRate = 0.06,
     .amount = 300,
     .discountAmount = 30,
     .discounted = 135,
     .tax = 18.3,
     .gst = 6,
     .county = 99,
     .city = 99,
     .total = 486.3},
    // 110 less 20 % is 88 a unit: the price, not the discounted price, is above the base.
    {.name = "graduated compares the undiscounted price with the base",
     .system = US,
     .discount = Percent,
     .percent = 20,
     .graduated = true,
     .price = 110,
     .taxRate = 0.06,
     .amount = 220,
     .discountAmount = 44,
     .discounted = 88,
     .tax = 9.84,
     .gst = 6,
     .county = 99,
     .city = 99,
     .total = 383.84},
    {.name = "graduated amount discount",
     .system = US,
     .discount = Amount,
     .percent = 20,
     .graduated = true,
     .price = 150,
     .taxRate = 0.06,
     .amount = 300,
     .tax = 21,
     .gst = 6,
     .county = 99,
     .city = 99,
     .total = 519},
    {.name = "GST/PST both, PST on GST",
     .system = GstPst,
     .gstTaxable = true,
     .pstOnGst = true,
     .amount = 100,
     .tax = 8.4,
     .gst = 5,
     .total = 113.4},
    {.name = "GST/PST both", .system = GstPst, .gstTaxable = true, .amount = 100, .tax = 8, .gst = 5, .total = 113},
    {.name = "GST/PST PST only", .system = GstPst, .pstOnGst = true, .amount = 100, .tax = 8, .total = 108},
    {.name = "GST/PST GST only",
     .system = GstPst,
     .taxable = false,
     .gstTaxable = true,
     .pstOnGst = true,
     .amount = 100,
     .gst = 5,
     .total = 105},
    {.name = "GST/PST neither", .system = GstPst, .taxable = false, .amount = 100, .total = 100},
    {.name = "GST/PST percent discount",
     .system = GstPst,
     .gstTaxable = true,
     .discount = Percent,
     .percent = 10,
     .pstOnGst = true,
     .amount = 100,
     .discountAmount = 10,
     .discounted = 90,
     .tax = 7.56,
     .gst = 4.5,
     .total = 102.06},
    {.name = "GST/PST amount discount taxes the amount",
     .system = GstPst,
     .gstTaxable = true,
     .discount = Amount,
     .percent = 5,
     .amount = 100,
     .tax = 8,
     .gst = 5,
     .total = 113},
    {.name = "GST/PST labor, PST on GST",
     .system = GstPst,
     .labor = true,
     .gstTaxable = true,
     .pstOnGst = true,
     .tax = 8.4,
     .gst = 5,
     .laborAmount = 100,
     .total = 113.4},
    {.name = "GST/PST labor GST only",
     .system = GstPst,
     .labor = true,
     .taxable = false,
     .gstTaxable = true,
     .gst = 5,
     .laborAmount = 100,
     .total = 105},
    {.name = "VAT", .system = Vat, .taxRate = 0.2, .amount = 100, .tax = 20, .total = 120},
    {.name = "VAT amount discount taxes the amount",
     .system = Vat,
     .discount = Amount,
     .percent = 15,
     .taxRate = 0.2,
     .amount = 100,
     .tax = 20,
     .total = 120},
    // The invoice charges the undiscounted amount under an amount discount.
    {.name = "VAT line discount without an invoice percentage",
     .system = Vat,
     .discount = Line,
     .percent = 10,
     .invoiceAmount = 0,
     .taxRate = 0.2,
     .amount = 100,
     .discountAmount = 10,
     .discounted = 90,
     .tax = 18,
     .total = 118},
    {.name = "VAT line discount under an invoice amount",
     .system = Vat,
     .discount = Line,
     .percent = 10,
     .invoiceAmount = 15,
     .taxRate = 0.2,
     .amount = 100,
     .tax = 20,
     .total = 120},
    {.name = "VAT untaxed labor", .system = Vat, .labor = true, .taxable = false, .laborAmount = 100, .total = 100},
    {.name = "HST line discount",
     .system = Hst,
     .discount = Line,
     .percent = 10,
     .taxRate = 0.13,
     .amount = 100,
     .discountAmount = 10,
     .discounted = 90,
     .tax = 11.7,
     .total = 101.7},
    {.name = "International percent discount",
     .system = Intl,
     .discount = Percent,
     .percent = 10,
     .taxRate = 0.15,
     .amount = 100,
     .discountAmount = 10,
     .discounted = 90,
     .tax = 13.5,
     .total = 103.5},
    {.name = "International labor",
     .system = Intl,
     .labor = true,
     .taxRate = 0.15,
     .tax = 15,
     .laborAmount = 100,
     .total = 115},
    {.name = "Australia includes the tax", .system = Aus, .taxRate = 0.1, .amount = 110, .tax = 10, .total = 110},
    {.name = "Australia percent discount carries discount and tax",
     .system = Aus,
     .discount = Percent,
     .percent = 10,
     .taxRate = 0.1,
     .amount = 99,
     .discountAmount = 10,
     .discounted = 90,
     .tax = 9,
     .total = 99},
    {.name = "Australia amount discount keeps the amount",
     .system = Aus,
     .discount = Amount,
     .percent = 5,
     .taxRate = 0.1,
     .amount = 110,
     .tax = 10,
     .total = 110},
    {.name = "Australia untaxed", .system = Aus, .taxable = false, .taxRate = 0.1, .amount = 100, .total = 100},
    {.name = "Australia labor",
     .system = Aus,
     .labor = true,
     .taxRate = 0.1,
     .tax = 10,
     .laborAmount = 110,
     .total = 110},
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// LineCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

// The table's tests are registered under the suite name Cases/LineFigures, while the plain tests
// below that share the name run as LineFigures. A filter of LineFigures.* therefore leaves the
// table out.
class LineFigures : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineFigures, FollowTheTaxSystem)
{
    const LineCase& c = GetParam();
    data::SetUp set;
    set.DisplayTaxType = c.system;
    // With this set the line amount is rounded to 0.001 and back-ordered units are charged; no
    // case in the table has back orders.
    set.ADDBACKORDERPRICE = 1;
    set.GraduatedTax = c.graduated;
    // Base and higher rate are set for each case, but count only when GraduatedTax is on. With 10
    // % off a price of 150 the unit is taxed at 135, so the tax is 2 x (6 + 35 x 9 %) = 18.3.
    set.GRADUATEDTAXBASE = 100;
    set.GRADUATEDTAXAMOUNT = 0.09;
    data::Invoice inv;
    inv.TAXRATE = c.taxRate;
    inv.GSTTAXRATE = 0.05;
    // Graduated cases get no county or city rate, since that path keeps the 99 already in the line
    // whatever the rates are.
    inv.COUNTYTAXRATE = c.graduated ? 0 : 0.01;
    inv.CITYTAXRATE = c.graduated ? 0 : c.cityRate;
    // The second test asks whether invoiceAmount is present, not whether it is zero. A case with
    // an invoice amount of 0 thus still runs in amount mode, which is what separates the VAT line
    // discount cases from the US one.
    inv.USEPERCENTDISCOUNT = c.discount != Amount && !c.invoiceAmount;
    // For a line discount the invoice's own discount is the optional amount, or 0 when the case
    // gives none.
    inv.CUSTOMERDISCOUNT = (c.discount == Percent || c.discount == Amount) ? c.percent : c.invoiceAmount.value_or(0);
    data::Customer cus;
    // The customer's LongDistance mark is what switches PST on GST in the rules.
    cus.LongDistance = c.pstOnGst;
    data::Description dec;
    dec.LABORBUTTON = c.labor;
    dec.TAXABLE = c.taxable;
    dec.GSTTAXABLE = c.gstTaxable;
    dec.QUANTITY = c.quantity;
    dec.PRICE = c.price;
    dec.COST = 20;
    dec.LINEITEMDISCOUNT = c.discount == Line ? c.percent : 0;
    // Figures left over from an earlier pass must not survive where they no
    // longer apply; graduated tax leaves them alone.
    dec.COUNTYTAX = dec.CITYTAX = 99;

    // The last argument is the weight of one unit. Only the discounted figure is returned; the
    // other results are written into the line, and for some labor lines into the invoice too.
    const double discounted = rules::computeLine(dec, inv, set, cus, 1.5);

    // Wide enough for binary rounding of rates such as 0.08, yet far below 0.001, so a figure
    // rounded at the wrong step still fails.
    const double e = 1e-9;
    EXPECT_NEAR(dec.AMOUNT, c.labor ? 0 : c.amount, e);
    EXPECT_NEAR(dec.DISCOUNTAMOUNT, c.discountAmount, e);
    EXPECT_NEAR(discounted, c.discounted, e);
    EXPECT_NEAR(dec.TAX, c.tax, e);
    // The expected GST is compared only where a row can give it a meaning. Building a std::string
    // makes this a comparison of text; two const char pointers would be compared by address.
    if (c.system == std::string(GstPst) || c.graduated) {
        EXPECT_NEAR(dec.GST, c.gst, e);
    }
    // The line starts with 99 in both fields, so the untaxed US cases also prove that old county
    // and city tax is cleared to 0.
    if (c.system == std::string(US)) {
        EXPECT_NEAR(dec.COUNTYTAX, c.county, e);
        EXPECT_NEAR(dec.CITYTAX, c.city, e);
    }
    EXPECT_NEAR(dec.LABOR, c.laborAmount, e);
    EXPECT_NEAR(dec.AMOUNTWITHTAX, c.total, e);
    // Weight and cost follow the full quantity even where graduated tax charges whole units only:
    // 2.5 units weigh 3.75 and cost 50, while the amount is 2 x 150 = 300.
    EXPECT_NEAR(dec.WEIGHT, 1.5 * c.quantity, e);
    if (!c.labor) {
        EXPECT_NEAR(dec.AMOUNTCOST, 20 * c.quantity, e);
    }
    // Under GST/PST a labor line also writes its price into the invoice, so the invoice is an
    // output of computeLine as well as an input. The price is copied without arithmetic, hence the
    // exact comparison.
    if (c.labor && c.system == std::string(GstPst)) {
        EXPECT_EQ(inv.LABORRATE, c.price);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique, so two case names must not differ in punctuation alone. "GST/PST both" becomes
// GST_PST_both.
INSTANTIATE_TEST_SUITE_P(Cases, LineFigures, ::testing::ValuesIn(lineCases),
                         [](const ::testing::TestParamInfo<LineCase>& i) {
                             std::string n;
                             // The cast to unsigned char is needed because isalnum is undefined
                             // for negative values, which a plain char can hold.
                             for (const char* p = i.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

// Both calls use the same line, so the quantity ordered and the quantity back-ordered must come
// through the first call unchanged.
TEST(LineFigures, BackOrderedUnitsAreChargedOnlyWhenTheSetupSaysSo)
{
    data::SetUp set;
    set.DisplayTaxType = Vat;
    data::Invoice inv;
    data::Customer cus;
    data::Description dec;
    dec.QUANTITY = 3;
    dec.AMOUNTBACKORDERED = 1;
    dec.PRICE = 10.00025;
    rules::computeLine(dec, inv, set, cus, 0);
    // 3 ordered less 1 back-ordered leaves 2 units. The amount 20.0005 is not rounded on this
    // path.
    EXPECT_DOUBLE_EQ(dec.AMOUNT, 2 * 10.00025);
    set.ADDBACKORDERPRICE = 1;
    rules::computeLine(dec, inv, set, cus, 0);
    // 3 x 10.00025 = 30.00075 before rounding.
    EXPECT_DOUBLE_EQ(dec.AMOUNT, 30.001); // rounded to 0.001
}

// The same line is computed again and again, as when a user edits it, so each figure must be set
// anew even when the condition that produced it is gone.
TEST(LineFigures, ClearedDiscountAndTaxMarkTakeTheirFiguresBackToZero)
{
    data::SetUp set;
    set.DisplayTaxType = Vat;
    data::Invoice inv;
    inv.USEPERCENTDISCOUNT = 1;
    inv.TAXRATE = 0.2;
    data::Customer cus;
    data::Description dec;
    dec.QUANTITY = 1;
    dec.PRICE = 100;
    dec.TAXABLE = 1;
    dec.LINEITEMDISCOUNT = 10;
    rules::computeLine(dec, inv, set, cus, 0);
    ASSERT_DOUBLE_EQ(dec.DISCOUNTAMOUNT, 10);
    dec.LINEITEMDISCOUNT = 0;
    // The second pass returns 0 and taxes the full 100 again, so the tax goes from 18 back to 20.
    EXPECT_DOUBLE_EQ(rules::computeLine(dec, inv, set, cus, 0), 0);
    EXPECT_DOUBLE_EQ(dec.DISCOUNTAMOUNT, 0);
    EXPECT_DOUBLE_EQ(dec.TAX, 20);

    dec.LABORBUTTON = 1;
    rules::computeLine(dec, inv, set, cus, 0);
    // Makes sure the labor line carries tax first; otherwise the zero expected after clearing
    // TAXABLE would prove nothing.
    ASSERT_DOUBLE_EQ(dec.TAX, 20);
    dec.TAXABLE = 0;
    rules::computeLine(dec, inv, set, cus, 0);
    EXPECT_DOUBLE_EQ(dec.TAX, 0);
    EXPECT_DOUBLE_EQ(dec.AMOUNTWITHTAX, 100);
}

TEST(LineFill, TakesTheItemsTaxMarksAsTheyAre)
{
    // One stock item against different line states. The last case does not replace the text: the
    // typed description stays, but tax marks, prices and numbers are still taken from the item.
    struct Case {
        files::UInt8 itemTaxable;
        files::UInt8 lineTaxableBefore;
        bool replace;
        bool shortDescription;
        const char* description;
    } cases[] = {
        {0, 1, true, false, "Long widget"}, // an untaxable item clears the mark
        {1, 0, true, true, "Widget"},
        {1, 1, false, false, "typed"},
    };
    for (const Case& c : cases) {
        data::Stock sto;
        sto.StockNo = "W-1";
        sto.Description = "Long widget";
        sto.ShortDescription = "Widget";
        sto.Taxable = c.itemTaxable;
        sto.GST = 1;
        sto.Retail = 9.5;
        // Retail3 is the amount of the third price and Price3 its label; they go to PRICE3 and
        // PRICELABEL3 of the line.
        sto.Retail3 = 7;
        sto.Price3 = "Dealer";
        sto.AccountNo = "V-7";
        data::SetUp set;
        set.USESHORTDESCRIPTION = c.shortDescription;
        data::Description dec;
        dec.TAXABLE = c.lineTaxableBefore;
        dec.DESCRIPTION = "typed";
        rules::fillFromStock(dec, sto, set, c.replace);
        EXPECT_EQ(dec.TAXABLE, c.itemTaxable);
        EXPECT_EQ(dec.GSTTAXABLE, 1);
        EXPECT_EQ(dec.DESCRIPTION, c.description);
        EXPECT_EQ(dec.StockNo, "W-1");
        EXPECT_EQ(dec.VENDORNO, "V-7");
        // The item's Retail fills two fields, the price charged and the first of the price
        // choices.
        EXPECT_EQ(dec.PRICE, 9.5);
        EXPECT_EQ(dec.PRICE1, 9.5);
        EXPECT_EQ(dec.PRICE3, 7);
        EXPECT_EQ(dec.PRICELABEL3, "Dealer");
    }
}

// One row of the totals table. The inputs stand for sums already taken over the lines, so a row
// can test the totals without building any line.
struct TotalsCase {
    const char* name;
    const char* system;
    bool percent = true;
    double customerDiscount = 0;
    double retail = 0;
    // Sum of the discounts of lines that have a percentage of their own. When it is not 0 it
    // replaces the invoice's percentage: on 200 with 10 % and line discounts of 5, the discount is
    // 5 and not 20.
    double lineDiscounts = 0;
    // Matters for Australia, where retail is already net of the discount: with retail 99 and
    // amounts of 10, the discount reported is 10 and nothing more is subtracted.
    double discountAmounts = 0; // of every line
    // Under an amount discount, VAT leaves this part out of TOTALDISCOUNT, 200 - 50 - 15 = 135,
    // while the US and GST/PST cases keep it in. The total due does not change with it: 200 - 15 +
    // 7 + 3 + 10 + 2 = 207 both ways.
    double nonTaxable = 0;
    double lineTax = 0;
    double lineGst = 0;
    // GST mark of the last line added. Under GST/PST it decides whether shipping is taxed at all:
    // with it, shipping of 10 adds 0.8 PST and 0.5 GST; without it neither is added, even with
    // taxShipping on.
    bool lastGstMark = false;
    double labor = 0;
    double shipping = 0;
    bool taxShipping = false;
    double cod = 0;
    double credit = 0; // customer credit used on an insert
    double paid = 0;
    // Expected figures.
    double discount = 0;
    // What is left after the discount, not the discount itself: 200 less 20 gives 180.
    double totalDiscount = 0;
    double tax = 0;
    double gst = 0;
    // Rounded to 0.001, so 10.0036 becomes 10.004. For US shipping of 10 it takes in three taxes:
    // 100 + 10 + 8.8 + 0.1 + 0.05 = 118.95.
    double totalDue = 0;
    double amountPaid = 0;
    // Rounded to a cent, so 100 - 30.004 = 69.996 is shown as 70. It goes negative when a credit
    // is larger than the total, as in 60 - 100 = -40.
    double amountOwed = 0;
};

// Rates: tax 8 %, GST 5 %, county 1 %, city 0.5 %; line county and city tax 0.
const TotalsCase totalsCases[] = {
    {.name = "percent of the retail",
     .system = Vat,
     .customerDiscount = 10,
     .retail = 200,
     .discount = 20,
     .totalDiscount = 180,
     .totalDue = 180,
     .amountOwed = 180},
    {.name = "line discounts before the invoice percentage",
     .system = Vat,
     .customerDiscount = 10,
     .retail = 200,
     .lineDiscounts = 5,
     .discount = 5,
     .totalDiscount = 195,
     .totalDue = 195,
     .amountOwed = 195},
    {.name = "amount discount VAT",
     .system = Vat,
     .percent = false,
     .customerDiscount = 15,
     .retail = 200,
     .nonTaxable = 50,
     .lineTax = 7,
     .labor = 3,
     .shipping = 10,
     .cod = 2,
     .discount = 15,
     .totalDiscount = 135,
     .tax = 7,
     .totalDue = 207,
     .amountOwed = 207},
    {.name = "amount discount US",
     .system = US,
     .percent = false,
     .customerDiscount = 15,
     .retail = 200,
     .nonTaxable = 50,
     .lineTax = 7,
     .labor = 3,
     .shipping = 10,
     .cod = 2,
     .discount = 15,
     .totalDiscount = 185,
     .tax = 7,
     .totalDue = 207,
     .amountOwed = 207},
    {.name = "US shipping taxed at three rates",
     .system = US,
     .retail = 100,
     .lineTax = 8,
     .shipping = 10,
     .taxShipping = true,
     .totalDiscount = 100,
     .tax = 8.8,
     .totalDue = 118.95,
     .amountOwed = 118.95},
    {.name = "GST/PST shipping follows a GST-taxable last line",
     .system = GstPst,
     .retail = 100,
     .lineTax = 8,
     .lineGst = 5,
     .lastGstMark = true,
     .shipping = 10,
     .taxShipping = true,
     .totalDiscount = 100,
     .tax = 8.8,
     .gst = 5.5,
     .totalDue = 124.3,
     .amountOwed = 124.3},
    {.name = "GST/PST shipping untaxed after an untaxed last line",
     .system = GstPst,
     .retail = 100,
     .lineTax = 8,
     .lineGst = 5,
     .shipping = 10,
     .taxShipping = true,
     .totalDiscount = 100,
     .tax = 8,
     .gst = 5,
     .totalDue = 123,
     .amountOwed = 123},
    {.name = "GST/PST amount discount",
     .system = GstPst,
     .percent = false,
     .customerDiscount = 10,
     .retail = 100,
     .nonTaxable = 40,
     .lineTax = 8,
     .lineGst = 5,
     .discount = 10,
     .totalDiscount = 90,
     .tax = 8,
     .gst = 5,
     .totalDue = 103,
     .amountOwed = 103},
    {.name = "HST shipping taxed",
     .system = Hst,
     .retail = 100,
     .lineTax = 13,
     .shipping = 10,
     .taxShipping = true,
     .totalDiscount = 100,
     .tax = 13.8,
     .totalDue = 123.8,
     .amountOwed = 123.8},
    {.name = "Australia lines carry discount and tax",
     .system = Aus,
     .customerDiscount = 10,
     .retail = 99,
     .discountAmounts = 10,
     .lineTax = 9,
     .labor = 11,
     .cod = 1,
     .discount = 10,
     .totalDiscount = 99,
     .tax = 9,
     .totalDue = 111,
     .amountOwed = 111},
    {.name = "Australia amount discount",
     .system = Aus,
     .percent = false,
     .customerDiscount = 5,
     .retail = 110,
     .nonTaxable = 0,
     .lineTax = 10,
     .discount = 5,
     .totalDiscount = 105,
     .tax = 10,
     .totalDue = 105,
     .amountOwed = 105},
    {.name = "Australia empty invoice",
     .system = Aus,
     .labor = 0,
     .shipping = 12.5,
     .cod = 2,
     .totalDue = 14.5,
     .amountOwed = 14.5},
    {.name = "total due to a thousandth",
     .system = Vat,
     .retail = 10.0004,
     .totalDiscount = 10.0004,
     .totalDue = 10,
     .amountOwed = 10},
    {.name = "owed to a cent of the rounded total",
     .system = Vat,
     .retail = 10.0036,
     .totalDiscount = 10.0036,
     .totalDue = 10.004,
     .amountOwed = 10},
    {.name = "payment leaves the rest owed",
     .system = Vat,
     .retail = 100,
     .paid = 30.004,
     .totalDiscount = 100,
     .totalDue = 100,
     .amountPaid = 30.004,
     .amountOwed = 70},
    {.name = "credit covers the invoice",
     .system = Vat,
     .retail = 60,
     .credit = 100,
     .totalDiscount = 60,
     .totalDue = 60,
     .amountPaid = 60,
     .amountOwed = -40},
    {.name = "credit pays part",
     .system = Vat,
     .retail = 150,
     .credit = 100,
     .totalDiscount = 150,
     .totalDue = 150,
     .amountPaid = 100,
     .amountOwed = 50},
    {.name = "unknown system changes no tax",
     .system = "",
     .retail = 100,
     .lineTax = 8,
     .shipping = 10,
     .taxShipping = true,
     .totalDiscount = 100,
     .tax = 1.25, // the value the invoice had
     .totalDue = 111.25,
     .amountOwed = 111.25},
};

void PrintTo(const TotalsCase& c, std::ostream* os)
{
    *os << c.name;
}

class InvoiceFigures : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(InvoiceFigures, FollowTheLineSums)
{
    const TotalsCase& c = GetParam();
    data::SetUp set;
    set.DisplayTaxType = c.system;
    data::Invoice inv;
    // With this off, CUSTOMERDISCOUNT is subtracted as money instead of being read as a
    // percentage.
    inv.USEPERCENTDISCOUNT = c.percent;
    inv.CUSTOMERDISCOUNT = c.customerDiscount;
    inv.TAXRATE = 0.08;
    inv.GSTTAXRATE = 0.05;
    inv.COUNTYTAXRATE = 0.01;
    inv.CITYTAXRATE = 0.005;
    inv.SHIPPING = c.shipping;
    inv.TAXSHIPPING = c.taxShipping;
    inv.COD = c.cod;
    // A starting value no other row expects, so a tax system that sets no tax can be told from one
    // that sets it to 0.
    inv.Tax = 1.25;
    inv.AmountPaid = c.paid;
    // A credit case starts with the whole credit entered as the payment and overrides any paid
    // amount. On an insert the rules then cut the payment to what the invoice needs, 100 to 60,
    // while the amount owed still shows the 40 left over.
    if (c.credit != 0) {
        inv.USECUSTOMERCREDIT = 1;
        inv.AMOUNTCUSTOMERCREDIT = c.credit;
        inv.AmountPaid = c.credit;
    }
    rules::LineSums sums;
    sums.retail = c.retail;
    sums.lineDiscounts = c.lineDiscounts;
    sums.discountAmounts = c.discountAmounts;
    sums.nonTaxableRetail = c.nonTaxable;
    sums.tax = c.lineTax;
    sums.gst = c.lineGst;
    sums.lastGstMark = c.lastGstMark;
    sums.labor = c.labor;

    // The insert state is what lets the credit cases adjust AmountPaid; the other members of the
    // state keep their defaults.
    const double discount = rules::invoiceTotals(inv, sums, set, {.insert = true});

    const double e = 1e-9;
    EXPECT_NEAR(discount, c.discount, e);
    EXPECT_NEAR(inv.TOTALDISCOUNT, c.totalDiscount, e);
    EXPECT_NEAR(inv.Tax, c.tax, e);
    if (c.system == std::string(GstPst)) {
        EXPECT_NEAR(inv.GST, c.gst, e);
    }
    EXPECT_NEAR(inv.TotalDue, c.totalDue, e);
    // A row's amountPaid is read only when the row has a credit or a payment. In the rest the
    // payment has to stay 0.
    EXPECT_NEAR(inv.AmountPaid, c.credit != 0 || c.paid != 0 ? c.amountPaid : 0, e);
    EXPECT_NEAR(inv.AmountOwed, c.amountOwed, e);
}

INSTANTIATE_TEST_SUITE_P(Cases, InvoiceFigures, ::testing::ValuesIn(totalsCases),
                         [](const ::testing::TestParamInfo<TotalsCase>& i) {
                             std::string n;
                             for (const char* p = i.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(InvoiceFigures, USShippingTaxGoesIntoCountyAndCityToo)
{
    data::SetUp set;
    set.DisplayTaxType = US;
    data::Invoice inv;
    inv.USEPERCENTDISCOUNT = 1;
    inv.COUNTYTAXRATE = 0.01;
    inv.CITYTAXRATE = 0.005;
    inv.SHIPPING = 10;
    inv.TAXSHIPPING = 1;
    rules::LineSums sums;
    sums.countyTax = 2;
    sums.cityTax = 1;
    rules::invoiceTotals(inv, sums, set, {});
    EXPECT_DOUBLE_EQ(inv.COUNTYTAX, 2.1);
    EXPECT_DOUBLE_EQ(inv.CITYTAX, 1.05);
    // No retail and no state rate are set, so the total is 10 + 2.1 + 1.05.
    EXPECT_DOUBLE_EQ(inv.TotalDue, 13.15);
}

// The discount has to be worked out from the retail sum and the current percentage, because the
// line still holds the 20 from the earlier one.
TEST(InvoiceFigures, PercentDiscountFollowsThePercentageTypedNow)
{
    data::SetUp set;
    set.DisplayTaxType = Vat;
    data::Invoice inv;
    inv.USEPERCENTDISCOUNT = 1;
    inv.CUSTOMERDISCOUNT = 10;
    rules::LineSums sums;
    data::Description line;
    line.AMOUNT = 200;
    line.TAXABLE = 1;
    line.DISCOUNTAMOUNT = 20; // from the invoice's 10 %, not a discount of its own
    // With no LINEITEMDISCOUNT the line's 20 does not enter lineDiscounts; if it did, it would win
    // over the invoice percentage and the second call would still return 20.
    sums.add(line);
    ASSERT_DOUBLE_EQ(rules::invoiceTotals(inv, sums, set, {}), 20);
    inv.CUSTOMERDISCOUNT = 25;
    // The same sums serve both calls, so invoiceTotals must set its figures and not add to them:
    // 25 % of 200 is 50.
    EXPECT_DOUBLE_EQ(rules::invoiceTotals(inv, sums, set, {}), 50);
    EXPECT_DOUBLE_EQ(inv.TOTALDISCOUNT, 150);
    EXPECT_DOUBLE_EQ(inv.TotalDue, 150);
}

TEST(InvoiceFigures, CreditIsNotReappliedOnceItsRecordIsWrittenOrOnAChange)
{
    data::SetUp set;
    set.DisplayTaxType = Vat;
    // The first state is an insert with testData at 3, the second the default state of a change.
    // In both the payment stays at 100, where a plain insert would reduce it to 60.
    for (rules::TotalsState state : {rules::TotalsState{.insert = true, .testData = 3}, rules::TotalsState{}}) {
        data::Invoice inv;
        inv.USEPERCENTDISCOUNT = 1;
        inv.USECUSTOMERCREDIT = 1;
        inv.AMOUNTCUSTOMERCREDIT = 100;
        inv.AmountPaid = 100;
        rules::LineSums sums;
        sums.retail = 60;
        rules::invoiceTotals(inv, sums, set, state);
        EXPECT_DOUBLE_EQ(inv.AmountPaid, 100);
        EXPECT_DOUBLE_EQ(inv.AmountOwed, -40);
    }
}

// Only the state differs between the two calls, so the change from 4 to 9 comes from
// currentLineIsLabor alone.
TEST(InvoiceFigures, AustralianTaxIsLeftAloneWhileALaborLineIsCurrent)
{
    data::SetUp set;
    set.DisplayTaxType = Aus;
    data::Invoice inv;
    inv.USEPERCENTDISCOUNT = 1;
    inv.Tax = 4;
    rules::LineSums sums;
    sums.tax = 9;
    rules::invoiceTotals(inv, sums, set, {.currentLineIsLabor = true});
    EXPECT_DOUBLE_EQ(inv.Tax, 4);
    rules::invoiceTotals(inv, sums, set, {});
    EXPECT_DOUBLE_EQ(inv.Tax, 9);
}

// Marks, discounts and amounts differ from line to line so that each sum can be traced to the
// lines that feed it.
TEST(LineSums, AddTheLinesInItemOrder)
{
    rules::LineSums sums;
    auto line = [](double amount, bool taxable, bool gst, double ownDiscount, double discountAmount) {
        data::Description d;
        d.AMOUNT = amount;
        d.TAXABLE = taxable;
        d.GSTTAXABLE = gst;
        d.LINEITEMDISCOUNT = ownDiscount;
        d.DISCOUNTAMOUNT = discountAmount;
        d.LABOR = 1;
        d.AMOUNTCOST = 2;
        d.WEIGHT = 3;
        d.TAX = 0.5;
        d.GST = 0.25;
        return d;
    };
    sums.add(line(100, true, true, 10, 10));
    sums.add(line(40, false, true, 0, 4));
    // This line must come last. The mark is overwritten by each line, so the result is false
    // although the first two lines have GST.
    sums.add(line(60, true, false, 0, 0));
    EXPECT_EQ(sums.lines, 3);
    EXPECT_DOUBLE_EQ(sums.retail, 200);
    // Only TAXABLE decides this sum; the line of 40 counts although it is marked for GST.
    EXPECT_DOUBLE_EQ(sums.nonTaxableRetail, 40);
    EXPECT_DOUBLE_EQ(sums.lineDiscounts, 10);
    // The discount of 4 has no percentage of its own on the line, so it is in this sum but not in
    // lineDiscounts.
    EXPECT_DOUBLE_EQ(sums.discountAmounts, 14);
    EXPECT_DOUBLE_EQ(sums.labor, 3);
    EXPECT_DOUBLE_EQ(sums.cost, 6);
    EXPECT_DOUBLE_EQ(sums.weight, 9);
    EXPECT_DOUBLE_EQ(sums.tax, 1.5);
    EXPECT_DOUBLE_EQ(sums.gst, 0.75);
    EXPECT_FALSE(sums.lastGstMark);

    data::SetUp set;
    set.DisplayTaxType = Vat;
    data::Invoice inv;
    // Besides working out the totals, this call copies the line count and sums into the invoice.
    rules::invoiceTotals(inv, sums, set, {});
    EXPECT_EQ(inv.TOTALITEMS, 3);
    EXPECT_DOUBLE_EQ(inv.RETAIL, 200);
    EXPECT_DOUBLE_EQ(inv.LABOR, 3);
    EXPECT_DOUBLE_EQ(inv.COST, 6);
    EXPECT_DOUBLE_EQ(inv.WEIGHT, 9);
}

} // namespace

// Settled, paid in full and owing are judged at the currency's decimals: what
// rounds to nothing there is settled.
TEST(Settled, AnAmountOwedCountsAtItsCurrencysDecimals)
{
    // A row pairs a currency format with an amount. The format sets how many decimals count: 0.004
    // is nothing in "x,xxx.xx" but is owed in "xxx.xxx", and a half rounds up, so 0.5 is owed in
    // "xxxxxx".
    struct Case {
        const char* form;
        double owed;
        bool owes;
    };
    const Case cases[] = {
        {"x,xxx.xx", 0.004, false}, {"x,xxx.xx", 0.005, true},  {"x,xxx.xx", -0.01, false},
        {"xxx.xxx", 0.0004, false}, {"xxx.xxx", 0.004, true},   {"xxxxxx", 0.4, false},
        {"xxxxxx", 0.5, true},      {"", 1e-9, false},          {"x.xxx,xx", 10.0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::owes(c.owed, rules::currencyDecimals(c.form)), c.owes) << c.form << " " << c.owed;
        // The two rules must be exact opposites, so an overpaid invoice, such as -0.01, counts as
        // settled.
        EXPECT_EQ(rules::settled(c.owed, rules::currencyDecimals(c.form)), !c.owes) << c.form << " " << c.owed;
    }
}
