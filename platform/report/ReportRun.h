#pragma once

#include "platform/report/Report.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace reportkit {

class ReportRun;

// What the data pass sees of its run: the report to print into, the progress
// to count, and whether to go on.
class RunControl {
public:
    Report& report();
    // False once the run is cancelled; waits while the run is paused (while
    // the operator answers whether to cancel).
    bool proceed();
    // The same; `beforeWaiting` runs first when it is about to wait, so that
    // the pass lets go of what others need while the operator answers.
    bool proceed(const std::function<void()>& beforeWaiting);
    bool cancelled() const;
    // One record read: the percentage follows, and progress is signalled only
    // when it changes. It stays at 100 once there, whatever is read after.
    void recordRead();
    void setRecordsTotal(qint64 total);

private:
    friend class ReportRun;
    explicit RunControl(ReportRun& run) : run_(run) {}
    ReportRun& run_;
};

// The data pass of a report: it reads the records and prints the bands on a
// worker thread (with a connection of its own, which the pass opens), while
// the GUI thread shows progress and may pause or cancel it. The phases before
// and after (prompts, preview, printing, marking) are the procedure's, on the
// GUI thread, around start() and finished().
//
//   auto* run = new ReportRun(layout, window);
//   run->report().setHidden("PageNo", !pageNumbers);           // before
//   connect(run, &ReportRun::progress, bar, &QProgressBar::setValue-ish);
//   connect(run, &ReportRun::finished, window, [=](ReportRun::Outcome o) {
//       if (o == ReportRun::Outcome::Completed && !run->nothingToPrint())
//           showPreview(run->takePages());                      // after
//   });
//   run->start([=](RunControl& rc) {                            // on the worker
//       auto ctx = platform::ThreadContext::make(world);
//       ... while (rc.proceed() && view.next()) { rc.recordRead(); rc.report().print("detail"); }
//       rc.report().printSpacer(10);
//   });
class ReportRun : public QObject {
    Q_OBJECT
public:
    enum class Outcome { NotStarted, Running, Completed, Cancelled, Failed };
    Q_ENUM(Outcome)
    using Pass = std::function<void(RunControl&)>;

    explicit ReportRun(Layout layout, QObject* parent = nullptr);
    ~ReportRun() override;  // cancels a pass still running and waits for it

    // Before the run starts (and after it ends): the GUI thread's to change.
    Report& report() { return report_; }
    void setRecordsTotal(qint64 total);

    // The pass on a worker thread; finished() comes on this object's thread.
    void start(Pass pass);
    // The pass on the calling thread, finished() before it returns: for small
    // documents and for tests.
    void run(Pass pass);

    void pause();
    void resume();
    void cancel();

    Outcome outcome() const { return outcome_.load(); }
    bool isRunning() const { return outcome() == Outcome::Running; }
    QString error() const { return error_; }
    qint64 recordsRead() const { return read_.load(); }
    int percent() const { return percent_.load(); }
    int pagesSoFar() const { return report_.pageCount(); }
    // Completed without a single page: the procedure's "nothing to print".
    bool nothingToPrint() const { return outcome() == Outcome::Completed && report_.pageCount() == 0; }
    // Waits for the worker to end (tests, shutdown); true when it has.
    bool wait(int milliseconds = -1);

    // A completed run's pages; empty for any other outcome, since a cancelled
    // run prints nothing.
    PageList takePages();
    // After a cancel, the pages made so far with the last one ended, for the
    // operator who asked to see them.
    PageList takePartialPages();

signals:
    void progress(qint64 recordsRead, int percent);
    void finished(reportkit::ReportRun::Outcome outcome);

private:
    friend class RunControl;
    void execute(const Pass& pass);
    void conclude();
    void countRecord();

    Report report_;
    RunControl control_;
    QThread* thread_ = nullptr;
    std::atomic<Outcome> outcome_{Outcome::NotStarted};
    std::atomic<bool> cancel_{false};
    std::atomic<qint64> read_{0};
    std::atomic<qint64> total_{0};
    std::atomic<int> percent_{0};
    bool paused_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    QString error_;
    Outcome result_ = Outcome::NotStarted;
};

} // namespace reportkit
