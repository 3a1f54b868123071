/*
 * Holds the fixed lists of payment kinds and card brands, compares kinds without regard to case or
 * surrounding blanks, and masks the front of longer values.
 */
#include "data/rules/PaymentKinds.h"

#include <algorithm>

namespace rules {

const QStringList& paymentKinds()
{
    static const QStringList kinds = {
        "American Express", "Cash",       "Check",       "Cheque",     "Credit Card", "COD",  "Debit",        "Diners",
        "Discover",         "MasterCard", "Money Order", "On Account", "PayPal",      "Visa", "Wire Transfer"};
    return kinds;
}

namespace {

template <class Text>
bool same(QStringView a, Text b)
{
    // Case folds letter for letter: texts of other lengths differ.
    a = a.trimmed();
    b = b.trimmed();
    // The sizes are compared after trimming, so " visa " equals "Visa".
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool sameKind(QStringView a, QStringView b)
{
    return same(a, b);
}

bool sameKind(QStringView a, QLatin1StringView b)
{
    return same(a, b);
}

QString masked(const QString& value)
{
    const QString v = value.trimmed();
    if (v.size() <= 4)
        return v;
    // Stars replace all but the last four characters and keep the length: 1234567890 becomes
    // ******7890.
    return QString(v.size() - 4, QChar('*')) + v.right(4);
}

QString masked(const QString& value, int width)
{
    const QString m = masked(value);
    // The cut is made from the left, so the visible end survives: at width 6 the same value gives
    // **7890.
    return m.size() > width ? m.right(width) : m;
}

const QStringList& cardBrands()
{
    static const QStringList brands = {"American Express", "Diners", "Discover", "MasterCard", "Visa"};
    return brands;
}

bool isCardBrand(const QString& kind)
{
    return std::any_of(cardBrands().begin(), cardBrands().end(),
                       [&](const QString& brand) { return sameKind(kind, brand); });
}

} // namespace rules
