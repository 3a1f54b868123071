#pragma once

// What one invoice adds to the tax reports: its sales, taxable or not, and
// its taxes less those of its credit memos. Nothing is recomputed from rates,
// and nothing is written.

#include "data/dictionary/Documents.h"
#include "platform/files/Connection.h"

namespace rules {

struct InvoiceTaxes {
    double taxableSales = 0;
    double nonTaxableSales = 0;
    // The invoice's taxes less those of its credit memos.
    double tax = 0, countyTax = 0, cityTax = 0, gst = 0;
    // A read of the lines or credit memos that failed: what was read before stands.
    files::Status status = files::Status::Ok;
};

// The company's routing of an invoice's charges (SET:TAXSHIPPING, SET:TAXABLE).
struct ChargeRouting {
    bool shippingTaxable = false;
    bool laborTaxable = false;
};

// A line counts at its amount less its discount, taxable when any of its
// four taxes is above zero; shipping and labor go where the company's flags
// say; every credit memo of the invoice but a void one lowers its taxes,
// whatever its date, never its sales.
InvoiceTaxes AddInvoiceTaxes(files::Connection& conn, const data::Invoice& inv, ChargeRouting routing);

} // namespace rules
