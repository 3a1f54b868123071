/*
 * Runs a report's data pass on a worker or the calling thread and turns its end into one outcome.
 * The pass polls proceed() between records, which blocks on a condition variable while paused and
 * returns false after a cancel. execute() leaves its verdict in plain members, and conclude()
 * publishes it through the atomic outcome once the pass has ended. Pages can be taken only after
 * that.
 */
#include "platform/report/ReportRun.h"

#include <QDeadlineTimer>
#include <QThread>

namespace reportkit {

Report& RunControl::report()
{
    return run_.report_;
}

bool RunControl::proceed()
{
    return proceed({});
}

bool RunControl::proceed(const std::function<void()>& beforeWaiting)
{
    std::unique_lock lock(run_.mutex_);
    const auto goOn = [this] { return !run_.paused_ || run_.cancel_.load(); };
    if (!goOn() && beforeWaiting) {
        // The callback runs unlocked, so pause(), resume() and cancel() don't block meanwhile. A
        // resume() during it is not lost: the wait below tests the condition before sleeping.
        lock.unlock();
        beforeWaiting();
        lock.lock();
    }
    run_.wake_.wait(lock, goOn);
    return !run_.cancel_.load();
}

bool RunControl::cancelled() const
{
    return run_.cancel_.load();
}

void RunControl::recordRead()
{
    run_.countRecord();
}

void RunControl::setRecordsTotal(qint64 total)
{
    run_.setRecordsTotal(total);
}

ReportRun::ReportRun(Layout layout, QObject* parent)
    : QObject(parent)
    , report_(std::move(layout))
    , control_(*this)
{
}

ReportRun::~ReportRun()
{
    // The worker uses this object's members, so it must end before they are destroyed; cancel()
    // also wakes a paused pass.
    if (thread_) {
        cancel();
        thread_->wait();
        delete thread_;
    }
}

void ReportRun::setRecordsTotal(qint64 total)
{
    total_.store(total);
}

void ReportRun::start(Pass pass)
{
    if (outcome() != Outcome::NotStarted)
        return;
    outcome_.store(Outcome::Running);
    thread_ = QThread::create([this, pass = std::move(pass)] { execute(pass); });
    thread_->setObjectName(QStringLiteral("report"));
    connect(thread_, &QThread::finished, this, &ReportRun::conclude);
    thread_->start();
}

void ReportRun::run(Pass pass)
{
    if (outcome() != Outcome::NotStarted)
        return;
    outcome_.store(Outcome::Running);
    execute(pass);
    conclude();
}

void ReportRun::execute(const Pass& pass)
{
    try {
        pass(control_);
        // A cancelled pass skips finish(), so takePartialPages() can still close the pages as they
        // stand.
        if (cancel_.load()) {
            result_ = Outcome::Cancelled;
        } else {
            report_.finish();
            result_ = Outcome::Completed;
        }
    } catch (const std::exception& e) {
        error_ = QString::fromUtf8(e.what());
        result_ = Outcome::Failed;
    } catch (...) {
        error_ = QStringLiteral("The report stopped on an unknown error.");
        result_ = Outcome::Failed;
    }
}

void ReportRun::conclude()
{
    // Reached both from the worker's end and from wait(); only the first counts.
    if (outcome() != Outcome::Running)
        return;
    if (thread_ && !thread_->isFinished())
        return;
    outcome_.store(result_);
    emit finished(result_);
}

void ReportRun::countRecord()
{
    const qint64 n = ++read_;
    const qint64 total = total_.load();
    const int before = percent_.load();
    if (total <= 0 || before >= 100)
        return;
    // With a total of 300, records 1 and 2 give 0 and signal nothing; record 3 gives 1. Reading
    // past the total stays at 100.
    const int now = int(std::min<qint64>(100, n * 100 / total));
    if (now == before)
        return;
    percent_.store(now);
    if (QThread::currentThread() == thread())
        emit progress(n, now);
    else
        QMetaObject::invokeMethod(this, [this, n, now] { emit progress(n, now); }, Qt::QueuedConnection);
}

void ReportRun::pause()
{
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void ReportRun::resume()
{
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    wake_.notify_all();
}

void ReportRun::cancel()
{
    {
        // Though the flag is atomic, it is set under the mutex; otherwise the wake-up could fall
        // between a waiting pass's test and its sleep, and be missed.
        std::lock_guard lock(mutex_);
        cancel_.store(true);
    }
    wake_.notify_all();
}

bool ReportRun::wait(int milliseconds)
{
    if (thread_ && !thread_->wait(milliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                   : QDeadlineTimer(milliseconds)))
        return false;
    conclude();
    return outcome() != Outcome::Running && outcome() != Outcome::NotStarted;
}

PageList ReportRun::takePages()
{
    return outcome() == Outcome::Completed ? report_.takePages() : PageList();
}

PageList ReportRun::takePartialPages()
{
    // Cancelled is published only after the pass has ended, so the report is free to change here.
    if (outcome() != Outcome::Cancelled)
        return {};
    report_.closePages();
    return report_.takePages();
}

} // namespace reportkit
