#pragma once

// The mailing to the tagged customers: the customers read from the tags, and
// the one message of the mailing split into messages the mail client can
// take, the company's address visible and the customers as blind copies.

#include "data/dictionary/Parties.h"
#include "platform/mail/Mail.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace data {
class Context;
}

namespace email {

// The customers tagged in table 1, in customer-number order; a tag whose
// customer is gone is passed over (and counted in `orphans` when given).
std::vector<data::Customer> taggedCustomers(data::Context& ctx, int* orphans = nullptr);

// Blind copies per message: more would be refused by many servers and do not
// fit a command line safely.
inline constexpr int BulkBccLimit = 100;

struct BulkRecipient {
    QString customerNo;
    QString address;
};

struct BulkPart {
    mail::Message message;
    QStringList customers; // whose address went in it
};

struct BulkPlan {
    std::vector<BulkPart> parts;
    QStringList blank;   // customers without an address: left out
    QStringList invalid; // customers whose address cannot be handed on: left out
};

// Every usable address once in one of the parts, in the order given.
// Without any the plan has one part addressed to the company alone.
BulkPlan bulkPlan(const QString& companyAddress, const std::vector<BulkRecipient>& recipients, const QString& subject,
                  const QString& text);

// The closing note: how many parts went out, who was left out and why.
struct BulkNotSent {
    int part = 0; // 1-based
    QString reason;
};
QString bulkSummary(const BulkPlan& plan, int handedOver, const std::vector<BulkNotSent>& notSent, bool cancelled);

} // namespace email
