/*
 * Checks the string helpers, mostly by calling a static function and comparing the returned or
 * changed text. Several helpers treat a string as a field of fixed length: trailing blanks do not
 * count as content, and a replacement in place keeps the original length by cutting or padding.
 * That is why files::clip appears around results that may be padded. The last test applies a
 * replacement to the selection of a real QLineEdit.
 */
#include "platform/files/Types.h"
#include "util/routines/StringClass.h"

#include "tests/support/Operator.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRandomGenerator>

using util::vsStringClass;
using S = util::vsStringClass;

TEST(Strings, Hexadecimal)
{
    struct Case { const char* hex; qint32 value; };
    // A character that is no hex digit counts as 0 in its place, so "1G" is 1 * 16 + 0 = 16. The
    // result keeps the low 32 bits: eight F's read as -1, and the 1 of "100000000" is pushed out,
    // leaving 0.
    for (const Case& c : {Case{"ff", 255}, Case{"1G", 16}, Case{"10", 16}, Case{"  A", 10}, Case{"FFFFFFFF", -1},
                          Case{"100000000", 0}}) {
        EXPECT_EQ(S::HexToLong(c.hex), c.value) << c.hex;
    }
    EXPECT_EQ(S::LongToHex(255), "FF");
    EXPECT_EQ(S::LongToHex(10), "A");
    EXPECT_EQ(S::LongToHex(0), "0");
}

TEST(Strings, SafeFormDecodesWhatItEncodes)
{
    EXPECT_EQ(S::AsciiToSafe("a<b & c"), "a&lt;b%20&amp;%20c");
    EXPECT_EQ(S::SafeToAscii("a&lt;b%20&amp;%20c"), "a<b & c");
    // Characters above "~" go as the percent codes of their UTF-8 bytes.
    EXPECT_EQ(S::AsciiToSafe(QStringLiteral("\u00e9%")), "%C3%A9%25");
    struct Case { QString in, out; };
    // A percent sign without two hex digits after it stays as text. In "%2541" the code %25
    // becomes "%", and the "%41" that results is not decoded again into "A".
    for (const Case& c : {Case{"%ZZ", "%ZZ"}, Case{"x%00", QStringLiteral("x") + QChar(0)}, Case{"ab%4", "ab%4"},
                          // Decoded once: an escaped entity stays the entity's text.
                          Case{"&amp;lt;", "&lt;"}, Case{"%2541", "%41"}}) {
        EXPECT_EQ(S::SafeToAscii(c.in), c.out) << c.in.toStdString();
    }
}

TEST(Strings, SafeFormRoundTripsRandomText)
{
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    QRandomGenerator random(55);
    // Holds markup characters, blanks and control characters, along with characters of two, three
    // and four UTF-8 bytes. The last of these takes two QChars, so the text is built in UTF-32 to
    // keep such pairs whole.
    const char32_t pool[] = {U'a', U'Z', U'0', U' ', U'\t', U'\r', U'%', U'&', U'<', U'>', U'\'', U'"', U'~',
                             U'!', U'\u00e9', U'\u20ac', U'\U0001F600', U';', U'#'};
    for (int round = 0; round < 300; ++round) {
        std::u32string s;
        const int length = random.bounded(1, 40);
        for (int i = 0; i < length; ++i)
            s += pool[random.bounded(int(std::size(pool)))];
        QString text = QString::fromStdU32String(s);
        // Clipped before encoding, as the pool can put a blank at the end of the text.
        text = files::clip(text);
        EXPECT_EQ(S::SafeToAscii(S::AsciiToSafe(text)), text) << text.toStdString();
    }
}

TEST(Strings, ReadableForm)
{
    EXPECT_EQ(S::AsciiToReadable("a\tb", false), "a<9>b");
    EXPECT_EQ(S::AsciiToReadable(QString(QChar(200)), false), QString(QChar(200)));
    // The flag also turns characters above the ASCII range into numbers. Control characters and
    // the double quote are written that way without it.
    EXPECT_EQ(S::AsciiToReadable(QString(QChar(200)), true), "<200>");
    EXPECT_EQ(S::AsciiToReadable("\"x\"\r", false), "<34>x<34><13>");
    struct Case { QString in, out; };
    // Not the full reverse: "<200>" stays as it is although AsciiToReadable can produce it, and so
    // does "<0>". A bracket without a number is ordinary text.
    for (const Case& c : {Case{"<200>", "<200>"}, Case{"a<9>b<13>", "a\tb\r"}, Case{"xyz<9>", "xyz\t"},
                          Case{"<0>", "<0>"}, Case{"<x>", "<x>"}, Case{"a < b", "a < b"}}) {
        EXPECT_EQ(S::ReadableToAscii(c.in), c.out) << c.in.toStdString();
    }
}

