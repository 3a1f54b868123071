/*
 * Converts, escapes, searches, cuts and joins text. Many of the methods treat a QString like a
 * fixed-length field filled with blanks: padded brings text to an exact length, and files::clip
 * takes the trailing blanks off again. Positions that callers pass or receive count from 1.
 * Replace, CReplace and ReplaceInline share replaceFrom and differ in how they limit the result,
 * while AsciiToSafe and SafeToAscii are a pair that must agree on its codes. Nothing is remembered
 * between calls.
 */
#include "util/routines/StringClass.h"

#include "platform/files/Types.h"
#include "platform/picture/Picture.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace util {

// Turns a file pattern into a regular expression for the whole text, whatever the case: "a?.txt"
// becomes "a.\.txt", where the escaped dot stands only for itself. Without the anchors, a match
// inside a longer name would count too.
QRegularExpression wildcardExpression(const QString& pattern)
{
    QString rx;
    for (QChar c : pattern) {
        if (c == u'*')
            rx += QStringLiteral(".*");
        else if (c == u'?')
            rx += u'.';
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx), QRegularExpression::CaseInsensitiveOption);
}

namespace {

constexpr int SafeSize = 65535;
constexpr int InlineSize = 4096;
constexpr int ConcatSize = 255;
constexpr int InitialsSize = 63;

QString padded(QString s, int size)
{
    if (s.size() > size)
        s.truncate(size);
    else if (s.size() < size)
        s += QString(size - s.size(), u' ');
    return s;
}

// Equal as the blank-padded texts compare: trailing blanks never count.
bool sameText(const QString& a, const QString& b, bool nocase)
{
    const QString ca = files::clip(a), cb = files::clip(b);
    if (ca == cb)
        return true;
    return nocase && ca.toUpper() == cb.toUpper();
}

// The characters at 0-based position p, as many as find holds, compared with find.
bool matchesAt(const QString& text, qsizetype p, const QString& find, bool nocase)
{
    // Blanks stand in for characters past the end, so find "a " matches an "a" that ends the text.
    return sameText(text.mid(p, find.size()) + QString(std::max<qsizetype>(0, p + find.size() - text.size()), u' '),
                    find, nocase);
}

void replaceFrom(QString& target, qsizetype from, const QString& find, const QString& replaceWith, bool nocase)
{
    if (find.isEmpty())
        return;
    // The scan runs from the end to the start, so positions still to come are not shifted by a
    // replacement. A replacement can complete a new match to its left: in "aab", replacing "ab"
    // with "b" at position 1 gives "ab", which matches at position 0 and leaves "b".
    for (qsizetype p = from - 1; p >= 0; --p) {
        if (matchesAt(target, p, find, nocase))
            target = target.left(p) + replaceWith + target.mid(p + find.size());
    }
}

qsizetype firstOf(const QString& text, const QString& marker, bool nocase)
{
    if (marker.isEmpty())
        return -1;
    return text.indexOf(marker, 0, nocase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

}  // namespace

qint32 vsStringClass::HexToLong(const QString& hex)
{
    // The list leaves out 0: indexOf gives -1 for it, and the added 1 makes that 0, so "1F" is 1 *
    // 16 + 15 = 31. A character that is no hex digit counts as 0 too. Unsigned arithmetic lets
    // long input wrap, and "FFFFFFFF" comes back as -1.
    static const QString digits = QStringLiteral("123456789ABCDEF");
    const QString t = files::clip(hex.toUpper());
    quint32 value = 0;
    for (QChar c : t)
        value = value * 16u + quint32(digits.indexOf(c) + 1);
    return qint32(value);
}

QString vsStringClass::LongToHex(qint32 value)
{
    return QString::number(quint32(value), 16).toUpper();
}

QString vsStringClass::AsciiToSafe(const QString& text)
{
    QString out;
    for (char32_t u : files::clip(text.left(SafeSize)).toUcs4()) {
        switch (u) {
        case U'&': out += QStringLiteral("&amp;"); continue;
        case U'>': out += QStringLiteral("&gt;"); continue;
        case U'<': out += QStringLiteral("&lt;"); continue;
        case U'\'': out += QStringLiteral("&apos;"); continue;
        case U'"': out += QStringLiteral("&quote;"); continue;
        default: break;
        }
        const QString c = QString::fromUcs4(&u, 1);
        // Blanks, control characters, the percent sign and everything above "~" are written as
        // UTF-8 bytes: a blank is "%20", "é" is "%C3%A9".
        if (u < U'!' || u == U'%' || u > U'~') {
            for (unsigned char b : c.toUtf8())
                out += u'%' + QStringLiteral("%1").arg(b, 2, 16, QChar(u'0')).toUpper();
        } else {
            out += c;
        }
    }
    return files::clip(out.left(SafeSize));
}

QString vsStringClass::SafeToAscii(const QString& text)
{
    // The spellings must match those in AsciiToSafe, or text does not come back as it was.
    static const std::pair<const char16_t*, char16_t> entities[] = {
        {u"&amp;", u'&'}, {u"&gt;", u'>'}, {u"&lt;", u'<'}, {u"&apos;", u'\''}, {u"&quote;", u'"'}};
    const QString t = files::clip(text.left(SafeSize));
    QString out;
    QByteArray bytes;  // percent-coded bytes waiting to be read as UTF-8
    auto flush = [&] {
        out += QString::fromUtf8(bytes);
        bytes.clear();
    };
    for (qsizetype i = 0; i < t.size();) {
        if (t[i] == u'%' && i + 2 < t.size() && isHexDigit(t[i + 1]) && isHexDigit(t[i + 2])) {
            // Bytes are collected until something else follows, because one character can take
            // several: "%C3%A9" is read as a single "é" by flush.
            bytes += char(HexToLong(t.mid(i + 1, 2)));
            i += 3;
            continue;
        }
        flush();
        bool entity = false;
        if (t[i] == u'&') {
            for (const auto& [name, c] : entities) {
                const QString n = QString::fromUtf16(name);
                if (t.mid(i, n.size()) == n) {
                    out += QChar(c);
                    // Moving past the entity keeps its result from being decoded again: "&amp;gt;"
                    // gives "&gt;", not ">".
                    i += n.size();
                    entity = true;
                    break;
                }
            }
        }
        if (!entity)
            out += t[i++];
    }
    flush();
    return files::clip(out.left(SafeSize));
}

QString vsStringClass::AsciiToReadable(const QString& text, bool escapeHigh)
{
    QString out;
    for (char32_t u : files::clip(text).toUcs4()) {
        if (u < U' ' || u == U'"' || (escapeHigh && u > U'~'))
            out += u'<' + QString::number(quint32(u)) + u'>';
        else
            out += QString::fromUcs4(&u, 1);
    }
    return files::clip(out.left(SafeSize));
}

QString vsStringClass::ReadableToAscii(const QString& text)
{
    const QString t = files::clip(text.left(SafeSize));
    if (!t.contains(u'<'))
        return t;
    QString out;
    for (qsizetype i = 0; i < t.size();) {
        if (t[i] == u'<') {
            // '<d>' and '<dd>' with a code above 0; a code at the very end counts too.
            for (int digits = 1; digits <= 2; ++digits) {
                // For "<13>", the try with one digit meets "3" instead of ">", the try with two
                // finds it, and i moves on by 4. Code 0, longer codes and unclosed ones stay as
                // text.
                if (i + digits + 1 < t.size() && t[i + digits + 1] == u'>') {
                    const QString code = t.mid(i + 1, digits);
                    bool ok = std::all_of(code.begin(), code.end(), [](QChar c) { return c.isDigit(); });
                    const int value = ok ? code.toInt() : 0;
                    if (value > 0) {
                        out += QChar(value);
                        i += digits + 2;
                        goto next;
                    }
                }
            }
        }
        out += t[i++];
    next:;
    }
    return files::clip(out);
}

void vsStringClass::Replace(QString& target, const QString& find, const QString& replaceWith, bool nocase)
{
    // The target keeps its length, like a fixed field: "a-b" with "-" replaced by "--" grows to
    // "a--b" and is cut to "a--", while a shorter result is filled with blanks.
    const qsizetype size = target.size();
    replaceFrom(target, size, find, replaceWith, nocase);
    target = padded(target, int(size));
}

void vsStringClass::ReplaceCaseless(QString& target, const QString& find, const QString& replaceWith)
{
    Replace(target, find, replaceWith, true);
}

void vsStringClass::CReplace(QString& target, int declaredSize, const QString& find, const QString& replaceWith,
                             bool nocase)
{
    replaceFrom(target, target.size(), find, replaceWith, nocase);
    // At most declaredSize - 1 characters remain: 4 for a size of 5, none for 1 or less. Unlike
    // Replace, this does not pad.
    if (target.size() > declaredSize - 1)
        target.truncate(std::max(0, declaredSize - 1));
}

QString vsStringClass::ReplaceInline(const QString& text, const QString& find, const QString& replaceWith, bool nocase)
{
    QString buffer = padded(text, InlineSize);
    Replace(buffer, find, replaceWith, nocase);
    return files::clip(buffer);
}

int vsStringClass::FindLast(const QString& text, const QString& find)
{
    if (find.isEmpty())
        return 0;
    for (qsizetype p = files::clip(text).size() - 1; p >= 0; --p) {
        if (text.mid(p, find.size()) == find)
            return int(p + 1);
    }
    return 0;
}

QString vsStringClass::SubEnd(const QString& text, int start)
{
    return files::clip(text.mid(std::max(0, start - 1)));
}

bool vsStringClass::StartsWith(const QString& text, const QString& part, bool nocase)
{
    // An empty part matches here but not in EndsWith. Trailing blanks in part count here, while
    // EndsWith clips both texts first.
    if (part.isEmpty())
        return true;
    const QString head = text.left(part.size());
    return head == part || (nocase && head.toUpper() == part.toUpper());
}

bool vsStringClass::EndsWith(const QString& text, const QString& part, bool nocase)
{
    const QString t = files::clip(text), p = files::clip(part);
    if (p.isEmpty() || p.size() > t.size())
        return false;
    const QString tail = t.right(p.size());
    return tail == p || (nocase && tail.toUpper() == p.toUpper());
}

QString vsStringClass::StripStart(const QString& text, const QString& prefix, bool nocase)
{
    return StartsWith(text, prefix, nocase) ? text.mid(prefix.size()) : text;
}

QString vsStringClass::Truncate(const QString& text, const QString& marker, bool nocase)
{
    // For "a=b=c" and the marker "=", Truncate gives "a", TruncateLeft "b=c" and TruncateRight
    // "a=b". Without a match, each of the three returns the text unchanged.
    const qsizetype at = firstOf(text, marker, nocase);
    return at < 0 ? text : text.left(at);
}

QString vsStringClass::TruncateLeft(const QString& text, const QString& marker, bool nocase)
{
    const qsizetype at = firstOf(text, marker, nocase);
    return at < 0 ? text : StripStart(text.mid(at), marker, nocase);
}

QString vsStringClass::TruncateRight(const QString& text, const QString& marker, bool nocase)
{
    if (marker.isEmpty())
        return text;
    for (qsizetype p = text.size() - 1; p >= 0; --p) {
        const QString part = text.mid(p, marker.size());
        if (part == marker || (nocase && part.toUpper() == marker.toUpper()))
            return text.left(p);
    }
    return text;
}

void vsStringClass::StripQuotes(QString& text)
{
    // The caller's length is kept: six characters with quotes become four and two blanks. A lone
    // quote is left alone, as one character cannot be a pair.
    const QString c = files::clip(text);
    if (c == QStringLiteral("\"\""))
        text = padded(QString(), int(text.size()));
    else if (c.size() >= 2 && c.front() == u'"' && c.back() == u'"')
        text = padded(c.mid(1, c.size() - 2), int(text.size()));
}

void vsStringClass::WrapQuotes(QString& text)
{
    // Taking old quotes off first keeps a second call from doubling them. Blank text becomes a
    // pair of quotes; text without a blank, slash, backslash or bar ends up without that outer
    // pair.
    StripQuotes(text);
    const QString c = files::clip(text);
    const QString body = c.trimmed();
    if (body.isEmpty()) {
        text = QStringLiteral("\"\"");
        return;
    }
    const bool blankInside = c.left(c.size() - 1).contains(u' ');
    if (blankInside || c.contains(u'/') || c.contains(u'\\') || c.contains(u'|'))
        text = u'"' + body + u'"';
}

QString vsStringClass::CheckQuotes(const QString& text)
{
    QString copy = text;
    WrapQuotes(copy);
    return files::clip(copy);
}

QString vsStringClass::Quote(const QString& text)
{
    QString work;
    for (QChar c : text) {
        work += c;
        // These three characters are written twice: "it's" comes out as 'it''s'.
        if (c == u'<' || c == u'\'' || c == u'{')
            work += c;
    }
    // Never cut at the length as passed: a doubling must not push characters off.
    return u'\'' + files::clip(work) + u'\'';
}

QString vsStringClass::TrailingSlash(const QString& path)
{
    const QString p = files::clip(path);
    // Only the dot of an ending "/." goes: "a/." gives "a/". A blank path gives "/".
    if (p.endsWith(QStringLiteral("/.")))
        return p.left(p.size() - 1);
    if (p.endsWith(u'/'))
        return p;
    return p + u'/';
}

QString vsStringClass::NoTrailingSlash(const QString& path)
{
    const QString p = files::clip(path);
    // Here the slash goes with the dot: "a/." gives "a", and "/" alone gives an empty string.
    if (p.endsWith(QStringLiteral("/.")))
        return p.left(p.size() - 2);
    if (p.endsWith(u'/'))
        return p.left(p.size() - 1);
    return p;
}

void vsStringClass::Split(const QString& text, int firstSize, int restSize, QString& first, QString& rest)
{
    first = padded(text, firstSize);
    rest = QString(restSize, u' ');
    if (files::clip(first) == files::clip(text))
        return;
    // This hard cut at firstSize stands when no break is found below. From here on text is longer
    // than firstSize, so text[p - 1] is in range.
    rest = padded(text.mid(firstSize), restSize);
    for (int p = firstSize; p >= 1; --p) {
        const QChar c = text[p - 1];
        if (c == u' ' || c == u'-' || c == u',') {
            // The break character stays with the first part: "red-green" at size 6 gives "red-"
            // padded to 6, and "green".
            first = padded(text.left(p), firstSize);
            QString after = text.mid(p);
            while (after.startsWith(u' '))
                after.remove(0, 1);
            rest = padded(after, restSize);
            return;
        }
    }
}

void vsStringClass::TextToQueue(const QString& list, QStringList& queue, const QString& defaultRow)
{
    QString rest = files::clip(list);
    const qsizetype before = queue.size();
    // "a||b" adds "a", an empty row and "b"; "a|" adds only "a", since nothing is left after the
    // bar.
    while (!rest.trimmed().isEmpty()) {
        const qsizetype bar = rest.indexOf(u'|');
        if (bar < 0) {
            queue << rest;
            break;
        }
        queue << rest.left(bar);
        rest = files::clip(rest.mid(bar + 1));
    }
    if (!defaultRow.trimmed().isEmpty() && queue.size() == before && before == 0)
        queue << defaultRow;
}

QString vsStringClass::Concatenate(const QString& first, const QString& second, const QString& separator,
                                   qint32 firstFlags, qint32 secondFlags)
{
    // The flags as they are read here: the low two bits align (0 left, 1 centre, 2 right, 3 as it
    // stands), 0x20 formats a whole number, 0x40 one with two decimals, 0x08 picks the blank-zero
    // form of either, and 0x10 makes an empty part empty the whole result.
    auto formatted = [](const QString& part, qint32 flags) {
        QString s = part;
        const bool blankZero = flags & 0x08;
        if (flags & 0x20)
            s = picture::format(blankZero ? u"@n12b" : u"@n12", picture::plainNumber(s));
        if (flags & 0x40)
            s = picture::format(blankZero ? u"@n12.2-b" : u"@n12.2-", picture::plainNumber(s));
        return s;
    };
    auto aligned = [](const QString& s, qsizetype length, qint32 flags, bool isSecond) {
        const QString c = files::clip(s);
        const QString body = c.trimmed();
        switch (flags & 3) {
        case 0: {
            QString left = c;
            while (left.startsWith(u' '))
                left.remove(0, 1);
            return isSecond ? left.left(length) : left;
        }
        case 1:
            if (body.size() < length) {
                const qsizetype before = (length - body.size()) / 2;
                return QString(before, u' ') + body;
            }
            return s;
        case 2:
            if (body.size() < length)
                return QString(length - body.size(), u' ') + body;
            return s;
        default:
            return s;
        }
    };
    QString a = formatted(first, firstFlags);
    if ((firstFlags & 0x10) && a.trimmed().isEmpty())
        return {};
    QString b = formatted(second, secondFlags);
    if ((secondFlags & 0x10) && b.trimmed().isEmpty())
        return {};
    a = aligned(a, first.size(), firstFlags, false);
    b = aligned(b, second.size(), secondFlags, true);
    QString result;
    const QString sep = files::clip(separator);
    // "Smith", "John" and "," give "Smith, John". An empty part brings no separator, and a
    // separator that begins with a carriage return gets no blank after it.
    if (a.trimmed().isEmpty())
        result = b;
    else if (b.trimmed().isEmpty())
        result = a;
    else if (!sep.isEmpty() && files::clip(a).endsWith(sep))
        // A first part that already ends with the separator does not get it twice.
        result = files::clip(a) + u' ' + b;
    else if (separator.startsWith(QChar(13)))
        result = files::clip(a) + separator + b;
    else
        result = files::clip(a) + separator + u' ' + b;
    return result.left(ConcatSize);
}

QString vsStringClass::OnlyFirstChars(const QString& text)
{
    const QString t = text.left(InitialsSize + 1);
    QString out;
    bool wordStart = true;
    for (QChar c : t) {
        // A new word starts after "(" or ",", not after a blank, and its first letter with two
        // cases is taken: "Smith, John (Jr)" gives "SJJ".
        if (c == u'(' || c == u',') {
            wordStart = true;
            continue;
        }
        if (wordStart && c.toUpper() != c.toLower()) {
            out += c.toUpper();
            wordStart = false;
        }
    }
    if (out.isEmpty())
        return files::clip(t.left(2).toUpper());
    return out.left(InitialsSize);
}

QString vsStringClass::OnlyUpperChars(const QString& text)
{
    QString out;
    for (QChar c : files::clip(text)) {
        // The second test drops digits and signs, which have no lower case: "CustomerName" gives
        // "CN". With no capital, the first six characters are used: "customer" gives "CUSTOM".
        if (c == c.toUpper() && c != c.toLower())
            out += c;
    }
    if (out.isEmpty())
        return files::clip(text.left(6).toUpper());
    return out.left(InitialsSize);
}

void vsStringClass::ReplaceSelected(QLineEdit* control, const QString& text, bool wrap)
{
    if (!control || text.isEmpty())
        return;
    // setText drops the selection and moves the cursor, so both are read first, and the cursor is
    // set again behind the inserted text.
    const QString contents = control->text();
    const int start = control->hasSelectedText() ? control->selectionStart() : control->cursorPosition();
    const int length = control->hasSelectedText() ? int(control->selectedText().size()) : 0;
    const QString before = contents.left(start), selected = contents.mid(start, length),
                  after = contents.mid(start + length);
    QString inserted = text;
    const qsizetype open = text.indexOf(u'('), close = text.indexOf(u')');
    // With "UPPER()" passed and "Name" selected, the text up to "(" and from ")" on is kept around
    // the selection: "UPPER(Name)".
    if (wrap && open >= 0 && close >= 0 && !selected.isEmpty())
        inserted = text.left(open + 1) + selected + text.mid(close);
    control->setText(before + inserted + after);
    control->setFocus();
    control->setCursorPosition(int(before.size() + inserted.size()));
}

}  // namespace util
