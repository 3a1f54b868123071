#include "data/rules/SalesConsolidation.h"

#include "data/dictionary/Books.h"
#include "platform/files/View.h"
#include "data/rules/PaymentKinds.h"

#include <cmath>

namespace rules {

namespace {

enum class Memo { Any, Not, Only };

struct KindRow {
    const char* kind;
    Receipt bucket;
    Memo memo = Memo::Any;
};

// The kinds in the order they are tried; the first that matches decides.
// "On Account" is how the payment forms write it.
const KindRow KindRows[] = {
    {"Check", Receipt::Check},
    {"Cheque", Receipt::Check},
    {"OnAccount", Receipt::OnAccount},
    {"On Account", Receipt::OnAccount},
    {"American Express", Receipt::Amex},
    {"Debit", Receipt::Debit},
    {"Diners", Receipt::Diners},
    {"Discover", Receipt::Discover},
    {"MasterCard", Receipt::MasterCard},
    {"Visa", Receipt::Visa},
    {"Money Order", Receipt::MoneyOrder},
    {"Cash", Receipt::Cash, Memo::Not},
    {"PayPal", Receipt::PayPal},
    {"Credit Card", Receipt::CreditCard},
    {"Wire Transfer", Receipt::WireTransfer},
    {CustomerCreditKind, Receipt::CustomerCredit},
    {"Cash", Receipt::CreditMemo, Memo::Only},
};

} // namespace

ReceiptShare receiptShare(const QString& kind, std::int32_t creditMemoNo, double amountPaid, double amountDue)
{
    const bool memo = creditMemoNo != 0;
    ReceiptShare s;
    if (!memo)
        s.receipts = amountPaid;
    for (const KindRow& row : KindRows) {
        if (!sameKind(kind, QLatin1StringView(row.kind)))
            continue;
        if ((row.memo == Memo::Not && memo) || (row.memo == Memo::Only && !memo))
            continue;
        s.bucket = row.bucket;
        s.value = row.bucket == Receipt::CreditMemo ? std::fabs(amountPaid) : amountPaid;
        return s;
    }
    if (memo) {
        s.bucket = Receipt::CreditMemo;
        s.value = std::fabs(amountDue);
    }
    return s;
}

InvoiceShare invoiceShare(const data::Invoice& inv, bool countyAsSecond)
{
    InvoiceShare s;
    if (inv.VoidInvoice != 0)
        return s;
    s.cost = inv.COST;
    s.price = inv.RETAIL;
    s.subtotal = inv.TOTALDISCOUNT;
    s.total = inv.TotalDue;
    s.profit = inv.TOTALDISCOUNT - inv.COST;
    s.stateTax = inv.Tax;
    s.secondTax = countyAsSecond ? inv.COUNTYTAX : inv.GST;
    s.cityTax = inv.CITYTAX;
    s.labor = inv.LABOR;
    s.shipping = inv.SHIPPING;
    s.cod = inv.COD;
    return s;
}

files::Status monthExpenses(files::Connection& conn, std::int32_t year, std::int32_t month, double& total)
{
    // Through a view: an expense still being entered is no expense yet.
    total = 0;
    files::View v(conn, data::Account::table(), &data::Account::YearMonth_Key.get());
    v.setRange({files::Value(std::int64_t(year)), files::Value(std::int64_t(month))});
    data::Account row;
    for (;;) {
        const files::Status st = v.next(row);
        if (st == files::Status::RecordNotFound)
            return files::Status::Ok;
        if (st != files::Status::Ok)
            return st;
        total += row.AmountPaid;
    }
}

} // namespace rules
