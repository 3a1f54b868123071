#pragma once

// The payment form of a purchase order's or a vendor's payment list: one
// payment to the vendor, saved in one transaction with what it posts (the
// order's amount paid and owed, the vendor's balance, the business expense
// and running total 17). A list's delete goes through it too: the question,
// then the row and its postings taken back in one transaction.

#include "data/Context.h"
#include "platform/window/Form.h"
#include "tables/purchasing/VendorPaymentRules.h"

namespace tables {

class VendorPaymentForm : public window::Form {
    Q_OBJECT
public:
    // `financeState` is the order form's hand-over (1: a new order, whose charge becomes the first payment).
    VendorPaymentForm(data::Context& ctx, errors::ErrorManager& errors, purchasing::VendorPaymentOf of,
                      int financeState = 0);
    ~VendorPaymentForm() override;

    // The opening steps; false when the form ends at once.
    bool open();

protected:
    void priming() override;
    void changedControl(const QString& name) override;
    bool validate() override;
    bool write() override;
    void refused() override;

private:
    // The amount rule and the details the kind shows, after every event.
    void applyRules();
    // The order the payment names, as stored (the thread's order when the order's own is not stored yet).
    std::optional<data::PurOrder> namedOrder() const;

    data::Context& ctx_;
    purchasing::VendorPaymentOf of_;
    int financeState_;
    data::VenFin atOpen_;
};

} // namespace tables

namespace Upd {
// Works on the order in the thread's PurOrder buffer and its vendor in the
// Vendor buffer; the finance state comes as "financeState".
QWidget* PurchaseOrderFinanceHistory(platform::ThreadContext& ctx, const platform::Parameters& p);
// Works on the vendor in the thread's Vendor buffer.
QWidget* VendorFinanceHistory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
