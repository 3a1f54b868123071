/*
 * Keeps the window side of a PDF batch: Cancel only raises a flag for the process to read,
 * documentDone shows the share and yields to the event loop, and finish stores the answer before
 * the window is deleted.
 */
#include "reports/framework/PdfProcess.h"

#include "platform/runtime/Runtime.h"

#include <QLabel>

namespace reports {

PdfProcess::PdfProcess(data::Context& ctx, const QString& procedure, const QString& userText) : ctx_(ctx)
{
    setObjectName(procedure);
    setWindowTitle(QStringLiteral("Processing Records"));
    userString()->setText(userText);
    pctText()->setText(QStringLiteral("0") + PctText);
    connect(this, &window::ProgressWindow::cancelRequested, this, [this] { cancelled_ = true; });
}

runtime::AfterAwaiter PdfProcess::documentDone(size_t done, size_t total)
{
    // Integer division rounds down, so 3 of 8 shows 37; total must not be zero.
    showPercent(int(done * 100 / total), PctText);
    return runtime::after(0, this);
}

void PdfProcess::finish(bool completed)
{
    runtime::Runtime::get().errors().setProcedureName(QString());
    ctx_.GlobalResponse = completed ? platform::RequestCompleted : platform::RequestCancelled;
    deleteLater();
}

} // namespace reports
