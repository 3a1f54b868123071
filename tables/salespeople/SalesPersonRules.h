#pragma once

// The rules of the sales-person windows that need no window: the number a
// new sales person is given, what the form derives after every event and
// what its controls show.

#include "data/Context.h"
#include "platform/window/Controls.h"

#include <functional>
#include <optional>

namespace tables::salespeople {

// The commission bases a sales person's commission can be figured on.
const QStringList& commissionBases();

// The sales number of a sales person: the last name's first letter in upper
// case and the record number, four digits at least (more past 9999). A
// number another sales person holds already moves on to the next record
// number until one is free. Blank without a last name.
QString generatedSalesNo(data::Context& ctx, const data::Salesman& s);

// After every event, in this order: a blank sales number generated (one
// typed is never replaced), the commission figures cleared while no
// commission is figured, and the display name from the two names (both
// blank leave it). `numberFor` gives the number to generate.
void followChanges(data::Salesman& s, const std::function<QString(const data::Salesman&)>& numberFor);

// What the record and the company's tax system make of the form's controls.
window::ControlStates formStates(const data::Salesman& s, const data::SetUp& set);

// "Yes" for a sales person who figures commission, else blank.
QString commissionText(const data::Salesman& s);

} // namespace tables::salespeople
