#pragma once

// The customer form: names, addresses, taxes, currency, terms, stored payment
// details and shipping preferences of one customer, with the fields it
// derives itself (number, display name, credit left, sales person's name,
// postal bar-code value) and the customer count it keeps.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "tables/customers/CustomerRules.h"

namespace tables {

class CustomerForm : public window::Form {
    Q_OBJECT
public:
    CustomerForm(data::Context& ctx, errors::ErrorManager& errors);

    // The opening steps; false when the form ends at once (a delete, or no record).
    bool open();

protected:
    void changedControl(const QString& name) override;
    bool validate() override;
    bool write() override;
    bool deleteStored() override;
    void saved() override;

private:
    void prime();
    // The derived fields and the controls' states after an event.
    void follow();
    void maskCardData();
    void copyOrClearShipping();
    void showCopyButton(bool clears, bool afterSave = false);
    // The sales person typed (true) or chosen with the button.
    void salesPerson(bool typed);

    data::Context& ctx_;
    customers::FormState state_;
    QString refusedSalesNo_; // the sales number last refused in the lookup
};

} // namespace tables

namespace Upd {
QWidget* Customer(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
