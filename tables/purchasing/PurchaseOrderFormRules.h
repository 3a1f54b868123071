#pragma once

// What the purchase-order form decides without its window: which controls
// are open after an event. A plain function over record buffers.

#include "data/Context.h"
#include "platform/window/Controls.h"

#include <QString>

namespace tables::purchasing {

inline const QString OrderDocument = QStringLiteral("Purchase Order");
inline const QString NoVendorEmailText = QStringLiteral(
    "This Purchase Order cannot be emailed without a Vendor Email Address.  Please add one to the Customers Record.");

// The controls' states after an event: a void order keeps only Cancel (the
// form closes the rest), a paid one its shipping, texts and memo; without a
// vendor nothing that needs one is open. `insert`: the order is being added.
window::ControlStates orderStates(const data::PurOrder& order, const data::SetRep& ser, bool insert);

} // namespace tables::purchasing
