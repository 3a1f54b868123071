#include "platform/files/View.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace files {

Condition Condition::both(Condition a, Condition b)
{
    Condition c;
    for (Condition* x : {&a, &b}) {
        if (x->typed && !x->sql.empty())
            c.typedParts.push_back(x->sql);
        else if (!x->typed)
            c.typedParts.insert(c.typedParts.end(), x->typedParts.begin(), x->typedParts.end());
    }
    c.typed = (a.typed || a.empty()) && (b.typed || b.empty()) && !(a.empty() && b.empty());
    if (a.sql.empty())
        c.sql = std::move(b.sql);
    else if (b.sql.empty())
        c.sql = std::move(a.sql);
    else
        c.sql = "(" + a.sql + ") AND (" + b.sql + ")";
    c.binds = std::move(a.binds);
    c.binds.insert(c.binds.end(), b.binds.begin(), b.binds.end());
    if (a.check && b.check)
        c.check = [x = std::move(a.check), y = std::move(b.check)](const Row& r) { return x(r) && y(r); };
    else
        c.check = a.check ? std::move(a.check) : std::move(b.check);
    return c;
}

namespace {
// The part of every query that keeps drafts out, with the values it binds.
std::string draftCondition(const TableDesc& table, Drafts d, std::int64_t station, std::vector<Value>& binds)
{
    std::string sql = "\"_draft\" = 0";
    if (d == Drafts::OwnStation) {
        sql = "(\"_draft\" = 0 OR \"_station\" = ?)";
        binds.emplace_back(station);
    }
    const std::string owner = table.ownerIsDraftSql(d != Drafts::Hidden);
    if (!owner.empty()) {
        sql += " AND NOT " + owner;
        if (d != Drafts::Hidden)
            binds.emplace_back(station);
    }
    return sql;
}

// A field as the key compares it, so that the key's index serves the comparison.
std::string keyedExpr(const TableDesc& table, const KeyDesc& key, int field)
{
    for (std::size_t i = 0; i < key.components.size(); ++i)
        if (key.components[i].field == field)
            return key.columnExpr[i];
    return quoteName(table.fieldAt(field).name);
}

// Equal as a key column compares them: text without regard to (ASCII) case.
bool sameKeyValue(const Value& a, const Value& b)
{
    const auto* x = std::get_if<std::string>(&a);
    const auto* y = std::get_if<std::string>(&b);
    if (x && y)
        return std::equal(x->begin(), x->end(), y->begin(), y->end(), [](unsigned char p, unsigned char q) {
            return (p >= 'A' && p <= 'Z' ? p + 32 : p) == (q >= 'A' && q <= 'Z' ? q + 32 : q);
        });
    if (x || y)
        return false;
    return toReal(a) == toReal(b);
}
} // namespace

Status fetchFirst(Connection& conn, const TableDesc& table, const KeyDesc& key, const std::vector<int>& fields,
                  const std::vector<Value>& values, Drafts drafts, Record& into)
{
    std::vector<Value> draftBinds;
    std::string sql = "SELECT " + table.selectList() + " FROM " + table.sqlName() + " WHERE " +
                      draftCondition(table, drafts, conn.station(), draftBinds);
    if (!key.condition.empty())
        sql += " AND " + key.condition;
    for (int f : fields)
        sql += " AND " + keyedExpr(table, key, f) + " = ?";
    // A unique key given whole matches one record at most: an order would only
    // cost a sort, which the planner does not always see it can leave out.
    const bool whole = key.unique && std::all_of(key.components.begin(), key.components.end(), [&](const KeyComponent& c) {
                           return std::find(fields.begin(), fields.end(), c.field) != fields.end();
                       });
    if (!whole)
        sql += " ORDER BY " + key.orderForward;
    sql += " LIMIT 1";
    if (Status st = conn.ensureTable(table); st != Status::Ok)
        return st;
    Statement s = conn.prepare(table.store(), sql);
    if (!s.valid())
        return conn.lastStatus();
    int b = 1;
    for (const Value& v : draftBinds)
        s.bind(b++, v);
    for (const Value& v : values)
        s.bind(b++, v);
    int rc = s.step();
    if (rc == SQLITE_ROW) {
        table.readRow(into, s.get());
        return Status::Ok;
    }
    if (rc == SQLITE_DONE)
        return Status::RecordNotFound;
    return conn.fail(table.store(), rc);
}

View::View(Connection& conn, const TableDesc& table, const KeyDesc* key) : conn_(conn), table_(table), key_(key)
{
    if (key_)
        ascending_ = std::none_of(key_->components.begin(), key_->components.end(),
                                  [](const KeyComponent& c) { return c.descending; });
    rebuildBase();
}

View::View(const View& o, Connection& conn)
    : conn_(conn), table_(o.table_), key_(o.key_), ascending_(o.ascending_), drafts_(o.drafts_),
      pageSize_(o.pageSize_), walk_(o.walk_), rangeEqual_(o.rangeEqual_), rangeLow_(o.rangeLow_),
      rangeHigh_(o.rangeHigh_), filter_{o.filter_.sql, o.filter_.binds, {}, o.filter_.typed, o.filter_.typedParts},
      wanted_(o.wanted_), fields_(o.fields_), selected_(o.selected_), fieldsSettled_(true), order_(o.order_),
      base_(o.base_), baseBinds_(o.baseBinds_), sqlCache_(o.sqlCache_)
{
    for (const JoinDesc& j : o.joins_)
        joins_.push_back({j.table, j.key, j.links, j.inner, j.fields, j.select, j.from, j.sqlOf, j.binds, j.sorted, {}, {}, {}, {}});
}

// The pages after the one a walk is at, read on threads and connections of
// their own: the database's work on them goes on while the caller works
// through this one. Each page is found from where the one before it ends, so
// one reader finds its rows while the other looks up the rows it found
// before; each page is read under one read lock, as the caller would read it.
// The readers read on while few enough pages wait, so that neither side
// waits for the other to wake; enough for a reader that got its processor
// late, on a machine short of them, to catch up without stopping the walk.
struct View::Ahead {
    static constexpr std::size_t Queued = 8;
    static constexpr int Readers = 2;
    // A reader reads each page of a walk once: a cache as large as the
    // owner's would only fill with pages read before, and freeing it at the
    // walk's end would hold up the run's end.
    static constexpr int ReaderCacheKib = 2048;
    static constexpr std::chrono::milliseconds AwakeFor{5};

