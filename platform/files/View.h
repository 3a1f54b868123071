#pragma once

#include "platform/files/Connection.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace files {

// One record read by a view, with the records its joins found (null where an
// outer join found none).
struct Row {
    RecordPtr record;
    std::vector<RecordPtr> joined;
};

// A view's filter as a value: an SQL part with bound values where an index can
// serve, and a check per record for the rest. Never text pasted into SQL.
struct Condition {
    std::string sql; // with ? placeholders; empty for none
    std::vector<Value> binds;
    std::function<bool(const Row&)> check; // empty for none
    // Typed by the operator (a query, a listing's filter): read as given. Only
    // a condition the code wrote is refused for fixing a key's next field.
    bool typed = false;
    // The SQL of the typed conditions `both` joined into this one.
    std::vector<std::string> typedParts = {};

    bool empty() const { return sql.empty() && !check; }
    // Both conditions must hold.
    static Condition both(Condition a, Condition b);
};

// Which reserved drafts a read sees: views, lists and reports none, nor the
// records of a draft document (the lines of a new invoice); a document's own
// reads the records of this station's draft documents; a file manager this
// station's drafts too, so a form finds what it reserved.
enum class Drafts { Hidden, OwnDocument, OwnStation };

// Records of one table in a key's order, from a position, within a range and
// a filter, read in pages by key. Reading the next page costs the same however
// large the table is: each page is found by seeking the key from the last
// record read, one seek per key prefix, ties broken on the record id. No
// statement stays open between pages.
class View {
public:
    // key null: the order in which records were added.
    View(Connection& conn, const TableDesc& table, const KeyDesc* key);
    View(View&&) noexcept;
    ~View();

    const TableDesc& table() const { return table_; }
    const KeyDesc* key() const { return key_; }

    // Only records whose leading key components equal `equal`, and whose next
    // component lies between low and high (inclusive, either may be absent).
    void setRange(std::vector<Value> equal, std::optional<Value> low = {}, std::optional<Value> high = {});
    // A filter that fixes the next key field by equality ("CustomerNo" = ?
    // on a customer's key) makes every page skip the rows before it: that is
    // the range's work. Such a filter is refused when strict (tests stop
    // there, naming the key and field) unless the operator typed it;
    // otherwise it is read as given.
    void setFilter(Condition c);
    static void setStrict(bool on);
    // A record of `joined` found by its key, whose fields (first of each pair)
    // equal the primary record's (second). Inner joins leave out records without
    // one. `fields` names the joined fields read (the others stay blank); none: all.
    int addJoin(const TableDesc& joined, const KeyDesc& key,
                const std::vector<std::pair<std::string, std::string>>& links, bool inner,
                const std::vector<std::string>& fields = {});
    void setDrafts(Drafts d);
    // Only these fields of the table are read, with those the view itself
    // needs (its key's, its order's, its joins' links); the others stay
    // blank. None: all. A run over many records that shows a few fields of
    // a wide record would otherwise copy every one of them.
    void setFields(const std::vector<std::string>& names);
    void setPageSize(int n) { pageSize_ = n > 0 ? n : 1; }
    // A walk over every record it takes, start to end (a report's rows): its
    // pages follow the key's index whatever the filter names. Another index
    // serving the filter would have each page sort everything the filter
    // takes, which grows with the square of the records; a walk reads the
    // key's order once.
    void setWalk(bool walk)
    {
        walk_ = walk;
        sqlCache_.clear();
        ++shape_;
    }
    // A walk read forward page after page (a report's rows) has its next pages
    // read while the caller works through this one, on threads and
    // connections of their own. A page is taken only if the view still reads
    // from where it began and as it did, and nothing was written through this
    // view's connection meanwhile; otherwise it is read again here. Nothing is
    // read ahead while this connection's transaction writes: another
    // connection cannot see those rows.
    void setReadAhead(bool on) { readAhead_ = on; }

    // An order no key gives: by these fields of the table or of its joins,
    // ties on the record id, in place of the key's (which still ranges).
    // The database sorts the ids once, as the first page is read from the
    // start; the pages then fetch their records by id.
    struct OrderField {
        int join = -1;  // -1 the table itself, else the join's number
        int field = 0;
        bool descending = false;
        // A date field by its year and month alone, so the fields after it
        // order each month's records.
        bool byMonth = false;
    };
    void setOrder(std::vector<OrderField> fields);

