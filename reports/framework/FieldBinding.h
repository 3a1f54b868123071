#pragma once

#include "data/Context.h"
#include "platform/report/Layout.h"

#include <QString>
#include <QVariant>

#include <cstdint>

// Report fields bound by their names through the dictionary: "SHI:SHIPPINGMETHOD"
// reads the SHI buffer of the context the data pass prints on.
namespace reports {

// A date as a report prints it: no date (0) is no value, so it prints blank
// under any picture, the blank form's "0" included.
QVariant dateValue(std::int32_t day);

// The field's value as a report shows it (text without trailing blanks, a
// number as a real, a date through dateValue()); empty when the prefix names no table. A known prefix
// with a field it does not have throws std::out_of_range: a misspelt name is
// a fault of the layout.
reportkit::ValueSource recordField(data::Context& w, const QString& name);

// Binds by recordField() on that context.
reportkit::FieldBinder dictionaryBinder(data::Context& w);

} // namespace reports
