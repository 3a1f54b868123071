#pragma once

#include "platform/files/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace files {

// What a file operation was doing when it failed; the message says it.
enum class Operation { Other, Open, Insert, Update, Delete };

// A file error as the error manager receives it.
struct FileError {
    Status status = Status::Ok;
    std::string table;   // the table's label
    std::string key;     // the key's name text, for duplicate keys
    std::string detail;  // what the database said
    bool inTransaction = false;  // a presenter must not ask while one is open
    Operation operation = Operation::Other;
    int code = 0; // the database's result code when it refused; detail then names the cause
};

// The standard title and text of a file error.
std::string errorTitle(Status s);
std::string errorTitle(const FileError& e);
std::string errorText(const FileError& e);
// The "_meta" row that holds the lowest number an auto-numbered field may
// give again minus one (a repair keeps the numbers of lost records used).
std::string numberFloorKey(const TableDesc& table, const FieldDesc& field);

// Where file managers report errors; the error manager implements it.
class ErrorHandler {
public:
    virtual ~ErrorHandler() = default;
    virtual Level fileError(const FileError& e) = 0;
};

enum class OpenMode { Shared, Exclusive };

// Opens, reads, writes, numbers and deletes the records of one table for one
// context, through that context's record buffer. Operations return Benign on
// success; the plain ones report a failure to the error manager and return its
// level, the Try ones return Notify and leave the report to the caller.
class FileManager {
public:
    FileManager(Connection& conn, const TableDesc& table, Record& buffer);
    ~FileManager();
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    const TableDesc& table() const { return table_; }
    Record& buffer() { return buffer_; }
    Connection& connection() { return conn_; }

    void setErrors(ErrorHandler* e) { errors_ = e; }
    ErrorHandler* errors() const { return errors_; }
    void setOpenMode(OpenMode m) { mode_ = m; }
    void setCreate(bool on) { create_ = on; }
    // Deferred: the table is first touched by the first read or write.
    void setLazyOpen(bool on) { lazy_ = on; }

    // Opens are counted; the file closes with the last close.
    Level open();
    Level tryOpen();
    void close();
    bool isOpen() const { return opens_ > 0; }
    // Makes sure a deferred open has really reached the table.
    Level useFile();

    // The first record in key order whose key equals the buffer's key values.
    Level fetch(const KeyDesc& key);
    Level tryFetch(const KeyDesc& key);
    // The stored record with this id (as a list hands one over).
    Level tryReget(std::int64_t id);

    // Positions the key order: at the buffer's key values, or at neither end
    // (then next() starts at the first record and previous() at the last).
    void set(const KeyDesc& key);
    void setAtStart(const KeyDesc& key);
    Level next();
    Level tryNext();
    Level previous();
    Level tryPrevious();

    // Adds the buffer as a new record, numbering its auto-numbered keys. A
    // reserved draft (see primeAutoInc) is written in place and stops being one.
    Level insert();
    Level tryInsert();
    // Numbers the auto-numbered keys and reserves the number by adding the
    // record at once, as a draft of this station.
    Level primeAutoInc();
    Level tryPrimeAutoInc();
    // Makes the buffer a new record that keeps the values of the one it
    // holds (a copy) and reserves it as primeAutoInc does: numbers of its own
    // for the auto-numbered keys, no row of the copied record. The reserved
    // row leaves out the other unique keys' values, which the copy shares
    // with its source until they are changed; the buffer keeps them.
    Level primeCopy();
    // Removes the record a cancelled insert reserved.
    Level cancelAutoInc();

    // Writes the buffer over the record it was read from, unless another
    // station changed that record in between.
    Level update();
    Level tryUpdate();
    Level deleteRecord();
    Level tryDeleteRecord();
    // Removes every record of the table (drafts of other forms stay); the
    // caller frames it in its transaction.
    Level tryEmpty();

    // Adds the amounts to the stored fields (x = x + ?), relative to whatever
    // another station stored meanwhile; the buffer gets the new figures.
    Level addTo(const std::vector<std::pair<std::string, double>>& amounts);
    Level tryAddTo(const std::vector<std::pair<std::string, double>>& amounts);
    // Sets these fields of the stored record alone, whatever else the buffer
    // holds unsaved; the buffer gets them and the new row version.
    Level trySetStored(const std::vector<std::pair<std::string, Value>>& values);

    // Records in the table, drafts left out; 0 when they cannot be counted.
    std::int64_t records();
    // The same, with why it failed kept (status, errorDetail) and not reported.
    Level tryCount(std::int64_t& n);

    // Records the outcome of a caller's own work on this file and reports a failure.
    Level report(Status st) { return done(st, true); }
    Level note(Status st) { return done(st, false); }

    Status status() const { return status_; }
    const std::string& errorKey() const { return errorKey_; }
    const std::string& errorDetail() const { return detail_; }

private:
    Level done(Status st, bool report);
    Level reportAs(Operation op, Status st);
    Status ready();
    Status numberKeys(Record& r, bool renumber);
    Status writable();
    Status writeNew(bool draft);
    Status doUpdate();
    Status doDelete();
    Status doInsert();
    Status addAmounts(const std::vector<std::pair<std::string, double>>& amounts);
    Status writeStored(const std::vector<std::pair<std::string, Value>>& values, bool relative);
    // The row version and the fields a stored write changed, as a row of s gives them.
    void readFigures(sqlite3_stmt* s, const std::vector<const FieldDesc*>& fields);
    Status identifyDuplicate();
    // Made once: its text is the statement cache's key at every insert.
    const std::string& insertSql() const;
    // Whether a kept column follows the field.
    bool followed(const FieldDesc& f) const;
    std::string updateSql(bool draft, const std::vector<const FieldDesc*>& changed, bool kept) const;

    Connection& conn_;
    const TableDesc& table_;
    Record& buffer_;
    ErrorHandler* errors_ = nullptr;
    OpenMode mode_ = OpenMode::Shared;
    bool create_ = true;
    bool lazy_ = false;
    int opens_ = 0;
    bool registered_ = false;
    std::unique_ptr<View> cursor_;
    bool cursorFresh_ = false;
    std::vector<int> numbered_;  // fields this insert numbered itself
    // The number a table-wide key last gave within the open write transaction,
    // with the connection's changes right after it: while neither moved, it
    // is still the highest, and the next insert needs no lookup.
    struct LastNumber {
        int field = -1;
        std::uint64_t serial = 0;
        std::int64_t changes = -1;
        std::int64_t number = 0;
    };
    std::vector<LastNumber> lastNumbers_;
    void rememberNumbers();
    mutable std::string insertSql_;
    void takeConnectionError();

    Status status_ = Status::Ok;
    std::string errorKey_;
    std::string detail_;
    int code_ = 0;
    Operation op_ = Operation::Other;
};

} // namespace files
