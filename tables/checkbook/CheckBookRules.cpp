/*
 * Holds what the cheque-book windows decide without showing anything: which controls an entry's
 * kind opens, which cheques may be printed, which entries are locked, and how tagged entries
 * become reconciled. The kind settings change the record as well as describing the controls, so
 * callers use them both to redraw and to prepare a save. Reconciling reads the tags, writes
 * through the shared CHE buffer in one posting, and reports the dates it touched.
 */
#include "tables/checkbook/CheckBookRules.h"

#include "data/tagging/Tagging.h"
#include "platform/files/Posting.h"
#include "data/rules/CheckBookEntries.h"
#include "data/rules/PaymentKinds.h"

namespace tables::checkbook {

namespace {

// Without a caption the optional stays empty, so the state carries no prompt text.
window::ControlState state(const char* name, bool enabled, const char* caption = nullptr)
{
    return {QString::fromLatin1(name), enabled, {}, {},
            caption ? std::optional<QString>(QString::fromLatin1(caption)) : std::nullopt};
}

} // namespace

// Writes into the record even when the caller drops the returned states. Running it again on the
// same kind changes nothing more.
window::ControlStates kindSettings(data::ChckBook& e)
{
    const QString kind = e.DisplayItem.qstr().trimmed();
    const rules::KindFlags flags = rules::kindFlags(kind);
    e.Deposit = flags.deposit ? 1 : 0;
    e.InitialBalance = flags.initialBalance ? 1 : 0;
    const auto is = [&kind](const char* k) { return rules::sameKind(kind, QString::fromLatin1(k)); };
    const QString paidTo = e.PaidTo.qstr().trimmed();
    const QString comments = e.Description.qstr().trimmed();

    // A non-null prompt also serves as the test for these three kinds, so they are settled before
    // the deposit and balance flags are looked at.
    const char* numberPrompt = is("Check") ? "Check #:" : is("Debit Card") ? "Debit #:" : is("Service Charge") ? "SC #:" : nullptr;
    if (numberPrompt) {
        // Removes only texts another kind filled in: choosing Deposit and then Check turns
        // "Deposit" back into blank, while a typed payee stays.
        if (paidTo == QLatin1String("Initial Balance") || paidTo == QLatin1String("Deposit"))
            e.PaidTo = "";
        if (comments == QLatin1String("Initial Balance"))
            e.Description = "";
        return {state("CHECKNO", true, numberPrompt), state("AMOUNT", true, "Amount:"), state("PAIDTO", true),
                state("DESCRIPTION", true), state("ADDTOPO", true)};
    }
    if (flags.deposit) {
        // Fills a blank only, so a payee already typed survives.
        if (paidTo.isEmpty())
            e.PaidTo = "Deposit";
        return {state("CHECKNO", false), state("AMOUNT", true, "Deposit:"), state("PAIDTO", true),
                state("DESCRIPTION", true), state("ADDTOPO", false)};
    }
    if (flags.initialBalance) {
        e.PaidTo = "Initial Balance";
        e.Description = "Initial Balance";
        return {state("CHECKNO", false), state("AMOUNT", true, "Balance:"), state("PAIDTO", true),
                state("DESCRIPTION", true), state("ADDTOPO", false)};
    }
    // Card, bank and online payments: what may be typed follows the reconcile lock.
    const bool open = e.Reconciled.empty();
    return {state("CHECKNO", open, "Check #:"), state("AMOUNT", open, "Amount:"), state("PAIDTO", open),
            state("DESCRIPTION", open), state("ADDTOPO", open)};
}

bool printableCheque(const data::ChckBook& e)
{
    return e.CheckNo != 0 && e.VoidCheck == 0 && e.Deposit == 0 && e.InitialBalance == 0 && !viewOnlyEntry(e);
}

// Repeats in filter form the six conditions of printableCheque() and viewOnlyEntry(); change them
// together, or a list will offer other cheques than the Print button accepts.
QString printableFilter()
{
    return QStringLiteral("CHE:CheckNo<>0 AND CHE:VoidCheck=0 AND CHE:Deposit=0 AND CHE:InitialBalance=0 AND "
                          "CHE:Printed<>'P' AND CHE:Reconciled<>'R'");
}

bool viewOnlyEntry(const data::ChckBook& e)
{
    return e.Printed.qstr().trimmed() == QLatin1String("P") || e.Reconciled.qstr().trimmed() == QLatin1String("R");
}

// A first of 0 means no date yet. Adding 80500, 80490 and 80510 in turn gives first 80490 and last
// 80510.
void DateSpan::add(std::int32_t date)
{
    if (first == 0 || date < first)
        first = date;
    if (date > last)
        last = date;
}

bool reconcileTagged(data::Context& ctx, std::int32_t today, DateSpan* marked)
{
    // Collected apart from *marked, so a failed posting leaves the caller's span untouched.
    DateSpan dates;
    std::vector<files::Int32> tagged;
    for (files::Int32 n = data::FSTTAG_(ctx, data::ChequeTags); n != 0; n = data::NXTTAG_(ctx, data::ChequeTags))
        tagged.push_back(n);
    files::FileManager& file = ctx.Access.ChckBook;
    files::Posting p(ctx.connection());
    p.writes(file);
    if (p.begin()) {
        for (files::Int32 n : tagged) {
            ctx.CHE = data::ChckBook{};
            ctx.CHE.RECORDNO = n;
            if (file.tryFetch(data::ChckBook::RecordNo_Key) != files::Level::Benign) {
                if (file.status() == files::Status::RecordNotFound)
                    continue;
                p.fail(file);
                break;
            }
            ctx.CHE.Reconciled = "R";
            ctx.CHE.RecDate = today;
            if (file.tryUpdate() != files::Level::Benign) {
                p.fail(file);
                break;
            }
            dates.add(ctx.CHE.Date);
        }
    }
    p.end();
    // Returning here keeps the tags, so the same selection can be tried again.
    if (!p.ok())
        return false;
    if (marked && dates.last != 0) {
        marked->add(dates.first);
        marked->add(dates.last);
    }
    data::NEWTAG_(ctx, data::ChequeTags);
    return true;
}

} // namespace tables::checkbook
