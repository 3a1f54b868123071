#pragma once

// The stock item form: one item's description, vendor, amounts, cost and
// prices, with the figures it derives itself (the marked-up first price, the
// average cost, the label price), the receipt rows of items added by hand
// and the count of stock items it keeps.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"

#include <array>
#include <vector>

namespace tables {

class InventoryForm : public window::Form {
    Q_OBJECT
public:
    // `typedStockNo`: the number a new item starts with (none: blank).
    InventoryForm(data::Context& ctx, errors::ErrorManager& errors, QString typedStockNo = {});

    // The opening steps; false when the form ends at once (a delete, or no record).
    bool open();

protected:
    void priming() override;
    void changedControl(const QString& name) override;
    bool validate() override;
    bool write() override;
    bool deleteStored() override;
    void cancelling() override;
    void releasing() override;

private:
    void insertDefaults();
    void follow();
    void addItemsAccepted();
    void categoryChosen();
    void pricesAccepted();
    void showLocals();
    double local(const char* name) const;
    void choosePicture();
    runtime::Task vendorLookup();
    runtime::Task callList(const QString& procedure);

    data::Context& ctx_;
    bool insert_ = false;
    // The list's item a copy starts from.
    std::optional<data::Stock> copyOf_;
    QString typedStockNo_;
    double addItems_ = 0, oldCost_ = 0, newCost_ = 0;
    std::array<double, 6> prices_{};
    // The receipt rows Add Items wrote while the form is open; Cancel takes them back.
    std::vector<std::int32_t> receipts_;
};

} // namespace tables

namespace Upd {
QWidget* Inventory(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
