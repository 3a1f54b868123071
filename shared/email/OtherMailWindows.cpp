/*
 * Runs three mailings as windows: one purchase order, a blind-copy mailing to the tagged
 * customers, and the catalogue to each of them. Each window is a SendRun whose coroutine run()
 * waits for a timer, checks that the setup was read, builds its messages, and passes each through
 * prepareSend and then sendInBackground. Success is recorded only after the send has returned ok:
 * a mark on the order, or cleared customer tags. The Win functions create the window, start run()
 * and hand the window back while the work goes on.
 */
#include "shared/email/OtherMailWindows.h"

#include "data/tagging/Tagging.h"
#include "platform/mail/AccountWindow.h"
#include "shared/email/BulkMail.h"
#include "shared/email/CatalogueMail.h"
#include "shared/email/DocumentMail.h"
#include "shared/email/PurchaseOrderMail.h"
#include "shared/email/SendRun.h"

#include <optional>
#include <vector>

namespace email {

namespace {

// Sends a single message, so run() has no loop and never looks at cancelled(). Whether file_ is
// empty decides both the form of the message and who marks the order.
class PurchaseOrderRun : public SendRun {
public:
    PurchaseOrderRun(data::Context& ctx, const platform::Parameters& p)
        : SendRun(ctx, QStringLiteral("WIN:EMAILPURCHASEORDER"), QStringLiteral("Processing Purchase Order Email"),
                  false)
    {
        const data::Globals& g = data::GLO();
        // The test is whether the parameter was handed over, not whether it holds anything: an
        // "EmailAddress" passed as blank stays blank and the global is not used.
        orderNo_ = p.contains(QStringLiteral("PurchaseOrderNo")) ? p.value(QStringLiteral("PurchaseOrderNo")).toInt()
                                                                 : int(g.PurchaseOrderNo);
        address_ = p.contains(QStringLiteral("EmailAddress")) ? p.value(QStringLiteral("EmailAddress")).toString()
                                                              : g.VendorEmailAddress.qstr();
        file_ = p.value(QStringLiteral("File")).toString();
        // A missing "File" and an empty one are treated alike. With MakePDF clear the path stays
        // empty, which selects the text form.
        if (file_.isEmpty() && ctx.SET.MakePDF)
            file_ = purchaseOrderPdfPath(ctx.world(), orderNo_);
    }

    runtime::Task run()
    {
        // Nothing is read or shown before the timer fires, so the Win function can return the
        // window first.
        co_await runtime::after(TimerMs, this);
        if (!haveSetUp_) {
            errs().show(QStringLiteral("The company setup cannot be read; the purchase order was not e-mailed."),
                        errors::caption::Whoops);
            done(false);
            co_return;
        }
        const PurchaseOrderMail m = purchaseOrderMail(ctx_, orderNo_, address_, file_);
        if (!m.ok()) {
            errs().show(m.error + QStringLiteral("|Nothing was sent."), errors::caption::Whoops);
            done(false);
            co_return;
        }
        // No options means the send does not go ahead; the run then ends as not sent, with no
        // further message from here.
        const std::optional<mail::SendOptions> options = co_await mail::prepareSend(this, m.message, account_, popUp_);
        if (!options) {
            done(false);
            co_return;
        }
        showPercent(50);
        const mail::Result r = co_await mail::sendInBackground(m.message, account_, *options, this);
        showPercent(100);
        if (!r.ok) {
            report(
                QStringLiteral("Purchase order %1 was not sent: %2").arg(eightDigits(orderNo_), whyNotSent(r)),
                errors::caption::Whoops);
            done(false);
            co_return;
        }
        // The PDF form leaves the mark to the report that wrote the file.
        if (file_.isEmpty())
            markPurchaseOrderEmailed(ctx_, orderNo_);
        // The result reports the send alone. The message has gone by now, so the outcome of
        // marking the order does not change it.
        done(true);
    }

private:
    // Every way out of run() passes through here, so freeSendEmail() is called before finish()
    // whether or not the message went.
    void done(bool sent)
    {
        freeSendEmail();
        finish(sent);
    }

    int orderNo_ = 0;
    QString address_;
    QString file_;
};

// Clears the tags of the customers reached, in one run of the tag file.
void clearCustomerTags(data::Context& ctx, const QStringList& customers)
{
    // The clears are bracketed by the stream and flush calls, so the loop must not return early
    // and skip the flush.
    data::STREAMTAGPOS_(ctx);
    for (const QString& c : customers)
        data::CLRTAGPOS_(ctx, data::CustomerTags, c.toStdString());
    data::FLUSHTAGPOS_(ctx);
}

// One message covers a group of customers, so success is decided per part: an accepted part clears
// the tags of all its customers, a refused one leaves them all tagged for another run.
class BulkRun : public SendRun {
public:
    explicit BulkRun(data::Context& ctx)
        : SendRun(ctx, QStringLiteral("Win:EmailCustomerBulk"), QStringLiteral("Processing Customers Email"), true)
    {
    }

