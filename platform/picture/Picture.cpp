#include "platform/picture/Picture.h"

#include "platform/picture/Date.h"

#include <QHash>
#include <QLocale>
#include <QMutex>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace picture {

namespace {

constexpr int MaxNumberWidth = 255;
constexpr int MaxDecimals = 30;
constexpr int MaxStringWidth = 65535;

// |value| rounded to `decimals` places, as digit texts.
struct Decimal {
    bool negative = false;
    std::string whole = "0";
    std::string fraction;
};

// The power of ten of the value's first significant digit, after cutting it to 15.
// |value| to 15 significant digits, "d.dddddddddddddde+XX" as printf's "%.14e"
// writes it; to_chars gives the same digits without printf's locale and
// stream machinery, which cost more than the rest of a number's picture.
void fifteenDigits(double value, char (&buf)[64])
{
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, 14);
    *r.ptr = '\0';
}

int decimalExponent(double value)
{
    char buf[64];
    fifteenDigits(value, buf);
    return static_cast<int>(std::strtol(std::strchr(buf, 'e') + 1, nullptr, 10));
}

Decimal toDecimal(double value, int decimals)
{
    Decimal out;
    char buf[64];
    fifteenDigits(value, buf);
    const char* e = std::strchr(buf, 'e');
    std::string d;
    d += buf[0];
    d.append(buf + 2, static_cast<size_t>(e - (buf + 2)));
    int point = static_cast<int>(std::strtol(e + 1, nullptr, 10)) + 1;  // digits before the point
    if (point < 0) {
        d.insert(0, static_cast<size_t>(-point), '0');
        point = 0;
    }
    const int keep = point + decimals;
    if (keep < 0) {
        d.clear();
    } else if (keep < static_cast<int>(d.size())) {
        const bool up = d[static_cast<size_t>(keep)] >= '5';
        d.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d[static_cast<size_t>(i)] == '9')
                d[static_cast<size_t>(i--)] = '0';
            if (i < 0) {
                d.insert(0, 1, '1');
                ++point;
            } else {
                ++d[static_cast<size_t>(i)];
            }
        }
    }
    const size_t total = static_cast<size_t>(point + std::max(decimals, 0));
    if (d.size() < total)
        d.append(total - d.size(), '0');
    out.whole = d.substr(0, static_cast<size_t>(point));
    out.fraction = d.substr(static_cast<size_t>(point), static_cast<size_t>(std::max(decimals, 0)));
    const size_t first = out.whole.find_first_not_of('0');
    out.whole = first == std::string::npos ? "0" : out.whole.substr(first);
    const bool zero = out.whole == "0" && out.fraction.find_first_not_of('0') == std::string::npos;
    out.negative = value < 0 && !zero;
    return out;
}

QString blanks(int n) { return QString(n, u' '); }
QString hashes(int n) { return QString(std::max(n, 1), u'#'); }

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

const char* const MonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};

// Reads a whole decimal field; false on overflow or no digits.
bool readInt(QStringView digits, int& out)
{
    if (digits.isEmpty() || digits.size() > 9)
        return false;
    bool ok = false;
    out = digits.toInt(&ok);
    return ok;
}

// A text that is a plain number (blanks around, sign, digits, point), for the
// number-like pictures given a text value.
std::optional<double> strictNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    int i = 0;
    if (t[0] == u'-' || t[0] == u'+')
        ++i;
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i].isDigit() && t[i].unicode() < 128)
            digit = true;
        else if (t[i] == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    return t.toDouble();
}

// Field orders of the date forms; 'M' may also be a month name.
QString dateOrder(int form)
{
    if (form <= 4)
        return QStringLiteral("MDY");
    if (form <= 8)
        return QStringLiteral("DMY");
    if (form <= 12)
        return QStringLiteral("YMD");
    return form <= 14 ? QStringLiteral("MY") : QStringLiteral("YM");
}

// The order of day, month and year in a desktop date format ("dd.MM.yyyy", "M/d/yy").
QString localeOrder(const QString& format)
{
    QString order;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            const qsizetype end = format.indexOf(u'\'', i + 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == u'y' && !order.contains(u'Y'))
            order += u'Y';
        else if (c == u'M' && !order.contains(u'M'))
            order += u'M';
        else if (c == u'd' && run <= 2 && !order.contains(u'D'))
            order += u'D';
        i += run;
    }
    return order.size() == 3 ? order : QStringLiteral("MDY");
}

bool namePrefix(const QString& word, const QString& name)
{
    return word.compare(name, Qt::CaseInsensitive) == 0
        || (word.size() >= 3 && name.startsWith(word, Qt::CaseInsensitive));
}

