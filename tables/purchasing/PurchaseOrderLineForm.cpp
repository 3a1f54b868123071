/*
 * Enters one purchase-order line and puts its item on order. primeLine numbers a new line and
 * copies the order's vendor and customer; a typed stock number or a chosen item then fills it from
 * the stock record through fillOrderLine and taken. validate checks and completes the line and
 * asks whether an unknown item joins the stock, and post acts on that answer. Order, vendor,
 * settings and stock records are shared through the context, so they must be the ones this line
 * belongs to.
 */
#include "tables/purchasing/PurchaseOrderLineForm.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/picture/Date.h"
#include "platform/window/DocumentLines.h"
#include "platform/window/Rows.h"
#include "tables/common/DocumentParty.h"
#include "data/rules/PurchaseOrders.h"
#include "data/rules/TaxSystem.h"
#include "tables/common/Pictures.h"
#include "tables/purchasing/PurchaseOrderLines.h"

#include <QLineEdit>
#include <QPushButton>

namespace tables::purchasing {

namespace {

window::Layout lineTable(data::Context& ctx)
{
    using namespace window::rows;
    const data::SetUp& set = ctx.SET;
    const data::Globals& g = data::GLO();
    auto money = [&](const data::Text<15>& global, int i) { return tables::moneyPicture(set, global.qstr(), i); };
    const QString money0 = money(g.CurrencyName, 0), money2 = money(g.CurrencyName2, 2),
                  money4 = money(g.CurrencyName4, 4), money5 = money(g.CurrencyName5, 5),
                  money6 = money(g.CurrencyName6, 6);
    window::Layout l;
    l.rows = {
        entry("Stock #:", "StockNo", "@s20"),
        button("I&tem", "ITEMBUTTON", "Select Items for Purchase Order..."),
        entry("Category:", "CATAGORY", "@s20"),
        entry("Part #:", "PARTNO", "@s20"),
        entry("Description:", "DESCRIPTION", "@s250"),
        entry("Package Size for PO (Unit):", "PACKAGESIZEORDER", "@s10"),
        number("Weight:", "WEIGHT", money0),
        display("Purchase Order #:", "PurOrderNo", "@n08"),
        display("Item #:", "ItemNo", "@n3"),
        number("Cost:", "COST", money5),
        number("Quantity:", "QUANTITY", money2),
        display("SubTotal:", "AMOUNT", money0),
        number("Item Discount:", "LINEITEMDISCOUNT", money6, window::flag::Sign),
        display("Discount:", "DISCOUNTAMOUNT", money4),
        named("TAXDISCOUNTED", display("Discount Total:", {}, money6)),
        check(" GST Taxable", "GSTTAXABLE"),
        check(" Taxable Item", "TAXABLE"),
        display("GST:", "GST", money4),
        display("Tax:", "TAX", money4),
        display("County Tax:", "COUNTYTAX", money4),
        display("City Tax:", "CITYTAX", money4),
        display("Total Cost:", "AMOUNTWITHTAX", money0),
    };
    return l;
}

// The boxes, prompts and taxes the company's tax system shows on a line.
window::ControlStates lineTaxStates(const data::SetUp& set)
{
    using rules::TaxSystem;
    // TAXPURCHASEORDER is tested before the tax system: when it is 0, the tax amounts and the GST
    // box are hidden whatever DisplayTaxType holds.
    if (!set.TAXPURCHASEORDER)
        return {{"TAX", {}, false},         {"COUNTYTAX", {}, false}, {"CITYTAX", {}, false},
                {"GSTTAXABLE", {}, false}, {"GST", {}, false}};
    const rules::TaxWords& w = rules::taxWords(set.DisplayTaxType.str());
    const bool us = w.system == TaxSystem::UnitedStates;
    const bool gstPst = w.system == TaxSystem::CanadianGstPst;
    window::ControlStates s = {{"TAX", {}, true},
                               {"TAXABLE", {}, true},
                               {"COUNTYTAX", {}, us},
                               {"CITYTAX", {}, us},
                               {"GSTTAXABLE", {}, gstPst},
                               {"GST", {}, gstPst}};
    if (w.system == TaxSystem::Other)
        return s;
    if (!us)
        s.push_back({"TAXABLE", {}, true, {}, QStringLiteral(" ") + QString(w.taxable)});
    s.push_back({"TAX", {}, true, {}, us ? QStringLiteral("Tax:") : QString(w.caption)});
    if (w.system == TaxSystem::Australia)
        s.push_back({"AMOUNT", {}, false});
    return s;
}

} // namespace

// Category, package sizes, part number, stock number and weight are taken from the stock whatever
// the flags say; DESCRIPTION and COST yield to what the line holds unless their flag is set. With
// `cost` false, a line at 9.50 keeps 9.50 against a stock cost of 12.00, while a line at 0 becomes
// 12.00.
void fillOrderLine(data::PurDescription& line, const data::Stock& sto, const data::SetUp& set, bool description,
                   bool cost)
{
    line.CATAGORY = sto.Catagory.str();
    line.SUBCATAGORY = sto.SubCatagory.str();
    if (description || line.DESCRIPTION.empty())
        line.DESCRIPTION = set.USESHORTDESCRIPTIONPO ? sto.ShortDescription.str() : sto.Description.str();
    line.PACKAGESIZE = sto.PackageSize.str();
    line.PACKAGESIZEORDER = sto.PackageSizeOrder.str();
    if (cost || line.COST == 0)
        line.COST = sto.Cost;
    line.PARTNO = sto.PartNo.str();
    line.StockNo = sto.StockNo.str();
    line.WEIGHT = sto.Weight;
    // What customers wait for is what the line orders, unless it says otherwise.
    if (sto.AmountBackOrdered != 0 && line.QUANTITY == 0)
        line.QUANTITY = sto.AmountBackOrdered;
}

PurchaseOrderLineForm::PurchaseOrderLineForm(data::Context& ctx, Config config)
    : DocumentLineForm(ctx, ctx.Access.PurDescription, &ctx.Relate.PurDescription, std::move(config),
                       &data::Context::PUD, &data::Context::PUR, &data::PurDescription::StockNo, "StockNo",
                       "PurchaseOrder")
{
    okButton()->setToolTip(QStringLiteral("Save Purchase Order Item Information and Return..."));
}

// Both flags are cleared with the new line, so that a button choice or an answer given for one
// line cannot act on the next.
void PurchaseOrderLineForm::primeLine()
{
    const data::PurOrder& order = dctx_.PUR;
    line_.PurOrderNo = order.POrderNo;
    // The configuration serves only to number the line here, so the back-order date it asks for is
    // a plain 0; no line is given back through it.
    line_.ItemNo = window::LineFile(tables::purchaseOrderLines(dctx_, [] { return files::Date(0); }))
                       .nextItemNo(order.POrderNo);
    line_.Vendor = order.Vendor.str();
    line_.ACCOUNTNO = order.AccountNo.str();
    line_.CUSTOMERNO = order.CustomerNo.str();
    line_.JOBORDERNO = order.JobOrderNo.str();
    chosenByButton_ = false;
    addItem_ = false;
}

void PurchaseOrderLineForm::buildLine()
{
    window::Form::build(lineTable(dctx_));
    window::ControlStates states = lineTaxStates(dctx_.SET);
    // An order has one vendor discount or discounts per line.
    if (dctx_.PUR.VENDORDISCOUNT != 0)
        states.push_back({"LINEITEMDISCOUNT", false});
    apply(states);
}

// The flag is set before chooseItem because itemChosen reads it. It stays set until the next
// primeLine, so a stock number typed afterwards only recomputes the line.
void PurchaseOrderLineForm::itemButton()
{
    chosenByButton_ = true;
    chooseItem();
}

void PurchaseOrderLineForm::changedControl(const QString& name)
{
    if (name == "STOCKNO")
        stockTyped();
    else
        recompute();
}

double PurchaseOrderLineForm::computeLine()
{
    return rules::orderLineAmounts(line_, dctx_.PUR, dctx_.VEN, dctx_.SET);
}

// Runs after fillOrderLine on both ways in. The tax flags go onto the line before recompute so
// that the amounts see them, and the item's back-order date is noted in the global StartDate,
// which holds that of the last item taken.
void PurchaseOrderLineForm::taken()
{
    line_.GSTTAXABLE = dctx_.STO.GST;
    line_.TAXABLE = dctx_.STO.Taxable;
    data::GLO().StartDate = dctx_.STO.BackOrderDate;
    recompute();
    focusControl(QStringLiteral("QUANTITY"));
}

// Only a new line whose number was typed is filled from stock. On a changed line, after the item
// button or with a blank number, the other fields stay as they are and just the amounts are worked
// out again.
void PurchaseOrderLineForm::stockTyped()
{
    if (request() != platform::InsertRecord || chosenByButton_ || line_.StockNo.empty()) {
        recompute();
        return;
    }
    readStock();
    if (dctx_.STO._id != 0) {
        fillOrderLine(line_, dctx_.STO, dctx_.SET, false, false);
        taken();
        return;
    }
    // Not stored: OK offers to add it, or the lookup offers another.
    if (!dctx_.SET.ADDNEWITEMSTOSTOCK && window::available(ItemLookup)) {
        chooseItem();
        return;
    }
    recompute();
}

// The two ways in replace different fields. The button replaces the cost and keeps a description
// already there; the lookup from a typed number replaces the description, keeps a cost other than
// 0 and takes vendor and account from the stock item instead of the order.
void PurchaseOrderLineForm::itemChosen()
{
    const bool byButton = chosenByButton_;
    fillOrderLine(line_, dctx_.STO, dctx_.SET, !byButton, byButton);
    if (!byButton) {
        line_.Vendor = dctx_.STO.Vendor.str();
        line_.ACCOUNTNO = dctx_.STO.AccountNo.str();
    }
    taken();
}

// Stops at the first failing entry and puts the focus there. A quantity of 0 passes; -1 is
// refused.
bool PurchaseOrderLineForm::validate()
{
    storeEntries();
    if (line_.PARTNO.empty()) {
        errors_.show(NoPartNoText, errors::caption::Whoops);
        focusControl(QStringLiteral("PARTNO"));
        return false;
    }
    if (line_.StockNo.empty()) {
        errors_.show(NoStockNoText, errors::caption::Whoops);
        focusControl(QStringLiteral("StockNo"));
        return false;
    }
    if (line_.QUANTITY < 0) {
        errors_.show(QStringLiteral("An order cannot be placed for less than nothing: the quantity must be 0 or more."),
                     errors::caption::Whoops);
        focusControl(QStringLiteral("QUANTITY"));
        return false;
    }
    // Date, month and sales id are copied from the order at each save, so the line follows an
    // order whose date changed after the line was primed.
    const data::PurOrder& order = dctx_.PUR;
    line_.Date = order.Date;
    line_.Month = picture::month(order.Date);
    line_.SALESNO = order.SalesmanNo.str();
    recompute();
    // Cleared first, so that a yes from an earlier try at saving does not remain when the stock
    // number has since changed.
    addItem_ = false;
    if (request() == platform::InsertRecord && !line_.NEWITEM) {
        readStock();
        // Asked before the transaction: the answer is the operator's.
        if (dctx_.STO._id == 0)
            addItem_ = errors_.askYes(AddItemQuestion, errors::caption::ExcuseMe, errors::Yes);
    }
    beforePost_ = line_;
    return true;
}

// validate must have run, since it sets addItem_. A change hands over remembered_ with the edited
// line so that the stock on order moves by the difference, say by 3 when 5 becomes 8.
files::PostResult PurchaseOrderLineForm::post()
{
    if (request() == platform::InsertRecord)
        return addItem_ ? rules::addOrderedItem(dctx_, line_, dctx_.PUR) : rules::placeOnOrder(dctx_, line_);
    return rules::changeOnOrder(dctx_, remembered_, line_);
}

} // namespace tables::purchasing

namespace Upd {

QWidget* PurchaseOrderDescription(platform::ThreadContext& base, const platform::Parameters&)
{
    return tables::startLineForm<tables::purchasing::PurchaseOrderLineForm>(base, [](data::Context& ctx) {
        window::Form::Config c =
            tables::lineFormConfig(ctx, "Upd:PurchaseOrderDescription", "Update the PurDescription File",
                                   "Add Items to Purchase Order...", "Change Items on Purchase Order...");
        c.helpPage = QStringLiteral("idh_updpurchaseorderdescriptio.htm");
        tables::enteredInBatches(c, "&Close");
        return c;
    });
}

} // namespace Upd
