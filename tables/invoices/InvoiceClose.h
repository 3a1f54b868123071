#pragma once

// What the invoice form does as it closes after a save, besides what every
// document form does (tables/common/DocumentClose.h): the invoice number
// handed on, the customer and the invoice tagged, the globals it used reset.

#include "data/Context.h"
#include "data/Globals.h"
#include "platform/errors/ErrorManager.h"
#include "tables/common/DocumentClose.h"
#include "tables/invoices/InvoiceFormRules.h"

namespace tables {

// Carries the plan out for the invoice in ctx.INV and resets the form's
// globals. A cancelled new invoice is cleaned up by the form before this.
void closeInvoiceForm(data::Context& ctx, errors::ErrorManager& errors, const ClosePlan& plan);

} // namespace tables
