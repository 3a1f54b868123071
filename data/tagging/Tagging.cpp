/*
 * Sets, finds, counts, clears and walks tags in two files, one keyed by number and one by text,
 * with the same templates for both. NumberFile and PositionFile supply what differs, and the
 * exported functions at the end only choose one of them. A call checks its table number, looks
 * under the current tag user and works in the context's record buffer, which a found tag stays in.
 * Each context has a ThreadState with its cached counts, its open bulk run and the messages
 * waiting for a transaction to end. A failed write marks the run, and the end of the outermost run
 * then commits or undoes all of it.
 */
#include "data/tagging/Tagging.h"

#include "data/Context.h"
#include "data/Library.h"
#include "data/tagging/Groups.h"
#include "data/tagging/Module.h"
#include "platform/files/Posting.h"

#include <limits>
#include <set>

namespace data::tagging {

// The lock exists from construction until KillTagging resets it, so code that may run after that
// tests `sync` for null first.
Module::Module() : sync(std::make_unique<ST::CriticalSection>())
{
    sync->Construct();
}

Module& module()
{
    return platform::World::current().part<Module>();
}

// The mutex guards only the map. The returned reference outlives the lock because the state sits
// behind a unique_ptr: entries added for other contexts don't move it, and only tagThreadEnded
// takes it out.
ThreadState& threadState(Context& ctx)
{
    Module& m = module();
    std::lock_guard lock(m.threadsMutex);
    auto& slot = m.threads[&ctx];
    if (!slot)
        slot = std::make_unique<ThreadState>();
    return *slot;
}

namespace {

using files::Int16;
using files::Int32;
using files::Level;
using files::Status;
using files::UInt8;

// Takes one optional sign, digits and at most one point, with at least one digit somewhere: "-12",
// "+.5" and "7." pass, while "", "-", ".", "1,5" and "1e3" don't.
bool isNumber(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            digits = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// Numbers right-justified in the value's ten characters, so that text order
// is numeric order for whole numbers; anything else as given.
std::string formatValue(std::string_view value)
{
    std::string_view t = value;
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    t = files::rtrim(t);
    // Text that is no number goes back untrimmed, leading blanks included, since the trimmed copy
    // serves only the number test and the padding.
    if (t.empty() || !isNumber(t))
        return std::string(value);
    std::string s(t);
    // "42" gets eight blanks in front and so sorts before "100" with its seven, where plain text
    // order would put "100" first. A number of ten characters or more is left as it is.
    if (s.size() < 10)
        s.insert(0, 10 - s.size(), ' ');
    return s;
}

// What differs between the two files.
struct NumberFile {
    using In = Int32;
    using Out = Int32;
    using Rec = TagFile_;
    static constexpr const char* label = "TagFile_";
    static Rec& buffer(Context& c) { return c.TF_; }
    static files::FileManager& access(Context& c) { return c.Access.TagFile_; }
    static files::RelationManager& relate(Context& c) { return c.Relate.TagFile_; }
    static const files::KeyDesc& key() { return Rec::PtrKey; }
    static const files::KeyDesc& walkKey() { return Rec::ValKey; }
    static bool none(In k) { return k == 0; }
    static void setKey(Rec& r, In k) { r.Ptr = k; }
    static Out keyOf(const Rec& r) { return r.Ptr; }
    static CountCache& cache(ThreadState& s) { return s.ptrCount; }
    static int& runs(ThreadState& s) { return s.ptrRuns; }
    static bool& opened(ThreadState& s) { return s.ptrOpened; }
};

// Keys come in as views but go out as strings of their own, because the next read overwrites the
// buffer they are taken from.
struct PositionFile {
    using In = std::string_view;
    using Out = std::string;
    using Rec = TagFilePos_;
    static constexpr const char* label = "TagFilePos_";
    static Rec& buffer(Context& c) { return c.TP_; }
    static files::FileManager& access(Context& c) { return c.Access.TagFilePos_; }
    static files::RelationManager& relate(Context& c) { return c.Relate.TagFilePos_; }
    static const files::KeyDesc& key() { return Rec::PosKey; }
    static const files::KeyDesc& walkKey() { return Rec::ValKey; }
    // A position of nothing but blanks counts as no key, just as record number 0 does in the other
    // file.
    static bool none(In k) { return files::rtrim(k).empty(); }
    static void setKey(Rec& r, In k) { r.Pos = k; }
    static Out keyOf(const Rec& r) { return r.Pos.str(); }
    static CountCache& cache(ThreadState& s) { return s.posCount; }
    static int& runs(ThreadState& s) { return s.posRuns; }
    static bool& opened(ThreadState& s) { return s.posOpened; }
};

// Adding one or taking one off is only known for the table the cache holds;
// any other table's change makes the next count read afresh.
void adjust(CountCache& c, Int32 table, Int32 delta)
{
    // With 12 cached for table 5, taking one off table 5 leaves 11. The same change to table 2
    // empties the cache instead, as it holds one table at a time.
    if (c.table == table)
        c.count += delta;
    else
        c = {};
}

errors::ErrorManager* errorManager()
{
    return Library::get().errors();
}

// A failed write undoes the bulk run it belongs to.
void failed(Context& ctx)
{
    ThreadState& s = threadState(ctx);
    // Outside a run there is nothing to undo later, so the failure is not remembered.
    if (s.runs() > 0)
        s.runFailed = true;
}

// The run is marked as failed at once, but the message may have to wait: inside a transaction its
// text is queued in the thread state, and settle shows it afterwards.
void notDeleted(Context& ctx, const char* label, const std::string& why)
{
    const QString text = QStringLiteral("An error (%1) was experienced when deleting a record from the %2 file.")
                             .arg(QString::fromStdString(why), QString::fromUtf8(label));
    failed(ctx);
    // Never ask with a transaction holding the database.
    if (ctx.connection().inTransaction())
        threadState(ctx).notDeleted.push_back(text);
    else if (auto* e = errorManager())
        e->recordNotDeleted(text);
}

// Shows what waited for a transaction to end, once none is open; at the end
// of a run also what the managers held back during it.
void settle(Context& ctx, bool runEnded = false)
{
    if (ctx.connection().inTransaction())
        return;
    ThreadState& s = threadState(ctx);
    std::vector<QString> waiting;
    // The queue is emptied before the first message appears, so no text can be shown twice.
    // Without an error manager the waiting texts are dropped here.
    waiting.swap(s.notDeleted);
    errors::ErrorManager* e = errorManager();
    if (!e)
        return;
    if (runEnded)
        e->showPending();
    for (const QString& t : waiting)
        e->recordNotDeleted(t);
}

std::string failureText(Context& ctx, Status st)
{
    // The connection's own message is used only for a FileSystem status. For other statuses it
    // could be left from an earlier statement, so the status's title is given.
    const std::string& why = ctx.connection().lastError();
    return st == Status::FileSystem && !why.empty() ? why : files::errorTitle(st);
}

// A tag that another station deleted first is gone all the same.
bool deletedOrGone(Level l, files::FileManager& fm)
{
    // The manager comes in by reference so that its status is read here, after the delete in the
    // caller's argument has run.
    return l == Level::Benign || fm.status() == Status::RecordNotFound;
}

// Sets the three parts of the unique key and leaves the value alone, so a caller adding a record
// clears the buffer first.
template <class F> void fill(typename F::Rec& r, Int32 usr, Int16 tbl, typename F::In key)
{
    r.Usr = usr;
    r.Tbl = tbl;
    F::setKey(r, key);
}

// Adds the tag the buffer's fetch did not find; 1 when it was added. A tag
// that another station added in between is taken as found.
template <class F> UInt8 addTag(Context& ctx, Int32 usr, Int16 tbl, typename F::In key, std::string_view value)
{
    files::FileManager& fm = F::access(ctx);
    typename F::Rec& r = F::buffer(ctx);
    // The failed fetch may have left old contents behind, so the new record starts from a cleared
    // buffer and gets its key again.
    F::Rec::table().clear(r);
    fill<F>(r, usr, tbl, key);
    r.VAL = formatValue(value);
    if (fm.tryInsert() == Level::Benign) {
        // The cached count moves only when a record was really inserted. The duplicate case below
        // leaves it alone.
        adjust(F::cache(threadState(ctx)), tbl, 1);
        return 1;
    }
    // Kept in a variable because the fetch below sets the manager's status anew, and the report is
    // to name the insert's failure.
    const Status st = fm.status();
    // The buffer still holds the key, so the fetch reads the other station's record. Its value is
    // then replaced, as setTag does with a tag it finds.
    if (st == Status::DupKey && fm.tryFetch(F::key()) == Level::Benign) {
        r.VAL = formatValue(value);
        if (fm.update() != Level::Benign)
            failed(ctx);
        return 0;
    }
    fm.report(st);
    failed(ctx);
    return 0;
}

// Fetches the tag into the buffer: Ok, RecordNotFound, or a failure already reported.
template <class F> Status findTag(Context& ctx, Int32 usr, Int16 tbl, typename F::In key)
{
    files::FileManager& fm = F::access(ctx);
    fill<F>(F::buffer(ctx), usr, tbl, key);
    if (fm.tryFetch(F::key()) == Level::Benign)
        return Status::Ok;
    // A missing tag is an ordinary answer here, so it goes unreported and the caller decides what
    // it means.
    if (fm.status() != Status::RecordNotFound)
        fm.report(fm.status());
    return fm.status();
}

template <class F> UInt8 setTag(Context& ctx, Int32 table, typename F::In key, std::string_view value)
{
    auto tbl = tagTable(table);
    if (!tbl || F::none(key))
        return 0;
    Opened open(F::access(ctx));
    if (!open.ok())
        return 0;
    // Read once, so that the search and the insert use the same tag user even if USRTAG_ changes
    // it in between.
    const Int32 usr = ST::GETTAGUSR();
    UInt8 added = 0;
    switch (findTag<F>(ctx, usr, *tbl, key)) {
    // The new value is turned into the field's own type before the comparison, so both sides have
    // been through the same conversion. The result stays 0, because the tag is not new.
    case Status::Ok:
        // Lists tag rows that may be tagged already: an unchanged value is not written.
        if (const std::string v = formatValue(value); F::buffer(ctx).VAL != files::Text<10>(v)) {
            F::buffer(ctx).VAL = v;
            if (F::access(ctx).update() != Level::Benign)
                failed(ctx);
        }
        break;
    case Status::RecordNotFound:
        added = addTag<F>(ctx, usr, *tbl, key, value);
        break;
    default:
        // findTag has already reported the failure, so only the run is left to be marked.
        failed(ctx);
    }
    settle(ctx);
    return added;
}

// One lookup decides the direction: a tag that is found is deleted, a missing one is added with
// the given value. An existing tag's value is therefore never updated here.
template <class F> void reverseTag(Context& ctx, Int32 table, typename F::In key, std::string_view value)
{
    auto tbl = tagTable(table);
    if (!tbl || F::none(key))
        return;
    files::FileManager& fm = F::access(ctx);
    Opened open(fm);
    if (!open.ok())
        return;
    const Int32 usr = ST::GETTAGUSR();
    switch (findTag<F>(ctx, usr, *tbl, key)) {
    case Status::Ok:
        if (deletedOrGone(fm.tryDeleteRecord(), fm)) {
            // The buffer would otherwise still show the deleted tag and its value to a caller
            // reading it next.
            F::Rec::table().clear(F::buffer(ctx));
            adjust(F::cache(threadState(ctx)), *tbl, -1);
        } else {
            notDeleted(ctx, F::label, failureText(ctx, fm.status()));
        }
        break;
    case Status::RecordNotFound:
        addTag<F>(ctx, usr, *tbl, key, value);
        break;
    default:
        failed(ctx);
    }
    settle(ctx);
}

// The lookup comes first because the delete works on the record in the buffer. Unlike reverseTag,
// this deletes through the relation manager and then reads the outcome from the file manager's
// status.
template <class F> void clearTag(Context& ctx, Int32 table, typename F::In key)
{
    auto tbl = tagTable(table);
    if (!tbl || F::none(key))
        return;
    files::RelationManager& rm = F::relate(ctx);
    Opened open(rm);
    if (!open.ok())
        return;
    const Status found = findTag<F>(ctx, ST::GETTAGUSR(), *tbl, key);
    if (found == Status::Ok) {
        files::FileManager& fm = F::access(ctx);
        if (deletedOrGone(rm.tryDeleteRecord(), fm)) {
            adjust(F::cache(threadState(ctx)), *tbl, -1);
        } else {
            fm.report(fm.status());
            failed(ctx);
        }
    } else if (found != Status::RecordNotFound) {
        failed(ctx);
    }
    // Done whatever the outcome, so after this call the buffer never shows a tag, not even one
    // whose delete failed.
    F::Rec::table().clear(F::buffer(ctx));
    settle(ctx);
}

template <class F> UInt8 getTag(Context& ctx, Int32 table, typename F::In key)
{
    auto tbl = tagTable(table);
    if (!tbl || F::none(key))
        return 0;
    Opened open(F::access(ctx));
    if (!open.ok())
        return 0;
    if (findTag<F>(ctx, ST::GETTAGUSR(), *tbl, key) == Status::Ok)
        return 1;
    // The search left the wanted key in the buffer, which could pass for a found tag. A failed
    // read also ends here with 0, and as nothing was written it does not mark the run.
    F::Rec::table().clear(F::buffer(ctx));
    return 0;
}

// As the key compares them: text without regard to (ASCII) case.
std::string keyText(const files::Value& v)
{
    std::string t = files::toText(v);
    for (char& c : t)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    // Bytes outside A to Z, such as those of accented UTF-8 letters, stay as they are.
    return t;
}

template <class F> std::vector<bool> tagsAmong(Context& ctx, Int32 table, const std::vector<typename F::Out>& keys)
{
    std::vector<bool> out(keys.size(), false);
    auto tbl = tagTable(table);
    if (!tbl || keys.empty())
        return out;
    Opened open(F::access(ctx));
    if (!open.ok())
        return out;
    // Each key as the tag file holds it (a position cut to its width).
    std::vector<files::Value> asked;
    // Holds one entry for each key, empty ones included, so that its index matches `keys`. `asked`
    // leaves the empty keys out and has no such match.
    std::vector<std::string> wanted;
    // The key's parts are user, table and then the record's own key, so index 2 is the field to
    // compare.
    const files::FieldDesc& f = F::Rec::table().fieldAt(F::key().components[2].field);
    for (const auto& k : keys) {
        typename F::Rec probe;
        F::setKey(probe, k);
        wanted.push_back(F::none(k) ? std::string() : keyText(f.get(probe)));
        if (!F::none(k))
            asked.push_back(f.get(probe));
    }
    std::vector<files::Value> found;
    if (Status st = keysInGroup(ctx.connection(), F::Rec::table(), ST::GETTAGUSR(), *tbl, asked, found);
        st != Status::Ok) {
        F::access(ctx).report(st);
        return out;
    }
    std::set<std::string> tagged;
    for (const files::Value& v : found)
        tagged.insert(keyText(v));
    // For keys 7, 0 and 9 with only 9 tagged, 7 and 9 are asked for and the answer is false,
    // false, true. A key given twice is answered in both places.
    for (std::size_t i = 0; i < keys.size(); ++i)
        out[i] = !F::none(keys[i]) && tagged.count(wanted[i]) != 0;
    return out;
}

template <class F> Int32 countTags(Context& ctx, Int32 table)
{
    auto tbl = tagTable(table);
    if (!tbl)
        return 0;
    CountCache& cache = F::cache(threadState(ctx));
    // A hit is answered without opening the file.
    if (cache.table == table)
        return cache.count;
    files::FileManager& fm = F::access(ctx);
    Opened open(fm);
    if (!open.ok())
        return 0;
    Int32 n = 0;
    if (Status st = countGroup(ctx.connection(), F::Rec::table(), ST::GETTAGUSR(), *tbl, n); st != Status::Ok) {
        fm.report(st);
        return 0;
    }
    // Reached only after a good count: a failure returns 0 uncached, so the next call tries again.
    cache = {table, n};
    return n;
}

template <class F> void clearAll(Context& ctx, Int32 table)
{
    auto tbl = tagTable(table);
    if (!tbl)
        return;
    files::FileManager& fm = F::access(ctx);
    Opened open(fm);
    if (!open.ok())
        return;
    CountCache& cache = F::cache(threadState(ctx));
    // Emptied before the delete, so that a failure can't leave an old count behind. Success puts
    // in a known 0.
    cache = {};
    std::string why;
    if (deleteGroup(ctx.connection(), F::Rec::table(), ST::GETTAGUSR(), *tbl, why) == Status::Ok) {
        F::Rec::table().clear(F::buffer(ctx));
        cache = {table, 0};
    } else {
        // Nothing was deleted: the cache stays empty, so the next count is true.
        notDeleted(ctx, F::label, why);
    }
    settle(ctx);
}

// A walk's step: the record read, when it belongs to the tag user's table.
template <class F> typename F::Out stepped(Context& ctx, Level read, Int16 tbl, Int32 usr)
{
    const typename F::Rec& r = F::buffer(ctx);
    // The walk key runs on through other tables and users, so a step may read past the end. After
    // the last tag of table 5 the next record may belong to table 6, and the walk then ends with 0
    // or empty text.
    if (read == Level::Benign && r.Tbl == tbl && r.Usr == usr)
        return F::keyOf(r);
    return typename F::Out{};
}

template <class F> typename F::Out firstTag(Context& ctx, Int32 table)
{
    auto tbl = tagTable(table);
    if (!tbl)
        return {};
    const Int32 usr = ST::GETTAGUSR();
    typename F::Rec& r = F::buffer(ctx);
    r.Usr = usr;
    r.Tbl = *tbl;
    r.VAL.clear(); // the lowest value
    files::FileManager& fm = F::access(ctx);
    // Sets the walk before the table's first key without reading, and tryNext then fetches the
    // first record. The file is not opened here, as the caller keeps it open for the whole walk.
    fm.set(F::walkKey());
    return stepped<F>(ctx, fm.tryNext(), *tbl, usr);
}

template <class F> typename F::Out lastTag(Context& ctx, Int32 table)
{
    auto tbl = tagTable(table);
    if (!tbl)
        return {};
    const Int32 usr = ST::GETTAGUSR();
    files::FileManager& fm = F::access(ctx);
    typename F::Rec& r = F::buffer(ctx);
    // Just before the first key of the following table (or user): the record
    // before it is the table's last.
    if (*tbl < std::numeric_limits<Int16>::max() || usr < std::numeric_limits<Int32>::max()) {
        // For user 0 and table 5 the walk is set to user 0, table 6 and a blank value, and one
        // step back reads the last tag of table 5. Table 32767 has no successor, so the next
        // user's lowest table, -32768, is used. The condition above ensures that `usr + 1` is
        // computed only when it can't overflow.
        const bool nextTable = *tbl < std::numeric_limits<Int16>::max();
        r.Usr = nextTable ? usr : usr + 1;
        r.Tbl = nextTable ? Int16(*tbl + 1) : std::numeric_limits<Int16>::min();
        r.VAL.clear();
        fm.set(F::walkKey());
    } else {
        // With both user and table at their largest there is no following key to stand before.
        fm.setAtStart(F::walkKey());
    }
    return stepped<F>(ctx, fm.tryPrevious(), *tbl, usr);
}

// The position lives in the file manager, not here. The table only tells whether the record
// stepped to still belongs to the walk, so it has to be the one the walk began with.
template <class F> typename F::Out nextTag(Context& ctx, Int32 table, bool forward)
{
    auto tbl = tagTable(table);
    if (!tbl)
        return {};
    const Int32 usr = ST::GETTAGUSR();
    files::FileManager& fm = F::access(ctx);
    return stepped<F>(ctx, forward ? fm.tryNext() : fm.tryPrevious(), *tbl, usr);
}

template <class F> void beginRun(Context& ctx)
{
    ThreadState& s = threadState(ctx);
    // Each file has its own count of nested runs and is opened by its first one. Whether that
    // worked is kept, so that endRun closes only what was opened.
    if (F::runs(s) == 0)
        F::opened(s) = F::access(ctx).open() == Level::Benign;
    // Tested before this run is counted below, so only the outermost run of the two files starts a
    // transaction and clears the failure mark.
    if (s.runs() == 0) {
        s.runFailed = false;
        // Without the lock the run goes on, each write standing by itself.
        s.run = std::make_unique<files::Transaction>(ctx.connection());
        if (!s.run->ok())
            s.run.reset();
    }
    ++F::runs(s);
}

// Commits the run, or undoes it when a write failed; true when all of it stands.
bool finishRun(Context& ctx, ThreadState& s)
{
    // Worked out first, because the mark is cleared before the return. A run without a transaction
    // has nothing to roll back and keeps its counts, but a failed write in it still gives false.
    bool stood = !s.runFailed;
    if (s.run) {
        if (s.runFailed) {
            s.run->rollback();
        } else if (Status st = s.run->commit(); st != Status::Ok) {
            stood = false;
            ctx.Access.TagFile_.report(st);
        }
        if (!stood) {
            // The counts may include what was undone.
            s.ptrCount = {};
            s.posCount = {};
        }
    }
    s.run.reset();
    s.runFailed = false;
    return stood;
}

template <class F> bool endRun(Context& ctx)
{
    ThreadState& s = threadState(ctx);
    // An end without a begin changes nothing and answers true.
    if (F::runs(s) == 0)
        return true;
    // An inner end only tells whether a write has failed so far. The outermost end decides what
    // stands.
    if (--F::runs(s) > 0)
        return !s.runFailed;
    if (F::opened(s))
        F::access(ctx).close();
    F::opened(s) = false;
    // The other file's run may still be open. After STREAMTAG_ and STREAMTAGPOS_, FLUSHTAG_ closes
    // its file but leaves the transaction to FLUSHTAGPOS_, which commits for both.
    if (s.runs() > 0)
        return !s.runFailed;
    const bool stood = finishRun(ctx, s);
    // Comes after finishRun because settle shows nothing while a transaction is open.
    settle(ctx, true);
    return stood;
}

} // namespace
} // namespace data::tagging

namespace data {

using namespace tagging;

UInt8 SETTAG_(Context& ctx, Int32 table, Int32 record, std::string_view value)
{
    return setTag<NumberFile>(ctx, table, record, value);
}
UInt8 SETTAGPOS_(Context& ctx, Int32 table, std::string_view position, std::string_view value)
{
    return setTag<PositionFile>(ctx, table, position, value);
}

void CLRTAG_(Context& ctx, Int32 table, Int32 record)
{
    clearTag<NumberFile>(ctx, table, record);
}
void CLRTAGPOS_(Context& ctx, Int32 table, std::string_view position)
{
    clearTag<PositionFile>(ctx, table, position);
}

void RVSTAG_(Context& ctx, Int32 table, Int32 record, std::string_view value)
{
    reverseTag<NumberFile>(ctx, table, record, value);
}
void RVSTAGPOS_(Context& ctx, Int32 table, std::string_view position, std::string_view value)
{
    reverseTag<PositionFile>(ctx, table, position, value);
}

UInt8 GETTAG_(Context& ctx, Int32 table, Int32 record)
{
    return getTag<NumberFile>(ctx, table, record);
}
UInt8 GETTAGPOS_(Context& ctx, Int32 table, std::string_view position)
{
    return getTag<PositionFile>(ctx, table, position);
}

std::vector<bool> taggedAmong(Context& ctx, Int32 table, const std::vector<Int32>& records)
{
    return tagsAmong<NumberFile>(ctx, table, records);
}
std::vector<bool> taggedAmongPos(Context& ctx, Int32 table, const std::vector<std::string>& positions)
{
    return tagsAmong<PositionFile>(ctx, table, positions);
}

Int32 CNTTAG_(Context& ctx, Int32 table)
{
    return countTags<NumberFile>(ctx, table);
}
Int32 CNTTAGPOS_(Context& ctx, Int32 table)
{
    return countTags<PositionFile>(ctx, table);
}

void NEWTAG_(Context& ctx, Int32 table, UInt8)
{
    clearAll<NumberFile>(ctx, table);
}
void NEWTAGPOS_(Context& ctx, Int32 table, UInt8)
{
    clearAll<PositionFile>(ctx, table);
}

Int32 FSTTAG_(Context& ctx, Int32 table)
{
    return firstTag<NumberFile>(ctx, table);
}
Int32 NXTTAG_(Context& ctx, Int32 table)
{
    return nextTag<NumberFile>(ctx, table, true);
}
Int32 LSTTAG_(Context& ctx, Int32 table)
{
    return lastTag<NumberFile>(ctx, table);
}
Int32 PRVTAG_(Context& ctx, Int32 table)
{
    return nextTag<NumberFile>(ctx, table, false);
}
std::string FSTTAGPOS_(Context& ctx, Int32 table)
{
    return firstTag<PositionFile>(ctx, table);
}
std::string NXTTAGPOS_(Context& ctx, Int32 table)
{
    return nextTag<PositionFile>(ctx, table, true);
}
std::string LSTTAGPOS_(Context& ctx, Int32 table)
{
    return lastTag<PositionFile>(ctx, table);
}
std::string PRVTAGPOS_(Context& ctx, Int32 table)
{
    return nextTag<PositionFile>(ctx, table, false);
}

// Uses the context's own walk on the position file, so a walk already under way there loses its
// place.
std::vector<std::string> tagPositions(Context& ctx, Int32 table)
{
    std::vector<std::string> out;
    files::FileInUse use(PositionFile::access(ctx));
    for (std::string pos = FSTTAGPOS_(ctx, table); !pos.empty(); pos = NXTTAGPOS_(ctx, table)) {
        // For a text of blanks only, find_last_not_of gives npos, and npos + 1 is 0, so everything
        // is erased.
        pos.erase(pos.find_last_not_of(' ') + 1);
        out.push_back(pos);
    }
    return out;
}

void STREAMTAG_(Context& ctx)
{
    beginRun<NumberFile>(ctx);
}
bool FLUSHTAG_(Context& ctx)
{
    return endRun<NumberFile>(ctx);
}
void STREAMTAGPOS_(Context& ctx)
{
    beginRun<PositionFile>(ctx);
}
bool FLUSHTAGPOS_(Context& ctx)
{
    return endRun<PositionFile>(ctx);
}

void USRTAG_(Int32 user)
{
    Module& m = module();
    // Goes through the lock object while there is one. After KillTagging the number is set
    // directly.
    if (m.sync)
        m.sync->SET_HID(m.tagUser, user, 1);
    else
        m.tagUser = user;
}

void tagThreadEnded(Context& ctx)
{
    Module& m = module();
    std::unique_ptr<ThreadState> state;
    {
        std::lock_guard lock(m.threadsMutex);
        auto it = m.threads.find(&ctx);
        if (it == m.threads.end())
            return;
        // The state is moved out under the mutex and rolled back after its release, so other
        // contexts don't wait for the database. Removing the entry matters because the map is
        // keyed by address: a later context at the same address must start with a fresh state.
        state = std::move(it->second);
        m.threads.erase(it);
    }
    // An open run is undone while the context's connection still exists.
    if (state->run)
        state->run->rollback();
}

} // namespace data

namespace ST {

files::Int32 GETTAGUSR()
{
    auto& m = data::tagging::module();
    return m.sync ? m.sync->GET_HID(m.tagUser, 1) : m.tagUser;
}

// The result is dropped on purpose, since what counts is that the Module is there, whose
// constructor makes the lock.
void InitTagging()
{
    data::tagging::module();
}

void KillTagging()
{
    auto& m = data::tagging::module();
    // A second call finds no lock and does nothing.
    if (!m.sync)
        return;
    // The order matters: the lists are emptied while the lock is held, and it is released before
    // it is destructed. The reset comes last and tells GETTAGUSR and USRTAG_ to do without it.
    m.sync->Wait();
    data::tagging::shutDownMemoryStores(m);
    m.sync->Release();
    m.sync->Destruct();
    m.sync.reset();
}

// The Module keeps ownership and the pointer dies with KillTagging, so callers should ask for it
// each time instead of storing it.
CriticalSection* TagSync()
{
    return data::tagging::module().sync.get();
}

} // namespace ST
