/*
 * Defines the purchase reports as data: parameters say which records are read, in what order and
 * under which filter, a layout says where fields, sums and captions print, and a line function,
 * where needed, computes what the record does not hold. purchases() binds these into one table,
 * which registerPurchaseHistories hands to the runtime. The consolidations keep their lines silent
 * and print from group footers; the histories and the stock list print the lines themselves. A
 * group breaks on its field, so the read order has to bring equal values together.
 */
#include "reports/history/PurchaseHistories.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "reports/framework/ListingColumns.h"

namespace reports {

namespace {

using namespace columns;

const QString Quantity = QStringLiteral("@n-12.2");

// With inner set, a purchase line whose order is not found drops out. Both callers ask for that,
// because their filters test PUR:VoidPurchaseOrder, which only a found order can answer.
ListingLookup orderOfLine(bool inner)
{
    return {&data::PurOrder::table(), &data::PurOrder::POrderNo_Key.get(), {{"PUR:POrderNo", "PUD:PurOrderNo"}}, inner};
}

// --- purchase consolidations ------------------------------------------------

// The item line in the item group's footer (from x), the two figures in the
// silent detail under it, summed by the group.
std::vector<ListingColumn> itemColumns(double x)
{
    // The description takes what the other columns leave: from x = 0 it is 7900 - 0 - 3300 = 4600
    // wide, from x = 1500 only 3100. The figures keep their places at 8000 and 9000 either way.
    std::vector<ListingColumn> out = {
        plain("Part #", "PUD:PARTNO", "@s20", 1600),
        plain("Stock #", "PUD:StockNo", "@s20", 1600),
        plain("Description of Item", "PUD:DESCRIPTION", "@s500", 7900 - x - 3300),
    };
    // Only these three go to the stock footer. The figures are added after the loop and stay in
    // the detail; until then back() is still the description.
    out = placed(std::move(out), x);
    for (ListingColumn& c : out)
        c.band = "stockFooter";
    out.back().wrap = true;
    ListingColumn q = money("Quantity", "PUD:QUANTITY", 900, RunPicture::Currency2, Quantity);
    q.x = 8000;
    ListingColumn cost = money("Item Totals", "PUD:AMOUNTCOST", 1000, RunPicture::Currency5, Due);
    cost.x = 9000;
    out.push_back(q);
    out.push_back(cost);
    return out;
}

// The fields to be summed, spelled as in the columns; a renamed figure has to change here too.
// vendorHistoryLayout relies on the cost being the last of them.
const QStringList Figures = {"PUD:QUANTITY", "PUD:AMOUNTCOST"};

// Needs the finished l.columns, as the sums are worked out from them. The right-aligned caption
// runs from 5900 to 7900 and so ends just short of the quantity at 8000.
void reportTotal(ListingLayout& l, const char* caption)
{
    l.totals = sumsUnder(l.columns, Figures, "Total");
    l.texts.push_back({.band = "totals", .name = "totalsRule", .y = 20, .width = Landscape});
    l.texts.push_back({.band = "totals",
                       .name = "totalsCaption",
                       .text = caption,
                       .x = 5900,
                       .y = 80,
                       .width = 2000,
                       .align = Right});
}

ListingLayout purchaseLayout(const char* title, const char* job)
{
    return {.title = title, .jobName = job, .landscape = true, .values = {"MONTHANDYEAR", "YEARMONTH"}};
}

// Month, then part, then stock number, the same sequence as the order text in annualParams. An
// item's line and its sums share the stock footer, while the month's sums stand at 80, level with
// their caption. The part group has no sums and serves only to break the stock group.
ListingLayout annualLayout()
{
    ListingLayout l =
        purchaseLayout("Purchase Order Item Consolidation List - Annual", "PurchaseOrderItemConsolidationListAnnual");
    l.columns = itemColumns(1500);
    l.columns.insert(
        l.columns.begin(),
        {.caption = "Month", .field = "MONTHANDYEAR", .picture = "@s20", .x = 0, .width = 1400, .group = "month"});
    // A blank part number still keeps its items apart.
    l.groups = {{"month", "YEARMONTH", sumsUnder(l.columns, Figures, "Month", false, 80)},
                {"part", "PUD:PARTNO"},
                {"stock", "PUD:StockNo", sumsUnder(l.columns, Figures, "Stock", false, 0)}};
    l.texts.push_back({.band = "monthFooter",
                       .name = "monthFooterCaption",
                       .text = "Monthly Total:",
                       .x = 5900,
                       .y = 80,
                       .width = 2000,
                       .align = Right});
    l.texts.push_back({.band = "monthFooter", .name = "monthRule", .y = 320, .width = Landscape});
    reportTotal(l, "Report Total:");
    return l;
}

// The month goes in twice: as words to print and as a number to break on. year * 12 + month gives
// 24288 for December 2023 and 24289 for January 2024, so neighbouring months differ by one and the
// same month of two years stays apart. annualParams writes the same sum as text in monthOf; the
// two must agree.
Detail annualLine(ListingRecord& r)
{
    const std::int32_t day = r.w.PUD.Date;
    const int year = picture::year(day), month = picture::month(day);
    r.values["MONTHANDYEAR"] = picture::monthName(month) + QLatin1Char(' ') + QString::number(year);
    r.values["YEARMONTH"] = year * 12 + month;
    return Detail::Silent;
}

Detail silent(ListingRecord&)
{
    return Detail::Silent;
}

// The date ends at 1000 and the item starts at 1100. Inserting the date at the front leaves the
// item's positions alone, since itemColumns has already placed them.
ListingLayout dateLayout()
{
    ListingLayout l = purchaseLayout("Purchase Order Item Consolidation List", "PurchaseOrderItemConsolidationList");
    l.rangeInHeader = true;
    l.columns = itemColumns(1100);
    l.columns.insert(l.columns.begin(), {.caption = "Date",
                                         .field = "PUD:Date",
                                         .picture = "@d2",
                                         .x = 0,
                                         .width = 1000,
                                         .group = "date",
                                         .runPicture = RunPicture::DateName});
    l.groups = {{"date", "PUD:Date"}, {"stock", "PUD:StockNo", sumsUnder(l.columns, Figures, "Stock", false, 0)}};
    reportTotal(l, "Report Total:");
    return l;
}

// The headings go into the vendor header, so they repeat for a new vendor, below its name and
// account number. Those two fields are added after headingsIn and therefore get no heading. The
// item can start at 0, as the vendor has a line of its own above it.
ListingLayout vendorLayout()
{
    ListingLayout l =
        purchaseLayout("Purchase Order Item Consolidation List - Vendor", "PurchaseOrderItemConsolidationListVendor");
    l.rangeInHeader = true;
    l.columns = headingsIn(l.texts, "vendorHeader", itemColumns(0), 250, Landscape);
    l.columns.push_back({.field = "VEN:Vendor", .picture = "@s40", .x = 0, .width = 3500, .group = "vendor"});
    l.columns.push_back({.field = "PUD:ACCOUNTNO", .picture = "@s20", .x = 3600, .width = 1800, .group = "vendor"});
    l.groups = {{"vendor", "PUD:Vendor"}, {"stock", "PUD:StockNo", sumsUnder(l.columns, Figures, "Stock", false, 0)}};
    l.texts.push_back({.band = "vendorFooter", .name = "vendorRule", .y = 20, .width = Landscape});
    l.totals = sumsUnder(l.columns, Figures, "Total");
    l.texts.push_back({.band = "totals",
                       .name = "totalsCaption",
                       .text = "Running Total:",
                       .x = 5900,
                       .y = 80,
                       .width = 2000,
                       .align = Right});
    return l;
}

// The base for the consolidations read straight from the purchase lines. key may be null, but then
// the caller must set orderText, as annualParams does. A caller that assigns defaultFilter
// replaces it whole, including the test for void orders.
ListingParams ordered(const char* procedure, const char* progress, const files::KeyDesc* key)
{
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = {"PurDescription", "PurOrder", "SetRep", "SetUp"},
            .primary = &data::PurDescription::table(),
            .order = key,
            .primaryName = "PurDescription",
            .queryFilter = false,
            .defaultFilter = "~PUR:VoidPurchaseOrder",
            .dateRange = true,
            .lookups = {orderOfLine(true)}};
}

// The months of the range across the years; each month's lines by part and
// stock number, so an item prints once a month.
ListingParams annualParams()
{
    ListingParams p =
        ordered("Prn:PurOrderConsolidationAnnually", "Printing Purchase Order Annual Consolidation", nullptr);
    p.orderText = "+MONTH(PUD:Date),+PUD:PARTNO,+PUD:StockNo";
    p.monthOf = "YEAR(PUD:Date)*12+MONTH(PUD:Date)";
    p.promptRole = "Annual";
    return p;
}

// The assignment below drops the filter from ordered, so the void test is written again beside the
// two dates; without it void orders would be counted.
ListingParams dateParams()
{
    ListingParams p = ordered("Prn:PurOrderConsolidationIndividualDate", "Printing Purchase Order Date Consolidation",
                              &data::PurDescription::Date_Key.get());
    p.defaultFilter = "PUD:Date >= GLO:StartDate AND PUD:Date <= GLO:EndDate and ~PUR:VoidPurchaseOrder";
    return p;
}

// The tagged vendors' lines by vendor and stock number, each with its order.
ListingParams vendorParams()
{
    // The read starts from the tags: the range picks the current user's tags of the vendor table,
    // a tag's position gives the vendor's name, and that name finds the vendor record and, through
    // Vendor_Key, the purchase lines. Dates and void orders are tested in the join's filter, since
    // those fields belong to the lines and their orders. The bound values are functions because
    // purchases() builds these parameters once; a plain value would stay that of the first tag
    // user.
    return {.procedure = "Prn:PurOrderConsolidationVendor",
            .progressTitle = "Printing Purchase Order Vendor Consolidation",
            .files = {"PurDescription", "PurOrder", "SetRep", "SetUp", "TagFilePos_", "Vendor"},
            .primary = &data::TagFilePos_::table(),
            .order = &data::TagFilePos_::PosKey.get(),
            .primaryName = "TagFilePos_",
            .queryFilter = false,
            .dateRange = true,
            .join = ListingJoin{.table = &data::PurDescription::table(),
                                .key = &data::PurDescription::Vendor_Key.get(),
                                .on = "TP_:Pos",
                                .filter = "Pud:Date>=Glo:StartDate and Pud:Date<=Glo:EndDate and ~PUR:VoidPurchaseOrder",
                                .lookups = {orderOfLine(true)}},
            .bound = {{"ST::TagUsr", [] { return files::Value(std::int64_t(ST::GETTAGUSR())); }},
                      {"TagTable", [] { return files::Value(std::int64_t(data::VendorTags)); }}},
            .lookups = {{&data::Vendor::table(), &data::Vendor::Vendor_Key.get(), {{"VEN:Vendor", "TP_:Pos"}}}},
            .range = {"ST::TagUsr", "TagTable"},
            .tags = ListingTags{.table = data::VendorTags, .byPosition = true},
            .spendsLaunch = true};
}

// --- purchase histories of a vendor or a stock item ---------------------------

const char* const OrderedInRange = "Pud:Date>=Glo:StartDate and Pud:Date<=Glo:EndDate";

// One vendor fills the whole report, so name and account number stand in the page header and there
// are no groups, only report totals.
ListingLayout vendorHistoryLayout()
{
    ListingLayout l{.title = "Vendors Inventory History",
                    .jobName = "VendorInventoryHistory",
                    .landscape = true,
                    .rangeInHeader = true};
    std::vector<ListingColumn> columns = {
        plain("Part #", "PUD:PARTNO", "@s20", 1600),
        plain("Stock #", "PUD:StockNo", "@s20", 1600),
        plain("Description", "PUD:DESCRIPTION", "@s60", 3000),
        plain("PO #", "PUD:PurOrderNo", "@n08", 850),
        plain("Date", "PUD:Date", "@d2", 900),
        money("Quantity", "PUD:QUANTITY", 900, RunPicture::Currency2, Quantity),
        money("Total Cost", "PUD:AMOUNTCOST", 1050, RunPicture::Currency5, Due),
    };
    l.columns = placed(std::move(columns));
    // back() is Total Cost here, and again among the totals, because Figures names the cost last.
    // Both are flagged, or the sum would still show a cost that the column hides.
    l.columns.back().cost = true;
    l.totals = sumsUnder(l.columns, Figures, "Total");
    l.totals.back().cost = true;
    const ListingColumn& first = columnOf(l.columns, "PUD:QUANTITY");
    l.texts.push_back({.band = "totals", .name = "totalsRule", .x = first.x, .y = 20, .width = Landscape - first.x});
    l.texts.push_back({.band = "totals",
                       .name = "totalsCaption",
                       .text = "Report Totals:",
                       .x = first.x - 2100,
                       .y = 80,
                       .width = 2000,
                       .align = Right});
    l.texts.push_back({.band = "header", .name = "AccountCaption", .text = "Account #:", .x = 5000, .y = 260});
    l.texts.push_back({.band = "header", .name = "VendorCaption", .text = "Vendor:", .x = 7000, .y = 260});
    l.header = {{.field = "PUD:ACCOUNTNO", .picture = "@s20", .x = 5850, .width = 1100, .y = 260},
                {.field = "PUD:Vendor", .picture = "@s40", .x = 7650, .width = 2350, .y = 260}};
    return l;
}

// Shared by the two item histories; byVendor only decides whether the vendor is the first or the
// last column. The item's number, part number and description stand in the stock header above its
// lines, and the footer draws a rule without sums.
ListingLayout itemHistory(const char* title, const char* job, bool byVendor)
{
    ListingLayout l{
        .title = title, .jobName = job, .landscape = true, .values = {"DATERECEIVED"}, .rangeInHeader = true};
    std::vector<ListingColumn> columns = {
        plain("Date", "PUD:Date", "@d2", 900),
        plain("PO #", "PUD:PurOrderNo", "@n08", 850),
        plain("Received", "DATERECEIVED", "@d2b", 900),
        money("Cost", "PUD:COST", 1000, RunPicture::None, "@n13.3"),
        plain("Package (Order)", "PUD:PACKAGESIZEORDER", "@s10", 1300),
        money("Quantity", "PUD:QUANTITY", 900, RunPicture::Currency2, Quantity),
        money("Total Cost", "PUD:AMOUNTCOST", 1050, RunPicture::Currency5, Due),
    };
    // Both costs go while the stock reports hide costs.
    columns[3].cost = columns[6].cost = true;
    // The cost flags above go by index, so the vendor may come in only now: at the front it moves
    // Cost from 3 to 4 and Total Cost from 6 to 7.
    const ListingColumn vendor = plain("Vendor", "PUD:Vendor", "@s40", 2700);
    columns.insert(byVendor ? columns.begin() : columns.end(), vendor);
    const char* const header = "stockHeader";
    l.texts.push_back({.band = header, .name = "StockNoCaption", .text = "Stock #:"});
    l.texts.push_back({.band = header, .name = "PartNoCaption", .text = "Part #:", .x = 2800});
    l.texts.push_back({.band = header, .name = "DescriptionCaption", .text = "Description:", .x = 5300});
    l.columns = headingsIn(l.texts, header, placed(std::move(columns)), 260, Landscape);
    l.columns.push_back({.field = "PUD:StockNo", .picture = "@s20", .x = 750, .width = 1950, .group = "stock"});
    l.columns.push_back({.field = "PUD:PARTNO", .picture = "@s20", .x = 3450, .width = 1800, .group = "stock"});
    l.columns.push_back(
        {.field = "PUD:DESCRIPTION", .picture = "@s500", .x = 6300, .width = 3700, .group = "stock", .wrap = true});
    l.groups = {{"stock", "PUD:StockNo"}};
    l.texts.push_back({.band = "stockFooter", .name = "stockRule", .y = 20, .width = Landscape});
    return l;
}

ListingLayout byVendorLayout()
{
    return itemHistory("Inventory Vendors History by Vendor", "InventoryVendorHistoryByVendor", true);
}

ListingLayout byDateLayout()
{
    return itemHistory("Inventory Vendors History by Date", "InventoryVendorHistoryByDate", false);
}

// The received date of this line's own item in its order: the order's first
// receipt of that stock number, blank when none came.
Detail receivedLine(ListingRecord& r)
{
    const data::PurDescription& d = r.w.PUD;
    // Compared trimmed and without regard to case, so "ab1 " in the purchase line matches "AB1" in
    // the receipt.
    const QString item = d.StockNo.qstr().trimmed();
    std::int32_t received = 0;
    const files::Status st =
        files::readRange(r.w.connection(), data::Ststrend::PurOrderNo_Key.get(),
                         {files::Value(std::int64_t(d.PurOrderNo))}, [&](const files::Record& row) {
                             // Zero counts as not yet found, so an undated receipt is passed over:
                             // dates 0, 80000 and 80010 for the item give 80000, and later
                             // receipts do not replace it.
                             const auto& sts = static_cast<const data::Ststrend&>(row);
                             if (!received && sts.STOCKNO.qstr().trimmed().compare(item, Qt::CaseInsensitive) == 0)
                                 received = sts.DateReceived;
                         });
    // A failed read is noted in the record; the value is still set and the line still counted.
    if (st != files::Status::Ok)
        r.failure = statusText(st);
    r.values["DATERECEIVED"] = received ? QVariant(received) : QVariant(QString());
    return Detail::Counted;
}

// handed names the global that limits the report and also picks the branch: "GLO:VendorName" reads
// the vendor, any other name the stock number. The key has to start with that same field, because
// the range holds a single value. The item histories also list Ststrend, which receivedLine reads.
ListingParams history(const char* procedure, const char* progress, const files::KeyDesc& key, const char* handed)
{
    const bool vendor = QLatin1String(handed) == QLatin1String("GLO:VendorName");
    std::vector<std::string> files = {"PurDescription", "SetRep", "SetUp"};
    if (!vendor)
        files.insert(files.end(), {"PurOrder", "Ststrend"});
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = std::move(files),
            .primary = &data::PurDescription::table(),
            .order = &key,
            .primaryName = "PurDescription",
            .queryFilter = false,
            .defaultFilter = OrderedInRange,
            .dateRange = true,
            .bound = {{handed,
                       [vendor] {
                           const data::Globals& g = data::GLO();
                           return files::Value(vendor ? g.VendorName.str() : g.StockNo.str());
                       }}},
            .range = {handed},
            .spendsLaunch = true};
}

