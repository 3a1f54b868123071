#pragma once

// What the invoice form decides without its window: which controls are
// enabled or shown, what a customer fills in, the credit offered and the
// recurring flag. Plain functions over record buffers, so each rule is tried
// without widgets.

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Settings.h"
#include "platform/window/Controls.h"
#include "data/rules/InvoiceParty.h"
#include "tables/common/DocumentFormRules.h"

#include <QString>

#include <optional>

namespace tables {

// The states of the invoice form's controls after an event. A control left
// at nullopt keeps the state it had.
struct InvoiceControls {
    // Every control but Cancel and the credit pair disabled (a void invoice).
    bool lockAll = false;
    // Nothing more changes: the form opened with every control disabled.
    bool keepLocked = false;

    std::optional<bool> customerButton;
    // The customer number, name and company entries.
    std::optional<bool> customerEntries;
    std::optional<bool> discountEntry;
    // The percent check box, the discount entry and its "%" sign.
    std::optional<bool> discountGroup;
    std::optional<bool> currencyRate;
    std::optional<bool> currencyRateShown;
    std::optional<bool> shippingAddress;
    std::optional<bool> memo;
    std::optional<bool> shipping;
    std::optional<bool> terms;
    std::optional<bool> payment;
    std::optional<bool> recurring;
    std::optional<bool> insertLine;
    std::optional<bool> changeLine;
    std::optional<bool> deleteLine;
    std::optional<bool> ok;

    // Applied in every case.
    bool memoSign = false;
    bool creditShown = false;
};

// The first matching condition decides. `cus` is the thread's current
// customer; `insert` is true while the form adds the invoice.
InvoiceControls invoiceControls(const data::Invoice& inv, const data::Customer& cus, const data::SetUp& set,
                                const data::SetRep& ser, bool insert);

// The same states by the controls' object names: the memo sign and the
// credit pair in every case, the others only while the form is `open` to
// changes (not locked, not viewed).
window::ControlStates invoiceStates(const InvoiceControls& c, bool open);

// Copies the customer into the invoice: names, shipping (when the company
// always ships), currency, price level, ship-to address, terms, sales person,
// the discount (unless kept or already set) and the tax rates.
void fillFromCustomer(data::Invoice& inv, const data::Customer& cus, const data::SetUp& set, bool discountKept);
// The tax rates alone, by the company's tax system; an invoice also takes
// the company's labor rate.
void customerTaxRates(data::Invoice& inv, const data::Customer& cus, const data::SetUp& set);
// A credit is offered once per form, on an insert, from a balance of one
// cent in the customer's favour.
bool offersCredit(bool insert, bool alreadyOffered, double balance);
// The offered credit taken: used against the invoice and counted as paid.
void useCredit(data::Invoice& inv, const data::Customer& cus);

inline const QString CreditQuestion =
    QStringLiteral("Customer has a credit that can be applied to this Invoice.  Do you wish to do so?");
inline const QString CreditCaption = QStringLiteral("Excuse me!...");
inline const QString NoEmailQuestion =
    QStringLiteral("This Customer does not have an Email Address; do you wish to Print the Invoice?");

// INV:ReBill after an event: "None" clears it, another cycle sets it, and an
// invoice kept by the close-out (2) stays as it is.
files::UInt8 reBillFor(const data::Invoice& inv);

} // namespace tables
