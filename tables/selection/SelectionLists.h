#pragma once

// The tag-and-print lists of stock, vendors, sales people, purchase orders and
// credit memos: the operator tags records and Print starts the report or
// process of the launch mode once the list has closed. Which mode starts what
// is the plain mode tables below, for the settings the list read as it opened.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/RowColours.h"
#include "shared/lists/SelectionList.h"

#include <vector>

namespace tables::selection {

inline constexpr const char* StockSelection = "Brw:GetInventoryPrintLableAllOnHand";
inline constexpr const char* VendorSelection = "Brw:GetVendorPrintLabelInventory";
inline constexpr const char* SalesSelection = "Brw:GetSalesPersonPrintSale";
inline constexpr const char* PurchaseOrderSelection = "Brw:GetPurchaseOrderPrintMulitple";
inline constexpr const char* CreditMemoSelection = "Brw:GetCreditMemoPrintMulitple";

// The settings the procedures are chosen by.
struct ModeSettings {
    bool barCodeLabels = false; // SER:FREE3OF9VALUE
    bool noPhoto = false;       // SER:DONOTPRINTPHOTO
    bool upsBarCode = false;    // SER:UPSCSValue
    bool reverseLogo = false;   // SER:ReverseLogo
    bool makePdf = false;       // SET:MakePDF
};

std::vector<lists::SelectionMode> stockModes(const ModeSettings& s);
std::vector<lists::SelectionMode> vendorModes(const ModeSettings& s);
std::vector<lists::SelectionMode> salesModes();
std::vector<lists::SelectionMode> purchaseOrderModes(const ModeSettings& s);
std::vector<lists::SelectionMode> creditMemoModes(const ModeSettings& s);

// Row colours: stock at or under its minimum in red; unpaid purchase orders
// in red, void ones in blue; void credit memos in grey.
window::RowColours stockRowColours(bool redLine, const data::Stock& sto);
window::RowColours purchaseOrderRowColours(bool redLine, const data::PurOrder& pur);
window::RowColours creditMemoRowColours(const data::Credit& cre);

// The credit memo list's name of a row's customer: the name, else the company.
QString creditMemoCustomerName(const data::Credit& cre);

void registerSelectionWindows(runtime::Runtime& rt);

} // namespace tables::selection
