#pragma once

// The rules of the vendor payment windows: which buttons a row of an order's
// or a vendor's payment list allows, and which payment details a kind shows.

#include "data/Context.h"
#include "platform/window/Controls.h"

#include <QString>
#include <QStringList>

namespace tables::purchasing {

// Whose payments a list or form takes: one purchase order's (the order in the
// thread's PurOrder buffer), or one vendor's, with or without an order.
enum class VendorPaymentOf { Order, Vendor };

struct VendorPaymentActions {
    bool add = false;
    bool change = false;
    bool remove = false;
    bool view = false;         // Change reads "View" and opens the payment read-only
    bool firstPayment = false; // Add and Delete hidden, Change reads "Add"
};
// A row's buttons (row null: the list is empty). An order's list goes by the
// order's balance (the sum of its rows' dues) and the finance state it was
// opened with (1: a new order, whose charge becomes its first payment); a
// vendor's by the order the row names (null: none or gone). A charge is never
// deleted here.
VendorPaymentActions vendorPaymentActions(VendorPaymentOf of, const data::VenFin* row, double orderBalance,
                                          int state, const data::PurOrder* order);

// The payment kinds the form offers; the vendor's include "On Account".
QStringList vendorPaymentKinds(VendorPaymentOf of);
// The check number's prompt: "Check #:" in the United States, else "Cheque#:".
QString checkPrompt(const data::SetUp& set);
// The details a kind shows, with their prompts. A kind the table does not
// know changes nothing, and a prompt stays until a kind sets it again
// ("Money Order" after "Wire Transfer" keeps "Wire Transfer #:").
window::ControlStates vendorKindStates(const QString& kind);

// The sum of the dues of the rows an order (by POrderNo_Key) or a vendor (by
// name) has; nullopt when they cannot be read.
std::optional<double> vendorPaymentBalance(data::Context& ctx, VendorPaymentOf of);

} // namespace tables::purchasing
