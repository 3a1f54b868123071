/*
 * Holds the decisions of the business-expense list and form that need no window: which number
 * entry a payment method shows, how a new or copied expense starts, when one is overdue and how an
 * unsaved draft is removed. The functions share no changing state; they work on the record or
 * context passed in.
 */
#include "tables/expenses/ExpenseRules.h"

#include "data/DraftCancellers.h"
#include "platform/files/Posting.h"
#include "platform/picture/Date.h"
#include "data/rules/NewRecords.h"

namespace tables::expenses {

const QStringList& expenseMethods()
{
    static const QStringList methods{"Cash",         "Check",       "Credit Card",    "Debit Card",
                                     "Direct Debit", "Money Order", "Standing Order", "Wire Transfer"};
    return methods;
}

// Matches without regard to case or outer blanks. "credit card" shows CREDITCARDNO with the prompt
// "Credit Card #:" and hides CHECKNO and MONEYORDERNO; "Cash" hides all three.
window::ControlStates expenseMethodStates(const QString& method)
{
    enum Shown { None, Check, Card, MoneyOrder };
    struct Row {
        const char* method;
        Shown shown;
        const char* prompt;
    };
    static const Row rows[] = {
        {"Cash", None, nullptr},
        {"Standing Order", None, nullptr},
        {"Check", Check, "Check #:"},
        {"Cheque", Check, "Cheque #:"},
        {"Credit Card", Card, "Credit Card #:"},
        {"Debit Card", Card, "Debit Card #:"},
        {"Direct Debit", Card, "Account #:"},
        {"Money Order", MoneyOrder, "Money Order #:"},
        {"Wire Transfer", MoneyOrder, "Wire Transfer #:"},
    };
    const QString m = method.trimmed();
    for (const Row& r : rows) {
        if (m.compare(QLatin1String(r.method), Qt::CaseInsensitive) != 0)
            continue;
        const std::pair<Shown, const char*> entries[] = {
            {Check, "CHECKNO"}, {Card, "CREDITCARDNO"}, {MoneyOrder, "MONEYORDERNO"}};
        window::ControlStates s;
        for (const auto& [shown, name] : entries) {
            const bool on = shown == r.shown;
            s.push_back({QString::fromLatin1(name), {}, on, {},
                         on ? std::optional<QString>(QString::fromLatin1(r.prompt)) : std::nullopt});
        }
        return s;
    }
    return {};
}

void primeExpense(data::Account& acc, std::int32_t today, const data::Account* copyOf)
{
    if (copyOf) {
        // Keeps the new record's own base part and number, which assigning the whole copy would
        // overwrite with the source's identity.
        const files::Record stored = acc;
        const std::int32_t no = acc.RECORDNO;
        acc = *copyOf;
        static_cast<files::Record&>(acc) = stored;
        acc.RECORDNO = no;
        // The copied payment was made once: its numbers are not this one's.
        acc.CheckNo = 0;
        acc.CreditCardNo = "";
        acc.MoneyOrderNo = "";
    }
    // Runs after the copy, so the values it sets win over copied ones.
    rules::primeNewExpense(acc, today);
}

// The due day itself counts: with DateDue 80000 and no paid date, the expense is overdue on day
// 80000 but not on 79999. A zero due date is never overdue.
bool expenseOverdue(bool redLine, const data::Account& acc, std::int32_t today)
{
    return redLine && acc.DateDue > 0 && today >= acc.DateDue && acc.DatePaid == 0;
}

// A dead station's unsaved expense posted nothing: it only goes.
bool cancelExpenseDraft(data::Context& ctx, std::int64_t id)
{
    files::FileManager& file = ctx.Access.Account;
    // A Benign level becomes an empty, successful result; otherwise the file's failure is
    // reported.
    return data::cancelDraftRecord(ctx, file, id, [&] {
        return file.cancelAutoInc() == files::Level::Benign ? files::PostResult{} : files::failedOn(file);
    });
}

} // namespace tables::expenses
