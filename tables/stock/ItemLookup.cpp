/*
 * Opens the stock list from which another window picks an item, with the highlighted item's
 * figures beneath it. The global SelectString says who is asking; it is read once at opening, sets
 * the caption and takes part in deciding whether an item may be chosen, and is blanked when the
 * list closes or fails to open. The figures panel listens to the list's change of highlight and
 * refills its labels each time. Both the panel and the list's callbacks work from copies of the
 * settings taken at opening.
 */
#include "tables/stock/ItemLookup.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/access/Access.h"
#include "platform/errors/Message.h"
#include "platform/picture/Picture.h"
#include "shared/lists/ListFrame.h"
#include "data/rules/StockItem.h"
#include "tables/common/Pictures.h"
#include "tables/stock/InventoryList.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using lists::ListConfig;
using lists::ListFrame;

namespace tables::stock {
namespace {

// Shares the action list with the insert, change and delete bits of the configuration, so it must
// differ from them.
enum { SelectBit = 4 };

// Positions in the column list built in GetInventory, used by the tabs to name their columns. Both
// must keep the same order: CStock is 2, and the third column there is the stock number.
enum Column { CD, CS, CStock, CCategory, CDescription, CPart, CMaker, CSub, CVendor };

// The tips in GetInventory are matched to these six tabs by position, so reordering tabs means
// reordering tips. The category and subcategory tabs carry a filter that leaves out items where
// that field is blank.
std::vector<ListConfig::Tab> lookupTabs()
{
    using S = data::Stock;
    return {
        {QStringLiteral("S&tock #"), &S::StockNo_Key.get(), QStringLiteral("Search by Stock #:"), {},
         {CD, CS, CStock, CCategory, CDescription}},
        {QStringLiteral("&Part #"), &S::PartNo_Key.get(), QStringLiteral("Search by Part #:"), {},
         {CD, CS, CPart, CMaker, CDescription}},
        {QStringLiteral("Cate&gory"), &S::Catagory_Key.get(), QStringLiteral("Search by Category:"),
         QStringLiteral("(Sto:Catagory<>'')"), {CD, CS, CCategory, CStock, CDescription}},
        {QStringLiteral("S&ubCategory"), &S::SubCatagory_Key.get(), QString(), QStringLiteral("(Sto:SubCatagory<>'')"),
         {CD, CS, CSub, CStock, CDescription}},
        {QStringLiteral("&Vendor"), &S::Vendor_Key.get(), QStringLiteral("Search by Vendor:"), {},
         {CD, CS, CVendor, CPart, CStock, CDescription}},
        {QStringLiteral("D&escription"), &S::Description_Key.get(), QStringLiteral("Search by Description:"), {},
         {CD, CS, CDescription, CStock, CCategory}},
    };
}

// The comparison is exact, case included, so the caller trims the role first. An empty or unlisted
// role gets the general caption at the end.
QString captionOf(const QString& role)
{
    if (role == QLatin1String("Invoice"))
        return QStringLiteral("Select an Item for the Invoice...");
    if (role == QLatin1String("CreditMemo"))
        return QStringLiteral("Select an Item for the Credit Memo...");
    if (role == QLatin1String("PurchaseOrder"))
        return QStringLiteral("Select an Item for the Purchase Order...");
    if (role == QLatin1String("VendorInventory"))
        return QStringLiteral("Select an Item for the Vendors Inventory...");
    return QStringLiteral("Select Inventory Item(s)...");
}

// The highlighted item's unit, amount on hand, cost and prices under the list.
class LookupFigures : public QObject {
public:
    // The frame becomes the Qt parent and so deletes this object with itself, which is why the
    // reference to the frame can be kept.
    LookupFigures(ListFrame& frame, const data::SetUp& set) : QObject(&frame), frame_(frame), set_(set)
    {
        money_ = tables::moneyPicture(set_, data::GLO().CurrencyName5.qstr(), 5);
        amount_ = tables::moneyPicture(set_, data::GLO().CurrencyName2.qstr(), 2);
        QGroupBox* box = figureGroup(frame, "", "ITEMGROUP", "Unit:", labels_);
        // Relies on figureGroup giving the box a grid layout; another layout type would make this
        // cast invalid.
        auto* grid = static_cast<QGridLayout*>(box->layout());
        auto* prompt = new QLabel(QStringLiteral("On Hand:"), box);
        prompt->setObjectName(QStringLiteral("ONHANDPROMPT"));
        onHand_ = new QLabel(box);
        onHand_->setObjectName(QStringLiteral("AMOUNTINSTOCK"));
        grid->addWidget(prompt, 0, 8);
        grid->addWidget(onHand_, 1, 8);
        // The child names end in I, the first letter of the group name ITEMGROUP. Renaming the
        // group would make these lookups return null.
        box->findChild<QLabel*>(QStringLiteral("COSTPROMPTI"))->setText(QStringLiteral("Cost:"));
        if (set_.HIDECOST != 0)
            for (const char* n : {"COSTPROMPTI", "COSTI"})
                box->findChild<QLabel*>(QString::fromLatin1(n))->hide();
        // With no item the captions are the company's own. A level the company doesn't name gets a
        // blank prompt and a hidden figure.
        for (int n = 0; n < 6; ++n) {
            const QString caption = priceCaption(set_, nullptr, n);
            labels_[std::size_t(n) + 2]->setVisible(!caption.isEmpty());
            promptOf(n)->setText(caption.isEmpty() ? QString() : caption + QLatin1Char(':'));
        }
        connect(frame.list(), &window::PagedList::currentChanged, this, &LookupFigures::selected);
        // Fills the labels for the line already highlighted, for which no change signal may come.
        selected();
    }

private:
    QLabel* promptOf(int n) const
    {
        // Level 0 has no number and the others count from 2: n = 0 gives RETAILPROMPTI, n = 1
        // gives RETAIL2PROMPTI and n = 5 gives RETAIL6PROMPTI.
        const QString base = n == 0 ? QStringLiteral("RETAIL") : QStringLiteral("RETAIL%1").arg(n + 1);
        return labels_[0]->parentWidget()->findChild<QLabel*>(base + QStringLiteral("PROMPTI"));
    }

