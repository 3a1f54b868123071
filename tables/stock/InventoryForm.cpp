/*
 * Edits one inventory item: a new one, a copy, a change or a removal, with its costs, prices and
 * receipts. open() readies the record and builds the controls; from then on each edit passes
 * through changedControl() and ends in follow(), which clears fields, switches controls, averages
 * the cost and marks up the price. Add Items, Old Cost and New Cost are not fields of the item but
 * members of the form, shown and read by hand. The lists it opens share its context and some
 * globals, which are blanked as the form goes. Saving writes the item in one transaction, while
 * giving up takes back the receipt rows booked so far.
 */
#include "tables/stock/InventoryForm.h"

#include "data/rules/NewRecords.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/errors/Message.h"
#include "platform/files/Posting.h"
#include "platform/picture/Picture.h"
#include "platform/window/FileDrop.h"
#include "platform/window/Rows.h"
#include "platform/world/World.h"
#include "data/rules/RunningTotals.h"
#include "data/rules/StockBooking.h"
#include "data/rules/StockItem.h"
#include "data/rules/StockTools.h"
#include "data/rules/TaxSystem.h"
#include "tables/common/Pictures.h"
#include "tables/stock/ItemLookup.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace tables {

namespace {

using window::available;
using window::Kind;
using namespace window::rows;
using tables::datePicture;
using tables::moneyPicture;

// The first key part of the item categories. The drop list is limited to it and categoryChosen()
// puts it in the category record, so both have to use the same value.
constexpr const char* InventoryKind = "INVENTORY";
const QString Description = QStringLiteral("I&nventory"), Costs = QStringLiteral("Cost/Pr&ice/BackOrder");
const QString VendorLookup = QStringLiteral("Brw:GetVendor"), SpecialList = QStringLiteral("Brw:InventorySpecialItem"),
              SerialList = QStringLiteral("Brw:InventorySerialNo"), LargerImage = QStringLiteral("Win:ViewLargerImage");

window::Form::Config config(data::Context& ctx)
{
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:Inventory");
    c.caption = QStringLiteral("Update Inventory Items...");
    c.insertTitle = QStringLiteral("Add an Inventory Item...");
    c.changeTitle = QStringLiteral("Change an Inventory Item...");
    c.helpPage = QStringLiteral("idh_updinventory.htm");
    c.cancelText = QStringLiteral("&Close");
    c.cancelTip = QStringLiteral("Cancel and Return...");
    c.setUp = &ctx.Access.SetUp;
    // A new item and the count that includes it are one transaction.
    c.writeInTransaction = true;
    return c;
}

// The stock categories, and the sub-categories of the item's category; a new name is added through its form.
window::Control categoryDrop(data::Context& ctx)
{
    window::Control c{{}, {}, Kind::Drop, QStringLiteral("Catagory"), QStringLiteral("Category:")};
    c.flags = window::flag::Editable;
    c.source = {&ctx.Access.Category, &data::Category::PreCategoryFull_Key.get(), QStringLiteral("CATEGORYNAME"),
                QStringLiteral("Upd:SmlCategory"), {}, {files::Value(std::string(InventoryKind))}};
    return c;
}

window::Control subCategoryDrop(data::Context& ctx)
{
    window::Control c{{}, {}, Kind::Drop, QStringLiteral("SubCatagory"), QStringLiteral("Sub Category:")};
    c.flags = window::flag::Editable;
    // The range is the category held while the controls are built; categoryChosen() moves it
    // whenever the category changes.
    c.source = {&ctx.Access.SCategory, &data::SCategory::SubCategory_Key.get(), QStringLiteral("SUBCATEGORY"),
                QStringLiteral("Upd:SubCategory"), {}, {files::Value(ctx.STO.Catagory.str())}};
    return c;
}

window::Layout controlTable(data::Context& ctx)
{
    data::Globals& g = data::GLO();
    // Amounts use the two-decimal picture and costs and prices the five-decimal one. local() and
    // showLocals() build the same pictures for the three figures without a field, and have to
    // agree with these or typed text would be read in another form.
    const QString datePic = datePicture(ctx.SET, g.DateName.qstr());
    const QString amount = moneyPicture(ctx.SET, g.CurrencyName2.qstr(), 2);
    const QString money = moneyPicture(ctx.SET, g.CurrencyName5.qstr(), 5);

    window::Layout l;
    l.pages = {{Description, QStringLiteral("Inventory Description...")},
               {Costs, QStringLiteral("Enter Cost/Price & Backorder Information...")}};
    l.groups = {{QStringLiteral("BackOrder"), QStringLiteral("BackOrder Information")}};
    // The order counts: only the row that starts a page or group is wrapped in at(), and the rows
    // after it name no place of their own.
    l.rows = {
        at(Description, {}, checkMark(" Item is Discontinued.", "DiscontinueItem", "D")),
        date("Date Item Added to Inventory:", "DateAdded", datePic),
        checkMark(" Tag this Item as a Special Item.", "SpecialItem", "S"),
        button("&Vendor", "VENDORBUTTON", "Select a Vendor..."),
        entry("Vendor:", "Vendor", "@s40"),
        categoryDrop(ctx),
        subCategoryDrop(ctx),
        entry("Manufacture:", "Manufactur", "@s20"),
        entry("Part #:", "PartNo", "@s20"),
        entry("Stock #:", "StockNo", "@s20"),
        entry("Items Location:", "Location", "@s10"),
        entry("Short Description:", "ShortDescription", "@s50"),
        {{}, {}, Kind::Memo, QStringLiteral("Description"), QStringLiteral("Description:")},
        check(" Taxable Item", "Taxable"),
        check(" GST Taxable", "GST"),
        check(" Auto MarkUp", "InventoryMarkUp"),
        check(" Auction Item", "AuctionItem"),
        button("Special &Item", "SPECIALBUTTON", "Components of this Special Item..."),
        button("S&erial #'s", "SERIALBUTTON", "Serial Numbers of this Item..."),
        button("&Add Item Image", "IMAGEBUTTON", "Select a Picture of this Item..."),
        button("Display &Larger", "LARGERBUTTON", "Display the Picture Larger..."),
        display("Picture:", "ItemPicture", "@s255"),
        check(" Do Not keep track of Items on Hand for this Item.", "DoNotTrackStock"),
        entry("Purchase Order Package Size:", "PackageSizeOrder", "@s10"),
        entry("Unit (Sell):", "PackageSize", "@s10"),
        number("Minimum On-Hand:", "MinAmount", amount),
        number("Maximum On-Hand:", "MaxAmount", amount),
        named(QStringLiteral("ADDITEMS"), number("Add Items:", {}, amount)),
        number("Amount On-Hand:", "AmountInStock", amount),
        number("Single Item Weight:", "Weight", "@n12.2b"),

        at(Costs, {}, named(QStringLiteral("OLDCOST"), number("Old Cost:", {}, money))),
        named(QStringLiteral("NEWCOST"), number("New Cost:", {}, money)),
        number("Item Cost:", "Cost", money),
    };
    // The first price field has no number, so the names are listed: n = 0 joins "Price Label 1:"
    // with Price1 and "Price 1:" with Retail, and n = 1 joins Price2 with Retail2.
    const char* retail[] = {"Retail", "Retail2", "Retail3", "Retail4", "Retail5", "Retail6"};
    for (int n = 0; n < 6; ++n) {
        l.rows.push_back(entry(QStringLiteral("Price Label %1:").arg(n + 1), QStringLiteral("Price%1").arg(n + 1), "@s10"));
        l.rows.push_back(number(QStringLiteral("Price %1:").arg(n + 1), QString::fromLatin1(retail[n]), money));
    }
    const window::Control rest[] = {
        named(QStringLiteral("LABELPRICE"),
              {{}, {}, Kind::Choice, QStringLiteral("LabelPrice"),
               QStringLiteral("Select a Price for Printing Inventory Labels:")}),
        at(Costs, QStringLiteral("BackOrder"), check(" Item is on Back Order.", "BackOrdered")),
        number("Amount to Back Order:", "AmountBackOrdered", amount),
        number("Total amount on Order:", "BackOrderAmount", amount),
        date("Last Date Items Ordered:", "BackOrderDate", datePic),
        number("Purchase Order #:", "POrderNo", "@n06b"),
        at(Costs, {}, {{}, {}, Kind::Memo, QStringLiteral("Comments"), QStringLiteral("Comments:")}),
    };
    l.rows.insert(l.rows.end(), std::begin(rest), std::end(rest));
    // A check without a name takes its field's, such as "Taxable", and that is the name by which
    // followStockRules() switches it.
    for (window::Control& r : l.rows)
        if (r.name.isEmpty() && r.kind == Kind::Check)
            r.name = r.field;
    return l;
}

// The item's own wording where the tax has no name of its own; else the tax table's.
QString taxCaption(rules::TaxSystem system)
{
    if (system == rules::TaxSystem::UnitedStates || system == rules::TaxSystem::Other)
        return QStringLiteral(" Taxable Item");
    return rules::taxWords(system).taxable;
}

const QString AverageReason =
    QStringLiteral("Under average costing this is changed by Add Items and New Cost.");

// A field that followStockRules() empties for a special item and that has a control belongs here
// as well; otherwise the operator could type a value that the next event wipes.
const char* const SpecialOff[] = {"VENDORBUTTON", "VENDOR",      "MANUFACTUR",  "PARTNO",         "SERIALBUTTON",
                                  "InventoryMarkUp", "AuctionItem", "DoNotTrackStock", "PACKAGESIZEORDER",
                                  "MINAMOUNT",    "MAXAMOUNT",   "BackOrdered", "AMOUNTBACKORDERED", "BACKORDERAMOUNT",
                                  "BACKORDERDATE", "PORDERNO"};

// The fields a special item never holds, and the rules that switch the controls.
window::ControlStates followStockRules(data::Stock& s, const data::SetUp& set, bool vendorPreset, bool insert)
{
    // One control can appear several times in this list, and the later entry is meant to win. The
    // general on or off for everything therefore comes first, and the exceptions follow it.
    window::ControlStates out;
    const bool discontinued = s.DiscontinueItem.str() == "D";
    const rules::TaxSystem taxSystem = rules::taxSystem(set.DisplayTaxType.str());
    out.push_back({QStringLiteral("Taxable"), {}, {}, {}, taxCaption(taxSystem)});
    out.push_back({QStringLiteral("GST"), {}, taxSystem == rules::TaxSystem::CanadianGstPst});
    // A new item cannot be marked as discontinued; the box opens once the item is stored.
    out.push_back({QStringLiteral("DiscontinueItem"), !insert});
    const bool average = set.USEAVERAGECOST != 0;
    for (const char* f : {"OLDCOST", "NEWCOST"})
        out.push_back({QString::fromLatin1(f), {}, average});

    // The Discontinued box is left out on purpose of this list, so a discontinued item can still
    // be brought back. COSTSPAGE, switched beside it, is the name open() gives the second page.
    static const char* const everything[] = {
        "DATEADDED", "SpecialItem", "VENDORBUTTON", "VENDOR", "CATAGORY", "SUBCATAGORY", "MANUFACTUR", "PARTNO",
        "STOCKNO", "LOCATION", "SHORTDESCRIPTION", "DESCRIPTION", "Taxable", "GST", "InventoryMarkUp", "AuctionItem",
        "SPECIALBUTTON", "SERIALBUTTON", "IMAGEBUTTON", "LARGERBUTTON", "DoNotTrackStock", "PACKAGESIZEORDER",
        "PACKAGESIZE", "MINAMOUNT", "MAXAMOUNT", "ADDITEMS", "AMOUNTINSTOCK", "WEIGHT"};
    // Returns before the clearing below, so a discontinued item keeps its vendor, limits and other
    // figures while its controls are off.
    if (discontinued) {
        for (const char* f : everything)
            out.push_back({QString::fromLatin1(f), false});
        out.push_back({QStringLiteral("COSTSPAGE"), false});
        return out;
    }
    for (const char* f : everything)
        out.push_back({QString::fromLatin1(f), true});
    out.push_back({QStringLiteral("COSTSPAGE"), true});
    out.push_back({QStringLiteral("LARGERBUTTON"), !s.ItemPicture.empty() && available(LargerImage)});
    if (!s.SpecialItem.empty()) {
        // Cleared in the buffer as soon as the item is marked special; taking the mark off again
        // does not bring the values back.
        s.Vendor = "";
        s.AccountNo = "";
        s.Manufactur = "";
        s.PartNo = "";
        s.AuctionItem = s.InventoryMarkUp = s.DoNotTrackStock = 0;
        s.MinAmount = s.MaxAmount = s.AmountBackOrdered = s.BackOrderAmount = 0;
        s.BackOrderDate = 0;
        s.BackOrdered = 0;
        s.POrderNo = 0;
        for (const char* f : SpecialOff)
            out.push_back({QString::fromLatin1(f), false});
        out.push_back({QStringLiteral("SPECIALBUTTON"), available(SpecialList)});
        return out;
    }
    // With a vendor already set in the globals, the item takes that vendor and its account number,
    // and neither can be changed here.
    if (vendorPreset) {
        s.Vendor = data::GLO().VendorName.str();
        s.AccountNo = data::GLO().VendorAccountNo.str();
        out.push_back({QStringLiteral("VENDORBUTTON"), false});
        out.push_back({QStringLiteral("VENDOR"), false});
    } else {
        out.push_back({QStringLiteral("VENDORBUTTON"), available(VendorLookup)});
    }
    out.push_back({QStringLiteral("SPECIALBUTTON"), false});
    out.push_back({QStringLiteral("SERIALBUTTON"), available(SerialList)});
    // Serial numbers on a tracked item lock Add Items and Amount On-Hand. An untracked item
    // without serial numbers loses both entries and the two limits, and its figures become 0:
    // ticking the box with 12 on hand leaves 0. With both or neither, nothing is switched here.
    const bool serials = s.SerialNoHistory != 0, untracked = s.DoNotTrackStock != 0;
    if (serials && !untracked) {
        out.push_back({QStringLiteral("ADDITEMS"), false});
        out.push_back({QStringLiteral("AMOUNTINSTOCK"), false});
    } else if (!serials && untracked) {
        for (const char* f : {"MINAMOUNT", "MAXAMOUNT", "ADDITEMS", "AMOUNTINSTOCK"})
            out.push_back({QString::fromLatin1(f), false});
        s.MinAmount = s.AmountInStock = s.MaxAmount = 0;
    }
    return out;
}

} // namespace

