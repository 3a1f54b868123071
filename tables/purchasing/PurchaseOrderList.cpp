/*
 * Builds the purchase-order list with its seven tabs, row buttons, query fields and totals line,
 * and opens it in a frame. Brw::PurchaseOrder reads the settings, lays out columns and filters
 * from them, adds the shared and the order's own buttons and hands the configuration over;
 * finishList then adds what needs an open frame. Button states come from orderButtons, worked out
 * from the highlighted order. The payment, tracking and receiving actions first bring that order
 * into the context's PUR; payment and receiving show it again when their window returns.
 */
#include "tables/purchasing/PurchaseOrderList.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/access/Access.h"
#include "platform/picture/Picture.h"
#include "shared/lists/ListFrame.h"
#include "shared/routine/Tracking.h"
#include "data/rules/PurchaseOrders.h"
#include "data/rules/PurchaseReceipts.h"
#include "data/rules/TaxSystem.h"
#include "tables/common/DocumentList.h"
#include "tables/common/Pictures.h"
#include "tables/common/DocumentClose.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace tables::purchasing {

namespace {
const QString PaymentWindow = QStringLiteral("Brw:PurchaseOrderFinanceHistory");
const QString ReceivingList = QStringLiteral("Brw:ReceiveVendorInventory");
} // namespace

// Gives the running-totals record behind a tab's totals line. The first four tabs share the
// PurchaseOrders record; tabs 4, 5 and 6 have their own. A number out of range is clamped, so -1
// reads like tab 0.
int orderTabTotals(int tab)
{
    using namespace rules::totals;
    static const int records[OrderTabCount] = {PurchaseOrders,     PurchaseOrders,  PurchaseOrders,    PurchaseOrders,
                                               OrderCustomerLName, OrderSalesmanNo, OrdersWithInvoice};
    return records[std::clamp(tab, 0, OrderTabCount - 1)];
}

// Joins a tab's own condition with the one for unpaid orders. With paid orders hidden, the
// customer tab gets (Pur:Customer<>'') and Pur:AmountOwed>0, while the date tab, which has no
// condition of its own, gets just the second part. With them shown, the date tab's filter is
// empty.
QString orderTabFilter(int tab, bool hidePaid)
{
    // An overpaid order (owed below 0) counts as paid.
    const QString unpaid = QStringLiteral("Pur:AmountOwed>0");
    QString own;
    switch (tab) {
    case CustomerTab: own = QStringLiteral("Pur:Customer<>''"); break;
    case SalesTab: own = QStringLiteral("Pur:SalesmanNo<>''"); break;
    case InvoiceTab: own = QStringLiteral("Pur:InvoiceNo<>0"); break;
    // A blank account number counts only while paid orders are hidden.
    case AccountTab: own = hidePaid ? QStringLiteral("Pur:AccountNo<>''") : QString(); break;
    default: break;
    }
    if (!hidePaid)
        return own;
    return own.isEmpty() ? unpaid : QStringLiteral("(%1) and %2").arg(own, unpaid);
}

// Void is tested before the balance, so a void order that still owes is blue, not red. The balance
// is rounded to cents first: 0.004 becomes 0.00 and stays plain, 0.006 becomes 0.01 and turns red
// if redLine is set. An order in credit is left uncoloured.
window::RowColours orderRowColours(const data::PurOrder& order, bool redLine)
{
    const QColor black(0, 0, 0), cyan(0, 255, 255);
    if (order.VoidPurchaseOrder)
        return {QColor(0, 0, 255), QColor(), black, cyan};
    if (redLine && picture::round(order.AmountOwed, 2) >= 0.01)
        return {QColor(255, 0, 0), QColor(), black, cyan};
    return {};
}

