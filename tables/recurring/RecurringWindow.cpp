/*
 * Rebills the recurring invoices due today, one per step, behind a progress window. run() collects
 * the due invoices once and starts the record process, which calls item() until it answers Done.
 * finish() then sets the caller's response, starts the follow-up batch if there is one, and
 * disposes of the window.
 */
#include "tables/recurring/RecurringWindow.h"

#include "data/Context.h"
#include "data/SettingsRecord.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "platform/process/RecordProcess.h"
#include "platform/window/ProgressWindow.h"
#include "data/rules/Recurring.h"

#include <QTimer>

#include <vector>

namespace {

const QString Procedure = QStringLiteral("Win:RecurringInvoice");
const QString PctText = QStringLiteral("% Completed");
// The process's timer, and how long one slice may work before the window is served again.
constexpr int TimerMs = 10;
constexpr int SliceMs = 50;

// The rebilling as a record process over the invoices due, behind its progress window.
class RecurringRun : public window::ProgressWindow {
public:
    explicit RecurringRun(data::Context& ctx)
        : ctx_(ctx), today_(ctx.world().today()),
          process_(process::Texts{QStringLiteral("Processing Records"), QStringLiteral("Processing Recurring Invoices"),
                                  PctText},
                   this)
    {
        setObjectName(Procedure);
        follow(&process_);
        process_.setSlice(SliceMs, TimerMs);
        process_.item = [this] { return item(); };
        // An empty list counts as fully done, which also avoids dividing by zero; 3 of 8 invoices
        // give 37.
        process_.share = [this] { return due_.empty() ? 100 : int(next_ * 100 / due_.size()); };
        connect(&process_, &process::RecordProcess::finished, this, [this](bool completed) { finish(completed); });
    }

    // Once the window stands.
    void run()
    {
        // With this window as the timer's context, the call is dropped if the window is deleted
        // first.
        QTimer::singleShot(TimerMs, this, [this] {
            due_ = rules::dueInvoices(ctx_, today_, &status_);
            if (status_ != files::Status::Ok)
                ctx_.Access.Invoice.report(status_);
            // Started even when the due list could not be read, so that the run still ends through
            // finish(), which then answers cancelled.
            process_.start();
        });
    }

private:
    process::RecordProcess::Step item()
    {
        // Covers a run with no invoices due, where the first call already finds nothing.
        if (next_ >= due_.size())
            return process::RecordProcess::Step::Done;
        // The position moves on before the result is looked at, so a refused or failed invoice is
        // not tried again in this run and the others still get their turn.
        const rules::RebillResult r = rules::rebill(ctx_, due_[next_++], today_);
        if (r.kind == rules::RebillResult::Refused)
            ++refused_;
        else if (r.kind == rules::RebillResult::Failed && r.file)
            r.file->report(r.status); // rolled back by now
        return next_ < due_.size() ? process::RecordProcess::Step::More : process::RecordProcess::Step::Done;
    }

    void finish(bool completed)
    {
        if (refused_)
            runtime::Runtime::get().statusNote(
                QStringLiteral("%1 recurring invoice(s) not rebilled: not enough in stock.").arg(refused_));
        // A due list that could not be read turns even a finished process into a cancelled one.
        // Single invoices refused or failed do not change the response.
        completed = completed && status_ == files::Status::Ok;
        ctx_.GlobalResponse = completed ? platform::RequestCompleted : platform::RequestCancelled;
        if (completed) {
            if (const char* next = rules::followUp(ctx_.SER)) {
                const QString name = QString::fromLatin1(next);
                runtime::Runtime& rt = runtime::Runtime::get();
                if (rt.hasProcedure(name))
                    rt.start(name);
                else
                    runtime::Runtime::get().statusNote(
                        QStringLiteral("%1 is not available yet; the new invoices stay tagged.").arg(name));
            }
        }
        // Deletion is deferred because this runs inside a signal of process_, a member of this
        // window.
        deleteLater();
    }

    data::Context& ctx_;
    // Taken once, so a run that passes midnight bills by one and the same day.
    const std::int32_t today_;
    process::RecordProcess process_;
    std::vector<files::Int32> due_;
    // Index of the next invoice and also the number already handled, which the progress share
    // uses.
    std::size_t next_ = 0;
    int refused_ = 0;
    files::Status status_ = files::Status::Ok;
};

} // namespace

namespace Win {

QWidget* RecurringInvoice(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    ctx.GlobalRequest = 0;
    data::readSetUp(ctx);
    data::readSetRep(ctx);
    auto* w = new RecurringRun(ctx);
    w->run();
    return w;
}

} // namespace Win

namespace tables {

void registerRecurringWindows(runtime::Runtime& rt)
{
    rt.registerProcedure(Procedure, Win::RecurringInvoice);
}

} // namespace tables
