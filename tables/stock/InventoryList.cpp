/*
 * Shows the stock items in a tabbed, searchable list with buttons for copies, special items,
 * serial numbers and histories, and the figures of the highlighted item beneath. Brw::Inventory
 * reads the setup, fills a ListConfig, opens the frame from it and attaches an InventoryExtras,
 * which adds the buttons and figures. From then on a change of the current row runs selected(),
 * which refreshes the figures and shares the row through ctx.STO and the globals StockNo and
 * QBEFilter. Closing the window empties those two globals. The last function registers the stock
 * windows under the names by which they are called.
 */
#include "tables/stock/InventoryList.h"

#include "tables/common/Pictures.h"
#include "tables/stock/SerialNumbers.h"
#include "tables/stock/SpecialItems.h"

#include "data/Globals.h"
#include "data/SettingsRecord.h"
#include "data/Stations.h"
#include "platform/access/Access.h"
#include "platform/picture/Picture.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/RunningTotals.h"
#include "data/rules/StockItem.h"
#include "data/rules/StockTools.h"
#include "tables/stock/BackOrderList.h"
#include "tables/stock/InventoryForm.h"
#include "tables/stock/ItemHistory.h"
#include "tables/stock/ItemLookup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

using lists::ListConfig;
using lists::ListFrame;
using window::available;

