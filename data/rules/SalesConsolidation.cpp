/*
 * Turns payment records and invoices into the amounts they add to a sales consolidation, and sums
 * a month's expenses. A payment's kind is matched against a fixed table by rowOf, and shareOf
 * turns the row found into a bucket and its amounts. One record goes through both steps at once,
 * while ReceiptKinds remembers the rows already found, so that a run of records skips the matching
 * and goes straight to shareOf.
 */
#include "data/rules/SalesConsolidation.h"

#include "data/dictionary/Books.h"
#include "platform/files/View.h"
#include "data/rules/PaymentKinds.h"

#include <cmath>

namespace rules {

namespace {

// Whether a row asks for a credit memo number on the record: Any does not care, Not needs it
// absent, Only needs it present.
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

// The row that decides a kind, null for none.
const KindRow* rowOf(QStringView kind, bool memo)
{
    for (const KindRow& row : KindRows) {
        if (!sameKind(kind, QLatin1StringView(row.kind)))
            continue;
        // "Cash" is in the table twice. With a memo number the first one is passed over here and
        // the search runs on to the last row, CreditMemo.
        if ((row.memo == Memo::Not && memo) || (row.memo == Memo::Only && !memo))
            continue;
        return &row;
    }
    return nullptr;
}

ReceiptShare shareOf(const KindRow* row, bool memo, double amountPaid, double amountDue)
{
    ReceiptShare s;
    if (!memo)
        s.receipts = amountPaid;
    if (row) {
        s.bucket = row->bucket;
        // A cash memo of -25 adds 25 to CreditMemo, while a Visa payment of -25 takes 25 off Visa.
        s.value = row->bucket == Receipt::CreditMemo ? std::fabs(amountPaid) : amountPaid;
    } else if (memo) {
        // With no row the memo counts by its amount due, not its amount paid. A record with
        // neither row nor memo keeps bucket None, yet its amountPaid is still in receipts.
        s.bucket = Receipt::CreditMemo;
        s.value = std::fabs(amountDue);
    }
    return s;
}

} // namespace

ReceiptShare receiptShare(const QString& kind, std::int32_t creditMemoNo, double amountPaid, double amountDue)
{
    const bool memo = creditMemoNo != 0;
    return shareOf(rowOf(kind, memo), memo, amountPaid, amountDue);
}

ReceiptShare ReceiptKinds::share(std::string_view kind, std::int32_t creditMemoNo, double amountPaid,
                                 double amountDue)
{
    const bool memo = creditMemoNo != 0;
    // The same text can lead to another row with a memo, so both are compared. The pointers kept
    // stay valid because KindRows is static.
    for (const Seen& s : seen_)
        if (s.memo == memo && s.text == kind)
            return shareOf(static_cast<const KindRow*>(s.row), memo, amountPaid, amountDue);
    const KindRow* row = rowOf(QString::fromUtf8(kind.data(), qsizetype(kind.size())), memo);
    // A run of many kinds keeps the first few: a free text seldom repeats.
    if (seen_.size() < 32)
        seen_.push_back({std::string(kind), memo, row});
    return shareOf(row, memo, amountPaid, amountDue);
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
    // One of the two taxes is reported and the other left out, never their sum.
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
        // The end of the range is the normal way out. On any other status, total holds the sum of
        // the rows read so far.
        if (st == files::Status::RecordNotFound)
            return files::Status::Ok;
        if (st != files::Status::Ok)
            return st;
        total += row.AmountPaid;
    }
}

} // namespace rules