    explicit Ahead(const Connection& owner)
    {
        Connection::Options books = owner.sameBooks();
        books.cacheKib = ReaderCacheKib;
        for (int r = 0; r < Readers; ++r)
            readers.push_back(std::make_unique<Reader>(books));
    }
    ~Ahead()
    {
        {
            std::lock_guard<std::mutex> lock(m);
            quit = true;
        }
        changed();
        for (const auto& r : readers)
            if (r->thread.joinable())
                r->thread.join();
    }

    struct Page {
        Position from;
        Status status = Status::Ok;
        std::vector<RecordPtr> raw;
        std::vector<std::vector<RecordPtr>> joined;
    };
    // A reader's own while it reads; the owner's, under the lock, while none does.
    struct Reader {
        explicit Reader(const Connection::Options& books) : conn(books) {}
        Connection conn;
        std::unique_ptr<View> view;
        std::thread thread;
    };

    std::vector<std::unique_ptr<Reader>> readers;
    std::uint64_t shape = 0;
    int batch = 0;
    // What the owner's connection had written as the pages began.
    std::int64_t written = 0;
    std::uint64_t serial = 0;

    std::mutex m;
    std::condition_variable cv;
    bool running = false;  // reads on from `next`
    bool fetching = false; // a page's rows are being found: the next begins where they end
    int reading = 0;       // pages begun and not yet done
    bool quit = false;
    std::uint64_t chain = 0; // a page begun before the owner started again is not kept
    Position next;
    std::uint64_t begun = 0, taken = 0; // pages by their place in the walk
    std::map<std::uint64_t, Page> pages;
    // Records the owner is done with, to be read into again.
    std::vector<RecordPtr> spare;
    std::vector<std::vector<RecordPtr>> joinSpare;
    std::vector<std::vector<RecordPtr>> slotSpare;
    // Moves whenever a waiter may now have what it waits for, so that one
    // awake sees it without taking the lock.
    std::atomic<std::uint64_t> changes{0};

    // Under the lock, or with it no longer needed.
    void changed()
    {
        changes.fetch_add(1, std::memory_order_release);
        cv.notify_all();
    }

    // Waits until `ready`, under the lock. A hand-over comes every fraction
    // of a millisecond, but a thread put to sleep can take milliseconds to be
    // woken on a busy machine, and a reader waiting for the other's page to
    // begin holds up every page after it. So while `soon` says the wait is
    // for work under way, the waiter stays awake for a while, giving way to
    // any thread that needs its processor; otherwise, and through a longer
    // wait (a question to the operator, say), it sleeps.
    template <class Ready, class Soon>
    void await(std::unique_lock<std::mutex>& lock, Ready ready, Soon soon)
    {
        auto until = std::chrono::steady_clock::now() + AwakeFor;
        while (!ready()) {
            if (!soon()) {
                cv.wait(lock, [&] { return ready() || soon(); });
                until = std::chrono::steady_clock::now() + AwakeFor;
                continue;
            }
            if (std::chrono::steady_clock::now() >= until) {
                cv.wait(lock, ready);
                return;
            }
            const std::uint64_t seen = changes.load(std::memory_order_acquire);
            lock.unlock();
            while (changes.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            lock.lock();
        }
    }

    // No more pages of this run; those waiting go.
    void stop()
    {
        running = false;
        pages.clear();
        ++chain;
    }

    void work(Reader& r)
    {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            // Awake only while the other reader finds its page's rows: with
            // the pages full the owner is the slower, and they last a while.
            const auto room = [this] { return pages.size() + std::size_t(reading) < Queued; };
            await(lock, [&] { return quit || (running && !fetching && room()); },
                  [&] { return running && fetching && room(); });
            if (quit)
                return;
            View& v = *r.view;
            const std::uint64_t of = chain, place = begun++;
            Page p;
            p.from = next;
            fetching = true;
            ++reading;
            give(spare, v.spare_, batch);
            for (std::size_t j = 0; j < v.joins_.size() && j < joinSpare.size(); ++j)
                give(joinSpare[j], v.joins_[j].spare, batch);
            give(slotSpare, v.slotSpare_, batch);
            lock.unlock();
            std::optional<ReadTransaction> together;
            p.status = v.ensureTables();
            if (p.status == Status::Ok && !v.joins_.empty())
                together.emplace(r.conn, v.table_.store());
            if (p.status == Status::Ok)
                p.status = v.fetchRaw(p.from, true, batch, p.raw);
            lock.lock();
            fetching = false;
            if (of == chain) {
                if (p.status == Status::Ok && int(p.raw.size()) == batch)
                    v.setPast(next, *p.raw.back(), true);
                else
                    running = false;
            }
            changed();
            lock.unlock();
            if (p.status == Status::Ok && !p.raw.empty())
                p.status = v.readJoins(p.raw, p.joined);
            together.reset();
            lock.lock();
            --reading;
            if (of == chain)
                pages.emplace(place, std::move(p));
            changed();
        }
    }

    template <class T>
    static void give(std::vector<T>& from, std::vector<T>& to, int most)
    {
        while (int(to.size()) < most && !from.empty()) {
            to.push_back(std::move(from.back()));
            from.pop_back();
        }
    }
};

View::View(View&&) noexcept = default;
View::~View() = default;

