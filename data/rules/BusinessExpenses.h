#pragma once

// A business expense (Account record) and its share of running total 17,
// posted in one transaction with the record; the inverse takes the same
// share out. Vendor payments book their expenses through the same share.

#include "data/rules/RunningTotals.h"

namespace rules {

class BusinessExpenses {
public:
    explicit BusinessExpenses(data::Context& ctx);

    // The record in ctx.ACC written (inserted without `before`, else updated
    // from the expense as it was opened) and record 17 moved by the difference.
    files::PostResult save(const data::Account* before);
    // The stored expense with this id deleted and taken out of record 17;
    // ctx.ACC holds it afterwards.
    files::PostResult remove(std::int64_t id);
    // The share of an expense as it stood, out of record 17, inside a posting
    // the caller holds (a draft given back, a delete already made).
    files::PostResult unpost(const data::Account& row);

private:
    data::Context& ctx_;
};


} // namespace rules
