/*
 * Reads a customer, sales person or stock item by key into the context's buffers, and calls lookup
 * windows for a form. Each reader sets the key field, tries the fetch and clears the buffer on a
 * miss, so that a failed read leaves no other record's fields behind.
 */
#include "tables/common/DocumentParty.h"

#include "data/Globals.h"
#include "data/rules/RunningTotals.h"

namespace tables {

bool readCustomer(data::Context& ctx, const data::Customer& by, const files::KeyDesc& key)
{
    files::FileInUse use(ctx.Access.Customer);
    // The whole record is copied because the key decides which field is searched, the number or
    // the name.
    ctx.CUS = by;
    if (use.ok() && ctx.Access.Customer.tryFetch(key) == files::Level::Benign)
        return true;
    data::Customer::table().clear(ctx.CUS);
    return false;
}

bool readSalesPerson(data::Context& ctx, std::string salesNo)
{
    files::FileInUse use(ctx.Access.Salesman);
    data::Salesman::table().clear(ctx.SAL);
    ctx.SAL.SalesNo = salesNo;
    if (use.ok() && ctx.Access.Salesman.tryFetch(data::Salesman::SalesmanNo_Key) == files::Level::Benign)
        return true;
    data::Salesman::table().clear(ctx.SAL);
    // Unlike the other readers, a miss keeps the number asked for, so a filled SalesNo alone does
    // not prove a match.
    ctx.SAL.SalesNo = salesNo;
    return false;
}

bool readStockItem(data::Context& ctx, std::string stockNo)
{
    files::FileManager& stock = ctx.Access.Stock;
    stock.table().clear(ctx.STO);
    if (stockNo.empty())
        return false;
    files::FileInUse use(stock);
    ctx.STO.StockNo = stockNo;
    if (use.ok() && stock.tryFetch(data::Stock::StockNo_Key) == files::Level::Benign)
        return true;
    stock.table().clear(ctx.STO);
    return false;
}

QString noCustomerText(const QString& typed)
{
    return QStringLiteral("No Customer was found for \"%1\".").arg(typed);
}

QString noVendorText(const QString& typed)
{
    return QStringLiteral("No Vendor was found for \"%1\".").arg(typed);
}

QString noSalesPersonText(const QString& typed)
{
    return QStringLiteral("No Sales Representative was found for \"%1\".").arg(typed);
}

// The strings are taken by value so the coroutine owns them while it waits; ctx is a reference and
// must outlive the wait.
runtime::Task callFromForm(QWidget* form, data::Context& ctx, QString procedure, QString selectString,
                           std::function<void(int response)> then)
{
    if (!selectString.isEmpty()) {
        data::GLO().SelectString = selectString.toStdString();
        ctx.GlobalRequest = platform::SelectRecord;
    }
    // Turns null if the form is deleted during the call, so `then` may use the form freely.
    QPointer<QWidget> alive(form);
    const int response = co_await runtime::call(procedure, ctx);
    if (alive)
        then(response);
}

} // namespace tables
