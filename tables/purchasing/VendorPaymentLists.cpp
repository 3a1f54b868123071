/*
 * Opens either the payments of one purchase order or the finance history of one vendor. Both entry
 * points go through openPaymentList, which fills a list configuration, opens the frame, narrows it
 * to one order or vendor and attaches PaymentListExtras. The button rules are asked from two
 * sides, by the frame through rowActions and by the extras through decide, and both pass through
 * actionsFor. One Balance is shared by these callers and the closing step, so the figure under the
 * list and the one stored in the vendor at closing are the last sum read.
 */
#include "tables/purchasing/VendorPaymentLists.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/access/Access.h"
#include "platform/files/Posting.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/RunningTotals.h"
#include "tables/common/Pictures.h"
#include "tables/purchasing/VendorPaymentRules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace tables::purchasing {
namespace {

// Bit positions in the frame's rights, not masks: decide shifts by them, so OrderRight is tested
// as bit 4.
enum Right { AddRight = 1, ChangeRight, DeleteRight, OrderRight, PrintRight };

// The same key is read from the caller's parameters and handed on to the payment form, so both
// ends need this spelling.
const QString FinanceStateParameter = QStringLiteral("financeState");
const QString OrderFormName = QStringLiteral("Upd:PurchaseOrder");
const QString ReportName = QStringLiteral("Prn:VendorFinanceHistory");

// The list's balance as last read; a read that fails keeps it.
struct Balance {
    // Held by reference, so the thread's context has to outlive the holders of this Balance: the
    // row rules, the closing step and the extras.
    data::Context& ctx;
    VendorPaymentOf of;
    double value = 0;

