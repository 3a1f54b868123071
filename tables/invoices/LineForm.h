#pragma once

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "tables/invoices/LineFormRules.h"

namespace runtime {
class Runtime;
}

namespace Upd {

// One line of the invoice open on the context: a stock item, typed or
// created, or a labor line. Writing it books its stock in the same
// transaction, so a refused booking or write changes nothing.
class InvoiceDescription : public window::Form {
    Q_OBJECT
public:
    InvoiceDescription(data::Context& ctx, Config config);

    // Prepares the line; false when the form ends at once (see Form::begin).
    bool open();

protected:
    void priming() override;
    bool validate() override;
    // The booking and the line, in the form's one transaction.
    bool write() override;
    // After the rollback: the line as it was before the booking, and why.
    void refused() override;
    void saved() override;
    void cancelling() override;
    // Every change: the line's rules, then the figures recomputed.
    void changedControl(const QString& name) override;

private:
    void build();
    // The line's figures from the line as it stands, and the window from the line.
    void recompute();
    void stockTyped();
    // The item lookup (role "Invoice"); a serialised choice goes on to its serial numbers.
    // `typed`: the stock number looked for and not found, offered to the lookup's Add.
    runtime::Task chooseItem(QString typed = {});
    runtime::Task chooseSerials();
    // A lookup or chooser that gave nothing: the number goes, and Stock # waits.
    void noItem(const char* focus);
    void quantityAccepted();
    void laborToggled(bool on);
    void levelChosen(int index);
    void fill();
    void readStock();
    void rebuildLevels();
    void showLine();
    void selectEntry(const char* field);
    void selectAfterCall(const char* field);
    bool stockWork() const;
    bool refuse(const QString& text, const char* field);

    data::Context& dctx_;
    data::Description& dec_;
    // The line as it was opened; what a changed line gives back.
    data::Description remembered_;
    // The line before this OK's booking, put back when the write is undone.
    data::Description beforePost_;
    tables::LinePosting how_;
    rules::StockResult booked_;
    bool filled_ = false;
    bool laborFlag_ = false;
    bool quantityWarned_ = false;
    QString lastStockNo_;
    double lastQuantity_ = 0;
    double discounted_ = 0;
    std::vector<tables::PriceLevel> levels_;

    QString money_, money2_, money4_, money5_, money6_;
};

QWidget* openInvoiceDescription(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Upd

namespace tables {
// The invoice line form, by its name "Upd:InvoiceDescription".
void registerLineForm(runtime::Runtime& rt);
} // namespace tables
