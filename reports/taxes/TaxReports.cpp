/*
 * Builds a family of invoice tax listings from one table and registers them with the runtime. A
 * table row yields both the query (memberParams) and the page (memberLayout), and the two must
 * agree: the sort order has to bring together the records that the layout's groups break on. For
 * each invoice taxLine works out the sales and net taxes and leaves them where the columns look
 * them up by field name. It prints nothing itself; the period, region and report sums carry the
 * amounts.
 */
#include "reports/taxes/TaxReports.h"

#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "reports/framework/ColumnListing.h"
#include "data/rules/InvoiceTaxes.h"
#include "data/rules/Settled.h"

#include <utility>

namespace reports {

namespace {

enum class Region { None, Country, State, County, Company };
// Annual: a range of months, a line per month; Monthly: the month of the
// start date (by date alone: the range), Daily and Paid: the range, a line
// per month for the regions' monthly members, else per day.
enum class Period { Annual, Monthly, Daily, Paid };
// NarrowLandscape turns the page but keeps the portrait column positions; only Wide spreads the
// columns.
enum class Format { Wide, NarrowLandscape, Portrait };

// The table fills this by position, so the two defaulted members must stay last. A row that sets
// regionFooter has to spell out totalsLabel first, even when it is the default text.
struct Member {
    const char* procedure;
    const char* job;
    Region region;
    Period period;
    Format format;
    const char* title;
    TitleRange titleRange;
    const char* totalsLabel = "Report Totals:";
    bool regionFooter = true;
};

const Member Members[] = {
    {"Prn:TaxAnnualCountry", "TaxAnnualConsolidationReportByCountry", Region::Country, Period::Annual, Format::Wide,
     "Tax Consolidation Report (By Country)", TitleRange::Years},
    {"Prn:TaxMonthlyCountry", "TaxMonthlyConsolidationReportByCountry", Region::Country, Period::Monthly,
     Format::Portrait, "Tax Monthly Consolidation Report (By Country)", TitleRange::None, "Totals:"},
    {"Prn:TaxDailyCountry", "TaxDailyConsolidationReportByCountry", Region::Country, Period::Daily, Format::Wide,
     "Tax Consolidation Report (By Country)", TitleRange::Dates},
    {"Prn:TaxAnnualState", "TaxAnnualConsolidationReportByState", Region::State, Period::Annual, Format::Portrait,
     "Tax Consolidation Report (By State)", TitleRange::Years},
    {"Prn:TaxMonthlyState", "TaxMonthlyConsolidationReportByState", Region::State, Period::Monthly, Format::Portrait,
     "Tax Monthly Consolidation Report (By State)", TitleRange::None, "Report Totals:", false},
    {"Prn:TaxDailyState", "TaxDailyConsolidationReportByState", Region::State, Period::Daily, Format::Portrait,
     "Tax Consolidation Report (By State)", TitleRange::Dates},
    {"Prn:TaxAnnualCounty", "TaxAnnualConsolidationReportByCounty", Region::County, Period::Annual, Format::Portrait,
     "Tax Consolidation Report (By County)", TitleRange::Years},
    {"Prn:TaxMonthlyCounty", "TaxMonthlyConsolidationReportByCounty", Region::County, Period::Monthly, Format::Portrait,
     "Tax Monthly Consolidation Report (By County)", TitleRange::None, "Totals:"},
    {"Prn:TaxDailyCounty", "TaxDailyConsolidationReportByCounty", Region::County, Period::Daily,
     Format::NarrowLandscape, "Tax Consolidation Report (By County)", TitleRange::Dates},
    {"Prn:TaxAnnualCompany", "TaxAnnualConsolidationReportByCompany", Region::Company, Period::Annual, Format::Wide,
     "Tax Consolidation Report (By Company)", TitleRange::Years},
    {"Prn:TaxMonthlyCompany", "TaxMonthlyConsolidationReportByCompany", Region::Company, Period::Monthly,
     Format::Portrait, "Tax Monthly Consolidation Report (By Company)", TitleRange::None, "Totals:"},
    {"Prn:TaxDailyCompany", "TaxDailyConsolidationReportByCompany", Region::Company, Period::Daily, Format::Wide,
     "Tax Consolidation Report (By Company)", TitleRange::Dates},
    {"Prn:TaxAnnualTotalSale", "TaxAnnualConsolidationReportTotalSales", Region::None, Period::Annual, Format::Portrait,
     "Tax Consolidation Report (Total Sales)", TitleRange::Years},
    {"Prn:TaxMonthlyTotalSale", "TaxMonthlyConsolidationReportTotalSales", Region::None, Period::Monthly,
     Format::Portrait, "Tax Monthly Consolidation Report (Total Sales)", TitleRange::None},
    {"Prn:TaxDailyTotalSale", "TaxDailyConsolidationReportTotalSales", Region::None, Period::Daily, Format::Portrait,
     "Tax Daily Consolidation Report (Total Sales)", TitleRange::None},
    {"Prn:TaxDailyTotalSaleOnPaidInvoice", "TaxDailyConsolidationReportPaidInFullInvoices", Region::None, Period::Paid,
     Format::Portrait, "Tax Daily Consolidation Report (Paid In Full Invoices)", TitleRange::None},
};
// The definitions are generated from this count, so a row added to the table is registered without
// any other change.
constexpr std::size_t MemberCount = std::size(Members);

// The field serves as the region's column, its group break and the first sort key, which keeps the
// three in step.
struct RegionWords {
    const char* caption;
    const char* field;
    const char* picture;
    const char* progress;
};

RegionWords regionWords(Region r)
{
    switch (r) {
    case Region::Country:
        return {"Country", "CUS:Country", "@s15", "Printing Taxes by Country"};
    case Region::State:
        return {"State", "CUS:State", "@s3", "Printing Taxes by State"};
    case Region::County:
        return {"County", "CUS:County", "@s20", "Printing Taxes by County"};
    case Region::Company:
        return {"Company", "CUS:Company", "@s40", "Printing Taxes by Company"};
    // Without a region the field is empty; the callers test for Region::None before they use it.
    case Region::None:
        break;
    }
    return {"", "", "", "Printing Taxes by Total Sales"};
}

// The lines are months, or days; the regions' monthly members print one
// line per month of their one month.
bool monthLines(const Member& m)
{
    // Monthly total sales is the exception among the monthly members: having no region, it gets a
    // line per day.
    return m.period == Period::Annual || (m.period == Period::Monthly && m.region != Region::None);
}

// The tax caption, GST beside the PST, county and city beside a state tax
// that is not graduated.
const TaxCaptionTable& taxReportCaptions()
{
    using rules::TaxSystem;
    // Static because the layouts keep a pointer to it. The three captions line up with the tax
    // numbers 1, 2 and 3 of the amounts below.
    static const TaxCaptionTable table = {
        {TaxSystem::CanadianGstPst, -1, {"PST", "GST", ""}},
        {TaxSystem::CanadianHst, -1, {"HST", "", ""}},
        {TaxSystem::UnitedStates, 0, {"State", "", "County"}},
        {TaxSystem::UnitedStates, 1, {"TAX", "", ""}},
        {TaxSystem::European, -1, {"VAT", "", ""}},
        {TaxSystem::International, -1, {"GST", "", ""}},
        {TaxSystem::Australia, -1, {"GST", "", ""}},
    };
    return table;
}

// An amount column: its caption over the line, its value summed in the lines
// of each period and region and in the report totals.
struct Amount {
    const char* caption;
    const char* field;
    const char* name;
    int tax;
    bool sales;
};

// The order here is the order of the columns from left to right. Tax number 0 marks the sales,
// which belong to no tax; county and city share number 3.
const Amount Amounts[] = {
    {"NonTaxable Sales", "NONTAXABLESALES", "NonTaxable", 0, true},
    {"Taxable Sales", "TOTALTAXABLESALES", "Taxable", 0, true},
    {"GST", "INV:GST", "Gst", 2, false},
    {"State", "INV:Tax", "Tax", 1, false},
    {"County", "INV:COUNTYTAX", "CountyTax", 3, false},
    {"City", "INV:CITYTAX", "CityTax", 3, false},
};

struct Geometry {
    double region, period, first, amount, tax; // column starts and widths
};

// Positions are in thousandths of an inch. With all six amounts the narrow columns end at 2100 + 2
// * 1000 + 4 * 820 = 7380, inside 7500; the wide ones end at 3100 + 2 * 1150 + 4 * 1050 = 9600,
// inside 10000.
Geometry geometry(Format f)
{
    // Wide: the landscape page; otherwise the columns fit 7.5 inches.
    return f == Format::Wide ? Geometry{0, 1700, 3100, 1150, 1050} : Geometry{0, 900, 2100, 1000, 820};
}

// Makes a sum for each amount column at that column's own place, so the figures stand under their
// captions. The prefix keeps the names of the different footers apart: "INV:GST" becomes
// "RegionGST" in one and "PeriodGST" in another, and a field without a colon is taken whole.
std::vector<ListingTotal> sums(const std::vector<ListingColumn>& columns, const QString& prefix, double y)
{
    std::vector<ListingTotal> out;
    for (const ListingColumn& c : columns)
        if (c.band.isEmpty() && c.group.isEmpty()) // the amounts
            out.push_back({.name = prefix + c.field.section(QLatin1Char(':'), -1),
                           .sumOf = c.field,
                           .picture = c.picture,
                           .x = c.x,
                           .width = c.width,
                           .align = Qt::AlignRight,
                           .runPicture = c.runPicture,
                           .y = y});
    return out;
}

// The columns must be complete before the groups and totals are built, because sums() reads them
// from the layout. A column with neither band nor group is taken for an amount, so a new
// descriptive column needs one of the two.
ListingLayout memberLayout(const Member& m)
{
    const Geometry g = geometry(m.format);
    const RegionWords rw = regionWords(m.region);
    const bool county = m.region == Region::County;
    // The entries of values are not record fields; taxLine fills them under exactly these names.
    ListingLayout l{.title = m.title,
                    .jobName = m.job,
                    .landscape = m.format != Format::Portrait,
                    .lineHeight = 167,
                    .values = {"MONTHANDYEAR", "NONTAXABLESALES", "TOTALTAXABLESALES"},
                    .otherTaxCaption = "State",
                    .taxCaptions = &taxReportCaptions(),
                    .titleRange = m.titleRange,
                    .wideTitle = true};
    const double headerWidth = m.format == Format::Portrait ? 7500 : 10000;
    // The monthly members name their month once, centred over the page.
    if (m.period == Period::Monthly)
        l.columns.push_back({.field = "MONTHANDYEAR",
                             .picture = "@s15",
                             .x = 0,
                             .width = headerWidth,
                             .align = Qt::AlignHCenter,
                             .y = 250,
                             .band = "header"});
    if (m.region != Region::None)
        l.columns.push_back({.caption = rw.caption,
                             .field = rw.field,
                             .picture = rw.picture,
                             .x = g.region,
                             .width = 3000,
                             .group = "region"});
    // Annual members label their lines with the month and day lines carry the date. The regions'
    // monthly members get neither column, as the header already names their one month.
    if (monthLines(m) && m.period != Period::Monthly)
        l.columns.push_back({.caption = "Month",
                             .field = "MONTHANDYEAR",
                             .picture = "@s15",
                             .x = g.period,
                             .width = 1150,
                             .band = "periodFooter"});
    else if (!monthLines(m))
        l.columns.push_back({.caption = "Date",
                             .field = "INV:Date",
                             .picture = "@d2",
                             .x = g.period,
                             .width = 1150,
                             .band = "periodFooter"});
    double x = g.first;
    for (const Amount& a : Amounts) {
        // The county members keep the two sales columns and the county tax alone, so their columns
        // start at 2100, 3100 and 4100 and end at 4920.
        if (county && a.tax != 0 && QLatin1String(a.field) != QLatin1String("INV:COUNTYTAX"))
            continue;
        const double w = a.sales ? g.amount : g.tax;
        // The 50 taken off the width is the gap to the next column. In the county members the
        // county tax gets tax number 0, like the sales, which unties it from the tax system. GST,
        // county and city keep their own captions; the state tax is the one left to the caption
        // table.
        l.columns.push_back({.caption = a.caption,
                             .field = a.field,
                             .picture = a.sales ? "@n12.2" : "@n13.5",
                             .x = x,
                             .width = w - 50,
                             .align = Qt::AlignRight,
                             .tax = county ? 0 : a.tax,
                             .runPicture = a.sales ? RunPicture::Currency : RunPicture::Currency4,
                             .ownCaption = a.tax >= 2});
        x += w;
    }
    // Groups go in from the outermost to the innermost. With regionFooter off the group still
    // breaks, so the regions stay apart, but no region sums print.
    if (m.region != Region::None)
        l.groups.push_back({.name = "region",
                            .breakOn = rw.field,
                            .footer = m.regionFooter ? sums(l.columns, "Region", 0) : std::vector<ListingTotal>{}});
    if (monthLines(m)) {
        // Breaking on the month alone would merge March of one year with March of the next when a
        // region has no invoices in between.
        l.groups.push_back({.name = "year", .breakOn = "INV:Year"});
        l.groups.push_back({.name = "period", .breakOn = "INV:Month", .footer = sums(l.columns, "Period", 0)});
    } else {
        l.groups.push_back({.name = "period", .breakOn = "INV:Date", .footer = sums(l.columns, "Period", 0)});
    }
    // A rule over the amounts, the label ending at the first of them.
    l.texts.push_back({.band = "totals", .name = "TotalsRule", .x = g.first, .y = 20, .width = x - g.first});
    // The label is right-aligned and stops 100 short of the amounts, at 2000 on the narrow layouts
    // and 3000 on the wide one.
    l.texts.push_back({.band = "totals",
                       .name = "TotalsLabel",
                       .text = m.totalsLabel,
                       .x = 0,
                       .y = 60,
                       .width = g.first - 100,
                       .align = Qt::AlignRight});
    // The sums share the label's y of 60, below the rule at 20.
    l.totals = sums(l.columns, "Report", 60);
    return l;
}

// A listing definition takes a plain function without arguments, so the row number goes in as a
// template argument and each row gets a function of its own.
template <std::size_t N> ListingLayout layoutOf()
{
    return memberLayout(Members[N]);
}

constexpr char NoQuotesOrVoids[] = "~INV:Quotes AND ~INV:VoidInvoice";

ListingParams memberParams(const Member& m)
{
    const RegionWords rw = regionWords(m.region);
    ListingParams p{.procedure = m.procedure,
                    .progressTitle = rw.progress,
                    .files = {"Credit", "Customer", "Description", "Invoice", "SetRep", "SetUp"},
                    .primary = &data::Invoice::table(),
                    .order = &data::Invoice::Date_Key.get(),
                    .primaryName = "Invoice",
                    .condition = QString::fromLatin1(NoQuotesOrVoids),
                    .dateRange = true};
    // The customer's fields take part, so the customer list's query applies;
    // an invoice without a customer counts in the sales by date alone.
    p.lookups = {{&data::Customer::table(),
                  &data::Customer::CustomerNo_Key.get(),
                  {{"CUS:CustomerNo", "INV:CustomerNo"}},
                  m.region != Region::None}};
    // Both dates are included.
    const QString range =
        QStringLiteral("INV:Date >= GLO:StartDate AND INV:Date <= GLO:EndDate AND ") + QLatin1String(NoQuotesOrVoids);
    switch (m.period) {
    // November 2023 to February 2024 gives 2023*12+11 = 24287 to 2024*12+2 = 24290, four months in
    // a row. The days of the two dates play no part: a start on the 15th still takes the whole
    // month.
    case Period::Annual:
        // Year and month together: November to February spans the new year.
        p.defaultFilter = QStringLiteral("INV:Year*12+INV:Month >= YEAR(GLO:StartDate)*12+MONTH(GLO:StartDate) AND "
                                         "INV:Year*12+INV:Month <= YEAR(GLO:EndDate)*12+MONTH(GLO:EndDate) AND ") +
                          QLatin1String(NoQuotesOrVoids);
        break;
    case Period::Monthly:
        // With a region the end date is ignored.
        p.defaultFilter =
            m.region == Region::None
                ? range
                : QStringLiteral("INV:Year = YEAR(GLO:StartDate) AND INV:Month = MONTH(GLO:StartDate) AND ") +
                      QLatin1String(NoQuotesOrVoids);
        break;
    case Period::Daily:
        p.defaultFilter = range;
        break;
    // The filter text only limits the dates; whether an invoice is paid is decided record by
    // record in paidInFull.
    case Period::Paid:
        p.queryFilter = false;
        p.defaultFilter = range;
        break;
    }
    if (m.region != Region::None) {
        // Region, period, customer, invoice: one line per period of a region.
        p.order = nullptr;
        // Daily by state gives "CUS:State,INV:Date,CUS:CustomerNo,INV:InvoiceNo". The leading
        // fields must match the layout's group breaks in the same order, or a region would come up
        // in several pieces with partial sums.
        p.orderText =
            QStringLiteral("%1,%2,CUS:CustomerNo,INV:InvoiceNo")
                .arg(rw.field, monthLines(m) ? QStringLiteral("INV:Year,INV:Month") : QStringLiteral("INV:Date"));
    }
    return p;
}

// The run's per-invoice values and the invoice's net taxes in its buffer,
// never written back; the line is its period's.
Detail taxLine(ListingRecord& r)
{
    // A reference into the record, so the taxes set below are what the INV columns and their sums
    // read.
    data::Invoice& inv = r.w.INV;
    r.values["MONTHANDYEAR"] = picture::monthName(inv.Month) + QLatin1Char(' ') +
                               QStringLiteral("%1").arg(picture::year(inv.Date), 4, 10, QLatin1Char('0'));
    // Has to run before the assignments below, which overwrite the invoice's stored taxes with the
    // net ones.
    const rules::InvoiceTaxes t =
        rules::AddInvoiceTaxes(r.w.connection(), inv, {r.w.SET.TAXSHIPPING != 0, r.w.SET.TAXABLE != 0});
    r.values["NONTAXABLESALES"] = t.nonTaxableSales;
    r.values["TOTALTAXABLESALES"] = t.taxableSales;
    inv.Tax = t.tax;
    inv.COUNTYTAX = t.countyTax;
    inv.CITYTAX = t.cityTax;
    inv.GST = t.gst;
    // The values are set even when the status is bad; the failure text is what reports the
    // problem.
    if (t.status != files::Status::Ok)
        r.failure = statusText(t.status);
    return Detail::Silent;
}

// Paid in full at its currency's decimals.
RecordCheck paidInFull(const ListingRecord& r)
{
    const data::Invoice& inv = r.w.INV;
    return rules::settled(inv.AmountOwed, rules::currencyDecimals(inv.DISPLAYCURRENCYTYPE.str())) ? RecordCheck::Accept
                                                                                                  : RecordCheck::Skip;
}

template <std::size_t... N> std::vector<ListingDefinition> family(std::index_sequence<N...>)
{
    // Expands to one definition per table row, in table order. Members other than the paid one
    // pass no record check.
    return {ListingDefinition{memberParams(Members[N]), &layoutOf<N>,
                              Members[N].period == Period::Paid ? &paidInFull : nullptr, &taxLine}...};
}

const std::vector<ListingDefinition>& taxReports()
{
    // Built once, on the first call, and kept for the rest of the run, so the reference handed out
    // stays valid.
    static const std::vector<ListingDefinition> all = family(std::make_index_sequence<MemberCount>());
    return all;
}

} // namespace

void registerTaxReports(runtime::Runtime& rt)
{
    registerListings(rt, taxReports());
}

} // namespace reports
