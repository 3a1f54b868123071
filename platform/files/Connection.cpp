#include "platform/files/Connection.h"

#include "platform/files/Changes.h"
#include "platform/files/KeyBuild.h"
#include "platform/world/StationWait.h"
#include "platform/world/World.h"

#include <QFileInfo>

#include <atomic>
#include <vector>

namespace files {

// --- Statement -----------------------------------------------------------

Statement& Statement::operator=(Statement&& o) noexcept
{
    if (this != &o) {
        reset();
        stmt_ = o.stmt_;
        inUse_ = o.inUse_;
        o.stmt_ = nullptr;
        o.inUse_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { reset(); }

void Statement::reset()
{
    if (!stmt_)
        return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    if (inUse_)
        *inUse_ = false;
    else
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    inUse_ = nullptr;
}

void Statement::bind(int i, const Value& v)
{
    if (auto p = std::get_if<std::int64_t>(&v))
        sqlite3_bind_int64(stmt_, i, *p);
    else if (auto p = std::get_if<double>(&v))
        sqlite3_bind_double(stmt_, i, *p);
    else
        bindText(i, std::get<std::string>(v));
}

// --- Connection ----------------------------------------------------------

Connection::Options Connection::defaults(const platform::World& world)
{
    Options o;
    o.dataDatabase = world.dataPath("Corvanta.rkd");
    o.workDatabase = world.workPath("TempFile.rkd");
    o.station = world.station();
    return o;
}

Connection::Connection(const platform::World& world) : Connection(defaults(world)) { world_ = &world; }

std::int64_t Connection::station() const
{
    return world_ && !ownStation_ ? world_->station() : options_.station;
}

Connection::Options Connection::sameBooks() const
{
    Options o = options_;
    o.station = station();
    return o;
}

std::int64_t Connection::rowsWritten() const
{
    std::int64_t n = 0;
    for (const Db* d : {&data_, &work_})
        if (d->db)
            n += sqlite3_total_changes64(d->db);
    return n;
}

bool Connection::writing() const
{
    for (const Db* d : {&data_, &work_})
        if (d->db && sqlite3_txn_state(d->db, "main") == SQLITE_TXN_WRITE)
            return true;
    return false;
}

void Connection::setBusyTimeout(int ms)
{
    options_.busyTimeoutMs = ms;
    for (Db* d : {&data_, &work_})
        if (d->wait)
            d->wait->setTimeoutMs(ms);
}

bool Connection::mayWrite(Store store)
{
    if (store != Store::Data || !world_ || !world_->stationWaiting())
        return true;
    // The cause the start met stays the cause: a full disk is no other station's lock.
    auto [cause, code] = platform::stationWaitCause(*world_);
    while (!cause.empty() && cause.back() == '.')
        cause.pop_back();
    if (cause.empty()) {
        cause = causeOf(store, SQLITE_BUSY);
        code = SQLITE_BUSY;
    }
    if (code == 0)
        code = SQLITE_CANTOPEN;
    failure_ = {statusOf(code), "This station is not registered in the data folder yet: " + cause + ".", code};
    return false;
}

Connection::Connection(Options options) : options_(std::move(options)) {}

namespace {

// Data connections open in this process, and whether the run has had its statistics pass.
std::atomic<int> openDataConnections{0};
std::atomic<bool> statisticsDone{false};

} // namespace

void Connection::giveUnratedIndexesStatistics(sqlite3* db)
{
    // An index without a statistics row makes PRAGMA optimize analyse its
    // table again, and ANALYZE leaves out the row of an empty one, so that
    // happens at every chance; as every index is partial, ANALYZE counts the
    // table by walking it whatever analysis_limit says. Each unrated index gets
    // a row without figures instead: it counts as analysed, and the planner
    // keeps its default estimates for it, as with no row. Real figures come
    // only from bulk work (an upgrade), which walks the table anyway.
    // Books never analysed get the statistics table by analysing the schema's own, which is small.
    if (sqlite3_exec(db, "SELECT 1 FROM sqlite_stat1 LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK
        && sqlite3_exec(db, "ANALYZE sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    sqlite3_exec(db,
                 "INSERT INTO sqlite_stat1(tbl,idx,stat) SELECT m.tbl_name, m.name, '' FROM sqlite_schema m "
                 "WHERE m.type = 'index' AND m.sql IS NOT NULL "
                 "AND NOT EXISTS (SELECT 1 FROM sqlite_stat1 s WHERE s.idx = m.name)",
                 nullptr, nullptr, nullptr);
}

Connection::~Connection()
{
    // The planner's statistics, once a run as its last connection goes: a
    // window's close does no statistics work. Bounded so a closing program
    // waits neither long for another station's lock nor for a walk of a
    // table whose indexes were analysed before (see above).
    const bool last = data_.db && openDataConnections.fetch_sub(1) == 1;
    if (last && depth_ == 0 && !statisticsDone.exchange(true)) {
        sqlite3_busy_timeout(data_.db, 250);
        giveUnratedIndexesStatistics(data_.db);
        sqlite3_exec(data_.db, "PRAGMA analysis_limit = 400; PRAGMA optimize", nullptr, nullptr, nullptr);
    }
    closeDb(data_);
    closeDb(work_);
}

void Connection::close()
{
    if (data_.db)
        openDataConnections.fetch_sub(1);
    closeDb(data_);
    closeDb(work_);
}

void Connection::noteWrite(void* db, int, const char*, const char* table, sqlite3_int64)
{
    auto& written = static_cast<Db*>(db)->written;
    if (written.find(std::string_view(table)) == written.end())
        written.emplace(table);
}

int Connection::announceCommit(void* db)
{
    auto& written = static_cast<Db*>(db)->written;
    if (!written.empty())
        Changes::get().post({written.begin(), written.end()});
    written.clear();
    LockWait::transactionEnded();
    if (auto& w = static_cast<Db*>(db)->wait)
        w->over();
    return 0; // the commit goes ahead
}

void Connection::forgetWrites(void* db)
{
    static_cast<Db*>(db)->written.clear();
    LockWait::transactionEnded();
    if (auto& w = static_cast<Db*>(db)->wait)
        w->over();
}

void Connection::closeDb(Db& d)
{
    for (auto& [sql, c] : d.cache)
        sqlite3_finalize(c.stmt);
    d.cache.clear();
    d.written.clear();
    if (d.db)
        sqlite3_close_v2(d.db);
    d.db = nullptr;
    d.wait.reset();
}

Status Connection::statusOf(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return Status::Ok;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Status::Locked;
    case SQLITE_CONSTRAINT:
        return rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY ? Status::DupKey
                                                                                  : Status::FileSystem;
    case SQLITE_CANTOPEN:
        return Status::NoFile;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Status::InvalidFile;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Status::AccessDenied;
    default:
        return Status::FileSystem;
    }
}

std::string Connection::causeOf(Store store, int rc)
{
    const char* folder = store == Store::Data ? "the data folder" : "the working folder";
    switch (rc & 0xFF) {
    case SQLITE_FULL:
        return "the disk is full";
    case SQLITE_IOERR:
        if (rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ)
            return std::string(folder) + " cannot be read";
        return std::string(folder) + " cannot be written";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return std::string(folder) + " cannot be written";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "another station holds the data; please try again";
    default:
        return {};
    }
}

Status Connection::fail(Store store, int rc)
{
    failure_ = {statusOf(rc), causeOf(store, rc), rc};
    if (failure_.why.empty()) {
        // The connection's message may be of a later call (a rollback after the failure says "not an error").
        sqlite3* h = db(store).db;
        failure_.why = h && sqlite3_errcode(h) == (rc & 0xFF) ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
    }
    return failure_.status;
}

namespace {
// The journal row and the table of versions are there already.
bool hasMeta(sqlite3* db)
{
    sqlite3_stmt* s = nullptr;
    const char* sql = "SELECT (SELECT COUNT(*) FROM \"sqlite_master\" WHERE \"type\" = 'table' AND \"name\" = '_versions')"
                      " + (SELECT COUNT(*) FROM \"_meta\" WHERE \"key\" = 'journal')";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    const bool both = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == 2;
    sqlite3_finalize(s);
    return both;
}
} // namespace

bool Connection::openDb(Store store)
{
    Db& d = db(store);
    d.tried = true;
    const QString& file = path(store);
    // The data folder is never made here: a missing folder (an unmounted share)
    // must not turn into a new, empty set of books.
    if (!QFileInfo(QFileInfo(file).absolutePath()).isDir()) {
        failure_ = {Status::NoFile, "The folder of " + file.toStdString() + " does not exist.", 0};
        return false;
    }
    const QByteArray name = file.toUtf8();
    int rc = sqlite3_open_v2(name.constData(), &d.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        fail(store, rc);
        closeDb(d);
        return false;
    }
    sqlite3_extended_result_codes(d.db, 1);
    // A quoted name the table does not have is an error, never read as a text
    // constant: a column renamed or gone under a query would give no records.
    sqlite3_db_config(d.db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    d.wait = std::make_unique<LockWait>(file, options_.busyTimeoutMs);
    d.wait->install(d.db);
    sqlite3_update_hook(d.db, &Connection::noteWrite, &d);
    sqlite3_commit_hook(d.db, &Connection::announceCommit, &d);
    sqlite3_rollback_hook(d.db, &Connection::forgetWrites, &d);

    auto run = [&](const std::string& sql) { return sqlite3_exec(d.db, sql.c_str(), nullptr, nullptr, nullptr); };
    // Card and bank numbers that are replaced or deleted must not linger in free
    // pages of the file; not left to how the library happens to be built.
    run("PRAGMA secure_delete = ON");
    if (store == Store::Data) {
        run("PRAGMA synchronous = FULL");
        run("PRAGMA cache_size = -" + std::to_string(options_.cacheKib));
        // A database made earlier is only read: taking the write lock would
        // wait for every station that is reading just then.
        rc = hasMeta(d.db) ? SQLITE_DONE : run("BEGIN IMMEDIATE");
        if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        } else if (rc == SQLITE_OK) {
            rc = run("CREATE TABLE IF NOT EXISTS \"_meta\" (\"key\" TEXT PRIMARY KEY, \"value\" TEXT NOT NULL)");
            if (rc == SQLITE_OK)
                rc = run(std::string("INSERT OR IGNORE INTO \"_meta\" VALUES ('journal', '")
                         + (options_.newJournal == JournalMode::Wal ? "wal" : "rollback") + "')");
            if (rc == SQLITE_OK)
                rc = run("CREATE TABLE IF NOT EXISTS \"_versions\" (\"label\" TEXT PRIMARY KEY, \"version\" INTEGER NOT NULL)");
            rc = rc == SQLITE_OK ? run("COMMIT") : (run("ROLLBACK"), rc);
        }
        if (rc != SQLITE_OK) {
            fail(store, rc);
            closeDb(d);
            return false;
        }
        if (journalMode() == JournalMode::Wal) {
            run("PRAGMA journal_mode = WAL");
            d.wait->setWal(true);
        }
        ++openDataConnections;
    } else {
        rc = run("CREATE TABLE IF NOT EXISTS \"_versions\" (\"label\" TEXT PRIMARY KEY, \"version\" INTEGER NOT NULL)");
        if (rc != SQLITE_OK) {
            fail(store, rc);
            closeDb(d);
            return false;
        }
    }
    return true;
}

sqlite3* Connection::handle(Store store)
{
    Db& d = db(store);
    if (!d.db && !openDb(store))
        return nullptr;
    return d.db;
}

Statement Connection::prepare(Store store, const std::string& sql)
{
    sqlite3* h = handle(store);
    if (!h)
        return {};
    Db& d = db(store);
    auto it = d.cache.find(sql);
    if (it != d.cache.end() && !*it->second.inUse) {
        *it->second.inUse = true;
        return Statement(it->second.stmt, it->second.inUse.get());
    }
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(h, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        fail(store, rc);
        return {};
    }
    if (it != d.cache.end())
        return Statement(s, nullptr);  // the cached one is busy (a nested use): a private copy
    auto& c = d.cache[sql];
    c.stmt = s;
    c.inUse = std::make_unique<bool>(true);
    return Statement(s, c.inUse.get());
}

int Connection::exec(Store store, const std::string& sql)
{
    sqlite3* h = handle(store);
    if (!h)
        return SQLITE_CANTOPEN;
    return executed(store, h, sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr));
}

int Connection::run(Store store, const std::string& sql)
{
    sqlite3* h = handle(store);
    if (!h)
        return SQLITE_CANTOPEN;
    int rc;
    {
        Statement s = prepare(store, sql);
        if (!s.valid())
            return lastCode() != 0 ? lastCode() : SQLITE_ERROR;
        rc = s.step();
    }
    return executed(store, h, rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc);
}

int Connection::executed(Store store, sqlite3* h, int rc)
{
    if (Db& d = db(store); d.wait) {
        d.wait->over();
        if (sqlite3_get_autocommit(h))
            d.wait->ended();
    }
    if (rc != SQLITE_OK)
        fail(store, rc);
    return rc;
}

int Connection::beginWrite(Store store)
{
    if (!handle(store))
        return SQLITE_CANTOPEN;
    if (Db& d = db(store); d.wait)
        d.wait->beforeWrite();
    return run(store, "BEGIN IMMEDIATE");
}

JournalMode Connection::journalMode()
{
    Statement s = prepare(Store::Data, "SELECT \"value\" FROM \"_meta\" WHERE \"key\" = 'journal'");
    if (s.valid() && s.step() == SQLITE_ROW) {
        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        if (v && std::string_view(v) == "wal")
            return JournalMode::Wal;
    }
    return JournalMode::Rollback;
}

int Connection::storedVersion(const TableDesc& table)
{
    Statement s = prepare(table.store(), "SELECT \"version\" FROM \"_versions\" WHERE \"label\" = ?");
    if (!s.valid())
        return 0;
    s.bindText(1, table.label());
    return s.step() == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : 0;
}

bool Connection::hasTable(const TableDesc& table)
{
    if (!handle(table.store()))
        return false;
    Statement s = prepare(table.store(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (!s.valid())
        return false;
    s.bindText(1, table.label());
    const bool there = s.step() == SQLITE_ROW;
    s.reset();
    if (!there)
        db(table.store()).ensured.erase(&table);
    return there;
}

Status Connection::ensureTable(const TableDesc& table)
{
    Db& d = db(table.store());
    if (d.ensured.count(&table))
        return Status::Ok;
    if (!handle(table.store()))
        return failure_.status;
    // Its reads ask whether the record's document is a draft.
    if (const TableDesc* owner = table.draftOwner())
        if (Status st = ensureTable(*owner); st != Status::Ok)
            return st;
    // What is missing: the table, or a companion that books made before it lack.
    bool tableMissing = false;
    std::vector<std::string> sqls;
    {
        Statement s = prepare(table.store(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
        if (!s.valid())
            return failure_.status;
        auto missing = [&](const std::string& name) {
            sqlite3_reset(s.get());
            s.bindText(1, name);
            return s.step() != SQLITE_ROW;
        };
        if (missing(table.label())) {
            tableMissing = true;
            sqls.push_back(table.createSql());
            for (auto& i : table.indexSql())
                sqls.push_back(std::move(i));
        }
        for (const auto& [name, create] : table.companions())
            if (missing(name))
                sqls.push_back(create);
    }
    // Keys that a run filling the table left to build at its end, and did not
    // live to build (killed, or stopped by a failing disk).
    if (!tableMissing)
        for (std::string& sql : missingKeySql(*this, table))
            sqls.push_back(std::move(sql));
    // A kept column that books made before it lack: added, indexed, filled.
    bool fill = false;
    if (!tableMissing && !table.keptColumns().empty()) {
        Statement s = prepare(table.store(), "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
        if (!s.valid())
            return failure_.status;
        for (const KeptColumn& c : table.keptColumns()) {
            sqlite3_reset(s.get());
            s.bindText(1, table.label());
            s.bindText(2, c.name);
            if (s.step() == SQLITE_ROW)
                continue;
            fill = true;
            sqls.push_back("ALTER TABLE " + table.sqlName() + " ADD COLUMN " + quoteName(c.name) +
                           " INTEGER NOT NULL DEFAULT 0");
            sqls.push_back(table.keptIndexSql(c));
        }
    }
    if (sqls.empty()) {
        d.ensured.insert(&table);
        return Status::Ok;
    }
    // Created in one go, so a half-made table never shows to another station.
    const bool outer = table.store() == Store::Work || depth_ == 0;
    const std::string sp = "_create";
    int rc = outer ? beginWrite(table.store()) : exec(table.store(), "SAVEPOINT " + sp);
    if (rc != SQLITE_OK)
        return failure_.status;
    for (const std::string& sql : sqls) {
        rc = exec(table.store(), sql);
        if (rc != SQLITE_OK)
            break;
    }
    if (rc == SQLITE_OK && fill && keepColumns(table) != Status::Ok)
        rc = SQLITE_ERROR; // the failure is recorded
    if (rc == SQLITE_OK && tableMissing) {
        Statement v = prepare(table.store(), "INSERT OR IGNORE INTO \"_versions\" VALUES (?, ?)");
        v.bindText(1, table.label());
        v.bindInt(2, table.version());
        rc = v.step();
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
        else
            fail(table.store(), rc);
    }
    if (rc != SQLITE_OK) {
        const Failure kept = failure_;
        exec(table.store(), outer ? "ROLLBACK" : "ROLLBACK TO " + sp + "; RELEASE " + sp);
        failure_ = kept;
        return kept.status;
    }
    rc = exec(table.store(), outer ? "COMMIT" : "RELEASE " + sp);
    if (rc != SQLITE_OK)
        return failure_.status;
    d.ensured.insert(&table);
    return Status::Ok;
}

Status Connection::keepColumns(const TableDesc& table, std::int64_t id)
{
    const std::vector<KeptColumn>& kept = table.keptColumns();
    if (kept.empty())
        return Status::Ok;
    std::string sql = "SELECT " + table.selectList();
    std::string set;
    for (const KeptColumn& c : kept) {
        sql += "," + quoteName(c.name);
        set += std::string(set.empty() ? "" : ", ") + quoteName(c.name) + " = ?";
    }
    sql += " FROM " + table.sqlName();
    if (id)
        sql += " WHERE \"_id\" = ?";
    // Read first, written after: the rows to change and their values.
    std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> changes;
    {
        Statement r = prepare(table.store(), sql);
        if (!r.valid())
            return failure_.status;
        if (id)
            r.bindInt(1, id);
        RecordPtr rec = table.create();
        const int first = 3 + int(table.fields().size());
        int rc;
        while ((rc = r.step()) == SQLITE_ROW) {
            table.readRow(*rec, r.get());
            std::vector<std::int64_t> values;
            bool differs = false;
            for (std::size_t i = 0; i < kept.size(); ++i) {
                values.push_back(kept[i].value(*rec));
                differs = differs || values.back() != sqlite3_column_int64(r.get(), first + int(i));
            }
            if (differs)
                changes.emplace_back(rec->_id, std::move(values));
        }
        if (rc != SQLITE_DONE)
            return fail(table.store(), rc);
    }
    if (changes.empty())
        return Status::Ok;
    Statement w = prepare(table.store(), "UPDATE " + table.sqlName() + " SET " + set + " WHERE \"_id\" = ?");
    if (!w.valid())
        return failure_.status;
    for (const auto& [rowId, values] : changes) {
        sqlite3_reset(w.get());
        int i = 1;
        for (std::int64_t v : values)
            w.bindInt(i++, v);
        w.bindInt(i, rowId);
        if (const int rc = w.step(); rc != SQLITE_DONE)
            return fail(table.store(), rc);
    }
    return Status::Ok;
}

// --- Transaction ---------------------------------------------------------

namespace {
thread_local int openTransactions = 0;
} // namespace

int Transaction::openOnThisThread()
{
    return openTransactions;
}

void Transaction::closed()
{
    open_ = false;
    if (--conn_.depth_ == 0)
        --openTransactions;
}

ReadTransaction::ReadTransaction(Connection& c, Store s) : conn_(c), store_(s)
{
    sqlite3* h = c.handle(s);
    if (!h || !sqlite3_get_autocommit(h))
        return;
    // A deferred BEGIN takes no lock until the first read.
    Statement begin = c.prepare(s, "BEGIN");
    began_ = begin.valid() && begin.step() == SQLITE_DONE;
}

ReadTransaction::~ReadTransaction()
{
    sqlite3* h = began_ ? conn_.handle(store_) : nullptr;
    if (!h || sqlite3_get_autocommit(h))
        return;
    // Never left open: a lock held on would stop every station's writes.
    Statement commit = conn_.prepare(store_, "COMMIT");
    if (!commit.valid() || commit.step() != SQLITE_DONE)
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
}

Transaction::Transaction(Connection& c) : conn_(c)
{
    if (!conn_.handle(Store::Data)) {
        status_ = conn_.lastStatus();
        return;
    }
    int rc;
    if (conn_.depth_ == 0) {
        // What fails from here on is this transaction's, not an earlier failure's.
        conn_.clearError();
        if (!conn_.mayWrite(Store::Data)) {
            status_ = conn_.lastStatus();
            return;
        }
        rc = conn_.beginWrite(Store::Data);
    } else {
        // Named by depth, so that each level's statements are prepared once.
        savepoint_ = "_sp" + std::to_string(conn_.depth_);
        rc = conn_.run(Store::Data, "SAVEPOINT " + savepoint_);
    }
    if (rc != SQLITE_OK) {
        status_ = conn_.lastStatus();
        return;
    }
    open_ = true;
    if (conn_.depth_++ == 0) {
        ++openTransactions;
        ++conn_.writeSerial_;
    }
}

Transaction::~Transaction() { rollback(); }

Status Transaction::commit()
{
    if (!open_)
        return status_ == Status::Ok ? Status::FileSystem : status_;
    int rc = conn_.run(Store::Data, savepoint_.empty() ? "COMMIT" : "RELEASE " + savepoint_);
    if (rc != SQLITE_OK) {
        status_ = conn_.lastStatus();
        rollback();
        return status_;
    }
    closed();
    return Status::Ok;
}

void Transaction::rollback()
{
    if (!open_)
        return;
    // Keep the error that made us roll back, not the rollback's own result.
    const Connection::Failure kept = conn_.failure_;
    ++conn_.writeSerial_;
    if (savepoint_.empty()) {
        conn_.run(Store::Data, "ROLLBACK");
    } else {
        conn_.run(Store::Data, "ROLLBACK TO " + savepoint_);
        conn_.run(Store::Data, "RELEASE " + savepoint_);
    }
    conn_.failure_ = kept;
    closed();
}

} // namespace files
