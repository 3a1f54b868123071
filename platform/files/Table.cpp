/*
 * Turns a table's declaration into the SQL and row access the rest of the layer works from. The
 * constructor numbers the fields, resolves each key against them and builds the key's SQL pieces
 * once; the statements that create the table and its indexes are put together from those pieces on
 * request. Kept columns, companions and alternate names are added after construction, so they must
 * be in place before the SQL that depends on them is asked for. Rows come back by column position,
 * which ties each select list to its reader. The free functions at the top convert values, trim
 * text and quote names.
 */
#include "platform/files/Table.h"

#include <QString>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace files {

// A real is cut toward zero, so 3.9 gives 3 and -3.9 gives -3. Text is read as decimal up to the
// first character that does not fit: "12abc" gives 12, and text without a leading number gives 0.
std::int64_t toInt(const Value& v)
{
    if (auto p = std::get_if<std::int64_t>(&v))
        return *p;
    if (auto p = std::get_if<double>(&v))
        return std::int64_t(*p);
    return std::strtoll(std::get<std::string>(v).c_str(), nullptr, 10);
}

double toReal(const Value& v)
{
    if (auto p = std::get_if<double>(&v))
        return *p;
    if (auto p = std::get_if<std::int64_t>(&v))
        return double(*p);
    return std::strtod(std::get<std::string>(v).c_str(), nullptr);
}

// Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 gives "0.3" and not
// "0.30000000000000004". Very large or small reals come out with an exponent.
std::string toText(const Value& v)
{
    if (auto p = std::get_if<std::string>(&v))
        return *p;
    if (auto p = std::get_if<std::int64_t>(&v))
        return std::to_string(*p);
    return QString::number(std::get<double>(v), 'g', 15).toStdString();
}

