#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// Display pictures: the short "@..." texts that say how windows, reports and the
// exchange files show a value, and how typed or read text turns back into it.
//
//   @s20          text cut and padded to 20 characters (@s alone: the text as it is)
//   @n-12.2       number: [~sym~][_][-][0]width[.d | `d | _][~sym~][b]
//   @d2, @d06-b   date (day number) in one of 18 forms, separator mark, blank flag
//   @t4, @t04     time (standard time) in one of 8 forms
//   @p##/##pb     pattern: '#' a digit, '<' a digit shown blank while a leading zero
//
// Letters are case-insensitive; trailing blanks of the picture text are ignored,
// since pictures are often kept in fixed-width fields. A number is right-aligned
// in its width and shows '#'s when it does not fit; a negative number shows its
// minus sign whether or not the picture has the "-". No date and no time show
// as blank, with or without the "b".
namespace picture {

// House rounding: half away from zero, applied to the value's decimal text cut to
// 15 significant digits first, so that 2.675 rounds to 2.68 and 1.005 to 1.01.
// Non-finite values come back unchanged.
double round(double value, int decimals);

// An amount in whole cents, by the house rounding: every money figure a posting,
// a total or a document keeps.
inline double cents(double value)
{
    return round(value, 2);
}

// The value's plain text: digits, a leading minus sign, a decimal point only where
// there is a fraction, no separators, no exponent, 15 significant digits
// (12.5, -3, 0).
QString plainText(double value);

// Reading without a picture: every character but the digits, the decimal point and
// a minus sign in front of the first digit is dropped ("$-1,234.50 CR" is -1234.5);
// text without digits reads as 0.
double plainNumber(QStringView text);

class Picture {
public:
    enum class Kind { String, Number, Date, Time, Pattern };

    // The parsed picture, or nullopt with a reason in *error.
    static std::optional<Picture> parse(QStringView text, QString* error = nullptr);
    // As parse(), remembered per text; safe from any thread.
    static std::optional<Picture> cached(QStringView text);

    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }
    // Characters the picture declares (numbers, strings, patterns); 0 when it
    // declares none, as for dates, times and a bare @s or @n.
    int width() const { return width_; }
    int decimals() const { return decimals_; }
    bool blankWhenZero() const { return blank_; }

    // Numbers; for date and time pictures the value is the day number or standard
    // time, for patterns its whole part, for strings its plain text.
    QString format(double value) const;
    // Strings and patterns take the text; number, date and time pictures take the
    // value written as a plain number and return any other text unchanged.
    QString format(const QString& value) const;

    // Text back to the value: the number, the day number, the standard time, a
    // pattern's digits read as a number. Blank text is 0; text that is not a value
    // of this picture is nullopt. Number pictures round to their decimals, so the
    // stored value is what the picture shows. String pictures read the text as
    // plainNumber() does.
    std::optional<double> deformat(const QString& text) const;
    // Text back to the stored value as text: a string picture keeps the text, a
    // pattern drops its literal characters, the others give the deformatted value's
    // plain text (empty when the text is not a value of this picture).
    QString deformatText(const QString& text) const;

    // Whether the value shows as itself, not as the '#'s of a value too wide.
    bool shows(double value) const;
    // A number picture with room for decimals only: a rate kept as a fraction ("@n6.5").
    bool holdsFractionOnly() const;
    // Whether the character may stand in a text this picture reads (a letter
    // never does in an amount; a date may name its month).
    bool mayHold(QChar c) const;

private:
    Picture() = default;

    QString formatNumber(double value) const;
    std::optional<QString> numberText(double value) const;
    QString formatDate(double value) const;
    QString formatTime(double value) const;
    QString formatPatternDigits(const QString& digits) const;
    std::optional<double> deformatNumber(const QString& text) const;
    std::optional<double> deformatDate(const QString& text) const;
    std::optional<double> deformatTime(const QString& text) const;
    bool laidOut(const QString& text) const;
    QString patternContent(const QString& text) const;

    Kind kind_ = Kind::String;
    QString text_;
    int width_ = 0;
    int decimals_ = 0;
    bool blank_ = false;
    bool zeroFill_ = false;
    // numbers
    QString before_, after_;   // currency texts
    bool grouping_ = true;
    QChar point_ = u'.';
    QChar group_ = u',';
    // dates and times
    int form_ = 0;
    QChar separator_ = u'/';
    // patterns
    QString pattern_;
};

// The English name of a month, "January" for 1; empty outside 1 to 12.
QString monthName(int month);

// Convenience forms through the cache. An empty or malformed picture formats a
// number as plainText(), leaves a text as it is, and deformats as plainNumber().
QString format(QStringView picture, double value);
QString format(QStringView picture, const QString& value);
std::optional<double> deformat(QStringView picture, const QString& text);
QString deformatText(QStringView picture, const QString& text);

// A typed number with no picture of its own (none, or a text picture): blanks
// around, a sign, digits and one point; blank text is 0, anything else nullopt.
std::optional<double> readPlain(QStringView text);

// What an entry makes of the text typed into it under its picture (a text
// picture or none: a plain number). The value is what was read, also when it
// cannot be shown; a fraction's fault is a value that would fit as a hundredth
// ("6.25" for 0.0625).
enum class EntryFault { None, Unreadable, TooWide, Fraction };
struct EntryReading {
    std::optional<double> value;
    EntryFault fault = EntryFault::None;
};
EntryReading readEntry(QStringView picture, const QString& text);
// Whether every character of the text may be typed into such an entry.
bool mayType(QStringView picture, QStringView text);

} // namespace picture
