/*
 * Prints the tagged invoices through the shared tagged run and decides what is offered afterwards.
 * As each document opens, the run notes whether it is a real invoice, and that note decides
 * whether pick lists come before the labels.
 */
#include "reports/invoices/TaggedInvoices.h"

#include "data/tagging/Tagging.h"
#include "platform/files/View.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/documents/TaggedDocuments.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportsLibrary.h"
#include "reports/invoices/InvoiceDocuments.h"

#include <QCoreApplication>

#include <algorithm>

namespace reports {

namespace {

class TaggedInvoiceRun : public TaggedDocumentRun<InvoiceDocumentRun> {
public:
    TaggedInvoiceRun(data::Context& ctx, bool reversed)
        : TaggedDocumentRun(ctx, rules::invoiceKind(), reversed, Options{true, true, true}, DocumentModes{})
    {
    }

protected:
    QString progressTitle() const override { return QStringLiteral("Printing Invoices"); }
    // Stays true once a document with Quotes 0 has opened, whatever follows it.
    void documentOpened(data::Context& w) override { anyInvoice_ = anyInvoice_ || w.INV.Quotes == 0; }
    std::vector<FollowUp> batchFollowUps() override { return taggedInvoiceFollowUps(ser_, reversed_, anyInvoice_); }

private:
    bool anyInvoice_ = false;
};

} // namespace

std::vector<FollowUp> taggedInvoiceFollowUps(const data::SetRep& ser, bool reversed, bool anyInvoice)
{
    std::vector<FollowUp> out;
    // A run that opened only quotes gets no pick lists, even with the setting at 1.
    if (ser.PickList == 1 && anyInvoice)
        out.push_back({reversed ? QStringLiteral("Prn:InvoicePickListTaggedReverse")
                                : QStringLiteral("Prn:InvoicePickListTagged"),
                       {},
                       0});
    // The labels of one invoice without its pick list; the tagged twins ask
    // for them in the other order than the single ones.
    FollowUpModes labels;
    // quote keeps the single pick list out, as the tagged one is handled above. reversed is passed
    // inverted: a mirrored run asks with false, a normal one with true.
    labels.quote = true;
    labels.reversed = !reversed;
    for (FollowUp& f : invoiceFollowUps(ser, labels))
        out.push_back(std::move(f));
    return out;
}

QWidget* startTaggedInvoices(platform::ThreadContext& ctx, bool reversed)
{
    return (new TaggedInvoiceRun(data::dataContext(ctx), reversed))->begin();
}

} // namespace reports
