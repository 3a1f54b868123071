#pragma once

#include "platform/files/LockWait.h"
#include "platform/files/Table.h"

#include <QString>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory>
#include <set>
#include <string>

namespace platform {
class World;
}

namespace files {

enum class JournalMode { Rollback, Wal };

// A prepared statement borrowed from a connection's cache. It is reset when it
// goes out of scope, so no statement stays stepping past the caller's work.
class Statement {
public:
    Statement() = default;
    Statement(Statement&& o) noexcept { *this = std::move(o); }
    Statement& operator=(Statement&& o) noexcept;
    ~Statement();

    bool valid() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    void bind(int i, const Value& v);
    void bindInt(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    void bindReal(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
    void bindText(int i, const std::string& v) { sqlite3_bind_text(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT); }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(stmt_); }
    void reset();

private:
    friend class Connection;
    Statement(sqlite3_stmt* s, bool* inUse) : stmt_(s), inUse_(inUse) {}
    sqlite3_stmt* stmt_ = nullptr;
    bool* inUse_ = nullptr;  // null: not cached, finalized on release
};

// One context's way to its data: the shared database in the data folder and,
// opened when first used, the station's own database in the working folder.
class Connection {
public:
    struct Options {
        QString dataDatabase;   // <data folder>/Corvanta.rkd
        QString workDatabase;   // <working folder>/TempFile.rkd
        std::int64_t station = 0;
        int busyTimeoutMs = 10000;
        // Only for a database this connection creates; an existing one keeps its own.
        JournalMode newJournal = JournalMode::Rollback;
        // The data database's page cache, in KiB.
        int cacheKib = 65536;
    };

    static Options defaults(const platform::World& world);

    explicit Connection(const platform::World& world);
    explicit Connection(Options options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the store's database on first use; null when it cannot be opened (see lastError).
    sqlite3* handle(Store store);
    // Closes both stores (no transaction may be open); the next use opens them again.
    void close();
    const QString& path(Store store) const { return store == Store::Data ? options_.dataDatabase : options_.workDatabase; }
    // The station's number: the world's (which a late registration changes)
    // unless one was set here.
    std::int64_t station() const;
    void setStation(std::int64_t s)
    {
        options_.station = s;
        ownStation_ = true;
    }
    // The same books and station, for another connection of this process
    // (a read on a thread of its own).
    Options sameBooks() const;
    // Rows this connection has written, in either store, since it opened them.
    std::int64_t rowsWritten() const;
    // Whether a transaction that writes is open on either store: what it
    // wrote shows to no other connection yet.
    bool writing() const;
    // How long a write waits for one other station's lock.
    void setBusyTimeout(int ms);
    int busyTimeout() const { return options_.busyTimeoutMs; }
    // False, with the reason as the last failure, while the station waits to
    // register: until then it writes nothing to the shared data.
    bool mayWrite(Store store);

    // A cached prepared statement; invalid when the store is unavailable or the SQL is wrong.
    Statement prepare(Store store, const std::string& sql);
    // Runs SQL without results; returns the SQLite result code.
    int exec(Store store, const std::string& sql);
    // The same for one statement that is run often (a transaction's own), prepared once.
    int run(Store store, const std::string& sql);
    // BEGIN IMMEDIATE, letting the stations that already wait go first.
    int beginWrite(Store store);

    // The journal mode recorded for the data folder.
    JournalMode journalMode();

    // Creates the table and its keys when the database does not have it yet.
    Status ensureTable(const TableDesc& table);
    // Whether the database holds the table now (another station may have
    // dropped it); one found gone is made again by the next ensureTable.
    bool hasTable(const TableDesc& table);
    // Sets the table's kept columns from each stored record (only the one
    // record with that _id, when given) where they differ.
    Status keepColumns(const TableDesc& table, std::int64_t id = 0);
    // The structure version the database recorded for a table; 0 when it has none.
    int storedVersion(const TableDesc& table);

    // Transaction nesting on the shared database (see Transaction).
    int depth() const { return depth_; }
    bool inTransaction() const { return depth_ > 0; }
    // Changes with every outermost write transaction begun and every rollback
    // at any depth: what was read within one stays true while it is the same,
    // unless this connection itself writes (BEGIN IMMEDIATE keeps the
    // database's write lock to the end, so no other station can).
    std::uint64_t writeSerial() const { return writeSerial_; }

    Status lastStatus() const { return failure_.status; }
    // What the last failure was, in the operator's words where the cause is
    // known ("the disk is full"), else as the database put it.
    const std::string& lastError() const { return failure_.why; }
    // The database's extended result code of the last failure; 0 when it was ours.
    int lastCode() const { return failure_.code; }
    Status fail(Store store, int rc);  // records the error of a failed call
    static Status statusOf(int rc);
    // Writes a statistics row without figures for each index that has none, so
    // the run's PRAGMA optimize leaves its table alone.
    static void giveUnratedIndexesStatistics(sqlite3* db);
    // The cause an operator can act on, for a store and a result code; "" when none is known.
    static std::string causeOf(Store store, int rc);

private:
    friend class Transaction;
    struct Db {
        sqlite3* db = nullptr;
        bool tried = false;
        struct Cached {
            sqlite3_stmt* stmt = nullptr;
            std::unique_ptr<bool> inUse;
        };
        std::unordered_map<std::string, Cached> cache;
        std::set<const TableDesc*> ensured;
        // Tables written since the last commit or rollback, announced at the commit.
        std::set<std::string, std::less<>> written;
        std::unique_ptr<LockWait> wait;
    };
    static void noteWrite(void* db, int op, const char* schema, const char* table, sqlite3_int64 rowid);
    static int announceCommit(void* db);
    static void forgetWrites(void* db);
    // The lock wait's and the failure's bookkeeping after a statement ran.
    int executed(Store store, sqlite3* h, int rc);
    Db& db(Store s) { return s == Store::Data ? data_ : work_; }
    bool openDb(Store store);
    void closeDb(Db& d);

    Options options_;
    const platform::World* world_ = nullptr;
    bool ownStation_ = false;
    Db data_;
    Db work_;
    int depth_ = 0;
    std::uint64_t writeSerial_ = 0;
    struct Failure {
        Status status = Status::Ok;
        std::string why;
        int code = 0;
    };
    void clearError() { failure_ = {}; }

    Failure failure_;
};

// Several reads under one read lock. Outside a transaction every statement
// takes the lock and lets it go again with system calls of its own (and looks
// for a journal to roll back), which costs more than reading a page of rows:
// a page and its joins read together take it once. Nothing inside a transaction.
class ReadTransaction {
public:
    ReadTransaction(Connection& c, Store s);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Connection& conn_;
    Store store_;
    bool began_ = false;
};

// A transaction on the shared database: BEGIN IMMEDIATE at the outside, a
// savepoint inside another. Rolled back unless committed. Never keep one open
// across a message box or an await.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool ok() const { return status_ == Status::Ok; }
    Status status() const { return status_; }
    Status commit();
    void rollback();

    // Outermost transactions open on the calling thread, on any connection.
    static int openOnThisThread();

private:
    void closed();
    Connection& conn_;
    std::string savepoint_;
    Status status_ = Status::Ok;
    bool open_ = false;
};

} // namespace files
