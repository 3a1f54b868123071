#pragma once

#include "data/dictionary/Books.h"

namespace rules {

// Money coming into the account: a deposit, or the opening balance the book
// starts from; every other entry (cheques, card payments, charges) goes out.
bool moneyIn(const data::ChckBook& entry);

// What the entry does to the account's balance: its amount, in or out.
double balanceChange(const data::ChckBook& entry);

} // namespace rules
