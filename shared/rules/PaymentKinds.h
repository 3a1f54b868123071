#pragma once

#include <QString>
#include <QStringList>

namespace rules {

// The kinds a payment is made in, in the order the drop lists offer them.
const QStringList& paymentKinds();
// Kinds are compared without regard to case or surrounding blanks ("PayPal", "Paypal").
bool sameKind(const QString& a, const QString& b);

// Card and account numbers outside the form that edits them: all but the last four masked.
QString masked(const QString& value);

} // namespace rules
