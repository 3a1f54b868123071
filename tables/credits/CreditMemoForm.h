#pragma once

// The credit memo form: its header and customer, the invoice it takes over
// with the goods coming back, its lines and its totals under the company's
// tax system. A new memo posts its credit when it is saved; Cancel takes
// its returns back out of stock and gives its number back.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "tables/common/DocumentForm.h"
#include "tables/credits/CreditFormRules.h"
#include "tables/common/DocumentFormRules.h"

#include <vector>

namespace tables::credits {

class CreditMemoForm : public DocumentForm<data::Credit> {
    Q_OBJECT
public:
    CreditMemoForm(data::Context& ctx, errors::ErrorManager& errors);

    // The opening steps; false when the form ends at once (a delete, or no record).
    bool open();

protected:
    bool validate() override;
    // The memo's record and its postings, in the form's transaction.
    bool write() override;
    std::function<void()> keptState() override;
    // A memo whose invoice another station deleted meanwhile: it says so.
    void refused() override;
    bool afterSave() override;
    QString returnStockQuestion() const override { return RemoveItemsQuestion; }
    void closingSituation(CloseSituation& s) override;
    void closed(const ClosePlan& plan) override;
    void changedControl(const QString& name) override;
    bool inserting() const override { return state_.insert; }
    void afterEvent() override;
    void applyCustomer() override;

private:
    void build();
    void prime();
    void invoiceAccepted();

    CreditFormState state_;
    // The lines the last take-over wrote: a new take-over replaces them.
    std::vector<files::Int32> takenOver_;
    files::Int32 goneInvoice_ = 0;
};

} // namespace tables::credits

namespace Upd {
// "Upd:CreditMemo".
QWidget* CreditMemo(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
