#pragma once

namespace runtime {
class Runtime;
}

namespace reports {

// The customer directories, balances, aging, initial balances and back
// orders; the vendor and sales-person listings.
void registerPartyListings(runtime::Runtime& rt);

} // namespace reports
