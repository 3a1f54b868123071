#pragma once

// The list of all purchase orders, and the rules of its rows and buttons.

#include "data/Context.h"
#include "platform/window/RowColours.h"

#include <QString>

class QWidget;

namespace tables::purchasing {

// Rights bits of the list's own actions; Add, Change and Delete are 1 to 3.
enum OrderRight {
    CopyRight = 4,
    PaymentRight = 5,
    PrintRight = 6,
    QueryRight = 7,
    MemoRight = 8,
    ReceivedRight = 9,
    TotalsRight = 10
};

inline constexpr const char* VoidOrderQuestion = "Do you wish to Void this Purchase Order?";
inline constexpr const char* ReceivedOwedText =
    "This Purchase Order has been received and still has an amount owed; it cannot be voided.";
inline constexpr const char* ListNoVendorEmailText =
    "This Purchase Order cannot be emailed without a Vendor Email Address.  Please add one to the Vendors Record.";
inline constexpr int OrderTabCount = 7;
enum OrderTab { NumberTab, DateTab, AccountTab, VendorTab, CustomerTab, SalesTab, InvoiceTab };

// The running-total category a tab shows.
int orderTabTotals(int tab);
// The tab's condition: the unpaid orders only while paid ones are hidden,
// and the orders the tab's key is about.
QString orderTabFilter(int tab, bool hidePaid);
// An order owed in red (with SET:REDLINEPURCHASEORDER), a void one in blue;
// black on cyan while highlighted.
window::RowColours orderRowColours(const data::PurOrder& order, bool redLine);

struct OrderButtons {
    bool copy = false, voiding = false, payment = false, track = false, memo = false, received = false,
         email = false, query = false, print = false;
};
// What the highlighted order (null: none) allows, before the rights.
OrderButtons orderButtons(const data::PurOrder* row, const QString& vendorEmail);

} // namespace tables::purchasing

namespace Brw {
// "Brw:PurchaseOrder".
QWidget* PurchaseOrder(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw
