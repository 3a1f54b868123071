#pragma once

#include "platform/files/Types.h"

#include <sqlite3.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// The part every record buffer has besides its fields: where the record is
// stored, which version of it was read, and whether it is a reserved draft.
struct Record {
    std::int64_t _id = 0;
    std::int64_t _rowver = 0;
    std::uint8_t _draft = 0;
};

// One field of a table, with type-erased access to its member in the buffer.
struct FieldDesc {
    std::string name;
    FieldType type = FieldType::Int32;
    int width = 0;
    int index = 0;
    void (*bind)(const Record&, sqlite3_stmt*, int) = nullptr;
    void (*read)(Record&, sqlite3_stmt*, int) = nullptr;
    Value (*get)(const Record&) = nullptr;
    void (*set)(Record&, const Value&) = nullptr;
    bool (*isEmpty)(const Record&) = nullptr;
    void (*copy)(Record& to, const Record& from) = nullptr;

    bool isText() const { return type == FieldType::Text || type == FieldType::ZText; }
    // The declared column type, which carries the field's type and width.
    std::string sqlType() const;
};

struct KeyComponent {
    int field = 0;
    bool descending = false;
};

enum KeyFlag : unsigned {
    Dup = 0,
    Unique = 1,
    Primary = 3,        // a primary key is unique
    CaseSensitive = 4,  // text components compare exactly
    IncludeEmpty = 8,   // records with all key fields empty stay in the key
};

class TableDesc;

struct KeyDesc {
    std::string name;  // the key's name text, as messages show it
    std::vector<KeyComponent> components;
    bool unique = false;
    bool primary = false;
    int autoNumber = 0;  // 0 none, 1 whole table, 2 second component within the first
    bool noCase = true;
    bool excludeEmpty = true;
    int index = 0;
    const TableDesc* table = nullptr;

    // Generated once: the SQL pieces every query on this key repeats, so the
    // partial index always serves it.
    std::string indexName;
    std::vector<std::string> columnExpr;  // "col" or "col" COLLATE BINARY
    std::string condition;                // the partial-index condition, or empty
    std::string orderForward;             // ORDER BY text in key order, ties on _id
    std::string orderBackward;
    // An auto-number key's highest number (within the first component's value for code 2).
    std::string highestSql;

    int size() const { return int(components.size()); }
};

// How a key is declared: components by field name, "-" in front for descending.
struct KeySpec {
    std::string name;
    std::vector<std::string> components;
    unsigned flags = Dup;
    int autoNumber = 0;
};

enum class Store : std::uint8_t {
    Data,  // the shared database in the data folder
    Work,  // the station's own database in the working folder
};

// The document a table's records belong to (an invoice's lines): while that
// document is a draft, they are left out wherever the draft itself is.
struct DraftOwner {
    const TableDesc& (*table)() = nullptr;
    std::string key;                 // the owner's key, by name
    std::vector<std::string> fields; // this table's fields holding that key's values, in order
};

// A column of our own that the driver keeps from the record on every write
// (an invoice's next rebill day), so that a question about it seeks its index
// instead of reading the records in turn. Its name starts with "_"; 0 stands
// for none, and only the other values are in its index. The value may read
// the record's _draft as well as the fields it follows.
struct KeptColumn {
    std::string name;
    std::vector<int> from;  // the fields it follows, by index
    std::int64_t (*value)(const Record&) = nullptr;

    bool follows(const FieldDesc& f) const;
    std::string indexName(const std::string& table) const;
};

struct TableInfo {
    std::string label;     // "Customer", the name in messages
    std::string prefix;    // "CUS"
    std::string diskName;  // "Customer.rkd", the file name users know
    int version = 1;
    Store store = Store::Data;
    DraftOwner owner = {};
};

struct RecordDeleter {
    void (*destroy)(Record*) = nullptr;
    void operator()(Record* r) const { destroy(r); }
};
using RecordPtr = std::unique_ptr<Record, RecordDeleter>;

// The one description of a table: fields, keys and record operations. Records,
// SQL tables, indexes and queries all come from it.
class TableDesc {
public:
    TableDesc(TableInfo info, std::vector<FieldDesc> fields, const std::vector<KeySpec>& keys,
              Record* (*create)(), void (*destroy)(Record*), void (*copy)(Record&, const Record&));
    TableDesc(const TableDesc&) = delete;
    TableDesc& operator=(const TableDesc&) = delete;

