/*
 * Fills in the starting values of a new record from the company settings in ctx.SET, today's date
 * and the signed-on operator. primeNewRecord picks the overload that belongs to the record's
 * table, and customers and vendors share primeParty. The operator's name comes from a Salesman
 * lookup keyed by the login, which goes through the shared ctx.SAL buffer. The records are changed
 * in memory only; storing them is left to the caller.
 */
#include "data/rules/NewRecords.h"

#include "data/Globals.h"
#include "platform/access/Access.h"
#include "platform/files/Posting.h"
#include "platform/picture/Date.h"

namespace rules {

QString signedOnLogin(data::Context& ctx)
{
    const accesskit::Handle h = data::GLO().AppNumBuffer.APPNUM;
    // Operator number 0 counts as nobody signed on, so no login is looked up.
    if (accesskit::ds_CurrentOperatorNumber(h) == 0)
        return {};
    return accesskit::ds_CurrentLogin(ctx.connection(), h).trimmed();
}

Operator signedOnOperator(data::Context& ctx)
{
    Operator p;
    p.salesNo = signedOnLogin(ctx);
    if (p.salesNo.isEmpty())
        return p;
    files::FileInUse sales(ctx.Access.Salesman);
    // The buffer is cleared before the key is set, and the name is taken only after a good read,
    // so a failed lookup still returns the login, with a blank name.
    data::Salesman::table().clear(ctx.SAL);
    ctx.SAL.SalesNo = p.salesNo.toStdString();
    if (sales.ok() && ctx.Access.Salesman.tryFetch(data::Salesman::SalesmanNo_Key) == files::Level::Benign)
        p.name = ctx.SAL.SALESMAN.qstr();
    return p;
}

namespace {

// The company's currency, and the operator as the party's sales person.
template <class Party> void primeParty(data::Context& ctx, Party& p)
{
    const data::SetUp& set = ctx.SET;
    p.CurrencySymbol = set.CURRENCYSYMBOL.qstr().trimmed();
    p.DisplayCurrencySymbolOther = set.DISPLAYCURRENCYSYMBOLOTHER.qstr().trimmed();
    p.DisplayCurrencyType = set.DISPLAYCURRENCYTYPE.qstr().trimmed();
    p.CurrencyRate = 1.0;
    const Operator who = signedOnOperator(ctx);
    // With nobody signed on, or no name found, the party's own fields stay as they were instead of
    // being blanked.
    if (!who.salesNo.isEmpty()) {
        p.SalesNo = who.salesNo;
        if (!who.name.isEmpty())
            p.Salesman = who.name;
    }
}

} // namespace

void primeNew(data::Context& ctx, data::Customer& c)
{
    primeParty(ctx, c);
    c.Date = ctx.world().today();
    c.DisplayPaymentTerms = "Cash";
    c.DisplayPaymentTerms1 = "Cash";
    c.DefaultPriceLabel = "NONE";
}

void primeNew(data::Context& ctx, data::Vendor& v)
{
    primeParty(ctx, v);
}

void primeNew(data::Context& ctx, data::Stock& s)
{
    const data::SetUp& set = ctx.SET;
    s.Taxable = s.GST = set.AUTOTAXITEM;
    s.DateAdded = ctx.world().today();
    s.DoNotTrackStock = set.DONOTTRACKSTOCK;
    // Any positive company markup only switches the item's flag to 1; the percentage itself is not
    // copied.
    if (set.INVENTORYMARKUP > 0)
        s.InventoryMarkUp = 1;
    if (set.MINAMOUNT > 0)
        s.MinAmount = set.MINAMOUNT;
}

void primeNew(data::Context& ctx, data::Account& a)
{
    primeNewExpense(a, ctx.world().today());
}

void primeNewExpense(data::Account& a, std::int32_t today)
{
    a.Date = today;
    a.Year = picture::year(today);
    a.Month = picture::month(today);
    a.DisplayPaymentTerms = "Cash";
}

void primeNew(data::Context& ctx, data::ChckBook& c)
{
    c.Date = ctx.world().today();
}

void primeNew(data::Context& ctx, data::Finance& f)
{
    f.Date = ctx.world().today();
    // The name is cut to 15 characters, and a blank one leaves Salesman alone; the VenFin overload
    // assigns it even when blank.
    if (const QString name = signedOnOperator(ctx).name.left(15); !name.isEmpty())
        f.Salesman = name;
}

void primeNew(data::Context& ctx, data::VenFin& f)
{
    f.Date = ctx.world().today();
    f.Salesman = signedOnOperator(ctx).name.left(15);
    f.DisplayPaymentTerms = "Cash";
}

void primeNewRecord(data::Context& ctx, const files::TableDesc& table, files::Record& r)
{
    // Tables are told apart by address, and the casts rely on that alone, so `r` must really be a
    // record of `table`.
    if (&table == &data::Customer::table())
        primeNew(ctx, static_cast<data::Customer&>(r));
    else if (&table == &data::Vendor::table())
        primeNew(ctx, static_cast<data::Vendor&>(r));
    else if (&table == &data::Stock::table())
        primeNew(ctx, static_cast<data::Stock&>(r));
    else if (&table == &data::Account::table())
        primeNew(ctx, static_cast<data::Account&>(r));
    else if (&table == &data::ChckBook::table())
        primeNew(ctx, static_cast<data::ChckBook&>(r));
    else if (&table == &data::Finance::table())
        primeNew(ctx, static_cast<data::Finance&>(r));
    else if (&table == &data::VenFin::table())
        primeNew(ctx, static_cast<data::VenFin&>(r));
}

} // namespace rules