// Says what may be done with a row, for the row buttons and for Query and Print alike. No row, or
// one numbered 0, returns the states OrderButtons starts with. A void order can still be queried
// and printed, but nothing else.
OrderButtons orderButtons(const data::PurOrder* row, const QString& vendorEmail)
{
    OrderButtons b;
    if (!row || row->POrderNo == 0)
        return b;
    const bool voided = row->VoidPurchaseOrder != 0;
    b.query = b.print = true;
    b.copy = b.voiding = b.payment = b.received = !voided;
    b.memo = !voided && !row->Memos.qstr().trimmed().isEmpty();
    b.email = !voided && !vendorEmail.trimmed().isEmpty();
    // A method such as USPS Priority is enough without a tracking number, and a number is enough
    // with another method. The prefix is matched in capitals.
    b.track = !voided && (row->SHIPPINGMETHOD.qstr().left(4) == QLatin1String("USPS") ||
                          !row->SHIPPINGTRACKINGNO.qstr().trimmed().isEmpty());
    return b;
}

namespace {

using lists::ListFrame;

// Built once and shared by every list opened, so it holds just what is the same for all of them;
// what depends on the row goes into the DocumentListRules of orderList.
const DocumentListKind& orderListKind()
{
    static const DocumentListKind kind{
        &rules::purchaseOrderKind(),
        &data::Vendor::table,
        &data::Globals::VendorEmailAddress,
        &data::Globals::VendorName,
        false,
        {"Cop&y", "Copy the Highlighted Purchase Order...", CopyRight},
        {"&Void", "Void the Highlighted Purchase Order...", 0},
        {"&Memo", "View the Highlighted Purchase Order's Memo...", MemoRight},
        {"E&mail", "Email the Highlighted Purchase Order...", 0},
        VoidOrderQuestion,
        ListNoVendorEmailText,
    };
    return kind;
}

const data::PurOrder* current(const ListFrame& f)
{
    return f.currentRecord<data::PurOrder>();
}

// Read from the joined vendor record rather than the order, so it needs the join set up in
// Brw::PurchaseOrder. An order without a joined vendor gives an empty text, which keeps Email
// closed.
QString vendorEmail(const ListFrame& f)
{
    const data::Vendor* ven = f.currentJoined<data::Vendor>();
    return ven ? ven->EmailAddress.qstr().trimmed() : QString();
}

// Wraps one member of OrderButtons as a callback. It works the states out afresh from the row
// highlighted at the time of the call, so nothing is kept that a move of the highlight would leave
// stale.
std::function<bool(ListFrame&)> rule(bool OrderButtons::*state)
{
    return [state](ListFrame& f) { return orderButtons(current(f), vendorEmail(f)).*state; };
}

// The vendor, sales id and balance of the highlighted order under the list.
void showOrder(ListFrame& f, const QString& money)
{
    auto* vendor = f.findChild<QLabel*>(QStringLiteral("VendorShown"));
    auto* sales = f.findChild<QLabel*>(QStringLiteral("SalesmanShown"));
    auto* balance = f.findChild<QLabel*>(QStringLiteral("OrderBalance"));
    // The labels exist only once finishList has made them. A selection reported earlier is passed
    // over, and finishList calls showOrder itself at its end.
    if (!vendor || !sales || !balance)
        return;
    const data::PurOrder* pur = current(f);
    vendor->setText(QStringLiteral("Vendor: %1").arg(pur ? pur->Vendor.qstr().trimmed() : QString()));
    sales->setText(QStringLiteral("Sales ID #: %1").arg(pur ? pur->SalesmanNo.qstr().trimmed() : QString()));
    // A void order's balance is shown blank.
    const double owed = pur && !pur->VoidPurchaseOrder ? picture::round(pur->AmountOwed, 2) : 0.0;
    const QString shown = pur && !pur->VoidPurchaseOrder ? picture::format(money, owed).trimmed() : QString();
    balance->setText(QStringLiteral("PO Balance: %1").arg(shown));
    // The amount is already rounded here, so 25.00 shows red, -5.00 in credit shows blue, and
    // 0.004 is black like a settled order.
    const QColor colour = owed > 0 ? QColor(255, 0, 0) : owed < 0 ? QColor(0, 0, 255) : QColor(0, 0, 0);
    balance->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
}

DocumentList orderList(const QString& money)
{
    DocumentListRules r;
    r.copy = rule(&OrderButtons::copy);
    r.voiding = rule(&OrderButtons::voiding);
    r.memo = rule(&OrderButtons::memo);
    r.email = rule(&OrderButtons::email);
    r.partyName = [](ListFrame& f) { return current(f)->Vendor.qstr().trimmed(); };
    // An order that was received and still has a balance is not voided: the operator is told and
    // the void stops here. Received and settled, or owing but not received, it passes. The test
    // reads the context's PUR, so the order has to be there before the question is put.
    r.mayVoid = [](ListFrame& f) {
        const data::PurOrder& order = f.context().PUR;
        if (order.DateRecveived != 0 && order.AmountOwed > 0) {
            data::Library::get().errors()->show(QString::fromLatin1(ReceivedOwedText), errors::caption::ExcuseMe);
            return false;
        }
        return true;
    };
    r.selected = [money](ListFrame& f) { showOrder(f, money); };
    return DocumentList(orderListKind(), std::move(r));
}

// The order's own buttons: its payments, its shipment and its receiving.
std::vector<lists::ListConfig::RowButton> ownButtons(const DocumentList& part)
{
    // Each of the order's own buttons runs through here. The action is skipped unless bringIn
    // succeeds, since the actions below read the order from the context's PUR. The lambda keeps
    // its own copy of part because the button outlives this function.
    auto act = [part](void (*action)(ListFrame&, const DocumentList&)) {
        return [part, action](ListFrame& f) {
            if (part.bringIn(f))
                action(f, part);
        };
    };
    auto payment = [](ListFrame& f, const DocumentList& part) {
        data::Globals& glo = data::GLO();
        // StartUp and TestData are set before the call so that the payment window finds them;
        // StartUp goes back to 0 when the window returns.
        glo.StartUp = 1;
        // The order is stored with its charge: the payments are made against it.
        glo.TestData = 2;
        // The number is kept apart from PUR, which may hold another order by the time the window
        // returns; showAgain then gets the order the payments were made for.
        const files::Int32 orderNo = f.context().PUR.POrderNo;
        f.callForRow(PaymentWindow, {}, [&f, part, orderNo] {
            data::GLO().StartUp = 0;
            part.showAgain(f, orderNo);
        });
    };
    auto track = [](ListFrame& f, const DocumentList&) {
        data::Context& ctx = f.context();
        fillin::trackShipment(*data::Library::get().errors(), ctx.SET, ctx.PUR.SHIPPINGTRACKINGNO.qstr().trimmed());
    };
    auto receive = [](ListFrame& f, const DocumentList& part) {
        data::Context& ctx = f.context();
        const files::Int32 orderNo = ctx.PUR.POrderNo;
        data::GLO().PurchaseOrderNo = orderNo;
        {
            // The block ends before the receiving list is called, so the two files are held just
            // while the receipt rows are added. When the rows cannot be added, the list is not
            // called at all.
            files::FileInUse lines(ctx.Access.PurDescription), receipts(ctx.Access.Ststrend);
            if (!rules::addReceiptRows(ctx, orderNo))
                return;
        }
        f.callForRow(ReceivingList, {}, [&f, part, orderNo] { part.showAgain(f, orderNo); });
    };
    // Brw::PurchaseOrder picks these by position: 0 is Payment, 1 is Track and 2 is Received. If
    // the order changes here, the indexes there must follow.
    return {
        {"Payment", "Payme&nt", "Payments of the Highlighted Purchase Order...", PaymentRight,
         rule(&OrderButtons::payment), act(payment)},
        {"Track", "Track &USPS", "Track the Shipment of the Highlighted Purchase Order...", 0,
         rule(&OrderButtons::track), act(track)},
        {"Received", "&Received", "Receive the Stock of the Highlighted Purchase Order...", ReceivedRight,
         rule(&OrderButtons::received), act(receive)},
    };
}

// What the list shows beyond the buttons of its rows.
void finishList(ListFrame& frame, const QString& money)
{
    auto guard = [&frame](bool OrderButtons::*state) {
        return [&frame, state] { return rule(state)(frame); };
    };
    frame.guardButton("Query", QueryRight, guard(&OrderButtons::query));
    frame.guardButton("Print", PrintRight, guard(&OrderButtons::print));
    if (QWidget* totals = frame.findChild<QWidget*>(QStringLiteral("Totals")))
        frame.showWithRight(totals, TotalsRight);

    auto* info = new QWidget(&frame);
    info->setObjectName(QStringLiteral("Information"));
    auto* row = new QHBoxLayout(info);
    row->setContentsMargins(0, 0, 0, 0);
    // These object names are what showOrder searches for; one renamed label would leave all three
    // unfilled.
    for (const char* name : {"VendorShown", "SalesmanShown", "OrderBalance"}) {
        auto* l = new QLabel(info);
        l->setObjectName(QString::fromLatin1(name));
        row->addWidget(l);
    }
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("Notes: P-Printed  E-Emailed"), info));
    frame.insertAboveButtons(info);
    const std::pair<const char*, const char*> tips[] = {
        {"Close", "Close Purchase Orders..."},
        {"Insert", "Add a New Purchase Order..."},
        {"Change", "Change the Highlighted Purchase Order..."},
        {"Delete", "Delete the Highlighted Purchase Order..."},
        {"Print", "Print the Highlighted Purchase Order..."},
    };
    for (const auto& [button, tip] : tips)
        frame.button(button)->setToolTip(QString::fromLatin1(tip));
    showOrder(frame, money);
}

