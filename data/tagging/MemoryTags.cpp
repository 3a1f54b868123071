/*
 * Keeps sorted lists of texts and of numbers per table, and walks them in either direction. The
 * public routines only pick the value type, and normalize texts, before they call a template that
 * takes the lock, finds the table's list in the module's state and works on it. Each list stores
 * its own walk position, so threads that walk the same list move the same walk. FSTTAG or LSTTAG
 * must start a walk before NXTTAG or PRVTAG gives a value.
 */
#include "data/tagging/MemoryTags.h"

#include "data/tagging/Module.h"

#include <algorithm>

namespace data::tagging {

void shutDownMemoryStores(Module& m)
{
    m.positions.clear();
    m.numbers.clear();
}

namespace {

using files::Int32;
using files::UInt8;

bool none(const std::string& v)
{
    return v.empty();
}
bool none(Int32 v)
{
    return v == 0;
}

std::string normal(std::string_view v)
{
    // Stored and looked-up texts both pass through here, so blanks at their end make no
    // difference. A blank text becomes empty, which none() then turns away. Trimming comes after
    // the cut, as the cut can leave new blanks at the end.
    return std::string(files::rtrim(files::cutUtf8(v, 1024)));
}

template <class V> MemoryStore<V>& storeOf(Module& m)
{
    if constexpr (std::is_same_v<V, std::string>)
        return m.positions;
    else
        return m.numbers;
}

// Every routine holds the lock for its whole run.
class Locked {
public:
    Locked() : m_(module()), guard_(m_.sync.get(), 1) {}
    Module& state() { return m_; }

    // The table's list, made empty when the table is new.
    template <class V> MemoryList<V>& list(Int32 table)
    {
        ST::CriticalProcedure again(m_.sync.get(), 1);
        // The map's operator[] adds a missing entry, so even a query leaves an empty list behind
        // for a new table. The reference stays good when other tables are added.
        return storeOf<V>(m_)[table];
    }

private:
    // Declared before guard_, and so already set when the guard reads the lock from it.
    Module& m_;
    ST::CriticalProcedure guard_;
};

// A change makes a running walk find its place again from its current value;
// a walk that ended stays ended.
template <class V> void changed(MemoryList<V>& l)
{
    if (l.index != 0)
        l.index = -1;
}

template <class V> UInt8 setValue(Int32 table, V v)
{
    if (table == 0 || none(v))
        return 0;
    Locked lock;
    MemoryList<V>& l = lock.list<V>(table);
    // Gives either the equal value or the place where inserting keeps the order, which the binary
    // searches rely on.
    auto it = std::lower_bound(l.values.begin(), l.values.end(), v);
    if (it != l.values.end() && *it == v)
        return 0;
    l.values.insert(it, std::move(v));
    changed(l);
    return 1;
}

template <class V> void clearValue(Int32 table, const V& v)
{
    if (table == 0 || none(v))
        return;
    Locked lock;
    MemoryList<V>& l = lock.list<V>(table);
    auto it = std::lower_bound(l.values.begin(), l.values.end(), v);
    if (it == l.values.end() || *it != v)
        return;
    l.values.erase(it);
    changed(l);
}

template <class V> void reverseValue(Int32 table, V v)
{
    if (table == 0 || none(v))
        return;
    Locked lock;
    MemoryList<V>& l = lock.list<V>(table);
    auto it = std::lower_bound(l.values.begin(), l.values.end(), v);
    // With 5 and 9 stored, reversing 9 leaves 5, and reversing 9 again brings it back.
    if (it != l.values.end() && *it == v)
        l.values.erase(it);
    else
        l.values.insert(it, std::move(v));
    changed(l);
}

template <class V> UInt8 hasValue(Int32 table, const V& v)
{
    if (table == 0 || none(v))
        return 0;
    Locked lock;
    const MemoryList<V>& l = lock.list<V>(table);
    return std::binary_search(l.values.begin(), l.values.end(), v) ? 1 : 0;
}

template <class V> Int32 countValues(Int32 table)
{
    if (table == 0)
        return 0;
    Locked lock;
    return Int32(lock.list<V>(table).values.size());
}

template <class V> void clearAll(Int32 table)
{
    if (table == 0)
        return;
    Locked lock;
    MemoryList<V>& l = lock.list<V>(table);
    // The entry itself stays in the map with its walk ended, while shutDown drops the entries as
    // well.
    l.values.clear();
    l.index = 0;
    l.current = V{};
}

template <class V> V endValue(Int32 table, bool first)
{
    if (table == 0)
        return V{};
    Locked lock;
    MemoryList<V>& l = lock.list<V>(table);
    if (l.values.empty()) {
        l.index = 0;
        l.current = V{};
    } else {
        // Places count from 1, because an index of 0 means that no walk is running.
        l.index = first ? 1 : int(l.values.size());
        l.current = first ? l.values.front() : l.values.back();
    }
    return l.current;
}

template <class V> V stepValue(Int32 table, bool forward)
{
    if (table == 0)
        return V{};
    Locked lock;
    MemoryList<V>& l = lock.list<V>(table);
    if (l.index == 0)
        return V{};
    // The current value's place: at its own entry, or between the values
    // around it when it has been removed.
    auto it = std::lower_bound(l.values.begin(), l.values.end(), l.current);
    const auto below = it - l.values.begin();
    const bool present = it != l.values.end() && *it == l.current;
    // With 10, 20, 30 and current 20, below is 1: forward takes place 3 (30), backward place 1
    // (10). With 20 removed, below is still 1, but forward takes place 2, which now holds 30.
    const auto target = forward ? below + (present ? 2 : 1) : below; // counted from 1
    if (target < 1 || target > std::ptrdiff_t(l.values.size())) {
        l.index = 0;
        return V{};
    }
    l.index = int(target);
    l.current = l.values[std::size_t(target - 1)];
    return l.current;
}

template <class V> void shutDown()
{
    Locked lock;
    storeOf<V>(lock.state()).clear();
}

} // namespace
} // namespace data::tagging

