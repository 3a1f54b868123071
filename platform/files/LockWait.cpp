#include "platform/files/LockWait.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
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

// One descriptor per database for the whole process: closing any descriptor
// of a file drops every lock the process holds on it, the database library's
// included, so these are never closed.
struct Registry {
    std::mutex mutex;
    std::map<std::string, Files> byFile;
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

int randomMicros(int low, int high)
{
    thread_local std::minstd_rand random(std::random_device{}() ^ unsigned(::getpid()));
    return std::uniform_int_distribution<int>(low, high)(random);
}
} // namespace

LockWait::LockWait(const QString& database, int timeoutMs)
    : file_(database.toLocal8Bit().toStdString()), timeoutMs_(timeoutMs)
{
}

LockWait::~LockWait() { over(); }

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
    // The longer a station has waited, the more often it tries.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - first_).count();
    const int top = std::max(200, int(2000 / (1 + waited / 8)));
    std::this_thread::sleep_for(std::chrono::microseconds(randomMicros(top / 4, top)));
    return 1;
}

void LockWait::over()
{
    if (!marked_)
        return;
    marked_ = false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Files& f = r.byFile[file_];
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
    if (!othersWaiting())
        return;
    // Until one of them has the lock; not long, in case a waiter has gone.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(25);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::microseconds(randomMicros(100, 300)));
        if (lockTaken() || !othersWaiting())
            break;
    }
}

} // namespace files
