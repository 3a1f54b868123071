#include "data/Context.h"
#include "data/SettingsRecord.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/framework/PdfProcess.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"
#include "reports/invoices/InvoicePreparation.h"
#include "reports/invoices/TaggedInvoices.h"

#include <QFileInfo>
#include <QLabel>

#include <vector>

namespace reports {

namespace {

const QString Procedure = QStringLiteral("Win:ProcessTaggedInvoice");

class TaggedPdfProcess : public PdfProcess {
public:
    explicit TaggedPdfProcess(data::Context& ctx)
        : PdfProcess(ctx, Procedure, QStringLiteral("Processing Invoice Records"))
    {
    }

    runtime::Task run()
    {
        co_await runtime::after(TimerMs, this);
        errors::ErrorManager& em = runtime::Runtime::get().errors();
        em.setProcedureName(Procedure);
        data::readSetRep(ctx_);
        const QString document =
            ctx_.SER.ReverseLogo ? QStringLiteral("PRN:INVOICEREVERSE") : QStringLiteral("PRN:INVOICE");
        const std::vector<std::int32_t> invoices = existingInvoices();
        if (invoices.empty()) {
            em.show(QStringLiteral("There are no records available to process."), QStringLiteral("No Records"),
                    errors::Icon::Information);
            finish(false);
            co_return;
        }
        QVariantList written;
        QStringList files;
        for (size_t i = 0; i < invoices.size() && !cancelled_; ++i) {
            const std::int32_t n = invoices[i];
            // The modes go as parameters: a document started elsewhere meanwhile prints as it should.
            platform::Parameters p;
            p.insert(QStringLiteral("InvoiceNo"), n);
            p.insert(QStringLiteral("SendEmail"), 1);
            p.insert(QStringLiteral("ThreadNo"), 1);
            const QString file = documentPdfPath(ctx_.world(), QStringLiteral("IN"), n);
            const int result = co_await runtime::call(document, ctx_, p);
            // Completed means this run wrote the file: an older one is never handed on.
            if (result == platform::RequestCompleted && QFileInfo::exists(file)) {
                written << n;
                files << file;
            }
            showPercent(int((i + 1) * 100 / invoices.size()), PctText);
            co_await runtime::after(TimerMs, this);
        }
        handOver(written, files);
        finish(!cancelled_);
    }

private:
    // The tagged invoices that are there, in invoice order; a tag whose
    // invoice is gone is passed over.
    std::vector<std::int32_t> existingInvoices()
    {
        std::vector<std::int32_t> out;
        ReportFiles opened(managers().errors);
        if (!opened.OpenFileChecked(ctx_.Access.Invoice))
            return out;
        for (std::int32_t n : taggedInvoiceNumbers(ctx_)) {
            ctx_.INV.InvoiceNo = n;
            if (ctx_.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) == files::Level::Benign)
                out.push_back(n);
        }
        return out;
    }

    void handOver(const QVariantList& invoices, const QStringList& files)
    {
        if (invoices.isEmpty()) {
            runtime::Runtime::get().statusNote(QStringLiteral("No invoice PDF was written; nothing to e-mail."));
            return;
        }
        platform::Parameters p;
        p.insert(QStringLiteral("Invoices"), invoices);
        p.insert(QStringLiteral("Files"), files);
        const QString what = files.size() == 1 ? files.front()
                                               : QStringLiteral("%1 invoice PDFs in %2")
                                                     .arg(files.size())
                                                     .arg(QFileInfo(files.front()).absolutePath());
        startDocumentEmail(QStringLiteral("Win:EmailInvoiceTagged"), p, what);
    }
};

} // namespace

} // namespace reports

namespace Win {

QWidget* ProcessTaggedInvoice(platform::ThreadContext& base, const platform::Parameters&)
{
    return reports::startPdfProcess<reports::TaggedPdfProcess>(base);
}

} // namespace Win
