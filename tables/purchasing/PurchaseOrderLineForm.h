#pragma once

// One line of the purchase order open on the context: the item ordered, its
// amount, discount and taxes. Saving the line puts its item on order (or
// moves what is on order by the change) in the same transaction as the
// line; an item not yet in stock may be added, on order only.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "tables/common/DocumentLineForm.h"

namespace tables::purchasing {

inline const QString NoPartNoText = QStringLiteral("You must enter a Part # for the Purchase Order!");
inline const QString NoStockNoText = QStringLiteral("You must enter a Stock # for the Purchase Order!");
inline const QString AddItemQuestion =
    QStringLiteral("This item is not in your Inventory.  Do you wish to add it to the Inventory now?");

// Fills an order line from a stock item: `description` and `cost` say
// whether those are replaced or only filled while blank (0).
void fillOrderLine(data::PurDescription& line, const data::Stock& sto, const data::SetUp& set, bool description,
                   bool cost);

class PurchaseOrderLineForm : public DocumentLineForm<data::PurDescription, data::PurOrder> {
    Q_OBJECT
public:
    PurchaseOrderLineForm(data::Context& ctx, Config config);

protected:
    void buildLine() override;
    void primeLine() override;
    double computeLine() override;
    void itemChosen() override;
    void itemButton() override;
    bool validate() override;
    files::PostResult post() override;
    void changedControl(const QString& name) override;

private:
    void stockTyped();
    void taken();

    bool chosenByButton_ = false;
    bool addItem_ = false;
};

} // namespace tables::purchasing

namespace Upd {
// "Upd:PurchaseOrderDescription".
QWidget* PurchaseOrderDescription(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
