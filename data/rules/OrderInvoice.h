#pragma once

// The customer's invoice a drop-shipment order makes when it is first saved.
// It is built in memory first (the order's lines priced from their items at
// the customer's price level, the customer's rates), so the operator can be
// warned of the credit limit before anything is written; then it is saved
// through the invoice save inside the order's own save: its number, its lines
// taken out of stock, its charge, the customer's balance and the running
// totals, all with the order or not at all. Once saved it is an invoice like
// any other, undone by the invoice's own inverse.

#include "data/Context.h"
#include "data/rules/RunningTotals.h"

#include <string>
#include <string_view>
#include <vector>

namespace rules {

inline constexpr const char* OrderInvoiceQuestion = "Do you wish to create an Invoice for the Customer?";
inline constexpr const char* OrderInvoiceCaption = "Excuse Me!...";
// The credit-limit question is CreditLimitCancelText (CustomerBalance.h).

struct OrderInvoice {
    data::Invoice inv;
    std::vector<data::Description> lines;
    // The order lines whose item is not in stock ("2: BOLT"): they get no invoice line.
    std::vector<std::string> missing;
    // The customer is over a positive credit limit once charged with the invoice.
    bool overLimit = false;
};

// The price of the customer's level: the retail price whose label is the
// customer's, the first one that matches; STO:Retail when none matches or the
// customer has no level.
double priceOfLevel(const data::Stock& sto, std::string_view level);

// The invoice the order in `order` makes for its customer, as it would be
// saved; reads the lines, their items and the customer, writes nothing.
// A read that fails is reported and its status returned.
files::Status draftOrderInvoice(data::Context& ctx, const data::PurOrder& order, OrderInvoice& out);

// Saves the drafted invoice in a savepoint of the caller's transaction and
// links the order to it (order.InvoiceNo). The thread's record buffers stay
// as they were. Reports nothing: the caller rolls back, then reports.
files::PostResult saveOrderInvoice(data::Context& ctx, const OrderInvoice& draft, data::PurOrder& order);

} // namespace rules
