#pragma once

// The customer and the sales person of a document form (an invoice, a
// credit memo): a typed number or name read from the file, and the lookup
// windows called on the form's thread. What is read and where it goes is
// decided here once for every document.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"

#include <QPointer>
#include <QTimer>
#include <QString>

#include <functional>

#include <optional>
#include <string>

namespace tables {

// The customer `by` holds, read by `key` into ctx.CUS (cleared when none is stored).
bool readCustomer(data::Context& ctx, const data::Customer& by, const files::KeyDesc& key);
// The stock item with this number into ctx.STO (cleared when none is stored),
// read again each time so a line follows the other stations. The number is
// taken by value: it may be the buffer's own, which the read clears first.
bool readStockItem(data::Context& ctx, std::string stockNo);
// The sales person with this number into ctx.SAL (cleared when none is stored).
bool readSalesPerson(data::Context& ctx, std::string salesNo);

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

// Calls a window on the form's context (a lookup when `selectString` is
// given: the select request, and GLO:SelectString naming the caller), then
// hands its answer to `then`, unless the form closed meanwhile.
runtime::Task callFromForm(QWidget* form, data::Context& ctx, QString procedure, QString selectString,
                           std::function<void(int response)> then);

// The sales person's number and name into a document.
template <class Doc> void takeSalesPerson(Doc& doc, const data::Salesman& sal)
{
    doc.SalesmanNo = sal.SalesNo.str();
    doc.Salesman = sal.SALESMAN.str();
}
inline void takeSalesPerson(data::PurOrder& doc, const data::Salesman& sal)
{
    doc.SalesmanNo = sal.SalesNo.str();
    doc.SALESMAN = sal.SALESMAN.str();
}

// A typed sales-person number: the one found gives the document its number
// and name. False when none is stored under it.
template <class Doc> bool salesPersonTyped(data::Context& ctx, Doc& doc)
{
    if (!readSalesPerson(ctx, doc.SalesmanNo.str()))
        return false;
    takeSalesPerson(doc, ctx.SAL);
    return true;
}

inline const QString CustomerLookup = QStringLiteral("Brw:GetCustomer");
inline const QString SalesLookup = QStringLiteral("Brw:GetSalesPerson");

// The customer lookup of a document form, for the caller `caller`: a choice
// goes on with `chosen`; a cancel leaves a new document without customer
// name, puts the focus on it and goes on with `cancelled`.
template <class Doc>
void lookUpCustomer(window::Form* form, data::Context& ctx, Doc& doc, bool insert, const QString& caller,
                    std::function<void()> chosen, std::function<void()> cancelled)
{
    data::Customer::table().clear(ctx.CUS);
    callFromForm(form, ctx, CustomerLookup, caller, [=, &ctx, &doc](int response) {
        if (response == platform::RequestCompleted) {
            chosen();
            return;
        }
        if (insert) {
            data::Customer::table().clear(ctx.CUS);
            doc.CUSTOMER.clear();
            form->loadEntries();
        }
        form->focusControl(QStringLiteral("CUSTOMER"));
        cancelled();
    });
}

// The sales-person lookup of a document form: the chosen one's number and
// name go into the document. A cancel on a new document clears the lookup's
// buffer and, when `blankOnCancel`, the typed number (the focus goes back there).
template <class Doc>
void lookUpSalesPerson(window::Form* form, data::Context& ctx, Doc& doc, bool insert, const QString& caller,
                       bool blankOnCancel, std::function<void()> after)
{
    callFromForm(form, ctx, SalesLookup, caller, [=, &ctx, &doc](int response) {
        if (response == platform::RequestCompleted && !ctx.SAL.SalesNo.empty()) {
            takeSalesPerson(doc, ctx.SAL);
        } else if (insert) {
            data::Salesman::table().clear(ctx.SAL);
            if (blankOnCancel) {
                doc.SalesmanNo.clear();
                form->focusControl(QStringLiteral("SalesmanNo"));
            }
        }
        form->loadEntries();
        after();
    });
}

// The sales person of a customer's or vendor's form (`role` names the
// caller to the lookup). A typed number (`typed`): the one stored under it
// gives the party its number and name, else the lookup opens as for the
// button; a blank one does nothing. A lookup cancelled after a typed number
// blanks a new party's number and puts the focus back on it; a number kept
// that way (`refused`, the form's) is not looked up again each time the
// entry is left, so Cancel still closes the form. `after` runs last,
// whichever way it went. The party takes the sales person's stored name,
// or, when chosen by the button and the form gives `buttonName`, that name.
template <class Party>
void partySalesPerson(window::Form* form, data::Context& ctx, Party& party, const QString& role, bool typed,
                      bool insert, QString& refused, std::function<void()> after,
                      QString (*buttonName)(const data::Salesman&) = nullptr)
{
    if (typed) {
        if (party.SalesNo.empty() || party.SalesNo.qstr() == refused) {
            after();
            return;
        }
        if (readSalesPerson(ctx, party.SalesNo.str())) {
            party.SalesNo = ctx.SAL.SalesNo.str();
            party.Salesman = ctx.SAL.SALESMAN.str();
            after();
            return;
        }
    }
    auto answered = [=, &ctx, &party, &refused](int response) {
        if (response == platform::RequestCompleted && !ctx.SAL.SalesNo.empty()) {
            party.SalesNo = ctx.SAL.SalesNo.str();
            if (!typed && buttonName)
                party.Salesman = buttonName(ctx.SAL);
            else
                party.Salesman = ctx.SAL.SALESMAN.str();
            refused.clear();
        } else if (typed) {
            // Taken back once the Tab that left the entry is done (at once, the
            // leaving would store the refused number again).
            if (insert)
                party.SalesNo = "";
            refused = party.SalesNo.qstr();
            QTimer::singleShot(0, form, [form] { form->focusControl(QStringLiteral("SalesNo")); });
        }
        after();
    };
    if (!window::available(SalesLookup)) {
        answered(platform::RequestCancelled);
        return;
    }
    callFromForm(form, ctx, SalesLookup, role, answered);
}

// Until the lookup windows are there, what was typed and found nobody.
QString noCustomerText(const QString& typed);
QString noVendorText(const QString& typed);
QString noSalesPersonText(const QString& typed);

} // namespace tables