InventoryForm::InventoryForm(data::Context& ctx, errors::ErrorManager& errors, QString typedStockNo)
    : window::Form(ctx, ctx.Access.Stock, &ctx.Relate.Stock, errors, config(ctx)), ctx_(ctx),
      typedStockNo_(std::move(typedStockNo))
{
}

bool InventoryForm::open()
{
    data::Globals& g = data::GLO();
    // The list's Copy leaves the item to copy in the buffer and the flag set.
    if (g.CopyFlag != 0 && ctx_.GlobalRequest == platform::InsertRecord)
        copyOf_ = ctx_.STO;
    // Cleared for every request, so a flag left behind cannot turn a later plain insert into a
    // copy. The item to copy is taken above, before begin(), because priming() works from it.
    g.CopyFlag = 0;
    data::readSetUp(ctx_);
    if (!begin())
        return false;
    insert_ = request() == platform::InsertRecord;
    g.Category = "INVENTORY";
    // On a change, averaging starts from the cost the item has now.
    if (request() == platform::ChangeRecord)
        oldCost_ = ctx_.STO.Cost;
    if (insert_)
        insertDefaults();
    // An empty price label takes the company's wording for that price, while a label the item
    // already has stays. This goes into the buffer before the controls are built and loaded.
    for (int n = 0; n < 6; ++n) {
        data::Stock& s = ctx_.STO;
        files::Text<10>* captions[] = {&s.Price1, &s.Price2, &s.Price3, &s.Price4, &s.Price5, &s.Price6};
        const files::Text<10>* company[] = {&ctx_.SET.PRICE1, &ctx_.SET.PRICE2, &ctx_.SET.PRICE3,
                                            &ctx_.SET.PRICE4, &ctx_.SET.PRICE5, &ctx_.SET.PRICE6};
        if (captions[n]->empty() && !company[n]->empty())
            *captions[n] = company[n]->str();
    }
    build(controlTable(ctx_));
    categoryChosen();
    addCheck({QStringLiteral("StockNo"),
              [](const files::Record& r) { return !static_cast<const data::Stock&>(r).StockNo.empty(); },
              QStringLiteral("Please enter a Stock # before saving the Inventory Item!"), errors::caption::PardonMe});
    // Fills the label price choices for the first time and sets prices_, against which later edits
    // are compared.
    pricesAccepted();
    // The page needs this name so that followStockRules() can switch it; index 1 is the costs
    // page, second in the layout's pages.
    pages()->widget(1)->setObjectName(QStringLiteral("COSTSPAGE"));
    connect(control<QPushButton>("VENDORBUTTON"), &QPushButton::clicked, this, [this] {
        // What has been typed goes into the buffer first, because the lookup ends by loading the
        // entries from the buffer again.
        storeEntries();
        vendorLookup();
    });
    connect(control<QPushButton>("SPECIALBUTTON"), &QPushButton::clicked, this, [this] {
        // Components are kept under the item's stock number, so without one the list is not opened
        // and the operator is taken to that entry.
        if (ctx_.STO.StockNo.empty()) {
            errors_.show(QStringLiteral("You must enter a Stock Number before you can add Items to this list."),
                         QStringLiteral("Whoops!..."), errors::Icon::Information);
            focusControl(QStringLiteral("StockNo"));
            return;
        }
        data::GLO().TestData = 1;
        storeEntries();
        // The draft has to carry the number as typed now before rows can be added under it; if
        // that fails, the list stays closed.
        if (!rules::stampStockDraft(ctx_))
            return;
        callList(SpecialList);
    });
    connect(control<QPushButton>("SERIALBUTTON"), &QPushButton::clicked, this, [this] {
        storeEntries();
        if (!rules::stampStockDraft(ctx_))
            return;
        callList(SerialList);
    });
    connect(control<QPushButton>("IMAGEBUTTON"), &QPushButton::clicked, this, &InventoryForm::choosePicture);
    connect(control<QPushButton>("LARGERBUTTON"), &QPushButton::clicked, this, [this] {
        storeEntries();
        callList(LargerImage);
    });
    // The rules can change fields, so the entries are loaded after them. The three figures without
    // a field are not part of that loading and are shown last.
    follow();
    loadEntries();
    showLocals();
    // The zero timer sets the focus after the current event has been handled. A discontinued item
    // is passed over, as its Add Items entry is off.
    if (request() == platform::ChangeRecord && ctx_.STO.DiscontinueItem.str() != "D")
        QTimer::singleShot(0, this, [this] { focusControl(QStringLiteral("ADDITEMS")); });
    // The globals the form filled are blanked for whatever opens next. The function captures
    // nothing, because the form itself is already being destroyed when it runs.
    connect(this, &QObject::destroyed, [] {
        data::Globals& g = data::GLO();
        g.TestData = 0;
        g.StockNo = "";
        g.Category = "";
    });
    return true;
}

