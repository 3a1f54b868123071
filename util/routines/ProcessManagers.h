#pragma once

#include "util/routines/WindowControls.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace process {
class RecordProcess;
}

namespace util {

// A batch job run from a window's timer: every tick takes RecordsPerCycle
// items, hands each to TakeRecord, and shows the share done as "42% " and the
// completed text in a text control and on a progress bar. Cancel ends the
// job, Pause suspends it (the timer goes on ticking). The ticks are a record
// process's, one cycle a batch. Where the items come from is a derived
// class's: Next makes the next one current, GetRecordsToProcess counts them.
class QProcessManagerClass : public QObject {
public:
    QProcessManagerClass();
    ~QProcessManagerClass() override;

    // What reaches TakeEvent: a button pressed (its control number), a tick
    // of the timer, any other event of the window.
    enum class Event { Accepted, Timer, Other };

    // The window whose numbered controls the job shows itself in; its events
    // and the presses of Cancel and Pause reach TakeEvent by themselves.
    virtual void Init(const WindowControls& controls);
    virtual void Open();
    virtual void Close() {}
    virtual void SetDefault();
    virtual bool IsPaused() const { return ProgressPaused; }
    virtual void SetPause() { SetPause(!IsPaused()); }
    virtual void SetPause(bool paused) { ProgressPaused = paused; }
    virtual void SetTimer(int hundredths) { Timer = hundredths; }
    virtual void SetControls(const QString& completedText, int progress, int cancel, int text, int pause);
    virtual void SetControlProgress(int feq) { ControlProgress = feq; }
    virtual void SetControlCancel(int feq);
    virtual void SetControlText(int feq) { ControlPText = feq; }
    virtual void SetControlPause(int feq);
    virtual void SetCompletedText(const QString& text) { CompletedText = text; }
    virtual void Reset();
    virtual void Run();
    virtual void Ask();
    virtual void Kill() {}
    virtual int TakeEvent(Event event, int feq = 0);
    virtual void TakeRecord() {}
    virtual int ValidateRecord() { return 0; }
    virtual int GetPorcentile() const;
    virtual void TakeNoRecords() { postClose(); }
    virtual void TakeCancelled() { postClose(); }
    virtual void TakePaused() {}
    virtual void TakeCompleted() { postClose(); }
    virtual bool Next() { return false; }
    virtual int GetRecordsToProcess() { return 0; }
    virtual bool GetEof() const { return RecordsProcessed == RecordsToProcess; }

    void SetCloseWindow(bool close) { CloseWindowAtEnd = close; }
    void SetProgressLimits(int timer, int recordsPerCycle);

    // Whether the window's timer runs.
    bool timerRunning() const;

    int ControlPText = 0;
    int ControlCancel = 0;
    int ControlPause = 0;
    int ControlProgress = 0;
    QString CompletedText;
    int RecordsProcessed = 0;
    int RecordsToProcess = 0;
    int RecordsPerCycle = 0;
    int Low = 0;
    int High = 0;
    int Timer = 0;
    bool CloseWindowAtEnd = false;
    bool ProgressCancelled = false;
    bool ProgressPaused = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    const WindowControls& controls() const { return controls_; }

private:
    void defaults();
    void postClose();
    void showProgress();
    void startTimer();
    void ended();
    void watchButton(int feq, QMetaObject::Connection& slot);

    WindowControls controls_;
    std::unique_ptr<process::RecordProcess> timer_;
    bool ticking_ = false;
    QMetaObject::Connection cancelSlot_, pauseSlot_;
};

// The job over the entries of a queue the caller owns, taken in order: the
// entry at position RecordsProcessed + 1 is current while TakeRecord runs.
template <class Entry> class QueueProcessManagerClass : public QProcessManagerClass {
public:
    using QProcessManagerClass::Init;
    virtual void Init(const WindowControls& controls, QList<Entry>& queue)
    {
        Q = &queue;
        QProcessManagerClass::Init(controls);
    }
    bool Next() override
    {
        if (!Q || RecordsProcessed >= Q->size())
            return false;
        current_ = RecordsProcessed;
        return true;
    }
    int GetRecordsToProcess() override { return Q ? int(Q->size()) : 0; }
    // The current entry; null before the first or once the queue lost it.
    const Entry* Current() const { return Q && current_ < Q->size() ? &Q->at(current_) : nullptr; }

    QList<Entry>* Q = nullptr;

private:
    qsizetype current_ = 0;
};

} // namespace util
