/*
 * Reads and writes the records of one table through a shared record buffer, and turns failures
 * into titles and texts for the operator. An operation passes the gate in ready(), runs SQL on the
 * connection and hands its status to done(), which turns it into a Level and, when asked, calls
 * the error handler. Methods whose names begin with try stay silent; their plain counterparts call
 * them and then report. Status, detail, code and key name are kept as members, so they survive
 * from the step that failed to the report. New records go through numbering and insert, changed
 * ones through a comparison with the stored row and a version check. A registry shared by the
 * whole process counts the opens of each table, to enforce exclusive use.
 */
#include "platform/files/FileManager.h"

#include <QFileInfo>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

namespace files {

// The operation's title wins over the status's: a locked file met while opening reads "File Access
// Error", not "File Is Locked". An operation without a title here falls through to the title of
// the status.
std::string errorTitle(const FileError& e)
{
    // A duplicate key and a record changed elsewhere have messages of their own.
    if (e.status != Status::DupKey && e.status != Status::RecordChanged) {
        switch (e.operation) {
        case Operation::Open:
            return "File Access Error";
        case Operation::Update:
            return "Record was not updated";
        case Operation::Delete:
            return "Record was not deleted";
        default:
            break;
        }
    }
    return errorTitle(e.status);
}

std::string errorTitle(Status s)
{
    switch (s) {
    case Status::DupKey:
        return "Duplicate Key Error";
    case Status::RecordChanged:
        return "Record Was Not Updated";
    case Status::RecordNotFound:
        return "Record Not Found";
    case Status::NoFile:
        return "File Not Found";
    case Status::Locked:
        return "File Is Locked";
    case Status::AccessDenied:
        return "Access Denied";
    case Status::NotOpen:
        return "File Not Open";
    case Status::InvalidFile:
        return "Invalid Data File";
    default:
        return "File Error";
    }
}

// Picks the sentence in three steps: by operation, then by the database's own words, then by
// status. With no detail the status title stands in, so a failed update with Status::Locked reads
// "An error (File Is Locked) was experienced when making changes to the ... file."
std::string errorText(const FileError& e)
{
    const std::string why = e.detail.empty() ? errorTitle(e.status) : e.detail;
    if (e.status != Status::DupKey && e.status != Status::RecordChanged) {
        switch (e.operation) {
        case Operation::Open:
            return "File " + e.table + " could not be opened.  Error: " + why + ".";
        case Operation::Update:
            return "An error (" + why + ") was experienced when making changes to the " + e.table + " file.";
        case Operation::Delete:
            return "An error (" + why + ") was experienced when deleting a record from the " + e.table + " file.";
        default:
            break;
        }
    }
    // What the database refused with says why, the same words for every file.
    if (e.code != 0 && !e.detail.empty() && e.status != Status::DupKey && e.status != Status::RecordChanged &&
        e.status != Status::RecordNotFound)
        return e.table + ": " + e.detail;
    // Failures this class words itself carry code 0, so they pass the test above and get the
    // sentence for their status here.
    switch (e.status) {
    case Status::DupKey:
        return "Adding this record creates a duplicate entry for the key: " + e.key;
    case Status::RecordChanged:
        return "This record was changed by another station.";
    case Status::RecordNotFound:
        return "The record was not found in " + e.table + ".";
    case Status::Locked:
        return e.table + " is in use by another station. Please try again.";
    case Status::AccessDenied:
        return e.table + " is opened exclusively by another user.";
    default:
        return e.table + ": " + (e.detail.empty() ? errorTitle(e.status) : e.detail);
    }
}

namespace {
// Opens of each table in this process, so that an exclusive open keeps out
// every other context and waits for none.
struct OpenRegistry {
    // Held for each look at or change of the map, since managers on different threads share it.
    std::mutex mutex;
    // Keyed by database path and table label, so the same table in two data folders is counted
    // apart.
    std::map<std::pair<QString, std::string>, std::pair<int, bool>> opens;  // count, exclusive
};
OpenRegistry& registry()
{
    static OpenRegistry r;
    return r;
}
} // namespace

// The connection cannot be copied, so it is held by reference and must outlive this object: the
// destructor still asks it for the path.
FileManager::FileManager(Connection& conn, const TableDesc& table, Record& buffer)
    : conn_(conn), table_(table), buffer_(buffer)
{
}

// Gives back each open that is still counted. One left in the registry would block an exclusive
// open of the table for the rest of the process.
FileManager::~FileManager()
{
    while (opens_ > 0)
        close();
}

// The one place where a status becomes a Level. It stores the status first, so the plain methods
// can report afterwards what their try form met. A failure returns Notify when no report is wanted
// or no handler is set; otherwise the handler decides the Level.
Level FileManager::done(Status st, bool report)
{
    status_ = st;
    if (st == Status::Ok)
        return Level::Benign;
    if (!report)
        return Level::Notify;
    if (!errors_)
        return Level::Notify;
    // A failure of the caller's own work on the connection (a commit) says why too.
    if (detail_.empty() && conn_.lastStatus() == st)
        takeConnectionError();
    // The key name goes along just for a duplicate, because errorKey_ may still hold the name from
    // an earlier failure.
    FileError e{st,  table_.label(), st == Status::DupKey ? errorKey_ : std::string(), detail_, conn_.inTransaction(),
                op_, code_};
    // The operation holds for this one report. Left standing, it would give the title of an open
    // or update to the next failure that comes through done() directly.
    op_ = Operation::Other;
    return errors_->fileError(e);
}

// Copies text and code at once, because the next failure on the same connection replaces them
// there.
void FileManager::takeConnectionError()
{
    detail_ = conn_.lastError();
    code_ = conn_.lastCode();
}

Level FileManager::reportAs(Operation op, Status st)
{
    op_ = op;
    return done(st, true);
}

Level FileManager::open()
{
    Level l = tryOpen();
    return l == Level::Benign ? l : reportAs(Operation::Open, status_);
}

// Opens are counted, and the first one alone enters the table in the registry. Refusal or failure
// takes back what this call added, so a failed open needs no close().
Level FileManager::tryOpen()
{
    detail_.clear();
    code_ = 0;
    if (opens_ == 0) {
        auto& reg = registry();
        // The guard ends with this block. That matters because close(), called further down when
        // ready() fails, locks the same mutex, and std::mutex must not be locked twice by one
        // thread.
        std::lock_guard lock(reg.mutex);
        // A missing entry is created here as count 0, not exclusive. Neither reason for refusal
        // applies to such an entry, so a refused open leaves no empty entry behind.
        auto& entry = reg.opens[{conn_.path(table_.store()), table_.label()}];
        // Any open is refused while the table is held exclusively, and an exclusive one also while
        // others have it open. With two shared opens counted, a third shared open makes it 3,
        // while an exclusive one gets AccessDenied.
        if (entry.second || (mode_ == OpenMode::Exclusive && entry.first > 0)) {
            detail_ = "opened exclusively elsewhere";
            code_ = 0;
            return done(Status::AccessDenied, false);
        }
        ++entry.first;
        entry.second = mode_ == OpenMode::Exclusive;
        registered_ = true;
    }
    ++opens_;
    // A lazy open skips the check of the table and leaves it to the first operation, which calls
    // ready() itself.
    if (!lazy_) {
        if (Status st = ready(); st != Status::Ok) {
            // Takes back just this call's count: with an earlier open still standing, the registry
            // entry and the cursor stay.
            close();
            return done(st, false);
        }
    }
    return done(Status::Ok, false);
}

// Inner closes merely lower the count; the last one drops the cursor and the registry entry. A
// close without an open does nothing.
void FileManager::close()
{
    if (opens_ == 0)
        return;
    if (--opens_ > 0)
        return;
    cursor_.reset();
    if (registered_) {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        auto key = std::make_pair(conn_.path(table_.store()), table_.label());
        auto& entry = reg.opens[key];
        // The entry goes with its last open, so the map holds just the tables in use and a later
        // exclusive open starts from zero.
        if (--entry.first <= 0)
            reg.opens.erase(key);
        else if (mode_ == OpenMode::Exclusive)
            entry.second = false;
        registered_ = false;
    }
}

// The gate before work on the table: it must be open and must exist. Whether a missing table is
// made or refused depends on create_.
Status FileManager::ready()
{
    if (opens_ == 0)
        return Status::NotOpen;
    if (!create_) {
        // Without create-when-missing, a missing table is an error, not a new table.
        int stored = conn_.storedVersion(table_);
        // Version 0 counts as a missing table only if the database itself can be opened. Without a
        // handle the call goes on to ensureTable, so that the connection's own reason is reported
        // instead of "does not exist".
        if (stored == 0 && conn_.handle(table_.store())) {
            detail_ = table_.diskName() + " does not exist";
            code_ = 0;
            return Status::NoFile;
        }
    }
    Status st = conn_.ensureTable(table_);
    if (st != Status::Ok)
        takeConnectionError();
    return st;
}

// An open made here counts like any other and is given back by close() or the destructor; further
// calls do not add to the count.
Level FileManager::useFile()
{
    // Opens the file when this context has not yet, then makes sure it is there.
    if (opens_ == 0)
        return open();
    Status st = ready();
    return st == Status::Ok ? done(st, false) : reportAs(Operation::Open, st);
}

Level FileManager::fetch(const KeyDesc& key)
{
    Level l = tryFetch(key);
    if (l == Level::Benign)
        return l;
    // Not found is an answer, not an error: the caller gets a blank record.
    if (status_ == Status::RecordNotFound) {
        table_.clear(buffer_);
        return Level::Notify;
    }
    return done(status_, true);
}

// Looks up the record by the key values now in the buffer. It is read into a record of its own and
// copied over on success, so a miss or a failure leaves the buffer with the values that were
// searched for.
Level FileManager::tryFetch(const KeyDesc& key)
{
    if (Status st = ready(); st != Status::Ok)
        return done(st, false);
    std::vector<int> fields;
    std::vector<Value> values;
    for (const KeyComponent& c : key.components) {
        fields.push_back(c.field);
        values.push_back(table_.fieldAt(c.field).get(buffer_));
    }
    RecordPtr found = table_.create();
    Status st = fetchFirst(conn_, table_, key, fields, values, Drafts::OwnStation, *found);
    if (st == Status::Ok)
        table_.copy(buffer_, *found);
    else if (st != Status::RecordNotFound)
        takeConnectionError();
    return done(st, false);
}

// Reads the record by _id into the buffer, replacing unsaved changes there. When the row is gone
// the buffer stays as it was.
Level FileManager::tryReget(std::int64_t id)
{
    if (Status st = ready(); st != Status::Ok)
        return done(st, false);
    Statement s = conn_.prepare(table_.store(),
                                "SELECT " + table_.selectList() + " FROM " + table_.sqlName() + " WHERE \"_id\" = ?");
    if (!s.valid())
        return done(conn_.lastStatus(), false);
    s.bindInt(1, id);
    int rc = s.step();
    if (rc == SQLITE_ROW) {
        table_.readRow(buffer_, s.get());
        return done(Status::Ok, false);
    }
    // SQLITE_DONE on the first step means that no row has this _id; any other code is a real
    // failure.
    return done(rc == SQLITE_DONE ? Status::RecordNotFound : conn_.fail(table_.store(), rc), false);
}

// Starts a new cursor at the key values the buffer holds at this moment, so they must be filled in
// before the call. Later changes to the buffer do not move it.
void FileManager::set(const KeyDesc& key)
{
    cursor_ = std::make_unique<View>(conn_, table_, &key);
    cursor_->setDrafts(Drafts::OwnStation);
    std::vector<Value> values;
    for (const KeyComponent& c : key.components)
        values.push_back(table_.fieldAt(c.field).get(buffer_));
    cursor_->setPosition(values, true);
    // Not fresh, so that previous() reads back from this position instead of jumping to the end.
    cursorFresh_ = false;
}

// Starts a cursor in key order without a position. Marked fresh, it serves both directions: a
// first previous() goes to the end and reads from there.
void FileManager::setAtStart(const KeyDesc& key)
{
    cursor_ = std::make_unique<View>(conn_, table_, &key);
    cursor_->setDrafts(Drafts::OwnStation);
    cursorFresh_ = true;
}

// Running out of records is the normal end of a loop, so RecordNotFound comes back as Notify
// without a message; other failures are reported.
Level FileManager::next()
{
    Level l = tryNext();
    return l == Level::Benign || status_ == Status::RecordNotFound ? l : done(status_, true);
}

Level FileManager::tryNext()
{
    if (Status st = ready(); st != Status::Ok)
        return done(st, false);
    // Without a set() or setAtStart() before it, the walk uses a view with no key.
    if (!cursor_) {
        cursor_ = std::make_unique<View>(conn_, table_, nullptr);
        cursor_->setDrafts(Drafts::OwnStation);
    }
    // From here on the cursor stands somewhere, and previous() must go back from there rather than
    // from the end.
    cursorFresh_ = false;
    return done(cursor_->next(buffer_), false);
}

Level FileManager::previous()
{
    Level l = tryPrevious();
    return l == Level::Benign || status_ == Status::RecordNotFound ? l : done(status_, true);
}

Level FileManager::tryPrevious()
{
    if (Status st = ready(); st != Status::Ok)
        return done(st, false);
    if (!cursor_) {
        cursor_ = std::make_unique<View>(conn_, table_, nullptr);
        cursor_->setDrafts(Drafts::OwnStation);
        cursorFresh_ = true;
    }
    // Applies to the first move alone: jumping to the end again on a later call would return the
    // same last record each time.
    if (cursorFresh_)
        cursor_->toEnd();
    cursorFresh_ = false;
    return done(cursor_->previous(buffer_), false);
}

// Built at the first insert and kept, as the columns come from the table's description alone. With
// fields A and B and no kept columns it ends in ("_rowver","_draft","_station","A","B") VALUES
// (1,?,?,?,?).
const std::string& FileManager::insertSql() const
{
    if (!insertSql_.empty())
        return insertSql_;
    // The fields' part is the table's select list as it stands: quoting a
    // hundred names anew at every insert cost as much as writing a line.
    static constexpr std::string_view own = "\"_id\",\"_rowver\",\"_draft\"";
    const std::string& selected = table_.selectList();
    // Cuts the three own columns off the front, so the select list must begin with exactly that
    // text. From "_id","_rowver","_draft","A","B" this leaves ,"A","B" with its leading comma,
    // which joins it to "_station".
    const std::string_view fields = std::string_view(selected).substr(own.size());
    const std::size_t columns = table_.fields().size() + table_.keptColumns().size();
    std::string& sql = insertSql_;
    sql.reserve(64 + table_.sqlName().size() + fields.size() + 3 * columns);
    sql += "INSERT INTO ";
    sql += table_.sqlName();
    sql += " (\"_rowver\",\"_draft\",\"_station\"";
    sql += fields;
    for (const KeptColumn& c : table_.keptColumns()) {
        sql += ',';
        sql += quoteName(c.name);
    }
    // The 1 is the first row version, which writeNew also puts in the buffer. The two placeholders
    // after it take the draft mark and the station, then come the fields and the kept columns.
    sql += ") VALUES (1,?,?";
    for (std::size_t i = 0; i < columns; ++i)
        sql += ",?";
    sql += ')';
    return sql;
}

// The placeholders stand in the order doUpdate binds them: draft mark, changed fields, kept
// columns, _id, _rowver. Change one side and the other must follow. The version in the WHERE
// clause guards against a write by another station: if the buffer holds 4 and the row has moved to
// 5, no row matches. With no field changed the statement still raises the version.
std::string FileManager::updateSql(bool draft, const std::vector<const FieldDesc*>& changed, bool kept) const
{
    std::string sql = "UPDATE " + table_.sqlName() + " SET \"_rowver\" = \"_rowver\" + 1";
    if (draft)
        sql += ", \"_draft\" = ?";
    for (const FieldDesc* f : changed)
        sql += ", " + quoteName(f->name) + " = ?";
    if (kept)
        for (const KeptColumn& c : table_.keptColumns())
            sql += ", " + quoteName(c.name) + " = ?";
    sql += " WHERE \"_id\" = ? AND \"_rowver\" = ?";
    return sql;
}

// Whether a kept column is derived from this field, so that writing the field means writing the
// kept columns too.
bool FileManager::followed(const FieldDesc& f) const
{
    const std::vector<KeptColumn>& kept = table_.keptColumns();
    return std::any_of(kept.begin(), kept.end(), [&](const KeptColumn& c) { return c.follows(f); });
}

// The next number of each auto-numbered key: the highest present plus one
// (in the whole table, or within the group of the first component).
Status FileManager::numberKeys(Record& r, bool renumber)
{
    // On a repeat the list must survive: it tells which fields were numbered here and which the
    // caller filled in.
    if (!renumber)
        numbered_.clear();
    for (const KeyDesc& k : table_.keys()) {
        if (k.autoNumber == 0)
            continue;
        // The last component of the key takes the number; in mode 2 the first one names the group.
        const KeyComponent& target = k.components.back();
        const FieldDesc& f = table_.fieldAt(target.field);
        bool mine = std::find(numbered_.begin(), numbered_.end(), f.index) != numbered_.end();
        // At first a field is numbered only while it is 0, so a number the caller set stays. On a
        // repeat the field is no longer 0, and the list decides: if 18 was given and turned out
        // taken, it is replaced, while a caller's own 18 is left alone.
        if (renumber ? !mine : toInt(f.get(r)) != 0)
            continue;
        const bool floor = k.autoNumber == 1 && table_.store() == Store::Data;
        if (floor && !renumber && conn_.inTransaction()) {
            const auto last = std::find_if(lastNumbers_.begin(), lastNumbers_.end(),
                                           [&](const LastNumber& n) { return n.field == f.index; });
            // Same serial and same count of changes mean that nothing was written since the number
            // was noted. After 41 the next insert then takes 42 without a query; one write to
            // another table in between raises the count, and the query runs again.
            if (last != lastNumbers_.end() && last->serial == conn_.writeSerial() &&
                last->changes == sqlite3_total_changes64(conn_.handle(Store::Data))) {
                f.set(r, Value(last->number + 1));
                if (!mine)
                    numbered_.push_back(f.index);
                continue;
            }
        }
        Statement s = conn_.prepare(table_.store(), k.highestSql);
        if (!s.valid())
            return conn_.lastStatus();
        // At most one parameter is bound: the group's value in mode 2, or the floor's key in mode
        // 1 on the shared data. In mode 1 on the station's own database there is none.
        if (k.autoNumber == 2)
            s.bind(1, table_.fieldAt(k.components[0].field).get(r));
        if (floor)
            s.bindText(1, numberFloorKey(table_, f));
        // Stays 0 when the query gives no row, and SQLite reads a NULL as 0 too, so the first
        // number is 1.
        std::int64_t high = 0;
        int rc = s.step();
        if (rc == SQLITE_ROW)
            high = sqlite3_column_int64(s.get(), 0);
        else if (rc != SQLITE_DONE)
            return conn_.fail(table_.store(), rc);
        s.reset();
        f.set(r, Value(high + 1));
        if (!mine)
            numbered_.push_back(f.index);
    }
    return Status::Ok;
}

// Only within a write transaction: it holds the database's write lock from
// its start to its end, so the numbers this connection gave are the highest
// until it writes something else (which moves its count of changes) or the
// transaction ends or rolls back (which moves its serial).
void FileManager::rememberNumbers()
{
    // Outside a transaction another station could take the next number at any moment, so nothing
    // is worth remembering.
    if (table_.store() != Store::Data || !conn_.inTransaction())
        return;
    // Taken after the insert, so the insert's own change is included and the next numbering finds
    // the same count.
    const std::int64_t changes = sqlite3_total_changes64(conn_.handle(Store::Data));
    for (const KeyDesc& k : table_.keys()) {
        // Numbers within a group are left out: an entry is found by its field alone, and each
        // group has a highest number of its own.
        if (k.autoNumber != 1)
            continue;
        const FieldDesc& f = table_.fieldAt(k.components.back().field);
        // A number the caller set need not be the highest, so it must not become the base for the
        // next one.
        if (std::find(numbered_.begin(), numbered_.end(), f.index) == numbered_.end())
            continue;
        auto last = std::find_if(lastNumbers_.begin(), lastNumbers_.end(),
                                 [&](const LastNumber& n) { return n.field == f.index; });
        if (last == lastNumbers_.end())
            last = lastNumbers_.insert(lastNumbers_.end(), LastNumber{f.index});
        *last = {f.index, conn_.writeSerial(), changes, toInt(f.get(buffer_))};
    }
}

// For a table labelled Orders and a field No this gives "number:Orders.No". Numbers are looked up
// under this text, so a change to label or field name leads to a different entry.
std::string numberFloorKey(const TableDesc& table, const FieldDesc& field)
{
    return "number:" + table.label() + "." + field.name;
}

// Finds which unique key a refused write ran into, by looking for another record with the buffer's
// values in each of them. The first match gives errorKey_, which the message shows and doInsert
// uses to decide on another try. If no match is found the name stays empty, and the result is
// still DupKey.
Status FileManager::identifyDuplicate()
{
    errorKey_.clear();
    for (const KeyDesc& k : table_.keys()) {
        if (!k.unique)
            continue;
        std::string sql = "SELECT 1 FROM " + table_.sqlName() + " WHERE \"_id\" <> ?";
        if (!k.condition.empty())
            sql += " AND " + k.condition;
        for (const std::string& e : k.columnExpr)
            sql += " AND " + e + " = ?";
        sql += " LIMIT 1";
        Statement s = conn_.prepare(table_.store(), sql);
        if (!s.valid())
            continue;
        // Leaves out the record itself, which on an update would match its own stored values. A
        // new record has _id 0 here.
        s.bindInt(1, buffer_._id);
        bool allEmpty = true;
        for (std::size_t i = 0; i < k.components.size(); ++i) {
            const FieldDesc& f = table_.fieldAt(k.components[i].field);
            allEmpty = allEmpty && f.isEmpty(buffer_);
            // Placeholder 1 is the _id, so component 0 goes to 2, component 1 to 3. This relies on
            // columnExpr having the same order as the components.
            s.bind(int(i) + 2, f.get(buffer_));
        }
        // Such a key does not count records whose components are all empty, so equal empty values
        // cannot be the cause.
        if (k.excludeEmpty && allEmpty)
            continue;
        if (s.step() == SQLITE_ROW) {
            errorKey_ = k.name;
            break;
        }
    }
    return Status::DupKey;
}

// A write outside a transaction is refused as a transaction is, while the
// station waits to register.
Status FileManager::writable()
{
    if (table_.store() != Store::Data || conn_.inTransaction() || conn_.mayWrite(table_.store()))
        return Status::Ok;
    takeConnectionError();
    return conn_.lastStatus();
}

// Inserts the buffer as a new row, either as a draft marked with this station's number or as a
// finished record with station 0. On success the buffer gets the row's _id and version; on failure
// its draft mark is put back.
Status FileManager::writeNew(bool draft)
{
    if (Status st = writable(); st != Status::Ok)
        return st;
    Statement s = conn_.prepare(table_.store(), insertSql());
    if (!s.valid())
        return conn_.lastStatus();
    s.bindInt(1, draft ? 1 : 0);
    s.bindInt(2, draft ? conn_.station() : 0);
    // Follows the draft mark and the station. With five fields they take 3 to 7, and the kept
    // columns start at 8.
    int i = 3;
    for (const FieldDesc& f : table_.fields())
        f.bind(buffer_, s.get(), i++);
    const std::uint8_t wasDraft = buffer_._draft;
    // Set before the kept columns are worked out, because their values depend on the draft mark as
    // well as on the fields.
    buffer_._draft = draft ? 1 : 0;
    for (const KeptColumn& c : table_.keptColumns())
        s.bindInt(i++, c.value(buffer_));
    int rc = s.step();
    if (rc != SQLITE_DONE) {
        buffer_._draft = wasDraft;
        Status st = conn_.fail(table_.store(), rc);
        // Taken before identifyDuplicate runs its own queries on the same connection.
        takeConnectionError();
        return st == Status::DupKey ? identifyDuplicate() : st;
    }
    // Read straight after the insert, since another insert on this connection would replace it.
    buffer_._id = sqlite3_last_insert_rowid(conn_.handle(table_.store()));
    buffer_._rowver = 1;
    buffer_._draft = draft ? 1 : 0;
    return Status::Ok;
}

// Numbers and adds the record, taking the numbers again when another station
// took the same ones first: three attempts.
Status FileManager::doInsert()
{
    if (Status st = ready(); st != Status::Ok)
        return st;
    detail_.clear();
    code_ = 0;
    errorKey_.clear();
    const bool draft = false;
    // The highest value read and the insert are one step, so no other station
    // numbers in between. The caller's transaction already is one: a
    // savepoint in it would copy every page the insert touches to its
    // statement journal.
    std::optional<Transaction> own;
    // Needed just when a key is numbered on the shared data and the caller has no transaction
    // open. Leaving the function without a commit rolls it back.
    if (table_.store() == Store::Data && !conn_.inTransaction() &&
        std::any_of(table_.keys().begin(), table_.keys().end(), [](const KeyDesc& k) { return k.autoNumber != 0; })) {
        own.emplace(conn_);
        if (!own->ok())
            return own->status();
    }
    Status st = Status::Ok;
    for (int attempt = 0; attempt < 3; ++attempt) {
        st = numberKeys(buffer_, attempt > 0);
        if (st != Status::Ok)
            return st;
        st = writeNew(draft);
        // Worth noting just in the caller's transaction; one of our own ends with this insert.
        if (st == Status::Ok && !own)
            rememberNumbers();
        if (st != Status::DupKey)
            break;
        // New numbers help only if the duplicate lies on a numbered key. On another key the same
        // values would collide again, so the loop ends.
        bool onNumbered = false;
        for (const KeyDesc& k : table_.keys())
            if (k.autoNumber && k.name == errorKey_)
                onNumbered = true;
        if (!onNumbered)
            break;
    }
    // The row exists only once the commit succeeds. If it fails, _id goes back to 0, so the buffer
    // no longer points to a row that was rolled back.
    if (st == Status::Ok && own) {
        st = own->commit();
        if (st != Status::Ok) {
            detail_ = conn_.lastError();
            buffer_._id = 0;
        }
    }
    return st;
}

Level FileManager::insert()
{
    Level l = tryInsert();
    return l == Level::Benign ? l : done(status_, true);
}

// Two ways in: a draft made by primeAutoInc already has its row and is finished by an update;
// anything else becomes a new row.
Level FileManager::tryInsert()
{
    if (buffer_._id != 0 && buffer_._draft) {
        if (Status st = ready(); st != Status::Ok)
            return done(st, false);
        // Cleared first, so that doUpdate sees a difference from the stored mark and writes it.
        // After a failure it is set again, so the record can be tried once more or dropped with
        // cancelAutoInc.
        buffer_._draft = 0;
        Status st = doUpdate();
        if (st != Status::Ok)
            buffer_._draft = 1;
        return done(st, false);
    }
    // The buffer may still hold a record read earlier. Dropping its _id and version makes this a
    // new row and leaves the old one alone.
    buffer_._id = 0;
    buffer_._rowver = 0;
    return done(doInsert(), false);
}

Level FileManager::primeAutoInc()
{
    Level l = tryPrimeAutoInc();
    return l == Level::Benign ? l : done(status_, true);
}

// Stores the buffer as a draft row, so that its number is taken while the operator fills in the
// rest. insert() later finishes that row and cancelAutoInc() removes it.
Level FileManager::tryPrimeAutoInc()
{
    if (Status st = ready(); st != Status::Ok)
        return done(st, false);
    detail_.clear();
    code_ = 0;
    errorKey_.clear();
    buffer_._id = 0;
    buffer_._rowver = 0;
    // The number is reserved in a short write transaction of its own.
    Transaction t(conn_);
    if (!t.ok())
        return done(t.status(), false);
    Status st = Status::Ok;
    for (int attempt = 0; attempt < 3; ++attempt) {
        st = numberKeys(buffer_, attempt > 0);
        if (st != Status::Ok)
            break;
        st = writeNew(true);
        if (st != Status::DupKey)
            break;
    }
    // On failure there is no commit, and the transaction rolls back when it goes out of scope.
    if (st == Status::Ok)
        st = t.commit();
    // With _id 0 a later cancelAutoInc() finds nothing to delete and insert() starts a new row.
    if (st != Status::Ok)
        buffer_._id = 0;
    return done(st, false);
}

// Makes a draft from the record in the buffer. Fields of unique keys are blanked while the draft
// is stored, or it would collide with its original, and are then put back in the buffer alone.
// With a numbered No and a unique Code "A1", the draft row gets a new No and a blank Code, while
// the buffer shows "A1" for the operator to change before insert().
Level FileManager::primeCopy()
{
    std::vector<int> numbering, shared; // the fields the numbering takes care of; the unique keys' others
    for (const KeyDesc& k : table_.keys())
        if (k.autoNumber != 0) {
            numbering.push_back(k.components.back().field);
            if (k.autoNumber == 2)
                numbering.push_back(k.components.front().field); // the group it is counted in stays
        }
    auto has = [](const std::vector<int>& v, int f) { return std::find(v.begin(), v.end(), f) != v.end(); };
    for (const KeyDesc& k : table_.keys())
        if (k.unique)
            for (const KeyComponent& c : k.components)
                if (!has(numbering, c.field) && !has(shared, c.field))
                    shared.push_back(c.field);
    RecordPtr blank = table_.create();
    table_.clear(*blank);
    RecordPtr values = table_.create();
    table_.copy(*values, buffer_);
    buffer_._draft = 0;
    for (const KeyDesc& k : table_.keys())
        if (k.autoNumber != 0) {
            // Blanked because numberKeys leaves a number that is not 0 as it is, and the copy
            // would keep the original's.
            const FieldDesc& f = table_.fieldAt(k.components.back().field);
            f.set(buffer_, f.get(*blank));
        }
    for (int i : shared)
        table_.fieldAt(i).set(buffer_, table_.fieldAt(i).get(*blank));
    // Reports a failure itself, so the handler runs before the buffer is restored below.
    const Level l = primeAutoInc();
    if (l == Level::Benign)
        for (int i : shared)
            table_.fieldAt(i).set(buffer_, table_.fieldAt(i).get(*values));
    else
        table_.copy(buffer_, *values);
    return l;
}

// Removes the draft row when the operator gives up. A buffer without a stored row, or with a
// finished record, is left alone and counts as success.
Level FileManager::cancelAutoInc()
{
    if (buffer_._id == 0 || !buffer_._draft)
        return done(Status::Ok, false);
    if (Status st = ready(); st != Status::Ok)
        return done(st, true);
    // The test on _draft keeps a row that has meanwhile become a finished record. Deleting no row
    // is not an error here.
    Statement s = conn_.prepare(table_.store(),
                                "DELETE FROM " + table_.sqlName() + " WHERE \"_id\" = ? AND \"_draft\" <> 0");
    if (!s.valid())
        return done(conn_.lastStatus(), true);
    s.bindInt(1, buffer_._id);
    int rc = s.step();
    if (rc != SQLITE_DONE)
        return done(conn_.fail(table_.store(), rc), true);
    buffer_._id = 0;
    buffer_._draft = 0;
    return done(Status::Ok, false);
}

// Reads the stored row, compares versions, then writes the differences. A row that is gone or has
// another version gives RecordChanged, and the buffer keeps the caller's values.
Status FileManager::doUpdate()
{
    detail_.clear();
    code_ = 0;
    errorKey_.clear();
    if (buffer_._id == 0)
        return Status::RecordNotFound;
    if (Status st = writable(); st != Status::Ok)
        return st;
    // Only what differs from the stored record is written: SQLite rewrites
    // every index on a column the statement sets, changed or not, and an
    // invoice has two dozen of them.
    RecordPtr stored = table_.create();
    {
        // The block ends this statement, and with it the read, before the update starts.
        Statement r = conn_.prepare(table_.store(), "SELECT " + table_.selectList() + " FROM " + table_.sqlName() +
                                                        " WHERE \"_id\" = ?");
        if (!r.valid())
            return conn_.lastStatus();
        r.bindInt(1, buffer_._id);
        const int rc = r.step();
        if (rc == SQLITE_DONE)
            return Status::RecordChanged; // deleted by another station
        if (rc != SQLITE_ROW) {
            Status st = conn_.fail(table_.store(), rc);
            takeConnectionError();
            return st;
        }
        table_.readRow(*stored, r.get());
    }
    if (stored->_rowver != buffer_._rowver)
        return Status::RecordChanged;
    std::vector<const FieldDesc*> changed;
    for (const FieldDesc& f : table_.fields())
        if (f.get(buffer_) != f.get(*stored))
            changed.push_back(&f);
    const bool draft = stored->_draft != buffer_._draft;
    // The kept columns follow a change of their fields or of the draft mark.
    const bool kept = draft || std::any_of(changed.begin(), changed.end(), [&](const FieldDesc* f) {
                          return followed(*f);
                      });
    Statement s = conn_.prepare(table_.store(), updateSql(draft, changed, kept));
    if (!s.valid())
        return conn_.lastStatus();
    // Runs through the placeholders in the order updateSql wrote them.
    int i = 1;
    if (draft)
        s.bindInt(i++, buffer_._draft);
    for (const FieldDesc* f : changed)
        f->bind(buffer_, s.get(), i++);
    if (kept)
        for (const KeptColumn& c : table_.keptColumns())
            s.bindInt(i++, c.value(buffer_));
    s.bindInt(i++, buffer_._id);
    s.bindInt(i++, buffer_._rowver);
    int rc = s.step();
    if (rc != SQLITE_DONE) {
        Status st = conn_.fail(table_.store(), rc);
        takeConnectionError();
        return st == Status::DupKey ? identifyDuplicate() : st;
    }
    // Outside a transaction another station can write between the read above and this statement.
    // The version in the WHERE clause then matches no row, and the zero count shows it.
    if (sqlite3_changes(conn_.handle(table_.store())) == 0)
        return Status::RecordChanged;
    // Follows the + 1 in the statement, so a second update from the same buffer matches: 4 becomes
    // 5 on both sides.
    ++buffer_._rowver;
    return Status::Ok;
}

Level FileManager::update()
{
    Level l = tryUpdate();
    if (l == Level::Benign)
        return l;
    // Saved because reading the record again overwrites status_; the caller must still find
    // RecordChanged there, not the Ok of the second read.
    const Status st = status_;
    l = reportAs(Operation::Update, st);
    // After the message the record is read again, as the other station left it.
    if (st == Status::RecordChanged && buffer_._id != 0) {
        tryReget(buffer_._id);
        status_ = st;
    }
    return l;
}

Level FileManager::tryUpdate()
{
    if (Status st = ready(); st != Status::Ok)
        return done(st, false);
    return done(doUpdate(), false);
}

// Deletes by _id alone, without comparing versions as doUpdate does, so a record changed by
// another station in the meantime is deleted too. The buffer keeps its contents.
Status FileManager::doDelete()
{
    if (buffer_._id == 0)
        return Status::RecordNotFound;
    if (Status st = writable(); st != Status::Ok)
        return st;
    Statement s = conn_.prepare(table_.store(), "DELETE FROM " + table_.sqlName() + " WHERE \"_id\" = ?");
    if (!s.valid())
        return conn_.lastStatus();
    s.bindInt(1, buffer_._id);
    int rc = s.step();
    if (rc != SQLITE_DONE)
        return conn_.fail(table_.store(), rc);
    // No row deleted means the record was already gone.
    if (sqlite3_changes(conn_.handle(table_.store())) == 0)
        return Status::RecordNotFound;
    return Status::Ok;
}

Level FileManager::deleteRecord()
{
    Level l = tryDeleteRecord();
    return l == Level::Benign ? l : reportAs(Operation::Delete, status_);
}

Level FileManager::tryDeleteRecord()
{
    if (Status st = ready(); st != Status::Ok)
        return done(st, false);
    return done(doDelete(), false);
}

Status FileManager::addAmounts(const std::vector<std::pair<std::string, double>>& amounts)
{
    std::vector<std::pair<std::string, Value>> values;
    for (const auto& [name, amount] : amounts)
        values.emplace_back(name, Value(amount));
    return writeStored(values, true);
}

// Takes the columns in the order of the list writeStored builds: version first, then the fields,
// so field 0 is in column 1. Other fields of the buffer keep their values, saved or not.
void FileManager::readFigures(sqlite3_stmt* s, const std::vector<const FieldDesc*>& fields)
{
    buffer_._rowver = sqlite3_column_int64(s, 0);
    for (std::size_t j = 0; j < fields.size(); ++j)
        fields[j]->read(buffer_, s, int(j) + 1);
}

// Writes the named fields straight to the stored row, without a version check. Relative amounts
// are added by the database, so changes by two stations both count: 100 with + 5 and + 3 ends at
// 108. The version goes up, so a station holding the older record gets RecordChanged at its next
// update, while this buffer takes over the new version and figures.
Status FileManager::writeStored(const std::vector<std::pair<std::string, Value>>& values, bool relative)
{
    if (Status st = ready(); st != Status::Ok)
        return st;
    if (buffer_._id == 0)
        return Status::RecordNotFound;
    if (Status st = writable(); st != Status::Ok)
        return st;
    std::vector<const FieldDesc*> fields;
    std::string sql = "UPDATE " + table_.sqlName() + " SET \"_rowver\" = \"_rowver\" + 1";
    for (const auto& [name, value] : values) {
        const FieldDesc* f = table_.field(name);
        // An unknown name, or an amount for a text field, stops the call before anything is
        // written.
        if (!f || (relative && f->isText())) {
            detail_ = "no number field " + name;
            code_ = 0;
            return Status::FileSystem;
        }
        fields.push_back(f);
        sql += ", " + quoteName(f->name) + " = " + (relative ? quoteName(f->name) + " + ?" : std::string("?"));
    }
    sql += " WHERE \"_id\" = ?";
    std::string figures = "\"_rowver\"";
    for (const FieldDesc* f : fields)
        figures += ", " + quoteName(f->name);
    // Inside a write transaction no other station writes between the change
    // and reading it back, and the two plain statements cost less than
    // RETURNING, which gathers its rows in a table of its own; outside one,
    // RETURNING keeps them one step.
    const bool readBack = conn_.inTransaction();
    if (!readBack)
        sql += " RETURNING " + figures;
    int rc;
    {
        Statement s = conn_.prepare(table_.store(), sql);
        if (!s.valid())
            return conn_.lastStatus();
        int i = 1;
        for (const auto& v : values)
            s.bind(i++, v.second);
        // After the loop i is the placeholder behind the last value, the one for _id.
        s.bindInt(i, buffer_._id);
        rc = s.step();
        if (readBack && rc == SQLITE_DONE && sqlite3_changes(conn_.handle(table_.store())) == 0)
            return Status::RecordNotFound;
        if (!readBack) {
            // RETURNING gives a row for the record it changed, so finishing without one means that
            // no record has this _id.
            if (rc == SQLITE_DONE)
                return Status::RecordNotFound;
            if (rc != SQLITE_ROW)
                return conn_.fail(table_.store(), rc);
            readFigures(s.get(), fields);
            // Finish the statement so the change is complete before it is reset.
            while ((rc = s.step()) == SQLITE_ROW) {
            }
        }
        if (rc != SQLITE_DONE)
            return conn_.fail(table_.store(), rc);
    }
    if (readBack) {
        // Runs after the update's statement has gone out of scope, and reads the same columns that
        // RETURNING would give.
        Statement r = conn_.prepare(table_.store(),
                                    "SELECT " + figures + " FROM " + table_.sqlName() + " WHERE \"_id\" = ?");
        if (!r.valid())
            return conn_.lastStatus();
        r.bindInt(1, buffer_._id);
        rc = r.step();
        if (rc != SQLITE_ROW)
            return rc == SQLITE_DONE ? Status::RecordNotFound : conn_.fail(table_.store(), rc);
        readFigures(r.get(), fields);
    }
    // The kept columns follow from the stored record, of which this wrote a part.
    if (std::any_of(fields.begin(), fields.end(), [&](const FieldDesc* f) { return followed(*f); }))
        return conn_.keepColumns(table_, buffer_._id);
    return Status::Ok;
}

Level FileManager::addTo(const std::vector<std::pair<std::string, double>>& amounts)
{
    return done(addAmounts(amounts), true);
}

Level FileManager::tryAddTo(const std::vector<std::pair<std::string, double>>& amounts)
{
    return done(addAmounts(amounts), false);
}

// Sets the fields to the given values instead of adding to them, so text fields are allowed as
// well.
Level FileManager::trySetStored(const std::vector<std::pair<std::string, Value>>& values)
{
    return done(writeStored(values, false), false);
}

// Deletes the finished records and leaves drafts, which stations may still be filling in. The
// buffer and the cursor are not touched.
Level FileManager::tryEmpty()
{
    if (Status st = ready(); st != Status::Ok)
        return done(st, false);
    const int rc = conn_.exec(table_.store(), "DELETE FROM " + table_.sqlName() + " WHERE \"_draft\" = 0");
    return done(rc == SQLITE_OK ? Status::Ok : conn_.lastStatus(), false);
}

// Gives 0 for an empty table and for a failed count alike; tryCount() tells them apart.
std::int64_t FileManager::records()
{
    std::int64_t n = 0;
    return tryCount(n) == Level::Benign ? n : 0;
}

// Counts finished records without drafts. The result is set to 0 first, so a failure does not
// leave the caller's old number standing.
Level FileManager::tryCount(std::int64_t& n)
{
    n = 0;
    detail_.clear();
    code_ = 0;
    if (Status st = ready(); st != Status::Ok)
        return done(st, false);
    Statement s = conn_.prepare(table_.store(), "SELECT COUNT(*) FROM " + table_.sqlName() + " WHERE \"_draft\" = 0");
    if (!s.valid()) {
        takeConnectionError();
        return done(conn_.lastStatus(), false);
    }
    // COUNT(*) gives one row even for an empty table, so anything else is a failure.
    if (const int rc = s.step(); rc != SQLITE_ROW) {
        const Status st = conn_.fail(table_.store(), rc);
        takeConnectionError();
        return done(st, false);
    }
    n = sqlite3_column_int64(s.get(), 0);
    return done(Status::Ok, false);
}

} // namespace files
