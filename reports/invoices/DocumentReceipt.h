#pragma once

#include "platform/context/ThreadContext.h"
#include "reports/invoices/DocumentRun.h"

#include <functional>
#include <vector>

// The narrow receipt of one document on SER:ReceiptPrinter: the company, the
// number, date and sales ID, one line per document line and the totals once.
// Never previewed, never a PDF, never marked.
namespace reports {

struct ReceiptKind {
    QString procedure;
    QString primary;      // the document's table, in messages
    QString headerPrefix; // "INV": its number, date and sales ID fields
    QString numberField;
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
    std::function<LineSource(data::Context&)> lines;
    // The document (number) into the buffers; false when it is not there.
    std::function<bool(data::Context&, std::int32_t)> fetch;
    // The totals' amounts from the document in the buffers.
    std::function<std::vector<double>(const data::Context&)> amounts;
};

QWidget* startReceipt(platform::ThreadContext& ctx, ReceiptKind kind, std::int32_t number);

} // namespace reports
