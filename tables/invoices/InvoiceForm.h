#pragma once

// The invoice and quote form: its header, its line list, its totals under
// the company's tax system and the windows its buttons call on its thread.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "data/rules/InvoiceSave.h"
#include "tables/common/DocumentForm.h"
#include "tables/invoices/InvoiceFormRules.h"


namespace tables {

class InvoiceForm : public DocumentForm<data::Invoice> {
    Q_OBJECT
public:
    InvoiceForm(data::Context& ctx, errors::ErrorManager& errors);

    // The opening steps; false when the form ends at once (a delete, or no record).
    bool open();

    // Reads the lines again and recomputes the window, as after a called window.
    void refreshWindow() override;

protected:
    bool validate() override;
    // The invoice's record and its postings, in the form's transaction.
    bool write() override;
    void refused() override;
    std::function<void()> keptState() override;
    void reread() override;
    bool afterSave() override;
    // A copy starts from the invoice the list left in the buffer.
    void copied() override;
    QString returnStockQuestion() const override;
    void closingSituation(CloseSituation& s) override;
    // The close's hand-over: documents, tags and the globals reset.
    void closed(const ClosePlan& plan) override;
    void changedControl(const QString& name) override;
    bool inserting() const override { return insert_; }
    void afterEvent() override;
    void applyCustomer() override;

private:
    void build();
    void prime();
    void applyStates();
    void showTotals(double discountAmount);
    void loadWindow();
    void lockAll();
    void keepInvoiceAnInvoice();
    void showDiscountPicture();

    void payment();

    rules::InvoiceEdit edit_;
    // The postings' result: a failure is reported once the form rolled the
    // save back, the credit-limit warning follows a committed save.
    rules::InvoiceSaveResult posted_;
    // A copy of the invoice the list highlighted: its fields and the number whose lines come along.
    bool discountKept_ = false;
    bool creditOffered_ = false;
    bool insert_ = false;
    bool locked_ = false;
    int testData_ = 0;

};

} // namespace tables

namespace Upd {
// "Upd:Invoice".
QWidget* Invoice(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