namespace tables::stock {
namespace {

// Action numbers beside the insert, change and delete bits of ListConfig. They run on from 4, so
// TotalsRight is 10. The same value goes into the action list in Brw::Inventory and to the button
// or group it guards, so inserting one in the middle renumbers those after it.
enum Right { CopyRight = 4, SpecialRight, VendorRight, CustomerRight, QueryRight, SerialRight, TotalsRight };

// Each name serves twice: available() tests it to enable a button, and callForRow() opens the
// window by it. It must match the name the window is registered under.
const char* const SpecialList = "Brw:InventorySpecialItem";
const char* const SerialList = "Brw:InventorySerialNo";
const char* const VendorHistory = "Brw:InventoryVendorHistory";
const char* const CustomerHistory = "Brw:InventoryCustomerHistory";

// Positions in the c.columns list of Brw::Inventory, which must keep this order: CStock is 3, and
// the fourth entry there is "Stock #". A column added to one has to be added to the other at the
// same place.
enum Column { CD, CS, CI, CStock, CPart, CCategory, CSub, CLocation, CDescription, CVendor, CMaker };

// The order here is matched by position with the tips given to tipTabs in Brw::Inventory. The
// column list of a tab puts the field it sorts by straight after the three one-letter marks.
std::vector<ListConfig::Tab> tabs()
{
    using S = data::Stock;
    // The category, subcategory and manufacturer tabs carry a filter that leaves out items where
    // that field is blank; the other four have none.
    return {
        {QStringLiteral("&Stock #"), &S::StockNo_Key.get(), QStringLiteral("Search by Stock #:"), {},
         {CD, CS, CI, CStock, CCategory, CLocation, CDescription}},
        {QStringLiteral("&Part #"), &S::PartNo_Key.get(), QStringLiteral("Search by Part #:"), {},
         {CD, CS, CI, CPart, CCategory, CLocation, CDescription}},
        {QStringLiteral("Ca&tegory"), &S::Catagory_Key.get(), QStringLiteral("Search by Category:"),
         QStringLiteral("(Sto:Catagory<>'')"), {CD, CS, CI, CCategory, CSub, CStock, CDescription}},
        {QStringLiteral("S&ubCategory"), &S::SubCatagory_Key.get(), QStringLiteral("Search by SubCategory:"),
         QStringLiteral("(Sto:SubCatagory<>'')"), {CD, CS, CI, CSub, CStock, CLocation, CDescription}},
        {QStringLiteral("&Vendor"), &S::Vendor_Key.get(), QStringLiteral("Search by Vendor:"), {},
         {CD, CS, CI, CVendor, CStock, CLocation, CDescription}},
        {QStringLiteral("&Manufacturer"), &S::Manufactur_Key.get(), QStringLiteral("Search by Manufacturer:"),
         QStringLiteral("(STO:Manufactur<>'')"), {CD, CS, CI, CMaker, CPart, CLocation, CDescription}},
        {QStringLiteral("Desc&ription"), &S::Description_Key.get(), QStringLiteral("Search by Description:"), {},
         {CD, CS, CI, CDescription, CCategory, CStock, CLocation}},
    };
}

std::vector<window::QueryField> queryFields(const QString& date)
{
    const std::pair<const char*, const char*> fields[] = {
        {"Stock #", "UPPER(STO:StockNo)"},          {"Part #", "UPPER(STO:PartNo)"},
        {"Category", "UPPER(STO:Catagory)"},        {"SubCategory", "UPPER(STO:SubCatagory)"},
        {"Manufacture", "UPPER(STO:Manufactur)"},   {"Vendor Account #", "UPPER(STO:AccountNo)"},
        {"Vendor", "UPPER(STO:Vendor)"},            {"Location", "UPPER(STO:Location)"},
        {"Short Desc", "UPPER(STO:ShortDescription)"}, {"Description", "UPPER(STO:Description)"},
    };
    // The date stands apart from the table above because its picture is chosen by the caller at
    // run time, while the text fields share @s20.
    std::vector<window::QueryField> out{{QStringLiteral("Date Added"), QStringLiteral("UPPER(STO:DateAdded)"), date}};
    for (const auto& [prompt, expression] : fields)
        out.push_back({QString::fromLatin1(prompt), QString::fromLatin1(expression), QStringLiteral("@s20")});
    return out;
}

// The item's value at cost and at each price level: what is on hand times each.
std::array<double, 7> stockValues(const data::Stock& s)
{
    std::array<double, 7> out{};
    // Nothing on hand, or a negative amount, is worth zero at every level, never a negative value.
    // With 5 on hand, a cost of 2.50 and a first price of 4.00 the result starts 12.50, 20.00;
    // with -3 on hand all seven are 0.
    if (s.AmountInStock <= 0)
        return out;
    // Cost first, then the six prices: the order of the labels in figureGroup from its second
    // place on.
    const double each[] = {s.Cost, s.Retail, s.Retail2, s.Retail3, s.Retail4, s.Retail5, s.Retail6};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = each[i] * s.AmountInStock;
    return out;
}

} // namespace

// With the setting off, shortOfStock is not asked and the row keeps the default colours. The
// record is cast unchecked, so this suits only lists whose rows are stock records.
window::RowColours rowColours(bool redLine, const files::Row& row)
{
    window::RowColours colours;
    if (redLine && rules::shortOfStock(static_cast<const data::Stock&>(*row.record))) {
        colours.text = QColor(255, 0, 0);
        colours.selectedText = QColor(0, 0, 0);
        colours.selectedBackground = QColor(0, 255, 255);
    }
    return colours;
}

// The company's name for a price level decides whether the level is used at all; the item's own
// name only replaces it. If PRICE2 is "Dealer" and the item's Price2 is "Trade", n = 1 gives
// "Trade"; with Price2 empty it gives "Dealer"; with PRICE2 empty it gives nothing, whatever the
// item says. `n` runs from 0 to 5 and is not checked; `s` may be null.
QString priceCaption(const data::SetUp& set, const data::Stock* s, int n)
{
    const files::Text<10>* company[] = {&set.PRICE1, &set.PRICE2, &set.PRICE3, &set.PRICE4, &set.PRICE5, &set.PRICE6};
    if (company[n]->empty())
        return {};
    if (s) {
        const files::Text<10>* own[] = {&s->Price1, &s->Price2, &s->Price3, &s->Price4, &s->Price5, &s->Price6};
        if (!own[n]->empty())
            return own[n]->qstr().trimmed();
    }
    return company[n]->qstr().trimmed();
}

// The layout must already be set on a widget, since both labels take that widget as parent and are
// owned by it. The caller gets the value label to fill in later.
QLabel* figureOnRow(QHBoxLayout& row, const char* prompt, const char* name)
{
    QWidget* parent = row.parentWidget();
    row.addWidget(new QLabel(QString::fromLatin1(prompt), parent));
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.addWidget(l);
    return l;
}

// A name for which the frame has no button is passed over, so callers need not check first.
void buttonTip(lists::ListFrame& frame, const char* button, const char* text)
{
    if (QPushButton* b = frame.button(QString::fromLatin1(button)))
        b->setToolTip(QString::fromLatin1(text));
}

// Builds two grid rows, prompts above values, and hands back the value labels in `values`: the
// first figure at 0, cost at 1, prices at 2 to 7. The box belongs to the frame.
QGroupBox* figureGroup(lists::ListFrame& frame, const char* caption, const char* name, const char* first,
                       std::array<QLabel*, 8>& values, const char* cost)
{
    auto* box = new QGroupBox(QString::fromLatin1(caption), &frame);
    box->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(box);
    // The first letter of the group's name ends each label name and tells the groups apart:
    // "TOTALSGROUP" gives RETAIL2T and RETAIL2PROMPTT. selected() finds labels by these names, so
    // groups on one frame need different first letters.
    const QString prefix = QString::fromLatin1(name).left(1);
    const QString prompts[] = {QString::fromLatin1(first), QString::fromLatin1(cost), QStringLiteral("Price 1"),
                               QStringLiteral("Price 2"), QStringLiteral("Price 3"), QStringLiteral("Price 4"),
                               QStringLiteral("Price 5"), QStringLiteral("Price 6")};
    const QString names[] = {QStringLiteral("ONHAND"), QStringLiteral("COST"), QStringLiteral("RETAIL"),
                             QStringLiteral("RETAIL2"), QStringLiteral("RETAIL3"), QStringLiteral("RETAIL4"),
                             QStringLiteral("RETAIL5"), QStringLiteral("RETAIL6")};
    for (int i = 0; i < 8; ++i) {
        auto* p = new QLabel(prompts[i], box);
        p->setObjectName(names[i] + QStringLiteral("PROMPT") + prefix);
        auto* v = new QLabel(box);
        v->setObjectName(names[i] + prefix);
        grid->addWidget(p, 0, i);
        grid->addWidget(v, 1, i);
        values[std::size_t(i)] = v;
    }
    frame.insertAboveButtons(box);
    return box;
}

namespace {

// Created as a child of the frame, so Qt deletes it along with the frame and nobody else has to
// hold it.
class InventoryExtras : public QObject {
public:
    InventoryExtras(ListFrame& frame) : QObject(&frame), frame_(frame)
    {
        data::Context& ctx = frame.context();
        set_ = ctx.SET;
        money_ = tables::moneyPicture(set_, data::GLO().CurrencyName5.qstr(), 5);
        // Makes the enabling test for a history button: there must be a current row, its flag for
        // that history must be set, and the window must be available. The flag is passed as a
        // member pointer, so one lambda serves three buttons.
        auto history = [this](const char* window, files::UInt8 data::Stock::*kept) {
            return [this, window, kept] {
                const data::Stock* s = current();
                return s && s->*kept != 0 && available(QString::fromLatin1(window));
            };
        };
        // Copy and Special exclude each other: an item with SpecialItem filled in can't be copied
        // from here, and only such an item can open the special item list.
        copy_ = frame.addRowButton("Copy", "Cop&y", "Copies Highlighted Stock Item...", CopyRight, [this] {
            const data::Stock* s = current();
            return s && s->SpecialItem.empty();
        });
        special_ = frame.addRowButton("Special", "Special I&tem", "Display Highlighted Special Item List...",
                                      SpecialRight, [this] {
                                          const data::Stock* s = current();
                                          return s && !s->SpecialItem.empty() &&
                                                 available(QString::fromLatin1(SpecialList));
                                      });
        vendor_ = frame.addRowButton("Vendor", "&Vendor", "Display Vendor History of Highlighted Item...",
                                     VendorRight, history(VendorHistory, &data::Stock::SoldVendorHistory));
        customer_ = frame.addRowButton("Customer", "Cust&omer",
                                       "Display Customer Selling History of Highlighted Item...", CustomerRight,
                                       history(CustomerHistory, &data::Stock::SoldCustomerHistory));
        serial_ = frame.addRowButton("Serial", "&Serial #s", "Display Serial Numbers of Highlighted Item...",
                                     SerialRight, history(SerialList, &data::Stock::SerialNoHistory));
        frame.guardButton("Query", QueryRight, [this] { return current() != nullptr; });

        auto* legend = new QLabel(QStringLiteral("D-Discontinued  S-Special Item  I-Picture"), &frame);
        legend->setObjectName(QStringLiteral("Legend"));
        frame.insertAboveButtons(legend);
        // The single item shows its unit there: captioned as what it is.
        single_ = figureGroup(frame_, "Single Item Information", "SINGLEGROUP", "Unit", singleLabels_, "Cost Each");
        totals_ = figureGroup(frame_, "- Totals -", "TOTALSGROUP", "On Hand", totalLabels_);
        // The cast holds because figureGroup gives its box a grid layout. It fills columns 0 to 7,
        // which leaves 8 for the item count.
        auto* grid = static_cast<QGridLayout*>(totals_->layout());
        grid->addWidget(new QLabel(QStringLiteral("Total # Items"), totals_), 0, 8);
        count_ = new QLabel(totals_);
        count_->setObjectName(QStringLiteral("TOTALITEMS"));
        grid->addWidget(count_, 1, 8);
        frame.showWithRight(totals_, TotalsRight);
        // Matches prompts and values alike, as their names all begin with COST. Both groups must
        // exist by now. selected() goes on writing the cost into the hidden labels but never shows
        // them again.
        if (set_.HIDECOST != 0) {
            for (QGroupBox* g : {single_, totals_})
                for (QLabel* l : g->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^COST"))))
                    l->hide();
        }

        // These four buttons are used without a check, so the frame must have them; Query may be
        // absent.
        frame.button("Close")->setToolTip(QStringLiteral("Close Inventory Records..."));
        frame.button("Insert")->setToolTip(QStringLiteral("Add New Inventory..."));
        frame.button("Change")->setToolTip(QStringLiteral("Change Highlighted Inventory Item..."));
        frame.button("Delete")->setToolTip(QStringLiteral("Delete Highlighted Inventory Item..."));
        if (QPushButton* q = frame.button("Query"))
            q->setToolTip(QStringLiteral("Search Inventory Records..."));

        connect(frame.list(), &window::PagedList::currentChanged, this, &InventoryExtras::selected);
        connect(copy_, &QPushButton::clicked, this, [this] {
            if (copy_->isEnabled())
                frame_.copyRecord();
        });
        const std::pair<QPushButton*, const char*> calls[] = {
            {special_, SpecialList}, {serial_, SerialList}, {vendor_, VendorHistory}, {customer_, CustomerHistory}};
        // Button and window name are copied into the lambda, because the `calls` array is gone
        // once the constructor returns.
        for (const auto& call : calls)
            connect(call.first, &QPushButton::clicked, this, [this, button = call.first, window = call.second] {
                if (button->isEnabled())
                    frame_.callForRow(QString::fromLatin1(window));
            });
        frame.installEventFilter(this);
        // Fills in the figures for the row the list already has, as the signal was connected only
        // just now. It must come after all labels are made, because it writes to them without
        // checking.
        selected();
    }

    // Empties the shared search text and stock number when the frame is closed, then passes the
    // event on, so the frame still handles the close itself.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == &frame_) {
            if (e->type() == QEvent::Close) {
                data::GLO().QBEFilter = "";
                data::GLO().StockNo = "";
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    // Null when the list has no current row, so callers test it first. The cast relies on the list
    // being opened on the stock table.
    const data::Stock* current() const { return static_cast<const data::Stock*>(frame_.list()->current()); }

    void selected()
    {
        data::Context& ctx = frame_.context();
        data::Globals& glo = data::GLO();
        const files::Text<10>* company[] = {&set_.PRICE1, &set_.PRICE2, &set_.PRICE3,
                                            &set_.PRICE4, &set_.PRICE5, &set_.PRICE6};
        const data::Stock* s = current();
        // While the frame is calling, ctx.STO is left alone, so a row change at that time doesn't
        // overwrite the record held there.
        if (s && !frame_.calling())
            data::Stock::table().copy(ctx.STO, *s);
        // Captions are set again for each row because an item may have its own price names. A
        // level the company hasn't named gets an empty prompt and a hidden value.
        for (int n = 0; n < 6; ++n) {
            const QString caption = priceCaption(set_, s, n);
            for (QGroupBox* g : {single_, totals_}) {
                const QString suffix = g->objectName().left(1);
                // The first level has no number in its label name: n = 0 looks for RETAIL, n = 1
                // for RETAIL2. findChild's result is used directly, so these names must stay in
                // step with figureGroup.
                const QString base = n == 0 ? QStringLiteral("RETAIL") : QStringLiteral("RETAIL%1").arg(n + 1);
                g->findChild<QLabel*>(base + QStringLiteral("PROMPT") + suffix)->setText(caption);
                g->findChild<QLabel*>(base + suffix)->setVisible(!company[n]->empty());
            }
        }
        if (s) {
            singleLabels_[0]->setText(s->PackageSize.qstr().trimmed());
            const double each[] = {s->Cost, s->Retail, s->Retail2, s->Retail3, s->Retail4, s->Retail5, s->Retail6};
            // Label 0 holds the package size, so the cost and prices move up one place: each[0]
            // goes to label 1.
            for (std::size_t i = 0; i < 7; ++i)
                singleLabels_[i + 1]->setText(picture::format(money_, each[i]).trimmed());
            const std::array<double, 7> value = stockValues(*s);
            totalLabels_[0]->setText(picture::format(u"@s12", QString::number(s->AmountInStock)).trimmed());
            if (s->AmountInStock > 0)
                totalLabels_[0]->setStyleSheet(QStringLiteral("color: black"));
            else if (s->DoNotTrackStock == 0)
                totalLabels_[0]->setStyleSheet(QStringLiteral("color: red"));
            for (std::size_t i = 0; i < 7; ++i)
                totalLabels_[i + 1]->setText(picture::format(money_, value[i]).trimmed());
            glo.StockNo = s->StockNo.qstr().trimmed().toStdString();
        } else {
            // With no current row both groups go blank, but the item count below is still shown,
            // as it doesn't depend on a row.
            for (auto* labels : {&singleLabels_, &totalLabels_})
                for (QLabel* l : *labels)
                    l->clear();
        }
        // The count is read from the stored total, not by going through the items. When no total
        // is stored the label is blank, not 0.
        const std::optional<std::int32_t> n = rules::RunningTotals(ctx).storedCount(rules::totals::StockItems);
        count_->setText(n ? picture::format(u"@n12", double(*n)).trimmed() : QString());
        // Cut to 1024 characters before the conversion to UTF-8, so the stored string can be
        // longer than 1024 bytes.
        glo.QBEFilter = frame_.queryText().left(1024).toStdString();
    }

    ListFrame& frame_;
    // A copy taken when the window opens; later changes to ctx.SET don't reach the captions or the
    // hidden costs of this window.
    data::SetUp set_;
    // The picture for all money figures here, built once in the constructor.
    QString money_;
    QPushButton *copy_, *special_, *vendor_, *customer_, *serial_;
    QGroupBox *single_, *totals_;
    // Place 0 is the unit or the amount on hand, 1 the cost, 2 to 7 the six prices.
    std::array<QLabel*, 8> singleLabels_{}, totalLabels_{};
    QLabel* count_;
};

} // namespace
} // namespace tables::stock

namespace Brw {

using namespace tables::stock;

QWidget* Inventory(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    // Has to come first: the date picture and the red line setting below are taken from ctx.SET,
    // and InventoryExtras copies it.
    data::readSetUp(ctx);
    data::GLO().VendorName = "";
    data::GLO().VendorAccountNo = "";
    ListConfig c;
    c.procedure = QStringLiteral("Brw:Inventory");
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                       {c.insertBit, "Add"},
                                       {c.changeBit, "Change"},
                                       {c.deleteBit, "Delete"},
                                       {CopyRight, "Copy"},
                                       {SpecialRight, "Special"},
                                       {VendorRight, "Vendor"},
                                       {CustomerRight, "Customer"},
                                       {QueryRight, "Query"},
                                       {SerialRight, "Serial #"},
                                       {TotalsRight, "Totals"}});
    c.caption = QStringLiteral("Inventory...");
    c.helpPage = QStringLiteral("idh_brwinventory.htm");
    c.tabEntry = QStringLiteral("InvTabChoice");
    c.table = &data::Stock::table();
    c.tabs = tabs();
    lists::tipTabs(c.tabs, {"Sort Inventory by Stock #...", "Sort Inventory by Part #...",
                            "Sort Inventory by Category...", "Sort Inventory by SubCategory...",
                            "Sort Inventory by Vendor Name...", "Sort Inventory by Manufacturer...",
                            "Sort Inventory by Description..."});
    // Kept in the order of the Column enum, by which the tabs pick their columns.
    c.columns = {{"D", "DiscontinueItem", "@s1", 2},      {"S", "SpecialItem", "@s1", 2},
                 {"I", "Picture", "@s1", 2},              {"Stock #", "StockNo", "@s20", 16},
                 {"Part #", "PartNo", "@s20", 16},        {"Category", "Catagory", "@s20", 16},
                 {"SubCategory", "SubCatagory", "@s20", 16}, {"Location", "Location", "@s10", 10},
                 {"Description", "Description", "@s250", 40}, {"Vendor", "Vendor", "@s40", 24},
                 {"Manufacturer", "Manufactur", "@s20", 16}};
    c.form = QStringLiteral("Upd:Inventory");
    c.queryFields = queryFields(tables::datePicture(ctx.SET, data::GLO().DateName.qstr()));
    c.tabColours = true;
    // Read once and captured by value, so the colouring follows the setting as it was when the
    // window opened.
    const bool redLine = ctx.SET.REDLINEINVENTORY == 1;
    c.rowColours = [redLine](const files::Row& row) { return tables::stock::rowColours(redLine, row); };
    // The same names as given to addRowButton in InventoryExtras.
    c.menuItems = {QStringLiteral("Copy"), QStringLiteral("Special"), QStringLiteral("Serial"),
                   QStringLiteral("Vendor"), QStringLiteral("Customer")};
    c.queryEvent = 1033;
    // `c` is moved from here and must not be used afterwards. Without a frame there is nothing to
    // attach the extras to, and the caller gets null.
    ListFrame* frame = ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    new InventoryExtras(*frame);
    return frame;
}

} // namespace Brw

namespace tables {

// "Upd:Inventory" must stay equal to c.form above, and the two history names to the constants at
// the top, because the list refers to these windows by name only.
void registerStockWindows(runtime::Runtime& rt)
{
    rt.registerProcedure("Brw:Inventory", Brw::Inventory);
    rt.registerProcedure("Upd:Inventory", Upd::Inventory);
    rt.registerProcedure("Brw:GetInventory", Brw::GetInventory);
    rt.registerProcedure("Brw:InventoryCustomerHistory", Brw::InventoryCustomerHistory);
    rt.registerProcedure("Brw:InventoryVendorHistory", Brw::InventoryVendorHistory);
    rt.registerProcedure("Brw:CustomerInventoryHistory", Brw::CustomerInventoryHistory);
    registerSerialNumberWindows(rt);
    registerBackOrderWindows(rt);
    registerSpecialItemWindows(rt);
    data::registerDraftCanceller(QStringLiteral("Stock"), rules::cancelStockDraft);
}

} // namespace tables
