#include "shared/rules/CheckBookEntries.h"

#include "shared/rules/PaymentKinds.h"

namespace rules {

bool moneyIn(const data::ChckBook& entry)
{
    // The entry form marks only deposits; an opening balance is known by its kind.
    return entry.Deposit != 0 || entry.InitialBalance != 0 ||
           sameKind(entry.DisplayItem.qstr(), QStringLiteral("Initial Balance"));
}

double balanceChange(const data::ChckBook& entry)
{
    return moneyIn(entry) ? double(entry.Amount) : -double(entry.Amount);
}

} // namespace rules
