#include "platform/files/LockWait.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace files {

namespace {
// Where the database library takes its locks in a rollback-journal database,
// and in the shared-memory file of a write-ahead one.
constexpr off_t PendingByte = 0x40000000;
constexpr off_t ReservedByte = PendingByte + 1;
constexpr off_t SharedFirst = PendingByte + 2;
constexpr off_t SharedSize = 510;
constexpr off_t WalWriteByte = 120;
// Beyond every byte the database library locks: a read lock here says that a
// process of ours waits for the write lock. The lock ends with the process.
constexpr off_t WaitingByte = PendingByte + 1024;

struct Files {
    int db = -1;
    int shm = -1;
    int waiters = 0; // connections of this process waiting now
};

// What a connection's wait to write keeps between the calls.
struct Turn {
    std::int64_t at = -1; // while waiting to write: when the wait began, as a lock byte
    bool gaveUp = false;  // the wait before the write ran out: the write is refused at once
};

// One descriptor per database for the whole process: closing any descriptor
// of a file drops every lock the process holds on it, the database library's
// included, so these are never closed.
struct Registry {
    std::mutex mutex;
    std::map<std::string, Files> byFile;
    std::map<const void*, Turn> turns;
};
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

std::atomic<std::uint64_t> transactionsEnded{0};

int descriptor(int& fd, const std::string& path)
{
    if (fd < 0)
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd;
}

// The process holding a lock that conflicts with a write lock on the bytes;
// 0 when none does (or it cannot be told).
long holderOf(int fd, off_t start, off_t length)
{
    if (fd < 0)
        return 0;
    struct flock f {};
    f.l_type = F_WRLCK;
    f.l_whence = SEEK_SET;
    f.l_start = start;
    f.l_len = length;
    if (::fcntl(fd, F_OFD_GETLK, &f) != 0 || f.l_type == F_UNLCK)
        return 0;
    return f.l_pid == 0 ? -1 : long(f.l_pid);
}

std::uint32_t wordAt(int fd, off_t at)
{
    unsigned char b[4] = {};
    if (fd < 0 || ::pread(fd, b, sizeof b, at) != ssize_t(sizeof b))
        return 0;
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

void markWaiting(int fd, bool on)
{
    if (fd < 0)
        return;
    struct flock f {};
    f.l_type = on ? F_RDLCK : F_UNLCK;
    f.l_whence = SEEK_SET;
    f.l_start = WaitingByte;
    f.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &f);
}

// A station waiting to write holds a read lock on the byte for the time it
// began (in steps of TurnMicros, round a ring): one that finds a lock on an
// earlier byte lets that station go first.
constexpr off_t TurnFirst = PendingByte + 4096;
constexpr std::int64_t Turns = std::int64_t(1) << 24;
constexpr std::int64_t TurnMicros = 20;
// Never longer than this for an earlier waiter that does not take its turn.
constexpr auto LongestDeference = std::chrono::milliseconds(100);

std::int64_t turnNow()
{
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return (std::int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000) / TurnMicros % Turns;
}

bool setLock(int fd, short type, off_t start, off_t length)
{
    if (fd < 0)
        return false;
    struct flock f {};
    f.l_type = type;
    f.l_whence = SEEK_SET;
    f.l_start = start;
    f.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &f) == 0;
}

// Whether another process holds a lock on a turn in [from, to).
bool turnTaken(int fd, std::int64_t from, std::int64_t to)
{
    return from < to && holderOf(fd, TurnFirst + from, to - from) != 0;
}

int randomMicros(int low, int high)
{
    thread_local std::minstd_rand random(std::random_device{}() ^ unsigned(::getpid()));
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Whether a station that began waiting before the turn at waits still.
bool earlierWaiter(const std::string& file, std::int64_t at, int timeoutMs)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Files& f = r.byFile[file];
    const int fd = descriptor(f.db, file);
    // Only waits that began within the timeout count: the ring wraps.
    const std::int64_t window = std::min<std::int64_t>(Turns / 2, std::int64_t(timeoutMs) * 1000 / TurnMicros + 1);
    const std::int64_t from = at - window;
    if (from >= 0)
        return turnTaken(fd, from, at);
    return turnTaken(fd, 0, at) || turnTaken(fd, Turns + from, Turns);
}

// Takes the mark that the wait before this write ran out.
bool takeGaveUp(const void* wait)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto t = r.turns.find(wait);
    if (t == r.turns.end() || !t->second.gaveUp)
        return false;
    t->second.gaveUp = false;
    return true;
}
} // namespace

LockWait::LockWait(const QString& database, int timeoutMs)
    : file_(database.toLocal8Bit().toStdString()), timeoutMs_(timeoutMs)
{
}

LockWait::~LockWait()
{
    over();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.turns.erase(this);
}

void LockWait::install(sqlite3* db)
{
    sqlite3_busy_handler(db, &LockWait::busy, this);
}

