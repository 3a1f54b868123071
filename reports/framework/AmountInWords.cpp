/*
 * Spells an amount in upper-case English words, with the cents as a fraction of 100. The double
 * overload rounds and formats the amount and passes it on as text; the text overload splits it at
 * the point and spells the whole part in groups of three digits, taken from the right.
 * spellThreeDigits words one group and gets its single digits from spellDigit.
 */
#include "reports/framework/AmountInWords.h"

#include "platform/picture/Picture.h"

#include <array>
#include <cmath>

namespace reports {

namespace {

// Seven groups of three, which is as far as the scale words reach: group 7 is QUINTILLION.
constexpr int MaxWholeDigits = 21;
constexpr int MaxResult = 500;

int digitAt(const QString& s, int i)
{
    QChar c = s.at(i);
    return c.isDigit() ? c.digitValue() : -1;
}

} // namespace

QString spellDigit(int digit)
{
    // The leading blank lets words be joined directly, and the empty entry for 0 makes "020" come
    // out as TWENTY alone.
    static const std::array<const char*, 10> words = {"",      " ONE", " TWO",   " THREE", " FOUR",
                                                      " FIVE", " SIX", " SEVEN", " EIGHT", " NINE"};
    return digit >= 0 && digit <= 9 ? QString::fromLatin1(words[std::size_t(digit)]) : QString();
}

QString spellThreeDigits(int scale, const QString& group)
{
    static const std::array<const char*, 10> teens = {" TEN",     " ELEVEN",  " TWELVE",    " THIRTEEN", " FOURTEEN",
                                                      " FIFTEEN", " SIXTEEN", " SEVENTEEN", " EIGHTEEN", " NINETEEN"};
    static const std::array<const char*, 10> tens = {"",       "",       " TWENTY",  " THIRTY", " FORTY",
                                                     " FIFTY", " SIXTY", " SEVENTY", " EIGHTY", " NINETY"};
    static const std::array<const char*, 8> scales = {"",         "",          " THOUSAND",    " MILLION",
                                                      " BILLION", " TRILLION", " QUADRILLION", " QUINTILLION"};
    if (group.size() != 3)
        return {};
    const int first = digitAt(group, 0), middle = digitAt(group, 1), last = digitAt(group, 2);
    QString words;
    // After a middle 1 the last digit picks the teen: "013" gives THIRTEEN. A last character that
    // is no digit counts as 0 here.
    if (middle == 1)
        words = QString::fromLatin1(teens[std::size_t(last < 0 ? 0 : last)]);
    else if (middle >= 2)
        words = QString::fromLatin1(tens[std::size_t(middle)]) + spellDigit(last);
    else
        words = spellDigit(last);
    if (first > 0)
        words = spellDigit(first) + QStringLiteral(" HUNDRED") + words;
    // A group of zeros gets no scale word, so 1000000 is ONE MILLION without a THOUSAND. Scales
    // above 7 stay at the last word.
    if (!words.isEmpty() && scale >= 1)
        words += QString::fromLatin1(scales[std::size_t(std::min(scale, 7))]);
    // Left-aligned: the leading blank moves to the end, so groups join with one blank.
    return words.isEmpty() ? words : words.mid(1) + QLatin1Char(' ');
}

QString spellAmountInWords(const QString& decimalText, bool withDollars)
{
    QString text = decimalText.trimmed();
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // Leading zeros go before the length is checked, so they do not count towards the 21 digits;
    // one digit always stays.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    if (whole.size() > MaxWholeDigits)
        return QStringLiteral("Too Many Digits (%1) The limit is Decimal(23,2).").arg(whole.size());

    const QString padded = whole.rightJustified(MaxWholeDigits, QLatin1Char('0'));
    // For "1234" this is (4 + 2) / 3 = 2 groups: k = 1 reads "234", k = 2 reads "001", and each
    // group's words go in front of those so far.
    const int groups = int((whole.size() + 2) / 3);
    QString words;
    for (int k = 1; k <= groups; ++k)
        words = spellThreeDigits(k, padded.mid(MaxWholeDigits - 3 * k, 3)) + words;

    // Further decimals are cut, not rounded: "5" becomes "50" and "567" becomes "56".
    fraction = (fraction + QStringLiteral("00")).left(2);
    const int cents = fraction.toInt();
    QString result = words;
    // A whole part of zero has no words, so 0.56 gives "56/100" without "and".
    if (!words.trimmed().isEmpty())
        result += QStringLiteral("and ");
    result += cents == 0 ? QStringLiteral("NO") : QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
    result += QStringLiteral("/100");
    if (withDollars)
        result += QStringLiteral(" DOLLARS");
    return result.left(MaxResult);
}

QString spellAmountInWords(double amount, bool withDollars)
{
    // Cents as the amount prints: rounded the house way, then as plain decimal text.
    return spellAmountInWords(QString::number(std::fabs(picture::round(amount, 2)), 'f', 2), withDollars);
}

} // namespace reports
