#pragma once

// The pictures the windows show money and dates in: the one a global names,
// else the company's own, else a plain one.

#include "data/dictionary/Settings.h"

#include <QString>

namespace tables {

// A money picture: the global's when set, else the company's own form's (index
// as GLO:CurrencyName<i>), else a plain one.
QString moneyPicture(const data::SetUp& set, const QString& global, int index);
// The date picture likewise.
QString datePicture(const data::SetUp& set, const QString& global);
// A money picture that leaves a zero blank.
QString blankWhenZero(QString picture);

} // namespace tables
