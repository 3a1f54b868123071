#pragma once

// The cheque book's entries: what each one does to the account's running
// totals (record 18 of TotalInv), and the posting that writes an entry with
// its totals and the business expense a numbered entry may be booked as.

#include "data/Context.h"
#include "data/dictionary/Books.h"
#include "platform/files/Posting.h"

#include <optional>

namespace rules {

// Money coming into the account: a deposit, or the opening balance the book
// starts from; every other entry (cheques, card payments, charges) goes out.
bool moneyIn(const data::ChckBook& entry);

// What the entry does to the account's balance: its amount, in or out.
double balanceChange(const data::ChckBook& entry);

// The kinds an entry can be, as the form offers and stores them.
const QStringList& checkBookKinds();

// The flags a kind sets: every kind sets both, so a card entry chosen after
// "Deposit" is no deposit.
struct KindFlags {
    bool deposit = false;
    bool initialBalance = false;
};
KindFlags kindFlags(const QString& kind);

// Record 18's figures, by their TotalInv fields.
struct CheckBookFigures {
    double TOTALCOST = 0; // balance
    double LABOR = 0;     // deposits
    double TOTALDUE = 0;  // cheques (numbered entries)
    double RETAIL = 0;    // service charges without a number
    double GST = 0;       // count of cheques
    bool operator==(const CheckBookFigures&) const = default;
};

// What record 18 must do to go from the entry as it stood to the entry as it
// is now (null: not there). An opening balance sets the balance; changed and
// still one, it moves the balance by the difference; becoming or ceasing to
// be one, the old share is taken out first. A voided entry and a draft count
// nothing, so voiding and deleting both take out exactly what was added.
struct CheckBookChange {
    std::optional<double> balance; // the balance set to this, before `add`
    CheckBookFigures add;          // added to the stored figures (TOTALCOST too when no balance is set)
    bool operator==(const CheckBookChange&) const = default;
};
CheckBookChange checkBookChange(const data::ChckBook* before, const data::ChckBook* after);

// A numbered entry marked to go into the business expenses (and not void).
bool bookedAsExpense(const data::ChckBook& entry);

// The zero amount an entry may not have: the message, or empty when it may.
QString missingAmount(const data::ChckBook& entry);

class CheckBookEntries {
public:
    explicit CheckBookEntries(data::Context& ctx);

    // The entry in ctx.CHE posted: written by `write` (the form's own write;
    // none: an update of ctx.CHE), record 18 moved from `before` (null: a new
    // entry), its booked expense inserted, updated or renumbered with record
    // 17, all in one posting.
    files::PostResult post(const data::ChckBook* before, const std::function<bool()>& write = {});

    enum class Removal { Void, Delete, Cancel };
    // The stored entry with this id voided (dated `today`) or deleted, its
    // share taken out of record 18 and its booked expense out of the expenses
    // and record 17. A draft (a dead station's unsaved entry) posted nothing:
    // Cancel only deletes it. ctx.CHE holds the entry afterwards.
    files::PostResult unpost(std::int64_t id, Removal how, std::int32_t today = 0);

    // Record 18 moved from the entry as it stood to the entry as it is (null:
    // not there); a rebuild adds each entry in record order.
    files::PostResult moveTotals(const data::ChckBook* before, const data::ChckBook* after);

private:
    files::PostResult book(const data::ChckBook* before);
    files::PostResult unbook(const data::ChckBook& entry);
    // The expense filed under this number into ctx.ACC; false when none.
    bool findExpense(std::int32_t checkNo, files::PostResult& failure);

    data::Context& ctx_;
};

// A dead station's unsaved entry: it posted nothing, so it only goes.
bool cancelCheckBookDraft(data::Context& ctx, std::int64_t id);

} // namespace rules
