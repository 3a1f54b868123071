#pragma once

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "tables/common/DocumentLineForm.h"
#include "tables/invoices/LineFormRules.h"

namespace runtime {
class Runtime;
}

namespace Upd {

// One line of the invoice open on the context: a stock item, typed or
// created, or a labor line. Writing it books its stock in the same
// transaction, so a refused booking or write changes nothing.
class InvoiceDescription : public tables::DocumentLineForm<data::Description, data::Invoice> {
    Q_OBJECT
public:
    InvoiceDescription(data::Context& ctx, Config config);

protected:
    // The money pictures, taken once as the form opens.
    void opening() override;
    void buildLine() override;
    void opened() override;
    void primeLine() override;
    double computeLine() override;
    void showLine() override;
    void itemChosen() override;
    void itemCleared() override;
    bool validate() override;
    // The booking and the line, in the form's one transaction.
    bool write() override;
    // After the rollback: the line as it was before the booking, and why.
    void undone() override;
    void changedElsewhere() override;
    void lineSaved() override;
    void cancelling() override;
    // Every change: the line's rules, then the figures recomputed.
    void changedControl(const QString& name) override;

private:
    void stockTyped();
    // A serialised choice goes on to its serial numbers.
    runtime::Task chooseSerials();
    void quantityAccepted();
    void laborToggled(bool on);
    void levelChosen(int index);
    void fill();
    void rebuildLevels();
    bool stockWork() const;
    bool refuse(const QString& text, const char* field);

    tables::LinePosting how_;
    rules::StockResult booked_;
    bool filled_ = false;
    bool laborFlag_ = false;
    bool quantityWarned_ = false;
    double lastQuantity_ = 0;
    std::vector<tables::PriceLevel> levels_;

    QString money_, money2_, money4_, money5_, money6_;
};

QWidget* openInvoiceDescription(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Upd

namespace tables {
// The invoice line form, by its name "Upd:InvoiceDescription".
void registerLineForm(runtime::Runtime& rt);
} // namespace tables
