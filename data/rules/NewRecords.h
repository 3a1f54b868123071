#pragma once

// What a new record starts with, whoever makes it: the form on insert and the
// import for every record it adds. SetUp record 1 is read into ctx.SET first.

#include "data/Context.h"

#include <QString>

namespace rules {

// The operator signed on with an operator number: its login as the sales
// number and the name of that Salesman record (blank when no one is signed
// on, or no such sales person is stored).
struct Operator {
    QString salesNo;
    QString name;
};
Operator signedOnOperator(data::Context& ctx);
// The signed-on operator's login alone, blank when nobody signed on.
QString signedOnLogin(data::Context& ctx);

void primeNew(data::Context& ctx, data::Customer& c);
void primeNew(data::Context& ctx, data::Vendor& v);
void primeNew(data::Context& ctx, data::Stock& s);
void primeNew(data::Context& ctx, data::Account& a);
void primeNewExpense(data::Account& a, std::int32_t today);
void primeNew(data::Context& ctx, data::ChckBook& c);
void primeNew(data::Context& ctx, data::Finance& f);
void primeNew(data::Context& ctx, data::VenFin& f);
// The same for a record of any of those files; a record of another file stays as it is.
void primeNewRecord(data::Context& ctx, const files::TableDesc& table, files::Record& r);

// The exchange rate a document takes from its party: a rate never set (0)
// is the company's own currency, 1.0, so the document's amounts are not wiped out.
inline double partyRate(double rate)
{
    return rate > 0 ? rate : 1.0;
}

} // namespace rules
