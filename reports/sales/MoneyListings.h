#pragma once

#include "reports/framework/ColumnListing.h"

#include <vector>

namespace runtime {
class Runtime;
}

namespace reports {

// The payment listings by card, bank and order id, the payment histories of
// invoices and purchase orders, and the finance histories of one customer or
// one vendor.
const std::vector<ListingDefinition>& paymentListings();
// The cheque consolidations, the reconciliation and the business-expense reports.
const std::vector<ListingDefinition>& bookListings();
// The daily, monthly and annual sales consolidations.
const std::vector<ListingDefinition>& consolidations();

void registerMoneyListings(runtime::Runtime& rt);

} // namespace reports