bool View::takeAhead(bool forward, int batch, std::vector<RecordPtr>& raw, std::vector<std::vector<RecordPtr>>& joined)
{
    if (!ahead_)
        return false;
    Ahead& a = *ahead_;
    std::unique_lock<std::mutex> lock(a.m);
    if (!a.running && a.pages.empty() && a.reading == 0)
        return false;
    const bool same = forward && a.batch == batch && a.shape == shape_ && a.written == conn_.rowsWritten() &&
                      a.serial == conn_.writeSerial() && !conn_.writing();
    // Asleep: a page it waits for is the readers' to read, and awake it
    // would take a processor from them on a machine short of them. Pages
    // read meanwhile wait for it, so a late wake-up costs the walk nothing.
    if (same)
        a.cv.wait(lock, [&a] { return a.pages.count(a.taken) || (!a.running && a.reading == 0); });
    const auto at = a.pages.find(a.taken);
    if (!same || at == a.pages.end() || !(at->second.from == pos_)) {
        a.stop();
        return false;
    }
    Ahead::Page& p = at->second;
    if (p.status != Status::Ok) {
        // Read here instead, where a failure is told as it should be.
        a.stop();
        readAhead_ = false;
        return false;
    }
    raw = std::move(p.raw);
    joined = std::move(p.joined);
    a.pages.erase(at);
    ++a.taken;
    // What this view is done with is read into there.
    Ahead::give(spare_, a.spare, SpareMost);
    a.joinSpare.resize(joins_.size());
    for (std::size_t j = 0; j < joins_.size(); ++j)
        Ahead::give(joins_[j].spare, a.joinSpare[j], SpareMost);
    Ahead::give(slotSpare_, a.slotSpare, SpareMost);
    a.changed();
    return true;
}

void View::askAhead(int batch)
{
    if (!readAhead_ || pos_.kind != Position::At || conn_.writing())
        return;
    if (!ahead_)
        ahead_ = std::make_unique<Ahead>(conn_);
    Ahead& a = *ahead_;
    std::unique_lock<std::mutex> lock(a.m);
    // Pages that follow this one are on their way.
    if (a.running || !a.pages.empty())
        return;
    a.await(lock, [&a] { return a.reading == 0; }, [] { return true; });
    if (a.shape != shape_ || !a.readers.front()->view) {
        for (const auto& r : a.readers)
            r->view.reset(new View(*this, r->conn));
        a.shape = shape_;
        a.spare.clear();
        a.joinSpare.clear();
    }
    a.next = pos_;
    a.batch = batch;
    a.written = conn_.rowsWritten();
    a.serial = conn_.writeSerial();
    ++a.chain;
    a.begun = a.taken = 0;
    a.running = true;
    for (const auto& r : a.readers)
        if (!r->thread.joinable())
            r->thread = std::thread([&a, &reader = *r] { a.work(reader); });
    a.changed();
}

void View::setRange(std::vector<Value> equal, std::optional<Value> low, std::optional<Value> high)
{
    rangeEqual_ = std::move(equal);
    rangeLow_ = std::move(low);
    rangeHigh_ = std::move(high);
    rebuildBase();
}

namespace {
std::atomic<bool> strictViews{false};

// The terms a condition's SQL requires all of: its top-level AND parts, with
// the parentheses around them taken off; an OR leaves its part whole.
void requiredTerms(std::string_view sql, std::vector<std::string_view>& out)
{
    while (!sql.empty() && sql.front() == ' ')
        sql.remove_prefix(1);
    while (!sql.empty() && sql.back() == ' ')
        sql.remove_suffix(1);
    std::vector<std::size_t> ands;
    int depth = 0;
    char quote = 0;
    bool wrapped = !sql.empty() && sql.front() == '(';
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            quote = c == quote ? 0 : quote;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0 && i + 1 < sql.size())
            wrapped = false;
        else if (depth == 0 && sql.compare(i, 5, " AND ") == 0)
            ands.push_back(i);
        else if (depth == 0 && sql.compare(i, 4, " OR ") == 0)
            return out.push_back(sql);
    }
    if (ands.empty()) {
        if (wrapped)
            return requiredTerms(sql.substr(1, sql.size() - 2), out);
        return out.push_back(sql);
    }
    std::size_t from = 0;
    for (std::size_t at : ands) {
        requiredTerms(sql.substr(from, at - from), out);
        from = at + 5;
    }
    requiredTerms(sql.substr(from), out);
}
} // namespace

void View::setStrict(bool on)
{
    strictViews = on;
}

void View::setFilter(Condition c)
{
    filter_ = std::move(c);
    rebuildBase();
}

// Checked once the view reads, when its range and filter are both set.
void View::checkFilter()
{
    filterChecked_ = true;
    if (!strictViews || !key_ || filter_.sql.empty() || filter_.typed ||
        rangeEqual_.size() >= key_->components.size())
        return;
    const std::size_t next = rangeEqual_.size();
    const std::string& name = table_.fieldAt(key_->components[next].field).name;
    std::vector<std::string_view> terms, typed;
    requiredTerms(filter_.sql, terms);
    for (const std::string& part : filter_.typedParts)
        requiredTerms(part, typed);
    for (std::string_view t : terms)
        if ((t == quoteName(name) + " = ?" || t == key_->columnExpr[next] + " = ?") &&
            std::find(typed.begin(), typed.end(), t) == typed.end()) {
            std::fprintf(stderr, "A filter fixes %s:%s, the next field of %s: read it by the key's range.\n",
                         table_.prefix().c_str(), name.c_str(), key_->name.c_str());
            std::abort();
        }
}

void View::setDrafts(Drafts d)
{
    drafts_ = d;
    rebuildBase();
}