void InventoryForm::priming()
{
    if (!copyOf_) {
        if (!typedStockNo_.isEmpty())
            ctx_.STO.StockNo = typedStockNo_.toStdString();
        return;
    }
    data::Stock& s = ctx_.STO;
    s = *copyOf_;
    s.RECORDNO = 0;
    // Copying "AB100" gives "AB100-1". The result is cut to 20 characters, the width of the Stock
    // # entry, so the suffix fits whole on numbers of up to 18.
    const std::string no = copyOf_->StockNo.str() + "-1";
    s.StockNo = no.substr(0, 20);
    // A copy is a new item: nothing on hand, ordered or sold yet, no serial numbers.
    s.AmountInStock = s.AmountBackOrdered = s.BackOrderAmount = 0;
    s.BackOrdered = 0;
    s.BackOrderDate = 0;
    s.POrderNo = 0;
    s.SoldCustomerHistory = s.SoldVendorHistory = s.SerialNoHistory = 0;
}

void InventoryForm::insertDefaults()
{
    rules::primeNew(ctx_, ctx_.STO);
}

double InventoryForm::local(const char* name) const
{
    const QLineEdit* e = control<QLineEdit>(QString::fromLatin1(name));
    // Add Items is read with the two-decimal picture, the two costs with the five-decimal one.
    // Text that does not fit its picture, or a missing control, counts as 0.
    const bool amount = qstrcmp(name, "ADDITEMS") == 0;
    const QString pic = moneyPicture(ctx_.SET, (amount ? data::GLO().CurrencyName2 : data::GLO().CurrencyName5).qstr(),
                                     amount ? 2 : 5);
    return e ? picture::deformat(pic, e->text()).value_or(0) : 0;
}

