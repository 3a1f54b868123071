#pragma once

// The purchase-order form: its header with the vendor (and, for a drop
// shipment, the customer), its lines, its totals under the company's tax
// system and the windows its buttons call on its thread. OK posts the order
// with its charge, running totals and vendor; Cancel of a new order gives
// back everything its lines and payments did.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "data/rules/OrderInvoice.h"
#include "data/rules/PurchaseOrders.h"
#include "tables/common/DocumentForm.h"

#include <optional>
#include <string>
#include <vector>

namespace tables::purchasing {

class PurchaseOrderForm : public DocumentForm<data::PurOrder> {
    Q_OBJECT
public:
    PurchaseOrderForm(data::Context& ctx, errors::ErrorManager& errors);

    // The opening steps; false when the form ends at once (a delete, or no record).
    bool open();
    // GLO:TestData as the form holds it: 0 none, 1 and 2 the charge written, 3 an invoice made.
    int financeState() const { return financeState_; }

protected:
    bool validate() override;
    bool write() override;
    std::function<void()> keptState() override;
    void reread() override;
    bool afterSave() override;
    void copied() override;
    void cancelOptions(rules::Unpost& how) override;
    // An order with payments is not deleted.
    bool mayDelete() override;
    QString returnStockQuestion() const override;
    void closingSituation(CloseSituation& s) override;
    void closed(const ClosePlan& plan) override;
    void changedControl(const QString& name) override;
    bool inserting() const override { return edit_.insert; }
    void afterEvent() override;
    void applyCustomer() override;

private:
    void build();
    void prime();
    void vendorAccepted(bool byNumber);
    void vendorChoice();
    void applyVendor();
    void customerChoice();
    void payment();

    rules::OrderEdit edit_;
    bool vendorFound_ = false;
    int financeState_ = 0;
    // The customer's invoice the next save makes of a new drop-shipment order.
    std::optional<rules::OrderInvoice> invoice_;
    // The invoice made by the save (its number), for the documents at close.
    files::Int32 invoiceMade_ = 0;
    std::vector<std::string> invoiceMissing_;
};

} // namespace tables::purchasing

namespace Upd {
// "Upd:PurchaseOrder".
QWidget* PurchaseOrder(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