int View::addJoin(const TableDesc& joined, const KeyDesc& key,
                  const std::vector<std::pair<std::string, std::string>>& links, bool inner,
                  const std::vector<std::string>& fields)
{
    JoinDesc j{&joined, &key, {}, inner, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    for (const auto& [jf, pf] : links) {
        const FieldDesc* a = joined.field(jf);
        const FieldDesc* b = table_.field(pf);
        if (a && b)
            j.links.emplace_back(a->index, b->index);
    }
    for (const std::string& name : fields)
        if (const FieldDesc* f = joined.field(name))
            j.fields.push_back(f->index);
    const std::string& name = joined.sqlName();
    std::string match = draftCondition(joined, Drafts::Hidden, conn_.station(), j.binds);
    if (!key.condition.empty())
        match += " AND " + key.condition;
    for (std::size_t i = 0; i < j.links.size(); ++i)
        match +=
            " AND " + keyedExpr(joined, key, j.links[i].first) + " = \"_v\".\"column" + std::to_string(i + 2) + "\"";
    // A unique key given whole finds one record at most: joined on it directly.
    // Otherwise the first in the key's order, by a seek of its own.
    const bool one = key.unique && std::all_of(key.components.begin(), key.components.end(), [&](const KeyComponent& c) {
        return std::any_of(j.links.begin(), j.links.end(), [&](const auto& l) { return l.first == c.field; });
    });
    const std::string on = one ? match
                               : name + ".\"_id\" = (SELECT \"_id\" FROM " + name + " WHERE " + match + " ORDER BY " +
                                     key.orderForward + " LIMIT 1)";
    // The same record for the sorting statement, on the table's row "_p"
    // (hidden drafts bind nothing).
    std::vector<Value> noBinds;
    std::string sortedMatch = draftCondition(joined, Drafts::Hidden, conn_.station(), noBinds);
    if (!key.condition.empty())
        sortedMatch += " AND " + key.condition;
    for (const auto& [jf, pf] : j.links)
        sortedMatch += " AND " + keyedExpr(joined, key, jf) + " = \"_p\"." + quoteName(table_.fieldAt(pf).name);
    const std::string alias = "\"_j" + std::to_string(joins_.size()) + "\"";
    j.sorted = std::string(inner ? " JOIN " : " LEFT JOIN ") + name + " AS " + alias + " ON " + alias +
               ".\"_id\" = (SELECT \"_id\" FROM " + name + " WHERE " + sortedMatch + " ORDER BY " +
               key.orderForward + " LIMIT 1)";
    const std::string selected = j.fields.empty() ? joined.selectList() : joined.selectListOf(j.fields);
    // Each value's first record in the key's order, found by its own seek
    // inside one statement: "_v" numbers the values and carries them.
    j.select = "SELECT " + selected + ", \"_v\".\"column1\" FROM (VALUES ";
    j.from = ") AS \"_v\" JOIN " + name + " ON " + on;
    joins_.push_back(std::move(j));
    fieldsSettled_ = false;
    toStart();
    return int(joins_.size()) - 1;
}

void View::setOrder(std::vector<OrderField> fields)
{
    order_ = std::move(fields);
    fieldsSettled_ = false;
    toStart();
}

void View::setFields(const std::vector<std::string>& names)
{
    wanted_.clear();
    for (const std::string& name : names)
        if (const FieldDesc* f = table_.field(name))
            wanted_.push_back(f->index);
    // Asked for fields none of which the table has: still only what the view needs.
    if (wanted_.empty() && !names.empty())
        wanted_.push_back(-1);
    fieldsSettled_ = false;
}

void View::settleFields()
{
    if (fieldsSettled_)
        return;
    fieldsSettled_ = true;
    fields_.clear();
    if (!wanted_.empty()) {
        for (int f : wanted_)
            if (f >= 0)
                fields_.push_back(f);
        if (key_)
            for (const KeyComponent& c : key_->components)
                fields_.push_back(c.field);
        for (const OrderField& o : order_)
            if (o.join < 0)
                fields_.push_back(o.field);
        for (const JoinDesc& j : joins_)
            for (const auto& link : j.links)
                fields_.push_back(link.second);
        std::sort(fields_.begin(), fields_.end());
        fields_.erase(std::unique(fields_.begin(), fields_.end()), fields_.end());
    }
    selected_ = fields_.empty() ? table_.selectList() : table_.selectListOf(fields_);
    sqlCache_.clear();
    ++shape_;
    // Read with other fields, they would keep values a read now leaves out.
    spare_.clear();
}

RecordPtr View::reuse(const TableDesc& table, std::vector<RecordPtr>& spare)
{
    if (spare.empty())
        return table.create();
    RecordPtr r = std::move(spare.back());
    spare.pop_back();
    return r;
}

void View::keep(RecordPtr r, std::vector<RecordPtr>& spare)
{
    if (r && spare.size() < SpareMost)
        spare.push_back(std::move(r));
}

void View::readInto(Record& r, sqlite3_stmt* s) const
{
    if (fields_.empty())
        table_.readRow(r, s);
    else
        table_.readFields(r, s, fields_);
}

void View::rebuildBase()
{
    const std::string before = std::move(base_);
    baseBinds_.clear();
    ++shape_;
    base_ = draftCondition(table_, drafts_, conn_.station(), baseBinds_);
    draftsEnd_ = base_.size();
    draftBinds_ = baseBinds_.size();
    if (key_) {
        if (!key_->condition.empty())
            base_ += " AND " + key_->condition;
        std::size_t n = std::min(rangeEqual_.size(), key_->components.size());
        for (std::size_t i = 0; i < n; ++i) {
            base_ += " AND " + key_->columnExpr[i] + " = ?";
            baseBinds_.push_back(rangeEqual_[i]);
        }
        if (n < key_->components.size()) {
            if (rangeLow_) {
                base_ += " AND " + key_->columnExpr[n] + " >= ?";
                baseBinds_.push_back(*rangeLow_);
            }
            if (rangeHigh_) {
                base_ += " AND " + key_->columnExpr[n] + " <= ?";
                baseBinds_.push_back(*rangeHigh_);
            }
        }
    }
    if (!filter_.sql.empty()) {
        base_ += " AND (" + filter_.sql + ")";
        baseBinds_.insert(baseBinds_.end(), filter_.binds.begin(), filter_.binds.end());
    }
    // A new range of the same shape binds other values to the same
    // statements: a view re-ranged for each record keeps them.
    if (base_ != before) {
        sqlCache_.clear();
        filterChecked_ = false;
    }
    toStart();
}

void View::toStart()
{
    pos_ = Position{};
    pos_.kind = Position::Start;
    resetBuffer();
}

void View::toEnd()
{
    pos_ = Position{};
    pos_.kind = Position::End;
    resetBuffer();
}

void View::resetBuffer()
{
    // From an end a sorted view sorts again, so that it sees what changed.
    if (pos_.kind != Position::At)
        sorted_ = false;
    seek_ = true;
    buf_.clear();
    bufAt_ = 0;
    hasCur_ = false;
    current_.clear();
}

std::vector<Value> View::keyValues(const Record& r) const
{
    std::vector<Value> v;
    keyValuesInto(r, v);
    return v;
}

void View::keyValuesInto(const Record& r, std::vector<Value>& v) const
{
    v.clear();
    if (key_)
        for (const KeyComponent& c : key_->components)
            v.push_back(table_.fieldAt(c.field).get(r));
}

void View::setPast(Position& p, const Record& r, bool forward) const
{
    p.kind = Position::At;
    keyValuesInto(r, p.values);
    p.id = r._id;
    p.before = !forward;
}

Status View::ensureTables()
{
    if (Status st = conn_.ensureTable(table_); st != Status::Ok)
        return st;
    for (const JoinDesc& j : joins_)
        if (Status st = conn_.ensureTable(*j.table); st != Status::Ok)
            return st;
    return Status::Ok;
}

void View::setPosition(const Record& r, bool before)
{
    setPosition(keyValues(r), before, r._id);
}

void View::setPosition(const std::vector<Value>& keyValues, bool before, std::int64_t id)
{
    pos_ = Position{};
    pos_.kind = Position::At;
    pos_.values = keyValues;
    // Fewer values than the key has components: a position among the records
    // that share those leading values, before or after all of them.
    if (key_ && pos_.values.size() > key_->components.size())
        pos_.values.resize(key_->components.size());
    if (!key_ || pos_.values.size() < key_->components.size())
        id = key_ ? 0 : id;
    pos_.id = id;
    pos_.before = before;
    resetBuffer();
}

// Level e: the first e key components equal the position's, the next one
// lies beyond it; level k (all equal) splits ties on the record id.
const std::string& View::levelSql(int level, bool forward, int idCompare, int width, int fixed)
{
    // idCompare: 0 none, 1 strict, 2 inclusive (level k only); width: the key
    // components the position gives; fixed: the leading ones the range holds
    // equal, which the comparison leaves out so that the index seeks.
    const int code = (fixed << 24) | (width << 16) | (level << 3) | (forward ? 4 : 0) | idCompare;
    auto it = sqlCache_.find(code);
    if (it != sqlCache_.end())
        return it->second;
    std::string sql = "SELECT " + selected_ + " FROM " + table_.sqlName();
    if (walk_ && key_ && !key_->indexName.empty() && !filter_.sql.empty())
        sql += " INDEXED BY " + key_->indexName;
    sql += " WHERE " + base_;
    const int k = width;
    if (level == RowLevel) {
        // One seek for a key whose components all ascend: a row-value comparison.
        std::string lhs, rhs;
        for (int i = fixed; i < k; ++i) {
            lhs += (i > fixed ? ", " : "") + key_->columnExpr[std::size_t(i)];
            rhs += i > fixed ? ", ?" : "?";
        }
        if (idCompare & 1) {
            lhs += lhs.empty() ? "\"_id\"" : ", \"_id\"";
            rhs += rhs.empty() ? "?" : ", ?";
        }
        if (!lhs.empty())
            sql += " AND (" + lhs + ") " + (forward ? ">" : "<") + ((idCompare & 2) ? "=" : "") + " (" + rhs + ")";
        else if (!(idCompare & 2))
            sql += " AND 0"; // past every record of the range

        sql += orderBy(forward, 0) + " LIMIT ?";
        return sqlCache_.emplace(code, std::move(sql)).first->second;
    }
    if (level >= 0) {
        for (int i = 0; i < level && i < k; ++i)
            sql += " AND " + key_->columnExpr[std::size_t(i)] + " = ?";
        if (level < k) {
            bool up = forward != key_->components[std::size_t(level)].descending;
            sql += " AND " + key_->columnExpr[std::size_t(level)] + (up ? " > ?" : " < ?");
        } else if (idCompare) {
            sql += std::string(" AND \"_id\" ") + (forward ? ">" : "<") + (idCompare == 2 ? "=" : "") + " ?";
        }
    }
    sql += orderBy(forward, level < 0 ? 0 : std::size_t(level)) + " LIMIT ?";
    return sqlCache_.emplace(code, std::move(sql)).first->second;
}

// Key order, leaving out the leading components that the range or the seek
// fixes by equality: the planner then reads the index in order instead of sorting.
std::string View::orderBy(bool forward, std::size_t equalComponents) const
{
    if (!key_)
        return forward ? " ORDER BY \"_id\"" : " ORDER BY \"_id\" DESC";
    const std::size_t fixed = std::min(std::max(rangeEqual_.size(), equalComponents), key_->components.size());
    if (fixed == 0)
        return " ORDER BY " + (forward ? key_->orderForward : key_->orderBackward);
    std::string order;
    for (std::size_t i = fixed; i < key_->components.size(); ++i) {
        bool desc = key_->components[i].descending != !forward;
        order += (order.empty() ? "" : ", ") + key_->columnExpr[i] + (desc ? " DESC" : "");
    }
    if (!key_->unique)
        order += std::string(order.empty() ? "" : ", ") + (forward ? "\"_id\"" : "\"_id\" DESC");
    return order.empty() ? std::string() : " ORDER BY " + order;
}

Status View::fetchRaw(const Position& from, bool forward, int limit, std::vector<RecordPtr>& out)
{
    if (!filterChecked_)
        checkFilter();
    if (Status st = conn_.ensureTable(table_); st != Status::Ok)
        return st;
    if ((from.kind == Position::Start && !forward) || (from.kind == Position::End && forward))
        return Status::Ok;

    // The leading components the range holds equal, where the position lies
    // among them: the next page is sought among the components left free.
    int fixed = 0;
    if (from.kind == Position::At && key_)
        while (fixed < int(std::min(rangeEqual_.size(), from.values.size())) &&
               sameKeyValue(rangeEqual_[std::size_t(fixed)], from.values[std::size_t(fixed)]))
            ++fixed;

    auto run = [&](int level, int idCompare) -> Status {
        const std::string& sql = levelSql(level, forward, idCompare, int(from.values.size()), fixed);
        Statement s = conn_.prepare(table_.store(), sql);
        if (!s.valid())
            return conn_.lastStatus();
        int b = 1;
        for (const Value& v : baseBinds_)
            s.bind(b++, v);
        if (level == RowLevel) {
            for (std::size_t i = std::size_t(fixed); i < from.values.size(); ++i)
                s.bind(b++, from.values[i]);
            if (idCompare & 1)
                s.bindInt(b++, from.id);
        } else if (level >= 0) {
            const int k = int(from.values.size());
            for (int i = 0; i <= level && i < k; ++i)
                s.bind(b++, from.values[std::size_t(i)]);
            if (level >= k && idCompare)
                s.bindInt(b++, from.id);
        }
        s.bindInt(b++, limit - int(out.size()));
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            RecordPtr r = reuse(table_, spare_);
            readInto(*r, s.get());
            out.push_back(std::move(r));
        }
        return rc == SQLITE_DONE ? Status::Ok : conn_.fail(table_.store(), rc);
    };

    if (from.kind != Position::At)
        return run(-1, 0);

    const int k = key_ ? int(from.values.size()) : 0;
    // Reading towards the side the position keeps its record on includes the
    // record's ties; reading away from it excludes them. Ties cannot be on a
    // unique key given whole.
    const bool inclusive = forward == from.before;
    const bool hasId = from.id != 0;
    const bool unique = key_ && key_->unique && k == key_->size();
    if (key_ && ascending_ && k > 0)
        return run(RowLevel, (hasId && !unique ? 1 : 0) | (inclusive ? 2 : 0));
    Status st = Status::Ok;
    if (inclusive)
        st = run(k, hasId && !unique ? 2 : 0);
    else if (hasId && !unique)
        st = run(k, 1);
    // A level the range fixes has nothing beyond the position.
    for (int level = k - 1; st == Status::Ok && level >= fixed && int(out.size()) < limit; --level)
        st = run(level, 0);
    return st;
}

