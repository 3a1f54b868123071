/*
 * Decides which controls of the purchase-order form are open, from the order's own buffer, the
 * shipping setting and whether the order is being added. A void order gets just its memo state, an
 * unpaid one opens mostly by whether it has a vendor, and a paid one has its vendor and lines
 * closed.
 */
#include "tables/purchasing/PurchaseOrderFormRules.h"

namespace tables::purchasing {

window::ControlStates orderStates(const data::PurOrder& order, const data::SetRep& ser, bool insert)
{
    window::ControlStates s;
    s.push_back({"PURCHASEORDERMEMOSTRING", !order.Memos.empty() && !order.VoidPurchaseOrder});
    if (order.VoidPurchaseOrder)
        return s;
    const bool dropShip = ser.PRINTCUSTOMERSHIPPINGADDRESS != 0;
    if (order.AmountPaid == 0) {
        const bool vendor = !order.Vendor.empty();
        s.push_back({"ADDRESSBUTTON", dropShip && !order.CustomerNo.empty()});
        for (const char* needsVendor :
             {"CURRENCYRATE", "MEMOBUTTON", "INSERT", "SHIPPINGBUTTON", "PAYMENTBUTTON", "OK"})
            s.push_back({needsVendor, vendor});
        // The two kinds of discount exclude each other: an order with LINEITEMDISCOUNT set, or one
        // already stored, keeps VENDORDISCOUNT closed.
        s.push_back({"VENDORDISCOUNT", !order.LINEITEMDISCOUNT && insert});
        for (const char* open : {"CHANGE", "DELETE", "VENDORBUTTON", "ACCOUNTNO", "VENDOR", "CUSTOMERBUTTON"})
            s.push_back({open, true});
        return s;
    }
    // Paid: the vendor and the lines stay as they were paid for.
    for (const char* closed : {"INSERT", "CHANGE", "DELETE", "VENDORBUTTON", "ACCOUNTNO", "VENDOR", "VENDORDISCOUNT",
                               "CUSTOMERBUTTON", "CUSTOMERNO"})
        s.push_back({closed, false});
    s.push_back({"SHIPPINGBUTTON", true});
    return s;
}

} // namespace tables::purchasing
