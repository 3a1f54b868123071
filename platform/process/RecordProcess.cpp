/*
 * Runs a caller's item function in timed batches until the items run out, a step fails or a cancel
 * is seen. The timer calls batch(), which hands over to work() for one slice and rearms the timer
 * while work() returns true; runHere() loops over the same work() directly. An ending run goes
 * through end(), which settles the state before it signals. cancel() only sets a flag that work()
 * looks at between items and batches.
 */
#include "platform/process/RecordProcess.h"

#include "platform/files/View.h"

#include <algorithm>

namespace process {

RecordProcess::RecordProcess(Texts texts, QObject* parent) : QObject(parent), texts_(std::move(texts))
{
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &RecordProcess::batch);
}

RecordProcess::~RecordProcess() = default;

void RecordProcess::setSlice(int workMs, int pauseMs)
{
    workMs_ = std::max(1, workMs);
    timer_.setInterval(std::max(0, pauseMs));
}

void RecordProcess::start()
{
    if (running_)
        return;
    // A Cancel asked for before the start ends the process at its first batch.
    running_ = true;
    completed_ = false;
    percent_ = 0;
    timer_.start();
}

void RecordProcess::cancel()
{
    cancelled_ = true;
}

QString percentText(int percent, const QString& pctText)
{
    return QStringLiteral("%1").arg(percent, 3) + pctText;
}

QString RecordProcess::percentText() const
{
    return process::percentText(percent_, texts_.pctText);
}

bool RecordProcess::runHere()
{
    // False here means a run is already going; it is left undisturbed.
    if (running_)
        return false;
    running_ = true;
    completed_ = false;
    percent_ = 0;
    while (work()) {
    }
    return completed_;
}

void RecordProcess::batch()
{
    // Stopped while the items work, so a batch that runs events cannot be entered twice and the
    // pause counts from the batch's end.
    timer_.stop();
    if (work())
        timer_.start();
}

bool RecordProcess::work()
{
    if (!running_)
        return false;
    // Checked before beginBatch, so a cancelled run opens no further frame that would need its
    // endBatch.
    if (cancelled_) {
        end(false);
        return false;
    }
    if (beginBatch && !beginBatch()) {
        end(false);
        return false;
    }
    QElapsedTimer slice;
    slice.start();
    Step last = Step::More;
    int n = 0;
    while (last == Step::More && !cancelled_) {
        last = item ? item() : Step::Done;
        ++n;
        if (share) {
            const int p = std::clamp(share(), 0, 100);
            if (p != percent_) {
                percent_ = p;
                emit progressed(p);
            }
        }
        // Tested after the item, so each batch takes at least one however short the slice; with a
        // limit of 100 it ends at the 100th item or when the slice is used up, whichever comes
        // first.
        if ((limit_ > 0 && n >= limit_) || slice.elapsed() >= workMs_)
            break;
    }
    // Runs before the outcome is judged: a failed endBatch ends the run as not completed even when
    // the last item said Done, while Done outweighs a cancel that came during that item.
    const bool framed = !endBatch || endBatch();
    if (!framed || last == Step::Stop) {
        end(false);
        return false;
    }
    if (last == Step::Done) {
        end(true);
        return false;
    }
    if (cancelled_) {
        end(false);
        return false;
    }
    return true;
}

void RecordProcess::end(bool completed)
{
    timer_.stop();
    running_ = false;
    completed_ = completed;
    // Brings the display to 100 when share is unset or its rounding stopped short.
    if (completed && percent_ != 100) {
        percent_ = 100;
        emit progressed(100);
    }
    emit finished(completed);
}

std::function<RecordProcess::Step()> overView(files::View& view, files::Record& into,
                                              std::function<RecordProcess::Step()> take)
{
    // The view and the record are held by reference and must outlive the returned function; take
    // is moved in, and its own Step decides whether the run goes on.
    return [&view, &into, take = std::move(take)]() {
        const files::Status st = view.next(into);
        if (st == files::Status::RecordNotFound)
            return RecordProcess::Step::Done;
        if (st != files::Status::Ok)
            return RecordProcess::Step::Stop;
        return take();
    };
}

} // namespace process
