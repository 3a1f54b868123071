#include "tables/invoices/LineForm.h"

#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "data/Stations.h"
#include "data/tagging/Tagging.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Rows.h"
#include "tables/stock/ItemLookup.h"
#include "tables/common/DocumentParty.h"
#include "shared/routine/Routine.h"
#include "shared/rules/InvoiceTotals.h"
#include "shared/rules/SerialNumbers.h"
#include "shared/rules/TaxSystem.h"
#include "tables/invoices/InvoiceLines.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <array>


namespace Upd {

namespace {

const QString Prohibited =
    QString::fromUtf8(tables::ProhibitedQuantityText.data(), qsizetype(tables::ProhibitedQuantityText.size()));
const QString SerialRequired = QStringLiteral("You must select a Serial # for this Inventory Item!");
const QString ItemLookup = QStringLiteral("Brw:GetInventory");
const QString SerialChooser = QStringLiteral("Brw:GetInventorySerialNo");
const QString ItemHistory = QStringLiteral("Brw:InventoryCustomerHistory");
const QString ItemDeleted = QStringLiteral("This Item has been deleted from your Inventory.  No action can be taken.");

errors::ErrorManager& errorsOf()
{
    return *data::Library::get().errors();
}

// A picture the entries can show a number through; a text picture shows it plain.
QString numberPicture(const std::string& pic, const char* fallback)
{
    if (pic.empty())
        return QString::fromLatin1(fallback);
    const QString p = QString::fromStdString(pic);
    return p.startsWith("@s", Qt::CaseInsensitive) ? QString() : p;
}

QString shown(const QString& pic, double v)
{
    return pic.isEmpty() ? picture::plainText(v) : picture::format(pic, v).trimmed();
}

// The entries and figures of a line; `money` holds the pictures 0, 2, 4, 5 and 6 in that order.
window::Layout lineTable(const data::SetUp& set, const std::array<QString, 5>& money, const QString& datePicture)
{
    using namespace window::rows;
    const QString &money0 = money[0], &money2 = money[1], &money4 = money[2], &money5 = money[3], &money6 = money[4];
    const rules::TaxSystem sys = rules::taxSystem(set.DisplayTaxType);
    const rules::TaxWords& words = rules::taxWords(sys);
    const QString taxableText = words.taxable, taxText = words.caption;
    return {{},
            {},
            {
                entry("Stock #:", "StockNo", "@s20"),
                button("Select Items from Inventory List...", "ITEMBUTTON"),
                entry("Category:", "CATAGORY", "@s20"),
                button("See Customer Purchase History on this Item...", "HISTORYBUTTON"),
                entry("Serial #:", "SERIALNO", "@s30"),
                entry("Unit:", "PACKAGESIZE", "@s10"),
                entry("Description:", "DESCRIPTION"),
                // The item's price levels, chosen into the price.
                named("PRICE", choice("Select Price:", {}, {})),
                number("Cost:", "COST", money5),
                named("AMOUNTINSTOCK", display("In Stock:", {}, money2)),
                check("List Special Item contents on Invoice Printout.", "LISTSPECIALITEM"),
                check("This is an  Auction Item.", "AUCTIONITEM"),
                check("This is a Labor Entry.", "LABORBUTTON"),
                display("Invoice #:", "InvoiceNo"),
                display("Item #:", "ItemNo"),
                named("PRICE:2", number("Item Price:", "PRICE", money5)),
                number("Quantity:", "QUANTITY", money2),
                display("SubTotal:", "AMOUNT", money0),
                number("Item Discount:", "LINEITEMDISCOUNT", money6),
                display("Discount:", "DISCOUNTAMOUNT", money4),
                named("TAXDISCOUNTED", display("Discount Total:", {}, money0)),
                check("GST Taxable", "GSTTAXABLE"),
                display("GST:", "GST", money4),
                check(taxableText, "TAXABLE"),
                display(taxText, "TAX", money4),
                display("County Tax:", "COUNTYTAX", money4),
                display("City Tax:", "CITYTAX", money4),
                display("Labor:", "LABOR", money0),
                date("Delivery Date:", "DELIVERYDATE", datePicture),
                display("Total Price:", "AMOUNTWITHTAX", money0),
                entry("Comments:", "COMMENTS"),
            }};
}

} // namespace

namespace {
// A line is written with its stock booking, all or nothing.
window::Form::Config inOneTransaction(window::Form::Config c)
{
    c.writeInTransaction = true;
    return c;
}
} // namespace

InvoiceDescription::InvoiceDescription(data::Context& ctx, Config config)
    : window::Form(ctx, ctx.Access.Description, &ctx.Relate.Description, errorsOf(),
                   inOneTransaction(std::move(config))),
      dctx_(ctx), dec_(ctx.DEC)
{
    okButton()->setToolTip(QStringLiteral("Save Invoice Item Information and Return..."));
}

bool InvoiceDescription::open()
{
    data::SetUp& set = dctx_.SET;
    data::readSetUp(dctx_);
    // The pictures are taken once, as the form opens.
    data::Globals& g = data::GLO();
    const std::optional<fillin::MoneyPictures> p = fillin::moneyPictures(set);
    auto pick = [&](int i, const files::Text<15>& global, const char* fallback) {
        return numberPicture(p ? (*p)[std::size_t(i)] : global.str(), fallback);
    };
    money_ = pick(0, g.CurrencyName, "@n-15.2");
    money2_ = pick(2, g.CurrencyName2, "");
    money4_ = pick(4, g.CurrencyName4, "@n-13.5");
    money5_ = pick(5, g.CurrencyName5, "@n-13.3");
    money6_ = pick(6, g.CurrencyName6, "@n6.2");
    build();

    if (!begin())
        return false;
    if (request() != platform::InsertRecord) {
        laborFlag_ = dec_.LABORBUTTON != 0;
        filled_ = !dec_.StockNo.empty() && !laborFlag_;
        readStock();
        // A line reopened keeps its price: the levels are offered, not applied.
        rebuildLevels();
    }
    remembered_ = dec_;
    lastStockNo_ = dec_.StockNo.qstr();
    lastQuantity_ = dec_.QUANTITY;
    apply({{"LABORBUTTON", !filled_}});
    if (viewOnly())
        showLine();
    else
        recompute();
    return true;
}

void InvoiceDescription::priming()
{
    // The line belongs to the invoice open on this context, after its last line.
    const data::Invoice& inv = dctx_.INV;
    dec_.InvoiceNo = inv.InvoiceNo;
    dec_.ItemNo = window::LineFile(tables::invoiceLines(dctx_)).nextItemNo(inv.InvoiceNo);
    dec_.CustomerNo = inv.CustomerNo;
    dec_.LABORBUTTON = 0;
    dec_.QUANTITY = dctx_.SET.QUANTITY;
    dec_.PONUMBER = inv.POnumber;
    dctx_.Access.Stock.table().clear(dctx_.STO);
}

void InvoiceDescription::build()
{
    const data::SetUp& set = dctx_.SET;
    const data::Invoice& inv = dctx_.INV;
    const std::string datePic = fillin::datePicture(set).value_or(data::GLO().DateName.str());
    window::Form::build(lineTable(set, {money_, money2_, money4_, money5_, money6_},
                                  QString::fromStdString(datePic.empty() ? std::string("@d02b") : datePic)));
    const rules::TaxSystem sys = rules::taxSystem(set.DisplayTaxType);
    const bool gstShown = sys == rules::TaxSystem::CanadianGstPst;
    const bool localTaxes = sys == rules::TaxSystem::UnitedStates && !set.GraduatedTax;
    apply({{"ITEMBUTTON", window::available(ItemLookup)},
           {"COST", {}, !set.HIDECOST},
           // A line discount only on a percent-discount invoice without a customer discount.
           {"LINEITEMDISCOUNT", inv.CUSTOMERDISCOUNT == 0 && inv.USEPERCENTDISCOUNT},
           {"GSTTAXABLE", {}, gstShown},
           {"GST", {}, gstShown},
           {"COUNTYTAX", {}, localTaxes},
           {"CITYTAX", {}, localTaxes}});
    connect(control<QPushButton>("ITEMBUTTON"), &QPushButton::clicked, this, [this] { chooseItem(); });
    connect(control<QPushButton>("HISTORYBUTTON"), &QPushButton::clicked, this, [this] {
        storeEntries();
        data::GLO().StockNo = dec_.StockNo;
        runtime::Runtime::get().start(ItemHistory);
    });
}

void InvoiceDescription::noItem(const char* focus)
{
    if (request() == platform::InsertRecord) {
        dctx_.Access.Stock.table().clear(dctx_.STO);
        dec_.StockNo = "";
        lastStockNo_.clear();
        apply({{"LABORBUTTON", true}});
    }
    recompute();
    selectAfterCall(focus);
}

void InvoiceDescription::selectAfterCall(const char* field)
{
    // Once the window the call closed has given the activation back.
    QTimer::singleShot(0, this, [this, field] { selectEntry(field); });
}

runtime::Task InvoiceDescription::chooseItem(QString typed)
{
    if (!window::available(ItemLookup) || viewOnly())
        co_return;
    storeEntries();
    data::GLO().SelectString = "Invoice";
    dctx_.GlobalRequest = platform::SelectRecord;
    QPointer<InvoiceDescription> self(this);
    platform::Parameters handed;
    if (!typed.isEmpty())
        handed.insert(tables::stock::TypedStockNo, typed);
    const int response = co_await runtime::call(ItemLookup, dctx_, handed);
    if (!self)
        co_return;
    if (response != platform::RequestCompleted || dctx_.STO.StockNo.empty()) {
        noItem("StockNo");
        co_return;
    }
    // The lookup left its choice in STO.
    dec_.StockNo = dctx_.STO.StockNo;
    lastStockNo_ = dec_.StockNo.qstr().trimmed();
    filled_ = false;
    fill();
    recompute();
    if (dctx_.STO.SerialNoHistory != 0)
        chooseSerials();
    else
        selectAfterCall("QUANTITY");
}

runtime::Task InvoiceDescription::chooseSerials()
{
    data::Globals& g = data::GLO();
    if (!window::available(SerialChooser))
        co_return; // OK asks for the serial numbers
    dctx_.Access.SerialNo.table().clear(dctx_.SEN);
    dctx_.SEN.STOCKNO = dec_.StockNo;
    g.TestData = 0;
    QPointer<InvoiceDescription> self(this);
    co_await runtime::call(SerialChooser, dctx_);
    if (!self)
        co_return;
    // The chooser answers cancelled either way; only its Close confirms the tags.
    if (g.TestData == 0) {
        errorsOf().show(QStringLiteral("You must select a Serial #(s) for this Inventory Item!"),
                        errors::caption::ExcuseMe);
        noItem("ITEMBUTTON");
        co_return;
    }
    g.TestData = 0;
    const std::vector<std::string> serials = tables::taggedSerials(dctx_);
    if (!serials.empty())
        tables::applySerials(dec_, serials);
    recompute();
    selectAfterCall("QUANTITY");
}

void InvoiceDescription::changedControl(const QString& name)
{
    if (name == "STOCKNO")
        stockTyped();
    else if (name == "QUANTITY")
        quantityAccepted();
    else if (name == "LABORBUTTON")
        laborToggled(dec_.LABORBUTTON != 0);
    else if (name == "PRICE")
        levelChosen(dropList(name)->currentIndex());
    else
        recompute();
}

void InvoiceDescription::readStock()
{
    tables::readStockItem(dctx_, dec_.StockNo.str());
}

void InvoiceDescription::rebuildLevels()
{
    levels_.clear();
    std::vector<window::DropItem> items;
    if (!dec_.LABORBUTTON) {
        levels_ = tables::priceLevels(dec_);
        for (const tables::PriceLevel& l : levels_)
            items.push_back({shown(money5_, l.price) + QStringLiteral("  ") + QString::fromStdString(l.label), {}});
    }
    setDropItems(QStringLiteral("PRICE"), std::move(items));
}

void InvoiceDescription::fill()
{
    filled_ = true;
    data::GLO().StockNo = dctx_.STO.StockNo;
    tables::fillLine(dec_, dctx_.STO, dctx_.SET, dctx_.INV, remembered_.StockNo.str());
    apply({{"LABORBUTTON", false}});
    rebuildLevels();
}

void InvoiceDescription::selectEntry(const char* field)
{
    if (QLineEdit* e = entry(QString::fromLatin1(field))) {
        e->setFocus();
        e->selectAll();
    }
}

void InvoiceDescription::showLine()
{
    loadEntries();
    const bool labor = dec_.LABORBUTTON != 0;
    const bool open = !viewOnly();
    window::ControlStates states = {
        {"LISTSPECIALITEM", open && dctx_.STO.SpecialItem == "S"},
        {"AUCTIONITEM", open && dec_.AUCTIONITEM != 0},
        {"TAXABLE", open},
        {"GSTTAXABLE", open},
        {"PRICE:2", {}, {}, {}, labor ? QStringLiteral("Labor Price:") : QStringLiteral("Item Price:")},
        {"LINEITEMDISCOUNT", {}, {}, {}, labor ? QStringLiteral("Labor Discount:") : QStringLiteral("Item Discount:")},
        {"PRICE", open && !labor && !dec_.StockNo.empty() && !levels_.empty()},
        {"HISTORYBUTTON", !dec_.StockNo.empty() && window::available(ItemHistory)},
    };
    if (viewOnly())
        states.push_back({"LABORBUTTON", false});
    apply(states);
    prompt(QStringLiteral("PRICE"))->setEnabled(!labor);
    showValue(QStringLiteral("AMOUNTINSTOCK"), dctx_.STO.AmountInStock);
    showValue(QStringLiteral("TAXDISCOUNTED"), discounted_);
}

void InvoiceDescription::recompute()
{
    readStock();
    discounted_ = rules::computeLine(dec_, dctx_.INV, dctx_.SET, dctx_.CUS, dctx_.STO.Weight);
    showLine();
}

void InvoiceDescription::laborToggled(bool on)
{
    if (on && dec_.DESCRIPTION.empty()) {
        laborFlag_ = true;
        tables::startLabor(dec_, dctx_.SET);
        lastStockNo_ = dec_.StockNo.qstr();
        rebuildLevels();
        recompute();
        selectEntry("QUANTITY");
        return;
    }
    if (!on && laborFlag_) {
        laborFlag_ = false;
        tables::endLabor(dec_);
        lastStockNo_.clear();
        recompute();
        selectEntry("StockNo");
        return;
    }
    recompute();
}

void InvoiceDescription::levelChosen(int index)
{
    if (index < 0 || std::size_t(index) >= levels_.size())
        return;
    dec_.PRICE = levels_[std::size_t(index)].price;
    recompute();
    selectEntry("QUANTITY");
}

void InvoiceDescription::stockTyped()
{
    const QString typed = entry(QStringLiteral("StockNo"))->text().trimmed();
    if (typed == lastStockNo_)
        return;
    lastStockNo_ = typed;
    storeEntries();
    if (request() != platform::InsertRecord || dec_.LABORBUTTON || typed.isEmpty()) {
        recompute();
        return;
    }
    data::Stock& sto = dctx_.STO;
    files::FileManager& stock = dctx_.Access.Stock;
    stock.table().clear(sto);
    sto.StockNo = dec_.StockNo;
    bool found = false;
    if (stock.open() == files::Level::Benign) {
        found = stock.tryFetch(data::Stock::StockNo_Key) == files::Level::Benign;
        stock.close();
    }
    const data::SetUp& set = dctx_.SET;
    if (found) {
        if (set.PROHIBITESELLING == 1 && sto.MinAmount > sto.AmountInStock && !set.ADDNEWITEMSTOSTOCK) {
            errorsOf().show(Prohibited, errors::caption::ExcuseMe);
            dec_.QUANTITY = 0;
            recompute();
            selectEntry("QUANTITY");
            return;
        }
        // Another item typed over a filled one fills the line again.
        fill();
        recompute();
        // A serialised item goes on to its serial numbers, as when chosen from the lookup.
        if (sto.SerialNoHistory != 0)
            chooseSerials();
        else
            selectEntry("QUANTITY");
        return;
    }
    stock.table().clear(sto);
    if (set.ADDNEWITEMSTOSTOCK) {
        // A new item: the line describes it.
        apply({{"LABORBUTTON", true}});
        recompute();
        selectEntry("CATAGORY");
        return;
    }
    if (dec_.AUCTIONITEM) {
        recompute();
        return;
    }
    // Not in stock: the operator picks the item (or adds it, under the number typed) from the lookup.
    chooseItem(typed);
}

void InvoiceDescription::quantityAccepted()
{
    storeEntries();
    if (dec_.QUANTITY == lastQuantity_ || quantityWarned_) {
        recompute();
        return;
    }
    lastQuantity_ = dec_.QUANTITY;
    quantityWarned_ = true;
    readStock();
    const data::Stock& sto = dctx_.STO;
    if (!dec_.StockNo.empty() && sto._id != 0) {
        const bool changed = request() == platform::ChangeRecord;
        double onHand = sto.AmountInStock;
        if (dec_.AUCTIONITEM && changed && remembered_.StockNo == dec_.StockNo.str())
            onHand += remembered_.QUANTITY;
        const tables::QuantityCheck c = tables::checkQuantity(dec_, sto, dctx_.SET, onHand, changed);
        switch (c.verdict) {
        case tables::QuantityCheck::AskOverStock:
            if (!errorsOf().askYes(QString::fromStdString(tables::quantityQuestion(dec_.QUANTITY, c.onHand)),
                                   errors::caption::ExcuseMe, errors::No)) {
                dec_.QUANTITY = 0;
                lastQuantity_ = 0;
            }
            break;
        case tables::QuantityCheck::Prohibited:
            errorsOf().show(Prohibited, errors::caption::ExcuseMe);
            dec_.QUANTITY = 0;
            lastQuantity_ = 0;
            break;
        case tables::QuantityCheck::OnlyOnHand:
            errorsOf().show(QString::fromStdString(tables::onlyOnHandMessage(dec_.QUANTITY, c.onHand)),
                            errors::caption::ExcuseMe);
            dec_.QUANTITY = c.onHand;
            lastQuantity_ = c.onHand;
            break;
        case tables::QuantityCheck::Fine:
            break;
        }
        recompute();
        if (c.verdict != tables::QuantityCheck::Fine)
            selectEntry("QUANTITY");
        return;
    }
    recompute();
}

bool InvoiceDescription::stockWork() const
{
    return !dec_.LABORBUTTON && !dctx_.INV.Quotes;
}

bool InvoiceDescription::refuse(const QString& text, const char* field)
{
    errorsOf().show(text, errors::caption::ExcuseMe);
    showLine();
    selectEntry(field);
    return false;
}

bool InvoiceDescription::validate()
{
    data::Invoice& inv = dctx_.INV;
    const data::SetUp& set = dctx_.SET;
    dec_.Date = inv.Date;
    dec_.MONTH = picture::month(inv.Date);
    dec_.YEAR = picture::year(inv.Date);
    dec_.SalesNo = inv.SalesmanNo;
    if (dec_.StockNo.empty())
        return refuse(dec_.LABORBUTTON ? QStringLiteral("You must enter an Stock # and Quantity for the Invoice!")
                                       : QStringLiteral("You must enter an Stock # for the Invoice!"),
                      "StockNo");
    readStock();
    const data::Stock& sto = dctx_.STO;
    const bool found = sto._id != 0;
    const bool isNew = request() == platform::InsertRecord;
    how_ = {};
    tables::LinePosting& how = how_;
    if (!isNew)
        how.stored = &remembered_;
    if (stockWork() && !(dec_.StockNo == set.LABORCHARGESTRING)) {
        if (found && sto.SerialNoHistory && dec_.SERIALNO.empty()) {
            // The serial numbers chosen for this line are its tags.
            const std::vector<std::string> serials = tables::taggedSerials(dctx_);
            if (serials.empty()) {
                refuse(SerialRequired, "StockNo");
                // The way to choose them follows the demand.
                chooseSerials();
                return false;
            }
            tables::applySerials(dec_, serials);
        }
        if (!found && isNew && set.ADDNEWITEMSTOSTOCK)
            how.createItem = errorsOf().askYes(
                QStringLiteral("This item is not in your Inventory.  Do you wish to add it to your Inventory?"),
                errors::caption::ExcuseMe, errors::No);
        if (found && dec_.AUCTIONITEM && rules::StockBooking::tracked(sto, set)) {
            double left = sto.AmountInStock - dec_.QUANTITY;
            if (!isNew && remembered_.AUCTIONITEM && remembered_.StockNo == dec_.StockNo.str())
                left += remembered_.QUANTITY;
            // The question comes before the write: none is asked inside it.
            if (left == 0)
                how.deleteSoldOutAuction = errorsOf().confirmDelete();
        }
    }
    discounted_ = rules::computeLine(dec_, inv, set, dctx_.CUS, sto.Weight);
    beforePost_ = dec_;
    return true;
}

bool InvoiceDescription::write()
{
    booked_ = tables::postLine(dctx_, dec_, how_);
    return booked_ && window::Form::write();
}

void InvoiceDescription::refused()
{
    // Nothing of the booking stays.
    if (dec_._rowver != beforePost_._rowver) {
        // Changed by another station: the form read the line again, and a new OK undoes that.
        remembered_ = dec_;
        lastQuantity_ = dec_.QUANTITY;
        showLine();
        return;
    }
    dec_ = beforePost_;
    switch (booked_.kind) {
    case rules::StockResult::Refused:
        dec_.QUANTITY = 0;
        lastQuantity_ = 0;
        refuse(Prohibited, "QUANTITY");
        return;
    case rules::StockResult::ItemMissing:
        dec_.QUANTITY = remembered_.QUANTITY;
        refuse(ItemDeleted, "QUANTITY");
        return;
    case rules::StockResult::Failed:
        if (booked_.file)
            booked_.file->report(booked_.status);
        break;
    case rules::StockResult::Done:
        break;
    }
    showLine();
}

void InvoiceDescription::saved()
{
    data::NEWTAG_(dctx_, data::SerialTags);
    data::GLO().TestData = 0;
    if (dec_.LINEITEMDISCOUNT != 0)
        dctx_.INV.LINEITEMDISCOUNT = 1;
    cancelButton()->setText(QStringLiteral("&Close"));
    cancelButton()->setToolTip(QStringLiteral("Close and Return..."));
}

void InvoiceDescription::cancelling()
{
    data::GLO().TestData = 0;
    data::NEWTAG_(dctx_, data::SerialTags);
}

QWidget* openInvoiceDescription(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    window::Form::Config c;
    c.procedure = QStringLiteral("Upd:InvoiceDescription");
    c.caption = QStringLiteral("Update the Invoice Items...");
    c.insertTitle = QStringLiteral("Adding an Invoice Item...");
    c.changeTitle = QStringLiteral("Changing an Invoice Item...");
    c.setUp = &ctx.Access.SetUp;
    auto* form = new InvoiceDescription(ctx, c);
    return window::started(form, [form] { return form->open(); });
}

} // namespace Upd

namespace tables {

void registerLineForm(runtime::Runtime& rt)
{
    rt.registerProcedure("Upd:InvoiceDescription", Upd::openInvoiceDescription);
    data::registerDraftCanceller(QStringLiteral("Description"), [](data::Context& ctx, std::int64_t id) {
        return tables::cancelLineDraft(ctx.connection(), id);
    });
}

} // namespace tables
