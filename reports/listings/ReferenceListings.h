#pragma once

namespace runtime {
class Runtime;
}

// The listings of the reference tables: Prn:CategoryListing (categories with
// their sub-categories), Prn:ShippingMethodListing and Prn:RefererListing;
// each prints the whole table.
namespace reports {
void registerReferenceListings(runtime::Runtime& rt);
} // namespace reports
