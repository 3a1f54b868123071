#include "data/tagging/TagTables.h"
#include "reports/credits/CreditMemoDocuments.h"
#include "reports/documents/TaggedDocuments.h"

namespace reports {

namespace {

class TaggedCreditMemoRun : public TaggedDocumentRun<CreditMemoDocumentRun> {
public:
    TaggedCreditMemoRun(data::Context& ctx, bool reversed)
        : TaggedDocumentRun(ctx, rules::creditMemoKind(), reversed, DocumentModes{})
    {
    }

protected:
    QString progressTitle() const override
    {
        return reversed_ ? QStringLiteral("Printing Multiple Credit Memos")
                         : QStringLiteral("Printing Mulitple Credit Memos");
    }
    // A batch's pictures: the unit price and the total as on the plain memo,
    // a subtotal of nothing blank.
    void prepareDocument(data::Context& w, reportkit::Report& r) override
    {
        CreditMemoDocumentRun::prepareDocument(w, r);
        if (!found_)
            return;
        r.setPicture(u"CRS:PRICE", pics_.price());
        r.setPicture(u"CRS:AMOUNT", reversed_ ? pics_.amountOrBlank() : pics_.amount());
        r.setPicture(u"SUBTOTALAMOUNT", pics_.amountOrBlank());
        r.setPicture(u"TOTALDUE", pics_.amountOrBlank());
    }
    // The labels once for the whole batch.
    std::vector<FollowUp> batchFollowUps() override { return customerLabelFollowUps(ser_); }
};

} // namespace

QWidget* startTaggedCreditMemos(platform::ThreadContext& ctx, bool reversed)
{
    return (new TaggedCreditMemoRun(data::dataContext(ctx), reversed))->begin();
}

} // namespace reports