const std::string& View::joinSql(JoinDesc& j, std::size_t count)
{
    if (j.sqlOf.size() <= count)
        j.sqlOf.resize(count + 1);
    std::string& sql = j.sqlOf[count];
    if (sql.empty()) {
        sql = j.select;
        for (std::size_t n = 0; n < count; ++n) {
            sql += (n ? ",(" : "(") + std::to_string(n);
            for (std::size_t i = 0; i < j.links.size(); ++i)
                sql += ",?";
            sql += ")";
        }
        sql += j.from;
    }
    return sql;
}

Status View::readJoins(const std::vector<RecordPtr>& raw, std::vector<std::vector<RecordPtr>>& found)
{
    found.resize(raw.size());
    for (auto& f : found) {
        if (f.capacity() < joins_.size() && !slotSpare_.empty()) {
            f = std::move(slotSpare_.back());
            slotSpare_.pop_back();
        }
        f.clear();
        f.resize(joins_.size());
    }
    for (std::size_t j = 0; j < joins_.size(); ++j) {
        JoinDesc& jd = joins_[j];
        if (Status st = conn_.ensureTable(*jd.table); st != Status::Ok)
            return st;
        // The page's distinct values; the rows that share one share its record.
        // Read into the room of the pages before: a value made anew for each
        // row would cost as much as the rest of the look-up. Each row's is found
        // among those before by its hash: comparing it with each would cost a
        // page's rows squared.
        std::vector<std::vector<Value>>& distinct = jd.distinct;
        std::size_t used = 0;
        std::vector<std::size_t> valueOf(raw.size());
        std::size_t width = 16;
        while (width < 2 * raw.size())
            width *= 2;
        jd.placed.assign(width, Unplaced);
        for (std::size_t r = 0; r < raw.size(); ++r) {
            std::vector<Value>& v = jd.probe;
            v.resize(jd.links.size());
            std::size_t hash = 0;
            for (std::size_t l = 0; l < jd.links.size(); ++l) {
                v[l] = table_.fieldAt(jd.links[l].second).get(*raw[r]);
                hash = hash * 1000003 ^ std::hash<Value>{}(v[l]);
            }
            std::size_t at = hash & (width - 1);
            while (jd.placed[at] != Unplaced && distinct[jd.placed[at]] != v)
                at = (at + 1) & (width - 1);
            if (jd.placed[at] == Unplaced) {
                jd.placed[at] = used;
                if (used == distinct.size())
                    distinct.push_back(v);
                else
                    distinct[used] = v;
                ++used;
            }
            valueOf[r] = jd.placed[at];
        }
        std::vector<RecordPtr> records(used);
        for (std::size_t from = 0; from < used; from += JoinBatch) {
            const std::size_t count = std::min<std::size_t>(JoinBatch, used - from);
            Statement s = conn_.prepare(jd.table->store(), joinSql(jd, count));
            if (!s.valid())
                return conn_.lastStatus();
            int b = 1;
            for (std::size_t n = 0; n < count; ++n)
                for (const Value& v : distinct[from + n])
                    s.bind(b++, v);
            for (const Value& v : jd.binds)
                s.bind(b++, v);
            const int numbered = 3 + int(jd.fields.empty() ? jd.table->fields().size() : jd.fields.size());
            int rc;
            while ((rc = s.step()) == SQLITE_ROW) {
                const auto n = std::size_t(sqlite3_column_int(s.get(), numbered));
                RecordPtr rec = reuse(*jd.table, jd.spare);
                if (jd.fields.empty())
                    jd.table->readRow(*rec, s.get());
                else
                    jd.table->readFields(*rec, s.get(), jd.fields);
                records[from + n] = std::move(rec);
            }
            if (rc != SQLITE_DONE)
                return conn_.fail(jd.table->store(), rc);
        }
        // The last row of a value takes its record, the others a copy.
        std::vector<std::size_t> last(used);
        for (std::size_t r = 0; r < raw.size(); ++r)
            last[valueOf[r]] = r;
        for (std::size_t r = 0; r < raw.size(); ++r) {
            RecordPtr& rec = records[valueOf[r]];
            if (!rec)
                continue;
            if (last[valueOf[r]] == r) {
                found[r][j] = std::move(rec);
            } else {
                found[r][j] = reuse(*jd.table, jd.spare);
                jd.table->copy(*found[r][j], *rec);
            }
        }
    }
    return Status::Ok;
}