void InventoryForm::showLocals()
{
    const QString money = moneyPicture(ctx_.SET, data::GLO().CurrencyName5.qstr(), 5);
    const QString amount = moneyPicture(ctx_.SET, data::GLO().CurrencyName2.qstr(), 2);
    auto show = [this](const char* name, const QString& pic, double v) {
        if (auto* e = control<QLineEdit>(QString::fromLatin1(name)))
            e->setText(picture::format(pic, v).trimmed());
    };
    show("ADDITEMS", amount, addItems_);
    show("OLDCOST", money, oldCost_);
    show("NEWCOST", money, newCost_);
}

// Brings the buffer and the controls into line after each edit and after each return from a list.
// It runs again and again, so each step has to bear repeating; the averaging does, because it sets
// New Cost back to 0 once used.
void InventoryForm::follow()
{
    data::Stock& s = ctx_.STO;
    apply(followStockRules(s, ctx_.SET, !data::GLO().VendorName.empty(), insert_));
    // Under average costing the two figures are the average's: greyed, and saying why.
    const bool average = ctx_.SET.USEAVERAGECOST != 0;
    // Has to come after the states applied above, which have just switched Amount On-Hand on for
    // an ordinary item.
    for (const char* f : {"AMOUNTINSTOCK", "COST"}) {
        QWidget* w = control(QString::fromLatin1(f));
        if (!w)
            continue;
        const QString why = average ? AverageReason : QString();
        w->setStatusTip(why);
        w->setToolTip(why);
        if (average)
            apply({{QString::fromLatin1(f), false}});
    }
    // Keeps the global stock number level with what is typed, for the windows opened from here.
    data::GLO().StockNo = s.StockNo.str();
    // Nothing is averaged until a New Cost is given that is neither 0 nor the old one. With Old
    // Cost 4 and Add Items 5, the 5 waits; entering New Cost 7 hands all of it to averageCost()
    // with the amount on hand. The result becomes the item's cost and the next Old Cost, and both
    // entries return to 0.
    if (ctx_.SET.USEAVERAGECOST != 0 && newCost_ != oldCost_ && newCost_ != 0) {
        const rules::AveragedStock a = rules::averageCost(s.AmountInStock, oldCost_, addItems_, newCost_);
        s.Cost = a.cost;
        s.AmountInStock = a.onHand;
        oldCost_ = a.cost;
        newCost_ = 0;
        addItems_ = 0;
    }
    // Comes after the averaging so that it works from the new cost. While Auto MarkUp is ticked, a
    // first price typed by hand is replaced here at once.
    if (ctx_.SET.INVENTORYMARKUP > 0 && s.InventoryMarkUp == 1 && s.Cost > 0)
        s.Retail = rules::markedUpRetail(s.Cost, ctx_.SET.INVENTORYMARKUP);
    showLocals();
}

