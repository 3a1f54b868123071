/*
 * Opens three browse lists: the invoice lines of one stock item, the purchase-order lines of one
 * stock item, and the invoice lines of one customer. The two item lists describe their own table,
 * join and columns, then hand the configuration to a shared opener that adds the tabs, the Print
 * action and the range on the stock number; the customer list does these steps itself. Each list
 * copies its key as it opens, from the global StockNo or from the thread's CUS buffer. Print
 * writes that copy back to the global just before starting the report, so the report follows the
 * list even if the global has changed since.
 */
#include "tables/stock/ItemHistory.h"

#include "data/Globals.h"
#include "data/SettingsRecord.h"
#include "platform/access/Access.h"
#include "platform/picture/Picture.h"
#include "platform/window/Window.h"
#include "shared/lists/ListFrame.h"
#include "tables/common/Pictures.h"

#include <QLabel>
#include <QPushButton>

#include <array>
#include <memory>

namespace tables::stock {

// A null customer gives an empty name. The cut to 35 characters is made on the joined text, so it
// can end on the blank after the comma: a last name of 33 letters plus the comma and blank is
// exactly 35, and the final trim leaves 34.
QString historyCustomerName(const data::Customer* customer)
{
    if (!customer)
        return {};
    const QString last = customer->LName.qstr().trimmed();
    if (last.isEmpty())
        return customer->Company.qstr().trimmed().left(35);
    return (last + QStringLiteral(", ") + customer->FName.qstr().trimmed()).left(35).trimmed();
}

namespace {

// The same bit goes into the action list, the configuration's printBit and the guard on the Print
// button, so the three have to change together.
constexpr int PrintRight = 1;
const Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

// One tab of an item history. The key gives the sort order and has to begin with the stock number,
// because the opener sets its range with that single value.
struct HistoryTab {
    QString title;
    QString tip;
    const files::KeyDesc* key;
    QString report;
    // Positions in the configuration's columns, in the order shown: {2, 1, 0, 3, 4, 5} puts the
    // date first and the name third. Inserting a column shifts these numbers.
    std::vector<int> columns;
};

// The item histories' common frame: one item's lines by the key's range on
// the stock number, a report per tab taking the item from the global.
lists::ListFrame* openItemHistory(data::Context& ctx, lists::ListConfig c, const QString& stockNo,
                                  const std::array<HistoryTab, 2>& tabs, const QString& printTip)
{
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"}, {PrintRight, "Print"}});
    c.tabColours = true;
    for (const HistoryTab& t : tabs)
        c.tabs.push_back({t.title, t.key, QString(), QString(), t.columns, false, t.tip});
    c.printBit = PrintRight;
    // The print action must be in the configuration before the frame exists, so the lambdas share
    // this slot, which is filled once open has returned. While it is null they take the first tab.
    auto frame = std::make_shared<lists::ListFrame*>(nullptr);
    // Copied because tabs refers to the caller's temporary, which is gone by the time Print is
    // clicked.
    std::array<QString, 2> reports{tabs[0].report, tabs[1].report};
    auto report = [frame, reports] {
        const int tab = *frame ? (*frame)->currentTab() : 0;
        // A tab number other than 1 falls back to the first report, which keeps the index within
        // the two entries.
        return reports[tab == 1 ? 1 : 0];
    };
    // The report takes its item from the global as it starts: this list's own.
    c.printAction = [stockNo, report] {
        // This must come before the start, since the report reads the item from the global.
        data::GLO().StockNo = stockNo.toStdString();
        runtime::Runtime::get().start(report());
    };
    lists::ListFrame* f = lists::ListFrame::open(ctx, std::move(c));
    if (!f)
        return nullptr;
    *frame = f;
    // Only the stock number is fixed; the rest of the tab's key stays open and orders the lines
    // within the item.
    f->list()->setRange({files::Value(stockNo.toStdString())});
    // The report is worked out anew at each check, so the button answers for the tab shown at that
    // moment.
    f->guardButton("Print", PrintRight, [report] { return window::available(report()); });
    f->button("Print")->setToolTip(printTip);
    f->button("Close")->setToolTip(QStringLiteral("Close and return..."));
    return f;
}

// A unit cost, blank when zero and on every row while the setup hides costs.
window::ListColumn unitCost(const data::SetUp& set, const QString& money, int width)
{
    window::ListColumn cost(QStringLiteral("Cost EA"), QStringLiteral("COST"), money, width, Right);
    if (set.HIDECOST != 0) {
        // The column is emptied rather than left out, because the tabs refer to columns by
        // position and the ones after it would otherwise move up by one.
        cost.field.clear();
        cost.text = [](const files::Row&) { return QString(); };
    }
    return cost;
}

// Display pictures made once as a list opens; the columns keep copies, so changed settings show
// only in a list opened later.
struct Pictures {
    QString date, money;
};

// Besides returning the pictures, this loads ctx.SET, which the callers then pass to unitCost. It
// therefore has to run before the columns are built.
Pictures pictures(data::Context& ctx)
{
    // When the settings can't be read the record is cleared, so nothing left over in the buffer
    // decides the pictures or whether costs are hidden.
    if (!data::readSetUp(ctx))
        data::SetUp::table().clear(ctx.SET);
    const data::Globals& g = data::GLO();
    // The added b makes a zero amount show as blank.
    return {tables::datePicture(ctx.SET, g.DateName.qstr()),
            tables::moneyPicture(ctx.SET, g.CurrencyName5.qstr(), 5) + QLatin1Char('b')};
}

} // namespace

} // namespace tables::stock