// Order and customer numbers are entered as text; the dates and the amount paid use the pictures
// handed in, so they are typed as the list shows them. Amount Paid alone is not wrapped in UPPER.
std::vector<window::QueryField> queryFields(const QString& date, const QString& money)
{
    const QString text = QStringLiteral("@s20");
    return {{"Purchase Order #", "UPPER(PUR:POrderNo)", text},
            {"Job Order #", "UPPER(PUR:JobOrderNo)", text},
            {"Date", "UPPER(PUR:Date)", date},
            {"Vendor Account #", "UPPER(PUR:AccountNo)", text},
            {"Vendor", "UPPER(PUR:Vendor)", text},
            {"Customer #", "UPPER(PUR:CustomerNo)", text},
            {"Customer Last Name", "UPPER(PUR:CustomerLName)", text},
            {"Customer First Name", "UPPER(PUR:CustomerFName)", text},
            {"Sales ID", "UPPER(PUR:SalesmanNo)", text},
            {"Date Received", "UPPER(PUR:DateRecveived)", date},
            {"Shipping Name", "UPPER(PUR:SName)", text},
            {"Shipping Company", "UPPER(PUR:SCompany)", text},
            {"Shipping City", "UPPER(PUR:SCity)", text},
            {"Shipping State", "UPPER(PUR:SState)", text},
            {"Shipping County", "UPPER(PUR:SCounty)", text},
            {"Shipping Country", "UPPER(PUR:SCountry)", text},
            {"Shipping Postal Code", "UPPER(PUR:SZipCode)", text},
            {"Memo", "UPPER(PUR:Memos)", text},
            {"Amount Paid", "PUR:AmountPaid", money}};
}

