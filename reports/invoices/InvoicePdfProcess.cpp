/*
 * Writes a PDF for each tagged document that still exists, one at a time, and passes the finished
 * ones to an e-mail procedure. The coroutine collects the numbers, calls the document procedure
 * for each and keeps the number and path of those that succeed, which the last step hands over
 * together. What differs between kinds of document travels in a TaggedPdfKind, so the process
 * itself knows nothing of invoices; the entry point at the end fills one in for them.
 */
#include "data/Context.h"
#include "data/SettingsRecord.h"
#include "data/tagging/TagTables.h"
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

class TaggedPdfProcess : public PdfProcess {
public:
    // The base is initialized before kind_, so procedure and userText are read before the move
    // empties kind.
    TaggedPdfProcess(data::Context& ctx, TaggedPdfKind kind)
        : PdfProcess(ctx, kind.procedure, kind.userText), kind_(std::move(kind))
    {
    }

    runtime::Task run()
    {
        co_await runtime::after(TimerMs, this);
        errors::ErrorManager& em = runtime::Runtime::get().errors();
        em.setProcedureName(kind_.procedure);
        // The choice of document below depends on SER.ReverseLogo, so SER has to be read first.
        data::readSetRep(ctx_);
        const QString document = ctx_.SER.ReverseLogo ? kind_.reversedDocument : kind_.document;
        const std::vector<std::int32_t> numbers = existing();
        // The list is also empty when the file could not be opened, since existing() then returns
        // before reading any tag.
        if (numbers.empty()) {
            em.show(QStringLiteral("There are no records available to process."), QStringLiteral("No Records"),
                    errors::Icon::Information);
            finish(false);
            co_return;
        }
        QVariantList written;
        QStringList files;
        // cancelled_ is tested between documents, and the hand-over after the loop still takes
        // those already written.
        for (size_t i = 0; i < numbers.size() && !cancelled_; ++i) {
            const std::int32_t n = numbers[i];
            // The modes go as parameters: a document started elsewhere meanwhile prints as it should.
            platform::Parameters p;
            p.insert(kind_.numberParameter, n);
            p.insert(QStringLiteral("SendEmail"), 1);
            p.insert(QStringLiteral("ThreadNo"), 1);
            // The path is worked out here, not returned by the document, so pdfPath must give the
            // very path the document writes to.
            const QString file = kind_.pdfPath(ctx_.world(), n);
            const int result = co_await runtime::call(document, ctx_, p);
            // Completed means this run wrote the file: an older one is never handed on.
            if (result == platform::RequestCompleted && QFileInfo::exists(file)) {
                written << n;
                files << file;
            }
            // Failed documents are counted too: with three numbers the calls are 1, 2 and 3 of 3
            // even if the second wrote nothing.
            co_await documentDone(i + 1, numbers.size());
        }
        handOver(written, files);
        finish(!cancelled_);
    }

private:
    // The tagged documents that are there, in number order; a tag whose
    // document is gone is passed over.
    std::vector<std::int32_t> existing()
    {
        std::vector<std::int32_t> out;
        ReportFiles opened(managers().errors);
        if (!opened.OpenFileChecked(kind_.file(ctx_)))
            return out;
        for (std::int32_t n : taggedNumbers(ctx_, kind_.tagTable))
            if (kind_.exists(ctx_, n))
                out.push_back(n);
        return out;
    }

    // The two lists run in parallel: entry i of files is the PDF of entry i of numbers.
    void handOver(const QVariantList& numbers, const QStringList& files)
    {
        if (numbers.isEmpty()) {
            runtime::Runtime::get().statusNote(kind_.nothingWritten);
            return;
        }
        platform::Parameters p;
        p.insert(kind_.listParameter, numbers);
        p.insert(QStringLiteral("Files"), files);
        // One file is named by its full path; three are described as "3 PDFs in" the folder of the
        // first, which presumes they share it.
        const QString what = files.size() == 1 ? files.front()
                                               : QStringLiteral("%1 PDFs in %2")
                                                     .arg(files.size())
                                                     .arg(QFileInfo(files.front()).absolutePath());
        startDocumentEmail(kind_.email, p, what);
    }

    const TaggedPdfKind kind_;
};

} // namespace

QWidget* startTaggedPdfProcess(platform::ThreadContext& base, TaggedPdfKind kind)
{
    data::Context& ctx = data::dataContext(base);
    ctx.GlobalRequest = 0;
    ctx.GlobalResponse = 0;
    auto* w = new TaggedPdfProcess(ctx, std::move(kind));
    w->run();
    return w;
}

} // namespace reports

namespace Win {

QWidget* ProcessTaggedInvoice(platform::ThreadContext& base, const platform::Parameters&)
{
    reports::TaggedPdfKind k;
    k.procedure = QStringLiteral("Win:ProcessTaggedInvoice");
    k.userText = QStringLiteral("Processing Invoice Records");
    k.tagTable = data::InvoiceTags;
    k.document = QStringLiteral("PRN:INVOICE");
    k.reversedDocument = QStringLiteral("PRN:INVOICEREVERSE");
    k.numberParameter = QStringLiteral("InvoiceNo");
    k.listParameter = QStringLiteral("Invoices");
    k.email = QStringLiteral("Win:EmailInvoiceTagged");
    k.nothingWritten = QStringLiteral("No invoice PDF was written; nothing to e-mail.");
    k.pdfPath = [](const platform::World& w, int n) { return reports::documentPdfPath(w, QStringLiteral("IN"), n); };
    // The return type is spelled out because a lambda would otherwise deduce a value, not a
    // reference to the file manager.
    k.file = [](data::Context& c) -> files::FileManager& { return c.Access.Invoice; };
    // The key field is set before the fetch that uses it, so INV is overwritten for each number
    // tested. Any result but Benign counts as gone.
    k.exists = [](data::Context& c, std::int32_t n) {
        c.INV.InvoiceNo = n;
        return c.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) == files::Level::Benign;
    };
    return reports::startTaggedPdfProcess(base, std::move(k));
}

} // namespace Win
