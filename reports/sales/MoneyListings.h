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
// The tagged sales people's totals by period and commission, their
// invoices, paid invoices and items sold.
const std::vector<ListingDefinition>& salesPersonTotals();
// The invoices of each referer over a range, with taxes.
const std::vector<ListingDefinition>& refererTotals();

void registerMoneyListings(runtime::Runtime& rt);

} // namespace reports
