#pragma once

// The vendor form: name, account, contact, address, taxes, currency,
// discount and shipping terms of one vendor, with the point of contact and
// postal bar-code value it derives and the vendor count it keeps.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "tables/vendors/VendorRules.h"

namespace tables {

class VendorForm : public window::Form {
    Q_OBJECT
public:
    VendorForm(data::Context& ctx, errors::ErrorManager& errors);

    // The opening steps; false when the form ends at once (a delete, or no record).
    bool open();

protected:
    void changedControl(const QString& name) override;
    bool validate() override;
    bool write() override;
    bool deleteStored() override;

private:
    void prime();
    void follow();
    void showInventory();
    // The sales person typed (true) or chosen with the button.
    void salesPerson(bool typed);

    data::Context& ctx_;
    vendors::FormState state_;
    bool insert_ = false;
    QString refusedSalesNo_; // the sales number last refused in the lookup
};

} // namespace tables

namespace Upd {
QWidget* Vendor(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