// --- the vendor's stock list --------------------------------------------------

ListingLayout vendorStockLayout()
{
    // An item takes three lines: part number, description and figures at 0, location and maximum
    // at 200, comments at 400, closed by a rule at 620. That is why two captions name a pair, "
    // Part #/Location" and "Min/Max".
    ListingLayout l{.title = "Vendor Inventory On Hand",
                    .jobName = "VendorInventory",
                    .landscape = true,
                    .values = {"TOTALCOST", "TOTALRETAIL", "MAXAMOUNT"}};
    const std::pair<const char*, double> prices[] = {
        {"STO:Cost", 6300}, {"TOTALCOST", 7200}, {"STO:Retail", 8100}, {"TOTALRETAIL", 9000}};
    l.columns = {
        plain(" Part #/Location", "STO:PartNo", "@s20", 1600),
        plain("Description", "STO:Description", "@s500", 2700),
        money("OH", "STO:AmountInStock", 850, RunPicture::Currency2, Quantity),
        money("Min/Max", "STO:MinAmount", 850, RunPicture::Currency2, Quantity),
    };
    l.columns = placed(std::move(l.columns));
    l.columns[1].wrap = true;
    // The x value tells single from total, and the field name tells cost from price: STO:Cost and
    // TOTALCOST contain COST when case is ignored, the two retail fields do not. A new price
    // column must fit both tests.
    for (auto [field, x] : prices) {
        ListingColumn c = money(x == 6300 || x == 8100 ? "Single" : "Total", field, 850, RunPicture::Currency5, Due);
        c.x = x;
        c.cost = QString::fromLatin1(field).contains(QLatin1String("COST"), Qt::CaseInsensitive);
        l.columns.push_back(c);
    }
    const ListingColumn& minimum = columnOf(l.columns, "STO:MinAmount");
    l.columns.push_back({.field = "STO:Location", .picture = "@s10", .x = 0, .width = 1600, .y = 200});
    l.columns.push_back(
        {.field = "MAXAMOUNT", .picture = "@s12", .x = minimum.x, .width = minimum.width, .align = Right, .y = 200});
    l.columns.push_back({.field = "STO:Comments", .picture = "@s5000", .x = 0, .width = 5000, .y = 400, .wrap = true});
    l.texts.push_back({.band = "detail", .name = "itemRule", .y = 620, .width = Landscape});
    // A caption spans a pair of columns: 6300 + 1750 = 8050 is the right edge of the total at
    // 7200, which is 850 wide. The rule is 200 shorter at either end.
    for (auto [caption, x] : {std::pair{"Cost", 6300.0}, std::pair{"Price", 8100.0}}) {
        l.texts.push_back({.band = "header",
                           .name = QStringLiteral("%1Caption").arg(caption),
                           .text = caption,
                           .x = x,
                           .y = 240,
                           .width = 1750,
                           .align = Qt::AlignHCenter});
        l.texts.push_back(
            {.band = "header", .name = QStringLiteral("%1Rule").arg(caption), .x = x + 200, .y = 430, .width = 1350});
    }
    l.texts.push_back({.band = "header", .name = "AccountCaption", .text = "Account #:", .y = 240});
    l.texts.push_back({.band = "header", .name = "VendorCaption", .text = "Vendor:", .x = 2600, .y = 240});
    l.header = {{.field = "STO:AccountNo", .picture = "@s20", .x = 850, .width = 1650, .y = 240},
                {.field = "STO:Vendor", .picture = "@s40", .x = 3250, .width = 2900, .y = 240}};
    // The index below follows this list of fields: 1 is TOTALCOST, which is flagged as a cost like
    // its column.
    l.totals = sumsUnder(l.columns, {"STO:AmountInStock", "TOTALCOST", "TOTALRETAIL"}, "2");
    l.totals[1].cost = true;
    l.texts.push_back({.band = "totals", .name = "totalsRule", .y = 20, .width = Landscape});
    const std::pair<const char*, double> captions[] = {
        {"Total:", minimum.x - 1750}, {"Total Cost:", 6300}, {"Total Price:", 8100}};
    int n = 0;
    for (auto [caption, x] : captions)
        l.texts.push_back({.band = "totals",
                           .name = QStringLiteral("totalsCaption%1").arg(++n),
                           .text = caption,
                           .x = x,
                           .y = 80,
                           .width = 850,
                           .align = Right});
    return l;
}