Status View::count(std::int64_t& out)
{
    out = 0;
    const bool inner = std::any_of(joins_.begin(), joins_.end(), [](const JoinDesc& j) { return j.inner; });
    if (inner || filter_.check) {
        toStart();
        RecordPtr row = table_.create();
        Status st;
        while ((st = next(*row)) == Status::Ok)
            ++out;
        toStart();
        return st == Status::RecordNotFound ? Status::Ok : st;
    }
    if (Status st = conn_.ensureTable(table_); st != Status::Ok)
        return st;
    // A range is counted from its key's index alone, which does not hold the
    // draft mark: every record that is no draft is in the view, and the drafts
    // the view leaves out are few and have an index of their own. A table
    // whose records are drafts with their owner's reads every row, as do
    // books made before the drafts had their index.
    const std::string drafts = table_.draftsIndex();
    bool split = !table_.draftOwner();
    if (split) {
        Statement has = conn_.prepare(table_.store(), "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
        if (!has.valid())
            return conn_.lastStatus();
        has.bindText(1, drafts);
        split = has.step() == SQLITE_ROW;
    }
    const std::string rest = base_.substr(draftsEnd_);
    const std::string sql =
        split ? "SELECT (SELECT COUNT(*) FROM " + table_.sqlName() + " WHERE 1" + rest + ") - (SELECT COUNT(*) FROM " +
                    table_.sqlName() + " INDEXED BY " + quoteName(drafts) +
                    " WHERE \"_draft\" <> 0 AND NOT " + base_.substr(0, draftsEnd_) + rest + ")"
              : "SELECT COUNT(*) FROM " + table_.sqlName() + " WHERE " + base_;
    Statement s = conn_.prepare(table_.store(), sql);
    if (!s.valid())
        return conn_.lastStatus();
    int b = 1;
    const auto bindRest = [&] {
        for (std::size_t i = draftBinds_; i < baseBinds_.size(); ++i)
            s.bind(b++, baseBinds_[i]);
    };
    if (split)
        bindRest();
    for (std::size_t i = 0; i < (split ? draftBinds_ : baseBinds_.size()); ++i)
        s.bind(b++, baseBinds_[i]);
    if (split)
        bindRest();
    const int rc = s.step();
    if (rc != SQLITE_ROW)
        return conn_.fail(table_.store(), rc);
    out = sqlite3_column_int64(s.get(), 0);
    return Status::Ok;
}

bool View::complete(RecordPtr rec, std::vector<RecordPtr> joined, Row& row)
{
    for (std::size_t j = 0; j < joins_.size(); ++j)
        if (joins_[j].inner && !joined[j])
            return false;
    row.joined = std::move(joined);
    row.record = std::move(rec);
    return !filter_.check || filter_.check(row);
}

Status View::read(int n, bool forward, std::vector<Row>& out)
{
    out.clear();
    if (Status st = ensureTables(); st != Status::Ok)
        return st;
    settleFields();
    if (!order_.empty())
        return readSorted(n, forward, out);
    std::optional<ReadTransaction> together;
    const int batch = std::max(n, 16);
    for (bool first = true; int(out.size()) < n; first = false) {
        std::vector<RecordPtr> raw;
        std::vector<std::vector<RecordPtr>> joined;
        if (!takeAhead(forward, batch, raw, joined)) {
            // One lock for a read of more than one statement: the joins, or a
            // filter that leaves too few records of the first batch.
            if (!together && (!joins_.empty() || !first))
                together.emplace(conn_, table_.store());
            if (Status st = fetchRaw(pos_, forward, batch, raw); st != Status::Ok)
                return st;
            if (!raw.empty())
                if (Status st = readJoins(raw, joined); st != Status::Ok)
                    return st;
        }
        if (raw.empty()) {
            pos_ = Position{};
            pos_.kind = forward ? Position::End : Position::Start;
            break;
        }
        const bool short_ = int(raw.size()) < batch;
        // The position follows every record scanned, taken or not; it is
        // worked out only where a read can stop.
        auto passed = [&](const Record& r) { setPast(pos_, r, forward); };
        bool whole = false; // the position is past the batch's last record
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const Record* rec = raw[i].get();
            const bool lastRaw = i + 1 == raw.size();
            if (lastRaw) {
                passed(*rec);
                whole = true;
            }
            Row row;
            if (complete(std::move(raw[i]), std::move(joined[i]), row)) {
                out.push_back(std::move(row));
                if (int(out.size()) == n) {
                    if (!lastRaw)
                        passed(*rec);
                    break;
                }
            }
        }
        // The next batch reads on from there: it is read meanwhile.
        if (whole && !short_ && forward)
            askAhead(batch);
        if (short_ && int(out.size()) < n) {
            pos_ = Position{};
            pos_.kind = forward ? Position::End : Position::Start;
            break;
        }
    }
    return Status::Ok;
}

