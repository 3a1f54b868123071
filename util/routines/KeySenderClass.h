#pragma once

#include "util/routines/ThreadClass.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class QThread;

namespace util {

// Key strings queued from any thread, each for a window, typed one at a time
// by a thread of its own, which injects them on input of its own
// (util::desktopInput: XTest on X11, the portal's remote desktop on Wayland;
// without either nothing is injected, the pauses are kept). Window handles are 64 bits wide. The sender answers no session
// question and never closes the program: it only types.
// A derived class that overrides Translate or VerifyTarget calls Kill() in its
// own destructor: once this one runs, the thread could reach a destroyed override.
class vsKeySenderClass : public vsSafeQueueClass {
public:
    struct Entry {
        int KQCALLER = 0;
        quint64 KQTARGET = 0; // 32 or less: no particular window
        QString KQDATA;       // at most 1024
    };

    vsKeySenderClass();
    ~vsKeySenderClass() override;

    void InitDataSets() override;
    void KillDataSets() override;
    // Each key string just before it is typed; unchanged here.
    virtual QString Translate(const QString& keys) { return keys; }
    // Before a target is used; a target left 0 drops the string.
    virtual void VerifyTarget(quint64& target) { Q_UNUSED(target); }

    void Init() { Init(3, QStringLiteral("[]")); }
    // Starts the sending thread; the option SENDDELAY=n (n > 0) of the
    // program's command line takes the place of the delay.
    void Init(int delay, const QString& delimiters);
    // -1 while a string is being typed; else 0, the string queued.
    int Insert(quint64 target, const QString& keys);
    // For the window GetWindow finds by the caption (wildcards allowed), else
    // for the window that has the focus.
    void SendToWindow(const QString& caption, const QString& keys);
    // The oldest string's length, it and its target handed out and removed; 0 for none.
    int Fetch(quint64& target, QString& keys);
    int Records();
    // Ends the sending thread.
    void Kill();

    std::atomic<int> BUSY{0};
    std::atomic<int> THREAD{0};
    int DELAY = 0;
    quint64 EXCLUDEHANDLE = 0;
    QString DELIMITERS;

private:
    class Sink;
    void run();
    static int commandLineDelay();

    std::deque<Entry>* DATASET = nullptr;
    std::unique_ptr<QThread> sender_;
    std::mutex stopLock_;
    std::condition_variable stopped_;
    bool stop_ = false;
    int delay_ = 0; // what the sending thread uses
};

} // namespace util
