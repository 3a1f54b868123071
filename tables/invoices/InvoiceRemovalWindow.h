#pragma once

// The operator's side of deleting and voiding an invoice: the questions asked
// before the removal runs.

#include "data/Context.h"
#include "platform/errors/ErrorManager.h"

namespace tables::invoices {

inline constexpr const char* ReturnStockQuestion = "Do you wish to return the Invoice Items back to Inventory?";
inline constexpr const char* VoidQuestion = "Do you wish to Void this Invoice?";

// Asks whether the invoice is to be voided (No by default) and voids it on
// Yes, in the name of its own sales id; a failure is reported. True
// when the invoice was voided.
bool confirmAndVoid(data::Context& ctx, files::Int32 invoiceNo);

} // namespace tables::invoices
