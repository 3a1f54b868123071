/*
 * Holds the fixed list of payment kinds, a tolerant comparison for them and the masking of long
 * numbers.
 */
#include "shared/rules/PaymentKinds.h"

namespace rules {

const QStringList& paymentKinds()
{
    static const QStringList kinds = {
        "American Express", "Cash",       "Check",       "Cheque",     "Credit Card", "COD",  "Debit",        "Diners",
        "Discover",         "MasterCard", "Money Order", "On Account", "PayPal",      "Visa", "Wire Transfer"};
    return kinds;
}

bool sameKind(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString masked(const QString& value)
{
    const QString v = value.trimmed();
    // The size test also keeps the number of stars from going negative; 12345678 becomes ****5678.
    if (v.size() <= 4)
        return v;
    return QString(v.size() - 4, QChar('*')) + v.right(4);
}

} // namespace rules
