#pragma once

// What the credit memo form decides without its window: what a customer
// fills in, the tax number printed on the memo, and which controls are open
// after an event. Plain functions over record buffers.

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Settings.h"
#include "platform/window/Controls.h"

#include <QString>

namespace tables::credits {

inline const QString CreditDocument = QStringLiteral("Credit Memo");
inline const QString NoDateText = QStringLiteral("You must enter a date for the Credit Memo.");
inline const QString CustomerMismatchQuestion =
    QStringLiteral("The Invoice Customer and Credit Customer do not match.  Do you wish to use the Invoice Customer?");
inline const QString WholeInvoiceQuestion = QStringLiteral("Do you wish to use entire PO/Invoice Data?");
inline const QString RemoveItemsQuestion = QStringLiteral("Do you wish to remove the Credit Items From Inventory?");
inline const QString LinesLockedText =
    QStringLiteral("You cannot Add, Change, or Delete an item once a Credit Memo has been saved.");

// The message of a whole take-over refused: another live memo credits the
// invoice already, so only its header is taken.
QString creditedAlreadyText(files::Int32 invoiceNo, files::Int32 memoNo);

// Copies the customer into the memo: names, shipping zone, currency, ship-to
// block, the discount (unless set or the Save button was reached), the sales
// person when the memo has none, the tax rates and the tax number.
void fillCreditFromCustomer(data::Credit& cre, const data::Customer& cus, const data::SetUp& set, bool saveReached,
                            const std::string& gstNumber);
// The tax number printed on the memo, only while it is blank.
void creditTaxInfo(data::Credit& cre, const data::Customer& cus, const data::SetUp& set, const std::string& gstNumber);

// What the form knows of itself besides the record.
struct CreditFormState {
    // The memo is being added (not yet saved).
    bool insert = false;
    // The customer came with the call or from the invoice: it stays.
    bool customerLocked = false;
    // The invoice taken over still owes: the credit stays on account.
    bool owing = false;
    // A whole take-over fixed the currency.
    bool currencyLocked = false;
};

// The controls' states after an event, for a memo that is not void.
window::ControlStates creditStates(const data::Credit& cre, const data::SetUp& set, const CreditFormState& s);

} // namespace tables::credits