Status View::step(Record& into, bool forward)
{
    if (hasCur_ && bufForward_ != forward) {
        // Turning round: continue from the record returned last.
        setPositionAfterCurrent(forward);
    }
    if (bufAt_ >= buf_.size()) {
        for (Row& done : buf_) {
            keep(std::move(done.record), spare_);
            if (done.joined.capacity() && slotSpare_.size() < SpareMost)
                slotSpare_.push_back(std::move(done.joined));
        }
        buf_.clear();
        bufAt_ = 0;
        bufForward_ = forward;
        if (Status st = read(pageSize_, forward, buf_); st != Status::Ok)
            return st;
        if (buf_.empty())
            return Status::RecordNotFound;
    }
    Row& row = buf_[bufAt_++];
    table_.copy(into, *row.record);
    keyValuesInto(*row.record, curValues_);
    curId_ = row.record->_id;
    hasCur_ = true;
    for (std::size_t j = 0; j < current_.size() && j < joins_.size(); ++j)
        keep(std::move(current_[j]), joins_[j].spare);
    // The list of the record before goes back with the page's rows.
    std::swap(current_, row.joined);
    return Status::Ok;
}

void View::setPositionAfterCurrent(bool forward)
{
    pos_ = Position{};
    pos_.kind = Position::At;
    pos_.values = curValues_;
    pos_.id = curId_;
    pos_.before = !forward;
    seek_ = true;
    buf_.clear();
    bufAt_ = 0;
    bufForward_ = forward;
}

