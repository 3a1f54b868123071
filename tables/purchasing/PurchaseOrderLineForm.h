#pragma once

// One line of the purchase order open on the context: the item ordered, its
// amount, discount and taxes. Saving the line puts its item on order (or
// moves what is on order by the change) in the same transaction as the
// line; an item not yet in stock may be added, on order only.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"

namespace tables::purchasing {

inline const QString NoPartNoText = QStringLiteral("You must enter a Part # for the Purchase Order!");
inline const QString NoStockNoText = QStringLiteral("You must enter a Stock # for the Purchase Order!");
inline const QString AddItemQuestion =
    QStringLiteral("This item is not in your Inventory.  Do you wish to add it to the Inventory now?");

// Fills an order line from a stock item: `description` and `cost` say
// whether those are replaced or only filled while blank (0).
void fillOrderLine(data::PurDescription& line, const data::Stock& sto, const data::SetUp& set, bool description,
                   bool cost);

class PurchaseOrderLineForm : public window::Form {
    Q_OBJECT
public:
    PurchaseOrderLineForm(data::Context& ctx, Config config);

    bool open();

protected:
    void priming() override;
    bool validate() override;
    bool write() override;
    void refused() override;
    void saved() override;
    void changedControl(const QString& name) override;

private:
    void build();
    void recompute();
    void stockTyped();
    runtime::Task chooseItem();
    void taken();
    void readStock();

    data::Context& dctx_;
    data::PurDescription& pud_;
    // The line as it was opened or last saved: what is on order for it.
    data::PurDescription remembered_;
    data::PurDescription beforePost_;
    bool chosenByButton_ = false;
    bool addItem_ = false;
    double discounted_ = 0;
};

} // namespace tables::purchasing

namespace Upd {
// "Upd:PurchaseOrderDescription".
QWidget* PurchaseOrderDescription(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