TEST(Strings, ReplaceKeepsTheDeclaredSize)
{
    QString t = "aaa";
    // Doubling each "a" would give six characters, and the cut to the original three makes the
    // result look unchanged.
    S::Replace(t, "a", "aa", false);
    EXPECT_EQ(t, "aaa");
    t = "Abc abc   ";
    S::Replace(t, "ABC", "x", true);
    // The text was 10 characters long, so "x x" is filled up with seven blanks.
    EXPECT_EQ(t, "x x       ");
    t = "Abc abc";
    S::Replace(t, "ABC", "x", false);
    EXPECT_EQ(t, "Abc abc");
    t = "Abc";
    S::ReplaceCaseless(t, "b", "XY");
    // "AXYc" is cut back to three characters.
    EXPECT_EQ(t, "AXY");
    QString c = "ab";
    S::CReplace(c, 4, "b", "bbbb", false);
    EXPECT_EQ(c, "abb");  // three characters and the terminating zero
    // Returns a new string instead of filling a fixed one, so the result may grow from 5 to 7
    // characters.
    EXPECT_EQ(S::ReplaceInline("a.b.c", ".", "::", false), "a::b::c");
    QString nothing = "abc";
    S::Replace(nothing, "", "x", false);
    EXPECT_EQ(nothing, "abc");
}

TEST(Strings, SearchAndCut)
{
    // Positions count from 1, which leaves 0 free to mean "not found".
    EXPECT_EQ(S::FindLast("xyzxyz", "yz"), 5);
    EXPECT_EQ(S::FindLast("xyz", "q"), 0);
    // TruncateRight cuts at the last separator, TruncateLeft removes everything up to the first
    // one, and Truncate keeps what comes before the first.
    EXPECT_EQ(S::TruncateRight("a.b.c", ".", false), "a.b");
    EXPECT_EQ(S::TruncateLeft("a.b.c", ".", false), "b.c");
    EXPECT_EQ(S::Truncate("a.b.c", ".", false), "a");
    EXPECT_EQ(S::Truncate("xAy", "a", true), "x");
    EXPECT_EQ(S::Truncate("xAy", "a", false), "xAy");
    // The number is a starting position, not a length: from the third character to the end,
    // without trailing blanks.
    EXPECT_EQ(S::SubEnd("abcdef  ", 3), "cdef");
    EXPECT_TRUE(S::StartsWith("Hello", "", false));
    EXPECT_TRUE(S::StartsWith("Hello", "he", true));
    EXPECT_FALSE(S::StartsWith("Hello", "he", false));
    EXPECT_TRUE(S::EndsWith("file.TXT  ", ".txt", true));
    // An empty ending never matches, unlike an empty beginning, which matches above.
    EXPECT_FALSE(S::EndsWith("file", "", false));
    EXPECT_FALSE(S::EndsWith("ab", "xab", false));
    EXPECT_EQ(S::StripStart("prefix-rest", "PREFIX-", true), "rest");
}

TEST(Strings, Quotes)
{
    QString path = "/home/user/My Files";
    // Quotes are added only where a blank makes them necessary. Text of blanks alone becomes an
    // empty pair of quotes.
    S::WrapQuotes(path);
    EXPECT_EQ(path, "\"/home/user/My Files\"");
    QString plain = "xyz";
    S::WrapQuotes(plain);
    EXPECT_EQ(plain, "xyz");
    QString blank = "   ";
    S::WrapQuotes(blank);
    EXPECT_EQ(blank, "\"\"");
    QString quoted = "\"abc\"  ";
    S::StripQuotes(quoted);
    EXPECT_EQ(files::clip(quoted), "abc");
    EXPECT_EQ(S::CheckQuotes("\"a b\""), "\"a b\"");
    EXPECT_EQ(S::Quote("It's   "), "'It''s'");
    EXPECT_EQ(S::Quote("It's"), "'It''s'");  // nothing is pushed off by the doubling
    // Besides the apostrophe, "<" and "{" are doubled as well.
    EXPECT_EQ(S::Quote("<{x"), "'<<{{x'");
}

