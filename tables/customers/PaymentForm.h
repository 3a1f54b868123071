#pragma once

// The payment form of a customer's finance history: one payment (optionally
// against an invoice) or the customer's opening balance, saved in one
// transaction with what it posts to the invoice and the customer's balance.
// Deleting a history row goes through it too: the question, then the row and
// its postings in one transaction.

#include "data/Context.h"
#include "platform/window/Form.h"
#include "data/rules/CustomerBalance.h"

class QLineEdit;

namespace tables {

// Whose payments the form takes: a customer's, from its finance history, or
// the invoice's in the caller's Invoice buffer, from its payment list.
enum class PaymentOf { Customer, Invoice };

class PaymentForm : public window::Form {
    Q_OBJECT
public:
    // `financeState` is the invoice form's hand-over (1: its new charge becomes the first payment).
    PaymentForm(data::Context& ctx, errors::ErrorManager& errors, PaymentOf of = PaymentOf::Customer,
                int financeState = 0);

    // The opening steps; false when the form ends at once (no record).
    bool open();
    // The amount the form would save, as the entry holds it.
    double amount() const { return amount_; }

protected:
    void priming() override;
    void changedControl(const QString& name) override;
    bool validate() override;
    bool write() override;
    void refused() override;

private:
    // The operator's pick between the customer's two stored cards (none: -1).
    int askCard() const;
    // The rules of every event: the amount proposed and copied, the details, the kind's refusal.
    bool applyRules();
    void showAmount();
    void maskCardData();
    bool findInvoice(std::int32_t no);

    // The amount an invoice payment starts with.
    double invoiceProposal() const;
    bool invoiceRefuses();

    data::Context& ctx_;
    PaymentOf of_;
    int financeState_;
    double amount_ = 0;
    data::Finance atOpen_;
    rules::BalanceResult posted_;
    QString money_;
    QLineEdit* amountEntry_ = nullptr;
};

} // namespace tables

namespace Upd {
QWidget* CustomerFinanceHistory(platform::ThreadContext& ctx, const platform::Parameters& p);
// Works on the invoice in the thread's Invoice buffer; the finance state comes as "financeState".
QWidget* InvoiceFinanceHistory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