using namespace data::tagging;
using files::Int32;
using files::UInt8;

UInt8 SETTAG::POSM(Int32 table, std::string_view value)
{
    return setValue(table, normal(value));
}
UInt8 SETTAG::PTRM(Int32 table, Int32 value)
{
    return setValue(table, value);
}
void CLRTAG::POSM(Int32 table, std::string_view value)
{
    clearValue(table, normal(value));
}
void CLRTAG::PTRM(Int32 table, Int32 value)
{
    clearValue(table, value);
}
void RVSTAG::POSM(Int32 table, std::string_view value)
{
    reverseValue(table, normal(value));
}
void RVSTAG::PTRM(Int32 table, Int32 value)
{
    reverseValue(table, value);
}
UInt8 GETTAG::POSM(Int32 table, std::string_view value)
{
    return hasValue(table, normal(value));
}
UInt8 GETTAG::PTRM(Int32 table, Int32 value)
{
    return hasValue(table, value);
}
Int32 CNTTAG::POSM(Int32 table)
{
    // The value type cannot be deduced from a table number alone, so it is named here and in the
    // routines below.
    return countValues<std::string>(table);
}
Int32 CNTTAG::PTRM(Int32 table)
{
    return countValues<Int32>(table);
}
void NEWTAG::POSM(Int32 table)
{
    clearAll<std::string>(table);
}
void NEWTAG::PTRM(Int32 table)
{
    clearAll<Int32>(table);
}
std::string FSTTAG::POSM(Int32 table)
{
    return endValue<std::string>(table, true);
}
Int32 FSTTAG::PTRM(Int32 table)
{
    return endValue<Int32>(table, true);
}
std::string LSTTAG::POSM(Int32 table)
{
    return endValue<std::string>(table, false);
}
Int32 LSTTAG::PTRM(Int32 table)
{
    return endValue<Int32>(table, false);
}
std::string NXTTAG::POSM(Int32 table)
{
    return stepValue<std::string>(table, true);
}
Int32 NXTTAG::PTRM(Int32 table)
{
    return stepValue<Int32>(table, true);
}
std::string PRVTAG::POSM(Int32 table)
{
    return stepValue<std::string>(table, false);
}
Int32 PRVTAG::PTRM(Int32 table)
{
    return stepValue<Int32>(table, false);
}
void SHUTDOWNTAG::POSM()
{
    shutDown<std::string>();
}
void SHUTDOWNTAG::PTRM()
{
    shutDown<Int32>();
}
