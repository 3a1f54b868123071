#pragma once

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"


namespace Upd {

// One line of the credit memo open on the context: the goods or the labor
// credited back, with its restocking fee. Saying Yes to the return puts the
// goods back into stock in the same transaction as the line, and a changed
// line moves only the difference.
class CreditMemoDescription : public window::Form {
    Q_OBJECT
public:
    CreditMemoDescription(data::Context& ctx, Config config);

    // Prepares the line; false when the form ends at once (see Form::begin).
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
    void fill();
    void readStock();
    void selectEntry(const char* field);

    data::Context& dctx_;
    data::Crscription& crs_;
    // The line as it was opened (or last saved): what is already back in stock.
    data::Crscription remembered_;
    data::Crscription beforePost_;
    // The operator's answer to the return question at this OK.
    bool returning_ = false;
    // Set once OK had the focus: a typed stock number no longer fills the line.
    bool okReached_ = false;
    QString lastStockNo_;
    double discounted_ = 0;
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
