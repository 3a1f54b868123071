#pragma once

// What an invoice takes from its customer whoever makes it: the names, the
// currency, the ship-to address and the payment terms.

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"

namespace rules {

void copyCustomerToInvoice(data::Invoice& inv, const data::Customer& cus);

} // namespace rules