// 1..12 for a month name (English, or the desktop's own with `local`), 0 otherwise.
int monthFromName(const QString& word, bool local)
{
    const QLocale sys = QLocale::system();
    for (int m = 1; m <= 12; ++m) {
        if (namePrefix(word, QString::fromLatin1(MonthNames[m - 1])))
            return m;
        if (local
            && (namePrefix(word, sys.monthName(m, QLocale::LongFormat))
                || namePrefix(word, sys.monthName(m, QLocale::ShortFormat))
                || namePrefix(word, sys.standaloneMonthName(m, QLocale::LongFormat))))
            return m;
    }
    return 0;
}

bool isDayName(const QString& word)
{
    const QLocale sys = QLocale::system();
    for (int d = 1; d <= 7; ++d)
        if (namePrefix(word, sys.dayName(d, QLocale::LongFormat)) || namePrefix(word, QLocale::c().dayName(d)))
            return true;
    return false;
}

struct Token {
    bool word = false;
    QString text;
};

// Splits into runs of digits and runs of letters; everything else separates.
// Digits of any script count, read as their value (the desktop may use its own).
std::vector<Token> tokens(const QString& text)
{
    std::vector<Token> out;
    for (qsizetype i = 0; i < text.size();) {
        const bool digit = text[i].isDigit();
        if (!digit && !text[i].isLetter()) {
            ++i;
            continue;
        }
        Token tok{!digit, {}};
        for (; i < text.size() && (digit ? text[i].isDigit() : text[i].isLetter()); ++i)
            tok.text += digit ? QChar(u'0' + text[i].digitValue()) : text[i];
        out.push_back(tok);
    }
    return out;
}

bool atEnd(QStringView s, qsizetype i) { return i >= s.size(); }

} // namespace

namespace {
// Whole parts without a call into the maths library, which a build for
// every x86-64 makes of trunc and nearbyint: exact below 2^52, which every
// use checks first. A run rounds each figure it sums.
double truncated(double x)
{
    return double(std::int64_t(x));
}

// Ties to even, as nearbyint in the default rounding.
double nearest(double x)
{
    constexpr double Unit = 4503599627370496.0; // 2^52: the sum's last bit is a unit
    return x >= 0 ? (x + Unit) - Unit : -((-x + Unit) - Unit);
}
} // namespace

double round(double value, int decimals)
{
    // Most figures a run sums are nothing at all.
    if (value == 0)
        return value;
    if (!std::isfinite(value))
        return value;
    // A whole number of at most 15 digits is its own decimal text: postings
    // round every amount, most of them whole or zero, and the text costs as
    // much as the rest of the sum.
    if (decimals >= 0 && std::fabs(value) < 1e15 && value == truncated(value))
        return value;
    decimals = std::clamp(decimals, -MaxDecimals, MaxDecimals);
    // A value that already has its decimals is the double nearest k / 10^d,
    // whose 15-digit text is k's digits: it rounds to itself. Most amounts
    // summed are such, and the text costs more than all the rest.
    static constexpr double Scale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    if (decimals >= 0 && decimals < int(std::size(Scale))) {
        const double scale = Scale[decimals];
        const double x = value * scale;
        if (std::fabs(x) < 1e15) {
            if (nearest(x) / scale == value)
                return value;
            // The 15-digit text lies within 5.2e-15 |x| of x: away from a
            // half by more than that, it rounds as x does, and k / 10^d
            // divided in binary is the double nearest it, as its text reads.
            const double whole = truncated(x), part = std::fabs(x - whole);
            if (std::fabs(part - 0.5) > std::fabs(x) * 1e-14) {
                const double k = part > 0.5 ? whole + (x < 0 ? -1 : 1) : whole;
                return k == 0 ? 0.0 : k / scale;
            }
        }
    }
    const Decimal d = toDecimal(value, decimals);
    std::string text = (d.negative ? "-" : "") + d.whole;
    if (!d.fraction.empty())
        text += "." + d.fraction;
    return std::strtod(text.c_str(), nullptr);
}

QString plainText(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("nan") : value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    if (value == 0)
        return QStringLiteral("0");
    // Enough decimals to carry all 15 significant digits.
    const Decimal d = toDecimal(value, std::max(0, 14 - decimalExponent(value)));
    std::string frac = d.fraction;
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    std::string text = (d.negative ? "-" : "") + d.whole;
    if (!frac.empty())
        text += "." + frac;
    return QString::fromLatin1(text.c_str());
}