    const std::string& label() const { return info_.label; }
    const std::string& prefix() const { return info_.prefix; }
    const std::string& diskName() const { return info_.diskName; }
    int version() const { return info_.version; }
    Store store() const { return info_.store; }
    // The table of the document its records belong to; null for none.
    const TableDesc* draftOwner() const { return info_.owner.table ? &info_.owner.table() : nullptr; }
    // "EXISTS (…)": the record's document is a draft (of another station than
    // the one bound to its one ?, when otherStations); empty without an owner.
    std::string ownerIsDraftSql(bool otherStations) const;

    const std::vector<FieldDesc>& fields() const { return fields_; }
    const std::vector<KeyDesc>& keys() const { return keys_; }
    // By field name, with or without the prefix ("CUS:Company" or "Company"), ignoring case.
    const FieldDesc* field(std::string_view name) const;
    const KeyDesc* key(std::string_view name) const;
    const FieldDesc& fieldAt(int i) const { return fields_[std::size_t(i)]; }

    RecordPtr create() const { return RecordPtr(create_(), RecordDeleter{destroy_}); }
    void copy(Record& to, const Record& from) const { copy_(to, from); }
    // The record's id and version and these fields (by index) alone: where
    // both records leave the others blank, as a copy of the whole would.
    void copyFields(Record& to, const Record& from, const std::vector<int>& fields) const;
    void clear(Record& r) const;

    // Old field names kept for upgrades of stored layouts.
    void addAlternateName(std::string oldName, std::string field);
    const std::vector<std::pair<std::string, std::string>>& alternateNames() const { return alternates_; }

    // A table of our own that goes with this one: created with it, and added
    // to books made before it existed when this table is first used.
    void addCompanion(std::string name, std::string createSql);
    const std::vector<std::pair<std::string, std::string>>& companions() const { return companions_; }

    // A kept column: added with its index to books made before it, and filled.
    void addKeptColumn(std::string name, const std::vector<std::string>& fromFields,
                       std::int64_t (*value)(const Record&));
    const std::vector<KeptColumn>& keptColumns() const { return kept_; }

    // Generated SQL.
    const std::string& sqlName() const { return sqlName_; }
    const std::string& selectList() const { return selectList_; }  // _id, _rowver, _draft, fields...
    std::string createSql() const;
    std::vector<std::string> indexSql() const;
    // The index of the table's drafts (among its indexSql), by which a station finds its own.
    std::string draftsIndex() const { return info_.label + "._draft"; }
    std::string keptIndexSql(const KeptColumn& c) const;

    // Reads a row selected with selectList() into a record.
    void readRow(Record& r, sqlite3_stmt* s) const;
    // The same for a few fields (by index): the select list and the read.
    std::string selectListOf(const std::vector<int>& fields) const;
    void readFields(Record& r, sqlite3_stmt* s, const std::vector<int>& fields) const;

private:
    TableInfo info_;
    std::vector<FieldDesc> fields_;
    std::vector<KeyDesc> keys_;
    std::vector<std::pair<std::string, std::string>> alternates_;
    std::vector<std::pair<std::string, std::string>> companions_; // name, CREATE statement
    std::vector<KeptColumn> kept_;
    Record* (*create_)();
    void (*destroy_)(Record*);
    void (*copy_)(Record&, const Record&);
    std::unique_ptr<Record, RecordDeleter> blank_;
    std::string sqlName_;
    std::string selectList_;
};

std::string quoteName(std::string_view name);

// A key named as a constant of its record type (Customer::CustomerNo_Key):
// the table it belongs to and its place there, usable wherever a key is.
struct KeyRef {
    const TableDesc& (*table)();
    int index;
    const KeyDesc& get() const { return table().keys()[std::size_t(index)]; }
    operator const KeyDesc&() const { return get(); }
    const std::string& name() const { return get().name; }
};

// Type-erased access for one member of a record type.
namespace detail {
template <class M>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
    using Rec = R;
    using Type = T;
};

template <class T>
void bindValue(sqlite3_stmt* s, int i, const T& v)
{
    if constexpr (FieldTraits<T>::type == FieldType::Text || FieldTraits<T>::type == FieldType::ZText)
        sqlite3_bind_text(s, i, v.str().data(), int(v.str().size()), SQLITE_STATIC);
    else if constexpr (FieldTraits<T>::type == FieldType::Real)
        sqlite3_bind_double(s, i, v);
    else
        sqlite3_bind_int64(s, i, std::int64_t(v));
}