// The totals come from the stock on hand: 12 units at a cost of 2.50 give 30.00, and a negative
// stock gives negative totals. The maximum is passed as text so that 0 can be left blank; other
// values get the picture the minimum has.
Detail vendorStockLine(ListingRecord& r)
{
    const data::Stock& s = r.w.STO;
    r.values["TOTALCOST"] = s.Cost * s.AmountInStock;
    r.values["TOTALRETAIL"] = s.Retail * s.AmountInStock;
    r.values["MAXAMOUNT"] = s.MaxAmount == 0 ? QString() : picture::format(u"@n-12.2", s.MaxAmount).trimmed();
    return Detail::Counted;
}

// The vendor's items always; a stock list's query narrows them, another
// list's is not this report's, and the query stays for its list.
ListingParams vendorStockParams()
{
    return {.procedure = "Prn:VendorInventory",
            .progressTitle = "Printing Vendors Inventory List",
            .files = {"SetRep", "SetUp", "Stock"},
            .primary = &data::Stock::table(),
            .order = &data::Stock::Vendor_Key.get(),
            .primaryName = "Stock",
            .bound = {{"GLO:VendorName", [] { return files::Value(data::GLO().VendorName.str()); }}},
            .range = {"GLO:VendorName"},
            .spendsLaunch = true,
            .queryKept = true};
}

