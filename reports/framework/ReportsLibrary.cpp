/*
 * Ties the report library to the outside: it registers the report families with a runtime, and
 * starts and ends the library together with the data library below it. INIT and KILL both ask the
 * managers first and go on to ROUTINES only when the answer is true.
 */
#include "reports/framework/ReportsLibrary.h"

#include "data/Library.h"
#include "platform/world/World.h"
#include "reports/cheques/CompanyCheques.h"
#include "reports/credits/CreditMemoDocuments.h"
#include "reports/inventory/StockStatusListings.h"
#include "reports/invoices/InvoiceDocuments.h"
#include "reports/history/PurchaseHistories.h"
#include "reports/history/SalesHistories.h"
#include "reports/invoices/PickList.h"
#include "reports/labels/LabelReports.h"
#include "reports/listings/DocumentListings.h"
#include "reports/listings/PartyListings.h"
#include "reports/listings/ReferenceListings.h"
#include "reports/purchasing/PurchaseOrderDocuments.h"
#include "reports/sales/MoneyListings.h"
#include "reports/statements/StatementDocuments.h"
#include "reports/stock/PriceSheets.h"
#include "reports/taxes/TaxReports.h"

namespace reports {

Managers& managers()
{
    // The managers are a part of the current world, not a static of this library, so the result
    // follows whichever world is current.
    return platform::World::current().part<Managers>();
}

void registerProcedures(runtime::Runtime& rt)
{
    registerReferenceListings(rt);
    registerPartyListings(rt);
    registerDocumentListings(rt);
    registerInvoiceDocuments(rt);
    registerCreditMemoDocuments(rt);
    registerPurchaseOrderDocuments(rt);
    registerPickLists(rt);
    registerMoneyListings(rt);
    registerTaxReports(rt);
    registerStatementDocuments(rt);
    registerCompanyCheques(rt);
    registerSalesHistories(rt);
    registerPurchaseHistories(rt);
    registerLabelReports(rt);
    registerPriceSheets(rt);
    registerInventoryListings(rt);
}

} // namespace reports

namespace REPORTS {

void INIT(errors::ErrorManager* errorManager, settings::SettingsManager* settingsManager)
{
    // On false the data library is left alone, so a repeated call does not start it again.
    if (!reports::managers().init(errorManager, settingsManager))
        return;
    // The data library hands its error manager to every context's file managers.
    ROUTINES::INIT(errorManager, settingsManager);
}

void KILL()
{
    // The same guard as in INIT: the data library is ended only after a kill that the managers
    // accepted.
    if (!reports::managers().kill())
        return;
    ROUTINES::KILL();
}

} // namespace REPORTS