template <class T>
void readValue(sqlite3_stmt* s, int i, T& v)
{
    if constexpr (FieldTraits<T>::type == FieldType::Text || FieldTraits<T>::type == FieldType::ZText) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        v.assignStored(text ? text : "", std::size_t(sqlite3_column_bytes(s, i)));
    } else if constexpr (FieldTraits<T>::type == FieldType::Real) {
        v = sqlite3_column_double(s, i);
    } else if constexpr (FieldTraits<T>::type == FieldType::Date) {
        v = std::int32_t(sqlite3_column_int(s, i));
    } else {
        v = T(sqlite3_column_int64(s, i));
    }
}

template <class T>
Value getValue(const T& v)
{
    if constexpr (FieldTraits<T>::type == FieldType::Text || FieldTraits<T>::type == FieldType::ZText)
        return Value(v.str());
    else if constexpr (FieldTraits<T>::type == FieldType::Real)
        return Value(double(v));
    else
        return Value(std::int64_t(v));
}

template <class T>
void setValue(T& v, const Value& x)
{
    if constexpr (FieldTraits<T>::type == FieldType::Text || FieldTraits<T>::type == FieldType::ZText) {
        if (const auto* text = std::get_if<std::string>(&x))
            v = std::string_view(*text);
        else
            v = toText(x);
    } else if constexpr (FieldTraits<T>::type == FieldType::Real)
        v = toReal(x);
    else if constexpr (FieldTraits<T>::type == FieldType::Date)
        v = std::int32_t(toInt(x));
    else
        v = T(toInt(x));
}

template <class T>
bool emptyValue(const T& v)
{
    if constexpr (FieldTraits<T>::type == FieldType::Text || FieldTraits<T>::type == FieldType::ZText)
        return v.empty();
    else if constexpr (FieldTraits<T>::type == FieldType::Date)
        return v.value == 0;
    else
        return v == 0;
}
} // namespace detail

// field<&Customer::Company>("Company"): the description of one member.
template <auto Member>
FieldDesc field(const char* name)
{
    using Info = detail::MemberOf<decltype(Member)>;
    using R = typename Info::Rec;
    using T = typename Info::Type;
    FieldDesc d;
    d.name = name;
    d.type = FieldTraits<T>::type;
    d.width = FieldTraits<T>::width;
    d.bind = [](const Record& r, sqlite3_stmt* s, int i) { detail::bindValue(s, i, static_cast<const R&>(r).*Member); };
    d.read = [](Record& r, sqlite3_stmt* s, int i) { detail::readValue(s, i, static_cast<R&>(r).*Member); };
    d.get = [](const Record& r) { return detail::getValue(static_cast<const R&>(r).*Member); };
    d.set = [](Record& r, const Value& v) { detail::setValue(static_cast<R&>(r).*Member, v); };
    d.isEmpty = [](const Record& r) { return detail::emptyValue(static_cast<const R&>(r).*Member); };
    d.copy = [](Record& to, const Record& from) { static_cast<R&>(to).*Member = static_cast<const R&>(from).*Member; };
    return d;
}

// describe<Customer>(info, fields, keys): the table description of record type R.
template <class R>
std::unique_ptr<TableDesc> describe(TableInfo info, std::vector<FieldDesc> fields, const std::vector<KeySpec>& keys)
{
    static_assert(std::is_base_of_v<Record, R>);
    return std::make_unique<TableDesc>(
        std::move(info), std::move(fields), keys, []() -> Record* { return new R(); },
        [](Record* r) { delete static_cast<R*>(r); },
        [](Record& to, const Record& from) { static_cast<R&>(to) = static_cast<const R&>(from); });
}

} // namespace files

// Helpers for declaring a record type and its description from one list:
//   #define CUSTOMER_FIELDS(X) X(Int32, RecordNo) X(Text<10>, CustomerNo) ...
//   struct Customer : files::Record { CUSTOMER_FIELDS(FILES_MEMBER) };
//   ... files::describe<Customer>(info, { CUSTOMER_FIELDS(FILES_FIELD) }, keys)   (with `using Self = Customer;`)
#define FILES_MEMBER(type, name) ::files::type name{};
#define FILES_FIELD(type, name) ::files::field<&Self::name>(#name),
