#pragma once

#include "data/Context.h"
#include "platform/report/Layout.h"

#include <QString>

// Report fields bound by their names through the dictionary: "SHI:SHIPPINGMETHOD"
// reads the SHI buffer of the context the data pass prints on.
namespace reports {

// The field's value as a report shows it (text without trailing blanks, a
// number as a real); empty when the prefix names no table. A known prefix
// with a field it does not have throws std::out_of_range: a misspelt name is
// a fault of the layout.
report::ValueSource recordField(data::Context& w, const QString& name);

// Binds by recordField() on that context.
report::FieldBinder dictionaryBinder(data::Context& w);

} // namespace reports
