/*
 * Hands the runtime to the registration function of each window group in the tables library, one
 * after another, so that their windows can afterwards be started by name. It holds no state and
 * makes no decision itself: the names and the functions behind them stay with each group.
 */
#include "tables/Procedures.h"

#include "tables/checkbook/CheckBookWindows.h"
#include "tables/credits/CreditWindows.h"
#include "tables/customers/CustomerWindows.h"
#include "tables/drawer/WriteToPort.h"
#include "tables/expenses/BusinessExpenseWindows.h"
#include "tables/invoices/InvoiceWindows.h"
#include "tables/invoices/LineForm.h"
#include "tables/purchasing/PurchaseOrderWindows.h"
#include "tables/recurring/RecurringWindow.h"
#include "tables/reference/CategoryWindows.h"
#include "tables/reference/ShippingReferer.h"
#include "tables/security/RightsEditor.h"
#include "tables/selection/SelectionLists.h"
#include "tables/setup/SetupWindows.h"
#include "tables/stock/InventoryList.h"
#include "tables/stocktools/StockToolWindows.h"
#include "tables/vendors/VendorWindows.h"

namespace tables {

void registerProcedures(runtime::Runtime& rt)
{
    // A new window group needs its header above and its call here; without the call its names stay
    // unknown to the runtime.
    registerReferenceWindows(rt);
    registerInvoiceWindows(rt);
    registerLineForm(rt);
    registerSecurityProcedures(rt);
    registerSetupWindows(rt);
    registerCustomerWindows(rt);
    registerRecurringWindows(rt);
    registerStockToolWindows(rt);
    registerCreditWindows(rt);
    registerStockWindows(rt);
    registerDrawerRoutine(rt);
    registerCategoryWindows(rt);
    registerExpenseWindows(rt);
    registerPurchaseOrderWindows(rt);
    registerVendorWindows(rt);
    registerCheckBookWindows(rt);
    selection::registerSelectionWindows(rt);
}

} // namespace tables
