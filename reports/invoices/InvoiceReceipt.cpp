#include "data/Globals.h"
#include "reports/framework/DocumentBlocks.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/invoices/InvoiceDocuments.h"
#include "reports/invoices/InvoicePreparation.h"

#include <array>

namespace reports {

namespace {

using namespace reportkit;

// The narrow receipt: one line per invoice line, the totals once.
class ReceiptRun : public ReportProcedure {
public:
    ReceiptRun(data::Context& ctx, int invoiceNo)
        : ReportProcedure(ctx, QStringLiteral("Prn:InvoiceReceipt")), invoiceNo_(invoiceNo)
    {
    }

protected:
    QString progressTitle() const override { return {}; }
    QString iniFile() const override { return QStringLiteral("PVRPTS.INI"); }
    bool previewAllowed() const override { return false; }
    bool noteWhenNothing() const override { return false; }
    QString primaryName() const override { return QStringLiteral("Invoice"); }
    QString printerName(const data::SetRep& ser) const override { return ser.ReceiptPrinter.qstr().trimmed(); }
    bool setsPaper() const override { return false; }
    bool spacerAlways() const override { return false; }

    Layout layout() override
    {
        Layout l;
        l.title = QStringLiteral("Prn:InvoiceReceipt");
        l.font = font(QStringLiteral("Arial"), 9);
        l.detailArea = QRectF(200, 1100, 2900, 9000);
        l.addBand(BandKind::PageHeader, QStringLiteral("header"), {200, 200, 2900, 850})
            .add(fieldOf(QStringLiteral("CompanyLine"), QStringLiteral("SET:COMPANYNAME"), {0, 0, 2900, 0},
                         QStringLiteral("@s40")))
            .add(fieldOf(QStringLiteral("AddressLine"), QStringLiteral("SET:ADDRESS"), {0, 160, 2900, 0},
                         QStringLiteral("@s40")))
            .add(text(QStringLiteral("ReceiptCaption"), {0, 360, 0, 0}, QStringLiteral("Receipt #:")))
            .add(field(QStringLiteral("INV:InvoiceNo"), {800, 360, 0, 0}, QStringLiteral("@n08")))
            .add(field(QStringLiteral("INV:Date"), {1900, 360, 0, 0}, QStringLiteral("@d2")))
            .add(text(QStringLiteral("SalesIdCaption"), {0, 540, 0, 0}, QStringLiteral("Sales ID:")))
            .add(field(QStringLiteral("INV:SalesmanNo"), {800, 540, 0, 0}, QStringLiteral("@s10")));
        l.addBand(BandKind::Detail, QStringLiteral("detail"), {0, 0, 2900, 170})
            .add(field(QStringLiteral("DEC:StockNo"), {0, 0, 1300, 0}, QStringLiteral("@s20")))
            .add(field(QStringLiteral("DEC:QUANTITY"), {1000, 0, 0, 0}, QStringLiteral("@n12.2")))
            .add(field(QStringLiteral("DEC:AMOUNT"), {1900, 0, 0, 0}, QStringLiteral("@n13.2")));
        Band& t = l.addBand(BandKind::Totals, QStringLiteral("totals"), {0, 0, 2900, 900});
        const struct {
            const char* caption;
            const char* name;
            const char* picture;
        } rows[] = {
            {"Total Due:", "TotalDue", "@n12.2"},    {"Tax:", "Tax", "@n12.2"},
            {"Discount:", "Discount", "@n-12.2"},    {"Amount Paid:", "AmountPaid", "@n12.2"},
            {"Amount Due:", "AmountDue", "@n-12.2"},
        };
        for (int i = 0; i < 5; ++i) {
            t.add(text(QStringLiteral("Caption%1").arg(i + 1), {0, 60.0 + i * 170, 0, 0},
                       QString::fromLatin1(rows[i].caption)));
            t.add(field(QString::fromLatin1(rows[i].name), {1700, 60.0 + i * 170, 0, 0},
                        QString::fromLatin1(rows[i].picture), [this, i] { return QVariant(amounts_[size_t(i)]); }));
        }
        return l;
    }

    std::vector<files::FileManager*> files(data::Context& w) override
    {
        return {&w.Access.Invoice, &w.Access.Description, &w.Access.SetRep, &w.Access.SetUp};
    }
    std::vector<KeyRange> keyRanges(data::Context&) override { return invoiceLineRanges({invoiceNo_}); }
    bool openView(data::Context&, QString*) override { return true; }

    Read readNext(data::Context& w, QString* error) override
    {
        if (!started_) {
            started_ = true;
            // A receipt for no invoice prints nothing and says nothing.
            if (!fetchInvoice(w, invoiceNo_)) {
                nothingToPrint();
                return Read::End;
            }
            lines_.start(w, invoiceNo_);
        }
        return lines_.next(w, error);
    }

    void printRecord(data::Context& w, Report& r) override
    {
        const data::Invoice& inv = w.INV;
        // The amount due to pay and every tax of the invoice.
        amounts_ = {inv.TotalDue, inv.Tax + inv.GST + inv.COUNTYTAX + inv.CITYTAX, inv.TOTALDISCOUNT, inv.AmountPaid,
                    inv.AmountOwed};
        r.print(u"detail");
    }
    void closeView(data::Context&) override { lines_.stop(); }

private:
    const int invoiceNo_;
    bool started_ = false;
    InvoiceLineReader lines_;
    std::array<double, 5> amounts_{};
};

} // namespace

QWidget* startInvoiceReceipt(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    const int invoiceNo = p.contains(QStringLiteral("InvoiceNo")) ? p.value(QStringLiteral("InvoiceNo")).toInt()
                                                                  : int(data::GLO().InvoiceNo);
    return (new ReceiptRun(data::dataContext(ctx), invoiceNo))->begin();
}

} // namespace reports
