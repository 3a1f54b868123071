#pragma once

#include "platform/context/ThreadContext.h"
#include "reports/invoices/InvoiceDocuments.h"

class QWidget;

namespace runtime {
class Runtime;
}

namespace reports {

// Prn:CreditMemo, Prn:CreditMemoReverse and Prn:CreditMemoReceipt, by name,
// with the tagged ones.
void registerCreditMemoDocuments(runtime::Runtime& rt);
// Prn:CreditMemoTagged, Prn:CreditMemoTaggedReverse and Win:ProcessTaggedCreditMemo.
void registerTaggedCreditMemos(runtime::Runtime& rt);

// One credit memo on the invoice's form: letterhead, "credit to" and
// "returned from" blocks, its lines in its own currency and the closing totals.
class CreditMemoDocumentRun : public DocumentRun {
public:
    CreditMemoDocumentRun(data::Context& ctx, const QString& procedure, bool reversed, InvoiceModes modes);

protected:
    QString progressTitle() const override { return QStringLiteral("Printing Credit Memo"); }
    QString primaryName() const override { return QStringLiteral("Credit"); }
    bool spacerAlways() const override { return false; }
    QStringList pageNumberControls() const override;
    int copies(const data::SetRep& ser) const override { return std::max(1, int(ser.COPIESCREDITMEMO)); }

    reportkit::Layout layout() override;

    std::vector<files::FileManager*> files(data::Context& w) override;
    bool fetchDocument(data::Context& w, std::int32_t number) override;
    LineSource lineSource(data::Context& w) const override;
    std::int32_t documentNumber(const data::Context& w) const override;
    void prepareDocument(data::Context& w, reportkit::Report& r) override;
    std::function<void(data::Context&)> holdDocument(const data::Context& w) override;
    bool markNumber(data::Context& c, std::int32_t n) override;
    EmailHandoff emailHandoff() override;
    void followUp(bool completed) override;
    void openReport(data::Context& w, reportkit::Report& r) override;
    void printRecord(data::Context& w, reportkit::Report& r) override;

    // The memo in the buffers (CRE, CUS): its caption set and columns, its
    // pictures, memo, blocks and title.
    void prepareMemo(data::Context& w, reportkit::Report& r);
    // The line in CRS, converted, with its serial and restocking additions.
    void fillLine(data::Context& w);

    const bool reversed_;
    InvoiceCaptions captions_;
    DocumentPictures pics_;
    InvoiceFooter footer_;
    QString memo_;

private:
    Letterhead letterhead_;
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
// The credit memos tagged in table 10, read once as the run starts, each on
// pages of its own; after a completed print those printed are marked "P";
// the run's tags are cleared in every case, tags set meanwhile stay.
QWidget* CreditMemoTagged(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* CreditMemoTaggedReverse(platform::ThreadContext& ctx, const platform::Parameters& p);
// The refund receipt on SER:ReceiptPrinter, never previewed, never marked.
QWidget* CreditMemoReceipt(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Prn

namespace Win {

// "Processing Records": the credit-memo document in PDF and batch mode once
// per tagged memo, then Win:EmailCreditMemoTagged with the memos whose PDF it
// wrote (the parameters "CreditMemos" and "Files"). The tags stay for the e-mail.
QWidget* ProcessTaggedCreditMemo(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Win
