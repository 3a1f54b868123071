/*
 * Runs the entry form for one invoice line, from the choice of item or labor through price,
 * quantity and serial numbers to the posting. Each accepted control goes through changedControl,
 * which updates the line record and has the figures computed again. On OK, validate completes the
 * line and asks its questions, write posts the line before the form's own write, and undone
 * repairs the quantity when the posting is turned down. The line as opened, the last item number
 * and the last quantity are kept for comparison, and the stock record STO must hold the line's
 * item before stock is judged.
 */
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
#include "data/rules/InvoiceTotals.h"
#include "data/rules/SerialNumbers.h"
#include "data/rules/TaxSystem.h"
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
const QString SerialChooser = QStringLiteral("Brw:GetInventorySerialNo");
const QString ItemHistory = QStringLiteral("Brw:InventoryCustomerHistory");
const QString ItemDeleted = QStringLiteral("This Item has been deleted from your Inventory.  No action can be taken.");

// A picture the entries can show a number through; a text picture shows it plain.
QString numberPicture(const std::string& pic, const char* fallback)
{
    if (pic.empty())
        return QString::fromLatin1(fallback);
    const QString p = QString::fromStdString(pic);
    // An empty picture makes shown() write the plain number: "@s10" comes back empty, "@n-15.2"
    // unchanged.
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
    // The array goes by position, not by picture number: index 1 holds picture 2 and index 3 holds
    // picture 5. The list that buildLine passes must keep this order.
    const QString &money0 = money[0], &money2 = money[1], &money4 = money[2], &money5 = money[3], &money6 = money[4];
    const rules::TaxSystem sys = rules::taxSystem(set.DisplayTaxType);
    const rules::TaxWords& words = rules::taxWords(sys);
    const QString taxableText = words.taxable, taxText = words.caption;
    // Two controls deal with the price: PRICE is the drop list of levels and PRICE:2 the entry for
    // the price itself. The other methods address them by these names, so they must stay distinct.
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

InvoiceDescription::InvoiceDescription(data::Context& ctx, Config config)
    : DocumentLineForm(ctx, ctx.Access.Description, &ctx.Relate.Description, std::move(config), &data::Context::DEC,
                       &data::Context::INV, &data::Description::StockNo, "StockNo", "Invoice")
{
    okButton()->setToolTip(QStringLiteral("Save Invoice Item Information and Return..."));
}

void InvoiceDescription::opening()
{
    // The pictures must be set before buildLine puts them into the layout and rebuildLevels
    // formats prices with them.
    data::Globals& g = data::GLO();
    const std::optional<fillin::MoneyPictures> p = fillin::moneyPictures(dctx_.SET);
    // When the settings supply pictures, all five come from there, otherwise from the globals. An
    // empty one takes the fallback, which for picture 2 is empty too, so quantities then show as
    // plain numbers.
    auto pick = [&](int i, const files::Text<15>& global, const char* fallback) {
        return numberPicture(p ? (*p)[std::size_t(i)] : global.str(), fallback);
    };
    money_ = pick(0, g.CurrencyName, "@n-15.2");
    money2_ = pick(2, g.CurrencyName2, "");
    money4_ = pick(4, g.CurrencyName4, "@n-13.5");
    money5_ = pick(5, g.CurrencyName5, "@n-13.3");
    money6_ = pick(6, g.CurrencyName6, "@n6.2");
}

void InvoiceDescription::opened()
{
    if (request() != platform::InsertRecord) {
        laborFlag_ = line_.LABORBUTTON != 0;
        filled_ = !line_.StockNo.empty() && !laborFlag_;
        // A line reopened keeps its price: the levels are offered, not applied.
        rebuildLevels();
    }
    // The copy is taken before recompute can alter the figures. It is what a changed line is
    // compared with and what validate hands to the posting as the stored line.
    remembered_ = line_;
    lastStockNo_ = line_.StockNo.qstr();
    lastQuantity_ = line_.QUANTITY;
    // The labor tick is open only while no stock item fills the line; a stored labor line can
    // therefore still be unticked.
    apply({{"LABORBUTTON", !filled_}});
    // A viewed line shows its figures as stored, without a new computation.
    if (viewOnly())
        showLine();
    else
        recompute();
}

void InvoiceDescription::primeLine()
{
    // The line belongs to the invoice open on this context, after its last line.
    const data::Invoice& inv = dctx_.INV;
    // The invoice's date and sales number are not taken here but in validate, at each OK.
    line_.InvoiceNo = inv.InvoiceNo;
    line_.ItemNo = window::LineFile(tables::invoiceLines(dctx_)).nextItemNo(inv.InvoiceNo);
    line_.CustomerNo = inv.CustomerNo;
    line_.LABORBUTTON = 0;
    line_.PONUMBER = inv.POnumber;
}

void InvoiceDescription::buildLine()
{
    const data::SetUp& set = dctx_.SET;
    const data::Invoice& inv = dctx_.INV;
    // The settings' picture comes before the global one; if the one taken is empty, "@d02b" stands
    // in for it.
    const std::string datePic = fillin::datePicture(set).value_or(data::GLO().DateName.str());
    window::Form::build(lineTable(set, {money_, money2_, money4_, money5_, money6_},
                                  QString::fromStdString(datePic.empty() ? std::string("@d02b") : datePic)));
    const rules::TaxSystem sys = rules::taxSystem(set.DisplayTaxType);
    const bool gstShown = sys == rules::TaxSystem::CanadianGstPst;
    // County and city tax belong to the United States system without graduated tax, the GST fields
    // to the Canadian GST and PST system.
    const bool localTaxes = sys == rules::TaxSystem::UnitedStates && !set.GraduatedTax;
    apply({{"COST", {}, !set.HIDECOST},
           // A line discount only on a percent-discount invoice without a customer discount.
           {"LINEITEMDISCOUNT", inv.CUSTOMERDISCOUNT == 0 && inv.USEPERCENTDISCOUNT},
           {"GSTTAXABLE", {}, gstShown},
           {"GST", {}, gstShown},
           {"COUNTYTAX", {}, localTaxes},
           {"CITYTAX", {}, localTaxes}});
    // The entries are stored first, so that the history opens on the item number now on screen.
    // The global carries that number to the other window and must be set before the start.
    connect(control<QPushButton>("HISTORYBUTTON"), &QPushButton::clicked, this, [this] {
        storeEntries();
        data::GLO().StockNo = line_.StockNo;
        runtime::Runtime::get().start(ItemHistory);
    });
}

void InvoiceDescription::itemCleared()
{
    // With the item gone, the line may become labor again.
    apply({{"LABORBUTTON", true}});
}

void InvoiceDescription::itemChosen()
{
    // The lookup left its choice in STO.
    line_.StockNo = dctx_.STO.StockNo;
    // Noting the number here keeps stockTyped from taking it for a newly typed one and looking it
    // up again.
    lastStockNo_ = line_.StockNo.qstr().trimmed();
    filled_ = false;
    fill();
    recompute();
    if (dctx_.STO.SerialNoHistory != 0)
        chooseSerials();
    else
        selectAfterCall("QUANTITY");
}

// The callers do not wait for this task, so nothing they do after the call may count on the serial
// numbers. It recomputes and moves the focus itself.
runtime::Task InvoiceDescription::chooseSerials()
{
    data::Globals& g = data::GLO();
    if (!window::available(SerialChooser))
        co_return; // OK asks for the serial numbers
    dctx_.Access.SerialNo.table().clear(dctx_.SEN);
    dctx_.SEN.STOCKNO = line_.StockNo;
    // Zeroed beforehand, so that a value other than 0 after the call can only have been set while
    // the chooser ran.
    g.TestData = 0;
    // The form can be destroyed while the chooser is open, so this pointer must be tested after
    // the wait before any member is touched.
    QPointer<InvoiceDescription> self(this);
    co_await runtime::call(SerialChooser, dctx_);
    if (!self)
        co_return;
    // The chooser answers cancelled either way; only its Close confirms the tags.
    if (g.TestData == 0) {
        errors_.show(QStringLiteral("You must select a Serial #(s) for this Inventory Item!"),
                     errors::caption::ExcuseMe);
        noItem("ITEMBUTTON");
        co_return;
    }
    g.TestData = 0;
    // A confirmation without tags leaves the line as it is; validate asks again if a serialised
    // item still has no serial number on a line that books stock.
    const std::vector<std::string> serials = tables::taggedSerials(dctx_);
    if (!serials.empty())
        tables::applySerials(line_, serials);
    recompute();
    selectAfterCall("QUANTITY");
}

// PRICE is the list of levels here. A price typed into PRICE:2 takes the last branch and is only
// computed anew.
void InvoiceDescription::changedControl(const QString& name)
{
    if (name == "STOCKNO")
        stockTyped();
    else if (name == "QUANTITY")
        quantityAccepted();
    else if (name == "LABORBUTTON")
        laborToggled(line_.LABORBUTTON != 0);
    else if (name == "PRICE")
        levelChosen(dropList(name)->currentIndex());
    else
        recompute();
}

void InvoiceDescription::rebuildLevels()
{
    // The levels and the list entries are filled in the same order, because levelChosen uses the
    // list index directly on levels_. A labor line gets an empty list.
    levels_.clear();
    std::vector<window::DropItem> items;
    if (!line_.LABORBUTTON) {
        levels_ = tables::priceLevels(line_);
        for (const tables::PriceLevel& l : levels_)
            items.push_back({shown(money5_, l.price) + QStringLiteral("  ") + QString::fromStdString(l.label), {}});
    }
    setDropItems(QStringLiteral("PRICE"), std::move(items));
}

void InvoiceDescription::fill()
{
    filled_ = true;
    data::GLO().StockNo = dctx_.STO.StockNo;
    // STO must already hold the chosen item. The price levels are rebuilt after this call because
    // they are worked out from the filled line.
    tables::fillLine(line_, dctx_.STO, dctx_.SET, dctx_.INV, remembered_.StockNo.str());
    apply({{"LABORBUTTON", false}});
    rebuildLevels();
}

void InvoiceDescription::showLine()
{
    DocumentLineForm::showLine();
    const bool labor = line_.LABORBUTTON != 0;
    // View-only closes the ticks and the price list, while the history button depends only on an
    // item number and on that window being available.
    const bool open = !viewOnly();
    window::ControlStates states = {
        {"LISTSPECIALITEM", open && dctx_.STO.SpecialItem == "S"},
        {"AUCTIONITEM", open && line_.AUCTIONITEM != 0},
        {"TAXABLE", open},
        {"GSTTAXABLE", open},
        {"PRICE:2", {}, {}, {}, labor ? QStringLiteral("Labor Price:") : QStringLiteral("Item Price:")},
        {"LINEITEMDISCOUNT", {}, {}, {}, labor ? QStringLiteral("Labor Discount:") : QStringLiteral("Item Discount:")},
        {"PRICE", open && !labor && !line_.StockNo.empty() && !levels_.empty()},
        {"HISTORYBUTTON", !line_.StockNo.empty() && window::available(ItemHistory)},
    };
    // The labor tick is closed here but not opened: whether it is open depends on the item, and
    // the methods that fill or clear the item set it.
    if (viewOnly())
        states.push_back({"LABORBUTTON", false});
    apply(states);
    prompt(QStringLiteral("PRICE"))->setEnabled(!labor);
    showValue(QStringLiteral("AMOUNTINSTOCK"), dctx_.STO.AmountInStock);
}

double InvoiceDescription::computeLine()
{
    // The weight comes from STO, so the stock record is brought in line with the item before the
    // computation.
    readStock();
    return rules::computeLine(line_, dctx_.INV, dctx_.SET, dctx_.CUS, dctx_.STO.Weight);
}

void InvoiceDescription::laborToggled(bool on)
{
    // Only a line without a description is turned into labor; on a described line the tick just
    // has the figures computed anew.
    if (on && line_.DESCRIPTION.empty()) {
        laborFlag_ = true;
        tables::startLabor(line_, dctx_.SET);
        // The number that labor leaves in the line is noted, so that stockTyped does not look it
        // up as a typed item.
        lastStockNo_ = line_.StockNo.qstr();
        rebuildLevels();
        recompute();
        selectEntry("QUANTITY");
        return;
    }
    // laborFlag_ marks a line that was started or opened as labor. Unticking takes the labor
    // values back only for such a line.
    if (!on && laborFlag_) {
        laborFlag_ = false;
        tables::endLabor(line_);
        lastStockNo_.clear();
        recompute();
        selectEntry("StockNo");
        return;
    }
    recompute();
}

void InvoiceDescription::levelChosen(int index)
{
    // A combo box gives -1 when nothing is chosen. That is caught before the cast, which would
    // turn it into a huge index.
    if (index < 0 || std::size_t(index) >= levels_.size())
        return;
    line_.PRICE = levels_[std::size_t(index)].price;
    recompute();
    selectEntry("QUANTITY");
}

void InvoiceDescription::stockTyped()
{
    const QString typed = entry(QStringLiteral("StockNo"))->text().trimmed();
    // Leaving the field with the same number must not fill the line again over what the operator
    // has changed since.
    if (typed == lastStockNo_)
        return;
    lastStockNo_ = typed;
    storeEntries();
    // No lookup is made for a stored line, a labor line or an empty number, so their other fields
    // stay as they are.
    if (request() != platform::InsertRecord || line_.LABORBUTTON || typed.isEmpty()) {
        recompute();
        return;
    }
    data::Stock& sto = dctx_.STO;
    files::FileManager& stock = dctx_.Access.Stock;
    // Cleared first, so that nothing of the item read before remains beside the new key.
    stock.table().clear(sto);
    sto.StockNo = line_.StockNo;
    bool found = false;
    // A stock file that cannot be opened counts as item not found, and the close belongs only to
    // an open that succeeded.
    if (stock.open() == files::Level::Benign) {
        found = stock.tryFetch(data::Stock::StockNo_Key) == files::Level::Benign;
        stock.close();
    }
    const data::SetUp& set = dctx_.SET;
    if (found) {
        // The comparison is strict: with 5 in stock a minimum of 5 passes and a minimum of 6 is
        // turned down. The setting to add new items to stock lifts the ban.
        if (set.PROHIBITESELLING == 1 && sto.MinAmount > sto.AmountInStock && !set.ADDNEWITEMSTOSTOCK) {
            errors_.show(Prohibited, errors::caption::ExcuseMe);
            line_.QUANTITY = 0;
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
    // The number searched for is still in the record after a failed fetch, so it is cleared before
    // the form goes on.
    stock.table().clear(sto);
    if (set.ADDNEWITEMSTOSTOCK) {
        // A new item: the line describes it.
        apply({{"LABORBUTTON", true}});
        recompute();
        selectEntry("CATAGORY");
        return;
    }
    // An auction item may carry a number that stock does not hold, so the lookup is not forced on
    // it.
    if (line_.AUCTIONITEM) {
        recompute();
        return;
    }
    // Not in stock: the operator picks the item (or adds it, under the number typed) from the lookup.
    chooseItem(typed);
}

void InvoiceDescription::quantityAccepted()
{
    storeEntries();
    if (line_.QUANTITY == lastQuantity_ || quantityWarned_) {
        recompute();
        return;
    }
    // Both are noted before a message opens. If the message makes the entry report again, the same
    // question is not asked twice.
    lastQuantity_ = line_.QUANTITY;
    quantityWarned_ = true;
    readStock();
    const data::Stock& sto = dctx_.STO;
    if (!line_.StockNo.empty() && sto._id != 0) {
        const bool changed = request() == platform::ChangeRecord;
        // For a changed auction line of the same item, the quantity it was opened with is added
        // back: with 2 in stock and 3 on the opened line, 5 count as on hand.
        double onHand = sto.AmountInStock;
        if (line_.AUCTIONITEM && changed && remembered_.StockNo == line_.StockNo.str())
            onHand += remembered_.QUANTITY;
        const tables::QuantityCheck c = tables::checkQuantity(line_, sto, dctx_.SET, onHand, changed);
        // Each correction of the quantity also sets lastQuantity_, so that the corrected value is
        // not checked as if it had been typed.
        switch (c.verdict) {
        // No is the default and sets the quantity to 0; a Yes keeps the quantity although it
        // exceeds the stock.
        case tables::QuantityCheck::AskOverStock:
            if (!errors_.askYes(QString::fromStdString(tables::quantityQuestion(line_.QUANTITY, c.onHand)),
                                errors::caption::ExcuseMe, errors::No)) {
                line_.QUANTITY = 0;
                lastQuantity_ = 0;
            }
            break;
        case tables::QuantityCheck::Prohibited:
            errors_.show(Prohibited, errors::caption::ExcuseMe);
            line_.QUANTITY = 0;
            lastQuantity_ = 0;
            break;
        case tables::QuantityCheck::OnlyOnHand:
            errors_.show(QString::fromStdString(tables::onlyOnHandMessage(line_.QUANTITY, c.onHand)),
                         errors::caption::ExcuseMe);
            // Cut down to what is there: 8 entered with 5 on hand becomes 5.
            line_.QUANTITY = c.onHand;
            lastQuantity_ = c.onHand;
            break;
        case tables::QuantityCheck::Fine:
            break;
        }
        recompute();
        // Every verdict but Fine leads back to the quantity, even after a Yes.
        if (c.verdict != tables::QuantityCheck::Fine)
            selectEntry("QUANTITY");
        return;
    }
    recompute();
}

bool InvoiceDescription::stockWork() const
{
    // Labor lines and lines of a quote do not touch stock, so validate skips its serial number,
    // new item and auction steps for them.
    return !line_.LABORBUTTON && !dctx_.INV.Quotes;
}

bool InvoiceDescription::refuse(const QString& text, const char* field)
{
    errors_.show(text, errors::caption::ExcuseMe);
    // The line is shown again before the focus moves, so that a value corrected by the caller is
    // on screen. The result is always false, which lets validate return it directly.
    showLine();
    selectEntry(field);
    return false;
}

bool InvoiceDescription::validate()
{
    data::Invoice& inv = dctx_.INV;
    const data::SetUp& set = dctx_.SET;
    // Taken anew at each OK, so the line follows the invoice if its date or sales number has
    // changed since the line was opened.
    line_.Date = inv.Date;
    line_.MONTH = picture::month(inv.Date);
    line_.YEAR = picture::year(inv.Date);
    line_.SalesNo = inv.SalesmanNo;
    if (line_.StockNo.empty())
        return refuse(line_.LABORBUTTON ? QStringLiteral("You must enter an Stock # and Quantity for the Invoice!")
                                        : QStringLiteral("You must enter an Stock # for the Invoice!"),
                      "StockNo");
    readStock();
    const data::Stock& sto = dctx_.STO;
    // An _id of 0 marks a stock record that was not found.
    const bool found = sto._id != 0;
    const bool isNew = request() == platform::InsertRecord;
    // Reset at each OK, so that answers given for a failed attempt do not carry over. The posting
    // later reads remembered_ through the pointer set below, so that copy must not change before
    // write.
    how_ = {};
    tables::LinePosting& how = how_;
    if (!isNew)
        how.stored = &remembered_;
    // The item number that the settings use for labor charges is exempt from these steps as well,
    // even without the labor tick.
    if (stockWork() && !(line_.StockNo == set.LABORCHARGESTRING)) {
        if (found && sto.SerialNoHistory && line_.SERIALNO.empty()) {
            // The serial numbers chosen for this line are its tags.
            const std::vector<std::string> serials = tables::taggedSerials(dctx_);
            // This OK fails in any case: the chooser runs on its own, and the operator presses OK
            // again once the serial numbers are tagged.
            if (serials.empty()) {
                refuse(SerialRequired, "StockNo");
                // The way to choose them follows the demand.
                chooseSerials();
                return false;
            }
            tables::applySerials(line_, serials);
        }
        // Only a new line may add its item to stock. A No, the default, does not stop the OK.
        if (!found && isNew && set.ADDNEWITEMSTOSTOCK)
            how.createItem = errors_.askYes(
                QStringLiteral("This item is not in your Inventory.  Do you wish to add it to your Inventory?"),
                errors::caption::ExcuseMe, errors::No);
        if (found && line_.AUCTIONITEM && rules::StockBooking::tracked(sto, set)) {
            // The stock that will be left after the line: with 3 on hand and a line changed from 2
            // to 5, 3 - 5 + 2 = 0, so the operator is asked about deleting the sold-out item.
            double left = sto.AmountInStock - line_.QUANTITY;
            if (!isNew && remembered_.AUCTIONITEM && remembered_.StockNo == line_.StockNo.str())
                left += remembered_.QUANTITY;
            // The question comes before the write: none is asked inside it.
            if (left == 0)
                how.deleteSoldOutAuction = errors_.confirmDelete();
        }
    }
    // Computed last, since applying serial numbers may have changed the line, and copied before
    // the posting gets hold of it.
    discounted_ = rules::computeLine(line_, inv, set, dctx_.CUS, sto.Weight);
    beforePost_ = line_;
    return true;
}

bool InvoiceDescription::write()
{
    // The result is kept because undone reads from it why the posting failed. Unless the posting
    // succeeded, the form's own write is not reached.
    booked_ = tables::postLine(dctx_, line_, how_);
    return booked_ && window::Form::write();
}

// The quantity now in the line becomes the one to compare with, so that quantityAccepted does not
// take it for a new entry.
void InvoiceDescription::changedElsewhere()
{
    // A new OK undoes what the other station booked.
    lastQuantity_ = line_.QUANTITY;
    showLine();
}

void InvoiceDescription::undone()
{
    // A refused quantity goes to 0, while a missing item brings back the quantity the line was
    // opened with. Both return early because refuse has already shown the line.
    switch (booked_.kind) {
    case rules::StockResult::Refused:
        line_.QUANTITY = 0;
        lastQuantity_ = 0;
        refuse(Prohibited, "QUANTITY");
        return;
    case rules::StockResult::ItemMissing:
        line_.QUANTITY = remembered_.QUANTITY;
        refuse(ItemDeleted, "QUANTITY");
        return;
    case rules::StockResult::Failed:
        if (booked_.file)
            booked_.file->report(booked_.status);
        break;
    // The posting itself went through, so only the display is renewed.
    case rules::StockResult::Done:
        break;
    }
    showLine();
}

void InvoiceDescription::lineSaved()
{
    // The serial tags belong to the line just saved. Left in place, validate would apply them to
    // the next serialised line without a number.
    data::NEWTAG_(dctx_, data::SerialTags);
    data::GLO().TestData = 0;
    cancelButton()->setText(QStringLiteral("&Close"));
    cancelButton()->setToolTip(QStringLiteral("Close and Return..."));
}

void InvoiceDescription::cancelling()
{
    // Leaves the same state as a save does: no serial tags and no confirmation for the next line
    // to pick up.
    data::GLO().TestData = 0;
    data::NEWTAG_(dctx_, data::SerialTags);
}

QWidget* openInvoiceDescription(platform::ThreadContext& base, const platform::Parameters&)
{
    // The configuration needs the data context, so it is built in a callback that receives it.
    return tables::startLineForm<InvoiceDescription>(base, [](data::Context& ctx) {
        return tables::lineFormConfig(ctx, "Upd:InvoiceDescription", "Update the Invoice Items...",
                                      "Adding an Invoice Item...", "Changing an Invoice Item...");
    });
}

} // namespace Upd

namespace tables {

void registerLineForm(runtime::Runtime& rt)
{
    rt.registerProcedure("Upd:InvoiceDescription", Upd::openInvoiceDescription);
    // The canceller is registered under the table's name and works from a context and a draft id
    // alone, so it needs no open form.
    data::registerDraftCanceller(QStringLiteral("Description"), [](data::Context& ctx, std::int64_t id) {
        return tables::cancelLineDraft(ctx.connection(), id);
    });
}

} // namespace tables