    void selected()
    {
        const data::Stock* s = frame_.currentRecord<data::Stock>();
        // With no item highlighted the figures are emptied, while the prompts keep their last
        // text.
        if (!s) {
            for (QLabel* l : labels_)
                l->clear();
            onHand_->clear();
            return;
        }
        for (int n = 0; n < 6; ++n)
            if (const QString caption = priceCaption(set_, s, n); !caption.isEmpty())
                promptOf(n)->setText(caption);
        labels_[0]->setText(s->PackageSize.qstr().trimmed());
        onHand_->setText(picture::format(amount_, s->AmountInStock).trimmed());
        const std::array<double, 6> prices = rules::pricesOf(*s);
        labels_[1]->setText(picture::format(money_, s->Cost).trimmed());
        // The first two labels hold the unit and the cost, so price 0 goes to label 2 and price 5
        // to label 7, the last.
        for (std::size_t i = 0; i < prices.size(); ++i)
            labels_[i + 2]->setText(picture::format(money_, prices[i]).trimmed());
    }

    ListFrame& frame_;
    // A copy, because GetInventory passes a local record that ends when it returns, while the
    // panel lives as long as the frame.
    data::SetUp set_;
    QString money_, amount_;
    std::array<QLabel*, 8> labels_{};
    QLabel* onHand_ = nullptr;
};

} // namespace

void showItemFigures(lists::ListFrame& frame, const data::SetUp& set)
{
    // The pointer isn't kept, since the frame owns the object.
    new LookupFigures(frame, set);
}

} // namespace tables::stock

