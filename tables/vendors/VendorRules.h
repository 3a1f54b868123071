#pragma once

// The rules of the vendor windows that need no window: what the form derives
// after every event and what its controls show.

#include "data/Context.h"
#include "platform/window/Controls.h"

#include <functional>
#include <optional>
#include <string_view>

namespace tables::vendors {

// What the vendor form remembers from one event to the next.
struct FormState {
    QString symbolChoice; // the currency symbol choice of the last event
};

// After every event, in this order: the currency symbol of a named choice (an
// Other after one of them blanks it for typing), rate 1 for the company's own
// currency, the point of contact from the contact's names (both blank leave
// it), and the vendor named in GLO:VendorName and GLO:VendorAccountNo for the
// vendor's stock list.
void followChanges(data::Vendor& v, const data::SetUp& set, FormState& state);
// What the record and the company's tax system make of the form's controls.
window::ControlStates formStates(const data::Vendor& v, const data::SetUp& set);
// The sales person's name a vendor takes when its Sales Rep button picks
// one: the last name, ", " and the first name's initial.
QString salesRepName(const data::Salesman& sal);

// The number of vendors, kept in the running totals' record 20: TOT:TotalItems, nullopt when missing.
std::optional<std::int32_t> vendorCount(data::Context& ctx);

// Blanks the vendor on every stock item that names it (its account number and
// the rest stay), as one posting that reports its failure; true when done.
bool clearFromStock(data::Context& ctx, const QString& vendor);

// The names a list of one vendor's records gives its filters: Glo:VendorName
// is that vendor, whatever the global holds by the time the list reads again.
std::function<std::optional<files::Value>(std::string_view name)> ownVendorName(const QString& vendor);

// Attaches the stock item to the vendor (its name and account number), read
// again first: an item another vendor has is attached only when `confirm`
// agrees. True when the item was written (a refused write was reported).
bool attachToVendor(data::Context& ctx, const std::string& stockNo, const QString& vendor, const QString& account,
                    const std::function<bool()>& confirm);

} // namespace tables::vendors
