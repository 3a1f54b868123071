#include "data/rules/Commission.h"
#include "data/rules/PaymentKinds.h"
#include "data/rules/SalesConsolidation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using rules::Receipt;

struct ReceiptCase {
    const char* kind;
    int creditMemo;
    double paid;
    double due;
    Receipt bucket;
    double value;
    double receipts;
};

// The kinds in the order they are tried, with the credit-memo condition
// where one kind depends on it, and the cases that bend them: a reversal,
// a credit memo by kind or of none, another letter case, blanks around.
const ReceiptCase ReceiptCases[] = {
    {"Check", 0, 10, 0, Receipt::Check, 10, 10},
    {"Cheque", 0, 11, 0, Receipt::Check, 11, 11},
    {"OnAccount", 0, 12, 0, Receipt::OnAccount, 12, 12},
    {"American Express", 0, 13, 0, Receipt::Amex, 13, 13},
    {"Debit", 0, 14, 0, Receipt::Debit, 14, 14},
    {"Diners", 0, 15, 0, Receipt::Diners, 15, 15},
    {"Discover", 0, 16, 0, Receipt::Discover, 16, 16},
    {"MasterCard", 0, 17, 0, Receipt::MasterCard, 17, 17},
    {"Visa", 0, 18, 0, Receipt::Visa, 18, 18},
    {"Money Order", 0, 19, 0, Receipt::MoneyOrder, 19, 19},
    {"Cash", 0, 20, 0, Receipt::Cash, 20, 20},
    {"PayPal", 0, 21, 0, Receipt::PayPal, 21, 21},
    {"Credit Card", 0, 22, 0, Receipt::CreditCard, 22, 22},
    {"Wire Transfer", 0, 23, 0, Receipt::WireTransfer, 23, 23},
    {"CREDIT", 0, 24, 0, Receipt::CustomerCredit, 24, 24},
    {"Cash", 7, 25, 0, Receipt::CreditMemo, 25, 0},
    {"", 7, 30, -30, Receipt::CreditMemo, 30, 0},
    {"Gift Voucher", 0, 26, 0, Receipt::None, 0, 26},
    // A reversal lowers its bucket and the receipts alike.
    {"Visa", 0, -50, 0, Receipt::Visa, -50, -50},
    // A credit memo counts positive, in no receipt.
    {"Cash", 7, -20, 0, Receipt::CreditMemo, 20, 0},
    // A credit memo of another kind counts under that kind.
    {"Visa", 7, -20, 0, Receipt::Visa, -20, 0},
    // Kinds compare without case or surrounding blanks.
    {"visa", 0, 5, 0, Receipt::Visa, 5, 5},
    {" Check ", 0, 6, 0, Receipt::Check, 6, 6},
    // As the payment forms write it.
    {"On Account", 0, 8, 0, Receipt::OnAccount, 8, 8},
    // COD is no receipt kind.
    {"COD", 0, 9, 0, Receipt::None, 0, 9},
    {"COD", 7, 9, -4, Receipt::CreditMemo, 4, 0},
};

TEST(ReceiptShares, eachKindFeedsItsBucketAndTheReceiptsKeepTheirSign)
{
    // A run's kinds, each worked out once, give the same shares however
    // often a text comes again, with a credit memo or without.
    rules::ReceiptKinds run;
    for (int pass = 0; pass < 2; ++pass)
        for (const ReceiptCase& c : ReceiptCases) {
            SCOPED_TRACE(testing::Message() << "'" << c.kind << "' memo " << c.creditMemo << " paid " << c.paid
                                            << " pass " << pass);
            const rules::ReceiptShare once =
                rules::receiptShare(QString::fromLatin1(c.kind), c.creditMemo, c.paid, c.due);
            const rules::ReceiptShare kept = run.share(c.kind, c.creditMemo, c.paid, c.due);
            for (const rules::ReceiptShare& s : {once, kept}) {
                EXPECT_EQ(s.bucket, c.bucket);
                EXPECT_DOUBLE_EQ(s.value, c.value);
                EXPECT_DOUBLE_EQ(s.receipts, c.receipts);
            }
        }
}

// Every kind the drop lists offer lands in a bucket of its own but COD.
TEST(ReceiptShares, everyOfferedKindButCodHasABucket)
{
    for (const QString& kind : rules::paymentKinds()) {
        const Receipt b = rules::receiptShare(kind, 0, 1, 0).bucket;
        EXPECT_EQ(b == Receipt::None, kind == QLatin1String("COD")) << kind.toStdString();
    }
}

