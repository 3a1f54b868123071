/*
 * Gives the expression language its rules for mixed values. A value is a 64-bit whole number, a
 * real or a text. Arithmetic and negation pass their operands through toNumber, which rests on
 * readNumber; compare calls readNumber itself, because it needs to know when a text is no number.
 * Capitals and wildcard matching work on code points: chars decodes UTF-8 and utf8 encodes it
 * again. The literal functions are a pair, one quoting a text and the other undoing it. Nothing
 * here keeps state between calls.
 */
#include "platform/expr/Values.h"

#include "platform/picture/Picture.h"

#include <QByteArray>
#include <QChar>

#include <charconv>
#include <climits>
#include <cmath>

namespace expr {

using files::Value;

// Checks the form by hand first, so that exponents, "inf" or a second sign are refused before
// from_chars sees the digits. The sign is taken off beforehand because from_chars does not accept
// a '+'.
std::optional<Value> readNumber(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    s = files::rtrim(s);
    if (s.empty())
        return Value(std::int64_t(0));
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    bool digit = false, point = false;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // A lone sign or a lone point has passed the loop but holds no number.
    if (!digit)
        return std::nullopt;
    const char* end = s.data() + s.size();
    // Whole digits beyond 64 bits fail here and are read as a real below: 9223372036854775808
    // becomes about 9.22e18.
    if (!point) {
        std::int64_t i = 0;
        if (auto r = std::from_chars(s.data(), end, i); r.ec == std::errc() && r.ptr == end)
            return Value(negative ? -i : i);
    }
    double d = 0;
    if (std::from_chars(s.data(), end, d).ec == std::errc::result_out_of_range)
        d = QByteArray(s.data(), qsizetype(s.size())).toDouble();  // infinity, or 0 for a tiny fraction
    return Value(negative ? -d : d);
}

// A text that is no number counts as 0 here, whereas compare falls back to comparing texts: 'abc'
// + 1 gives 1, but 'abc' is not equal to 0.
Value toNumber(const Value& v)
{
    if (const auto* s = std::get_if<std::string>(&v))
        return readNumber(*s).value_or(Value(std::int64_t(0)));
    return v;
}

std::string text(const Value& v)
{
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    return picture::plainText(std::get<double>(v)).toStdString();
}

// The text '0' is true, since it is not blank, although the number 0 is false; texts are not read
// as numbers here.
bool truthy(const Value& v)
{
    if (const auto* s = std::get_if<std::string>(&v))
        return !files::rtrim(*s).empty();
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i != 0;
    return std::get<double>(v) != 0;
}

namespace {
int compareNumbers(const Value& a, const Value& b)
{
    const auto* ia = std::get_if<std::int64_t>(&a);
    const auto* ib = std::get_if<std::int64_t>(&b);
    if (ia && ib)
        return *ia < *ib ? -1 : *ia > *ib;
    // long double carries every 64-bit whole number exactly, as SQLite compares them.
    const long double x = ia ? (long double)*ia : (long double)std::get<double>(a);
    const long double y = ib ? (long double)*ib : (long double)std::get<double>(b);
    return x < y ? -1 : x > y;
}

int compareTexts(std::string_view a, std::string_view b)
{
    // The size of the library's result means nothing, only its sign, so it is reduced to -1, 0 or
    // 1.
    const int c = files::rtrim(a).compare(files::rtrim(b));
    return c < 0 ? -1 : c > 0;
}
} // namespace

int compare(const Value& a, const Value& b)
{
    const auto* sa = std::get_if<std::string>(&a);
    const auto* sb = std::get_if<std::string>(&b);
    if (sa && sb)
        return compareTexts(*sa, *sb);
    if (!sa && !sb)
        return compareNumbers(a, b);
    const std::string& s = sa ? *sa : *sb;
    const Value& number = sa ? b : a;
    // The operands keep their order in both branches, or the sign would turn round. '12' against 9
    // compares 12 with 9 and gives 1; 'abc' against 5 compares 'abc' with '5' as texts.
    if (auto n = readNumber(s))
        return sa ? compareNumbers(*n, number) : compareNumbers(number, *n);
    const std::string t = text(number);
    return sa ? compareTexts(s, t) : compareTexts(t, s);
}

Value negate(const Value& v)
{
    const Value n = toNumber(v);
    // The smallest 64-bit number has no positive counterpart of its type, so its negation becomes
    // a real.
    if (const auto* i = std::get_if<std::int64_t>(&n))
        return *i == INT64_MIN ? Value(-double(*i)) : Value(-*i);
    return -std::get<double>(n);
}

Value arithmetic(char op, const Value& a, const Value& b)
{
    const Value x = toNumber(a), y = toNumber(b);
    const auto* ix = std::get_if<std::int64_t>(&x);
    const auto* iy = std::get_if<std::int64_t>(&y);
    // Division skips the whole-number path, so 7 / 2 gives 3.5. When one of the other operations
    // overflows, r is dropped and the result is computed again from reals, which may lose the last
    // digits.
    if (ix && iy && op != '/') {
        std::int64_t r = 0;
        const bool overflow = op == '+'   ? __builtin_add_overflow(*ix, *iy, &r)
                              : op == '-' ? __builtin_sub_overflow(*ix, *iy, &r)
                                          : __builtin_mul_overflow(*ix, *iy, &r);
        if (!overflow)
            return r;
    }
    const double dx = files::toReal(x), dy = files::toReal(y);
    switch (op) {
    case '+': return dx + dy;
    case '-': return dx - dy;
    case '*': return dx * dy;
    default: return dy == 0 ? 0.0 : dx / dy;
    }
}

// The lead byte gives the length and the first bits, and each following byte adds six: C3 A9 gives
// 3, then 3 * 64 + 0x29 = 0xE9. The length is checked before the following bytes are read, so a
// sequence cut off at the end is not read past it.
std::u32string chars(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + std::size_t(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto cont = static_cast<unsigned char>(s[i + std::size_t(k)]);
            ok = (cont & 0xC0) == 0x80;
            c = (c << 6) | (cont & 0x3F);
        }
        if (!ok) {
            out += char32_t(b);  // a stray byte counts as one character
            // Moves on by one byte only, so the bytes after a broken lead are decoded afresh.
            ++i;
            continue;
        }
        out += c;
        i += std::size_t(len);
    }
    return out;
}

