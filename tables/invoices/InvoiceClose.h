#pragma once

// What the invoice form does as it closes after a save, besides what every
// document form does (tables/common/DocumentClose.h): the invoice number
// handed on, the customer and the invoice tagged, the globals it used reset.

#include "data/Context.h"
#include "data/Globals.h"
#include "platform/errors/ErrorManager.h"
#include "tables/common/DocumentClose.h"
#include "tables/invoices/InvoiceFormRules.h"

#include <QString>

#include <vector>

namespace tables {

inline const QString ReceiptDocument = QStringLiteral("Prn:InvoiceReceipt");
inline const QString InvoiceDocument = QStringLiteral("Prn:Invoice");
inline const QString ReversedInvoiceDocument = QStringLiteral("Prn:InvoiceReverse");
inline const QString EmailInvoiceWindow = QStringLiteral("WIN:EMAILINVOICE");

// Carries the plan out for the invoice in ctx.INV and resets the form's
// globals. A cancelled new invoice is cleaned up by the form before this.
void closeInvoiceForm(data::Context& ctx, errors::ErrorManager& errors, const ClosePlan& plan);

} // namespace tables