    runtime::Task run()
    {
        co_await runtime::after(TimerMs, this);
        if (!haveSetUp_) {
            errs().show(QStringLiteral("The company setup cannot be read; nothing was e-mailed."),
                        errors::caption::Whoops);
            finish(false);
            co_return;
        }
        std::vector<BulkRecipient> recipients;
        for (const data::Customer& c : taggedCustomers(ctx_))
            recipients.push_back({c.CustomerNo.qstr(), c.EmailAddress.qstr()});
        if (recipients.empty())
            showNoRecords();
        // The subject and text are those of this context (blank when it was
        // started for the mailing), so the operator writes them in the client.
        const BulkPlan plan = bulkPlan(ctx_.SET.EMAILADDRESS.qstr(), recipients, files::clip(ctx_.MM.Subject.qstr()),
                                       ctx_.MM.MessageText.qstr());

        int handedOver = 0;
        bool stopped = false;
        std::vector<BulkNotSent> notSent;
        for (std::size_t i = 0; i < plan.parts.size(); ++i) {
            // Cancel is looked at between parts, never during a send, so a part that was accepted
            // is always counted and its tags cleared before the run stops.
            if (cancelled()) {
                stopped = true;
                break;
            }
            const BulkPart& part = plan.parts[i];
            const std::optional<mail::SendOptions> options = co_await mail::prepareSend(this, part.message, account_, false);
            if (!options) {
                stopped = true;
                break;
            }
            const mail::Result r = co_await mail::sendInBackground(part.message, account_, *options, this);
            if (r.ok) {
                ++handedOver;
                clearCustomerTags(ctx_, part.customers);
            } else {
                // Parts are numbered from 1 for the operator: index 0 is reported as part 1.
                notSent.push_back({int(i) + 1, whyNotSent(r)});
            }
            // Parts that failed move the bar too. Multiplying before dividing keeps the integer
            // steps useful: three parts show 33, 66 and 100.
            showPercent(int((i + 1) * 100 / plan.parts.size()));
        }
        // With no recipients the operator has already been told, so no summary follows. A single
        // blank or invalid address is enough for the exclamation icon, even when every part was
        // accepted.
        if (!recipients.empty())
            report(bulkSummary(plan, handedOver, notSent, stopped), QStringLiteral("Customer Email"),
                        notSent.empty() && !stopped && plan.blank.isEmpty() && plan.invalid.isEmpty()
                            ? errors::Icon::Information
                            : errors::Icon::Exclamation);
        // Only a stop makes the run unsuccessful; refused parts are reported in the summary
        // instead.
        finish(!stopped);
    }
};

// Each customer has a separate message, so tags clear one at a time: stopping after four of ten
// accepted messages leaves six customers tagged.
class CatalogueRun : public SendRun {
public:
    explicit CatalogueRun(data::Context& ctx)
        : SendRun(ctx, QStringLiteral("Win:EmailCustomerCatalogTagged"), QStringLiteral("Processing Customer Catalogs"),
                  true)
    {
    }

    runtime::Task run()
    {
        co_await runtime::after(TimerMs, this);
        if (!haveSetUp_) {
            errs().show(QStringLiteral("The company setup cannot be read; no catalogue was e-mailed."),
                        errors::caption::Whoops);
            finish(false);
            co_return;
        }
        CatalogueMessages messages;
        QString error;
        const QString pdf = ctx_.SET.MakePDF ? cataloguePdfPath(ctx_.world()) : QString();
        // prepare() has to succeed before customers() and message() are used; when it fails the
        // run ends before the first send.
        if (!messages.prepare(ctx_, pdf, &error)) {
            errs().show(error + QStringLiteral("|Nothing was sent."), errors::caption::Whoops);
            finish(false);
            co_return;
        }
        // The count is taken once, before any tag is cleared, so the clearing inside the loop does
        // not shift the indexes or the percentage.
        const std::size_t total = messages.customers().size();
        if (total == 0) {
            showNoRecords();
            finish(false);
            co_return;
        }
        int sent = 0;
        bool stopped = false;
        std::vector<DocumentNotSent> notSent;
        for (std::size_t i = 0; i < total; ++i) {
            if (cancelled()) {
                stopped = true;
                break;
            }
            const QString customerNo = messages.customers()[i].CustomerNo.qstr();
            const mail::Message m = messages.message(i);
            const std::optional<mail::SendOptions> options = co_await mail::prepareSend(this, m, account_, popUp_);
            if (!options) {
                stopped = true;
                break;
            }
            const mail::Result r = co_await mail::sendInBackground(m, account_, *options, this);
            if (r.ok) {
                ++sent;
                data::CLRTAGPOS_(ctx_, data::CustomerTags, customerNo.toStdString());
            } else {
                // A refused message does not end the run; the customer is noted with the reason
                // and the next one is tried.
                notSent.push_back({QStringLiteral("The catalogue to customer %1").arg(customerNo), whyNotSent(r)});
            }
            showPercent(int((i + 1) * 100 / total));
        }
        // The summary is shown after a stop as well, giving the number sent against the full
        // total.
        report(documentBatchSummary(QStringLiteral("catalogue"), sent, int(total), notSent, stopped,
                                         QStringLiteral("customer"),
                                         QStringLiteral("The customers not sent the catalogue stay tagged.")),
                    QStringLiteral("Catalogue Email"),
                    notSent.empty() && !stopped ? errors::Icon::Information : errors::Icon::Exclamation);
        finish(!stopped);
    }
};

} // namespace

} // namespace email

namespace Win {

// The window is returned while run() is still waiting on its timer, so the caller gets no send
// result here; the run reports it through finish().
QWidget* EMAILPURCHASEORDER(platform::ThreadContext& base, const platform::Parameters& p)
{
    auto* w = new email::PurchaseOrderRun(data::dataContext(base), p);
    w->run();
    return w;
}

} // namespace Win

namespace Win {

// The parameters are ignored: the recipients come from the tags and the message from the context.
QWidget* EmailCustomerBulk(platform::ThreadContext& base, const platform::Parameters&)
{
    auto* w = new email::BulkRun(data::dataContext(base));
    w->run();
    return w;
}

QWidget* EmailCustomerCatalogTagged(platform::ThreadContext& base, const platform::Parameters&)
{
    auto* w = new email::CatalogueRun(data::dataContext(base));
    w->run();
    return w;
}

} // namespace Win