    // Positions. A position lies between two records: reading forward gives
    // the record after it, reading backward the record before it.
    void toStart();
    void toEnd();
    // Just before the record (it comes next forward) or just after it.
    void setPosition(const Record& r, bool before);
    // At key values alone (id 0): before or after every record that has them.
    void setPosition(const std::vector<Value>& keyValues, bool before, std::int64_t id = 0);

    // Reads up to n records after the position (forward) or before it
    // (backward, nearest first) and moves the position past them.
    Status read(int n, bool forward, std::vector<Row>& out);

    // Record by record, through a page buffer: RecordNotFound at either end.
    Status next(Record& into);
    Status previous(Record& into);
    // The joined records of the record next()/previous() returned last.
    const std::vector<RecordPtr>& joined() const { return current_; }
    // The fields of a join's records that are read (the others stay blank); empty: all.
    const std::vector<int>& joinedFields(int join) const { return joins_[std::size_t(join)].fields; }

    // Key values of a record in this view's key.
    std::vector<Value> keyValues(const Record& r) const;
    // The same into room of the caller's, which a read record after record reuses.
    void keyValuesInto(const Record& r, std::vector<Value>& into) const;

    // How many records the view reads, counted by the database where no
    // inner join or check in code decides; otherwise by reading them.
    Status count(std::int64_t& out);

private:
    struct Position {
        enum Kind { Start, End, At } kind = Start;
        std::vector<Value> values;
        std::int64_t id = 0;
        bool before = true;
        bool operator==(const Position&) const = default;
    };
    struct Ahead;
    // The reading half of `o` on another connection: what its pages' reads
    // use, without its position, buffers or spare records.
    View(const View& o, Connection& conn);
    struct JoinDesc {
        const TableDesc* table;
        const KeyDesc* key;
        std::vector<std::pair<int, int>> links; // joined field, primary field
        bool inner;
        std::vector<int> fields; // the fields read; empty: all
        // A page's look-ups in one statement: its text around the values,
        // and the statements by their number of values, built as needed.
        std::string select, from;
        std::vector<std::string> sqlOf;
        std::vector<Value> binds;
        std::string sorted; // the join of the sorting statement, on the table as "_p"
        std::vector<RecordPtr> spare; // records read before, to be read into again
        // A page's distinct values, the room kept from page to page, and
        // where each lies by its hash (open addressing).
        std::vector<std::vector<Value>> distinct;
        std::vector<Value> probe;
        std::vector<std::size_t> placed;
    };

    // Past the record read in that direction, its position in room reused.
    void setPast(Position& p, const Record& r, bool forward) const;
    // The table and its joins' exist before a read lock is taken: creating
    // one inside it would have to wait for writers while holding them up.
    Status ensureTables();
    Status fetchRaw(const Position& from, bool forward, int limit, std::vector<RecordPtr>& out);
    // The page read ahead from the position, if it is one this read may take.
    bool takeAhead(bool forward, int batch, std::vector<RecordPtr>& raw, std::vector<std::vector<RecordPtr>>& joined);
    // Asks for the batches after the position, which a whole batch read forward left.
    void askAhead(int batch);
    Status readJoins(const std::vector<RecordPtr>& raw, std::vector<std::vector<RecordPtr>>& found);
    bool complete(RecordPtr rec, std::vector<RecordPtr> joined, Row& row);
    const std::string& levelSql(int level, bool forward, int idCompare, int width, int fixed);
    void rebuildBase();
    std::string orderBy(bool forward, std::size_t equalComponents) const;
    void resetBuffer();
    Status step(Record& into, bool forward);
    Status readSorted(int n, bool forward, std::vector<Row>& out);
    Status sortIds();
    void setPositionAfterCurrent(bool forward);
    void checkFilter();
    // The fields a read selects (settled at the first read after a change).
    void settleFields();
    // A record to read a row into: one the page buffer is done with where
    // there is one. A read sets every field it selects and no other, so the
    // fields it leaves out are still blank; making and freeing a wide record
    // for every row would cost more than reading it.
    static RecordPtr reuse(const TableDesc& table, std::vector<RecordPtr>& spare);
    static void keep(RecordPtr r, std::vector<RecordPtr>& spare);
    void readInto(Record& r, sqlite3_stmt* s) const;

