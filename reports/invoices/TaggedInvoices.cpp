#include "reports/invoices/TaggedInvoices.h"

#include "data/tagging/Tagging.h"
#include "platform/files/View.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportsLibrary.h"
#include "reports/invoices/InvoiceDocuments.h"
#include "reports/invoices/TaggedDocuments.h"

#include <QCoreApplication>

#include <algorithm>

namespace reports {

namespace {

class TaggedInvoiceRun : public TaggedDocumentRun<InvoiceDocumentRun> {
public:
    TaggedInvoiceRun(data::Context& ctx, bool reversed)
        : TaggedDocumentRun(data::InvoiceTags, ctx,
                            reversed ? QStringLiteral("Prn:InvoiceTaggedReverse") : QStringLiteral("Prn:InvoiceTagged"),
                            Options{reversed, true, true, true}, InvoiceModes{})
    {
    }

protected:
    QString progressTitle() const override { return QStringLiteral("Printing Invoices"); }
    void documentOpened(data::Context& w) override { anyInvoice_ = anyInvoice_ || w.INV.Quotes == 0; }
    std::vector<FollowUp> batchFollowUps() override
    {
        return taggedInvoiceFollowUps(ser_, options_.reversed, anyInvoice_);
    }

private:
    bool anyInvoice_ = false;
};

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
