#pragma once

#include "platform/context/ThreadContext.h"
#include "reports/documents/DocumentRun.h"

namespace reports {

// The credit-memo runs under their rows' names.
void registerCreditMemoDocuments(runtime::Runtime& rt);
// The tagged runs, on the memo's layout.
QWidget* startTaggedCreditMemos(platform::ThreadContext& ctx, bool reversed);

// One credit memo on the invoice's form: letterhead, "credit to" and
// "returned from" blocks, its lines in its own currency and the closing totals.
class CreditMemoDocumentRun : public DocumentRun {
public:
    CreditMemoDocumentRun(data::Context& ctx, const QString& procedure, bool reversed, DocumentModes modes);

protected:
    reportkit::Layout layout() override;

    std::vector<files::FileManager*> files(data::Context& w) override;
    // The memo in the buffers (CRE, CUS): its caption set and columns, its
    // pictures, memo, blocks and title.
    void prepareDocument(data::Context& w, reportkit::Report& r) override;
    void followUp(bool completed) override;
    void openReport(data::Context& w, reportkit::Report& r) override;
    void printRecord(data::Context& w, reportkit::Report& r) override;

    // The line in CRS, converted, with its serial and restocking additions.
    void fillLine(data::Context& w);

private:
    fillin::CustomerBlock creditTo_;
    ShipTo returnedFrom_;
    QString customerTaxNo_, description_;
    double price_ = 0, amount_ = 0;
};

} // namespace reports

namespace Prn {

// The credit memo GLO:CreditMemoNo (or the parameter "CreditMemoNo"), with
// the modes of the invoice document.
QWidget* CreditMemo(platform::ThreadContext& ctx, const platform::Parameters& p);
// The same on the mirrored letterhead.
QWidget* CreditMemoReverse(platform::ThreadContext& ctx, const platform::Parameters& p);
// The refund receipt on SER:ReceiptPrinter, never previewed, never marked.
QWidget* CreditMemoReceipt(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Prn