// Counts code points, not bytes. The result points into s and lives no longer than its buffer.
std::string_view cutUtf8View(std::string_view s, int maxChars)
{
    int chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character; any other byte starts one. The cut
        // falls only before a starting byte, so no character is split: "é1" is C3 A9 31, and with
        // maxChars 1 the loop stops at 31 and returns the two bytes of "é".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == maxChars)
                return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

std::string cutUtf8(std::string_view s, int maxChars)
{
    return std::string(cutUtf8View(s, maxChars));
}

// Strips NUL bytes as well as spaces, in any mixture, from the end only; text made up of nothing
// else becomes empty. The result is a view into s.
std::string_view rtrim(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0'))
        --n;
    return s.substr(0, n);
}

QString clip(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return text.left(n);
}

// A quote inside the name is doubled, as SQL asks: a"b becomes "a""b".
std::string quoteName(std::string_view name)
{
    std::string q = "\"";
    for (char c : name) {
        if (c == '"')
            q += '"';
        q += c;
    }
    q += '"';
    return q;
}

// Date shares INT32 with Int32, so the stored type alone cannot tell the two apart. SQLite does
// not enforce the width in TEXT(10); it only records it in the schema.
std::string FieldDesc::sqlType() const
{
    switch (type) {
    case FieldType::UInt8:
        return "UINT8";
    case FieldType::Int16:
        return "INT16";
    case FieldType::Int32:
    case FieldType::Date:
        return "INT32";
    case FieldType::Real:
        return "REAL";
    case FieldType::Text:
        return "TEXT(" + std::to_string(width) + ")";
    case FieldType::ZText:
        return "ZTEXT(" + std::to_string(width) + ")";
    }
    return "INT32";
}

namespace {
// Callers use the pointer they have just tested without a further check, which holds only because
// this never returns.
[[noreturn]] void badDescription(const std::string& table, const std::string& what)
{
    // A wrong dictionary is a programming fault; stop before any data is touched.
    std::fprintf(stderr, "Table %s: %s\n", table.c_str(), what.c_str());
    std::abort();
}

// The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can be.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

TableDesc::TableDesc(TableInfo info, std::vector<FieldDesc> fields, const std::vector<KeySpec>& keys,
                     Record* (*create)(), void (*destroy)(Record*), void (*copy)(Record&, const Record&))
    : info_(std::move(info)), fields_(std::move(fields)), create_(create), destroy_(destroy), copy_(copy)
{
    sqlName_ = quoteName(info_.label);
    selectList_ = "\"_id\",\"_rowver\",\"_draft\"";
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // Set before the keys are resolved, because key components and kept columns refer to
        // fields by this index.
        fields_[i].index = int(i);
        for (std::size_t j = 0; j < i; ++j)
            if (sameName(fields_[j].name, fields_[i].name))
                badDescription(info_.label, "field " + fields_[i].name + " is declared twice");
        selectList_ += "," + quoteName(fields_[i].name);
    }

    keys_.reserve(keys.size());
    for (const KeySpec& ks : keys) {
        KeyDesc k;
        k.name = ks.name;
        k.unique = (ks.flags & Unique) != 0;
        // Primary is 3 and contains the Unique bit, so the whole mask is compared; a test for
        // non-zero would make every Unique key (1 & 3 = 1) primary.
        k.primary = (ks.flags & Primary) == Primary;
        k.noCase = (ks.flags & CaseSensitive) == 0;
        k.excludeEmpty = (ks.flags & IncludeEmpty) == 0;
        k.autoNumber = ks.autoNumber;
        k.index = int(keys_.size());
        // The pointer stays good because a TableDesc can be neither copied nor moved.
        k.table = this;
        k.indexName = quoteName(ks.name);
        if (ks.components.empty())
            badDescription(info_.label, "key " + ks.name + " has no components");
        for (const std::string& c : ks.components) {
            bool desc = !c.empty() && c[0] == '-';
            std::string fname = desc ? c.substr(1) : c;
            const FieldDesc* f = field(fname);
            if (!f)
                badDescription(info_.label, "key " + ks.name + " names unknown field " + fname);
            k.components.push_back({f->index, desc});
            std::string expr = quoteName(f->name);
            // Text columns are created with COLLATE NOCASE, so only a case-sensitive key has to
            // name its collation.
            if (f->isText() && !k.noCase)
                expr += " COLLATE BINARY";
            k.columnExpr.push_back(expr);
        }
        // Code 1 numbers the single component; code 2 numbers the second within each value of the
        // first.
        if ((k.autoNumber == 1 && k.components.size() != 1) || (k.autoNumber == 2 && k.components.size() != 2))
            badDescription(info_.label, "key " + ks.name + " does not fit its auto-number code");

        // Leaves out a record only when all its components are empty: for a text A and a number B
        // the condition is NOT ("A" = '' AND "B" = 0), so a record with just B filled stays in. A
        // unique key therefore accepts any number of records that are wholly empty in it.
        if (k.excludeEmpty) {
            std::string all;
            for (const KeyComponent& c : k.components) {
                const FieldDesc& f = fields_[std::size_t(c.field)];
                if (!all.empty())
                    all += " AND ";
                all += quoteName(f.name) + (f.isText() ? " = ''" : " = 0");
            }
            k.condition = "NOT (" + all + ")";
        }
        // Backward flips each component's own direction: A, B DESC becomes A DESC, B.
        for (std::size_t i = 0; i < k.components.size(); ++i) {
            const char* sep = i ? ", " : "";
            k.orderForward += sep + k.columnExpr[i] + (k.components[i].descending ? " DESC" : "");
            k.orderBackward += sep + k.columnExpr[i] + (k.components[i].descending ? "" : " DESC");
        }
        // The number is the last component under either code. The "1" is a condition that always
        // holds, so that AND can follow. At most one ? is left to bind: the first component's
        // value for code 2, the "_meta" key for code 1 in the Data store, and none for code 1
        // elsewhere. With a highest number of 41 and a floor of 57 the statement yields 57; IFNULL
        // is needed because SQLite's two-argument MAX is NULL if either side is.
        if (k.autoNumber != 0) {
            const FieldDesc& f = fields_[std::size_t(k.components.back().field)];
            k.highestSql = "SELECT " + quoteName(f.name) + " FROM " + sqlName_ + " WHERE " +
                           (k.condition.empty() ? "1" : k.condition);
            if (k.autoNumber == 2)
                k.highestSql += " AND " + k.columnExpr[0] + " = ?";
            // The index serves either direction of a scan.
            k.highestSql += " ORDER BY " + k.columnExpr.back() + " DESC LIMIT 1";
            // Numbers that records lost in a repair used are never given again:
            // their floor is read in the same statement.
            if (k.autoNumber == 1 && info_.store == Store::Data)
                k.highestSql = "SELECT MAX(IFNULL((" + k.highestSql +
                               "), 0), IFNULL((SELECT CAST(\"value\" AS INTEGER) FROM \"_meta\" WHERE \"key\" = ?), 0))";
        }
        // A unique key has no ties among the records it holds.
        if (!k.unique) {
            // The id makes the order total, and its direction turns with the rest, so backward is
            // the exact reverse of forward.
            k.orderForward += ", \"_id\"";
            k.orderBackward += ", \"_id\" DESC";
        }
        keys_.push_back(std::move(k));
    }
    blank_ = RecordPtr(create_(), RecordDeleter{destroy_});
}

// The prefix is dropped only if something follows the colon. Null for an unknown name; the
// constructor calls this too, once the fields are numbered.
const FieldDesc* TableDesc::field(std::string_view name) const
{
    if (name.size() > info_.prefix.size() + 1 && name[info_.prefix.size()] == ':'
        && sameName(name.substr(0, info_.prefix.size()), info_.prefix))
        name = name.substr(info_.prefix.size() + 1);
    for (const FieldDesc& f : fields_)
        if (sameName(f.name, name))
            return &f;
    return nullptr;
}

const KeyDesc* TableDesc::key(std::string_view name) const
{
    for (const KeyDesc& k : keys_)
        if (sameName(k.name, name))
            return &k;
    return nullptr;
}

void TableDesc::clear(Record& r) const { copy_(r, *blank_); }

// One field without a copy function makes it a copy of the whole record. That is decided before
// anything is written.
void TableDesc::copyFields(Record& to, const Record& from, const std::vector<int>& fields) const
{
    for (const int i : fields)
        if (!fields_[std::size_t(i)].copy)
            return copy_(to, from);
    to._id = from._id;
    to._rowver = from._rowver;
    to._draft = from._draft;
    for (const int i : fields)
        fields_[std::size_t(i)].copy(to, from);
}

std::string TableDesc::ownerIsDraftSql(bool otherStations) const
{
    const TableDesc* owner = draftOwner();
    if (!owner)
        return {};
    // The key may have more components than there are owner fields; the fields are matched to its
    // leading ones.
    const KeyDesc* k = owner->key(info_.owner.key);
    if (!k || k->components.size() < info_.owner.fields.size())
        badDescription(info_.label, "its owner's key " + info_.owner.key + " does not fit");
    // Unqualified names are the owner's; the key's condition lets its index serve.
    std::string sql = "EXISTS (SELECT 1 FROM " + owner->sqlName() + " WHERE ";
    if (!k->condition.empty())
        sql += k->condition + " AND ";
    for (std::size_t i = 0; i < info_.owner.fields.size(); ++i) {
        const FieldDesc* f = field(info_.owner.fields[i]);
        if (!f)
            badDescription(info_.label, "its owner's field " + info_.owner.fields[i] + " is unknown");
        // Qualified with this table's own name to reach the outer row, so the enclosing query must
        // not give the table an alias.
        sql += k->columnExpr[i] + " = " + sqlName_ + "." + quoteName(f->name) + " AND ";
    }
    sql += "\"_draft\" <> 0";
    if (otherStations)
        sql += " AND \"_station\" <> ?";
    return sql + ")";
}

void TableDesc::addAlternateName(std::string oldName, std::string fieldName)
{
    if (!field(fieldName))
        badDescription(info_.label, "alternate name for unknown field " + fieldName);
    alternates_.emplace_back(std::move(oldName), std::move(fieldName));
}

void TableDesc::addCompanion(std::string name, std::string createSql)
{
    companions_.emplace_back(std::move(name), std::move(createSql));
}

bool KeptColumn::follows(const FieldDesc& f) const
{
    return std::find(from.begin(), from.end(), f.index) != from.end();
}

// Table and column are quoted as one name, so the dot is part of it and does not separate a
// schema.
std::string KeptColumn::indexName(const std::string& table) const { return quoteName(table + "." + name); }

void TableDesc::addKeptColumn(std::string name, const std::vector<std::string>& fromFields,
                              std::int64_t (*value)(const Record&))
{
    if (name.empty() || name[0] != '_' || !value)
        badDescription(info_.label, "kept column " + name + " needs a name starting with _ and a value");
    // The name has been moved from here on, so later messages take it from c.
    KeptColumn c{std::move(name), {}, value};
    for (const std::string& f : fromFields) {
        const FieldDesc* d = field(f);
        if (!d)
            badDescription(info_.label, "kept column " + c.name + " follows unknown field " + f);
        c.from.push_back(d->index);
    }
    kept_.push_back(std::move(c));
}

// SQLite uses a partial index only where the query's own condition implies col <> 0.
std::string TableDesc::keptIndexSql(const KeptColumn& c) const
{
    const std::string col = quoteName(c.name);
    return "CREATE INDEX IF NOT EXISTS " + c.indexName(info_.label) + " ON " + sqlName_ + " (" + col + ") WHERE " +
           col + " <> 0";
}

// No column but the id is left to hold NULL: empty is '' or 0, which the key conditions rely on.
std::string TableDesc::createSql() const
{
    std::string sql = "CREATE TABLE IF NOT EXISTS " + sqlName_
        + " (\"_id\" INTEGER PRIMARY KEY, \"_rowver\" INTEGER NOT NULL DEFAULT 1,"
          " \"_draft\" INTEGER NOT NULL DEFAULT 0, \"_station\" INTEGER NOT NULL DEFAULT 0";
    for (const FieldDesc& f : fields_) {
        sql += ", " + quoteName(f.name) + " " + f.sqlType() + " NOT NULL DEFAULT ";
        sql += f.isText() ? "'' COLLATE NOCASE" : "0";
    }
    for (const KeptColumn& c : kept_)
        sql += ", " + quoteName(c.name) + " INTEGER NOT NULL DEFAULT 0";
    sql += ")";
    return sql;
}

// IF NOT EXISTS goes by name alone, so an index already there keeps its old definition when the
// key's changes. Index names share one namespace in a database, and a key's index bears only the
// key's name, so key names must differ between tables stored together.
std::vector<std::string> TableDesc::indexSql() const
{
    std::vector<std::string> out;
    for (const KeyDesc& k : keys_) {
        std::string sql = std::string("CREATE ") + (k.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + k.indexName
            + " ON " + sqlName_ + " (";
        for (std::size_t i = 0; i < k.components.size(); ++i) {
            if (i)
                sql += ", ";
            sql += k.columnExpr[i] + (k.components[i].descending ? " DESC" : "");
        }
        sql += ")";
        if (!k.condition.empty())
            sql += " WHERE " + k.condition;
        out.push_back(std::move(sql));
    }
    // Drafts of one station are found again at its restart.
    out.push_back("CREATE INDEX IF NOT EXISTS " + quoteName(draftsIndex()) + " ON " + sqlName_
                  + " (\"_station\") WHERE \"_draft\" <> 0");
    for (const KeptColumn& c : kept_)
        out.push_back(keptIndexSql(c));
    return out;
}

// Expects the statement to stand on a row selected with selectList(): three fixed columns, then
// the fields from column 3 in declared order.
void TableDesc::readRow(Record& r, sqlite3_stmt* s) const
{
    r._id = sqlite3_column_int64(s, 0);
    r._rowver = sqlite3_column_int64(s, 1);
    r._draft = std::uint8_t(sqlite3_column_int(s, 2));
    int col = 3;
    for (const FieldDesc& f : fields_)
        f.read(r, s, col++);
}

std::string TableDesc::selectListOf(const std::vector<int>& fields) const
{
    std::string list = "\"_id\",\"_rowver\",\"_draft\"";
    for (int i : fields)
        list += "," + quoteName(fieldAt(i).name);
    return list;
}

// Takes the same list, in the same order, as selectListOf: for {4, 1}, column 3 goes to field 4
// and column 4 to field 1. Fields not listed keep what the record held before.
void TableDesc::readFields(Record& r, sqlite3_stmt* s, const std::vector<int>& fields) const
{
    r._id = sqlite3_column_int64(s, 0);
    r._rowver = sqlite3_column_int64(s, 1);
    r._draft = std::uint8_t(sqlite3_column_int(s, 2));
    int col = 3;
    for (int i : fields)
        fieldAt(i).read(r, s, col++);
}

} // namespace files
