/*
 * Prints purchase orders picked by tag in one batch, running the single-order document code
 * through the tagged-run template and changing just the titles, the subtotal's picture and the
 * clean-up at the end.
 */
#include "data/Globals.h"
#include "data/tagging/TagTables.h"
#include "reports/documents/TaggedDocuments.h"
#include "reports/purchasing/PurchaseOrderDocuments.h"

namespace reports {

namespace {

class TaggedOrderRun : public TaggedDocumentRun<PurchaseOrderDocumentRun> {
public:
    TaggedOrderRun(data::Context& ctx, bool reversed)
        : TaggedDocumentRun(ctx, rules::purchaseOrderKind(), reversed, DocumentModes{})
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
        // The picture is set after the base has prepared the report, so it is the one that stands.
        if (found_)
            r.setPicture(u"SUBTOTALAMOUNT", pics_.amountOrBlank());
    }
    void after(int response) override
    {
        // The globals outlive this run, so the vendor fields are emptied whatever the response
        // was.
        TaggedDocumentRun::after(response);
        data::Globals& g = data::GLO();
        g.VendorAccountNo = "";
        g.VendorName = "";
    }
};

} // namespace

QWidget* startTaggedPurchaseOrders(platform::ThreadContext& ctx, bool reversed)
{
    return (new TaggedOrderRun(data::dataContext(ctx), reversed))->begin();
}

} // namespace reports
