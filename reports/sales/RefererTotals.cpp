/*
 * Defines one listing that prints, under each referer, the invoices of a date range with their
 * costs and taxes. The framework reads the referers in short name order and joins the invoices to
 * them; refererLine then prepares each invoice before it is printed. The layout names the fields
 * and computed values, and the tax table changes the captions of the tax columns to suit the tax
 * system.
 */
#include "reports/sales/MoneyListings.h"

#include "reports/framework/ListingColumns.h"

namespace reports {

namespace {

using namespace columns;
using rules::TaxSystem;

// The tax columns by tax system: none under another system; the United
// States' county tax in the GST column.
const TaxCaptionTable& refererTaxes()
{
    // The three captions belong to the tax columns numbered 1 to 3 in the layout. The second value
    // tells the two United States rows apart: with 1 a single Tax column remains, with 0 state,
    // county and city are shown separately.
    static const TaxCaptionTable t = {
        {TaxSystem::CanadianGstPst, -1, {"PST", "GST", ""}},
        {TaxSystem::European, -1, {"VAT", "", ""}},
        {TaxSystem::UnitedStates, 1, {"Tax", "", ""}},
        {TaxSystem::UnitedStates, 0, {"State Tax", "County", "City Tax"}, {"", "INV:COUNTYTAX", ""}},
        {TaxSystem::International, -1, {"GST", "", ""}},
        {TaxSystem::Australia, -1, {"GST", "", ""}},
        {TaxSystem::CanadianHst, -1, {"HST", "", ""}},
    };
    return t;
}

// The names must match fields of columns in the layout, as each sum is placed under its column.
// The customer's discount is left out and so gets no sum.
const QStringList Amounts = {"INV:COST",   "INV:TOTALDISCOUNT", "INV:LABOR",   "INV:SHIPPING", "INV:SHIPPINGTAX",
                             "INV:Tax",    "INV:GST",           "INV:CITYTAX", "INV:TotalDue"};

ListingLayout refererLayout()
{
    ListingLayout l{.title = "Referer Listing - Total Sales", .jobName = "InvoiceListingwithTaxes", .landscape = true};
    ListingColumn disc = money("Disc", "INV:CUSTOMERDISCOUNT", 600, RunPicture::None, QStringLiteral("@n8.2"));
    std::vector<ListingColumn> columns = {
        plain("Invoice #", "INVOICESTRINGNO", "@s10", 900), plain("Cust #", "INV:CustomerNo", "@s10", 800),
        plain("Date", "INV:Date", "@d2", 850), disc, money("Cost", "INV:COST", 750),
        money("Price", "INV:TOTALDISCOUNT", 750), money("Labor", "INV:LABOR", 700), money("Shipping", "INV:SHIPPING", 700),
        tax("Shipping Tax", "INV:SHIPPINGTAX", 4, 750), tax("State Tax", "INV:Tax", 1, 750), tax("GST", "INV:GST", 2, 750),
        tax("City Tax", "INV:CITYTAX", 3, 750), money("Total", "INV:TotalDue", 800)};
    columns = placed(std::move(columns));
    l.texts.push_back({.band = "refererHeader", .name = "RefererRule", .y = 20, .width = Landscape});
    // The headings are made before the referer's own two columns are added, so those get none.
    // They belong to the group header, above the headings.
    l.columns = headingsIn(l.texts, "refererHeader", columns, 230, Landscape);
    l.columns.push_back(plain("", "REF:SHORTNAME", "@s5", 600, "referer"));
    ListingColumn full = plain("", "REF:FULLNAME", "@s30", 2500, "referer");
    full.x = 700;
    l.columns.push_back(full);
    for (ListingColumn& c : l.columns)
        if (c.group == QLatin1String("referer"))
            c.y = 40;
    l.groups = {{"referer", "REF:SHORTNAME"}};
    l.values = {"INVOICESTRINGNO"};
    l.taxCaptions = &refererTaxes();
    l.totals = sumsUnder(l.columns, Amounts, "2", false, 80);
    const ListingColumn& date = columnOf(l.columns, "INV:Date");
    l.texts.push_back({.band = "totals", .name = "TotalsRule", .y = 20, .width = Landscape});
    l.texts.push_back({.band = "totals", .name = "TotalsCaption", .text = "Report Totals:", .x = date.x, .y = 80});
    legend(l.texts, "totals", QStringLiteral("\u00b9Quote  \u00b2Void - Voids are not included in totals."), 320);
    l.rangeInHeader = true;
    return l;
}

// The number behind its mark; a void invoice shows nothing owed, a void
// quote its amounts; no void enters the totals. The buffer is never written.
Detail refererLine(ListingRecord& r)
{
    data::Invoice& inv = r.w.INV;
    const bool quote = inv.Quotes != 0, isVoid = inv.VoidInvoice != 0;
    const QString mark = QString(quote ? QStringLiteral("\u00b9") : QString()) + (isVoid ? QStringLiteral("\u00b2") : QString());
    // The number is padded to eight digits, so void quote 1234 becomes two marks and 00001234.
    // That is ten characters, just what the column's @s10 picture holds.
    r.values["INVOICESTRINGNO"] = mark + QStringLiteral("%1").arg(inv.InvoiceNo, 8, 10, QLatin1Char('0'));
    // COUNTYTAX is cleared along with GST because it can take the place of GST in that column.
    if (isVoid && !quote)
        for (files::Real* f : {&inv.COST, &inv.TOTALDISCOUNT, &inv.LABOR, &inv.SHIPPING, &inv.SHIPPINGTAX, &inv.Tax,
                               &inv.GST, &inv.COUNTYTAX, &inv.CITYTAX, &inv.TotalDue})
            *f = 0;
    // Void quotes keep their amounts on the line, so the zeros above are not enough to keep them
    // out of the totals; this result does that.
    return isVoid ? Detail::Uncounted : Detail::Counted;
}

} // namespace

// The date condition sits in the join because the dates belong to the invoices, not to the
// referers read as the primary file.
const std::vector<ListingDefinition>& refererTotals()
{
    // Each referer's invoices of the range in number order; a referer without one prints nothing.
    static const std::vector<ListingDefinition> family = {
        {{.procedure = "Prn:ReferListingTotalSale",
          .progressTitle = "Printing Referer Totals Sales List",
          .files = {"Invoice", "Referer", "SetRep", "SetUp"},
          .primary = &data::Referer::table(),
          .order = &data::Referer::ShortNamer_Key.get(),
          .primaryName = "Referer",
          .queryFilter = false,
          .dateRange = true,
          .join = ListingJoin{.table = &data::Invoice::table(),
                              .key = &data::Invoice::RefererName_Key.get(),
                              .on = "REF:SHORTNAME",
                              .filter = "INV:Date >= GLO:StartDate AND INV:Date <= GLO:EndDate",
                              .inner = true}},
         refererLayout, nullptr, refererLine},
    };
    return family;
}

} // namespace reports
