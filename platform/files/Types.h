#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace files {

// Field types of a record. Every field is fixed: no groups, arrays or blobs.
enum class FieldType : std::uint8_t { UInt8, Int16, Int32, Date, Real, Text, ZText };

// Results of file operations. Values are the platform's error numbers, which the
// error manager maps to its messages.
enum class Status : int {
    Ok = 0,
    NoFile = 2,
    AccessDenied = 5,
    Locked = 32,
    RecordNotFound = 35,
    InvalidFile = 36,
    NotOpen = 37,
    DupKey = 40,
    RecordChanged = 89,
    FileSystem = 90,
};

// How serious a reported error is, as the caller sees it.
enum class Level : int { Benign = 0, User, Program, Fatal, Cancel, Notify };

// A value bound to SQL or read out of a field.
using Value = std::variant<std::int64_t, double, std::string>;

std::int64_t toInt(const Value& v);
double toReal(const Value& v);
std::string toText(const Value& v);

// Counts UTF-8 characters and cuts after n of them.
std::string cutUtf8(std::string_view s, int maxChars);
std::string_view cutUtf8View(std::string_view s, int maxChars);
std::string_view rtrim(std::string_view s);

// Fixed-width text as the records hold it: at most N characters (assignment
// cuts), stored without trailing blanks so that they never matter in a
// comparison. Zero-terminated text keeps room for its terminator.
template <int N, bool Zero>
class FixedText {
public:
    static constexpr int width = N;
    static constexpr int capacity = Zero ? N - 1 : N;

    FixedText() = default;
    FixedText(std::string_view s) { assign(s); }
    FixedText(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }
    FixedText(const std::string& s) { assign(s); }
    FixedText(const QString& s) { assign(s.toStdString()); }

    FixedText& operator=(std::string_view s)
    {
        assign(s);
        return *this;
    }
    FixedText& operator=(const char* s) { return *this = std::string_view(s ? s : ""); }
    FixedText& operator=(const std::string& s) { return *this = std::string_view(s); }
    FixedText& operator=(const QString& s) { return *this = s.toStdString(); }

    void assign(std::string_view s)
    {
        // Into the text's own room: a record buffer filled again and again allocates once.
        value_.assign(rtrim(cutUtf8View(s, capacity)));
    }
    // Values read back from the database are already in shape.
    void assignStored(const char* s, std::size_t len) { value_.assign(s, len); }

    const std::string& str() const { return value_; }
    const char* c_str() const { return value_.c_str(); }
    QString qstr() const { return QString::fromStdString(value_); }
    // The value padded with blanks to the full width, as fixed-width text is printed.
    std::string padded() const
    {
        std::string p = value_;
        int chars = 0;
        for (unsigned char c : value_)
            chars += (c & 0xC0) != 0x80;
        if (chars < capacity)
            p.append(std::size_t(capacity - chars), ' ');
        return p;
    }
    bool empty() const { return value_.empty(); }
    void clear() { value_.clear(); }
    operator std::string_view() const { return value_; }

    friend bool operator==(const FixedText& a, const FixedText& b) { return a.value_ == b.value_; }
    friend bool operator==(const FixedText& a, std::string_view b) { return a.value_ == rtrim(b); }
    friend bool operator==(const FixedText& a, const char* b) { return a == std::string_view(b); }
    friend bool operator==(const FixedText& a, const std::string& b) { return a == std::string_view(b); }

private:
    std::string value_;
};

template <int N>
using Text = FixedText<N, false>;
template <int N>
using ZText = FixedText<N, true>;

// The text without its trailing blanks, as every CLIP of a value takes it; other
// white space stays. A record's fixed-width text is stored that way already.
QString clip(const QString& text);
template <int N, bool Zero>
QString clip(const FixedText<N, Zero>& text)
{
    return text.qstr();
}

using UInt8 = std::uint8_t;
using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Real = double;

// A standard date (day number, 0 = no date); an int32 that the layer knows is a date.
struct Date {
    std::int32_t value = 0;
    constexpr Date() = default;
    constexpr Date(std::int32_t v) : value(v) {}
    constexpr operator std::int32_t() const { return value; }
    Date& operator=(std::int32_t v)
    {
        value = v;
        return *this;
    }
    Date& operator+=(std::int32_t d)
    {
        value += d;
        return *this;
    }
    Date& operator-=(std::int32_t d)
    {
        value -= d;
        return *this;
    }
};

template <class T>
struct FieldTraits;
template <>
struct FieldTraits<UInt8> {
    static constexpr FieldType type = FieldType::UInt8;
    static constexpr int width = 1;
};
template <>
struct FieldTraits<Int16> {
    static constexpr FieldType type = FieldType::Int16;
    static constexpr int width = 2;
};
template <>
struct FieldTraits<Int32> {
    static constexpr FieldType type = FieldType::Int32;
    static constexpr int width = 4;
};
template <>
struct FieldTraits<Date> {
    static constexpr FieldType type = FieldType::Date;
    static constexpr int width = 4;
};
template <>
struct FieldTraits<Real> {
    static constexpr FieldType type = FieldType::Real;
    static constexpr int width = 8;
};
template <int N>
struct FieldTraits<Text<N>> {
    static constexpr FieldType type = FieldType::Text;
    static constexpr int width = N;
};
template <int N>
struct FieldTraits<ZText<N>> {
    static constexpr FieldType type = FieldType::ZText;
    static constexpr int width = N;
};

} // namespace files
