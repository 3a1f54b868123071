/*
 * Builds five tag-and-print lists and registers them with the runtime by name. An opening function
 * takes the launch mode from the globals where its list depends on one, reads the settings into
 * Opened, fills a ListConfig with tabs, columns and row colours, and hands it with a mode table to
 * lists::openSelection. The mode tables and colour rules are plain functions of their arguments,
 * so they can be checked without a window. Tags live in sets named by data constants, and credit
 * memos keep the customer tags in step with their own.
 */
#include "tables/selection/SelectionLists.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "data/tagging/Tagging.h"
#include "platform/access/Access.h"
#include "shared/lists/ListFrame.h"
#include "tables/common/Pictures.h"
#include "tables/invoices/InvoiceList.h"

#include <QLabel>
#include <QPushButton>

using lists::ListConfig;
using lists::SelectionMode;

namespace tables::selection {

namespace {

// Goes into both the action list and ListConfig::printBit in selectionConfig, so the right that is
// offered and the right that guards Print stay the same bit.
constexpr int PrintBit = 1;
const QString Print = QStringLiteral("&Print");
const QString Email = QStringLiteral("Email");

// The price sheet of an order: its portrait form when photos are left out.
QString priceSheet(const ModeSettings& s, const char* order)
{
    // The order is part of the procedure name: "Category" gives Prn:InventoryPriceSheetCategory,
    // and Prn:InventoryPriceSheetCategoryPortrait when photos are left out. A new order needs
    // procedures registered under both spellings.
    const QString name = QStringLiteral("Prn:InventoryPriceSheet") + QLatin1String(order);
    return s.noPhoto ? name + QStringLiteral("Portrait") : name;
}

// Positions in the stock list's c.tabs, counted from 0, so CategoryTab is 3. Reordering the tabs
// there without reordering these names makes the modes open on the wrong tab.
enum StockTab { StockNoTab, ManufacturerTab, PartNoTab, CategoryTab, DescriptionTab, VendorTab };

// What every selection list reads as it opens.
struct Opened {
    // Copied out of the records as the list opens, so a later change to the setup or report record
    // does not alter a list already on screen.
    ModeSettings modes;
    bool redLineStock = false, redLinePurchases = false, aboveMinimum = false;
    QString datePicture;
};

// The two records are read independently: if one cannot be read, its flags keep their false
// defaults while the other's still apply.
Opened readOpened(data::Context& ctx)
{
    Opened o;
    if (data::readSetUp(ctx)) {
        o.modes.makePdf = ctx.SET.MakePDF != 0;
        // The two red-line settings count as on at exactly 1, while the other flags here accept
        // any value but 0.
        o.redLineStock = ctx.SET.REDLINEINVENTORY == 1;
        o.redLinePurchases = ctx.SET.REDLINEPURCHASEORDER == 1;
    }
    if (data::readSetRep(ctx)) {
        o.modes.barCodeLabels = ctx.SER.FREE3OF9VALUE != 0;
        o.modes.noPhoto = ctx.SER.DONOTPRINTPHOTO != 0;
        o.modes.upsBarCode = ctx.SER.UPSCSValue != 0;
        o.modes.reverseLogo = ctx.SER.ReverseLogo != 0;
        o.aboveMinimum = ctx.SER.PRINTITEMSABOVEMIN != 0;
    }
    // Made after readSetUp because it takes the date format from ctx.SET.
    o.datePicture = tables::datePicture(ctx.SET, data::GLO().DateName.qstr());
    return o;
}

// The frame's part every selection list shares: its rights, buttons and tags.
ListConfig selectionConfig(const char* procedure, const char* caption, const char* help, const files::TableDesc& table,
                           ListConfig::Tagging tagging)
{
    // Leaves tabs, columns, joins and row colours to the caller, which adds them before
    // openSelection. The table is kept by address, so it has to outlive the list.
    ListConfig c;
    c.procedure = QString::fromLatin1(procedure);
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"}, {PrintBit, "Print"}});
    c.caption = QString::fromLatin1(caption);
    c.helpPage = QString::fromLatin1(help);
    c.table = &table;
    c.printBit = PrintBit;
    c.tagging = std::move(tagging);
    c.tabColours = true;
    return c;
}

// The default tips serve the stock, vendor and sales lists. Credit memos replace the cancel tip,
// purchase orders both.
lists::Selection selection(std::vector<SelectionMode> modes, int launch, const char* printTip,
                           const char* cancelTip = "Close and Return...", const char* helpTip = "Display Help Window...")
{
    lists::Selection s;
    s.modes = std::move(modes);
    s.launch = launch;
    s.printTip = QString::fromLatin1(printTip);
    s.cancelTip = QString::fromLatin1(cancelTip);
    s.helpTip = QString::fromLatin1(helpTip);
    return s;
}

void noteMarks(lists::ListFrame& list)
{
    // The list is the label's parent, so Qt deletes the label along with it.
    auto* note = new QLabel(QStringLiteral("Notes: P-Printed  E-Emailed"), &list);
    note->setObjectName(QStringLiteral("Notes"));
    list.insertAboveButtons(note);
}

// The vendor and sales-person lists' tag buttons end their tips with dots.
QWidget* withDottedTagTips(lists::ListFrame* list)
{
    // A null list is passed on as it is, so callers can wrap openSelection directly, and a button
    // the list does not have is skipped.
    if (list)
        for (const char* name : {"Tag", "Untag", "TagAll", "UntagAll"})
            if (QPushButton* b = list->button(QString::fromLatin1(name)))
                b->setToolTip(b->toolTip() + QStringLiteral("..."));
    return list;
}

// Ties credit memos to their customers for followOwnerTag: the memo table, its key by customer,
// the memo number, then the tag sets of memos and of customers. It sits at namespace scope so that
// the tagging callback can use it for as long as the list lives.
const lists::OwnedDocuments memosOfCustomers{&data::Credit::table(), &data::Credit::Customer_Key.get(),
                                             QStringLiteral("CreditMemoNo"), data::CreditMemoTags, data::CustomerTags};

} // namespace

// A row holds the launch mode, caption, button text, opening tab and the procedure to start. Modes
// 26 and 28 start the same price sheet and differ in the button, Email or Print. With noPhoto set,
// mode 37 opens on tab 1 and starts Prn:InventoryPriceSheetManufacturerPortrait.
std::vector<SelectionMode> stockModes(const ModeSettings& s)
{
    const QString byStockNo = QStringLiteral("Select Inventory Items for Price Sheet by Stock #...");
    return {
        {15, QStringLiteral("Select Inventory Items for Labels..."), Print, StockNoTab,
         s.barCodeLabels ? QStringLiteral("Prn:InventoryLabelBarCode") : QStringLiteral("Prn:InventoryLabel")},
        {26, byStockNo, Email, StockNoTab, priceSheet(s, "StockNo")},
        {27, QStringLiteral("Select Inventory Items for Price Sheet by Category..."), Print, CategoryTab,
         priceSheet(s, "Category")},
        {28, byStockNo, Print, StockNoTab, priceSheet(s, "StockNo")},
        {34, {}, Print, StockNoTab, QStringLiteral("Prn:InventoryConsolidationIndividualDate")},
        {35, {}, Print, StockNoTab, QStringLiteral("Prn:InventoryConsolidationStockNo")},
        {36, {}, Print, StockNoTab, QStringLiteral("Prn:InventoryConsolidationStockNoWCustomer")},
        {37, QStringLiteral("Select Inventory Items for Price Sheet by Manufacturer..."), Print, ManufacturerTab,
         priceSheet(s, "Manufacturer")},
        {40, QStringLiteral("Select Inventory Items to Delete..."), QStringLiteral("&Delete"), StockNoTab,
         QStringLiteral("Win:RemoveInventoryRecord"), QStringLiteral("Delete Tagged Items...")},
        {42, QStringLiteral("Select Inventory Items for Price Sheet by Description..."), Print, DescriptionTab,
         priceSheet(s, "Description")},
        // Any other mode opens on the first tab and starts nothing.
        {SelectionMode::AnyLaunch, {}, Print, StockNoTab, {}},
    };
}

// The tab is -1 in these rows, as no StockTab applies; the vendor list names a tabEntry in its
// configuration instead. Mode 11 is the one row that depends on a setting. Unlike the stock table
// there is no AnyLaunch row, so a new launch mode needs a row of its own.
std::vector<SelectionMode> vendorModes(const ModeSettings& s)
{
    return {
        {10, QStringLiteral("Select Vendor(s) for Inventory Consolidation..."), Print, -1,
         QStringLiteral("Prn:InventoryConsolidationVendor")},
        {11, QStringLiteral("Select Vendor(s) for Vendor Address Labels..."), Print, -1,
         s.upsBarCode ? QStringLiteral("Prn:VendorLabelwithBarCode") : QStringLiteral("Prn:VendorLabel")},
        {25, {}, Print, -1, QStringLiteral("Prn:PurOrderConsolidationVendor")},
        {43, {}, Print, -1, QStringLiteral("Prn:InventoryConsolidationVendorCoOp")},
        {44, {}, Print, -1, QStringLiteral("Prn:InventoryBackOrderVendor")},
        {45, {}, Print, -1, QStringLiteral("Win:BestSeller")},
        {46, {}, Print, -1, QStringLiteral("Prn:InventoryReceivedVendor")},
    };
}

// No setting changes a procedure here, which is why this table takes no ModeSettings and the sales
// list opens without calling readOpened.
std::vector<SelectionMode> salesModes()
{
    return {
        {22, QStringLiteral("Select Sales Representive(s) for Annual Report..."), Print, -1,
         QStringLiteral("Prn:SalesPersonTotalAnnual")},
        {23, QStringLiteral("Select Sales Representive(s) for Daily/Weekly Report..."), Print, -1,
         QStringLiteral("Prn:SalesPersonTotalDailyWeekly")},
        {24, QStringLiteral("Select Sales Representive(s) for Monthly Report..."), Print, -1,
         QStringLiteral("Prn:SalesPersonTotalMonthly")},
        {51, {}, Print, -1, QStringLiteral("Prn:SalesPersonTotalStockNo")},
        {52, {}, Print, -1, QStringLiteral("Prn:SalesPersonTotalInvoice")},
        {55, {}, Print, -1, QStringLiteral("Prn:SalesPersonTotalPaidInvoice")},
    };
}

// The reversed-logo setting picks between two separate procedures, so a change to the printed
// purchase order has to be made in both.
std::vector<SelectionMode> purchaseOrderModes(const ModeSettings& s)
{
    // One behaviour whatever the launch mode.
    return {{SelectionMode::AnyLaunch, QStringLiteral("Select Purchase Orders for Printing..."), Print, -1,
             s.reverseLogo ? QStringLiteral("Prn:PurchaseOrderTaggedReverse") : QStringLiteral("Prn:PurchaseOrderTagged")}};
}

// Each mode looks at its own setting: printing (7) at reverseLogo, mailing (50) at makePdf. Mode
// 50 is also tested in GetCreditMemoPrintMulitple to filter the rows, so the number must change in
// both places.
std::vector<SelectionMode> creditMemoModes(const ModeSettings& s)
{
    return {
        {7, QStringLiteral("Select Credit Memos for Printing..."), Print, -1,
         s.reverseLogo ? QStringLiteral("Prn:CreditMemoTaggedReverse") : QStringLiteral("Prn:CreditMemoTagged")},
        {50, QStringLiteral("Select Credit Memos to Email..."), Email, -1,
         s.makePdf ? QStringLiteral("Win:ProcessTaggedCreditMemo") : QStringLiteral("Win:EmailCreditMemoTagged")},
    };
}

window::RowColours stockRowColours(bool redLine, const data::Stock& sto)
{
    // Stock equal to its minimum still counts as low: with a minimum of 5, an item with 5 left is
    // red and one with 6 is plain. Items whose stock is not tracked stay plain however low the
    // amount.
    if (!redLine || sto.DoNotTrackStock != 0 || sto.AmountInStock > sto.MinAmount)
        return {};
    // The second colour is an invalid QColor, which in Qt means no colour set, so red is the one
    // colour this rule supplies.
    return invoices::invoiceListColours({QColor(255, 0, 0), QColor()});
}

window::RowColours purchaseOrderRowColours(bool redLine, const data::PurOrder& pur)
{
    // Uses the invoice list's rules for owed and void rows, so a change to those colours shows
    // here too. A purchase order counts as void at exactly 1.
    return invoices::invoiceListColours(
        invoices::owedRowColours(redLine, pur.AmountOwed, pur.VoidPurchaseOrder == 1));
}

window::RowColours creditMemoRowColours(const data::Credit& cre)
{
    // Any value but 1 gives an empty set of colours, so the row keeps the list's own.
    if (cre.VoidCreditMemo != 1)
        return {};
    // Grey, and white on grey while highlighted.
    return {QColor(176, 176, 176), QColor(), QColor(255, 255, 255), QColor(128, 128, 128)};
}

QString creditMemoCustomerName(const data::Credit& cre)
{
    // Both fields are trimmed first, so a name of blanks counts as empty and gives way to the
    // company. When both are blank the result is an empty string.
    const QString name = cre.CUSTOMER.qstr().trimmed();
    return name.isEmpty() ? cre.Company.qstr().trimmed() : name;
}

} // namespace tables::selection

