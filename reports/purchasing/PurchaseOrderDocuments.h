#pragma once

#include "platform/context/ThreadContext.h"
#include "reports/documents/DocumentRun.h"

namespace reports {

// The order runs under their rows' names, the tagged ones with them.
void registerPurchaseOrderDocuments(runtime::Runtime& rt);
// The tagged runs, on the order's layout.
QWidget* startTaggedPurchaseOrders(platform::ThreadContext& ctx, bool reversed);

// One purchase order to its vendor: letterhead, vendor and customer-shipping
// blocks, its lines in its own currency and the closing totals.
class PurchaseOrderDocumentRun : public DocumentRun {
public:
    PurchaseOrderDocumentRun(data::Context& ctx, const QString& procedure, bool reversed, DocumentModes modes);

protected:
    reportkit::Layout layout() override;

    std::vector<files::FileManager*> files(data::Context& w) override;
    // The order in the buffers (PUR, VEN): captions, columns, pictures, memo,
    // blocks and title.
    void prepareDocument(data::Context& w, reportkit::Report& r) override;
    void followUp(bool completed) override;
    void openReport(data::Context& w, reportkit::Report& r) override;
    void printRecord(data::Context& w, reportkit::Report& r) override;

    // The line in PUD, converted, with its discount text.
    void fillLine(data::Context& w);

    // The document the order's new invoice prints on, read as the run starts,
    // and that invoice, handed over with the mark.
    const bool invoiceAfter_;
    const std::int32_t invoiceNo_;

private:
    fillin::VendorBlock vendor_;
    ShipTo shipTo_;
    QString description_;
    double cost_ = 0, amount_ = 0;
};

} // namespace reports

namespace Prn {

// The order GLO:PurchaseOrderNo (or the parameter "PurchaseOrderNo"), with
// the modes of the other documents; GLO:TestData 3 starts the invoice
// document of GLO:InvoiceNo as it closes.
QWidget* PurchaseOrder(platform::ThreadContext& ctx, const platform::Parameters& p);
// The same on the mirrored letterhead.
QWidget* PurchaseOrderReverse(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Prn
