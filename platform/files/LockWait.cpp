#include "platform/files/LockWait.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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
// Beyond every byte the database library locks: a writer holds a write lock
// here from before its transaction begins until it ends. The lock ends with
// the process.
constexpr off_t GateByte = PendingByte + 2048;

struct Files {
    pid_t pid = 0; // the process that opened the descriptors: a forked child opens its own
    int db = -1;
    int shm = -1;
    // A descriptor open for writing, which write locks need: the gate's, and
    // for a look at the earlier turns whose locks meet this process's too.
    int gate = -1;
    int gates = 0;  // connections of this process past the gate now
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

// With the registry's mutex held. A child after a fork shares its parent's
// descriptors and with them their locks: it opens its own (the inherited
// ones stay open, as above).
Files& filesOf(Registry& r, const std::string& file)
{
    Files& f = r.byFile[file];
    if (f.pid != ::getpid()) {
        f = Files{};
        f.pid = ::getpid();
    }
    return f;
}

std::atomic<std::uint64_t> transactionsEnded{0};

int descriptor(int& fd, const std::string& path, int mode = O_RDONLY)
{
    if (fd < 0)
        fd = ::open(path.c_str(), mode | O_CLOEXEC);
    return fd;
}

// Nothing is ever written through it; -1 where the file may not be written
// (and then there is no gate: the database's own lock decides).
int gateDescriptor(Files& f, const std::string& path)
{
    return descriptor(f.gate, path, O_RDWR);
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

// F_OFD_SETLK, or with wait F_OFD_SETLKW, which a signal ends (EINTR).
bool setLock(int fd, short type, off_t start, off_t length, bool wait = false)
{
    if (fd < 0)
        return false;
    struct flock f {};
    f.l_type = type;
    f.l_whence = SEEK_SET;
    f.l_start = start;
    f.l_len = length;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &f) == 0;
}

// The turns that began within the timeout before the one at: the ring wraps.
struct Span {
    std::int64_t from, to;
};
int earlierSpans(std::int64_t at, int timeoutMs, Span (&out)[2])
{
    const std::int64_t window = std::min<std::int64_t>(Turns / 2, std::int64_t(timeoutMs) * 1000 / TurnMicros + 1);
    const std::int64_t from = at - window;
    if (from >= 0) {
        out[0] = {from, at};
        return 1;
    }
    out[0] = {0, at};
    out[1] = {Turns + from, Turns};
    return 2;
}

int randomMicros(int low, int high)
{
    thread_local std::minstd_rand random(std::random_device{}() ^ unsigned(::getpid()));
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Whether a station (or another connection of this process) that began
// waiting before the turn at waits still; with wait, blocks until none does
// or a tick ends the wait, and says whether one still may.
bool earlierWaiter(const std::string& file, std::int64_t at, int timeoutMs, bool wait)
{
    int probe;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        probe = gateDescriptor(filesOf(r, file), file);
    }
    if (probe < 0)
        return false;
    Span spans[2];
    const int n = earlierSpans(at, timeoutMs, spans);
    for (int i = 0; i < n; ++i) {
        const Span& s = spans[i];
        if (s.from >= s.to)
            continue;
        if (!wait) {
            if (holderOf(probe, TurnFirst + s.from, s.to - s.from) != 0)
                return true;
            continue;
        }
        // Granted once every earlier turn is let go; taken for a moment only.
        if (!setLock(probe, F_WRLCK, TurnFirst + s.from, s.to - s.from, true))
            return errno == EINTR;
        setLock(probe, F_UNLCK, TurnFirst + s.from, s.to - s.from);
    }
    return false;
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

// The signal that ends a blocking wait for a lock now and then, so that the
// waiter can look at the time; 0 when it cannot be had (it is another's, or
// blocked on this thread), and the waits are then tries with short pauses.
constexpr int TickMs = 20;
int tickSignal()
{
    static const int signal = [] {
        const int s = SIGRTMIN + 6;
        struct sigaction now {};
        if (::sigaction(s, nullptr, &now) != 0 || now.sa_handler != SIG_DFL || (now.sa_flags & SA_SIGINFO))
            return 0;
        struct sigaction a {};
        a.sa_handler = [](int) {};
        sigemptyset(&a.sa_mask);
        a.sa_flags = 0; // no SA_RESTART: the blocking call returns
        return ::sigaction(s, &a, nullptr) == 0 ? s : 0;
    }();
    sigset_t blocked;
    if (signal == 0 || ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigismember(&blocked, signal))
        return 0;
    return signal;
}

// While it lives, the calling thread's blocking calls are ended every TickMs.
class Ticker {
public:
    Ticker()
    {
        const int signal = tickSignal();
        if (signal == 0)
            return;
        sigevent ev {};
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = signal;
        ev._sigev_un._tid = ::gettid();
        if (::timer_create(CLOCK_MONOTONIC, &ev, &timer_) != 0)
            return;
        itimerspec every {};
        every.it_value.tv_nsec = every.it_interval.tv_nsec = TickMs * 1000000L;
        ticking_ = ::timer_settime(timer_, 0, &every, nullptr) == 0;
        if (!ticking_)
            ::timer_delete(timer_);
    }
    ~Ticker()
    {
        if (ticking_)
            ::timer_delete(timer_);
    }
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;
    bool ticking() const { return ticking_; }

private:
    timer_t timer_ {};
    bool ticking_ = false;
};

// Passes the gate of the file: at once, or with wait blocking until the
// holder lets go or a tick ends the wait. Absent where the file has none.
enum class Gate { Passed, Held, Absent };
Gate passGate(const std::string& file, bool wait)
{
    Registry& r = registry();
    int fd;
    {
        std::lock_guard lock(r.mutex);
        Files& f = filesOf(r, file);
        fd = gateDescriptor(f, file);
        if (fd < 0)
            return Gate::Absent;
        // Another connection of this process holds it: the database's own lock decides between the two.
        if (f.gates > 0 || setLock(fd, F_WRLCK, GateByte, 1)) {
            ++f.gates;
            return Gate::Passed;
        }
        if (errno != EAGAIN && errno != EACCES)
            return Gate::Absent;
    }
    if (!wait)
        return Gate::Held;
    if (!setLock(fd, F_WRLCK, GateByte, 1, true))
        return errno == EINTR ? Gate::Held : Gate::Absent;
    // Had; counted unless a connection of this process let it go meanwhile.
    std::lock_guard lock(r.mutex);
    Files& f = filesOf(r, file);
    if (f.gates > 0 || setLock(fd, F_WRLCK, GateByte, 1)) {
        ++f.gates;
        return Gate::Passed;
    }
    return Gate::Held;
}
} // namespace

LockWait::LockWait(const QString& database, int timeoutMs)
    : file_(database.toLocal8Bit().toStdString()), timeoutMs_(timeoutMs)
{
}

LockWait::~LockWait()
{
    over();
    ended();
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
    Files& f = filesOf(r, file_);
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

bool LockWait::outOfTime()
{
    const auto now = std::chrono::steady_clock::now();
    if (!waiting_) {
        waiting_ = true;
        first_ = since_ = now;
        last_ = holder();
    } else if (const Holder h = holder(); !(h == last_)) {
        last_ = h;
        since_ = now;
    }
    return now - since_ >= std::chrono::milliseconds(timeoutMs_);
}

int LockWait::wait(int count)
{
    if (takeGaveUp(this)) {
        over();
        return 0;
    }
    if (count == 0)
        waiting_ = false; // a new wait
    if (outOfTime()) {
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
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - first_).count();
        top = std::max(40, int(400 / (1 + waited)));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(randomMicros(top / 4, top)));
    return 1;
}

void LockWait::over()
{
    waiting_ = false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Files& f = filesOf(r, file_);
    if (auto t = r.turns.find(this); t != r.turns.end()) {
        if (t->second.at >= 0)
            setLock(f.db, F_UNLCK, TurnFirst + t->second.at, 1);
        r.turns.erase(t);
    }
}

void LockWait::ended()
{
    if (!gate_)
        return;
    gate_ = false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Files& f = filesOf(r, file_);
    if (f.gates > 0 && --f.gates == 0)
        setLock(f.gate, F_UNLCK, GateByte, 1);
}

void LockWait::giveUp()
{
    // Refused at the write's own try; over() ends that.
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.turns[this].gaveUp = true;
}

void LockWait::beforeWrite()
{
    if (gate_)
        return;
    waiting_ = false;
    std::int64_t at = -1;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        Files& f = filesOf(r, file_);
        at = turnNow();
        if (setLock(descriptor(f.db, file_), F_RDLCK, TurnFirst + at, 1))
            r.turns[this].at = at;
        else
            at = -1;
    }
    // No one came first and the gate is free: the common case, at once.
    const bool earlier = at >= 0 && earlierWaiter(file_, at, timeoutMs_, false);
    if (!earlier)
        if (const Gate g = passGate(file_, false); g != Gate::Held) {
            gate_ = g == Gate::Passed;
            over();
            return;
        }
    // Those that came first go first, then the gate: each wait blocks until
    // the one ahead lets go, and looks at the time with every tick.
    const Ticker ticker;
    auto pause = [&] {
        if (!ticker.ticking())
            std::this_thread::sleep_for(std::chrono::microseconds(randomMicros(20, 100)));
    };
    const auto began = std::chrono::steady_clock::now();
    while (earlier && std::chrono::steady_clock::now() - began < LongestDeference &&
           earlierWaiter(file_, at, timeoutMs_, ticker.ticking())) {
        if (outOfTime())
            return giveUp();
        pause();
    }
    Gate g;
    while ((g = passGate(file_, ticker.ticking())) == Gate::Held) {
        if (outOfTime())
            return giveUp();
        pause();
    }
    gate_ = g == Gate::Passed;
    over();
}

} // namespace files
