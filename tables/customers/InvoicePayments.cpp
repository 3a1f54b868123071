/*
 * Opens a paged list of one invoice's finance rows and settles which of adding, changing and
 * deleting the current row offers. The answer depends on the row, the invoice's ending balance and
 * the finance state, and it is needed in two places: the frame asks through a callback for the
 * buttons, and an object attached to the frame asks again for the captions. Both share one ending
 * balance object, so a failed read leaves them with the same last good sum. The state is settled
 * once at opening and handed on to the payment form as a parameter.
 */
#include "tables/customers/InvoicePayments.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/access/Access.h"
#include "platform/picture/Picture.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/RunningTotals.h"
#include "tables/common/Pictures.h"
#include "tables/customers/CustomerRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace tables::customers {
namespace {

// These numbers go both to the list's insert, change and delete bits and to the named actions of
// the access list, so the two uses have to stay in step.
enum Right { AddRight = 1, ChangeRight, DeleteRight };

// The payment form looks the state up under this same text; change both together.
const QString FinanceStateParameter = QStringLiteral("financeState");

// The invoice's ending balance as last read; a read that fails keeps it.
struct EndingBalance {
    data::Context& ctx;
    std::int32_t invoiceNo;
    double value = 0;

    // Sums the invoice again at each call, so a payment just saved is counted. Until a first read
    // succeeds the value is 0.
    double read()
    {
        if (const std::optional<double> sum = invoiceEndingBalance(ctx, invoiceNo))
            value = *sum;
        return value;
    }
};

// The ending balance under the list, and the captions the row gives Change.
class PaymentListExtras : public QObject {
public:
    // The frame is the parent and deletes this object with itself, which keeps the frame reference
    // valid for as long as the slots can run.
    PaymentListExtras(lists::ListFrame& frame, std::shared_ptr<EndingBalance> ending, int state)
        : QObject(&frame), frame_(frame), ending_(std::move(ending)), state_(state)
    {
        QHBoxLayout* row = frame.ownRow();
        row->addWidget(new QLabel(QStringLiteral("Ending Balance:"), &frame));
        balance_ = new QLabel(&frame);
        balance_->setObjectName("ENDINGBALANCE");
        row->addWidget(balance_);
        frame.button("Insert")->setText(QStringLiteral("&Add"));
        frame.button("Insert")->setToolTip(QStringLiteral("Add new finance information..."));
        frame.button("Delete")->setToolTip(QStringLiteral("Delete Highlighted Record..."));
        frame.button("Close")->setToolTip(QStringLiteral("Close and Return..."));
        connect(frame.list(), &window::PagedList::currentChanged, this, &PaymentListExtras::decide);
        connect(frame.list(), &window::PagedList::followed, this, &PaymentListExtras::decide);
        // Sets the captions and balance for the row that is current now, without waiting for the
        // first signal.
        decide();
    }

private:
    void decide()
    {
        // The cast holds because the list is configured on the Finance table. With no current row
        // it is null, and the captions are then left alone unless this is a first payment.
        const auto* row = static_cast<const data::Finance*>(frame_.list()->current());
        const InvoicePaymentActions a = invoicePaymentActions(row, ending_->read(), state_);
        QPushButton* change = frame_.button("Change");
        if (a.firstPayment) {
            frame_.button("Insert")->hide();
            frame_.button("Delete")->hide();
            change->setText(QStringLiteral("Add"));
            change->setToolTip(QStringLiteral("Add Payment"));
        } else if (row) {
            // A caption stays until another row sets it again.
            if (a.view) {
                change->setText(QStringLiteral("View"));
                change->setToolTip(QStringLiteral("View Payment"));
            } else if (ending_->value == 0) {
                change->setText(QStringLiteral("&Change"));
            }
        }
        // Shows what the read() above left in the shared object, so the balance shown is the one
        // the captions were decided on.
        balance_->setText(picture::format(QStringLiteral("@n-12.2"), ending_->value).trimmed());
    }

    lists::ListFrame& frame_;
    std::shared_ptr<EndingBalance> ending_;
    int state_;
    QLabel* balance_ = nullptr;
};

} // namespace
} // namespace tables::customers

namespace Brw {

using namespace tables::customers;

QWidget* InvoiceFinanceHistory(platform::ThreadContext& base, const platform::Parameters& p)
{
    data::Context& ctx = data::dataContext(base);
    // A parameter that is present wins even when it is 0: financeState 0 with GLO:TestData at 1
    // gives 0.
    const int state = p.contains(FinanceStateParameter) ? p.value(FinanceStateParameter).toInt()
                                                         : int(data::GLO().TestData);
    // Copied out of the buffer, because the buffer can be filled with another invoice while this
    // window stays open.
    const std::int32_t invoiceNo = ctx.INV.InvoiceNo;
    // The date and money pictures are built from ctx.SET, so the settings have to be read first.
    data::readSetUp(ctx);
    const QString date = tables::datePicture(ctx.SET, data::GLO().DateName.qstr());
    const QString money = tables::moneyPicture(ctx.SET, data::GLO().CurrencyName.qstr(), 0);
    // Shared ownership, since the callback and the extras both outlive this function.
    auto ending = std::make_shared<EndingBalance>(EndingBalance{ctx, invoiceNo});

    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:InvoiceFinanceHistory");
    c.insertBit = AddRight;
    c.changeBit = ChangeRight;
    c.deleteBit = DeleteRight;
    c.actions = accesskit::actionList(
        {{accesskit::AccessBit, "Access"}, {AddRight, "Add"}, {ChangeRight, "Change"}, {DeleteRight, "Delete"}});
    c.caption = QStringLiteral("Browse Invoice Payment History of Invoice #: ") +
                picture::format(QStringLiteral("@n08"), double(invoiceNo));
    c.helpPage = QStringLiteral("idh_brwinvoicesfinancehistory.htm");
    c.table = &data::Finance::table();
    c.tabs = {{QString(), &data::Finance::InvoiceNo_Key.get(), QString()}};
    // The kind of payment shows; card and account numbers never do.
    c.columns = {{"Date", "Date", date, 10},
                 {"Crd Memo", "CreditMemoNo", "@n06b", 8},
                 {"Terms", "DisplayPaymentTerms", "@s20", 16},
                 {"Inv Total", "InvoiceTotal", tables::blankWhenZero(money), 12, Qt::AlignRight | Qt::AlignVCenter},
                 {"Paid", "AmountPaid", tables::blankWhenZero(money), 12, Qt::AlignRight | Qt::AlignVCenter},
                 {"Due", "AmountDue", money, 12, Qt::AlignRight | Qt::AlignVCenter}};
    c.form = QStringLiteral("Upd:InvoiceFinanceHistory");
    c.formParameters = {{FinanceStateParameter, state}};
    // Captures the balance object and the state by value and reads the balance anew whenever the
    // list asks.
    c.rowActions = [ending, state](const files::Record* r) {
        const InvoicePaymentActions a =
            invoicePaymentActions(static_cast<const data::Finance*>(r), ending->read(), state);
        return lists::ListConfig::RowActions{a.add, a.change, a.remove};
    };
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    // The invoice's rows by the key's range.
    frame->list()->setRange({files::Value(std::int64_t(invoiceNo))});
    // Made after the range is set, so its first decision is taken on a list already limited to
    // this invoice.
    new PaymentListExtras(*frame, ending, state);
    return frame;
}

} // namespace Brw