    static constexpr int RowLevel = 30;
    static constexpr std::size_t Unplaced = std::size_t(-1);
    // Distinct join values looked up by one statement, a page's worth: a
    // page with fewer has a statement of its own size, since a repeat would
    // cost its seek as any value does.
    static constexpr int JoinBatch = 64;
    // Records kept to be read into again: the pages a walk's readers have
    // ahead (eight of up to a hundred rows) and the one read meanwhile, so
    // that none is made and freed on another thread while the walk goes on.
    static constexpr std::size_t SpareMost = 16 * JoinBatch;
    static const std::string& joinSql(JoinDesc& j, std::size_t count);

    Connection& conn_;
    const TableDesc& table_;
    const KeyDesc* key_;
    bool ascending_ = false;
    Drafts drafts_ = Drafts::Hidden;
    int pageSize_ = 50;
    bool walk_ = false;

    std::vector<Value> rangeEqual_;
    std::optional<Value> rangeLow_, rangeHigh_;
    Condition filter_;
    bool filterChecked_ = true;
    std::vector<JoinDesc> joins_;
    std::vector<int> wanted_; // setFields'; empty: all
    std::vector<int> fields_; // what is read, once settled; empty: all
    std::string selected_;    // their select list
    bool fieldsSettled_ = false;

    std::vector<OrderField> order_;
    bool sorted_ = false;
    std::vector<std::int64_t> ids_; // in the order's sequence, once sorted
    std::size_t sortedAt_ = 0;      // the next id forward
    bool seek_ = true;              // sortedAt_ is found from the position at the next read

    std::string base_; // the WHERE conditions every query repeats
    std::vector<Value> baseBinds_;
    // Where base_'s conditions beyond the drafts' begin, in its text and binds.
    std::size_t draftsEnd_ = 0, draftBinds_ = 0;
    std::map<int, std::string> sqlCache_;

    Position pos_; // after the last record read (or scanned past)

    // The page buffer of next()/previous(), and the record they returned last.
    bool bufForward_ = true;
    std::vector<Row> buf_;
    std::size_t bufAt_ = 0;
    std::vector<RecordPtr> spare_; // the table's records, as JoinDesc::spare
    // Rows' lists of joined records, emptied, for the next page's rows: one
    // made for each row and freed on another thread costs as much as its look-up.
    std::vector<std::vector<RecordPtr>> slotSpare_;
    bool hasCur_ = false;
    std::vector<Value> curValues_;
    std::int64_t curId_ = 0;
    std::vector<RecordPtr> current_;

    bool readAhead_ = false;
    // Counts the changes of what a page's reads are (range, filter, joins,
    // fields, order): a reader made before one reads otherwise.
    std::uint64_t shape_ = 0;
    std::unique_ptr<Ahead> ahead_;
};

// The first record of `table` whose fields equal the given values, in key
// order (a fetch by key).
Status fetchFirst(Connection& conn, const TableDesc& table, const KeyDesc& key, const std::vector<int>& fields,
                  const std::vector<Value>& values, Drafts drafts, Record& into);

// Every record of the key's table whose leading key fields equal `equal`, in
// key order: for the few records of one document (its lines, its finance
// rows), also while this station's document is a draft. A read that fails
// stops there and says why; `each` has then seen only what was read before.
Status readRange(Connection& conn, const KeyDesc& key, std::vector<Value> equal,
                 const std::function<void(const Record&)>& each);
// The same through a view of rangeView() kept for many ranges of one shape
// (the rows under each record of a listing): its statements are made once.
View rangeView(Connection& conn, const KeyDesc& key);
Status readRange(View& v, std::vector<Value> equal, const std::function<void(const Record&)>& each);

template <class R>
Status readRange(Connection& conn, const KeyDesc& key, std::vector<Value> equal, std::vector<R>& out)
{
    out.clear();
    return readRange(conn, key, std::move(equal), [&](const Record& r) { out.push_back(static_cast<const R&>(r)); });
}

} // namespace files
