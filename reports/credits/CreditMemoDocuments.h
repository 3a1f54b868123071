#pragma once

#include "platform/context/ThreadContext.h"
#include "reports/invoices/InvoiceDocuments.h"

class QWidget;

namespace runtime {
class Runtime;
}

namespace reports {

// Prn:CreditMemo and Prn:CreditMemoReverse, by name.
void registerCreditMemoDocuments(runtime::Runtime& rt);

// One credit memo on the invoice's form: letterhead, "credit to" and
// "returned from" blocks, its lines in its own currency and the closing totals.
class CreditMemoDocumentRun : public ReportProcedure {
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
    std::vector<KeyRange> keyRanges(data::Context&) override;
    bool openView(data::Context& w, QString*) override
    {
        ser_ = w.SER;
        return true;
    }
    Read readNext(data::Context& w, QString* error) override;
    void openReport(data::Context& w, reportkit::Report& r) override;
    void printRecord(data::Context& w, reportkit::Report& r) override;
    void afterRecords(data::Context&, reportkit::Report& r) override
    {
        if (found_)
            r.print(u"totals");
    }
    void closeView(data::Context&) override { lines_.stop(); }
    void after(int response) override;
    QString pdfName() override;

private:
    void prepareMemo(data::Context& w, reportkit::Report& r);
    void fillLine(data::Context& w);

    const bool reversed_;
    const InvoiceModes modes_;

    bool started_ = false, found_ = false;
    DocumentLineReader lines_;
    data::SetRep ser_;
    bool makePdf_ = false;
    QString emailAddress_;

    Letterhead letterhead_;
    fillin::CustomerBlock creditTo_;
    ShipTo returnedFrom_;
    InvoiceCaptions captions_;
    DocumentPictures pics_;
    QString memo_, customerTaxNo_, description_;
    double price_ = 0, amount_ = 0, subtotal_ = 0;
    InvoiceFooter footer_;
};

} // namespace reports

namespace Prn {

// The credit memo GLO:CreditMemoNo (or the parameter "CreditMemoNo"), with
// the modes of the invoice document.
QWidget* CreditMemo(platform::ThreadContext& ctx, const platform::Parameters& p);
// The same on the mirrored letterhead.
QWidget* CreditMemoReverse(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Prn
