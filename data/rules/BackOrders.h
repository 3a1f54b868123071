#pragma once

// Back orders turned into invoices: the customers with back-ordered lines are
// gathered in the scratch table, then each gets one new invoice of the lines
// whose items now have enough on hand. Each customer's invoice is one
// posting through the invoice save: its number, its lines (booked out of
// stock), its finance record, the customer's balance and the running totals,
// all or nothing; it is undone as any invoice is.

#include "data/Context.h"
#include "data/rules/RunningTotals.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rules {

struct BackOrderCollect : files::PostResult {
    std::size_t customers = 0;
};

// Puts one scratch row per customer with a back-ordered line, after taking
// out the customer rows an earlier run left (rows without a customer number
// belong to other users of the table and stay). One posting; reports a failure.
BackOrderCollect collectBackOrders(data::Context& ctx);

// The customer numbers of the scratch table, in their key order.
std::vector<std::string> backOrderCustomers(data::Context& ctx, files::Status* status = nullptr);

// Who sells a new invoice: the signed-on operator's sales number and name.
struct SalesPerson {
    std::string no;
    std::string name;
};
// The operator signed on under the frame's handle, with the name of that
// sales number; none for an unrestricted sign-on or nobody signed on.
SalesPerson signedOnSalesPerson(data::Context& ctx);

// The rates of a back-order invoice from its customer, else the company's.
void backOrderTaxRates(data::Invoice& inv, const data::Customer& cus, const data::SetUp& set);

struct BackOrderInvoice : files::PostResult {
    // The invoice made, 0 when nothing could be moved (or on a failure).
    files::Int32 invoiceNo = 0;
    std::size_t linesMoved = 0;
    std::size_t linesShort = 0;
    bool customerMissing = false;
};

// Makes the customer's invoice of the back-ordered lines that the stock on
// hand covers, under the company setup in ctx.SET; once committed, tags it and
// its customer when ctx.SER asks for invoices to be printed or mailed. A
// customer with nothing to move gets no invoice. A failure is reported and
// leaves the customer's lines, stock and books as they were.
BackOrderInvoice invoiceBackOrders(data::Context& ctx, const std::string& customerNo, const SalesPerson& sales,
                                   std::int32_t today);

} // namespace rules