namespace Brw {

QWidget* GetInventory(platform::ThreadContext& base, const platform::Parameters& p)
{
    using namespace tables::stock;
    data::Context& ctx = data::dataContext(base);
    // The role is read once; the lookup blanks it as it closes, whatever it held.
    const std::string role = QString::fromStdString(data::GLO().SelectString.str()).trimmed().toStdString();
    data::readSetUp(ctx);
    // Copied so that the callbacks below don't depend on the thread's buffer, which may be
    // reloaded while the list is open.
    const data::SetUp set = ctx.SET;
    ListConfig c;
    c.procedure = QStringLiteral("Brw:GetInventory");
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                       {c.insertBit, "Add"},
                                       {c.changeBit, "Change"},
                                       {c.deleteBit, "Delete"},
                                       {SelectBit, "Select"}});
    c.caption = captionOf(QString::fromStdString(role));
    c.helpPage = QStringLiteral("idh_brwgetinventory.htm");
    c.tabEntry = QStringLiteral("GetInvTabChoice");
    c.table = &data::Stock::table();
    c.tabs = lookupTabs();
    lists::tipTabs(c.tabs, {"Sort Items by Stock #...", "Sort Inventory by Part #...", "Sort Items by Category...",
                            "Sort Inventory by SubCategory...", "Sort Records by Vendor Name...",
                            "Sorts Inventory by Description..."});
    c.columns = {{"D", "DiscontinueItem", "@s1", 2},      {"S", "SpecialItem", "@s1", 2},
                 {"Stock #", "StockNo", "@s20", 16},      {"Category", "Catagory", "@s20", 16},
                 {"Description", "Description", "@s250", 40}, {"Part #", "PartNo", "@s20", 16},
                 {"Manufacture", "Manufactur", "@s10", 12}, {"SubCategory", "SubCatagory", "@s20", 16},
                 {"Vendor", "Vendor", "@s40", 24}};
    c.form = QStringLiteral("Upd:Inventory");
    // A stock number typed by the user is passed on to the item form only when something is left
    // after trimming.
    if (const QString typed = p.value(TypedStockNo).toString().trimmed(); !typed.isEmpty())
        c.formParameters = {{TypedStockNo, typed}};
    c.selectBit = SelectBit;
    c.closeText = QStringLiteral("Cancel");
    c.tabColours = true;
    const bool redLine = set.REDLINEINVENTORY == 1;
    c.rowColours = [redLine](const files::Row& row) { return rowColours(redLine, row); };
    // Returning true lets the choice go through; a refused item shows the message and returns
    // false, leaving the user to pick another.
    c.selecting = [role, set](const files::Record& r) {
        if (!rules::refusedForSale(role, static_cast<const data::Stock&>(r), set))
            return true;
        data::Library::get().errors()->show(QStringLiteral("This Item is Out of Stock; Please select another Item!"),
                                            QStringLiteral("Whoops..."), errors::Icon::Information);
        return false;
    };
    c.closing = [] { data::GLO().SelectString = ""; };
    ListFrame* frame = ListFrame::open(ctx, std::move(c));
    if (!frame) {
        // Without a frame the closing action can't be counted on, so the role is blanked here too
        // and doesn't carry over to the next lookup.
        data::GLO().SelectString = "";
        return nullptr;
    }
    frame->button("Insert")->setToolTip(QStringLiteral("Add New Inventory Item..."));
    frame->button("Change")->setToolTip(QStringLiteral("Change Highlighted Record..."));
    frame->button("Delete")->setToolTip(QStringLiteral("Delete Highlighted Record..."));
    frame->button("Select")->setToolTip(QStringLiteral("Select Highlighted Record..."));
    frame->button("Close")->setToolTip(QStringLiteral("Cancel and Return..."));
    showItemFigures(*frame, set);
    return frame;
}

} // namespace Brw
