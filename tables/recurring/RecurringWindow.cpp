#include "tables/recurring/RecurringWindow.h"

#include "data/Context.h"
#include "data/SettingsRecord.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/framework/ReportProcedure.h"
#include "shared/rules/Recurring.h"

#include <QElapsedTimer>
#include <QLabel>

#include <vector>

namespace {

const QString Procedure = QStringLiteral("Win:RecurringInvoice");
const QString PctText = QStringLiteral("% Completed");
// The process's timer, and how long one slice may work before the window is served again.
constexpr int TimerMs = 10;
constexpr int SliceMs = 50;

// Reads record 1 of a settings file into the context's buffer, already cleared.
class RecurringRun : public reports::ProgressWindow {
public:
    explicit RecurringRun(data::Context& ctx) : ctx_(ctx), today_(ctx.world().today())
    {
        setObjectName(Procedure);
        setWindowTitle(QStringLiteral("Processing Records"));
        userString()->setText(QStringLiteral("Processing Recurring Invoices"));
        pctText()->setText(QStringLiteral("0") + PctText);
        connect(this, &reports::ProgressWindow::cancelRequested, this, [this] { cancelled_ = true; });
    }

    runtime::Task run()
    {
        co_await runtime::after(TimerMs, this);
        files::Status st = files::Status::Ok;
        const std::vector<files::Int32> due = rules::dueInvoices(ctx_, today_, &st);
        if (st != files::Status::Ok)
            ctx_.Access.Invoice.report(st);
        int refused = 0;
        QElapsedTimer slice;
        slice.start();
        for (std::size_t i = 0; i < due.size() && !cancelled_; ++i) {
            const rules::RebillResult r = rules::rebill(ctx_, due[i], today_);
            if (r.kind == rules::RebillResult::Refused)
                ++refused;
            else if (r.kind == rules::RebillResult::Failed && r.file)
                r.file->report(r.status); // rolled back by now
            showPercent(int((i + 1) * 100 / due.size()), PctText);
            if (slice.elapsed() >= SliceMs) {
                co_await runtime::after(TimerMs, this);
                slice.restart();
            }
        }
        if (refused)
            runtime::Runtime::get().statusNote(
                QStringLiteral("%1 recurring invoice(s) not rebilled: not enough in stock.").arg(refused));
        finish(st == files::Status::Ok && !cancelled_);
    }

private:
    void finish(bool completed)
    {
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
        deleteLater();
    }

    data::Context& ctx_;
    const std::int32_t today_;
    bool cancelled_ = false;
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
