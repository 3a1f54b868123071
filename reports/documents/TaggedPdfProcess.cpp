/*
 * Writes the tagged documents of one kind as PDF files, one after another, then opens one e-mail
 * window for the files that were written. startTaggedPdfProcess creates the window and starts
 * run(), a coroutine that takes its numbers from existing(), calls the kind's print procedure once
 * for each and gives the results to handOver(). Numbers and paths are appended in pairs, so both
 * lists keep the same length and order.
 */
#include "data/Context.h"
#include "data/SettingsRecord.h"
#include "data/tagging/TagTables.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/documents/TaggedDocuments.h"
#include "reports/framework/PdfProcess.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"

#include <QFileInfo>
#include <QLabel>

#include <vector>

namespace reports {

namespace {

class TaggedPdfProcess : public PdfProcess {
public:
    TaggedPdfProcess(data::Context& ctx, const DocumentSource& source)
        : PdfProcess(ctx, QString::fromLatin1(source.kind->taggedPdf), QString::fromLatin1(source.taggedUserText)),
          source_(source)
    {
    }

    runtime::Task run()
    {
        co_await runtime::after(TimerMs, this);
        errors::ErrorManager& em = runtime::Runtime::get().errors();
        em.setProcedureName(QString::fromLatin1(source_.kind->taggedPdf));
        // Must come before the next step: ReverseLogo decides whether the whole batch uses the
        // reversed or the plain print procedure.
        data::readSetRep(ctx_);
        const QString document =
            QString::fromLatin1(ctx_.SER.ReverseLogo ? source_.kind->printReversed : source_.kind->print);
        const std::vector<std::int32_t> numbers = existing();
        if (numbers.empty()) {
            em.show(QStringLiteral("There are no records available to process."), QStringLiteral("No Records"),
                    errors::Icon::Information);
            finish(false);
            co_return;
        }
        QVariantList written;
        QStringList files;
        // cancelled_ is tested only before each document, so a cancel keeps the next one from
        // starting, while files already written still reach handOver().
        for (size_t i = 0; i < numbers.size() && !cancelled_; ++i) {
            const std::int32_t n = numbers[i];
            // The modes go as parameters: a document started elsewhere meanwhile prints as it should.
            platform::Parameters p;
            p.insert(QString::fromLatin1(source_.numberParameter), n);
            p.insert(QStringLiteral("SendEmail"), 1);
            p.insert(QStringLiteral("ThreadNo"), 1);
            // The existence test after the call looks for exactly this path, so pdfPath must name
            // the file that the print procedure writes.
            const QString file = source_.pdfPath(ctx_.world(), n);
            const int result = co_await runtime::call(document, ctx_, p);
            // Completed means this run wrote the file: an older one is never handed on.
            if (result == platform::RequestCompleted && QFileInfo::exists(file)) {
                written << n;
                files << file;
            }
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
        // A header file that cannot be opened also gives an empty list, and run() then shows its
        // "No Records" message.
        std::vector<std::int32_t> out;
        ReportFiles opened(managers().errors);
        if (!opened.OpenFileChecked(headerFile(source_, ctx_)))
            return out;
        for (std::int32_t n : taggedNumbers(ctx_, source_.kind->tags))
            if (fetchHeader(source_, ctx_, n))
                out.push_back(n);
        return out;
    }

    void handOver(const QVariantList& numbers, const QStringList& files)
    {
        // This return also guards files.front() below, which needs at least one entry.
        if (numbers.isEmpty()) {
            runtime::Runtime::get().statusNote(QString::fromLatin1(source_.nothingWritten));
            return;
        }
        platform::Parameters p;
        p.insert(QString::fromLatin1(source_.taggedListParameter), numbers);
        p.insert(QStringLiteral("Files"), files);
        // One file is described by its path, several by their count and the folder of the first,
        // as in "3 PDFs in" and that folder.
        const QString what =
            files.size() == 1
                ? files.front()
                : QStringLiteral("%1 PDFs in %2").arg(files.size()).arg(QFileInfo(files.front()).absolutePath());
        startDocumentEmail(QString::fromLatin1(source_.taggedEmail), p, what);
    }

    // Held by reference, so the source must outlive the window and its coroutine.
    const DocumentSource& source_;
};

} // namespace

QWidget* startTaggedPdfProcess(platform::ThreadContext& base, const DocumentSource& source)
{
    data::Context& ctx = data::dataContext(base);
    ctx.GlobalRequest = 0;
    ctx.GlobalResponse = 0;
    auto* w = new TaggedPdfProcess(ctx, source);
    w->run();
    return w;
}

} // namespace reports