// The taxes of the totals line, by the company's tax system.
QString totalsTaxes(const data::TotalInv& t, rules::TaxSystem system, const std::function<QString(double)>& f)
{
    using rules::TaxSystem;
    // TAX carries the first figure under each caption, be it PST, VAT, state tax, GST or HST.
    // Under GST/PST the caller must have copied GST into COUNTYTAX first: a TAX of 7 and a
    // COUNTYTAX of 5 then read as PST 7 and GST 5. Other adds nothing to the line.
    switch (system) {
    // The GST figure stands where the county tax would (see the totals line).
    case TaxSystem::CanadianGstPst: return QStringLiteral("   PST: %1   GST: %2").arg(f(t.TAX), f(t.COUNTYTAX));
    case TaxSystem::European: return QStringLiteral("   VAT: %1").arg(f(t.TAX));
    case TaxSystem::UnitedStates:
        return QStringLiteral("   State Tax: %1   County Tax: %2   City Tax: %3")
            .arg(f(t.TAX), f(t.COUNTYTAX), f(t.CITYTAX));
    case TaxSystem::International:
    case TaxSystem::Australia: return QStringLiteral("   GST: %1").arg(f(t.TAX));
    case TaxSystem::CanadianHst: return QStringLiteral("   HST: %1").arg(f(t.TAX));
    case TaxSystem::Other: break;
    }
    return {};
}

} // namespace

} // namespace tables::purchasing