double plainNumber(QStringView text)
{
    QString kept;
    bool seenDigit = false, seenPoint = false, negative = false;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            kept += c;
            seenDigit = true;
        } else if (c == u'.') {
            if (seenPoint)
                break;  // a second point ends the number
            kept += c;
            seenPoint = true;
        } else if (c == u'-' && !seenDigit && !seenPoint) {
            negative = true;
        }
    }
    bool ok = false;
    const double v = kept.toDouble(&ok);
    if (!ok)
        return 0;
    return negative ? -v : v;
}

std::optional<Picture> Picture::parse(QStringView source, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<Picture> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString text = source.trimmed().toString();
    if (!text.startsWith(u'@'))
        return fail(QStringLiteral("a picture begins with \"@\""));
    if (text.size() < 2)
        return fail(QStringLiteral("the picture has no kind"));

    Picture p;
    p.text_ = text;
    const QStringView s = QStringView(text);
    const QChar kind = text[1].toLower();
    qsizetype i = 2;

    auto readDigits = [&](int& out) {
        const qsizetype start = i;
        while (!atEnd(s, i) && s[i].isDigit() && s[i].unicode() < 128)
            ++i;
        return i > start && readInt(s.mid(start, i - start), out);
    };
    auto takeBlankFlag = [&] {
        if (!atEnd(s, i) && s[i].toLower() == u'b') {
            p.blank_ = true;
            ++i;
        }
    };
    auto readZeroFlag = [&] {
        if (i + 1 < s.size() && s[i] == u'0' && s[i + 1].isDigit()) {
            p.zeroFill_ = true;
            ++i;
        }
    };

    if (kind == u's') {
        p.kind_ = Kind::String;
        if (!atEnd(s, i) && s[i].isDigit() && !readDigits(p.width_))
            return fail(QStringLiteral("bad text width"));
        if (p.width_ > MaxStringWidth)
            return fail(QStringLiteral("text width too large"));
        takeBlankFlag();  // a blank text is blank already
    } else if (kind == u'n') {
        p.kind_ = Kind::Number;
        bool minusSeen = false, underscoreSeen = false;
        auto readCurrency = [&](QString& into) {
            const qsizetype end = s.indexOf(u'~', i + 1);
            if (end < 0)
                return false;
            into = s.mid(i + 1, end - i - 1).toString();
            i = end + 1;
            return true;
        };
        // Leading flags in any order: currency before, no separators, minus sign.
        while (!atEnd(s, i)) {
            if (s[i] == u'~' && p.before_.isEmpty()) {
                if (!readCurrency(p.before_))
                    return fail(QStringLiteral("unclosed currency text"));
            } else if (s[i] == u'_' && !underscoreSeen) {
                underscoreSeen = true;
                p.grouping_ = false;
                ++i;
            } else if (s[i] == u'-' && !minusSeen) {
                minusSeen = true;
                ++i;
            } else {
                break;
            }
        }
        readZeroFlag();
        if (!atEnd(s, i) && s[i].isDigit()) {
            if (!readDigits(p.width_) || p.width_ < 1 || p.width_ > MaxNumberWidth)
                return fail(QStringLiteral("bad number width"));
        } else if (p.zeroFill_) {
            return fail(QStringLiteral("bad number width"));
        }
        if (!atEnd(s, i) && (s[i] == u'.' || s[i] == u'`')) {
            if (s[i] == u'`') {
                p.point_ = u',';
                p.group_ = u'.';
            }
            ++i;
            if (!readDigits(p.decimals_) || p.decimals_ > MaxDecimals)
                return fail(QStringLiteral("bad number of decimals"));
        } else if (!atEnd(s, i) && s[i] == u'_') {
            p.grouping_ = false;
            ++i;
        }
        if (!atEnd(s, i) && s[i] == u'~' && p.before_.isEmpty()) {
            if (!readCurrency(p.after_))
                return fail(QStringLiteral("unclosed currency text"));
        }
        takeBlankFlag();
        // Zero fill and group separators do not mix ("00,001,234" helps nobody).
        if (p.zeroFill_)
            p.grouping_ = false;
        // The narrowest text a value can take is the point and its decimals.
        if (p.width_ > 0 && p.decimals_ > 0
            && p.decimals_ + 1 + p.before_.size() + p.after_.size() > p.width_)
            return fail(QStringLiteral("the decimals do not fit the width"));
    } else if (kind == u'd' || kind == u't') {
        const bool isDate = kind == u'd';
        p.kind_ = isDate ? Kind::Date : Kind::Time;
        readZeroFlag();
        if (!atEnd(s, i) && s[i] == u'0')  // "@d001": one zero flag at most
            return fail(QStringLiteral("bad form"));
        if (!readDigits(p.form_) || p.form_ < 1 || p.form_ > (isDate ? 18 : 8))
            return fail(isDate ? QStringLiteral("date form must be 1 to 18") : QStringLiteral("time form must be 1 to 8"));
        if (isDate && !atEnd(s, i)) {
            switch (s[i].unicode()) {
            case u'-': p.separator_ = u'-'; ++i; break;
            case u'.': p.separator_ = u'.'; ++i; break;
            case u'`': p.separator_ = u','; ++i; break;
            case u'_': p.separator_ = u' '; ++i; break;
            default: break;
            }
        }
        takeBlankFlag();
    } else if (kind == u'p') {
        p.kind_ = Kind::Pattern;
        qsizetype close = s.size() - 1;
        if (close > 2 && s[close].toLower() == u'b' && s[close - 1].toLower() == u'p') {
            p.blank_ = true;
            --close;
        }
        if (close <= 2 || s[close].toLower() != u'p')
            return fail(QStringLiteral("a pattern ends with \"p\""));
        p.pattern_ = s.mid(2, close - 2).toString();
        if (!p.pattern_.contains(u'#') && !p.pattern_.contains(u'<'))
            return fail(QStringLiteral("a pattern needs a digit place"));
        p.width_ = static_cast<int>(p.pattern_.size());
        i = s.size();
    } else {
        return fail(QStringLiteral("unknown picture kind"));
    }
    if (!atEnd(s, i))
        return fail(QStringLiteral("unexpected \"%1\"").arg(s.mid(i).toString()));
    return p;
}

