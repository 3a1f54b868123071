#pragma once

// The customer form: names, addresses, taxes, currency, terms, stored payment
// details and shipping preferences of one customer, with the fields it
// derives itself (number, display name, credit left, sales person's name,
// postal bar-code value) and the customer count it keeps.

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;

namespace tables {

class CustomerForm : public window::Form {
    Q_OBJECT
public:
    CustomerForm(data::Context& ctx, errors::ErrorManager& errors);

    // The opening steps; false when the form ends at once (a delete, or no record).
    bool open();
    QTabWidget* sheet() const { return sheet_; }

protected:
    bool validate() override;
    void saved() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void build();
    void prime();
    void applyTaxControls();
    void afterEvent();
    void loadWindow();
    void storeWindow();
    void changed();
    void maskCardData();
    void copyOrClearShipping();
    void showCopyButton(bool clears, bool afterSave = false);
    runtime::Task salesAccepted();
    runtime::Task salesLookup(bool typed);
    runtime::Task shippingAccepted();

    data::Context& ctx_;
    bool insert_ = false;
    bool taxTicked_ = false;
    bool busy_ = false;
    double openingLimit_ = 0;
    QString symbolChoice_;
    QTabWidget* sheet_ = nullptr;
    QComboBox *referer_ = nullptr, *currencyType_ = nullptr, *symbolOther_ = nullptr, *priceLevel_ = nullptr;
    QComboBox *kind_ = nullptr, *kind1_ = nullptr, *shipping_ = nullptr;
    QCheckBox *location_ = nullptr, *language_ = nullptr, *longDistance_ = nullptr, *noPst_ = nullptr,
              *noGst_ = nullptr, *percent_ = nullptr;
    QLabel* percentSign_ = nullptr;
    QPushButton *salesButton_ = nullptr, *copyButton_ = nullptr;
};

} // namespace tables

namespace Upd {
QWidget* Customer(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd
