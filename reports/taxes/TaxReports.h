#pragma once

namespace runtime {
class Runtime;
}

namespace reports {

// The sixteen tax consolidations: sales and taxes of the invoices of a
// period by the customer's country, state, county or company, or by date
// alone, each line a month or a day.
void registerTaxReports(runtime::Runtime& rt);

} // namespace reports