std::optional<Picture> Picture::cached(QStringView text)
{
    static QMutex mutex;
    static QHash<QString, std::optional<Picture>> cache;
    const QString key = text.trimmed().toString();
    {
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    std::optional<Picture> parsed = parse(key);
    QMutexLocker lock(&mutex);
    // Pictures are a handful of fixed texts; a caller building endless new ones
    // must not make the cache grow without bound.
    if (cache.size() >= 1024)
        cache.clear();
    cache.insert(key, parsed);
    return parsed;
}

// ---- formatting

QString Picture::format(double value) const
{
    switch (kind_) {
    case Kind::Number: return formatNumber(value);
    case Kind::Date: return formatDate(value);
    case Kind::Time: return formatTime(value);
    case Kind::String: return format(plainText(value));
    case Kind::Pattern:
        if (!std::isfinite(value) || round(value, 0) < 0)
            return hashes(width_);  // a pattern has no place for a sign
        return formatPatternDigits(QString::fromLatin1(toDecimal(value, 0).whole.c_str()));
    }
    return plainText(value);
}

QString Picture::format(const QString& value) const
{
    switch (kind_) {
    case Kind::String:
        return width_ > 0 ? value.left(width_).leftJustified(width_, u' ') : value;
    case Kind::Pattern: {
        if (value.trimmed().isEmpty())
            return formatPatternDigits(QStringLiteral("0"));
        if (laidOut(value))
            return value;
        const QString content = patternContent(value);
        bool digits = !content.isEmpty();
        for (const QChar c : content)
            digits = digits && c.isDigit() && c.unicode() < 128;
        if (digits) {
            qsizetype first = 0;
            while (first + 1 < content.size() && content[first] == u'0')
                ++first;
            return formatPatternDigits(content.mid(first));
        }
        // Other text goes into the digit places from the left.
        QString out = pattern_;
        qsizetype next = 0;
        for (qsizetype k = 0; k < out.size(); ++k) {
            if (out[k] == u'#' || out[k] == u'<')
                out[k] = next < content.size() ? content[next++] : u' ';
        }
        return next < content.size() ? hashes(width_) : out;
    }
    case Kind::Number:
    case Kind::Date:
    case Kind::Time: {
        const auto v = strictNumber(value);
        return v ? format(*v) : value;
    }
    }
    return value;
}

QString Picture::formatNumber(double value) const
{
    if (const std::optional<QString> t = numberText(value))
        return *t;
    return hashes(width_);
}

std::optional<QString> Picture::numberText(double value) const
{
    if (!std::isfinite(value))
        return std::nullopt;
    const Decimal d = toDecimal(value, decimals_);
    const bool zero = d.whole == "0" && d.fraction.find_first_not_of('0') == std::string::npos;
    if (blank_ && zero)
        return blanks(width_);

    QString whole = QString::fromLatin1(d.whole.c_str());
    if (grouping_) {
        for (qsizetype k = whole.size() - 3; k > 0; k -= 3)
            whole.insert(k, group_);
    }
    const QString fraction = decimals_ > 0 ? point_ + QString::fromLatin1(d.fraction.c_str()) : QString();
    // A negative value always shows its minus sign, with or without the "-" of the
    // picture: hiding it would print a credit as a charge. The width must hold it.
    const QString sign = d.negative ? QStringLiteral("-") : QString();

    auto compose = [&](const QString& body) {
        QString number = body;
        if (zeroFill_ && width_ > 0) {
            const qsizetype room = width_ - before_.size() - after_.size() - sign.size();
            if (number.size() < room)
                number = QString(room - number.size(), u'0') + number;
        }
        return before_ + sign + number + after_;
    };
    QString out = compose(whole + fraction);
    if (width_ == 0)
        return out;
    if (out.size() > width_ && whole == u"0" && decimals_ > 0)
        out = compose(fraction);  // ".12345" in "@n6.5": drop the zero before the point
    if (out.size() > width_)
        return std::nullopt;
    return out.rightJustified(width_, u' ');
}

bool Picture::shows(double value) const
{
    switch (kind_) {
    case Kind::Number:
        return numberText(value).has_value();
    case Kind::Pattern:
        return std::isfinite(value) && value >= 0
            && static_cast<qsizetype>(toDecimal(value, 0).whole.size())
                   <= pattern_.count(u'#') + pattern_.count(u'<');
    case Kind::Date:
        return value == 0 || isValidDate(static_cast<std::int32_t>(std::trunc(value)));
    case Kind::Time:
        return value == 0 || isValidTime(static_cast<std::int32_t>(std::trunc(value)));
    case Kind::String:
        return true;
    }
    return true;
}

bool Picture::holdsFractionOnly() const
{
    return kind_ == Kind::Number && width_ > 0 && decimals_ > 0
        && width_ - decimals_ - 1 - before_.size() - after_.size() <= 0;
}

bool Picture::mayHold(QChar c) const
{
    const bool digit = c.isDigit() && c.unicode() < 128;
    switch (kind_) {
    case Kind::Number:
        return digit || c == u' ' || c == u'-' || c == u'+' || c == u'(' || c == u')' || c == point_
            || (grouping_ && c == group_) || before_.contains(c) || after_.contains(c);
    case Kind::Pattern:
        return digit || c == u' ' || (c != u'#' && c != u'<' && pattern_.contains(c));
    case Kind::Date:
    case Kind::Time:
    case Kind::String:
        return true;
    }
    return true;
}

QString Picture::formatDate(double value) const
{
    // No date shows as blank with or without the "b": there is nothing to show,
    // and "00/00/00" would not read back as a date.
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? QString() : plainText(value);
    const double whole = std::trunc(value);
    if (whole < FirstDay || whole > LastDay)
        return plainText(value);
    const auto dayNumber = static_cast<std::int32_t>(whole);
    const Ymd d = ymd(dayNumber);
    const QChar sep = separator_;
    const QString mm = two(d.month), dd = two(d.day), yy = two(d.year % 100), yyyy = QString::number(d.year);
    // Without the "0" flag the leading zero of a month or day that opens the
    // picture is shown as a blank.
    auto lead = [this](const QString& field) {
        return !zeroFill_ && field.startsWith(u'0') ? u' ' + field.mid(1) : field;
    };
    const QString mon = QString::fromLatin1(MonthNames[d.month - 1]).left(3);
    switch (form_) {
    case 1: return lead(mm) + sep + dd + sep + yy;
    case 2: return lead(mm) + sep + dd + sep + yyyy;
    case 3: return mon + u' ' + lead(dd) + QStringLiteral(", ") + yyyy;
    case 4: return QString::fromLatin1(MonthNames[d.month - 1]) + u' ' + lead(dd) + QStringLiteral(", ") + yyyy;
    case 5: return lead(dd) + sep + mm + sep + yy;
    case 6: return lead(dd) + sep + mm + sep + yyyy;
    case 7: return lead(dd) + u' ' + mon + u' ' + yy;
    case 8: return lead(dd) + u' ' + mon + u' ' + yyyy;
    case 9: return yy + sep + mm + sep + dd;
    case 10: return yyyy + sep + mm + sep + dd;
    case 11: return yy + mm + dd;
    case 12: return yyyy + mm + dd;
    case 13: return lead(mm) + sep + yy;
    case 14: return lead(mm) + sep + yyyy;
    case 15: return yy + sep + mm;
    case 16: return yyyy + sep + mm;
    case 17: return QLocale::system().toString(toQDate(dayNumber), QLocale::ShortFormat);
    default: return QLocale::system().toString(toQDate(dayNumber), QLocale::LongFormat);
    }
}

QString Picture::formatTime(double value) const
{
    // No time shows as blank, as no date does.
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? QString() : plainText(value);
    const double whole = std::trunc(value);
    if (whole < FirstTime || whole > LastTime)
        return plainText(value);
    const auto t = static_cast<std::int32_t>(whole);
    if (form_ == 7 || form_ == 8)
        return QLocale::system().toString(toQTime(t), form_ == 7 ? QLocale::ShortFormat : QLocale::LongFormat);
    int h = hour(t);
    QString suffix;
    if (form_ == 3 || form_ == 6) {
        suffix = h < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        h = h % 12 == 0 ? 12 : h % 12;
    }
    QString hh = two(h);
    if (!zeroFill_ && hh.startsWith(u'0'))
        hh[0] = u' ';
    const QString mm = two(minute(t)), ss = two(second(t));
    switch (form_) {
    case 1: case 3: return hh + u':' + mm + suffix;
    case 2: return hh + mm;
    case 4: case 6: return hh + u':' + mm + u':' + ss + suffix;
    default: return hh + mm + ss;
    }
}

QString Picture::formatPatternDigits(const QString& digits) const
{
    if (blank_ && digits == u"0")
        return blanks(width_);
    const qsizetype places = pattern_.count(u'#') + pattern_.count(u'<');
    if (digits.size() > places)
        return hashes(width_);
    QString out = pattern_;
    qsizetype next = digits.size() - 1;
    for (qsizetype k = out.size() - 1; k >= 0; --k) {
        if (out[k] != u'#' && out[k] != u'<')
            continue;
        if (next >= 0)
            out[k] = digits[next--];
        else
            out[k] = out[k] == u'#' ? u'0' : u' ';
    }
    return out;
}

// ---- deformatting

std::optional<double> Picture::deformat(const QString& text) const
{
    switch (kind_) {
    case Kind::Number: return deformatNumber(text);
    case Kind::Date: return deformatDate(text);
    case Kind::Time: return deformatTime(text);
    case Kind::String: return plainNumber(text);
    case Kind::Pattern: {
        const QString content = patternContent(text).remove(u' ');  // blank '<' places inside
        if (content.isEmpty())
            return 0.0;
        for (const QChar c : content)
            if (!c.isDigit() || c.unicode() >= 128)
                return std::nullopt;
        return content.toDouble();
    }
    }
    return std::nullopt;
}

QString Picture::deformatText(const QString& text) const
{
    if (kind_ == Kind::String)
        return text;
    if (kind_ == Kind::Pattern)
        return patternContent(text);
    const auto v = deformat(text);
    return v ? plainText(*v) : QString();
}

// True when the text has the pattern's literal characters in their places.
bool Picture::laidOut(const QString& text) const
{
    if (text.size() != pattern_.size())
        return false;
    for (qsizetype k = 0; k < pattern_.size(); ++k)
        if (pattern_[k] != u'#' && pattern_[k] != u'<' && pattern_[k] != text[k])
            return false;
    return true;
}

// What a pattern's digit places hold: read by position when the text is laid out
// as the pattern, else the text without the pattern's literal characters.
QString Picture::patternContent(const QString& text) const
{
    QString out;
    if (laidOut(text)) {
        for (qsizetype k = 0; k < pattern_.size(); ++k)
            if (pattern_[k] == u'#' || pattern_[k] == u'<')
                out += text[k];
    } else {
        for (const QChar c : text)
            if (c == u'#' || c == u'<' || !pattern_.contains(c))
                out += c;
    }
    return out.trimmed();
}

std::optional<double> Picture::deformatNumber(const QString& text) const
{
    QString t = text;
    if (!before_.isEmpty())
        t.remove(before_);
    if (!after_.isEmpty())
        t.remove(after_);
    t.remove(u' ');
    if (t.isEmpty())
        return 0.0;
    bool negative = false;
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    if (t.startsWith(u'-') || t.endsWith(u'-')) {
        negative = !negative;
        t = t.startsWith(u'-') ? t.mid(1) : t.chopped(1);
    } else if (t.startsWith(u'+')) {
        t = t.mid(1);
    }
    t.remove(group_);
    if (point_ != u'.')
        t.replace(point_, u'.');
    bool digit = false, point = false;
    for (const QChar c : t) {
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    const double v = round(t.toDouble(), decimals_);
    return negative && v != 0 ? -v : v;
}

namespace {

// The day of a date read, a year of one or two digits taken into the window.
std::optional<double> dayOf(int y, int m, int d, int yearDigits)
{
    if (yearDigits <= 2)
        y = expandYear(y);
    const std::int32_t n = date(y, m, d);
    if (n == NoDate)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<double> Picture::deformatDate(const QString& text) const
{
    if (QStringView(text).trimmed().isEmpty())
        return 0.0;
    const bool local = form_ >= 17;
    // A date of plain ASCII digits and separators in one of the fixed forms,
    // as an imported file holds thousands of them, is read without the copies
    // the general reading below makes; any other text goes on to it.
    if (!local) {
        static const char Orders[5][4] = {"MDY", "DMY", "YMD", "MY", "YM"};
        const char* fixed = Orders[form_ <= 4 ? 0 : form_ <= 8 ? 1 : form_ <= 12 ? 2 : form_ <= 14 ? 3 : 4];
        const int fields = int(std::strlen(fixed));
        int values[3] = {0, 0, 0}, widths[3] = {0, 0, 0};
        int runs = 0;
        bool plain = true;
        for (qsizetype i = 0; i < text.size() && plain;) {
            const char16_t c = text[i].unicode();
            if (c >= 0x80 || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
                plain = false;
            } else if (c >= u'0' && c <= u'9') {
                if (runs == fields) {
                    plain = false; // more numbers than the form has fields
                    break;
                }
                for (; i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; ++i) {
                    if (widths[runs] < 9)
                        values[runs] = values[runs] * 10 + (text[i].unicode() - u'0');
                    ++widths[runs];
                }
                ++runs;
            } else {
                ++i;
            }
        }
        // One run of digits for several fields is cut into them below.
        if (plain && (runs == fields || (runs != 1 && runs < fields))) {
            if (runs != fields)
                return std::nullopt;
            int y = 0, m = 0, d = 1; // month and year forms mean the first of the month
            int yearDigits = 0;
            for (int k = 0; k < fields; ++k) {
                if (widths[k] > 9)
                    return std::nullopt;
                switch (fixed[k]) {
                case 'Y': y = values[k]; yearDigits = widths[k]; break;
                case 'M': m = values[k]; break;
                default: d = values[k]; break;
                }
            }
            return dayOf(y, m, d, yearDigits);
        }
    }
    const QLocale sys = QLocale::system();
    const QString localFormat = local ? sys.dateFormat(form_ == 17 ? QLocale::ShortFormat : QLocale::LongFormat)
                                      : QString();
    if (local) {
        // The desktop reads its own form best (its digits, its month names); a
        // two-digit year there would land in the 1900s, so it is windowed here.
        const QDate qd = sys.toDate(text.trimmed(), localFormat);
        if (qd.isValid()) {
            const bool shortYear = !localFormat.contains(QStringLiteral("yyyy")) && localFormat.contains(u'y');
            const std::int32_t n = date(shortYear ? expandYear(qd.year() % 100) : qd.year(), qd.month(), qd.day());
            if (n != NoDate)
                return n;
        }
    }
    QString order = local ? localeOrder(localFormat) : dateOrder(form_);
    int y = 0, m = 0, d = 0;
    int yearDigits = 0;
    QStringList numbers;
    for (const Token& tok : tokens(text)) {
        if (!tok.word) {
            numbers << tok.text;
            continue;
        }
        const int named = monthFromName(tok.text, local);
        if (named && m == 0 && order.contains(u'M'))
            m = named;
        else if (!(local && isDayName(tok.text)))
            return std::nullopt;
    }
    if (m)
        order.remove(u'M');
    if (numbers.size() == 1 && order.size() > 1) {
        // Digits typed without separators: every field two digits, the year two or four.
        const QString all = numbers.first();
        const qsizetype yearWidth = all.size() - 2 * (order.size() - 1);
        if (!order.contains(u'Y') || (yearWidth != 2 && yearWidth != 4))
            return std::nullopt;
        numbers.clear();
        qsizetype at = 0;
        for (const QChar f : order) {
            const qsizetype w = f == u'Y' ? yearWidth : 2;
            numbers << all.mid(at, w);
            at += w;
        }
    }
    if (numbers.size() != order.size())
        return std::nullopt;
    for (qsizetype k = 0; k < order.size(); ++k) {
        int v = 0;
        if (!readInt(numbers[k], v))
            return std::nullopt;
        switch (order[k].unicode()) {
        case u'Y': y = v; yearDigits = static_cast<int>(numbers[k].size()); break;
        case u'M': m = v; break;
        default: d = v; break;
        }
    }
    if (!order.contains(u'D'))
        d = 1;  // month and year forms mean the first of the month
    return dayOf(y, m, d, yearDigits);
}

std::optional<double> Picture::deformatTime(const QString& text) const
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    const QLocale sys = QLocale::system();
    if (form_ >= 7) {
        const QTime qt = sys.toTime(t, form_ == 7 ? QLocale::ShortFormat : QLocale::LongFormat);
        if (qt.isValid())
            return fromQTime(qt);
    }
    int half = 0;  // 1 AM, 2 PM
    QStringList numbers;
    for (const Token& tok : tokens(t)) {
        if (!tok.word) {
            numbers << tok.text;
            continue;
        }
        const QString w = tok.text;
        if (half == 0 && (w.compare(u"a", Qt::CaseInsensitive) == 0 || w.compare(u"am", Qt::CaseInsensitive) == 0
                          || w.compare(sys.amText(), Qt::CaseInsensitive) == 0))
            half = 1;
        else if (half == 0 && (w.compare(u"p", Qt::CaseInsensitive) == 0 || w.compare(u"pm", Qt::CaseInsensitive) == 0
                               || w.compare(sys.pmText(), Qt::CaseInsensitive) == 0))
            half = 2;
        else if (form_ < 7)  // the desktop's long form may name the time zone
            return std::nullopt;
    }
    if (numbers.size() == 1 && numbers.first().size() > 2) {
        // "930", "0930", "093015": hours, minutes and seconds without separators.
        QString all = numbers.first();
        if (all.size() == 3 || all.size() == 5)
            all.prepend(u'0');
        if (all.size() != 4 && all.size() != 6)
            return std::nullopt;
        numbers.clear();
        for (qsizetype k = 0; k < all.size(); k += 2)
            numbers << all.mid(k, 2);
    }
    if (numbers.isEmpty() || numbers.size() > 4)
        return std::nullopt;
    int parts[4] = {0, 0, 0, 0};
    for (qsizetype k = 0; k < numbers.size(); ++k)
        if (!readInt(numbers[k], parts[k]))
            return std::nullopt;
    if (numbers.size() == 4 && numbers[3].size() == 1)
        parts[3] *= 10;  // "…:15.5" is half a second
    int h = parts[0];
    if (half) {
        if (h < 1 || h > 12)
            return std::nullopt;
        h = h % 12 + (half == 2 ? 12 : 0);
    }
    const std::int32_t v = time(h, parts[1], parts[2], parts[3]);
    if (v == NoTime)
        return std::nullopt;
    return v;
}

// ---- convenience

QString format(QStringView picture, double value)
{
    const auto p = Picture::cached(picture);
    return p ? p->format(value) : plainText(value);
}

QString format(QStringView picture, const QString& value)
{
    const auto p = Picture::cached(picture);
    return p ? p->format(value) : value;
}

std::optional<double> deformat(QStringView picture, const QString& text)
{
    const auto p = Picture::cached(picture);
    return p ? p->deformat(text) : std::optional<double>(plainNumber(text));
}

QString deformatText(QStringView picture, const QString& text)
{
    const auto p = Picture::cached(picture);
    return p ? p->deformatText(text) : plainText(plainNumber(text));
}

std::optional<double> readPlain(QStringView text)
{
    return strictNumber(text.toString());
}

namespace {
// The picture an entry reads through: none for a text picture or none at all.
std::optional<Picture> entryPicture(QStringView picture)
{
    if (picture.trimmed().isEmpty())
        return std::nullopt;
    std::optional<Picture> p = Picture::cached(picture);
    if (p && p->kind() == Picture::Kind::String)
        return std::nullopt;
    return p;
}
} // namespace

EntryReading readEntry(QStringView picture, const QString& text)
{
    const std::optional<Picture> p = entryPicture(picture);
    if (!p) {
        const std::optional<double> v = readPlain(text);
        return {v, v ? EntryFault::None : EntryFault::Unreadable};
    }
    const std::optional<double> v = p->deformat(text);
    if (!v)
        return {v, EntryFault::Unreadable};
    if (p->shows(*v))
        return {v, EntryFault::None};
    if (p->holdsFractionOnly() && p->shows(*v / 100))
        return {v, EntryFault::Fraction};
    return {v, EntryFault::TooWide};
}

bool mayType(QStringView picture, QStringView text)
{
    const std::optional<Picture> p = entryPicture(picture);
    for (const QChar c : text) {
        const bool fits = p ? p->mayHold(c)
                            : (c.isDigit() && c.unicode() < 128) || c == u' ' || c == u'-' || c == u'+' || c == u'.';
        if (!fits)
            return false;
    }
    return true;
}

QString monthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromLatin1(MonthNames[month - 1]) : QString();
}

} // namespace picture