namespace Brw {

using namespace tables::purchasing;

QWidget* PurchaseOrder(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // The settings are read before anything else, as the pictures, filters, columns and colours
    // below are fixed from them; a setting changed later does not reach a list already open.
    data::readSetUp(ctx);
    data::readSetRep(ctx);
    const data::Globals& glo = data::GLO();
    using tables::moneyPicture;
    const QString money = moneyPicture(ctx.SET, glo.CurrencyName.qstr(), 0);
    const QString taxMoney = moneyPicture(ctx.SET, glo.CurrencyName4.qstr(), 4);
    const QString discountMoney = moneyPicture(ctx.SET, glo.CurrencyName6.qstr(), 6);
    const QString date = tables::datePicture(ctx.SET, glo.DateName.qstr());
    const bool taxed = ctx.SET.TAXPURCHASEORDER != 0;
    const rules::TaxSystem system = rules::taxSystem(ctx.SET.DisplayTaxType.str());
    const bool hidePaid = ctx.SET.HidePaidPurchaseOrders != 0;
    const bool redLine = ctx.SET.REDLINEPURCHASEORDER != 0;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Positions in c.columns below, counted from 0: CCost is 5 and CDiscount is 16. The two must
    // keep the same order, or the tabs show the wrong columns.
    enum { CN, CNo, CDate, CAccount, CVendorDisc, CCost, CTotal, CPaid, CUpdated, CVendor, CCustomer, CCustNo,
           CSales, CInvoice, CTax, CSecond, CDiscount };

    lists::ListConfig c;
    c.queryName = QStringLiteral("Brw:PurchaseOrders");
    c.actions = tables::DocumentList::actions({{PaymentRight, "Payment"},
                                                 {PrintRight, "Print"},
                                                 {QueryRight, "Query"},
                                                 {MemoRight, "Memo"},
                                                 {ReceivedRight, "Received"},
                                                 {TotalsRight, "Totals"}});
    c.caption = QStringLiteral("Purchase Orders...");
    c.tabEntry = QStringLiteral("PurTabChoice");
    // The heading stays Tax for the United States. It also does under HST and Other, but there no
    // tab shows this column.
    QString taxHeading = QStringLiteral("Tax");
    if (system == rules::TaxSystem::CanadianGstPst)
        taxHeading = QStringLiteral("PST");
    else if (system == rules::TaxSystem::European)
        taxHeading = QStringLiteral("VAT");
    else if (system == rules::TaxSystem::International || system == rules::TaxSystem::Australia)
        taxHeading = QStringLiteral("GST");
    c.columns = {{"N", "Printed", "@s1", 2},
                 {"PO #", "POrderNo", "@n08", 9, right},
                 {"Date", "Date", date, 10},
                 {"Account #", "AccountNo", "@s20", 12},
                 {"Vendor Disc", "VENDORDISCOUNT", discountMoney, 10, right},
                 {"Cost", "COST", money, 11, right},
                 {"Total", "TOTALDUE", money, 11, right},
                 {"Date Paid", "DATEPAID", date, 10},
                 {"Updated", "DateRecveived", date, 10},
                 {"Vendor", "Vendor", "@s20", 20},
                 {"Customer", "Customer", "@s40", 22},
                 {"Cust #", "CustomerNo", "@s10", 10},
                 {"Sales ID #", "SalesmanNo", "@s10", 10},
                 {"Invoice #", "InvoiceNo", "@n08", 9, right},
                 {taxHeading, "TAX", taxMoney, 10, right},
                 {system == rules::TaxSystem::CanadianHst ? QStringLiteral("HST") : QStringLiteral("GST"), "GST",
                  taxMoney, 10, right},
                 {"Discount", "DISCOUNTAMOUNT", money, 11, right}};
    // The tax columns that follow Cost while the orders carry taxes.
    std::vector<int> t;
    // GST/PST needs both tax columns and gives up the discount for them. HST uses CSecond, which
    // reads the order's GST field, and Other leaves the list empty.
    switch (system) {
    case rules::TaxSystem::CanadianGstPst: t = {CTax, CSecond}; break;
    case rules::TaxSystem::CanadianHst: t = {CSecond, CDiscount}; break;
    case rules::TaxSystem::Other: break;
    default: t = {CTax, CDiscount}; break;
    }
    // Untaxed orders take the plain list as it stands. Taxed ones get head, Cost, the columns in t
    // and then tail: under the European system the number tab shows N, PO #, Date, Account #,
    // Cost, VAT, Discount, Total and Date Paid, so Vendor Disc and Updated make way.
    auto cols = [&](std::vector<int> plain, std::vector<int> head, std::vector<int> tail) {
        if (!taxed)
            return plain;
        head.push_back(CCost);
        head.insert(head.end(), t.begin(), t.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Only the taxed invoice tab uses this: spreadsheet style ends it with Total instead of
    // Updated.
    const int lastInvoice = ctx.SET.SPREADSHEETSTYLE ? CTotal : CUpdated;
    // The index chooses the filter, while the totals line goes by the tab number the list passes,
    // so the tabs have to stand in the order orderTabTotals expects.
    auto tab = [&](const char* title, const files::KeyRef& key, const char* locator, int index,
                   std::vector<int> columns) {
        return lists::ListConfig::Tab{QString::fromLatin1(title), &key.get(), QString::fromLatin1(locator),
                                      orderTabFilter(index, hidePaid), std::move(columns)};
    };
    c.tabs = {
        tab("&Purchase Order #", data::PurOrder::POrderNo_Key, "Search by PO #:", NumberTab,
            cols({CN, CNo, CDate, CAccount, CVendorDisc, CCost, CTotal, CPaid, CUpdated}, {CN, CNo, CDate, CAccount},
                 {CTotal, CPaid})),
        tab("Dat&e", data::PurOrder::Date_Key, "Search by Date:", DateTab,
            cols({CN, CDate, CNo, CAccount, CVendorDisc, CCost, CTotal, CPaid, CUpdated}, {CN, CDate, CNo, CAccount},
                 {CTotal, CPaid})),
        tab("Vendor &Acct #", data::PurOrder::VendorNo_Key, "Search by Vendor Acct #:", AccountTab,
            cols({CN, CAccount, CNo, CDate, CVendorDisc, CCost, CTotal, CPaid, CUpdated}, {CN, CAccount, CNo, CDate},
                 {CTotal, CPaid})),
        tab("&Vendor", data::PurOrder::Vendor_Key, "Search by Vendor:", VendorTab,
            cols({CN, CVendor, CNo, CDate, CCost, CTotal, CPaid, CUpdated}, {CN, CVendor, CNo, CDate}, {CTotal, CPaid})),
        tab("Cust&omer", data::PurOrder::CustomerName_Key, "Search by Customer:", CustomerTab,
            cols({CN, CCustomer, CCustNo, CNo, CDate, CCost, CTotal, CUpdated}, {CN, CCustomer, CNo, CDate}, {CTotal})),
        tab("&Sales ID #", data::PurOrder::SalesmanNo_Key, "Search by Sales Representive ID #:", SalesTab,
            cols({CN, CSales, CNo, CAccount, CDate, CCost, CTotal, CPaid, CUpdated}, {CN, CSales, CNo, CAccount, CDate},
                 {CPaid})),
        tab("&Invoice #", data::PurOrder::InvoiceNo_Key, "Search by Invoice #:", InvoiceTab,
            cols({CN, CInvoice, CCustNo, CNo, CAccount, CDate, CCost, CTotal, CPaid, CUpdated},
                 {CN, CInvoice, CCustNo, CNo, CAccount, CDate}, {lastInvoice})),
    };
    lists::tipTabs(c.tabs, {"Sort by Purchase Order #...", "Sort Purchase Orders by Date...",
                            "Sort Purchase Orders by Vendor Account #...", "Sort Purchase Orders by Vendor Name...",
                            "Sort Purchase Orders by Customer Name...", "Sort Invoices by Salesperson...",
                            "Sort by Invoice #..."});
    // The vendor is joined by name to bring in its email address, without which orderButtons keeps
    // Email closed.
    c.joins = {{&data::Vendor::table(), &data::Vendor::Vendor_Key.get(), {{"Vendor", "Vendor"}}, false,
                {"Vendor", "EmailAddress"}}};
    c.printBit = PrintRight;
    c.queryFields = queryFields(date, money);
    c.tabColours = true;
    // The setting is captured by value, like those of the totals line below, because the callbacks
    // run after this function has returned.
    c.rowColours = [redLine](const files::Row& row) {
        return orderRowColours(static_cast<const data::PurOrder&>(*row.record), redLine);
    };
    const QString shipping =
        taxed && system == rules::TaxSystem::European ? QStringLiteral("Delivery") : QStringLiteral("Shipping");
    c.totalsLine = [money, taxMoney, shipping, taxed, system](data::Context& ctx, int tab) {
        // These are stored figures chosen by tab alone, not a sum of the rows shown, so hiding
        // paid orders does not change them. Without a stored record the line is blank.
        const std::optional<data::TotalInv> stored = rules::RunningTotals(ctx).stored(orderTabTotals(tab));
        if (!stored)
            return QString();
        // The line's own copy: under GST/PST the county-tax place shows the GST, never stored.
        data::TotalInv t = *stored;
        if (system == rules::TaxSystem::CanadianGstPst)
            t.COUNTYTAX = t.GST;
        auto f = [&](double v) { return picture::format(money, v).trimmed(); };
        auto ft = [&](double v) { return picture::format(taxMoney, v).trimmed(); };
        // The values go in through one arg call, which fills the places in a single pass. The %5
        // place takes the whole tax text and is empty for untaxed orders.
        return QStringLiteral("Cost: %1   Discount: %2   %3: %4%5   Total: %6   Total # POs: %7")
            .arg(f(t.COST), f(t.DISCOUNT), shipping, f(t.SHIPPING), taxed ? totalsTaxes(t, system, ft) : QString(),
                 f(t.TOTALDUE), QString::number(t.TotalItems));
    };
    c.updatesInMenu = true;
    c.menuItems = {QStringLiteral("Copy"),  QStringLiteral("Void"),     QStringLiteral("Payment"),
                   QStringLiteral("Track"), QStringLiteral("Memo"),     QStringLiteral("Received"),
                   QStringLiteral("Print")};
    c.frameEvent = 1026;
    c.queryEvent = 1041;
    const tables::DocumentList part = orderList(money);
    const std::vector<lists::ListConfig::RowButton> own = ownButtons(part);
    using tables::DocumentList;
    c.rowButtons = {part.button(DocumentList::Copy), part.button(DocumentList::Void), own[0], own[1],
                    part.button(DocumentList::Memo), own[2], part.button(DocumentList::Email)};
    part.install(c);
    // The configuration is moved into the call, so nothing should read c after this. When open
    // gives no frame, the caller gets null and finishList does not run.
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    finishList(*frame, money);
    return frame;
}

} // namespace Brw
