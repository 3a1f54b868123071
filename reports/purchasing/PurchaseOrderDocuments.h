#pragma once

#include "platform/context/ThreadContext.h"
#include "reports/invoices/DocumentRun.h"

class QWidget;

namespace runtime {
class Runtime;
}

namespace reports {

// PRN:PURCHASEORDER, PRN:PURCHASEORDERREVERSE and their tagged twins, by name.
void registerPurchaseOrderDocuments(runtime::Runtime& rt);
void registerTaggedPurchaseOrders(runtime::Runtime& rt);

// One purchase order to its vendor: letterhead, vendor and customer-shipping
// blocks, its lines in its own currency and the closing totals.
class PurchaseOrderDocumentRun : public DocumentRun {
public:
    PurchaseOrderDocumentRun(data::Context& ctx, const QString& procedure, bool reversed, InvoiceModes modes);

protected:
    QString progressTitle() const override { return QStringLiteral("Printing Purchase Order"); }
    QString primaryName() const override { return QStringLiteral("PurOrder"); }
    bool spacerAlways() const override { return false; }
    QStringList pageNumberControls() const override;
    int copies(const data::SetRep& ser) const override { return std::max(1, int(ser.COPIESPURCHASEORDER)); }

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

    // The order in the buffers (PUR, VEN): captions, columns, pictures, memo,
    // blocks and title.
    void prepareOrder(data::Context& w, reportkit::Report& r);
    // The line in PUD, converted, with its discount text.
    void fillLine(data::Context& w);

    const bool reversed_;
    // The document the order's new invoice prints on, read as the run starts,
    // and that invoice, handed over with the mark.
    const bool invoiceAfter_;
    const std::int32_t invoiceNo_;
    InvoiceCaptions captions_;
    DocumentPictures pics_;
    InvoiceFooter footer_;
    QString memo_;

private:
    Letterhead letterhead_;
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
// The orders tagged in table 4, read once as the run starts, each on pages of
// its own; after a completed print those printed are marked "P"; the run's
// tags are cleared in every case, tags set meanwhile stay.
QWidget* PurchaseOrderTagged(platform::ThreadContext& ctx, const platform::Parameters& p);
QWidget* PurchaseOrderTaggedReverse(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Prn
