#pragma once

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/ProgressWindow.h"

#include <QString>

class QWidget;

namespace reports {

// The frame of the processes that write one PDF per tagged document and then
// hand the files to a tagged e-mail window: the "Processing Records" window,
// its Cancel, and the close with the process's answer.
class PdfProcess : public window::ProgressWindow {
public:
    PdfProcess(data::Context& ctx, const QString& procedure, const QString& userText);

protected:
    // The window's timer, once before the first document.
    static constexpr int TimerMs = 10;
    inline static const QString PctText = QStringLiteral("% Completed");

    // After the document `done` of `total`: the share shown, and the window
    // served before the next, so that Cancel is heard. No timer tick is waited
    // for: each document turns the event loop as it runs, and an idle wait
    // per document would only stretch the batch.
    runtime::AfterAwaiter documentDone(size_t done, size_t total);

    // The answer, and the window goes.
    void finish(bool completed);

    data::Context& ctx_;
    bool cancelled_ = false; // Cancel was pressed
};

// Starts a process of that frame on the context it is started on.
template <class Process> QWidget* startPdfProcess(platform::ThreadContext& base)
{
    data::Context& ctx = data::dataContext(base);
    ctx.GlobalRequest = 0;
    ctx.GlobalResponse = 0;
    auto* w = new Process(ctx);
    w->run();
    return w;
}

} // namespace reports
