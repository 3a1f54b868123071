#pragma once

#include "platform/context/ThreadContext.h"
#include "reports/documents/DocumentRun.h"
#include "reports/framework/DocumentBlocks.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/invoices/InvoicePreparation.h"
#include "shared/routine/Routine.h"

#include <QPointF>

#include <functional>
#include <vector>

namespace reports {

// The invoice runs under their rows' names, the tagged ones with them.
void registerInvoiceDocuments(runtime::Runtime& rt);
// The tagged runs, on the invoice's layout.
QWidget* startTaggedInvoices(platform::ThreadContext& ctx, bool reversed);

// The lines of these invoices, each by its number.
std::vector<KeyRange> invoiceLineRanges(const std::vector<std::int32_t>& invoiceNumbers);

// The invoice layout and what it prepares per invoice, shared by the
// one-invoice document and the runs over several invoices. The one-invoice
// document is this class as it stands.
class InvoiceDocumentRun : public DocumentRun {
public:
    struct Options {
        bool keepCompanyPosition = false;     // the currency symbol where the company puts it
        bool pageOfPages = false;             // "Page n of m" in the page footer, no blank-form memo
        bool linesFollowHiddenTotals = false; // SER:HIDEDISCOUNTSUBTOTALREPORTS hides the line amounts too
    };
    InvoiceDocumentRun(data::Context& ctx, const QString& procedure, bool reversed, const Options& options,
                       DocumentModes modes);
    // The one invoice of the modes, on the letterhead or the mirrored one.
    static QWidget* start(platform::ThreadContext& ctx, const platform::Parameters& p, bool reversed);

protected:
    QStringList pageNumberControls() const override;

    reportkit::Layout layout() override;

    // The invoice in the buffers (INV, CUS): its caption set and columns, its
    // pictures, memo, customer and ship-to blocks, tax captions and title.
    void prepareDocument(data::Context& w, reportkit::Report& r) override;
    void followUp(bool completed) override;
    void openReport(data::Context& w, reportkit::Report& r) override;
    void printRecord(data::Context& w, reportkit::Report& r) override;

    // Report-wide opening: letterhead, pre-printed forms, ship-to box.
    void openDocument(data::Context& w, reportkit::Report& r);
    // One line with its components, comment and blank line.
    void printLine(data::Context& w, reportkit::Report& r);

    const Options options_;
    const fillin::MoneyPictures fallback_;

    // Worker: whether the invoice prepared is a quote.
    bool quote_ = false;

private:
    void hideGraphics(reportkit::Report& r, bool captionsToo);
    void showFooter(reportkit::Report& r);
    void fillLine(data::Context& w, reportkit::Report& r);

    fillin::CustomerBlock soldTo_;
    ShipTo shipTo_;
    ColumnPlan columns_;
    DocumentPictures companyPics_;
    QString labelLine_, customerTaxNo_;
    QString description_, backOrder_;
    double price_ = 0, amount_ = 0;
};

} // namespace reports
