#pragma once

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "tables/common/DocumentLineForm.h"

namespace Upd {

// One line of the credit memo open on the context: the goods or the labor
// credited back, with its restocking fee. Saying Yes to the return puts the
// goods back into stock in the same transaction as the line, and a changed
// line moves only the difference.
class CreditMemoDescription : public tables::DocumentLineForm<data::Crscription, data::Credit> {
    Q_OBJECT
public:
    CreditMemoDescription(data::Context& ctx, Config config);

protected:
    void buildLine() override;
    void primeLine() override;
    double computeLine() override;
    void itemChosen() override;
    bool validate() override;
    files::PostResult post() override;
    void changedControl(const QString& name) override;

private:
    void stockTyped();
    void fill();

    // The operator's answer to the return question at this OK.
    bool returning_ = false;
    // Set once OK had the focus: a typed stock number no longer fills the line.
    bool okReached_ = false;
};

QWidget* openCreditMemoDescription(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Upd

namespace tables::credits {

inline const QString ReturnQuestion = QStringLiteral("Do you wish to return Item(s) to Inventory?");
inline const QString AuctionReturnQuestion =
    QStringLiteral("This is an Auction Item. Do you wish to return it to Inventory?");
inline const QString NoStockText = QStringLiteral("You must enter an Stock # and Quantity for the Credit Memo!");

// Fills a credit line from a stock item; the description only when the line has none.
void fillCreditLine(data::Crscription& crs, const data::Stock& sto, const data::SetUp& set);

} // namespace tables::credits
