/*
 * Edits one line of the credit memo open on the context. A new line is primed from the memo and
 * the company's restocking terms, filled from a stock item when its number is typed or the item is
 * picked, and recomputed after changes. On OK, validate computes the line again, asks whether the
 * goods go back and keeps the answer in returning_, which post reads to decide whether stock
 * moves. okReached_ and lastStockNo_ guard the line against being filled again over the operator's
 * own entries.
 */
#include "tables/credits/CreditLineForm.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/files/Posting.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/DocumentLines.h"
#include "platform/window/Rows.h"
#include "tables/common/DocumentParty.h"
#include "data/rules/CreditMemoPosting.h"
#include "data/rules/InvoiceTotals.h"
#include "data/rules/StockBooking.h"
#include "data/rules/TaxSystem.h"
#include "tables/common/Pictures.h"
#include "tables/credits/CreditMemoLines.h"

#include <QLineEdit>
#include <QPushButton>

namespace tables::credits {

// Overwrites what the line held in these fields, apart from a description already there. It
// computes no amounts, so the caller must recompute the line afterwards.
void fillCreditLine(data::Crscription& crs, const data::Stock& sto, const data::SetUp& set)
{
    crs.CATAGORY = sto.Catagory.str();
    crs.SUBCATAGORY = sto.SubCatagory.str();
    if (crs.DESCRIPTION.empty())
        crs.DESCRIPTION = set.USESHORTDESCRIPTION ? sto.ShortDescription.str() : sto.Description.str();
    crs.STOCKNO = sto.StockNo.str();
    crs.PACKAGESIZE = sto.PackageSize.str();
    crs.COST = sto.Cost;
    crs.PRICE = sto.Retail;
    crs.TAXABLE = sto.Taxable;
    crs.GSTTAXABLE = sto.GST;
    crs.AUCTIONITEM = sto.AuctionItem;
}

} // namespace tables::credits