// Built on the first call and kept until the process ends, so the reference stays valid and the
// parameters are fixed from then on; vendor, item and tag user are read through functions instead.
// A line function has to fit its layout: the item histories need receivedLine for DATERECEIVED,
// vendorStockLayout needs vendorStockLine. vendorHistoryLayout shows stored fields only and goes
// without one.
const std::vector<ListingDefinition>& purchases()
{
    using data::PurDescription;
    static const std::vector<ListingDefinition> family = {
        {annualParams(), annualLayout, nullptr, annualLine},
        {dateParams(), dateLayout, nullptr, silent},
        {vendorParams(), vendorLayout, nullptr, silent},
        {history("Prn:VendorInventoryHistory", "Printing Vendors Inventory History", PurDescription::Vendor_Key.get(),
                 "GLO:VendorName"),
         vendorHistoryLayout},
        {history("Prn:InventoryVendorHistorybyVendor", "Printing Inventory Vendors",
                 PurDescription::StockNoVendor_Key.get(), "GLO:StockNo"),
         byVendorLayout, nullptr, receivedLine},
        {history("Prn:InventoryVendorHistorybyDate", "Printing Inventory Vendors by Date",
                 PurDescription::StockNoDate_Key.get(), "GLO:StockNo"),
         byDateLayout, nullptr, receivedLine},
        {vendorStockParams(), vendorStockLayout, nullptr, vendorStockLine},
    };
    return family;
}

} // namespace

void registerPurchaseHistories(runtime::Runtime& rt)
{
    registerListings(rt, purchases());
}

} // namespace reports
