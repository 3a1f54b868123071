/*
 * Runs a batch job in small portions, with timer ticks, presses of Cancel and Pause, and window
 * events meeting in TakeEvent. Run sets the counters and the total; Open, or a window event after
 * Init, starts the timer, and a tick then leads to Ask, which pulls records with Next until it
 * fails. ProgressCancelled is the shared sign that the job is over, set on completion as well as
 * on cancelling, and it keeps the timer from being restarted. Init has to precede SetControls,
 * which looks the buttons up in the window's controls.
 */
#include "util/routines/ProcessManagers.h"

#include "platform/process/RecordProcess.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

namespace util {

QProcessManagerClass::QProcessManagerClass() = default;

QProcessManagerClass::~QProcessManagerClass()
{
    if (QWidget* w = controls_.window())
        w->removeEventFilter(this);
}

void QProcessManagerClass::Init(const WindowControls& controls)
{
    // The old window is known only through controls_, so its filter has to go before the
    // assignment below.
    if (QWidget* w = controls_.window())
        w->removeEventFilter(this);
    controls_ = controls;
    if (QWidget* w = controls_.window())
        w->installEventFilter(this);
    ProgressPaused = false;
    ProgressCancelled = false;
}

void QProcessManagerClass::defaults()
{
    if (RecordsPerCycle == 0)
        RecordsPerCycle = 1;
    if (Low == 0)
        Low = 1;
    if (High == 0)
        High = 100;
    if (Timer == 0)
        Timer = 10;
}

void QProcessManagerClass::SetDefault()
{
    defaults();
    ProgressCancelled = false;
    RecordsProcessed = 0;
    RecordsToProcess = 0;
    // Run comes through here, so SetCloseWindow(false) has to follow Run to have an effect.
    CloseWindowAtEnd = true;
}

void QProcessManagerClass::Reset()
{
    defaults();
    ProgressCancelled = false;
    RecordsProcessed = 0;
    showProgress();
}

void QProcessManagerClass::Run()
{
    SetDefault();
    RecordsToProcess = GetRecordsToProcess();
    showProgress();
}

void QProcessManagerClass::Open()
{
    if (auto* bar = qobject_cast<QProgressBar*>(controls_.control(ControlProgress)))
        bar->setRange(1, 100);
    if (!ProgressCancelled && !ProgressPaused)
        startTimer();
}

void QProcessManagerClass::SetControls(const QString& completedText, int progress, int cancel, int text, int pause)
{
    SetControlProgress(progress);
    SetControlCancel(cancel);
    SetControlText(text);
    SetControlPause(pause);
    SetCompletedText(completedText);
}

void QProcessManagerClass::watchButton(int feq, QMetaObject::Connection& slot)
{
    // Without this, setting the same control twice would deliver one press twice.
    disconnect(slot);
    if (auto* b = qobject_cast<QAbstractButton*>(controls_.control(feq)))
        slot = connect(b, &QAbstractButton::clicked, this, [this, feq] { TakeEvent(Event::Accepted, feq); });
}

void QProcessManagerClass::SetControlCancel(int feq)
{
    ControlCancel = feq;
    watchButton(feq, cancelSlot_);
}

void QProcessManagerClass::SetControlPause(int feq)
{
    ControlPause = feq;
    watchButton(feq, pauseSlot_);
}

void QProcessManagerClass::SetProgressLimits(int timer, int recordsPerCycle)
{
    Timer = timer;
    RecordsPerCycle = recordsPerCycle;
    Low = 1;
    High = 100;
}

int QProcessManagerClass::GetPorcentile() const
{
    // The product is taken in 64 bits: 30,000,000 records times 100 would overflow an int. The
    // division cuts off, so 2 of 3 gives 66, and a total of 0 gives 0.
    return RecordsToProcess ? int(qint64(RecordsProcessed) * 100 / RecordsToProcess) : 0;
}

void QProcessManagerClass::postClose()
{
    // The close waits for the event loop, so the tick or click that ended the job finishes first;
    // with the window as context, it is dropped if the window is destroyed before then.
    if (CloseWindowAtEnd)
        if (QWidget* w = controls_.window())
            QTimer::singleShot(0, w, &QWidget::close);
}

void QProcessManagerClass::showProgress()
{
    const int percent = GetPorcentile();
    QWidget* text = controls_.control(ControlPText);
    const QString shown = QString::number(percent) + QStringLiteral("% ") + CompletedText.trimmed();
    if (auto* label = qobject_cast<QLabel*>(text))
        label->setText(shown);
    else if (auto* entry = qobject_cast<QLineEdit*>(text))
        entry->setText(shown);
    else if (auto* button = qobject_cast<QAbstractButton*>(text))
        button->setText(shown);
    if (text)
        text->repaint();
    if (auto* bar = qobject_cast<QProgressBar*>(controls_.control(ControlProgress))) {
        bar->setValue(percent);
        bar->repaint();
    }
}

bool QProcessManagerClass::timerRunning() const
{
    return ticking_;
}

// One tick a batch: the record process's timer is the window's.
void QProcessManagerClass::startTimer()
{
    // A stopped timer may still be in its last tick: it goes once that is over.
    if (timer_) {
        timer_->cancel();
        timer_.release()->deleteLater();
    }
    ticking_ = true;
    timer_ = std::make_unique<process::RecordProcess>(process::Texts{});
    timer_->setBatchLimit(1);
    // Hundredths of a second to milliseconds: the default 10 becomes 100.
    timer_->setSlice(1, Timer * 10);
    timer_->item = [this] {
        TakeEvent(Event::Timer);
        return ProgressCancelled ? process::RecordProcess::Step::Done : process::RecordProcess::Step::More;
    };
    timer_->start();
}

// May run inside the timer's own tick, so the timer is cancelled but not destroyed; startTimer
// disposes of it later.
void QProcessManagerClass::ended()
{
    ProgressCancelled = true;
    ticking_ = false;
    if (timer_)
        timer_->cancel();
}

void QProcessManagerClass::Ask()
{
    if (ProgressCancelled || ProgressPaused)
        return;
    for (int i = 0; i < RecordsPerCycle; ++i) {
        if (Next()) {
            // Counted before validation, so a rejected record still moves the percentage, and
            // TakeRecord sees 1 for the first record.
            ++RecordsProcessed;
            if (ValidateRecord() == 0)
                TakeRecord();
            showProgress();
            continue;
        }
        // Next failing at 10 of 10 is completion, at 0 of 0 no records, and at 7 of 10 a cancelled
        // job.
        if (GetEof()) {
            if (RecordsProcessed > 0)
                TakeCompleted();
            else
                TakeNoRecords();
            Close();
            ended();
        } else {
            ended();
            TakeCancelled();
            Close();
        }
        return;
    }
}

int QProcessManagerClass::TakeEvent(Event event, int feq)
{
    // A control number of 0 means none and must not match an unset ControlCancel. Cancel also
    // works while paused.
    if (event == Event::Accepted && feq && feq == ControlCancel && !ProgressCancelled) {
        ended();
        TakeCancelled();
        Close();
    } else if (event == Event::Accepted && feq && feq == ControlPause && !ProgressPaused) {
        SetPause(true);
        TakePaused();
    } else if (event == Event::Timer && !ProgressCancelled && !ProgressPaused) {
        Ask();
    }
    if (!timerRunning() && !ProgressCancelled && !ProgressPaused)
        startTimer();
    return 0;
}

bool QProcessManagerClass::eventFilter(QObject* watched, QEvent* event)
{
    // Close and Destroy are left out because TakeEvent could start the timer for a window that is
    // going away.
    if (watched == controls_.window() && event->type() != QEvent::Close && event->type() != QEvent::Destroy)
        TakeEvent(Event::Other);
    return false;
}

} // namespace util
