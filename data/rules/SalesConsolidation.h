#pragma once

// What one customer finance record adds to the sales consolidations: its
// receipt by payment kind, its invoice's figures and the month's business
// expenses.

#include "data/dictionary/Documents.h"
#include "platform/files/Connection.h"
#include "platform/files/Types.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

// Where a receipt counts: one bucket per payment kind, customer credit used,
// and credit memos that name none of the kinds.
enum class Receipt {
    None,
    Check,
    OnAccount,
    Amex,
    Debit,
    Diners,
    Discover,
    MasterCard,
    Visa,
    MoneyOrder,
    Cash,
    PayPal,
    CreditCard,
    WireTransfer,
    CustomerCredit,
    CreditMemo,
};

struct ReceiptShare {
    Receipt bucket = Receipt::None;
    double value = 0;    // added to the bucket
    double receipts = 0; // added to the total receipts
};

// The record's kind decides first; only a credit memo's cash record, or one
// of no kind, counts as a credit memo. Kinds keep their sign (a reversal
// lowers its bucket); a credit memo counts positive and never as a receipt.
ReceiptShare receiptShare(const QString& kind, std::int32_t creditMemoNo, double amountPaid, double amountDue);

// The same over a run of records, each kind's text as stored worked out
// once: a run meets the same few kinds at every record.
class ReceiptKinds {
public:
    ReceiptShare share(std::string_view kind, std::int32_t creditMemoNo, double amountPaid, double amountDue);

private:
    struct Seen {
        std::string text;
        bool memo;
        const void* row; // the row that decides, null for none
    };
    std::vector<Seen> seen_;
};

// An invoice's part of the consolidation; a void invoice has none.
struct InvoiceShare {
    double cost = 0, price = 0, subtotal = 0, total = 0, profit = 0;
    double stateTax = 0, secondTax = 0, cityTax = 0;
    double labor = 0, shipping = 0, cod = 0;
};
// countyAsSecond: the United States' county tax shows in the second tax's row.
InvoiceShare invoiceShare(const data::Invoice& inv, bool countyAsSecond);

// The business expenses of one month (the Account records of its year and month).
files::Status monthExpenses(files::Connection& conn, std::int32_t year, std::int32_t month, double& total);

} // namespace rules
