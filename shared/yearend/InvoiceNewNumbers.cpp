/*
 * Runs the renumbering of invoices from a given starting number behind a progress window.
 * EofYInvoiceNewNo checks the number and creates the window; after a short delay the window
 * collects the invoices, and the record process then calls item in time slices until the pass ends
 * or a step fails. Each way to the end goes through finish, which lists the invoices that kept
 * their numbers, sets GlobalResponse and lets the window delete itself.
 */
#include "shared/yearend/InvoiceNewNumbers.h"

#include "data/Context.h"
#include "data/Library.h"
#include "platform/help/Help.h"
#include "platform/process/RecordProcess.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/ProgressWindow.h"
#include "data/rules/InvoiceRenumbering.h"

#include <QTimer>

#include <limits>

namespace {

const QString Procedure = QStringLiteral("Win:EofYInvoiceNewNo");
constexpr int TimerMs = 10;
constexpr int SliceMs = 50;

errors::ErrorManager& errs()
{
    return *data::Library::get().errors();
}

// The renumbering as a record process behind its progress window.
class NewNumbersRun : public window::ProgressWindow {
public:
    NewNumbersRun(data::Context& ctx, files::Int32 start)
        : ctx_(ctx), pass_(ctx, start),
          process_(process::Texts{QStringLiteral("Processing Records"), QStringLiteral("Assigning New Invoice Numbers")},
                   this)
    {
        setObjectName(Procedure);
        help::setPage(this, help::pageOfProcedure(Procedure));
        errs().setProcedureName(Procedure);
        follow(&process_);
        process_.setSlice(SliceMs, TimerMs);
        // The process knows nothing of invoices: it asks these callbacks for the next step and for
        // the percentage done.
        process_.item = [this] { return item(); };
        // 25 of 200 invoices taken shows 12. An empty pass shows 100, which also avoids dividing
        // by zero.
        process_.share = [this] { return pass_.count() ? int(pass_.taken() * 100 / pass_.count()) : 100; };
        connect(&process_, &process::RecordProcess::finished, this, [this](bool completed) { finish(completed); });
    }

    ~NewNumbersRun() override
    {
        // finish clears the procedure name itself; this covers a window destroyed before finish
        // was reached.
        if (!finished_)
            errs().setProcedureName(QString());
    }

    // Once the window stands.
    void run()
    {
        // The timer is tied to this window, so nothing is collected if the window is destroyed
        // first.
        QTimer::singleShot(TimerMs, this, [this] {
            if (!pass_.collect()) {
                pass_.result().file->report(pass_.result().status);
                finish(false);
                return;
            }
            if (pass_.count() == 0) {
                errs().show(QStringLiteral("There are no records available to process."), QStringLiteral("No Records"),
                            errors::Icon::Information);
                // Having nothing to renumber counts as completed, unlike a failed collection.
                finish(true);
                return;
            }
            process_.start();
        });
    }

private:
    process::RecordProcess::Step item()
    {
        // Asked before stepping, so that step is not called on a pass that is already through.
        if (pass_.atEnd())
            return process::RecordProcess::Step::Done;
        const files::PostResult r = pass_.step();
        if (!r) {
            // Remembered so that finish gives the cancelled response, whatever the process itself
            // reports.
            failed_ = true;
            if (r.file)
                r.file->report(r.status); // rolled back by now
            return process::RecordProcess::Step::Stop;
        }
        // Asking again after the step ends the run with the last invoice instead of needing one
        // more call.
        return pass_.atEnd() ? process::RecordProcess::Step::Done : process::RecordProcess::Step::More;
    }

    void finish(bool completed)
    {
        // The flag lets only the first call through, so the message and the response are given
        // once.
        if (finished_)
            return;
        finished_ = true;
        const std::vector<rules::NewInvoiceNo> kept = pass_.kept();
        if (!kept.empty()) {
            QString text = QStringLiteral("These invoices kept their numbers: the new number is held by another "
                                          "invoice or by the records of a removed one.|");
            for (const rules::NewInvoiceNo& k : kept)
                text += QStringLiteral("|%1 (new number %2)").arg(k.from).arg(k.to);
            errs().show(text, QStringLiteral("Assigning New Invoice Numbers"), errors::Icon::Information);
        }
        ctx_.GlobalResponse = completed && !failed_ ? platform::RequestCompleted : platform::RequestCancelled;
        errs().setProcedureName(QString());
        // finish can run inside a signal of process_, a member of this window, so the deletion
        // must wait for the event loop.
        deleteLater();
    }

    data::Context& ctx_;
    // Declared before process_, whose callbacks use it, and therefore destroyed after it.
    rules::InvoiceRenumbering pass_;
    process::RecordProcess process_;
    bool failed_ = false;
    bool finished_ = false;
};

} // namespace

namespace Win {

QWidget* EofYInvoiceNewNo(platform::ThreadContext& base, const platform::Parameters& p)
{
    data::Context& ctx = data::dataContext(base);
    ctx.GlobalRequest = 0;
    // Set in advance, so a rejected number or a window that goes away early reads as cancelled.
    ctx.GlobalResponse = platform::RequestCancelled;
    bool ok = false;
    const qlonglong start = p.value(QStringLiteral("start")).toLongLong(&ok);
    // The upper limit keeps the conversion to Int32 below exact: 2147483647 is accepted,
    // 2147483648 is not. Text that is not a number fails through ok.
    if (!ok || start < 1 || start > std::numeric_limits<files::Int32>::max()) {
        errs().show(QStringLiteral("The new starting invoice number must be 1 or more."), QStringLiteral("Excuse me..."),
                    errors::Icon::Exclamation);
        return nullptr;
    }
    auto* w = new NewNumbersRun(ctx, files::Int32(start));
    // run only sets the timer, so the window is returned to the caller before the work begins.
    w->run();
    return w;
}

} // namespace Win

namespace yearend {

void registerRenumberingWindow(runtime::Runtime& rt)
{
    rt.registerProcedure(Procedure, Win::EofYInvoiceNewNo);
}

} // namespace yearend