namespace Brw {

using namespace tables::selection;

QWidget* GetInventoryPrintLableAllOnHand(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // The launch mode is read once, here, and the same value then serves the mode table and the
    // delete question, even if the global changes while the list is open.
    const int launch = data::GLO().StartUp;
    const Opened o = readOpened(ctx);
    ListConfig c = selectionConfig(StockSelection, "Select Inventory Item(s)...", "idh_brwinventoryprn.htm",
                                   data::Stock::table(), {data::StockTags, true, QStringLiteral("StockNo")});
    // With the setting on, five tabs list items with stock above zero. The Category tab uses the
    // stricter filter below, which also drops items that have no category.
    const QString inStock = o.aboveMinimum ? QStringLiteral("(STO:AmountInStock>0)") : QString();
    const QString withCategory =
        o.aboveMinimum ? QStringLiteral("(STO:AmountInStock>0 and Sto:Catagory<>'')") : QString();
    // Positions in c.columns below, counted from 0, by which each tab orders its columns. Every
    // tab starts with the two marks D and S, then shows the field it searches by. Inserting or
    // moving a column means changing this enum as well.
    enum { D, S, No, Cat, Desc, Maker, Part, Vendor };
    c.tabs = {
        {"&Stock #", &data::Stock::StockNo_Key.get(), "Search by Stock #:", inStock, {D, S, No, Cat, Desc}},
        {"&Manufacturer",
         &data::Stock::Manufactur_Key.get(),
         "Search by Manufacturer:",
         inStock,
         {D, S, Maker, Part, Desc}},
        {"P&art #", &data::Stock::PartNo_Key.get(), "Search by Part #:", inStock, {D, S, Part, Maker, Desc}},
        {"Categor&y", &data::Stock::Catagory_Key.get(), "Search by Category:", withCategory, {D, S, Cat, No, Desc}},
        {"&Description",
         &data::Stock::Description_Key.get(),
         "Search by Description:",
         inStock,
         {D, S, Desc, No, Cat}},
        {"&Vendor", &data::Stock::Vendor_Key.get(), "Search by Vendor:", inStock, {D, S, Vendor, Part, Desc}},
    };
    c.columns = {{"D", "DiscontinueItem", "@s1", 2, Qt::AlignCenter},
                 {"S", "SpecialItem", "@s1", 2, Qt::AlignCenter},
                 {"Stock #", "StockNo", "@s20", 20},
                 {"Category", "Catagory", "@s10", 10},
                 {"Description", "Description", "@s250", 37},
                 {"Manufacturer", "Manufactur", "@s10", 14},
                 {"Part #", "PartNo", "@s20", 20},
                 {"Vendor", "Vendor", "@s10", 14}};
    // The flag is captured by value because the local o is gone by the time the list paints its
    // rows. The cast relies on c.table being the stock table.
    c.rowColours = [redLine = o.redLineStock](const files::Row& row) {
        return stockRowColours(redLine, static_cast<const data::Stock&>(*row.record));
    };
    lists::Selection s = selection(stockModes(o.modes), launch, "Print Tagged Inventory...");
    // Deleting cannot be undone: the operator confirms the count first.
    if (launch == 40)
        s.confirm = [&ctx](const QString& procedure) -> std::optional<QString> {
            // Counted when the question is due and not when the list opens, so the number matches
            // the tags of that moment. With 3 tagged the operator is asked "Delete 3 tagged stock
            // items?"; any answer but yes returns nullopt and no procedure. With none tagged the
            // question is skipped and the procedure name goes back unchanged.
            const int tagged = data::CNTTAGPOS_(ctx, data::StockTags);
            if (tagged > 0 &&
                !data::Library::get().errors()->askYes(QStringLiteral("Delete %1 tagged stock items?").arg(tagged),
                                                       errors::caption::ConfirmDelete, errors::No))
                return std::nullopt;
            return procedure;
        };
    return lists::openSelection(ctx, std::move(c), std::move(s));
}

QWidget* GetVendorPrintLabelInventory(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    const int launch = data::GLO().StartUp;
    const Opened o = readOpened(ctx);
    ListConfig c = selectionConfig(VendorSelection, "Select Vendor(s)...", "idh_brwvendorsprintlabelsinven.htm",
                                   data::Vendor::table(), {data::VendorTags, true, QStringLiteral("Vendor")});
    c.tabEntry = QStringLiteral("GetVenPrnTabChoice");
    // Positions in c.columns below. Each tab moves its own search field to the front and keeps the
    // other two after it.
    enum { Name, Contact, Account };
    c.tabs = {
        {"&Vendor", &data::Vendor::Vendor_Key.get(), "Search by Vendor:", {}, {Name, Contact, Account}},
        {"&POC", &data::Vendor::VendorName_Key.get(), "Search by POC:", {}, {Contact, Name, Account}},
        {"Acc&ount #", &data::Vendor::VendorNo_Key.get(), "Search by Account #:", {}, {Account, Name, Contact}},
    };
    c.columns = {{"Vendor", "Vendor", "@s20", 21}, {"Vendor POC", "VendorPOC", "@s40", 21},
                 {"Account #", "AccountNo", "@s20", 21}};
    return withDottedTagTips(lists::openSelection(
        ctx, std::move(c), selection(vendorModes(o.modes), launch, "Print Tagged Vendors...")));
}

QWidget* GetSalesPersonPrintSale(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    const int launch = data::GLO().StartUp;
    ListConfig c = selectionConfig(SalesSelection, "Select Sales Representive(s)...", "idh_brwsalesmanprintsales.htm",
                                   data::Salesman::table(), {data::SalesTags, true, QStringLiteral("SalesNo")});
    c.tabEntry = QStringLiteral("GetSalPrnTabChoice");
    // The numbers are column positions: 0 is the sales ID and 1 the name, so the Name tab shows
    // the name first.
    c.tabs = {
        {"&ID #", &data::Salesman::SalesmanNo_Key.get(), "Search by Sales Rep ID #:", {}, {0, 1}},
        {"&Name", &data::Salesman::SalesmanName_Key.get(), "Search by Last Name:", {}, {1, 0}},
    };
    c.columns = {{"Sales ID #", "SalesNo", "@s10", 11}, {"Name", "SALESMAN", "@s40", 36}};
    return withDottedTagTips(
        lists::openSelection(ctx, std::move(c), selection(salesModes(), launch, "Print Tagged Salesman...")));
}

QWidget* GetPurchaseOrderPrintMulitple(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    const Opened o = readOpened(ctx);
    ListConfig c =
        selectionConfig(PurchaseOrderSelection, "Select Purchase Order(s)...", "idh_brwpurchaseorderspicklistm.htm",
                        data::PurOrder::table(), {data::PurchaseOrderTags, false, QStringLiteral("POrderNo")});
    c.tabEntry = QStringLiteral("GetPurTabChoice");
    // Positions in c.columns below. Mark, the printed sign, stays first on all tabs and the
    // searched field follows it.
    enum { Mark, No, Date, Vendor };
    c.tabs = {
        {"Pu&rchase Order #", &data::PurOrder::POrderNo_Key.get(), "Search by PO #:", {}, {Mark, No, Date, Vendor}},
        {"Dat&e", &data::PurOrder::Date_Key.get(), "Search by Date:", {}, {Mark, Date, No, Vendor}},
        {"&Vendor", &data::PurOrder::Vendor_Key.get(), "Search by Vendor:", {}, {Mark, Vendor, No, Date}},
    };
    c.columns = {{"N", "Printed", "@s1", 2, Qt::AlignCenter},
                 {"PO #", "POrderNo", "@n08", 10},
                 {"Date", "Date", o.datePicture, 11, Qt::AlignRight | Qt::AlignVCenter},
                 {"Vendor", "Vendor", "@s40", 38}};
    // Takes a copy of the flag, since the callback outlives this function's locals.
    c.rowColours = [redLine = o.redLinePurchases](const files::Row& row) {
        return purchaseOrderRowColours(redLine, static_cast<const data::PurOrder&>(*row.record));
    };
    // The list reads no launch mode and hands none on.
    lists::ListFrame* list = lists::openSelection(
        ctx, std::move(c),
        selection(purchaseOrderModes(o.modes), SelectionMode::AnyLaunch, "Print Selected Purchase Orders...",
                  "Close Purchase Order Records...", "Help..."));
    // openSelection can give back no list, and then there is nothing to put the note on.
    if (list)
        noteMarks(*list);
    return list;
}

QWidget* GetCreditMemoPrintMulitple(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    const int launch = data::GLO().StartUp;
    const Opened o = readOpened(ctx);
    // Built apart from the call because one more field has to be set before it is handed over.
    ListConfig::Tagging tagging{data::CreditMemoTags, false, QStringLiteral("CreditMemoNo")};
    tagging.tellTagAll = false; // Tag All tags no customer
    ListConfig c = selectionConfig(CreditMemoSelection, "Select Credit Memo(s)...", "idh_brwcreditmemomul.htm",
                                   data::Credit::table(), tagging);
    c.tabEntry = QStringLiteral("GetCreTabChoice");
    // Brings each memo's customer in by number. The e-mail address is fetched for the mode 50
    // filter, which tests Cus:EmailAddress.
    c.joins = {{&data::Customer::table(),
                &data::Customer::CustomerNo_Key.get(),
                {{"CustomerNo", "CustomerNo"}},
                false,
                {"CustomerNo", "EmailAddress"}}};
    // Mailing lists only what can be sent.
    const QString filter = launch == 50 ? QStringLiteral("Clip(Cus:EmailAddress)") : QString();
    // Positions in c.columns below. Name is the computed column, and no tab searches by it, so it
    // comes last on all three.
    enum { Mark, No, Customer, Date, Name };
    c.tabs = {
        {"&Credit Memo #",
         &data::Credit::CreditMemoNo_Key.get(),
         "Seach by Credit Memo #:",
         filter,
         {Mark, No, Customer, Date, Name}},
        {"Cust&omer #", &data::Credit::Customer_Key.get(), "Search by Customer #:", filter, {Mark, Customer, No, Date, Name}},
        {"Dat&e", &data::Credit::Date_Key.get(), "Search by Date:", filter, {Mark, Date, Customer, No, Name}},
    };
    // The field name is left empty because the text comes from two fields: the callback shows the
    // customer's name or, when that is blank, the company.
    window::ListColumn name(QStringLiteral("Customer"), QString(), QStringLiteral("@s40"), 30);
    name.text = [](const files::Row& row) {
        return creditMemoCustomerName(static_cast<const data::Credit&>(*row.record));
    };
    c.columns = {{"P", "Printed", "@s3", 3, Qt::AlignCenter},
                 {"Memo #", "CreditMemoNo", "@n08", 9},
                 {"Cust #", "CustomerNo", "@s10", 10},
                 {"Date", "Date", o.datePicture, 11, Qt::AlignRight | Qt::AlignVCenter},
                 name};
    c.rowColours = [](const files::Row& row) {
        return creditMemoRowColours(static_cast<const data::Credit&>(*row.record));
    };
    // A memo's customer is tagged with it, for the labels after the memos.
    c.tagChanged = [&ctx](const files::Row& row, bool tagged) {
        // Runs for single tag changes in either direction and passes the new state on. The memo
        // key by customer in memosOfCustomers lets the customer's other memos be found, as one
        // customer can own several.
        lists::followOwnerTag(ctx, memosOfCustomers, static_cast<const data::Credit&>(*row.record).CustomerNo.qstr(),
                              tagged);
    };
    // Tag changes made all at once are handled here, so the customer set is reset in a single call
    // instead of memo by memo.
    c.untaggedAll = [&ctx] { data::NEWTAGPOS_(ctx, data::CustomerTags); };
    lists::Selection s = selection(creditMemoModes(o.modes), launch, "Print Selected Invoices...",
                                   "Close Multiple Invoice List...");
    // Cancelling resets the customer set as well, so that customers tagged through an abandoned
    // choice of memos are not left for a later label run.
    s.cancelled = [&ctx] { data::NEWTAGPOS_(ctx, data::CustomerTags); };
    lists::ListFrame* list = lists::openSelection(ctx, std::move(c), std::move(s));
    if (list)
        noteMarks(*list);
    return list;
}

} // namespace Brw

namespace tables::selection {

void registerSelectionWindows(runtime::Runtime& rt)
{
    // The same constants name the procedure in each list's configuration, so the runtime and the
    // list frame know a list by one name. The functions' own spelling does not matter to callers
    // that go by name.
    rt.registerProcedure(StockSelection, Brw::GetInventoryPrintLableAllOnHand);
    rt.registerProcedure(VendorSelection, Brw::GetVendorPrintLabelInventory);
    rt.registerProcedure(SalesSelection, Brw::GetSalesPersonPrintSale);
    rt.registerProcedure(PurchaseOrderSelection, Brw::GetPurchaseOrderPrintMulitple);
    rt.registerProcedure(CreditMemoSelection, Brw::GetCreditMemoPrintMulitple);
}

} // namespace tables::selection
