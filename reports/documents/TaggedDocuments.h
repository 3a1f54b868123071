#pragma once

#include "data/tagging/Tagging.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/documents/DocumentRun.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportsLibrary.h"

#include <QCoreApplication>

#include <functional>
#include <vector>

// Every document tagged in one table of TagFile_, in one run on the single
// document's layout: each on pages of its own with its own page count, its
// own footer and subtotal. The tags are read once as the run starts, so tags
// set meanwhile wait for the next run; a tag whose document is gone prints
// nothing and goes.
namespace reports {

// Removes these tags of the table in one bulk run; tags set meanwhile stay.
void clearTags(data::Context& c, files::Int32 table, const std::vector<std::int32_t>& tags);
// "P" on each document printed, through mark (false: gone or refused, which
// the file manager reports); a long batch leaves the other windows alive.
void markEachPrinted(const std::vector<std::int32_t>& numbers, const std::function<void(std::int32_t)>& mark);

// "Processing Records": the kind's document in PDF and batch mode once per
// tag, then its tagged e-mail window with the documents whose PDF it wrote
// (the numbers and "Files"). The tags stay for the e-mail.
QWidget* startTaggedPdfProcess(platform::ThreadContext& ctx, const DocumentSource& source);

// Run is a one-document run (InvoiceDocumentRun, CreditMemoDocumentRun, ...).
template <class Run> class TaggedDocumentRun : public Run {
public:
    // args: the one-document run's after its procedure and letterhead.
    template <class... Args>
    TaggedDocumentRun(data::Context& ctx, const rules::DocumentKind& kind, bool reversed, Args&&... args)
        : Run(ctx, QString::fromLatin1(reversed ? kind.taggedReversed : kind.tagged), reversed,
              std::forward<Args>(args)...),
          table_(kind.tags)
    {
    }

protected:
    using Read = ReportProcedure::Read;
    QString primaryName() const override { return QStringLiteral("TagFile_"); }
    // Several documents: named as the job.
    QString pdfName() override { return ReportProcedure::pdfName(); }
    std::vector<files::FileManager*> files(data::Context& w) override
    {
        std::vector<files::FileManager*> f = Run::files(w);
        f.push_back(&w.Access.TagFile_);
        return f;
    }

    // The run's start: the tag set is taken once, here; the lines of its
    // documents are the percentage's base.
    std::vector<KeyRange> keyRanges(data::Context& w) override
    {
        tags_ = taggedNumbers(w, table_);
        const LineSource s = this->lines(w);
        std::vector<KeyRange> ranges;
        for (std::int32_t n : tags_)
            ranges.push_back({s.table, s.key, {files::Value(std::int64_t(n))}});
        return ranges;
    }

    Read readNext(data::Context& w, QString* error) override
    {
        for (;;) {
            if (reading_) {
                const Read read = this->lines_.next(w, error);
                if (read != Read::End)
                    return read;
                reading_ = false;
            }
            if (nextTag_ >= tags_.size()) {
                // No tagged document is there: the report never opens.
                if (!this->started_)
                    this->nothingToPrint();
                return Read::End;
            }
            const std::int32_t n = tags_[nextTag_++];
            if (!this->fetchDocument(w, n))
                continue;
            this->started_ = true;
            this->startLines(w, n);
            reading_ = true;
        }
    }

    void printRecord(data::Context& w, reportkit::Report& r) override
    {
        const std::int32_t n = this->documentNumber(w);
        if (!open_ || held_ != n) {
            if (open_)
                endDocument(w, r);
            open_ = this->found_ = true;
            held_ = n;
            restoreHeld_ = this->holdDocument(w);
            printed_.push_back(n);
            this->subtotal_ = 0;
            documentOpened(w);
            this->prepareDocument(w, r);
        }
        Run::printRecord(w, r);
    }

    void afterRecords(data::Context&, reportkit::Report& r) override
    {
        if (open_)
            r.print(u"totals");
    }

    // Cancelled, or a preview closed without printing: nothing is marked and
    // nothing follows; the run's tags go all the same.
    void after(int response) override
    {
        data::Context& c = this->ctx();
        if (response != 1) {
            clearTags(c, table_, tags_);
            return;
        }
        runtime::WaitCursor busy;
        markEachPrinted(printed_, [this, &c](std::int32_t n) { markPrinted(this->source_, c, n); });
        // The follow-ups may read the tags: they go once the last has closed.
        platform::World* world = &c.world();
        runFollowUps(*this, batchFollowUps(), [world, table = table_, tags = tags_] {
            data::Context later(*world);
            clearTags(later, table, tags);
        });
    }

    // What follows a completed batch, once; none by default.
    virtual std::vector<FollowUp> batchFollowUps() { return {}; }
    // Worker: a document begins (the buffers hold its first row).
    virtual void documentOpened(data::Context&) {}

    const std::vector<std::int32_t>& printedDocuments() const { return printed_; }

private:
    // The ended document's closing footer and last page, with its own page
    // count. The buffers hold the next document's row by now: a page that the
    // footer begins shows the ended document's header.
    void endDocument(data::Context& w, reportkit::Report& r)
    {
        const std::function<void(data::Context&)> next = this->holdDocument(w);
        restoreHeld_(w);
        r.print(u"totals");
        r.endPageGroup(true);
        next(w);
    }

    const files::Int32 table_;
    // Worker: written during the pass, read by after() once it has ended.
    std::vector<std::int32_t> tags_, printed_;
    size_t nextTag_ = 0;
    bool reading_ = false, open_ = false;
    std::int32_t held_ = 0;
    std::function<void(data::Context&)> restoreHeld_;
};

} // namespace reports
