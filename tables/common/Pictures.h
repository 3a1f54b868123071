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
// What a document form shows its figures in, by the globals or the company's set-up.
struct FormPictures {
    QString date;
    QString money;   // GLO:CurrencyName
    QString tax;     // GLO:CurrencyName4, the tax amounts
    QString percent; // GLO:CurrencyName6
};
FormPictures formPictures(const data::SetUp& set);
// A money picture that leaves a zero blank.
QString blankWhenZero(QString picture);

} // namespace tables
