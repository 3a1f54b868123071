#pragma once

// The one lock of the tagging module, and values read or written under it.

#include "platform/files/Types.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

namespace ST {

// A re-entrant lock shared by every thread of the process. The values it
// guards live elsewhere: each typed operation takes the value's storage, so
// one instance guards any number of them. A lock flag of 0 copies without the
// lock, for a caller that already holds it or does not need it.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Construct();
    void Destruct();
    bool constructed() const { return SYNC != nullptr; }

    // Blocks while another thread holds it; the holder may enter again.
    void Wait();
    void Release();

    template <class T>
    requires std::is_arithmetic_v<T> || std::is_same_v<T, files::Date> T GET_HID(const T& value, files::UInt8 lock);
    template <class T>
    requires std::is_arithmetic_v<T> || std::is_same_v<T, files::Date>
    void SET_HID(T& storage, T value, files::UInt8 lock);

    // Text: a set cuts to the storage's length (trailing blanks of a
    // fixed-length text never matter, so it reads back padded).
    template <int N, bool Zero> std::string GET_HID(const files::FixedText<N, Zero>& value, files::UInt8 lock);
    template <int N, bool Zero>
    void SET_HID(files::FixedText<N, Zero>& storage, std::string_view value, files::UInt8 lock);

private:
    std::unique_ptr<std::recursive_mutex> SYNC;
};

// Holds the critical section for as long as it lives, when asked to and when
// the section exists (after the module's end it no longer does).
class CriticalProcedure {
public:
    CriticalProcedure(CriticalSection* section, files::UInt8 lock)
        : section_(section && lock && section->constructed() ? section : nullptr)
    {
        if (section_)
            section_->Wait();
    }
    ~CriticalProcedure()
    {
        if (section_)
            section_->Release();
    }
    CriticalProcedure(const CriticalProcedure&) = delete;
    CriticalProcedure& operator=(const CriticalProcedure&) = delete;

private:
    CriticalSection* section_;
};

template <class T>
requires std::is_arithmetic_v<T> || std::is_same_v<T, files::Date> T CriticalSection::GET_HID(const T& value,
                                                                                              files::UInt8 lock)
{
    CriticalProcedure guard(this, lock);
    return value;
}

template <class T>
requires std::is_arithmetic_v<T> || std::is_same_v<T, files::Date>
void CriticalSection::SET_HID(T& storage, T value, files::UInt8 lock)
{
    CriticalProcedure guard(this, lock);
    storage = value;
}

template <int N, bool Zero>
std::string CriticalSection::GET_HID(const files::FixedText<N, Zero>& value, files::UInt8 lock)
{
    CriticalProcedure guard(this, lock);
    return value.str();
}

template <int N, bool Zero>
void CriticalSection::SET_HID(files::FixedText<N, Zero>& storage, std::string_view value, files::UInt8 lock)
{
    CriticalProcedure guard(this, lock);
    storage = value;
}

} // namespace ST