Status View::sortIds()
{
    std::string sql = "SELECT \"_p\".\"_id\" FROM (SELECT * FROM " + table_.sqlName() + " WHERE " + base_ + ") AS \"_p\"";
    for (const JoinDesc& j : joins_)
        sql += j.sorted;
    sql += " ORDER BY ";
    for (const OrderField& o : order_) {
        const TableDesc& t = o.join < 0 ? table_ : *joins_[std::size_t(o.join)].table;
        const FieldDesc& f = t.fieldAt(o.field);
        const std::string column =
            (o.join < 0 ? std::string("\"_p\"") : "\"_j" + std::to_string(o.join) + "\"") + "." + quoteName(f.name);
        // Day 0 of the standard date is 28 December 1800.
        sql += (o.byMonth ? "strftime('%Y%m', '1800-12-28', " + column + " || ' days')" : column) +
               (f.isText() ? " COLLATE NOCASE" : "") + (o.descending ? " DESC, " : ", ");
    }
    sql += "\"_p\".\"_id\"";
    Statement s = conn_.prepare(table_.store(), sql);
    if (!s.valid())
        return conn_.lastStatus();
    int b = 1;
    for (const Value& v : baseBinds_)
        s.bind(b++, v);
    ids_.clear();
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        ids_.push_back(sqlite3_column_int64(s.get(), 0));
    if (rc != SQLITE_DONE)
        return conn_.fail(table_.store(), rc);
    sorted_ = true;
    seek_ = true;
    return Status::Ok;
}

Status View::readSorted(int n, bool forward, std::vector<Row>& out)
{
    std::optional<ReadTransaction> together;
    if (!sorted_)
        if (Status st = sortIds(); st != Status::Ok)
            return st;
    if (seek_) {
        seek_ = false;
        if (pos_.kind == Position::Start) {
            sortedAt_ = 0;
        } else if (pos_.kind == Position::End) {
            sortedAt_ = ids_.size();
        } else {
            const auto at = std::find(ids_.begin(), ids_.end(), pos_.id);
            sortedAt_ = at == ids_.end() ? 0 : std::size_t(at - ids_.begin()) + (pos_.before ? 0 : 1);
        }
    }
    // A page's records by id, in one statement whatever their number: a short
    // page repeats its last id.
    constexpr int Batch = 64;
    auto it = sqlCache_.find(-1);
    if (it == sqlCache_.end()) {
        std::string sql = "SELECT " + selected_ + " FROM " + table_.sqlName() + " WHERE " + base_ +
                          " AND \"_id\" IN (?";
        for (int i = 1; i < Batch; ++i)
            sql += ",?";
        it = sqlCache_.emplace(-1, sql + ")").first;
    }
    while (int(out.size()) < n && (forward ? sortedAt_ < ids_.size() : sortedAt_ > 0)) {
        if (!together)
            together.emplace(conn_, table_.store());
        std::vector<std::int64_t> chunk;
        const std::size_t want = std::size_t(std::min(Batch, n - int(out.size())));
        for (std::size_t k = sortedAt_; chunk.size() < want && (forward ? k < ids_.size() : k > 0);
             forward ? ++k : --k)
            chunk.push_back(ids_[forward ? k : k - 1]);
        Statement s = conn_.prepare(table_.store(), it->second);
        if (!s.valid())
            return conn_.lastStatus();
        int b = 1;
        for (const Value& v : baseBinds_)
            s.bind(b++, v);
        for (int i = 0; i < Batch; ++i)
            s.bindInt(b++, chunk[std::min(std::size_t(i), chunk.size() - 1)]);
        std::map<std::int64_t, RecordPtr> found;
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            RecordPtr r = reuse(table_, spare_);
            readInto(*r, s.get());
            const std::int64_t id = r->_id;
            found.emplace(id, std::move(r));
        }
        if (rc != SQLITE_DONE)
            return conn_.fail(table_.store(), rc);
        // Records gone since the sort are passed over.
        std::vector<RecordPtr> raw;
        for (std::int64_t id : chunk)
            if (auto f = found.find(id); f != found.end())
                raw.push_back(std::move(f->second));
        std::vector<std::vector<RecordPtr>> joined;
        if (Status st = readJoins(raw, joined); st != Status::Ok)
            return st;
        std::size_t r = 0;
        for (std::int64_t id : chunk) {
            forward ? ++sortedAt_ : --sortedAt_;
            pos_.kind = Position::At;
            pos_.id = id;
            pos_.before = !forward;
            if (r >= raw.size() || raw[r]->_id != id)
                continue;
            Row row;
            const std::size_t at = r++;
            if (complete(std::move(raw[at]), std::move(joined[at]), row)) {
                out.push_back(std::move(row));
                if (int(out.size()) == n)
                    break;
            }
        }
    }
    if (forward ? sortedAt_ >= ids_.size() : sortedAt_ == 0) {
        pos_ = Position{};
        pos_.kind = forward ? Position::End : Position::Start;
        seek_ = false;
    }
    return Status::Ok;
}

Status View::next(Record& into) { return step(into, true); }

Status View::previous(Record& into) { return step(into, false); }

Status readRange(Connection& conn, const KeyDesc& key, std::vector<Value> equal,
                 const std::function<void(const Record&)>& each)
{
    View v = rangeView(conn, key);
    return readRange(v, std::move(equal), each);
}

View rangeView(Connection& conn, const KeyDesc& key)
{
    View v(conn, *key.table, &key);
    v.setDrafts(Drafts::OwnDocument);
    return v;
}

Status readRange(View& v, std::vector<Value> equal, const std::function<void(const Record&)>& each)
{
    v.setRange(std::move(equal));
    constexpr int Page = 50;
    for (;;) {
        std::vector<Row> rows;
        if (Status st = v.read(Page, true, rows); st != Status::Ok)
            return st;
        for (const Row& r : rows)
            each(*r.record);
        if (int(rows.size()) < Page)
            return Status::Ok;
    }
}

} // namespace files
