#include "reports/invoices/TaggedInvoices.h"

#include "data/tagging/Tagging.h"
#include "platform/files/View.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportsLibrary.h"
#include "reports/invoices/InvoiceDocuments.h"

#include <QCoreApplication>

#include <algorithm>

namespace reports {

namespace {

constexpr files::Int32 InvoiceTags = 3;

// Removes the run's own tags in one bulk run; tags set meanwhile stay.
void clearTags(data::Context& c, const std::vector<std::int32_t>& tags)
{
    if (tags.empty())
        return;
    data::STREAMTAG_(c);
    for (std::int32_t n : tags)
        data::CLRTAG_(c, InvoiceTags, n);
    data::FLUSHTAG_(c);
}

class TaggedInvoiceRun : public InvoiceDocumentRun {
public:
    TaggedInvoiceRun(data::Context& ctx, bool reversed)
        : InvoiceDocumentRun(
              ctx, reversed ? QStringLiteral("Prn:InvoiceTaggedReverse") : QStringLiteral("Prn:InvoiceTagged"),
              Options{reversed, true, true, true}, InvoiceModes{})
    {
    }

protected:
    QString progressTitle() const override { return QStringLiteral("Printing Invoices"); }
    QString primaryName() const override { return QStringLiteral("TagFile_"); }
    // Several invoices: named as the job.
    QString pdfName() override { return ReportProcedure::pdfName(); }

    std::vector<files::FileManager*> files(data::Context& w) override
    {
        return {&w.Access.Customer, &w.Access.Description, &w.Access.Finance, &w.Access.Invoice,
                &w.Access.SetRep,   &w.Access.SetUp,       &w.Access.Special, &w.Access.TagFile_};
    }
    std::vector<KeyRange> keyRanges(data::Context& w) override;
    Read readNext(data::Context& w, QString* error) override;
    void printRecord(data::Context& w, reportkit::Report& r) override;
    void afterRecords(data::Context&, reportkit::Report& r) override
    {
        if (open_)
            r.print(u"totals");
    }
    void after(int response) override;

private:
    void endInvoice(data::Context& w, reportkit::Report& r);
    void markPrinted(data::Context& c);

    struct Printed {
        std::int32_t invoiceNo;
        bool quote;
    };
    // Worker: written during the pass, read by after() once it has ended.
    std::vector<std::int32_t> tags_;
    std::vector<Printed> printedInvoices_;
    size_t nextTag_ = 0;
    bool reading_ = false;
    bool open_ = false;
    data::Invoice heldInv_;
    data::Customer heldCus_;
};

// The run's start: the tag set is taken once, here; the lines of its
// invoices are the percentage's base.
std::vector<KeyRange> TaggedInvoiceRun::keyRanges(data::Context& w)
{
    tags_ = taggedInvoiceNumbers(w);
    return invoiceLineRanges(tags_);
}

ReportProcedure::Read TaggedInvoiceRun::readNext(data::Context& w, QString* error)
{
    for (;;) {
        if (reading_) {
            const Read read = lines_.next(w, error);
            if (read != Read::End)
                return read;
            reading_ = false;
        }
        if (nextTag_ >= tags_.size()) {
            // No tagged invoice is there: the report never opens.
            if (!started_)
                nothingToPrint();
            return Read::End;
        }
        const std::int32_t n = tags_[nextTag_++];
        // A tag whose invoice is gone prints nothing; its tag goes at the end.
        if (!fetchInvoiceAndCustomer(w, n))
            continue;
        started_ = true;
        lines_.start(w, n);
        reading_ = true;
    }
}

void TaggedInvoiceRun::printRecord(data::Context& w, reportkit::Report& r)
{
    if (!open_ || heldInv_.InvoiceNo != w.INV.InvoiceNo) {
        if (open_)
            endInvoice(w, r);
        open_ = found_ = true;
        heldInv_ = w.INV;
        heldCus_ = w.CUS;
        printedInvoices_.push_back({w.INV.InvoiceNo, w.INV.Quotes != 0});
        subtotal_ = 0;
        prepareInvoice(w, r);
    }
    printLine(w, r);
}

// The ended invoice's closing footer and last page, with its own page count.
// The buffers hold the next invoice's row by now: a page that the footer
// begins shows the ended invoice's header.
void TaggedInvoiceRun::endInvoice(data::Context& w, reportkit::Report& r)
{
    const data::Invoice nextInv = w.INV;
    const data::Customer nextCus = w.CUS;
    w.INV = heldInv_;
    w.CUS = heldCus_;
    r.print(u"totals");
    r.endPageGroup(true);
    w.INV = nextInv;
    w.CUS = nextCus;
}

void TaggedInvoiceRun::markPrinted(data::Context& c)
{
    ReportFiles files(managers().errors);
    if (!files.OpenFileChecked(c.Access.Invoice))
        return;
    runtime::WaitCursor busy;
    int step = 0;
    for (const Printed& p : printedInvoices_) {
        // A long batch leaves the other windows alive.
        if (++step % 10 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        c.INV.InvoiceNo = p.invoiceNo;
        if (c.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) != files::Level::Benign)
            continue;
        c.INV.Printed = "P";
        // A failed update is reported by the manager; the walk goes on.
        c.Access.Invoice.update();
    }
}

void TaggedInvoiceRun::after(int response)
{
    data::Context& c = ctx();
    // Cancelled, or a preview closed without printing: nothing is marked and
    // nothing follows; the run's tags go all the same.
    if (response != 1) {
        clearTags(c, tags_);
        return;
    }
    markPrinted(c);
    const bool anyInvoice =
        std::any_of(printedInvoices_.begin(), printedInvoices_.end(), [](const Printed& p) { return !p.quote; });
    // The follow-ups read the tags: they go once the last has closed.
    platform::World* world = &c.world();
    runFollowUps(taggedInvoiceFollowUps(ser_, options_.reversed, anyInvoice), [world, tags = tags_] {
        data::Context later(*world);
        clearTags(later, tags);
    });
}

template <bool Reversed> QWidget* startTagged(platform::ThreadContext& ctx, const platform::Parameters&)
{
    return (new TaggedInvoiceRun(data::dataContext(ctx), Reversed))->begin();
}

} // namespace

std::vector<FollowUp> taggedInvoiceFollowUps(const data::SetRep& ser, bool reversed, bool anyInvoice)
{
    std::vector<FollowUp> out;
    if (ser.PickList == 1 && anyInvoice)
        out.push_back({reversed ? QStringLiteral("Prn:InvoicePickListTaggedReverse")
                                : QStringLiteral("Prn:InvoicePickListTagged"),
                       {},
                       0});
    // The labels of one invoice without its pick list; the tagged twins ask
    // for them in the other order than the single ones.
    FollowUpModes labels;
    labels.quote = true;
    labels.reversed = !reversed;
    for (FollowUp& f : invoiceFollowUps(ser, labels))
        out.push_back(std::move(f));
    return out;
}

void registerTaggedInvoices(runtime::Runtime& rt)
{
    rt.registerProcedure(QStringLiteral("Prn:InvoiceTagged"), Prn::InvoiceTagged);
    rt.registerProcedure(QStringLiteral("Prn:InvoiceTaggedReverse"), Prn::InvoiceTaggedReverse);
    rt.registerProcedure(QStringLiteral("Win:ProcessTaggedInvoice"), Win::ProcessTaggedInvoice);
}

} // namespace reports

namespace Prn {

QWidget* InvoiceTagged(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startTagged<false>(ctx, p);
}

QWidget* InvoiceTaggedReverse(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startTagged<true>(ctx, p);
}

} // namespace Prn