namespace Brw {

// Works on the invoice lines in Description, with the customer joined to each for the name column.
// The stock number is copied from the global at the start and serves the caption, the range and
// the report alike.
QWidget* InventoryCustomerHistory(platform::ThreadContext& base, const platform::Parameters&)
{
    using namespace tables::stock;
    data::Context& ctx = data::dataContext(base);
    const QString stockNo = data::GLO().StockNo.qstr().trimmed();
    const Pictures p = pictures(ctx);
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:InventoryCustomerHistory");
    c.caption = QStringLiteral("Browse Customer Inventory Sold History of Stock #: %1").arg(stockNo);
    c.helpPage = QStringLiteral("idh_brwcustomersinv.htm");
    c.tabEntry = QStringLiteral("InvCusTabChoice");
    c.singleInstance = true;
    c.table = &data::Description::table();
    // The fields listed are the key and the three that historyCustomerName reads, so a change to
    // what that function uses has to be matched here.
    c.joins = {{&data::Customer::table(),
                &data::Customer::CustomerNo_Key.get(),
                {{"CustomerNo", "CustomerNo"}},
                false,
                {"CustomerNo", "LName", "FName", "Company"}}};
    window::ListColumn name(QStringLiteral("Customer Name"), QString(), QString(), 30);
    // A line without a joined customer passes null and gets a blank name. The cast holds because
    // Customer is the only join of this list.
    name.text = [](const files::Row& row) {
        return historyCustomerName(row.joined.empty() ? nullptr
                                                      : static_cast<const data::Customer*>(row.joined.front().get()));
    };
    c.columns = {name,
                 {QStringLiteral("Inv #"), QStringLiteral("InvoiceNo"), QStringLiteral("@n08"), 8},
                 {QStringLiteral("Date"), QStringLiteral("Date"), p.date, 10, Right},
                 unitCost(ctx.SET, p.money, 10),
                 {QStringLiteral("Price EA"), QStringLiteral("PRICE"), p.money, 10, Right},
                 {QStringLiteral("Quantity"), QStringLiteral("QUANTITY"), QStringLiteral("@s12"), 10, Right}};
    return openItemHistory(ctx, std::move(c), stockNo,
                           {{{QStringLiteral("Customer &Name"), QStringLiteral("Sort Inventory History by Customer Last Name..."),
                              &data::Description::StockNoCustomerNo_Key.get(),
                              QStringLiteral("Prn:InventorySoldHistorybyCustomer"), {0, 1, 2, 3, 4, 5}},
                             {QStringLiteral("&Date"), QStringLiteral("Sort Inventory History by Date..."),
                              &data::Description::StockNoDate_Key.get(), QStringLiteral("Prn:InventorySoldHistorybyDate"),
                              {2, 1, 0, 3, 4, 5}}}},
                           QStringLiteral("Print Inventory Item Sold History..."));
}

// The purchase-side twin of the customer history: lines come from PurDescription, while the vendor
// and the received date come from the joined order.
QWidget* InventoryVendorHistory(platform::ThreadContext& base, const platform::Parameters&)
{
    using namespace tables::stock;
    data::Context& ctx = data::dataContext(base);
    const QString stockNo = data::GLO().StockNo.qstr().trimmed();
    const Pictures p = pictures(ctx);
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:InventoryVendorHistory");
    c.caption = QStringLiteral("Browse Inventory Purchase History of Stock #: %1").arg(stockNo);
    c.helpPage = QStringLiteral("idh_brwinventoryven.htm");
    c.tabEntry = QStringLiteral("InvVenTabChoice");
    c.table = &data::PurDescription::table();
    c.joins = {{&data::PurOrder::table(),
                &data::PurOrder::POrderNo_Key.get(),
                {{"POrderNo", "PurOrderNo"}},
                false,
                {"POrderNo", "Vendor", "DateRecveived"}}};
    // Gives null for a line whose order wasn't joined; both columns computed from the order test
    // for it and show blank.
    auto order = [](const files::Row& row) {
        return row.joined.empty() ? nullptr : static_cast<const data::PurOrder*>(row.joined.front().get());
    };
    window::ListColumn vendor(QStringLiteral("Vendor Name"), QString(), QString(), 30);
    vendor.text = [order](const files::Row& row) {
        const data::PurOrder* o = order(row);
        return o ? o->Vendor.qstr().trimmed() : QString();
    };
    window::ListColumn received(QStringLiteral("Received"), QString(), QString(), 10, Right);
    received.text = [order, date = p.date](const files::Row& row) {
        const data::PurOrder* o = order(row);
        // A zero date is shown as blank instead of being passed to the date picture.
        return o && o->DateRecveived != 0 ? picture::format(date, double(o->DateRecveived.value)).trimmed() : QString();
    };
    c.columns = {vendor,
                 {QStringLiteral("PO #"), QStringLiteral("PurOrderNo"), QStringLiteral("@n08"), 8},
                 {QStringLiteral("PO Date"), QStringLiteral("Date"), p.date, 10, Right},
                 received,
                 {QStringLiteral("Cost EA"), QStringLiteral("COST"), p.money, 10, Right},
                 {QStringLiteral("Quantity"), QStringLiteral("QUANTITY"), QStringLiteral("@s12"), 10, Right}};
    return openItemHistory(ctx, std::move(c), stockNo,
                           {{{QStringLiteral("Vendor &Name"), QStringLiteral("Sort Inventory History by Vendor..."),
                              &data::PurDescription::StockNoVendor_Key.get(),
                              QStringLiteral("Prn:InventoryVendorHistorybyVendor"), {0, 1, 2, 3, 4, 5}},
                             {QStringLiteral("PO &Date"), QStringLiteral("Sort Inventory History by PO Date..."),
                              &data::PurDescription::StockNoDate_Key.get(),
                              QStringLiteral("Prn:InventoryVendorHistorybyDate"), {2, 1, 0, 3, 4, 5}}}},
                           QStringLiteral("Print Vendors Inventory  Received History..."));
}

// Has a single tab and takes its customer from the thread's buffer, so the caller must have that
// record loaded before opening this list.
QWidget* CustomerInventoryHistory(platform::ThreadContext& base, const platform::Parameters&)
{
    using namespace tables::stock;
    data::Context& ctx = data::dataContext(base);
    // The customer the caller left in the thread's buffer, kept for the list's life.
    const QString customerNo = ctx.CUS.CustomerNo.qstr().trimmed();
    // The outer trim removes the joining blank when either name is missing: an empty first name
    // with Smith gives just Smith.
    const QString name =
        (ctx.CUS.FName.qstr().trimmed() + QLatin1Char(' ') + ctx.CUS.LName.qstr().trimmed()).trimmed().left(35);
    const Pictures p = pictures(ctx);
    // Special takes bit 1 here, so Print moves to 2, unlike in the item histories. The action
    // list, printBit and the guard must all use this local value.
    constexpr int SpecialRight = 1, PrintBit = 2;
    const QString special = QStringLiteral("Brw:InventorySpecialItem");
    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:CustomerInventoryHistory");
    c.actions = accesskit::actionList(
        {{accesskit::AccessBit, "Access"}, {SpecialRight, "Special"}, {PrintBit, "Print"}});
    c.caption = QStringLiteral("Browse Inventory History of %1").arg(name);
    c.helpPage = QStringLiteral("idh_brwcustomersinv.htm");
    c.singleInstance = true;
    c.table = &data::Description::table();
    c.tabs = {{QString(), &data::Description::CustomerNoStockNo_Key.get(), QString()}};
    c.columns = {{QStringLiteral("S"), QStringLiteral("SPECIALITEM"), QStringLiteral("@s1"), 2, Qt::AlignCenter},
                 {QStringLiteral("Stock #"), QStringLiteral("StockNo"), QStringLiteral("@s20"), 16},
                 {QStringLiteral("Inv #"), QStringLiteral("InvoiceNo"), QStringLiteral("@n08"), 8},
                 {QStringLiteral("Date"), QStringLiteral("Date"), p.date, 10, Right},
                 unitCost(ctx.SET, p.money, 11),
                 {QStringLiteral("Price EA"), QStringLiteral("PRICE"), p.money, 11, Right},
                 {QStringLiteral("Quantity"), QStringLiteral("QUANTITY"), QStringLiteral("@s12"), 10, Right}};
    c.report = QStringLiteral("Prn:CustomerInventoryHistory");
    c.printBit = PrintBit;
    // The report takes its customer from the global as it starts: this list's own.
    c.printAction = [customerNo, report = c.report] {
        data::GLO().CustomerNo = customerNo.toStdString();
        runtime::Runtime::get().start(report);
    };
    c.menuItems = {QStringLiteral("Special"), QStringLiteral("Print")};
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    frame->list()->setRange({files::Value(customerNo.toStdString())});
    // Fetches the highlighted line at the moment of the call; it can be null, and both users check
    // for that.
    auto line = [frame] { return static_cast<const data::Description*>(frame->list()->current()); };
    QPushButton* item = frame->addRowButton(
        QStringLiteral("Special"), QStringLiteral("Special I&tem"), QStringLiteral("Display Special Item List..."),
        SpecialRight, [line, special] {
            // Enabled only with a highlighted line that carries a special-item mark and while the
            // special-item window is available.
            const data::Description* d = line();
            return d && !d->SPECIALITEM.qstr().trimmed().isEmpty() && window::available(special);
        });
    // The special-item list gets its item with the call, to view only; no
    // global is written that another window would read.
    QObject::connect(item, &QPushButton::clicked, frame, [frame, item, line, special] {
        // The line is fetched again at the click, as the highlight may have moved since the button
        // was connected, and it is dereferenced below.
        const data::Description* d = line();
        if (!item->isEnabled() || !d)
            return;
        runtime::Runtime::get().start(special, {{QString::fromLatin1(StockNoParameter), d->StockNo.qstr().trimmed()},
                                                {QString::fromLatin1(RequestParameter), int(platform::ViewRecord)}});
    });
    // Here Print depends on the list having lines, where the item histories ask whether the report
    // is available.
    frame->guardButton("Print", PrintBit, [frame] { return !frame->list()->empty(); });
    auto* legend = new QLabel(QStringLiteral("S-Special Item"), frame);
    legend->setObjectName(QStringLiteral("Legend"));
    frame->insertAboveButtons(legend);
    frame->button("Print")->setToolTip(QStringLiteral("Print Customer Inventory History..."));
    frame->button("Close")->setToolTip(QStringLiteral("Close and return..."));
    return frame;
}

} // namespace Brw
