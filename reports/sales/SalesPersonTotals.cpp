/*
 * Defines the listings of invoices and items sold per tagged sales person: by year, by day, by
 * month, by invoice, by paid invoice and by stock number. salesPersonTotals() pairs query
 * parameters from tagged() with a layout function, a row function and, where needed, a record
 * check or an opening step. For each row read, the row function works out commission and paid
 * figures and stores them under names such as PROFIT; the layout's columns and group sums refer to
 * those same names. A name changed in one place must therefore change in the values list, the
 * columns and the sums together.
 */
#include "reports/sales/MoneyListings.h"

#include "data/tagging/Tagging.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/report/Report.h"
#include "reports/framework/ListingColumns.h"
#include "data/rules/Commission.h"
#include "data/rules/PaymentKinds.h"

namespace reports {

namespace {

using namespace columns;
using rules::TaxSystem;

// Shared by the XYZ value on each paid invoice and the legend in the page footer, so that the mark
// and its explanation stay the same character.
const QString PaidMark = QStringLiteral("\u00b9");

// --- the twelve columns of the period totals ------------------------------------

enum class Period { Annual, DailyWeekly, Monthly };

// The state tax's heading by tax system; the United States' county tax in
// the GST column under its own heading, its city tax beside.
TaxCaptionTable periodTaxes(const char* county)
{
    // The three captions of an entry belong to tax slots 1, 2 and 3, the numbers periodColumns()
    // gives to INV:Tax, INV:GST and INV:CITYTAX. The United States entry has a second list, which
    // names INV:COUNTYTAX for slot 2.
    return {
        {TaxSystem::CanadianGstPst, -1, {"PST", "GST", ""}},
        {TaxSystem::European, -1, {"VAT", "", ""}},
        {TaxSystem::UnitedStates, -1, {"State", county, "City"}, {"", "INV:COUNTYTAX", ""}},
        {TaxSystem::International, -1, {"GST", "", ""}},
        {TaxSystem::Australia, -1, {"GST", "", ""}},
        {TaxSystem::CanadianHst, -1, {"HST", "", ""}},
    };
}

const TaxCaptionTable& annualTaxes()
{
    // Built on the first call and kept for the life of the program. periodLayout() stores the
    // address of this table in the layout, so it must not be a local that ends with the call.
    static const TaxCaptionTable t = periodTaxes("County Tax");
    return t;
}

const TaxCaptionTable& dailyTaxes()
{
    static const TaxCaptionTable t = periodTaxes("County");
    return t;
}

// These are the field names of periodColumns(), all twelve of them. sumsUnder() gets this list for
// both the sales person's sums and those of the month or day, so a column added there needs its
// name here to be totalled.
const QStringList PeriodSums = {"INV:COST",   "INV:RETAIL",   "PROFIT",       "DISCOUNT",
                                "DISCOUNTAMOUNT", "INV:Tax", "INV:GST",      "INV:CITYTAX",
                                "INV:LABOR",  "INV:SHIPPING", "INV:COD",      "INV:TotalDue"};

std::vector<ListingColumn> periodColumns(Period p)
{
    // The first heading names two values, because the cost shares its place at the left with the
    // month, the invoice number or the date that leads the entry.
    const char* first = p == Period::Annual ? "Month/Cost" : p == Period::DailyWeekly ? "Invoice #/Cost" : "Date/Cost";
    // The taxes take the tax picture where the company's money picture is too coarse for them.
    const RunPicture state = p == Period::Monthly ? RunPicture::Currency4 : RunPicture::Currency;
    ListingColumn city = p == Period::Annual ? money("City", "INV:CITYTAX", 770, RunPicture::None, Tax5)
                                             : money("City", "INV:CITYTAX", 770, RunPicture::Currency4, Tax5);
    // The tax number ties a column to its caption slot in the tax tables. It belongs to the column
    // and not to its position, so the columns can be reordered without mixing up their captions.
    city.tax = 3;
    ListingColumn stateTax = money("State", "INV:Tax", 770, state, p == Period::Monthly ? Tax5 : Money);
    stateTax.tax = 1;
    ListingColumn gst = money("GST", "INV:GST", 770, state, p == Period::Monthly ? Tax5 : Money);
    gst.tax = 2;
    std::vector<ListingColumn> c = {money(first, "INV:COST", 900), money("Price", "INV:RETAIL", 800),
                                    money("Profit", "PROFIT", 800), money("SubTotal", "DISCOUNT", 800),
                                    money("Discount", "DISCOUNTAMOUNT", 800)};
    // Daily/weekly shows GST before the state tax, the other two periods the state tax first. The
    // positions are given by placed() at the end, once the order is settled.
    if (p == Period::DailyWeekly) {
        c.push_back(gst);
        c.push_back(stateTax);
    } else {
        c.push_back(stateTax);
        c.push_back(gst);
    }
    for (const ListingColumn& more : {city, money("Labor", "INV:LABOR", 770), money("Shipping", "INV:SHIPPING", 800),
                                      money("COD", "INV:COD", 770), money("Total", "INV:TotalDue", 820)})
        c.push_back(more);
    return placed(std::move(c));
}

// The sales person's heading: number and name.
void salesHeader(ListingLayout& l, const char* idCaption, double y)
{
    // Both captions and both fields belong to the group named "sales", so a layout that calls this
    // must also push a group of that name.
    l.texts.push_back({.band = "salesHeader", .name = "SalesIdCaption", .text = idCaption, .y = y});
    l.texts.push_back({.band = "salesHeader", .name = "SalesNameCaption", .text = "Name:", .x = 2000, .y = y});
    l.columns.push_back({.field = "SAL:SalesNo", .picture = "@s10", .x = 850, .width = 1000, .group = "sales", .y = y});
    l.columns.push_back({.field = "SAL:SALESMAN", .picture = "@s40", .x = 2500, .width = 3000, .group = "sales", .y = y});
}

// Under the sales person's sums: the commission type and rate, and what
// the commission comes to on all and on the paid-in-full invoices.
void commissionLines(ListingLayout& l, double y, const char* allCaption, const char* paidCaption, bool all,
                     double figureX)
{
    const QString band = QStringLiteral("salesFooter");
    l.texts.push_back({.band = band, .name = "CommissionTypeCaption", .text = "Commission Type:", .y = y});
    l.texts.push_back({.band = band, .name = "CommissionRateCaption", .text = "Commission Rate:", .y = y + 170});
    l.columns.push_back(
        {.field = "SAL:DISPLAYGROSSPROFITCOMMISSION", .picture = "@s15", .x = 1200, .width = 1300, .y = y, .band = band});
    // Starts from a money column to get the run picture with six decimals, then overrides place,
    // alignment and band, so that the rate stands left-aligned under the commission type instead
    // of among the amounts.
    ListingColumn rate = money("", "SAL:COMMISSIONRATE", 900, RunPicture::Currency6, QStringLiteral("@n10.6"));
    rate.x = 1200;
    rate.align = Qt::AlignLeft;
    rate.y = y + 170;
    rate.band = band;
    l.columns.push_back(rate);
    // Takes the first group as the sales person's, so the "sales" group must be pushed before this
    // function is called, and ahead of the inner groups. With no group at all, front() would be
    // undefined behaviour.
    std::vector<ListingTotal>& footer = l.groups.front().footer;
    auto add = [&](const char* name, const char* caption, const char* sumOf, double at) {
        // The caption ends 50 units before its figure. With figureX 9000 it starts at 5700 and is
        // 3250 wide, so it ends at 8950.
        footer.push_back({.name = name,
                          .caption = caption,
                          .captionX = figureX - 3300,
                          .captionWidth = 3250,
                          .sumOf = sumOf,
                          .picture = Money,
                          .x = figureX,
                          .width = 900,
                          .align = Right,
                          .runPicture = RunPicture::Currency,
                          .y = at});
    };
    if (all)
        add("SumCommission", allCaption, "TOTALCOMMISSION", y);
    // The paid figure moves up to the first line when the figure for all invoices is left out.
    // With y 300 it stands at 470 below the other one, or at 300 when alone.
    add("SumCommissionPaid", paidCaption, "TOTALCOMMISSIONPAID", all ? y + 170 : y);
    l.texts.push_back({.band = band, .name = "SalesFooterClose", .y = y + 380, .width = l.landscape ? Landscape : Portrait});
}

// The values summed behind each invoice's line.
void commissionFigures(ListingLayout& l)
{
    // The field names match the sumOf names in commissionLines(). The columns have no heading and
    // go to a band of their own, so they add nothing to the visible invoice line.
    for (const char* f : {"TOTALCOMMISSION", "TOTALCOMMISSIONPAID"}) {
        ListingColumn c = money("", f);
        c.band = "figures";
        l.columns.push_back(c);
    }
}

// Every key that commissionValues() and itemLine() write into a record's values. All the layouts
// share the one list, though SSAN is filled for the stock listing only and the other names for the
// invoice listings only.
const QStringList CommissionValues = {"DISCOUNTAMOUNT", "DISCOUNT", "PROFIT", "TOTALCOMMISSION",
                                      "TOTALCOMMISSIONPAID", "PAIDINFULL", "XYZ", "MONTHANDYEAR", "SSAN"};

ListingLayout periodLayout(Period p)
{
    // The monthly title ends in a dash because openMonthly() replaces it with the same words
    // followed by the month and year of the run.
    const char* title = p == Period::Annual        ? "Salesperson Annual Sales Report"
                        : p == Period::DailyWeekly ? "Salesperson Daily/Weekly Sales Report"
                                                   : "Salesperson Monthly Sales Report -";
    ListingLayout l{.title = title, .landscape = true, .lineHeight = 170};
    l.values = CommissionValues;
    l.otherTaxCaption = "State";
    // Monthly shares the daily table, so its United States heading is "County"; "County Tax" is
    // for the annual report.
    l.taxCaptions = p == Period::Annual ? &annualTaxes() : &dailyTaxes();
    std::vector<ListingColumn> amounts = periodColumns(p);
    const QString inner = p == Period::Annual ? QStringLiteral("month") : QStringLiteral("day");
    // The layout gets a copy. The daily/weekly branch below clears captions and moves lines in
    // that copy, while the sums further down are still placed from the untouched amounts.
    l.columns = amounts;
    // The invoice's own line shows the figures on the line under its number;
    // their headings stay in the page header's row.
    if (p == Period::DailyWeekly)
        for (ListingColumn& c : l.columns) {
            // The heading text has to be taken before the caption is cleared. Moving the column to
            // y 170 then lowers the figures by one line height, which leaves the line above free
            // for the invoice number.
            l.texts.push_back({.band = "header", .name = captionControl(c.field), .text = c.caption, .x = c.x,
                               .y = 450, .width = c.width, .align = c.align});
            c.caption.clear();
            c.y = 170;
        }
    salesHeader(l, p == Period::Monthly ? "Sales ID:" : "Sales ID#:", 40);
    std::vector<ListingTotal> salesSums = sumsUnder(amounts, PeriodSums, "Sales", false, 60);
    // The "Daily Totals" caption takes the top of the day's footer, so the daily sums start at
    // 200. The month and the monthly report's day have no such caption and start at 0.
    std::vector<ListingTotal> innerSums = sumsUnder(amounts, PeriodSums, inner, false, p == Period::DailyWeekly ? 200 : 0);
    // The daily totals' taxes take the tax picture.
    if (p == Period::DailyWeekly)
        for (ListingTotal& t : innerSums)
            if (t.sumOf == QLatin1String("INV:Tax") || t.sumOf == QLatin1String("INV:CITYTAX")) {
                t.runPicture = RunPicture::Currency4;
                t.picture = Tax5;
            }
    // The sales person is the outermost break and must come first, both for the nesting of the
    // sums and because commissionLines() adds its totals to the first group.
    l.groups.push_back({.name = "sales", .breakOn = "SAL:SalesNo", .footer = salesSums});
    l.texts.push_back({.band = "salesFooter", .name = "SalesFooterRule", .y = 20, .width = Landscape});
    switch (p) {
    case Period::Annual:
        // The year group prints no sums but is needed as a break. If a sales person sold only in
        // March of two successive years, the month number alone would not change between them and
        // both would fall into one total.
        l.groups.push_back({.name = "year", .breakOn = "INV:Year"});
        l.groups.push_back({.name = "month", .breakOn = "INV:Month", .footer = innerSums});
        l.columns.push_back({.field = "MONTHANDYEAR", .picture = "@s14", .width = 1500, .group = "month"});
        break;
    case Period::DailyWeekly:
        l.groups.push_back({.name = "day", .breakOn = "INV:Date", .footer = innerSums});
        l.texts.push_back({.band = "dayHeader", .name = "DayDateCaption", .text = "Date:"});
        l.columns.push_back({.field = "INV:Date", .picture = "@d2", .x = 500, .width = 1100, .group = "day"});
        l.texts.push_back({.band = "dayFooter", .name = "DailyTotalsCaption", .text = "Daily Totals", .y = 0});
        l.columns.push_back(plain("", "INV:InvoiceNo", "@n08", 800));
        l.rangeInHeader = true;
        break;
    case Period::Monthly:
        l.groups.push_back({.name = "day", .breakOn = "INV:Date", .footer = innerSums});
        l.columns.push_back({.field = "INV:Date", .picture = "@d2", .width = 1100, .group = "day"});
        break;
    }
    // Comes after the groups are in place. The lines start at 260, below the sales person's sums
    // at 60.
    commissionLines(l, 260,
                    p == Period::Annual ? "Total Commission on All Invoices:" : "Total Commission on all Invoices:",
                    p == Period::DailyWeekly ? "Total Commission on Paid in Full Invoices:"
                                             : "Total Commission on Paid In Full Invoices:",
                    true, 9000);
    commissionFigures(l);
    l.texts.push_back({.band = "footer", .name = "DiscountNote", .text = "After Discount if Applicable."});
    return l;
}

// A listing definition takes a layout function without arguments, so each period has a small
// function that fixes the argument of periodLayout().
ListingLayout annualLayout()
{
    return periodLayout(Period::Annual);
}

ListingLayout dailyWeeklyLayout()
{
    return periodLayout(Period::DailyWeekly);
}

ListingLayout monthlyLayout()
{
    return periodLayout(Period::Monthly);
}

// --- invoices and paid invoices --------------------------------------------------

ListingLayout invoicesLayout(bool paidOnly)
{
    ListingLayout l{.title = paidOnly ? "Salesperson Paid Invoice Sales Report" : "Salesperson Invoice Sales Report"};
    l.values = CommissionValues;
    // XYZ is the narrow column for the paid mark. It has to be the first entry, because the
    // paid-only listing drops it with erase(begin()); there every row is paid and a mark would
    // tell nothing.
    std::vector<ListingColumn> columns = {plain("", "XYZ", "@s1", 120), plain("Invoice #", "INV:InvoiceNo", "@n08", 800),
                                          plain("", "INV:CustomerNo", "@s10", 900),
                                          plain("Customer Name", "INV:CUSTOMER", "@s40", 2900),
                                          money("Invoice Total", "INV:TotalDue", 1100)};
    if (paidOnly)
        columns.erase(columns.begin());
    else
        columns.push_back(money("Paid In Full", "PAIDINFULL", 1100));
    // Without the mark column of width 120, the paid-only listing starts at 140 instead of 0, so
    // that its remaining columns stay about where the other listing has them.
    l.columns = placed(std::move(columns), paidOnly ? 140 : 0);
    const QStringList amounts = paidOnly ? QStringList{"INV:TotalDue"} : QStringList{"INV:TotalDue", "PAIDINFULL"};
    l.groups.push_back({.name = "sales", .breakOn = "SAL:SalesNo", .footer = sumsUnder(l.columns, amounts, "Sales", false, 80)});
    l.groups.push_back({.name = "day", .breakOn = "INV:Date", .footer = sumsUnder(l.columns, amounts, "Day", false, 80)});
    // Done before the sales person's fields and the date are added, so only the listing's own
    // columns get headings in this band. The headings stand at 230, under the number and name at
    // 20.
    l.columns = headingsIn(l.texts, "salesHeader", l.columns, 230, Portrait);
    salesHeader(l, "Sales ID#:", 20);
    l.texts.push_back({.band = "dayHeader", .name = "DayDateCaption", .text = "Date:"});
    l.columns.push_back({.field = "INV:Date", .picture = "@d2", .x = 500, .width = 1100, .group = "day"});
    // This is a reference into l.columns, so nothing may be added to that vector while it is in
    // use: growth could move the elements. commissionLines() and commissionFigures() add columns
    // and therefore come after the loop.
    const ListingColumn& first = columnOf(l.columns, "INV:TotalDue");
    // The rule above the totals covers Invoice Total alone, 1100 wide, or reaches 1120 further to
    // take in Paid In Full as well, 2220 in all.
    const double right = first.x + first.width + (paidOnly ? 0 : 1120);
    for (const char* band : {"dayFooter", "salesFooter"}) {
        l.texts.push_back({.band = band, .name = QString::fromLatin1(band) + "ShortRule", .x = first.x, .y = 20,
                           .width = right - first.x});
        l.texts.push_back({.band = band, .name = QString::fromLatin1(band) + "Caption", .text = "Totals:",
                           .x = first.x - 1300, .y = 80, .width = 1250, .align = Right});
    }
    // In the paid listing the figure for all invoices is left out, as only paid invoices pass its
    // record check.
    commissionLines(l, 300, "Total Commission on all Invoices:", "Total Commission on Paid in Full Invoices:", !paidOnly,
                    6600);
    commissionFigures(l);
    l.rangeInHeader = true;
    if (!paidOnly)
        l.texts.push_back({.band = "footer", .name = "PaidLegend", .text = PaidMark + "Invoice is Paid In Full."});
    return l;
}

ListingLayout invoiceLayout()
{
    return invoicesLayout(false);
}

ListingLayout paidInvoiceLayout()
{
    return invoicesLayout(true);
}

// --- items sold by stock number ----------------------------------------------------

ListingLayout stockLayout()
{
    ListingLayout l{.title = "Sales Representive with Items Sold Listing"};
    l.values = CommissionValues;
    ListingColumn rate = plain("Commission Rate", "SAL:COMMISSIONRATE", "@n6.2", 1000, "sales");
    rate.align = Right;
    l.columns = {plain("Name", "SAL:SALESMAN", "@s40", 2500, "sales"), plain("ID #", "SAL:SalesNo", "@s10", 900, "sales"),
                 plain("Personal ID #", "SSAN", "@s15", 1200, "sales"),
                 plain("Commission Type", "SAL:DISPLAYGROSSPROFITCOMMISSION", "@s15", 1300, "sales"), rate};
    // Places the sales person's columns by hand, each 100 units after the one before. The widths
    // 2500, 900, 1200, 1300 and 1000 give the starts 0, 2600, 3600, 4900 and 6300.
    double x = 0;
    for (ListingColumn& c : l.columns) {
        c.x = x;
        x += c.width + 100;
    }
    // The item line is the stock number's footer; the detail counts in silence.
    std::vector<ListingColumn> item = {plain("Stock #", "DEC:StockNo", "@s20", 1500),
                                       plain("Description", "DEC:DESCRIPTION", "@s60", 2800),
                                       money("Quantity", "DEC:QUANTITY", 900), money("Total Cost", "DEC:AMOUNTCOST", 1000),
                                       money("Total Sells", "DEC:AMOUNT", 1000)};
    item = placed(std::move(item));
    for (ListingColumn& c : item) {
        // The item headings go into the sales person's header, below that person's own line.
        // Clearing the caption afterwards keeps the column from bringing its heading a second
        // time.
        l.texts.push_back({.band = "salesHeader", .name = "Heading:" + c.field, .text = c.caption, .x = c.x, .y = 200,
                           .width = c.width, .align = c.align == Right ? Qt::AlignRight : Qt::AlignLeft});
        c.caption.clear();
    }
    l.texts.push_back({.band = "salesHeader", .name = "SalesHeaderRule", .y = 400, .width = Portrait});
    const QStringList sums = {"DEC:QUANTITY", "DEC:AMOUNTCOST", "DEC:AMOUNT"};
    l.groups.push_back({.name = "sales", .breakOn = "SAL:SalesNo", .footer = sumsUnder(item, sums, "Sales", false, 80)});
    std::vector<ListingTotal> itemSums = sumsUnder(item, sums, "Item", false, 0);
    l.groups.push_back({.name = "stock", .breakOn = "DEC:StockNo", .footer = itemSums});
    // Works on copies, so item keeps its own band settings. Stock number and description move into
    // the footer of the "stock" group, where they share one line with the sums of that item.
    for (ListingColumn c : {item[0], item[1]}) {
        c.band = "stockFooter";
        l.columns.push_back(c);
    }
    // The amounts summed, silently.
    for (ListingColumn c : {item[2], item[3], item[4]})
        l.columns.push_back(c);
    l.texts.push_back({.band = "salesFooter", .name = "SalesFooterRule", .y = 20, .width = Portrait});
    // Right-aligned and 2550 wide from 2600 before the quantity column, so the caption ends 50
    // units before the first total.
    l.texts.push_back({.band = "salesFooter", .name = "SalesFooterCaption", .text = "Sales Representive Totals:",
                       .x = item[2].x - 2600, .y = 80, .width = 2550, .align = Right});
    l.rangeInHeader = true;
    l.startCaption = "Start Date:";
    l.endCaption = "End Date:";
    return l;
}

// --- rows ---------------------------------------------------------------------

void commissionValues(ListingRecord& r)
{
    const data::Invoice& inv = r.w.INV;
    // The figures come from one call to the commission rules, so discount, profit, commission and
    // paid state on a line agree with each other. The sales person's record must already be loaded
    // in r.w.SAL.
    const rules::Commission c = rules::commission(r.w.SAL, inv);
    ListingValues& v = r.values;
    v["DISCOUNTAMOUNT"] = c.discount;
    v["DISCOUNT"] = c.subtotal;
    v["PROFIT"] = c.profit;
    v["TOTALCOMMISSION"] = c.commission;
    v["TOTALCOMMISSIONPAID"] = c.paidCommission;
    // Paid is paid, whether or not the sales person earns on it.
    v["PAIDINFULL"] = c.paidInFull ? double(inv.TotalDue) : 0.0;
    v["XYZ"] = c.paidInFull ? PaidMark : QString();
    // The year is padded to four digits. A nine-letter month, a space and the year make 14
    // characters, which just fills the @s14 picture of the column.
    v["MONTHANDYEAR"] = picture::monthName(inv.Month) + QLatin1Char(' ') +
                        QStringLiteral("%1").arg(picture::year(inv.Date), 4, 10, QLatin1Char('0'));
}

// For the annual and monthly reports: the values must be set for the sums, but the invoice gets no
// line of its own and shows up only in the totals of its month or day.
Detail summedLine(ListingRecord& r)
{
    commissionValues(r);
    return Detail::Silent;
}

// For the listings where each invoice has its own line. The values are the same as in
// summedLine(); only the result differs.
Detail invoiceLine(ListingRecord& r)
{
    commissionValues(r);
    return Detail::Counted;
}

// The paid state is worked out by the commission rules, so it is tested here and not in the query
// filter. The record is const at this point, which is why invoiceLine() calculates the commission
// again for the rows accepted.
RecordCheck paidOnly(const ListingRecord& r)
{
    return rules::commission(r.w.SAL, r.w.INV).paidInFull ? RecordCheck::Accept : RecordCheck::Skip;
}

Detail itemLine(ListingRecord& r)
{
    // Only the masked form of the number enters the values, cut to the 15 characters of the
    // column's picture. Quantities and amounts are read from the DEC: fields and need no
    // calculation here.
    r.values["SSAN"] = rules::masked(r.w.SAL.SSAN.qstr(), 15);
    return Detail::Silent;
}

void openMonthly(const ListingRecord& r, reportkit::Report& report)
{
    // Only the start date counts, as in the monthly filter, which takes the month and year of the
    // start date and ignores the end date.
    report.setText(u"Title", QStringLiteral("Salesperson Monthly Sales Report - %1 %2")
                                 .arg(picture::monthName(picture::month(r.startDate)))
                                 .arg(picture::year(r.startDate), 4, 10, QLatin1Char('0')));
}

// Begins with a space and AND, so it can only be appended to a condition that is already there. A
// condition containing OR would need brackets first, because AND binds tighter.
constexpr char NoQuotesOrVoids[] = " AND ~INV:Quotes AND ~INV:VoidInvoice";

// The tagged sales people in number order, each with the invoices (or
// lines) the condition takes, in the order given.
ListingParams tagged(const char* procedure, const char* progress, const QString& filter, const char* order)
{
    // The run goes over the tag file, limited to the current user's tags in the sales table.
    // TP_:Pos holds the sales person's number and so serves twice: it finds the Salesman record
    // and joins that person's rows. The join is set up for invoices by sales person; a listing
    // over other rows must replace its table and key, as the stock listing does.
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = {"Invoice", "Salesman", "SetRep", "SetUp", "TagFilePos_"},
            .primary = &data::TagFilePos_::table(),
            .order = &data::TagFilePos_::PosKey.get(),
            .primaryName = "TagFilePos_",
            .queryFilter = false,
            .dateRange = true,
            .join = ListingJoin{.table = &data::Invoice::table(),
                                .key = &data::Invoice::SalesmanNo_Key.get(),
                                .on = "TP_:Pos",
                                .filter = filter,
                                .orderText = order,
                                .inner = true},
            .bound = {{"ST::TagUsr", [] { return files::Value(std::int64_t(ST::GETTAGUSR())); }},
                      {"TagTable", [] { return files::Value(std::int64_t(data::SalesTags)); }}},
            .lookups = {{&data::Salesman::table(), &data::Salesman::SalesmanNo_Key.get(), {{"SAL:SalesNo", "TP_:Pos"}}, true}},
            .range = {"ST::TagUsr", "TagTable"},
            .tags = ListingTags{.table = data::SalesTags, .byPosition = true},
            .spendsLaunch = true};
}

const QString InRange = QStringLiteral("INV:Date >= GLO:StartDate AND INV:Date <= GLO:EndDate");

} // namespace

