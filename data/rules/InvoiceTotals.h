#pragma once

// The figures of an invoice: each line's amount, discount and taxes from its
// quantity and price, and the invoice's discount, taxes, total due and amount
// owed from the sums of its lines, under the company's tax system. Plain
// functions over record buffers, shared by the invoice form, the recurring
// run, back-order invoices and credit memos.

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Purchasing.h"
#include "data/dictionary/Settings.h"

namespace rules {

// Computes a line's amount, cost, discount, taxes, labor, total price and
// weight. The invoice gives the discount and the rates; under the Canadian
// GST/PST system a labor line also sets its INV:LABORRATE. Returns the
// discounted line amount (the form's "Discount Total:"), 0 when the line is
// not discounted by a percentage; under US graduated tax with a percent
// discount it is always there: one unit's price after the discount for a
// line priced above the base, else the line's amount after the discount.
double computeLine(data::Description& dec, data::Invoice& inv, const data::SetUp& set, const data::Customer& cus,
                   double unitWeight);

// Computes a credit-memo line's amount, cost, discount, taxes, labor,
// restocking fee and total from its quantity and price, at the memo's rates
// and customer discount (which comes before the line's own). Under the
// Canadian GST/PST system a labor line sets CRE:LABORRATE. Returns the
// discounted amount (the form's "Discount Total:"), 0 without a discount.
double computeCreditLine(data::Crscription& crs, data::Credit& cre, const data::SetUp& set, const data::Customer& cus);

// Fills a line from a stock item. The description is replaced only when the
// line changes to another item.
void fillFromStock(data::Description& dec, const data::Stock& sto, const data::SetUp& set, bool replaceDescription);

// The sums of an invoice's lines, added in item order.
struct LineSums {
    double labor = 0;
    double cost = 0;
    double retail = 0;
    double weight = 0;
    files::Int32 lines = 0;
    double tax = 0;
    double countyTax = 0;
    double cityTax = 0;
    double gst = 0;
    // Discount amounts of the lines that carry a discount of their own.
    double lineDiscounts = 0;
    // Discount amounts of all lines, whichever percentage gave them.
    double discountAmounts = 0;
    double nonTaxableRetail = 0;
    // The GST mark of the last line added (the highest item number).
    bool lastGstMark = false;

    void add(const data::Description& dec);
};

struct TotalsState {
    bool insert = false;
    // The finance-record state of the edit (GLO:TestData).
    int testData = 0;
    // The thread's current line is a labor line (Australian tax is then left alone).
    bool currentLineIsLabor = false;
};

// Puts the line sums into the invoice and recomputes its discount, taxes with
// the tax on shipping, total due (to 0.001), amount paid and amount owed (to
// 0.01). Returns the discount amount (the form's "Discount").
double invoiceTotals(data::Invoice& inv, const LineSums& sums, const data::SetUp& set, const TotalsState& state);

// The sums of a credit memo's lines.
struct CreditSums {
    double retail = 0;
    double restocking = 0;
    double cost = 0;
    double discount = 0;
    double tax = 0;
    double countyTax = 0;
    double cityTax = 0;
    double gst = 0;

    void add(const data::Crscription& crs);
};

// Puts the line sums into the credit memo and figures its discount, taxes
// and total credit (to 0.01) under the tax system; shipping and labor are
// the memo's own. Returns the discount amount (the form's "Discount").
double creditTotals(data::Credit& cre, const CreditSums& sums, const data::SetUp& set);

} // namespace rules