TEST(Strings, SlashesSplitAndQueue)
{
    // A final "." after the slash is dropped before the slash is added or removed. Empty text
    // becomes "/" here but stays empty in NoTrailingSlash.
    EXPECT_EQ(S::TrailingSlash("/dir/."), "/dir/");
    EXPECT_EQ(S::TrailingSlash("/dir"), "/dir/");
    EXPECT_EQ(S::TrailingSlash(""), "/");
    EXPECT_EQ(S::NoTrailingSlash("/dir/."), "/dir");
    EXPECT_EQ(S::NoTrailingSlash("/dir/"), "/dir");
    EXPECT_EQ(S::NoTrailingSlash(""), "");

    QString first, rest;
    // The first part takes up to 10 characters and ends at a blank. In the next call there is no
    // blank within the first 5, so the word itself is cut there.
    S::Split("hello big river", 10, 20, first, rest);
    EXPECT_EQ(first, "hello big ");
    EXPECT_EQ(files::clip(rest), "river");
    S::Split("abcdefghijkl", 5, 10, first, rest);
    EXPECT_EQ(first, "abcde");
    EXPECT_EQ(files::clip(rest), "fghijkl");
    S::Split("short", 10, 10, first, rest);
    EXPECT_EQ(files::clip(first), "short");
    EXPECT_TRUE(rest.trimmed().isEmpty());

    QStringList q;
    // Two separators in a row give an empty entry. The default "d" is used only when the whole
    // text is blank.
    S::TextToQueue("a||b|c", q, "d");
    EXPECT_EQ(q, (QStringList{"a", "", "b", "c"}));
    QStringList empty;
    S::TextToQueue("   ", empty, "d");
    EXPECT_EQ(empty, QStringList{"d"});
}

TEST(Strings, Concatenate)
{
    // A blank follows the separator, but not after a line break. A separator already at the end of
    // the left part is not added again, and a blank right part leaves the left one alone.
    EXPECT_EQ(S::Concatenate("Springfield", "IL", ",", 0, 0), "Springfield, IL");
    EXPECT_EQ(S::Concatenate("Springfield,", "IL", ",", 0, 0), "Springfield, IL");
    EXPECT_EQ(S::Concatenate("Springfield", "  ", ",", 0, 0), "Springfield");
    EXPECT_EQ(S::Concatenate("", "IL", ",", 0x10, 0), "");
    EXPECT_EQ(S::Concatenate("A", "B", QString(QChar(13)) + QChar(10), 0, 0), QStringLiteral("A\r\nB"));
    // A longer separator is not repeated either.
    EXPECT_EQ(S::Concatenate("One -", "Two", " -", 0, 0), "One - Two");
    // These flags format the right part as a number, right-aligned and with a comma between the
    // thousands.
    EXPECT_EQ(S::Concatenate("Total", "1234", ":", 0, 0x20 | 3), "Total: " + QStringLiteral("       1,234"));
}

TEST(Strings, Initials)
{
    // Commas and brackets separate words just as blanks do. Digits alone come back unchanged.
    EXPECT_EQ(S::OnlyFirstChars("Smith, John (Manager)"), "SJM");
    EXPECT_EQ(S::OnlyFirstChars("Smith,J"), "SJ");  // the last character takes part
    EXPECT_EQ(S::OnlyFirstChars("12"), "12");
    EXPECT_EQ(S::OnlyUpperChars("vsStringClass"), "SC");
    // Without a single capital letter the whole text is returned in upper case.
    EXPECT_EQ(S::OnlyUpperChars("xyz"), "XYZ");
}

TEST(Strings, ReplaceSelectedInAnEntry)
{
    QLineEdit entry;
    entry.show();
    testing_support::type(&entry, " total here");
    entry.setSelection(1, 5);  // "total"
    // With true, the selected text is placed between the brackets of "SUM()" instead of being
    // lost. The cursor ends after the closing bracket: 1 + 4 + 5 + 1 = 11.
    S::ReplaceSelected(&entry, "SUM()", true);
    EXPECT_EQ(entry.text(), " SUM(total) here");
    EXPECT_EQ(entry.cursorPosition(), 11);
    entry.setCursorPosition(0);
    // With nothing selected the text goes in at the cursor. An empty replacement, as in the call
    // after it, changes nothing.
    S::ReplaceSelected(&entry, "x", false);
    EXPECT_EQ(entry.text(), "x SUM(total) here");  // the leading blank stays
    S::ReplaceSelected(&entry, "", false);
    EXPECT_EQ(entry.text(), "x SUM(total) here");
}