void InventoryForm::changedControl(const QString& name)
{
    if (name == QLatin1String("ADDITEMS")) {
        // The typed figure must reach its member before follow() runs, since showLocals() writes
        // the members back over the entries and would undo the typing. The same holds for the two
        // costs below.
        addItems_ = local("ADDITEMS");
        addItemsAccepted();
    } else if (name == QLatin1String("OLDCOST")) {
        oldCost_ = local("OLDCOST");
    } else if (name == QLatin1String("NEWCOST")) {
        // Only kept here; follow() decides whether it is enough for averaging.
        newCost_ = local("NEWCOST");
    } else if (name.startsWith(QLatin1String("RETAIL"))) {
        pricesAccepted();
    } else if (name == QLatin1String("CATAGORY")) {
        // The comparison is for the whole name, so a change of the sub-category does not come this
        // way.
        categoryChosen();
    }
    follow();
}

void InventoryForm::categoryChosen()
{
    // A sub-category added from here belongs to the item's category.
    ctx_.CAT.PreCategoryFull = InventoryKind;
    ctx_.CAT.CATEGORYNAME = ctx_.STO.Catagory.str();
    // Moves the sub-category list to the chosen category, so it stops offering those of the one
    // before.
    if (auto* subs = qobject_cast<window::FileDrop*>(dropList(QStringLiteral("SubCatagory"))))
        subs->setRange({files::Value(ctx_.STO.Catagory.str())});
}