    // Sums the stored rows again on each call, so payments added, changed or deleted in the
    // meantime are counted at the price of one range read per call.
    double read()
    {
        if (const std::optional<double> sum = vendorPaymentBalance(ctx, of))
            value = *sum;
        return value;
    }
};

// The order a vendor's row names, as stored (none: it names none or it is gone).
std::optional<data::PurOrder> orderOf(data::Context& ctx, const data::VenFin* row)
{
    // An order number of 0 marks a row without an order, so nothing is read for it.
    if (!row || row->POrderNo == 0)
        return std::nullopt;
    // The order is read into a local vector and not into the thread's PurOrder buffer, so deciding
    // the buttons does not replace the order held there.
    std::vector<data::PurOrder> found;
    files::readRange<data::PurOrder>(ctx.connection(), data::PurOrder::POrderNo_Key.get(),
                                     {files::Value(std::int64_t(row->POrderNo))}, found);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// Only a vendor's list looks up the order, because an order's list is judged by its balance and
// finance state. The call to read() also renews balance.value, which decide relies on when it
// shows the figure afterwards.
VendorPaymentActions actionsFor(Balance& balance, int state, const data::VenFin* row)
{
    const std::optional<data::PurOrder> order =
        balance.of == VendorPaymentOf::Vendor ? orderOf(balance.ctx, row) : std::nullopt;
    return vendorPaymentActions(balance.of, row, balance.read(), state, order ? &*order : nullptr);
}

// The balance under the list, the captions the row gives Change, and the
// vendor's order and print buttons.
class PaymentListExtras : public QObject {
public:
    // Becomes a child of the frame and is deleted with it, which keeps frame_ valid for as long as
    // this object lives. The frame must already be open, since its buttons are looked up by name
    // here.
    PaymentListExtras(lists::ListFrame& frame, std::shared_ptr<Balance> balance, int state, QString money)
        : QObject(&frame), frame_(frame), balance_(std::move(balance)), state_(state), money_(std::move(money))
    {
        const bool vendor = balance_->of == VendorPaymentOf::Vendor;
        if (vendor)
            order_ = frame.addOwnButton("PurOrd", "P&urOrd", "Display Highlighted Purchase Order...");
        QHBoxLayout* row = frame.ownRow();
        row->addWidget(new QLabel(vendor ? QStringLiteral("Balance:") : QStringLiteral("Purchase Order Balance:"), &frame));
        shown_ = new QLabel(&frame);
        shown_->setObjectName("BALANCE");
        row->addWidget(shown_);
        frame.button("Insert")->setText(QStringLiteral("&Add"));
        frame.button("Insert")->setToolTip(QStringLiteral("Add new finance information..."));
        frame.button("Delete")->setToolTip(QStringLiteral("Delete Highlighted Record..."));
        frame.button("Close")->setToolTip(vendor ? QStringLiteral("Close Invoice History List...")
                                                 : QStringLiteral("Close Purchase Order History List..."));
        // An order's list is configured with neither a print right nor a report, so Print is
        // tested for null, here and in decide.
        if (QPushButton* print = frame.button("Print"))
            print->setToolTip(QStringLiteral("Print Vendors Finance History..."));
        connect(frame.list(), &window::PagedList::currentChanged, this, &PaymentListExtras::decide);
        connect(frame.list(), &window::PagedList::followed, this, &PaymentListExtras::decide);
        if (order_)
            connect(order_, &QPushButton::clicked, this, [this] { openOrder(); });
        frame.installEventFilter(this);
        // The first decision is made at once, so the captions and the balance do not wait for the
        // list to signal a row.
        decide();
    }

    // A filter sees the event before the frame itself does, so a direct call to decide would be
    // undone by the frame's own handling. The queued call runs after it, and Qt drops it if this
    // object is deleted first. The event itself is passed on.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // After the frame has given its buttons back by the rights alone.
        if (e->type() == QEvent::WindowActivate || (e->type() == QEvent::EnabledChange && frame_.isEnabled()))
            QMetaObject::invokeMethod(this, &PaymentListExtras::decide, Qt::QueuedConnection);
        return QObject::eventFilter(o, e);
    }

private:
    // Sets the captions, the order and print buttons and the balance for the current row. The add,
    // change and remove answers are not applied here; they reach the frame through rowActions in
    // openPaymentList.
    void decide()
    {
        // The cast holds because the list is opened on the VenFin table; the pointer is null when
        // there is no current row.
        const auto* row = static_cast<const data::VenFin*>(frame_.list()->current());
        const VendorPaymentActions a = actionsFor(*balance_, state_, row);
        QPushButton* change = frame_.button("Change");
        // Insert and Delete are hidden and not shown again, which works because the finance state
        // stays the same while the list is open.
        if (a.firstPayment) {
            frame_.button("Insert")->hide();
            frame_.button("Delete")->hide();
            change->setText(QStringLiteral("Add"));
            change->setToolTip(QStringLiteral("Add Payment"));
        } else {
            change->setText(a.view ? QStringLiteral("View") : QStringLiteral("&Change"));
            change->setToolTip(a.view ? QStringLiteral("View Payment") : QStringLiteral("Change Highlighted Record..."));
        }
        const std::uint32_t rights = frame_.rights();
        // With rights of 18 (binary 10010), bits 1 and 4 are set: Add and Purchase are allowed,
        // Change is not.
        auto allowed = [rights](int bit) { return ((rights >> bit) & 1u) != 0; };
        // Only the order number in the row is tested here; whether that order is still stored is
        // checked by openOrder when the button is pressed.
        if (order_)
            order_->setEnabled(row && row->POrderNo != 0 && allowed(OrderRight) &&
                               runtime::Runtime::get().hasProcedure(OrderFormName));
        // Print is only ever switched off here, when no row is there to print.
        if (QPushButton* print = frame_.button("Print"); print && !row)
            print->setEnabled(false);
        if (balance_->of == VendorPaymentOf::Vendor)
            balance_->ctx.VEN.Balance = balance_->value;
        // Has to come after actionsFor, whose read() has just renewed the value; earlier it would
        // show the previous sum.
        shown_->setText(picture::format(money_, balance_->value).trimmed());
    }

    // Opens the highlighted row's order in its form and waits for it to end. The order is read
    // again at the click, so the form starts from the stored values, and nothing opens when the
    // order is gone.
    runtime::Task openOrder()
    {
        const std::optional<data::PurOrder> order =
            orderOf(balance_->ctx, static_cast<const data::VenFin*>(frame_.list()->current()));
        if (!order || !runtime::Runtime::get().hasProcedure(OrderFormName))
            co_return;
        data::Context& c = balance_->ctx;
        // Record and request travel in the context, so both are set before the call.
        c.PUR = *order;
        c.GlobalRequest = platform::ChangeRecord;
        // The frame can be closed while this coroutine waits, and this object goes with it. After
        // the wait only the local pointer may be touched until it has proved the frame alive.
        QPointer<lists::ListFrame> frame(&frame_);
        co_await runtime::call(OrderFormName, c);
        if (!frame)
            co_return;
        frame->list()->refresh();
        frame->list()->setFocus();
    }

    lists::ListFrame& frame_;
    std::shared_ptr<Balance> balance_;
    // Read once at opening; later changes to GLO:TestData do not reach an open list.
    int state_;
    QString money_;
    // Stays null in an order's list, which has no such button.
    QPushButton* order_ = nullptr;
    QLabel* shown_ = nullptr;
};

// The vendor's balance as the list last summed it goes into the stored vendor.
void storeVendorBalance(data::Context& ctx, const std::string& vendor, double balance)
{
    files::FileManager& vendors = ctx.Access.Vendor;
    // The file to be written is named before begin. Fetch, comparison and update then run inside
    // the posting, and once begun it is closed by end, after a failure too.
    files::Posting p(ctx.connection());
    p.writes(vendors);
    if (!p.begin())
        return;
    // The vendor is fetched afresh because decide has put the shown balance into this buffer.
    // Without the fetch the comparison below would see that figure instead of the stored one, and
    // the update could write back older values of other fields.
    data::Vendor::table().clear(ctx.VEN);
    ctx.VEN.Vendor_ = vendor;
    if (vendors.tryFetch(data::Vendor::Vendor_Key) != files::Level::Benign) {
        // A vendor no longer on file is not a failure, as there is nothing left to store the
        // balance in.
        if (vendors.status() != files::Status::RecordNotFound)
            p.fail(vendors);
    } else if (picture::round(ctx.VEN.Balance, 2) != picture::round(balance, 2)) {
        // Reached only when the two differ at two decimals: 120.004 stored against 120 counts as
        // equal and is not written, 120.01 is.
        ctx.VEN.Balance = balance;
        if (vendors.tryUpdate() != files::Level::Benign)
            p.fail(vendors);
    }
    p.end();
}

// Expects the order or the vendor in the thread's buffers already, and returns null when the frame
// does not open.
QWidget* openPaymentList(platform::ThreadContext& base, const platform::Parameters& p, VendorPaymentOf of)
{
    data::Context& ctx = data::dataContext(base);
    const bool vendor = of == VendorPaymentOf::Vendor;
    // A vendor's list has state 0. For an order the parameter wins whenever it is present, even as
    // 0: financeState 0 with TestData 1 gives 0.
    const int state = vendor ? 0
                      : p.contains(FinanceStateParameter) ? p.value(FinanceStateParameter).toInt()
                                                          : int(data::GLO().TestData);
    // Must come before the two pictures, which are built from these settings.
    data::readSetUp(ctx);
    const QString date = tables::datePicture(ctx.SET, data::GLO().DateName.qstr());
    const QString money = tables::moneyPicture(ctx.SET, data::GLO().CurrencyName.qstr(), 0);
    auto balance = std::make_shared<Balance>(Balance{ctx, of});
    // Number and name are copied now, because the buffers may hold other records by the time the
    // list prints or closes.
    const std::int32_t orderNo = ctx.PUR.POrderNo;
    const std::string vendorName = ctx.VEN.Vendor_.str();

    lists::ListConfig c;
    c.procedure = vendor ? QStringLiteral("Brw:VendorFinanceHistory") : QStringLiteral("Brw:PurchaseOrderFinanceHistory");
    c.insertBit = AddRight;
    c.changeBit = ChangeRight;
    c.deleteBit = DeleteRight;
    c.actions = vendor ? accesskit::actionList({{accesskit::AccessBit, "Access"},
                                                {AddRight, "Add"},
                                                {ChangeRight, "Change"},
                                                {DeleteRight, "Delete"},
                                                {OrderRight, "Purchase"},
                                                {PrintRight, "Print"}})
                       : accesskit::actionList({{accesskit::AccessBit, "Access"},
                                                {AddRight, "Add"},
                                                {ChangeRight, "Change"},
                                                {DeleteRight, "Delete"}});
    if (vendor) {
        c.printBit = PrintRight;
        c.report = ReportName;
        // The report prints the vendor named in GLO:VendorName: set just before it starts.
        c.printAction = [vendorName] {
            data::GLO().VendorName = vendorName;
            runtime::Runtime::get().start(ReportName);
        };
        // PurOrd is the name the extras give their own button, so the two strings have to agree.
        c.menuItems = {QStringLiteral("PurOrd"), QStringLiteral("Print")};
        c.tabEntry = QStringLiteral("VenFinTabChoice");
        c.tabColours = true;
        c.caption = QStringLiteral("Browsing Finance History of ") + QString::fromStdString(vendorName).trimmed();
        c.helpPage = QStringLiteral("idh_brwvendorsfinance.htm");
        // The numbers are positions in c.columns: the second tab swaps the first two, so PO #
        // leads. The range set below is a vendor's name alone, so each tab's key has to begin with
        // the vendor.
        c.tabs = {{QStringLiteral("Dat&e"), &data::VenFin::VendorDate_Key.get(), QStringLiteral("Search by Date:"), {},
                   {0, 1, 2, 3, 4, 5}},
                  {QStringLiteral("Purchase &Order #"), &data::VenFin::VendorPurchaseOrderNo_Key.get(),
                   QStringLiteral("Search by Purchase Order #:"), {}, {1, 0, 2, 3, 4, 5}}};
        lists::tipTabs(c.tabs, {"Sort Vendors Finance by Date...", "Sort Vendors Finance by Purchase Order #..."});
        // Stores the last sum without reading the rows again.
        c.closing = [&ctx, vendorName, balance] { storeVendorBalance(ctx, vendorName, balance->value); };
    } else {
        c.caption = QStringLiteral("Browsing Purchase Order Payment History for PO #: ") +
                    picture::format(QStringLiteral("@n08"), double(orderNo));
        c.helpPage = QStringLiteral("idh_brwpurchaseordershistory.htm");
        // Position 1, the PO # column, is left out, since each row here belongs to the same order.
        c.tabs = {{QString(), &data::VenFin::POrderNo_Key.get(), QString(), {}, {0, 2, 3, 4, 5}}};
    }
    c.table = &data::VenFin::table();
    // The kind of payment shows; card numbers never do.
    c.columns = {{"Date", "Date", date, 10},
                 {"PO #", "POrderNo", "@n08b", 8},
                 {"Terms", "DisplayPaymentTerms", "@s20", 16},
                 {vendor ? "PO Total" : "Total", "AmountTotal", tables::blankWhenZero(money), 12,
                  Qt::AlignRight | Qt::AlignVCenter},
                 {"Paid", "AmountPaid", tables::blankWhenZero(money), 12, Qt::AlignRight | Qt::AlignVCenter},
                 {"Due", "AmountDue", money, 12, Qt::AlignRight | Qt::AlignVCenter}};
    c.form = vendor ? QStringLiteral("Upd:VendorFinanceHistory") : QStringLiteral("Upd:PurchaseOrderFinanceHistory");
    // The form gets the state this list was opened with, so both judge the order alike.
    c.formParameters = {{FinanceStateParameter, state}};
    // Uses the same rules as decide, so the buttons a row enables and the captions they carry
    // agree.
    c.rowActions = [balance, state](const files::Record* r) {
        const VendorPaymentActions a = actionsFor(*balance, state, static_cast<const data::VenFin*>(r));
        return lists::ListConfig::RowActions{a.add, a.change, a.remove};
    };
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    // One order's rows, or one vendor's whatever the tab; the search goes after it.
    frame->list()->setRange({vendor ? files::Value(vendorName) : files::Value(std::int64_t(orderNo))});
    // Made after the range is set, so its first decide already works on this order's or vendor's
    // rows. The frame owns it, so no pointer is kept.
    new PaymentListExtras(*frame, balance, state, money);
    return frame;
}

} // namespace
} // namespace tables::purchasing

namespace Brw {

QWidget* PurchaseOrderFinanceHistory(platform::ThreadContext& base, const platform::Parameters& p)
{
    return tables::purchasing::openPaymentList(base, p, tables::purchasing::VendorPaymentOf::Order);
}

QWidget* VendorFinanceHistory(platform::ThreadContext& base, const platform::Parameters& p)
{
    return tables::purchasing::openPaymentList(base, p, tables::purchasing::VendorPaymentOf::Vendor);
}

} // namespace Brw