const std::vector<ListingDefinition>& salesPersonTotals()
{
    // Built once, on the first call. The annual filter compares whole months as year*12+month:
    // November 2023 is 24287 and February 2024 is 24290, so the range holds the four months
    // between and including them, even if the start date lies in mid-month.
    static const std::vector<ListingDefinition> family = [] {
        // Months of the range, year and month together (November to February spans the new year).
        ListingParams annual = tagged("Prn:SalesPersonTotalAnnual", "Printing Sales Rep Annual Total Sales",
                                      QStringLiteral("INV:Year*12+INV:Month >= YEAR(GLO:StartDate)*12+MONTH(GLO:StartDate) "
                                                     "AND INV:Year*12+INV:Month <= YEAR(GLO:EndDate)*12+MONTH(GLO:EndDate)") +
                                          NoQuotesOrVoids,
                                      "+INV:Year,+INV:Month,+INV:InvoiceNo");
        // Ordered by date and then invoice number, because the layout's day group breaks whenever
        // INV:Date changes; unordered rows would split a day into several totals.
        ListingParams monthly = tagged(
            "Prn:SalesPersonTotalMonthly", "Printing Sales Rep Monthly Total Sales",
            QStringLiteral("INV:Year = YEAR(GLO:StartDate) AND INV:Month = MONTH(GLO:StartDate)") + NoQuotesOrVoids,
            "+INV:Date,+INV:InvoiceNo");
        monthly.promptRole = "MonthandYear";
        ListingParams stock = tagged("Prn:SalesPersonTotalStockNo", "Printing Sales Rep Total Sales by Stock #",
                                     QStringLiteral("DEC:Date >= GLO:StartDate AND DEC:Date <= GLO:EndDate") +
                                         NoQuotesOrVoids,
                                     "");
        // The list is replaced as a whole, as this listing also reads the Description file.
        stock.files = {"Description", "Invoice", "Salesman", "SetRep", "SetUp", "TagFilePos_"};
        // The rows joined here are the item lines, found through their own sales person key. The
        // filter still tests INV:Quotes and INV:VoidInvoice, so each line must also look up its
        // invoice by number.
        stock.join->table = &data::Description::table();
        stock.join->key = &data::Description::SalesNo_Key.get();
        stock.join->lookups = {
            {&data::Invoice::table(), &data::Invoice::InvoiceNo_Key.get(), {{"INV:InvoiceNo", "DEC:InvoiceNo"}}}};
        // Each entry holds the parameters, the layout, an optional check, the row function and an
        // optional opening step. Only the paid listing has a check and only the monthly report an
        // opening step.
        return std::vector<ListingDefinition>{
            {annual, annualLayout, nullptr, summedLine},
            {tagged("Prn:SalesPersonTotalDailyWeekly", "Printing Sales Rep Daily/Weekly Total Sales",
                    InRange + NoQuotesOrVoids, "+INV:Date,+INV:InvoiceNo"),
             dailyWeeklyLayout, nullptr, invoiceLine},
            {monthly, monthlyLayout, nullptr, summedLine, openMonthly},
            {tagged("Prn:SalesPersonTotalInvoice", "Printing Sales Rep Invoice Total Sales", InRange + NoQuotesOrVoids,
                    "+INV:Date,+INV:InvoiceNo"),
             invoiceLayout, nullptr, invoiceLine},
            {tagged("Prn:SalesPersonTotalPaidInvoice", "Printing Sales Rep Paid Invoices Total Sales",
                    InRange + NoQuotesOrVoids, "+INV:Date,+INV:InvoiceNo"),
             paidInvoiceLayout, paidOnly, invoiceLine},
            {stock, stockLayout, nullptr, itemLine},
        };
    }();
    return family;
}

} // namespace reports