void InventoryForm::addItemsAccepted()
{
    data::Stock& s = ctx_.STO;
    // Copied because addItems_ may be set to 0 below, while the receipt row still needs the
    // figure.
    const double added = addItems_;
    // Without averaging the figure counts at once: 10 on hand and 5 added give 15, and the entry
    // returns to 0. With averaging it stays in addItems_ until follow() has a New Cost to go with
    // it.
    if (ctx_.SET.USEAVERAGECOST == 0) {
        s.AmountInStock = s.AmountInStock + added;
        addItems_ = 0;
    }
    // Filled by addReceiptRow() and remembered in receipts_, so the row can be taken back if the
    // operator gives up. A zero or negative figure books no row, although a negative one still
    // lowers the amount on hand when averaging is off.
    std::int32_t row = 0;
    // A new item's rows are found by its number if the station dies before the save.
    if (added > 0 && !s.StockNo.empty() && rules::stampStockDraft(ctx_) && rules::addReceiptRow(ctx_, s, added, row))
        receipts_.push_back(row);
}

void InventoryForm::pricesAccepted()
{
    data::Stock& s = ctx_.STO;
    const std::array<double, 6> now = rules::pricesOf(s);
    // The price that changed is the one the operator edited; its old value is what the label may follow.
    double remembered = 0;
    // The first difference is taken: prices of 10 and 20 that become 10 and 25 give 20. If nothing
    // has changed, the remembered value stays 0.
    for (std::size_t n = 0; n < now.size(); ++n)
        if (now[n] != prices_[n]) {
            remembered = prices_[n];
            break;
        }
    // LabelPrice holds the price itself and not its position, so an edited price would leave it on
    // a figure the list no longer offers. Comparing needs the old prices, which is why prices_ is
    // replaced only afterwards.
    s.LabelPrice = rules::followLabelPrice(s.LabelPrice, remembered, now);
    prices_ = now;
    std::vector<window::DropItem> items;
    const QString money = moneyPicture(ctx_.SET, data::GLO().CurrencyName5.qstr(), 5);
    for (double p : now)
        items.push_back({picture::format(money, p).trimmed(), files::Value(p)});
    if (dropList(QStringLiteral("LabelPrice")))
        setDropItems(QStringLiteral("LabelPrice"), std::move(items));
}

