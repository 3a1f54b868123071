#pragma once

#include <QMutex>
#include <QRecursiveMutex>
#include <QString>

#include <atomic>
#include <deque>
#include <vector>

namespace platform {
class ThreadContext;
}

namespace util {

// A context's thread number: given on first use, never reused, and it ends
// with the context (events posted to it afterwards go nowhere).
int threadNumber(platform::ThreadContext& ctx);
// Whether the number still stands for a living context.
bool threadAlive(int number);
// Posts the event to the window of the context with that number; false when
// the context or its window is gone.
bool postToThread(int number, int event);

// The base of lists shared between threads: the lock. A derived class makes
// its lists in its own constructor and disposes them in its destructor (a base
// cannot reach the derived hooks there).
class vsSafeQueueClass {
public:
    vsSafeQueueClass() = default;
    virtual ~vsSafeQueueClass() = default;
    vsSafeQueueClass(const vsSafeQueueClass&) = delete;
    vsSafeQueueClass& operator=(const vsSafeQueueClass&) = delete;

    virtual void InitDataSets() {}
    virtual void KillDataSets() {}

protected:
    QRecursiveMutex ICS;
};

// Status messages from any thread, oldest first; each one wakes the listener.
class vsStatusClass : public vsSafeQueueClass {
public:
    struct Message {
        bool MISERROR = false;
        QString MTIME;   // "hh:mm:ss.hh"
        QString MSOURCE; // at most 20
        QString MEVENT;  // at most 63
        QString MDATA;   // at most 1023
    };
    // Fetch on an empty list.
    static constexpr int NoMessage = 30;

    vsStatusClass();
    ~vsStatusClass() override;

    void InitDataSets() override;
    void KillDataSets() override;

    // thread: a number from threadNumber; 0 for no listener.
    void Init(int thread, int event);
    void Insert(const QString& source, const QString& event, const QString& data, bool isError);
    int Fetch(QString& time, QString& source, QString& event, QString& data, bool& isError);

private:
    int STATUSEVENT = 0;
    int STATUSTHREAD = 0;
    std::deque<Message>* DATASET = nullptr;
};

// Named threads, one entry per name, so that a second start of a window can
// bring the first to the front; one object serves every thread.
class vsThreadClass {
public:
    static constexpr int GainFocusEvent = 518;

    struct Entry {
        QString PROC; // upper-cased, at most 64
        int THREADNO = 0;
    };

    vsThreadClass();
    virtual ~vsThreadClass();
    vsThreadClass(const vsThreadClass&) = delete;
    vsThreadClass& operator=(const vsThreadClass&) = delete;

    // The context's thread number when the name was free, -1 when it is held
    // by a living context (which gets the gain-focus event on bringToFront),
    // 0 for a selection request.
    int Init(platform::ThreadContext& ctx, const QString& name, int request, bool bringToFront);
    void Init() {}
    void Kill(const QString& name, int initResult);
    void Kill() {}
    // A blank name reaches every entry; else the name is a pattern with * and ?.
    virtual void PostEvent(int event, const QString& name);
    // Brings the context's window to the front: restored when minimized,
    // activated when it is not the active one.
    virtual void OnGainFocus(int flag, platform::ThreadContext& ctx);

    // The entries, in order of name.
    std::vector<Entry> entries() const;

private:
    bool ACTIVE = false;
    mutable QRecursiveMutex ICS;
    std::vector<Entry> Q;
};

// A bare lock, taken and released by the caller.
class vsSyncMDIClass {
public:
    void Wait();
    // Releases the lock when the calling thread holds it; else nothing.
    void Release();
    void Init() {}
    void Kill() {}

private:
    QRecursiveMutex ICS;
    std::atomic<void*> owner_{nullptr};
    int depth_ = 0; // touched by the owner only
};

} // namespace util
