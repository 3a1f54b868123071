#pragma once

#include "platform/context/ThreadContext.h"
#include "reports/documents/DocumentRun.h"

#include <functional>
#include <vector>

// The narrow receipt of one document on SER:ReceiptPrinter: the company, the
// number, date and sales ID, one line per document line and the totals once.
// Never previewed, never a PDF, never marked.
namespace reports {

// What a kind's receipt prints besides what its rows say.
struct ReceiptKind {
    QString stockField, quantityField, amountField; // the line's
    QString fontFamily;
    struct Total {
        const char* caption;
        const char* name;
        const char* picture;
    };
    std::vector<Total> totals; // the last stands a line lower
    bool lastLineApart = false;
    std::function<std::vector<files::FileManager*>(data::Context&)> files;
    // The totals' amounts from the document in the buffers.
    std::function<std::vector<double>(const data::Context&)> amounts;
};

// The receipt of the document the parameter of its kind names, else its global.
QWidget* startReceipt(platform::ThreadContext& ctx, const DocumentSource& source, const platform::Parameters& p,
                      ReceiptKind kind);

} // namespace reports
