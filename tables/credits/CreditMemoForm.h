#pragma once

// The credit memo form: its header and customer, the invoice it takes over
// with the goods coming back, its lines and its totals under the company's
// tax system. A new memo posts its credit when it is saved; Cancel takes
// its returns back out of stock and gives its number back.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "tables/credits/CreditFormRules.h"
#include "tables/invoices/InvoiceFormRules.h"

#include <vector>

namespace tables::credits {

class CreditMemoForm : public window::Form {
    Q_OBJECT
public:
    CreditMemoForm(data::Context& ctx, errors::ErrorManager& errors);

    // The opening steps; false when the form ends at once (a delete, or no record).
    bool open();
    SaveMode saveMode() const { return mode_; }

protected:
    bool validate() override;
    // The memo's record and its postings, in the form's transaction.
    bool write() override;
    std::function<void()> keptState() override;
    bool afterSave() override;
    // A new memo cancelled: its returned lines leave stock and go before its number does.
    void releasing() override;
    void priming() override;
    // The memo with its lines and all it posted, after the inventory question.
    bool deleteStored() override;
    void closeEvent(QCloseEvent* e) override;
    void changedControl(const QString& name) override;

private:
    void build();
    void prime();
    void afterEvent();
    void setSaveMode(SaveMode m);
    void refreshWindow();

    void customerAccepted(bool byNumber);
    void fillIn();
    void applyCustomer();
    void salesAccepted();
    void salesLookup(bool typed);
    void invoiceAccepted();
    void callWindow(QString name);

    data::Context& ctx_;
    CreditFormState state_;
    // The lines the last take-over wrote: a new take-over replaces them.
    std::vector<files::Int32> takenOver_;
    bool copying_ = false;
    files::Int32 copyFrom_ = 0;
    data::Credit copySource_;
    bool saved_ = false;
    bool closed_ = false;
    bool customerFound_ = false;
    bool saveReached_ = false;
    bool accepting_ = false;
    SaveMode mode_ = SaveMode::Save;
    QString datePicture_;
};

} // namespace tables::credits

namespace Upd {
// "Upd:CreditMemo".
QWidget* CreditMemo(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