std::string utf8(std::u32string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string upper(std::string_view s)
{
    std::u32string c = chars(s);
    for (char32_t& ch : c) {
        if (ch < 0x80) {
            if (ch >= 'a' && ch <= 'z')
                ch -= 'a' - 'A';
        } else if (char32_t u = QChar::toUpper(ch); u >= 0x80) {
            ch = u;
        }
    }
    return utf8(c);
}

bool wildcardMatch(std::string_view text, std::string_view pattern)
{
    const std::u32string s = chars(files::rtrim(text)), p = chars(files::rtrim(pattern));
    // Greedy with one point to come back to: the last '*' seen.
    std::size_t i = 0, j = 0, star = std::u32string::npos, mark = 0;
    while (i < s.size()) {
        if (j < p.size() && (p[j] == U'?' || p[j] == s[i])) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == U'*') {
            star = j++;
            mark = i;
        } else if (star != std::u32string::npos) {
            // On a mismatch the last star takes one more character and the pattern resumes just
            // after it. With "a*bd" on "abcbd", the first b fits but c is not d; the star then
            // grows to "bc" and "bd" matches.
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == U'*')
        ++j;
    return j == p.size();
}

// The first letter stands as itself, but its code is remembered, so an equal code right after it
// is dropped: Pfister gives P236. Characters other than A to Z are passed over without touching
// the remembered code.
std::string soundex(std::string_view s)
{
    // Codes of A..Z; 0 for vowels and the letters that are skipped.
    static const char codes[] = "01230120022455012623010202";
    std::string out;
    char last = 0;
    for (char ch : s) {
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - ('a' - 'A'));
        if (ch < 'A' || ch > 'Z')
            continue;
        const char code = codes[ch - 'A'];
        if (out.empty())
            out += ch;
        else if (code != '0' && code != last)
            out += code;
        // H and W do not separate two equal codes; vowels do.
        if (ch != 'H' && ch != 'W')
            last = code;
        if (out.size() == 4)
            break;
    }
    // Short codes are filled up with zeros (Lee gives L000); a text without letters stays empty.
    if (!out.empty())
        out.resize(4, '0');
    return out;
}

QString literal(const QString& text)
{
    QString q = text;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

std::optional<QString> literalValue(const QString& text)
{
    if (text.size() < 2 || text.front() != u'\'' || text.back() != u'\'')
        return std::nullopt;
    QString value;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        if (text[i] == u'\'') {
            // Inside, a quote stands only doubled; a single one would end the literal.
            if (i + 1 >= text.size() - 1 || text[i + 1] != u'\'')
                return std::nullopt;
            ++i;
        }
        value += text[i];
    }
    return value;
}

} // namespace expr
