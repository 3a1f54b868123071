#pragma once

// The business-expense list and form without their windows.

#include "data/Context.h"
#include "platform/window/Controls.h"

#include <QString>
#include <QStringList>

namespace tables::expenses {

// The payment methods the form offers, as stored.
const QStringList& expenseMethods();

// The number entry a method shows, with its prompt; the others hidden. A
// method the table does not know changes nothing.
window::ControlStates expenseMethodStates(const QString& method);

// A new expense: dated today and paid in cash. A copy keeps the copied
// expense's category, description and amounts, never its payment's numbers.
void primeExpense(data::Account& acc, std::int32_t today, const data::Account* copyOf);

// Overdue: the red-line option on, a due date reached, nothing paid.
bool expenseOverdue(bool redLine, const data::Account& acc, std::int32_t today);

// A dead station's unsaved expense: it posted nothing, so it only goes.
bool cancelExpenseDraft(data::Context& ctx, std::int64_t id);

} // namespace tables::expenses
