#pragma once

#include <sqlite3.h>

#include <QString>

#include <chrono>
#include <cstdint>
#include <string>

namespace files {

// How a connection waits for the lock another station holds on a database.
// It waits on while the holder changes (one station finishing, the next one
// starting) and gives up only when one holder keeps the lock past the
// timeout without a pause. Waiters try again after a short random pause that
// shrinks the longer they have waited, and a writer starting a new
// transaction lets those already waiting go first, so that no station loses
// every round to one that writes in a loop.
class LockWait {
public:
    LockWait(const QString& database, int timeoutMs);
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

    void install(sqlite3* db);
    void setWal(bool wal) { wal_ = wal; }
    int timeoutMs() const { return timeoutMs_; }
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }

    // Before taking the write lock: the turn of the stations already waiting.
    void beforeWrite();
    // The wait is over, whether the lock was had or not.
    void over();
    // A transaction of this process ended: for a holder in this process, a pause.
    static void transactionEnded();

private:
    struct Holder {
        long reserved = 0, pending = 0, shared = 0;
        std::uint32_t changes = 0;
        std::uint64_t ended = 0;
        bool operator==(const Holder&) const = default;
    };
    static int busy(void* self, int count);
    int wait(int count);
    Holder holder() const;
    bool othersWaiting() const;
    bool lockTaken() const;

    std::string file_;
    int timeoutMs_;
    bool wal_ = false;
    bool marked_ = false; // counted among this process's waiters
    Holder last_;
    std::chrono::steady_clock::time_point since_; // when the holder last changed
    std::chrono::steady_clock::time_point first_; // when this wait began
};

} // namespace files
