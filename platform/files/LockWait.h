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
// timeout without a pause. Writers that start a transaction here pass a gate
// the writer keeps until its transaction ends: a waiter blocks on it and
// wakes the moment the holder lets go, and waiters pass it in the order they
// came, so that no station loses every round to one that writes in a loop.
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

    // Before taking the write lock: waits for the stations that came first
    // and for the gate; the write is refused at once when that ran out of time.
    void beforeWrite();
    // The wait is over, whether the lock was had or not.
    void over();
    // The connection's transaction ended (or never began): the next writer may go.
    void ended();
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
    // Whether one holder has kept the lock past the timeout, the time counted
    // from its last change.
    bool outOfTime();
    void giveUp();

    std::string file_;
    int timeoutMs_;
    bool wal_ = false;
    bool waiting_ = false; // a wait is going on
    bool gate_ = false;    // this connection has passed the gate
    Holder last_;
    std::chrono::steady_clock::time_point since_; // when the holder last changed
    std::chrono::steady_clock::time_point first_; // when this wait began
};

} // namespace files
