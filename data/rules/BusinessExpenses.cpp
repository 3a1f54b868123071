/*
 * Writes or deletes an expense row and carries its share into the running totals within one
 * posting. The row always goes first and the totals follow only when that worked, so a failed
 * write moves no total. The posting unpost opens is silent and leaves the reporting to the one its
 * caller holds.
 */
#include "data/rules/BusinessExpenses.h"

namespace rules {

BusinessExpenses::BusinessExpenses(data::Context& ctx) : ctx_(ctx) {}

files::PostResult BusinessExpenses::save(const data::Account* before)
{
    files::FileManager& file = ctx_.Access.Account;
    files::Posting p(ctx_.connection());
    p.writes(file).writes(ctx_.Access.TotalInv);
    if (!p.begin())
        return p.end();
    if ((before ? file.tryUpdate() : file.tryInsert()) != files::Level::Benign)
        p.fail(file);
    else if (before)
        p.check(RunningTotals(ctx_).move(expenseEntry(*before), expenseEntry(ctx_.ACC)));
    else
        p.check(RunningTotals(ctx_).add(expenseEntry(ctx_.ACC)));
    return p.end();
}

files::PostResult BusinessExpenses::remove(std::int64_t id)
{
    files::FileManager& file = ctx_.Access.Account;
    files::Posting p(ctx_.connection());
    p.writes(file).writes(ctx_.Access.TotalInv);
    if (!p.begin())
        return p.end();
    // Rereading the row first makes ctx.ACC the stored record, so the share taken out is the
    // stored one.
    if (file.tryReget(id) != files::Level::Benign || file.tryDeleteRecord() != files::Level::Benign)
        p.fail(file);
    else
        p.check(unpost(ctx_.ACC));
    return p.end();
}

files::PostResult BusinessExpenses::unpost(const data::Account& row)
{
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    p.writes(ctx_.Access.TotalInv);
    if (p.begin())
        p.check(RunningTotals(ctx_).takeOut(expenseEntry(row)));
    return p.end();
}


} // namespace rules