TEST(InvoiceShares, aVoidInvoiceAddsNothingAndTheCountyTaxTakesTheSecondRow)
{
    data::Invoice inv;
    data::Invoice::table().clear(inv);
    inv.COST = 40;
    inv.RETAIL = 100;
    inv.TOTALDISCOUNT = 90;
    inv.TotalDue = 110;
    inv.Tax = 5;
    inv.GST = 2;
    inv.COUNTYTAX = 3;
    inv.CITYTAX = 1;
    inv.LABOR = 7;
    inv.SHIPPING = 8;
    inv.COD = 4;
    const rules::InvoiceShare s = rules::invoiceShare(inv, false);
    EXPECT_DOUBLE_EQ(s.subtotal, 90);
    EXPECT_DOUBLE_EQ(s.profit, 50);
    EXPECT_DOUBLE_EQ(s.secondTax, 2);
    EXPECT_DOUBLE_EQ(s.cod, 4);
    EXPECT_DOUBLE_EQ(rules::invoiceShare(inv, true).secondTax, 3);
    inv.VoidInvoice = 1;
    const rules::InvoiceShare v = rules::invoiceShare(inv, true);
    for (double figure : {v.cost, v.price, v.subtotal, v.total, v.profit, v.stateTax, v.secondTax, v.cityTax, v.labor,
                          v.shipping, v.cod})
        EXPECT_EQ(figure, 0);
}

struct CommissionCase {
    bool allow;
    const char* type;
    double owed;
    bool percent;
    double commission;
    double paid;
};

// An invoice of retail 200, cost 120, total due 230, 10 % off (20.00) or
// stored as the subtotal 180 after the discount; rate 5 %.
TEST(Commissions, theTypeChoosesTheBaseAndOnlyAnInvoiceOwingNothingEarnsThePaidShare)
{
    const char* const types[] = {"Total Gross", "Total Retail", "Total Profit", "Total Sales", "Net Margin"};
    const double bases[] = {230, 200, 60, 180, 0};
    for (bool allow : {true, false})
        for (std::size_t t = 0; t < std::size(types); ++t)
            for (double owed : {0.0, 0.004, -0.004, 0.01, -2.40, -5.0})
                for (bool percent : {true, false}) {
                    SCOPED_TRACE(testing::Message() << allow << " " << types[t] << " owed " << owed << " percent "
                                                    << percent);
                    data::Salesman sal;
                    data::Salesman::table().clear(sal);
                    sal.ALLOWCOMMISSION = allow ? 1 : 0;
                    sal.DISPLAYGROSSPROFITCOMMISSION = std::string(types[t]) + "  ";
                    sal.COMMISSIONRATE = 5;
                    data::Invoice inv;
                    data::Invoice::table().clear(inv);
                    inv.RETAIL = 200;
                    inv.COST = 120;
                    inv.TotalDue = 230;
                    inv.AmountOwed = owed;
                    inv.USEPERCENTDISCOUNT = percent ? 1 : 0;
                    inv.CUSTOMERDISCOUNT = percent ? 10 : 20;
                    inv.TOTALDISCOUNT = percent ? 0 : 180;
                    const rules::Commission c = rules::commission(sal, inv);
                    EXPECT_DOUBLE_EQ(c.discount, 20);
                    EXPECT_DOUBLE_EQ(c.subtotal, 180);
                    EXPECT_DOUBLE_EQ(c.profit, 60);
                    // Paid in full is nothing owed at the cents; an overpaid invoice is not.
                    const bool settled = owed == 0.0 || owed == 0.004 || owed == -0.004;
                    EXPECT_EQ(c.paidInFull, settled);
                    const double earned = allow ? bases[t] * 5 / 100 : 0;
                    EXPECT_DOUBLE_EQ(c.commission, earned);
                    EXPECT_DOUBLE_EQ(c.paidCommission, settled ? earned : 0);
                }
}

// A percentage is rounded to the cent; a loss earns a negative commission.
TEST(Commissions, aPercentDiscountRoundsToTheCentAndALossEarnsBelowZero)
{
    data::Salesman sal;
    data::Salesman::table().clear(sal);
    sal.ALLOWCOMMISSION = 1;
    sal.DISPLAYGROSSPROFITCOMMISSION = "Total Profit";
    sal.COMMISSIONRATE = 10;
    data::Invoice inv;
    data::Invoice::table().clear(inv);
    inv.USEPERCENTDISCOUNT = 1;
    inv.CUSTOMERDISCOUNT = 12.5;
    inv.RETAIL = 10.01;
    inv.COST = 9.76;
    rules::Commission c = rules::commission(sal, inv);
    EXPECT_DOUBLE_EQ(c.discount, 1.25);
    EXPECT_NEAR(c.subtotal, 8.76, 1e-9);
    EXPECT_NEAR(c.commission, -0.1, 1e-9);
    inv.RETAIL = 10;
    c = rules::commission(sal, inv);
    EXPECT_DOUBLE_EQ(c.discount, 1.25);
    EXPECT_DOUBLE_EQ(c.subtotal, 8.75);
}

} // namespace
