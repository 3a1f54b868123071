#pragma once

#include <QString>
#include <QStringList>

namespace rules {

// The kinds a payment is made in, in the order the drop lists offer them.
const QStringList& paymentKinds();
// Kinds are compared without regard to case or surrounding blanks ("PayPal", "Paypal").
bool sameKind(QStringView a, QStringView b);
// A kind spelt in the code, compared without making a text of it.
bool sameKind(QStringView a, QLatin1StringView b);

// Card and account numbers outside the form that edits them: all but the last four masked.
QString masked(const QString& value);
// The same in a column of `width` characters: a longer number loses its
// leading asterisks, never its last four.
QString masked(const QString& value, int width);

// The five card brands the card listings take ("Credit Card" and "Debit" are no brand).
const QStringList& cardBrands();
bool isCardBrand(const QString& kind);

// The kind of the record the invoice form writes when it applies customer credit.
inline constexpr const char* CustomerCreditKind = "CREDIT";

} // namespace rules
