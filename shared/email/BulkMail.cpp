/*
 * Prepares a mailing to tagged customers and words its closing report. taggedCustomers() turns the
 * tags into customer records, bulkPlan() sorts addresses into usable, blank and invalid and
 * spreads the usable ones over messages, and bulkSummary() reports the outcome. Nothing is sent
 * here: the caller hands the parts over and passes back the count and the failures.
 */
#include "shared/email/BulkMail.h"

#include "data/Context.h"
#include "data/tagging/Tagging.h"
#include "shared/email/EmailText.h"
#include "data/rules/RunningTotals.h"

#include <algorithm>

namespace email {

namespace {

// A long list is cut short; the tags show the rest.
QString someOf(const QStringList& names)
{
    // With 23 names, 20 are listed, followed by "and 3 more".
    constexpr qsizetype Shown = 20;
    if (names.size() <= Shown)
        return names.join(QStringLiteral(", "));
    return names.mid(0, Shown).join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(names.size() - Shown);
}

} // namespace

// Uses ctx.CUS as its working buffer, so whatever the caller had there is lost once there is a tag
// to look up.
std::vector<data::Customer> taggedCustomers(data::Context& ctx, int* orphans)
{
    // All tags are collected and the tag file closed before any customer is fetched. If that file
    // cannot be opened, the list is empty and the orphan count is 0.
    std::vector<QString> positions;
    if (ctx.Relate.TagFilePos_.open() == files::Level::Benign) {
        for (std::string p = data::FSTTAGPOS_(ctx, data::CustomerTags); !p.empty();
             p = data::NXTTAGPOS_(ctx, data::CustomerTags))
            positions.push_back(QString::fromStdString(p));
        ctx.Relate.TagFilePos_.close();
    }
    std::vector<data::Customer> out;
    int gone = 0;
    files::FileInUse customers(ctx.Access.Customer);
    for (const QString& p : positions) {
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = p.left(10);
        // If the customer file could not be opened, each tag counts as gone.
        if (customers.ok() && ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) == files::Level::Benign)
            out.push_back(ctx.CUS);
        else
            ++gone;
    }
    // The walk follows the tags' values; the run goes by customer number.
    std::stable_sort(out.begin(), out.end(), [](const data::Customer& a, const data::Customer& b) {
        // Case is ignored, so "a10" and "A10" compare as equal, and the stable sort leaves such
        // records in tag order.
        return a.CustomerNo.qstr().compare(b.CustomerNo.qstr(), Qt::CaseInsensitive) < 0;
    });
    if (orphans)
        *orphans = gone;
    return out;
}

BulkPlan bulkPlan(const QString& companyAddress, const std::vector<BulkRecipient>& recipients, const QString& subject,
                  const QString& text)
{
    BulkPlan plan;
    auto newPart = [&] {
        BulkPart part;
        part.message.from = {files::clip(companyAddress)};
        // Without a company address the message has no visible recipient, only the blind copies.
        if (!files::clip(companyAddress).isEmpty())
            part.message.to = {{files::clip(companyAddress)}};
        part.message.subject = subject;
        part.message.text = text;
        plan.parts.push_back(std::move(part));
    };
    for (const BulkRecipient& r : recipients) {
        const QString address = r.address.trimmed();
        if (address.isEmpty()) {
            plan.blank << r.customerNo;
            continue;
        }
        // One bad address would make the mail client refuse the whole part.
        if (!mail::isValidAddress(address)) {
            plan.invalid << r.customerNo;
            continue;
        }
        // Parts are opened only when a usable address needs one: 250 such addresses give parts of
        // 100, 100 and 50.
        if (plan.parts.empty() || plan.parts.back().message.bcc.size() >= BulkBccLimit)
            newPart();
        plan.parts.back().message.bcc.push_back({address});
        // Added together with the address, so entry i in customers belongs to blind copy i.
        plan.parts.back().customers << r.customerNo;
    }
    if (plan.parts.empty())
        newPart();
    return plan;
}

// Each sentence after the first starts with a "|" as its separator.
QString bulkSummary(const BulkPlan& plan, int handedOver, const std::vector<BulkNotSent>& notSent, bool cancelled)
{
    const int total = int(plan.parts.size());
    QString s = QStringLiteral("%1 of %2 messages were handed to the mail client.").arg(handedOver).arg(total);
    if (cancelled)
        s += QStringLiteral("|The run was cancelled before the last message.");
    // The reason is inserted last, so a percent sign in its text cannot be mistaken for a place
    // marker.
    for (const BulkNotSent& n : notSent)
        s += QStringLiteral("|Message %1 was not handed over: %2").arg(n.part).arg(n.reason);
    if (!plan.blank.isEmpty())
        s += QStringLiteral("|%1 tagged customers have no e-mail address and were left out: %2")
                 .arg(plan.blank.size())
                 .arg(someOf(plan.blank));
    if (!plan.invalid.isEmpty())
        s += QStringLiteral("|%1 tagged customers have an e-mail address that cannot be used and were left out: %2")
                 .arg(plan.invalid.size())
                 .arg(someOf(plan.invalid));
    if (!plan.blank.isEmpty() || !plan.invalid.isEmpty() || !notSent.empty() || cancelled)
        s += QStringLiteral("|The customers not reached stay tagged.");
    return s;
}

} // namespace email