void LockWait::transactionEnded()
{
    transactionsEnded.fetch_add(1, std::memory_order_relaxed);
}

int LockWait::busy(void* self, int count)
{
    return static_cast<LockWait*>(self)->wait(count);
}

LockWait::Holder LockWait::holder() const
{
    Holder h;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Files& f = r.byFile[file_];
    if (wal_) {
        const int shm = descriptor(f.shm, file_ + "-shm");
        h.reserved = holderOf(shm, WalWriteByte, 1);
        h.pending = holderOf(shm, WalWriteByte + 1, 2);
        // The change counter of the shared index header (iChange).
        unsigned char b[4] = {};
        if (shm >= 0 && ::pread(shm, b, sizeof b, 8) == ssize_t(sizeof b))
            h.changes = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                        std::uint32_t(b[3]) << 24;
    } else {
        const int db = descriptor(f.db, file_);
        h.reserved = holderOf(db, ReservedByte, 1);
        h.pending = holderOf(db, PendingByte, 1);
        h.shared = holderOf(db, SharedFirst, SharedSize);
        h.changes = wordAt(db, 24); // the file change counter of the header
    }
    h.ended = transactionsEnded.load(std::memory_order_relaxed);
    return h;
}

int LockWait::wait(int count)
{
    if (takeGaveUp(this)) {
        over();
        return 0;
    }
    const auto now = std::chrono::steady_clock::now();
    if (count == 0 || !marked_) {
        first_ = since_ = now;
        last_ = holder();
        if (!marked_) {
            marked_ = true;
            Registry& r = registry();
            std::lock_guard lock(r.mutex);
            Files& f = r.byFile[file_];
            if (f.waiters++ == 0)
                markWaiting(descriptor(f.db, file_), true);
        }
    } else if (const Holder h = holder(); !(h == last_)) {
        last_ = h;
        since_ = now;
    }
    if (now - since_ >= std::chrono::milliseconds(timeoutMs_)) {
        over();
        return 0;
    }
    int top;
    if (last_.reserved == long(::getpid())) {
        // This process holds the write lock and its commit waits for readers'
        // momentary locks: they are gone within microseconds.
        top = 40;
    } else {
        // The longer a station has waited, the more often it tries; a holder's
        // transaction takes a fraction of a millisecond.
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - first_).count();
        top = std::max(40, int(400 / (1 + waited)));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(randomMicros(top / 4, top)));
    return 1;
}

void LockWait::over()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Files& f = r.byFile[file_];
    if (auto t = r.turns.find(this); t != r.turns.end()) {
        if (t->second.at >= 0)
            setLock(f.db, F_UNLCK, TurnFirst + t->second.at, 1);
        r.turns.erase(t);
    }
    if (!marked_)
        return;
    marked_ = false;
    if (--f.waiters == 0)
        markWaiting(f.db, false);
}

bool LockWait::othersWaiting() const
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Files& f = r.byFile[file_];
    if (f.waiters - (marked_ ? 1 : 0) > 0)
        return true;
    // Our own descriptor's mark never conflicts with itself: what shows is another process's.
    const int db = descriptor(f.db, file_);
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = WaitingByte;
    l.l_len = 1;
    return db >= 0 && ::fcntl(db, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

bool LockWait::lockTaken() const
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Files& f = r.byFile[file_];
    if (wal_)
        return holderOf(descriptor(f.shm, file_ + "-shm"), WalWriteByte, 1) != 0;
    const int db = descriptor(f.db, file_);
    return holderOf(db, ReservedByte, 1) != 0 || holderOf(db, PendingByte, 1) != 0;
}

void LockWait::beforeWrite()
{
    if (othersWaiting()) {
        // Until one of them has the lock; not long, in case a waiter has gone.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(25);
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::microseconds(randomMicros(20, 60)));
            if (lockTaken() || !othersWaiting())
                break;
        }
    }
    if (!lockTaken() && !othersWaiting())
        return;
    std::int64_t at = -1;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        Files& f = r.byFile[file_];
        at = turnNow();
        if (setLock(descriptor(f.db, file_), F_RDLCK, TurnFirst + at, 1))
            r.turns[this].at = at;
        else
            at = -1;
    }
    // Trying the lock takes a read lock for a moment, which holds up the
    // holder's commit: watch the lock instead while it is taken.
    const auto began = std::chrono::steady_clock::now();
    for (int n = 0;; ++n) {
        const bool defer =
            at >= 0 && std::chrono::steady_clock::now() - began < LongestDeference && earlierWaiter(file_, at, timeoutMs_);
        if (!defer && !lockTaken())
            return;
        if (wait(n) == 0) {
            // Refused at the write's own try; over() ends that.
            Registry& r = registry();
            std::lock_guard lock(r.mutex);
            r.turns[this].gaveUp = true;
            return;
        }
    }
}

} // namespace files
