/*
 * Ties the procedure names of the customer and finance history windows to the functions that open
 * them, and registers the handling of dropped drafts for three record types.
 */
#include "tables/customers/CustomerWindows.h"

#include "data/DraftCancellers.h"
#include "platform/runtime/Runtime.h"
#include "tables/customers/CustomerEmail.h"
#include "tables/customers/CustomerForm.h"
#include "tables/customers/CustomerLists.h"
#include "tables/customers/CustomerSelection.h"
#include "tables/customers/FinanceHistory.h"
#include "tables/customers/InvoicePayments.h"
#include "tables/customers/PaymentForm.h"
#include "tables/purchasing/VendorPaymentForm.h"
#include "tables/purchasing/VendorPaymentLists.h"

namespace tables {

// The names are plain text keys, looked up at run time through calls such as hasProcedure. A
// misspelt one still compiles and shows up when a window is asked for, so keep the pattern of
// namespace, colon and function name.
void registerCustomerWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Brw:Customer", Brw::Customer);
    rt.registerProcedure("Brw:GetCustomer", Brw::GetCustomer);
    rt.registerProcedure("Upd:Customer", Upd::Customer);
    // Registered by record type, not by window: Customer, Finance and VenFin have one entry each,
    // however many of the forms here edit them.
    data::registerDroppedDrafts<data::Customer>();
    data::registerDroppedDrafts<data::Finance>();
    data::registerDroppedDrafts<data::VenFin>();
    rt.registerProcedure("Brw:CustomerFinanceHistory", Brw::CustomerFinanceHistory);
    rt.registerProcedure("Upd:CustomerFinanceHistory", Upd::CustomerFinanceHistory);
    rt.registerProcedure("Brw:InvoiceFinanceHistory", Brw::InvoiceFinanceHistory);
    rt.registerProcedure("Upd:InvoiceFinanceHistory", Upd::InvoiceFinanceHistory);
    rt.registerProcedure("Brw:PurchaseOrderFinanceHistory", Brw::PurchaseOrderFinanceHistory);
    rt.registerProcedure("Upd:PurchaseOrderFinanceHistory", Upd::PurchaseOrderFinanceHistory);
    rt.registerProcedure("Brw:VendorFinanceHistory", Brw::VendorFinanceHistory);
    rt.registerProcedure("Upd:VendorFinanceHistory", Upd::VendorFinanceHistory);
    rt.registerProcedure("Win:CustomerDirectEmail", Win::CustomerDirectEmail);
    rt.registerProcedure("Brw:GetCustomerPrintBillingLabelInventoryEnvelope",
                         Brw::GetCustomerPrintBillingLabelInventoryEnvelope);
}

} // namespace tables