namespace Upd {

namespace {

window::Layout lineTable(data::Context& ctx)
{
    using namespace window::rows;
    namespace flag = window::flag;
    const data::SetUp& set = ctx.SET;
    const QString global[] = {data::GLO().CurrencyName.qstr(), data::GLO().CurrencyName2.qstr(),
                              data::GLO().CurrencyName4.qstr(), data::GLO().CurrencyName5.qstr(),
                              data::GLO().CurrencyName6.qstr()};
    // The array holds only the globals used here, so a picture needs two numbers: i is its index
    // among the company's pictures, slot its place in the array. money(5, 3) tries CurrencyName5,
    // found at place 3, and falls back on the company's picture 5.
    auto money = [&](int i, int slot) { return tables::moneyPicture(set, global[slot], i); };
    const QString money0 = money(0, 0), money2 = money(2, 1), money4 = money(4, 2), money5 = money(5, 3),
                  money6 = money(6, 4);
    // Only the second tax check and its amount are worded by the tax system; the other labels are
    // fixed.
    const rules::TaxWords& words = rules::taxWords(rules::taxSystem(set.DisplayTaxType));
    return {{},
            {},
            {
                entry("Stock #:", "STOCKNO", "@s20"),
                button("I&tem", "ITEMBUTTON", "Select Items from Inventory List..."),
                entry("Category:", "CATAGORY", "@s20"),
                entry("Serial #:", "SERIALNO", "@s30"),
                entry("Unit:", "PACKAGESIZE", "@s10"),
                entry("Description:", "DESCRIPTION"),
                display("Credit Memo #:", "CreditMemoNo", "@n08"),
                display("Item #:", "ItemNo", "@n3"),
                number("Item Price:", "PRICE", money5),
                number("Quantity:", "QUANTITY", money2),
                display("SubTotal:", "AMOUNT", money0),
                number("Item Discount:", "LINEITEMDISCOUNT", money6, flag::Sign),
                display("Discount:", "DISCOUNTAMOUNT", money4),
                named("TAXDISCOUNTED", display("Discount Total:", {}, money0)),
                check(" GST Taxable", "GSTTAXABLE"),
                display("GST:", "GST", money4),
                check(QStringLiteral(" ") + QString(words.taxable), "TAXABLE"),
                display(QString(words.caption), "TAX", money4),
                display("County Tax:", "COUNTYTAX", money4),
                display("City Tax:", "CITYTAX", money4),
                check(" Add Restocking Fee to Item.", "RESTOCKINGCHECK"),
                number("Fee:", "RESTOCKINGFEE", money6, flag::Sign),
                display("Amount:", "RESTOCKINGAMOUNT", money4),
                check(" This is an  Auction Item.", "AUCTIONITEM"),
                display("Total Amount:", "AMOUNTWITHTAX", money0),
                entry("Comments:", "COMMENTS", "@s250"),
            }};
}

} // namespace

CreditMemoDescription::CreditMemoDescription(data::Context& ctx, Config config)
    : DocumentLineForm(ctx, ctx.Access.Crscription, &ctx.Relate.Crscription, std::move(config), &data::Context::CRS,
                       &data::Context::CRE, &data::Crscription::STOCKNO, "STOCKNO", "CreditMemo")
{
    okButton()->setText(QStringLiteral("Ok"));
}

void CreditMemoDescription::primeLine()
{
    // The line belongs to the memo open on this context, after its last line.
    const data::Credit& cre = dctx_.CRE;
    const data::SetUp& set = dctx_.SET;
    line_.CreditMemoNo = cre.CreditMemoNo;
    // The number follows the lines already on the memo. The callback answers false because the
    // memo is taken as not yet saved.
    line_.ItemNo = window::LineFile(tables::creditMemoLines(dctx_, [] { return false; })).nextItemNo(cre.CreditMemoNo);
    line_.CUSTOMERNO = cre.CustomerNo.str();
    line_.PONUMBER = cre.PONUMBER.str();
    line_.RESTOCKINGCHECK = set.ALWAYSRESTOCKFEE;
    line_.RESTOCKINGFEE = set.RESTOCKINGFEE;
    // Left set from an earlier line, the flag would keep a typed stock number from filling this
    // one.
    okReached_ = false;
}

void CreditMemoDescription::buildLine()
{
    const data::SetUp& set = dctx_.SET;
    // The controls must exist before the states below can be applied to them.
    window::Form::build(lineTable(dctx_));
    // The GST pair belongs to the Canadian GST and PST system, the county and city taxes to the
    // United States one, so the two pairs never appear together.
    const rules::TaxSystem sys = rules::taxSystem(set.DisplayTaxType);
    const bool gst = sys == rules::TaxSystem::CanadianGstPst;
    const bool local = sys == rules::TaxSystem::UnitedStates;
    // Under a customer discount the line has none of its own.
    const bool lineDiscount = dctx_.CRE.CUSTOMERDISCOUNT == 0;
    apply({{"CREDITMEMONO", false},
           {"ITEMNO", false},
           {"AUCTIONITEM", false},
           {"GSTTAXABLE", {}, gst},
           {"GST", {}, gst},
           {"COUNTYTAX", {}, local},
           {"CITYTAX", {}, local},
           {"AMOUNT", {}, sys != rules::TaxSystem::Australia},
           {"LINEITEMDISCOUNT", lineDiscount},
           {"TAXDISCOUNTED", lineDiscount}});
    // The sign beside the fee is a control of its own and may be absent, so it is tested first. It
    // shows only when the fee is a percentage.
    if (QWidget* percent = control(QStringLiteral("RESTOCKINGFEESIGN")))
        percent->setVisible(set.USERESTOCKINGPERCENT != 0);
}

void CreditMemoDescription::changedControl(const QString& name)
{
    // A stock number may refill the line, so it takes its own path, which recomputes by itself.
    if (name == "STOCKNO") {
        stockTyped();
        return;
    }
    // A clear check holds no fee: checked again, the fee starts at the company's.
    if (name == "RESTOCKINGCHECK" && line_.RESTOCKINGCHECK && line_.RESTOCKINGFEE == 0)
        line_.RESTOCKINGFEE = dctx_.SET.RESTOCKINGFEE;
    recompute();
}

double CreditMemoDescription::computeLine()
{
    // The figures depend on the memo and the customer, so both must be on the context before a
    // line is computed.
    return rules::computeCreditLine(line_, dctx_.CRE, dctx_.SET, dctx_.CUS);
}

void CreditMemoDescription::fill()
{
    tables::credits::fillCreditLine(line_, dctx_.STO, dctx_.SET);
    // Remembering the number just filled in keeps the next STOCKNO event from filling the line a
    // second time.
    lastStockNo_ = line_.STOCKNO.qstr();
}

void CreditMemoDescription::stockTyped()
{
    const QString typed = line_.STOCKNO.qstr().trimmed();
    // An event without a new number must not refill the line, or a price or category the operator
    // has changed would be lost.
    if (typed == lastStockNo_) {
        recompute();
        return;
    }
    // Noted before the lookup, so an unknown number is not searched for again at the next event.
    lastStockNo_ = typed;
    // Only a new line whose OK was not yet reached fills from a typed number. In other cases the
    // number changes and the remaining fields stand.
    if (request() == platform::InsertRecord && !okReached_ && !typed.isEmpty()) {
        readStock();
        // An unknown number copies nothing and says nothing.
        if (dctx_.STO._id != 0)
            fill();
    }
    recompute();
    selectEntry("QUANTITY");
}

void CreditMemoDescription::itemChosen()
{
    // Copies from the stock buffer, which must hold the picked item. Unlike a typed number, a pick
    // fills the line even when it is already saved or OK was reached.
    fill();
    recompute();
    selectAfterCall("QUANTITY");
}

bool CreditMemoDescription::validate()
{
    // Set before the checks, so it holds even when the line is turned down for a missing stock
    // number.
    okReached_ = true;
    const data::Credit& cre = dctx_.CRE;
    // Taken at OK and not when the line is primed, so the line carries the memo's date and sales
    // person as they stand now.
    line_.DATE = cre.Date;
    line_.SALESNO = cre.SalesmanNo.str();
    if (line_.STOCKNO.empty()) {
        errors_.show(tables::credits::NoStockText, errors::caption::ExcuseMe);
        selectEntry("STOCKNO");
        return false;
    }
    discounted_ = computeLine();
    // The test below reads the item's tracking flag, so the stock buffer must hold this line's
    // item and not one read earlier.
    readStock();
    // Asked at every OK, before the transaction: the return is a question to the operator.
    returning_ = false;
    // Labor, untracked items and a company that tracks no stock have nothing to put back: the
    // question is skipped and returning_ stays false.
    if (!line_.LABORBUTTON && !dctx_.STO.DoNotTrackStock && !dctx_.SET.DONOTTRACKSTOCK)
        returning_ =
            errors_.askYes(line_.AUCTIONITEM ? tables::credits::AuctionReturnQuestion : tables::credits::ReturnQuestion,
                           errors::caption::ExcuseMe, errors::No);
    // Copied last, so the copy includes the computed figures, the date and the sales person.
    beforePost_ = line_;
    return true;
}

files::PostResult CreditMemoDescription::post()
{
    // Without a Yes the stock is not touched.
    if (!returning_)
        return {};
    // Only what was not yet back in stock goes back now.
    const double returned = remembered_.ADDITEMTOSTOCK ? double(remembered_.QUANTITY) : 0.0;
    // If the line stood at 3 with its goods already in stock and is now 5, 3 is passed as returned
    // and 2 more go back. With the mark off, 0 is passed and all 5 go back.
    return rules::returnCreditLine(dctx_, line_, returned);
}

QWidget* openCreditMemoDescription(platform::ThreadContext& base, const platform::Parameters&)
{
    return tables::startLineForm<CreditMemoDescription>(base, [](data::Context& ctx) {
        window::Form::Config c =
            tables::lineFormConfig(ctx, "Upd:CreditMemoDescription", "Update the Credit Memo Items...",
                                   "Add Items to the Credit Memo...", "Change Items on the Credit Memo...");
        c.helpPage = QStringLiteral("idh_updcreditmemodescription.htm");
        tables::enteredInBatches(c, "Close");
        return c;
    });
}

} // namespace Upd
