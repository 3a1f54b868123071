#pragma once

// The customer and the sales person of a document form (an invoice, a
// credit memo): a typed number or name read from the file, and the signed-on
// operator as the new document's sales person. The forms call their lookup
// windows themselves; what is read and where it goes is decided here once.

#include "data/Context.h"

#include <QString>

#include <optional>
#include <string>

namespace tables {

// The customer `by` holds, read by `key` into ctx.CUS (cleared when none is stored).
bool readCustomer(data::Context& ctx, const data::Customer& by, const files::KeyDesc& key);
// The sales person with this number into ctx.SAL (cleared when none is stored).
bool readSalesPerson(data::Context& ctx, const std::string& salesNo);

// What a customer entry looks up: by number when only the number is typed,
// by name when only the name; none otherwise.
struct CustomerTyped {
    data::Customer by;
    const files::KeyDesc* key = nullptr;
    QString typed;
};
template <class Doc> std::optional<CustomerTyped> customerTyped(const Doc& doc, bool byNumber)
{
    CustomerTyped t;
    if (byNumber && !doc.CustomerNo.empty() && doc.CUSTOMER.empty()) {
        t.by.CustomerNo = doc.CustomerNo.str();
        t.key = &data::Customer::CustomerNo_Key.get();
        t.typed = doc.CustomerNo.qstr();
        return t;
    }
    if (!byNumber && !doc.CUSTOMER.empty() && doc.CustomerNo.empty()) {
        t.by.Customer_ = doc.CUSTOMER.str();
        t.key = &data::Customer::Customer_Key.get();
        t.typed = doc.CUSTOMER.qstr();
        return t;
    }
    return std::nullopt;
}

// Until the lookup windows are there, what was typed and found nobody.
QString noCustomerText(const QString& typed);
QString noSalesPersonText(const QString& typed);

// The signed-on operator's login (blank when nobody is signed on, or the
// operator is unrestricted), and its sales person's name when there is one.
struct OperatorSales {
    std::string login;
    std::optional<std::string> name;
};
OperatorSales operatorSales(data::Context& ctx);

// A new document's sales person: the signed-on operator.
template <class Doc> void primeSalesPerson(data::Context& ctx, Doc& doc)
{
    const OperatorSales who = operatorSales(ctx);
    if (who.login.empty())
        return;
    doc.SalesmanNo = who.login;
    if (who.name)
        doc.Salesman = *who.name;
}

} // namespace tables
