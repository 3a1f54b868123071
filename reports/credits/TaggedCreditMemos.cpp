#include "data/tagging/TagTables.h"
#include "reports/credits/CreditMemoDocuments.h"
#include "reports/invoices/TaggedDocuments.h"
#include "reports/invoices/TaggedInvoices.h"
#include "shared/email/CreditMemoMail.h"

namespace reports {

namespace {

class TaggedCreditMemoRun : public TaggedDocumentRun<CreditMemoDocumentRun> {
public:
    TaggedCreditMemoRun(data::Context& ctx, bool reversed)
        : TaggedDocumentRun(data::CreditMemoTags, ctx,
                            reversed ? QStringLiteral("Prn:CreditMemoTaggedReverse")
                                     : QStringLiteral("Prn:CreditMemoTagged"),
                            reversed, InvoiceModes{})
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

template <bool Reversed> QWidget* startTagged(platform::ThreadContext& ctx, const platform::Parameters&)
{
    return (new TaggedCreditMemoRun(data::dataContext(ctx), Reversed))->begin();
}

} // namespace

void registerTaggedCreditMemos(runtime::Runtime& rt)
{
    rt.registerProcedure(QStringLiteral("Prn:CreditMemoTagged"), Prn::CreditMemoTagged);
    rt.registerProcedure(QStringLiteral("Prn:CreditMemoTaggedReverse"), Prn::CreditMemoTaggedReverse);
    rt.registerProcedure(QStringLiteral("Win:ProcessTaggedCreditMemo"), Win::ProcessTaggedCreditMemo);
}

} // namespace reports

namespace Prn {

QWidget* CreditMemoTagged(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startTagged<false>(ctx, p);
}

QWidget* CreditMemoTaggedReverse(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startTagged<true>(ctx, p);
}

} // namespace Prn

namespace Win {

QWidget* ProcessTaggedCreditMemo(platform::ThreadContext& base, const platform::Parameters&)
{
    reports::TaggedPdfKind k;
    k.procedure = QStringLiteral("Win:ProcessTaggedCreditMemo");
    k.userText = QStringLiteral("Processing Credit Memo Records");
    k.tagTable = data::CreditMemoTags;
    k.document = QStringLiteral("Prn:CreditMemo");
    k.reversedDocument = QStringLiteral("Prn:CreditMemoReverse");
    k.numberParameter = QStringLiteral("CreditMemoNo");
    k.listParameter = QStringLiteral("CreditMemos");
    k.email = QStringLiteral("Win:EmailCreditMemoTagged");
    k.nothingWritten = QStringLiteral("No credit memo PDF was written; nothing to e-mail.");
    k.pdfPath = &email::creditMemoPdfPath;
    k.file = [](data::Context& c) -> files::FileManager& { return c.Access.Credit; };
    k.exists = [](data::Context& c, std::int32_t n) {
        c.CRE.CreditMemoNo = n;
        return c.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key) == files::Level::Benign;
    };
    return reports::startTaggedPdfProcess(base, std::move(k));
}

} // namespace Win