void InventoryForm::choosePicture()
{
    // Saves what has been typed, because choosing a file ends by loading all entries from the
    // buffer.
    storeEntries();
    const QString folder = ctx_.world().workPath(QStringLiteral("pic"));
    auto* dialog = new QFileDialog(this, QStringLiteral("Select the File for this Stock Item..."), folder,
                                   QStringLiteral("BMP, JPG, GIF, PCX, WMF (*.bmp *.jpg *.gif *.pcx *.wmf)"));
    dialog->setObjectName(QStringLiteral("PictureDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!ctx_.STO.ItemPicture.empty())
        dialog->selectFile(ctx_.STO.ItemPicture.qstr().trimmed());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<InventoryForm> self(this);
    // A cancelled dialog keeps the picture the item had.
    connect(dialog, &QFileDialog::fileSelected, this, [this, self, folder](const QString& path) {
        if (!self)
            return;
        // A file in the picture folder is stored by its path from there: "lamps/a.jpg" becomes
        // "pic/lamps/a.jpg". A path that starts with ".." lies outside, and the full path is kept
        // instead.
        const QString inFolder = QDir(folder).relativeFilePath(path);
        ctx_.STO.ItemPicture = (inFolder.startsWith(QLatin1String("..")) ? path
                                                                          : QStringLiteral("pic/") + inFolder)
                                   .toStdString();
        follow();
        loadEntries();
    });
    // Does not wait: the method returns with the dialog still open, and the picture is set by the
    // handler above. The dialog deletes itself when it closes.
    dialog->open();
}

runtime::Task InventoryForm::vendorLookup()
{
    if (!available(VendorLookup))
        co_return;
    // Both values tell the vendor list how it is being opened, so they are set just before the
    // call.
    data::GLO().SelectString = "Inventory";
    ctx_.GlobalRequest = platform::SelectRecord;
    QPointer<InventoryForm> self(this);
    const int response = co_await runtime::call(VendorLookup, ctx_);
    // The form may have been closed while the list was open; its members must not be touched then.
    if (!self)
        co_return;
    // The chosen vendor is read from the vendor record the list leaves in the shared context. Name
    // and account number are taken together so they stay a pair; after a cancel the item keeps
    // what it had.
    if (response == platform::RequestCompleted) {
        ctx_.STO.Vendor = ctx_.VEN.Vendor_.qstr().trimmed().toStdString();
        ctx_.STO.AccountNo = ctx_.VEN.AccountNo.qstr().trimmed().toStdString();
    }
    follow();
    loadEntries();
}

// Opens one of the item's lists or the larger picture and waits for it. Callers store the entries
// first, because the entries are loaded from the buffer again on return and unsaved typing would
// be lost.
runtime::Task InventoryForm::callList(const QString& procedure)
{
    if (!available(procedure))
        co_return;
    QPointer<InventoryForm> self(this);
    co_await runtime::call(procedure, ctx_);
    if (!self)
        co_return;
    follow();
    loadEntries();
}

bool InventoryForm::validate()
{
    // Derived from the picture's path on each save, "I" with a picture and empty without, so it
    // need not be kept up to date while editing.
    ctx_.STO.Picture = ctx_.STO.ItemPicture.empty() ? "" : "I";
    // Rows a new item booked under a number typed before follow the number it is saved with.
    return !insert_ || rules::stampStockDraft(ctx_);
}

// Saves in a fixed order: the components, then the item, then the count. The components must come
// first, because their change is measured against the amount still stored, which the item's own
// write replaces.
bool InventoryForm::write()
{
    // A special item's components follow the change of its amount on hand from what is stored.
    if (const rules::StockResult r = rules::StockBooking(ctx_).specialItemSaving(ctx_.STO); !r) {
        posting()->fail(r);
        return false;
    }
    if (!window::Form::write())
        return false;
    if (insert_) {
        // Only a new item raises the count. If that fails, the save fails too, and the transaction
        // takes the item back with it.
        if (const files::PostResult r = rules::RunningTotals(ctx_).moveCount(rules::CountedFile::Stock, 1); !r) {
            posting()->fail(r);
            return false;
        }
    }
    // What the operator added is in the item now: the rows stay with it.
    receipts_.clear();
    return true;
}

bool InventoryForm::deleteStored()
{
    // The one removal of an item: its components, serial numbers, receipts and the count.
    const rules::StockRemovalResult r = rules::removeStockItem(ctx_, ctx_.STO.StockNo.str());
    // A file is named only when one of them caused the failure; without it there is nothing to
    // report.
    if (!r && r.file)
        r.file->report(r.status); // rolled back by now
    // An item that was already gone also counts as not deleted.
    return bool(r) && !r.missing;
}

// On a change the item itself stays, so only the receipt rows booked since the last save are
// removed. The list of them is emptied only when the removal worked.
void InventoryForm::cancelling()
{
    // A new item's rows go with its reserved record (releasing).
    if (!insert_ && !receipts_.empty() && rules::removeReceiptRows(ctx_, receipts_))
        receipts_.clear();
}

void InventoryForm::releasing()
{
    // The unsaved item and everything booked under it; the caller keeps the buffer as it was.
    const data::Stock was = ctx_.STO;
    // The draft is found by its record id rather than by its stock number, which the operator may
    // have altered since.
    if (rules::cancelStockDraft(ctx_, was._id))
        receipts_.clear();
    // Put back whether or not the removal worked.
    ctx_.STO = was;
}

} // namespace tables

namespace Upd {

QWidget* Inventory(platform::ThreadContext& base, const platform::Parameters& p)
{
    data::Context& ctx = data::dataContext(base);
    // The number typed in the calling window may be missing; it is then an empty text, which
    // priming() passes over.
    auto* form = new tables::InventoryForm(ctx, *data::Library::get().errors(),
                                           p.value(tables::stock::TypedStockNo).toString());
    return window::started(form, [form] { return form->open(); });
}

} // namespace Upd
