#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;
class QRegularExpression;

namespace util {

// The whole text against a pattern in which "*" stands for any run of
// characters and "?" for any one character (nothing else is special), in any case.
QRegularExpression wildcardExpression(const QString& pattern);

// Text operations without state. Texts are QStrings; where an operation keeps
// a text's declared size, that size is the text's length as passed (trailing
// blanks included) unless a size is given. Paths use "/".
class vsStringClass {
public:
    static qint32 HexToLong(const QString& hex);
    static QString LongToHex(qint32 value);

    // Markup characters as entities, every other character outside "!".."~"
    // (and "%") as the percent codes of its UTF-8 bytes; SafeToAscii is its
    // inverse, decoding in one pass.
    static QString AsciiToSafe(const QString& text);
    static QString SafeToAscii(const QString& text);
    // Control characters, the double quote and (escapeHigh) characters above
    // "~" as their decimal code in angle brackets.
    static QString AsciiToReadable(const QString& text, bool escapeHigh);
    static QString ReadableToAscii(const QString& text);

    static void Replace(QString& target, const QString& find, const QString& replaceWith, bool nocase);
    static void ReplaceCaseless(QString& target, const QString& find, const QString& replaceWith);
    // A zero-terminated target of declaredSize bytes: at most declaredSize - 1 characters stay.
    static void CReplace(QString& target, int declaredSize, const QString& find, const QString& replaceWith,
                         bool nocase);
    static QString ReplaceInline(const QString& text, const QString& find, const QString& replaceWith, bool nocase);

    static int FindLast(const QString& text, const QString& find);
    static QString SubEnd(const QString& text, int start);
    static bool StartsWith(const QString& text, const QString& part, bool nocase);
    static bool EndsWith(const QString& text, const QString& part, bool nocase);
    static QString StripStart(const QString& text, const QString& prefix, bool nocase);
    static QString Truncate(const QString& text, const QString& marker, bool nocase);
    static QString TruncateLeft(const QString& text, const QString& marker, bool nocase);
    static QString TruncateRight(const QString& text, const QString& marker, bool nocase);

    static void StripQuotes(QString& text);
    static void WrapQuotes(QString& text);
    static QString CheckQuotes(const QString& text);
    static QString Quote(const QString& text);

    static QString TrailingSlash(const QString& path);
    static QString NoTrailingSlash(const QString& path);

    // Word wrap of text into a first part of firstSize characters and the rest.
    static void Split(const QString& text, int firstSize, int restSize, QString& first, QString& rest);
    static void TextToQueue(const QString& list, QStringList& queue, const QString& defaultRow);
    static QString Concatenate(const QString& first, const QString& second, const QString& separator,
                               qint32 firstFlags, qint32 secondFlags);
    static QString OnlyFirstChars(const QString& text);
    static QString OnlyUpperChars(const QString& text);

    // Puts text in place of the entry's selection (at the caret without one).
    static void ReplaceSelected(QLineEdit* control, const QString& text, bool wrap);
};

}  // namespace util
