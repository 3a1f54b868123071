#include "data/Globals.h"
#include "data/tagging/TagTables.h"
#include "reports/invoices/TaggedDocuments.h"
#include "reports/purchasing/PurchaseOrderDocuments.h"

namespace reports {

namespace {

class TaggedOrderRun : public TaggedDocumentRun<PurchaseOrderDocumentRun> {
public:
    TaggedOrderRun(data::Context& ctx, bool reversed)
        : TaggedDocumentRun(data::PurchaseOrderTags, ctx,
                            reversed ? QStringLiteral("Prn:PurchaseOrderTaggedReverse")
                                     : QStringLiteral("Prn:PurchaseOrderTagged"),
                            reversed, InvoiceModes{})
    {
    }

protected:
    QString progressTitle() const override { return QStringLiteral("Printing Purchase Orders"); }
    reportkit::Layout layout() override
    {
        reportkit::Layout l = TaggedDocumentRun::layout();
        l.title = QStringLiteral("PurchaseOrders Tagged");
        return l;
    }
    // An order whose lines come to nothing leaves its subtotal blank.
    void prepareDocument(data::Context& w, reportkit::Report& r) override
    {
        PurchaseOrderDocumentRun::prepareDocument(w, r);
        if (found_)
            r.setPicture(u"SUBTOTALAMOUNT", pics_.amountOrBlank());
    }
    void after(int response) override
    {
        TaggedDocumentRun::after(response);
        data::Globals& g = data::GLO();
        g.VendorAccountNo = "";
        g.VendorName = "";
    }
};

template <bool Reversed> QWidget* startTagged(platform::ThreadContext& ctx, const platform::Parameters&)
{
    return (new TaggedOrderRun(data::dataContext(ctx), Reversed))->begin();
}

} // namespace

void registerTaggedPurchaseOrders(runtime::Runtime& rt)
{
    rt.registerProcedure(QStringLiteral("Prn:PurchaseOrderTagged"), Prn::PurchaseOrderTagged);
    rt.registerProcedure(QStringLiteral("Prn:PurchaseOrderTaggedReverse"), Prn::PurchaseOrderTaggedReverse);
}

} // namespace reports

namespace Prn {

QWidget* PurchaseOrderTagged(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startTagged<false>(ctx, p);
}

QWidget* PurchaseOrderTaggedReverse(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startTagged<true>(ctx, p);
}

} // namespace Prn
