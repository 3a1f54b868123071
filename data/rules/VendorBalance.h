#pragma once

// A vendor's balance as its finance records (VenFin) make it: the sum of
// their amounts due, read by the vendor's own key range.

#include "data/Context.h"
#include "platform/files/Types.h"

#include <string_view>

namespace rules {

struct VendorLedger {
    files::Status status = files::Status::Ok; // a failed read: the figures are not to be used
    double balance = 0;
    bool activity = false; // a record other than an opening balance of 0.00
    bool financePresent() const { return balance != 0 || activity; }
};

VendorLedger vendorLedger(data::Context& ctx, std::string_view vendor);

} // namespace rules
