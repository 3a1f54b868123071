/*
 * Describes the printed inventory listings as data and hands them to the listing framework. Each
 * family function builds a static list whose entries pair the run parameters (tables, key order,
 * filters, joins) with a function that builds the layout and, where needed, a record check and a
 * line function. Names such as TOTALCOST tie these together: the layout declares them as values,
 * the line function fills them for each record, and columns and sums read them. The key order in
 * the parameters has to fit the group fields in the layout, or one group would print in several
 * runs. Where a layout takes an enumerator that indexes tables of titles, enumerators and table
 * entries must stay in the same order.
 */
#include "reports/inventory/StockStatusListings.h"

#include "data/Context.h"
#include "data/tagging/Tagging.h"
#include "reports/framework/ColumnListing.h"

namespace reports {

namespace {

using reportkit::Reset;

// The landscape page's detail width.
constexpr double Wide = 10000;
constexpr const char* Quantity = "@n-12.2";
constexpr const char* Cost3 = "@n-13.3";
constexpr const char* Money = "@n-15.2";

// Builds a right-aligned number column. The picture and the run picture are passed separately and
// both go into the column. Set cost for the columns that show what an item cost, and leave it
// false for quantities and retail prices, as the layouts below do.
ListingColumn amount(const char* caption, const char* field, double x, double width, const char* picture,
                     RunPicture run, bool cost = false)
{
    return {.caption = caption,
            .field = field,
            .picture = picture,
            .x = x,
            .width = width,
            .align = Qt::AlignRight,
            .runPicture = run,
            .cost = cost};
}

// Builds a text column with the default alignment and no run picture. A caller that leaves the
// picture out gets "@s20", so longer fields such as descriptions need a wider picture, or none at
// all as in onHandLayout.
ListingColumn textColumn(const char* caption, const char* field, double x, double width, const char* picture = "@s20")
{
    return {.caption = caption, .field = field, .picture = picture, .x = x, .width = width};
}

// A sum of a column's printed values, right-aligned under it.
ListingTotal columnSum(const QString& name, const char* caption, double captionX, const char* of, double x,
                       double width, const char* picture, RunPicture run, bool cost, std::optional<Reset> reset = {})
{
    // The only link to the summed column is the field name in sumOf, so renaming a value such as
    // TOTALCOST means changing the column, the layout's values, the line function and this name
    // together. An empty reset is passed on as it is; report totals and running sums that must not
    // start again pass Reset::Never.
    return {.name = name,
            .caption = caption,
            .captionX = captionX,
            .sumOf = of,
            .picture = picture,
            .x = x,
            .width = width,
            .align = Qt::AlignRight,
            .reset = reset,
            .runPicture = run,
            .cost = cost};
}

// Blank sub-categories print under "NONE" (in the buffer only: never written back).
void noneForBlankSubCategory(data::Stock& s)
{
    // Blanks alone also count as empty because the text is trimmed first. The change is made to
    // the record in the buffer, so whatever reads STO:SubCatagory from it afterwards sees "NONE".
    if (s.SubCatagory.qstr().trimmed().isEmpty())
        s.SubCatagory = "NONE";
}

// A group's header line: its caption, then the group's fields.
void groupHeading(ListingLayout& l, const QString& group, const char* caption,
                  std::vector<std::pair<const char*, double>> fields, const char* picture = "@s40")
{
    // The band name is made from the group name, so group must be spelled exactly as in the
    // layout's groups. With "vendor" the caption becomes "vendorCaption" in the band
    // "vendorHeader".
    l.texts.push_back({.band = group + "Header", .name = group + "Caption", .text = caption});
    // The fields get no caption of their own, only the group name, which is why captionsInto
    // passes over them. They share one picture, so a field that needs another picture or width is
    // pushed separately, as the account numbers are.
    for (const auto& [field, x] : fields)
        l.columns.push_back({.field = field, .picture = picture, .x = x, .width = 2800, .group = group});
}

// Adds a text without words that serves as a horizontal line. The name includes y as a whole
// number, so two rules in one band stay apart: at 20 and 330 in "categoryFooter" they become
// "categoryFooterRule20" and "categoryFooterRule330". Two rules in the same band whose y has the
// same whole part would get the same name.
void rule(ListingLayout& l, const QString& band, double y = 50, double x = 0, double width = Wide)
{
    l.texts.push_back({.band = band, .name = band + "Rule" + QString::number(int(y)), .x = x, .y = y, .width = width});
}

// The column captions go into a band of their own (a group's header) at y,
// with a rule under them, in place of the page header.
void captionsInto(ListingLayout& l, const QString& band, double y, double width = Wide)
{
    // Works on the columns present at the time of the call, so it has to come after the detail
    // columns are in place. Columns that belong to a group or have no caption are left alone.
    for (ListingColumn& c : l.columns)
        if (!c.caption.isEmpty() && c.group.isEmpty()) {
            l.texts.push_back({.band = band,
                               .name = captionControl(c.field),
                               .text = c.caption,
                               .x = c.x,
                               .y = y,
                               .width = c.width,
                               .align = c.align});
            // Clearing the caption after copying it keeps it from being printed a second time in
            // the page header.
            c.caption.clear();
        }
    // The rule lies 230 below the captions: captions at 250 put it at 480, captions at 450 at 680.
    // Anything else added to the band has to keep clear of both.
    rule(l, band, y + 230, 0, width);
}

// ---- What to reorder ----

enum class ReOrder { Category, Description, Manufacturer, Vendor, StockNo };

// The minimum itself and what is back-ordered, once the stock has fallen below the minimum.
double amountToOrder(const data::Stock& s)
{
    // With a minimum of 10, 4 in stock and 3 back-ordered the result is 10 + 3 = 13. With exactly
    // 10 in stock the comparison fails and the result is 0, so an item at its minimum is not
    // reordered.
    return s.MinAmount > s.AmountInStock ? s.MinAmount + s.AmountBackOrdered : 0.0;
}

// Builds the layout of the five reorder listings. They share the same eight columns and the
// legend, and differ in the title, the job name, the groups and whether the stock number or the
// description comes first.
ListingLayout reorderLayout(ReOrder m)
{
    static const char* const titles[] = {"Category", "Description", "Manufacturer", "Vendor", "Stock #"};
    static const char* const jobs[] = {"InventoryReOrderCatagory", "InventoryReOrderDescription",
                                       "InventoryReOrderManufacturer", "InventoryReOrderVendor",
                                       "InventoryReOrderStockNo"};
    const int i = int(m);
    // Only the description listing swaps the first two columns. The description then takes 0 to
    // 2700 and the stock number 2800 to 4450, which still ends before the OH column at 4550, so
    // the number columns need not move.
    const bool byDescription = m == ReOrder::Description;
    ListingLayout l{.title = QStringLiteral("Inventory ReOrder - ") + titles[i],
                    .jobName = jobs[i],
                    .landscape = true,
                    .values = {"AMOUNTTOORDER"}};
    l.columns = {textColumn("Stock #", "STO:StockNo", byDescription ? 2800 : 0, 1650),
                 textColumn("Description", "STO:Description", byDescription ? 0 : 1750, 2700, "@s40"),
                 amount("OH", "STO:AmountInStock", 4550, 800, Quantity, RunPicture::Currency2),
                 amount("Min", "STO:MinAmount", 5400, 800, Quantity, RunPicture::Currency2),
                 amount("BackOrder", "STO:AmountBackOrdered", 6250, 900, Quantity, RunPicture::Currency2),
                 amount(m == ReOrder::StockNo ? "ReOrder" : "Reorder", "AMOUNTTOORDER", 7200, 850, Quantity,
                        RunPicture::Currency2),
                 amount("Cost EA", "STO:Cost", 8100, 900, Cost3, RunPicture::Currency5, true),
                 amount("Price EA", "STO:Retail", 9050, 950, Money, RunPicture::Currency)};
    switch (m) {
    case ReOrder::Category:
        // The outer group comes first. Only the category footer gets a rule, so the sub-categories
        // of one category follow each other without a line between them.
        l.groups = {{"category", "STO:Catagory"}, {"subCategory", "STO:SubCatagory"}};
        groupHeading(l, "category", "Category:", {{"STO:Catagory", 1100}}, "@s20");
        groupHeading(l, "subCategory", "Sub Category:", {{"STO:SubCatagory", 1300}}, "@s20");
        rule(l, "categoryFooter");
        break;
    case ReOrder::Manufacturer:
        l.groups = {{"manufacturer", "STO:Manufactur"}};
        groupHeading(l, "manufacturer", "Manufacturer:", {{"STO:Manufactur", 1300}}, "@s20");
        rule(l, "manufacturerFooter");
        break;
    case ReOrder::Vendor:
        l.groups = {{"vendor", "STO:Vendor"}};
        groupHeading(l, "vendor", "Vendor:", {{"STO:Vendor", 1100}});
        rule(l, "vendorFooter");
        break;
    case ReOrder::Description:
    case ReOrder::StockNo:
        // A rule after each run of items with the same description.
        l.groups = {{"description", "STO:Description"}};
        rule(l, "descriptionFooter");
        break;
    }
    // The legend, framed, under the page numbers.
    l.texts.push_back({.band = "footer", .name = "LegendBox", .x = 0, .y = 250, .width = Wide, .height = 300});
    const char* legend[] = {"Reorder (Amount to reorder)", "BackOrder (Amount on BackOrder)", "OH (OnHand)",
                            "Min (Minimum Before ReOrder)"};
    // The four texts start at 100, 2600, 5100 and 7600. With a width of 2350 the last one ends at
    // 9950, just inside the frame of 10000. The count here must match the legend array, and a
    // fifth entry would need narrower steps.
    for (int n = 0; n < 4; ++n)
        l.texts.push_back({.band = "footer",
                           .name = QStringLiteral("Legend%1").arg(n + 1),
                           .text = legend[n],
                           .x = 100.0 + n * 2500,
                           .y = 300,
                           .width = 2350});
    return l;
}

// The category listing prints every item, blank sub-categories under "NONE"
// (in the buffer only); the others only what is to be ordered.
Detail reorderLine(ListingRecord& r)
{
    // Fills the value that reorderLayout declares and its reorder column prints. It has to be set
    // for every record, also when it is 0, because the category listing prints items that need no
    // order.
    r.values["AMOUNTTOORDER"] = amountToOrder(r.w.STO);
    return Detail::Counted;
}

// The category listing has no record check, so an item with a minimum of 5 and 8 in stock still
// prints, with 0 to reorder. Only the blank sub-category needs treatment before the common line
// function runs.
Detail reorderCategoryLine(ListingRecord& r)
{
    noneForBlankSubCategory(r.w.STO);
    return reorderLine(r);
}

// Record check of the four reorder listings other than the category one. It works the amount out
// from the record itself instead of reading AMOUNTTOORDER, which reorderLine fills in. Both use
// amountToOrder, so the choice of items and the printed figure cannot drift apart.
RecordCheck somethingToOrder(const ListingRecord& r)
{
    return amountToOrder(r.w.STO) > 0 ? RecordCheck::Accept : RecordCheck::Skip;
}

// Common starting point for the listings that read Stock directly. Callers change single members
// afterwards, such as the condition, the file list or the filter. The result holds the addresses
// of the table and the key, so both must live as long as the static lists that keep it.
ListingParams stockParams(const char* procedure, const char* progress, const files::KeyRef& order)
{
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = {"SetRep", "SetUp", "Stock"},
            .primary = &data::Stock::table(),
            .order = &order.get(),
            .primaryName = "Stock"};
}

const std::vector<ListingDefinition>& reorderListings()
{
    // Built once, on the first call, and then shared. An entry holds the parameters, the layout
    // function, the record check and the line function, in that order, with nullptr for a check
    // that is not needed. The layout is given as a function, so it is built when it is called and
    // not while the list is set up.
    static const std::vector<ListingDefinition> family = {
        {stockParams("Prn:InventoryReOrderCategory", "Printing Inventory ReOrder by Category",
                     data::Stock::Catagory_Key),
         [] { return reorderLayout(ReOrder::Category); }, nullptr, reorderCategoryLine},
        {stockParams("Prn:InventoryReOrderDescription", "Printing Inventory ReOrder by Description",
                     data::Stock::Description_Key),
         [] { return reorderLayout(ReOrder::Description); }, somethingToOrder, reorderLine},
        {stockParams("Prn:InventoryReOrderManufacturer", "Printing Inventory ReOrder by Manufacturer",
                     data::Stock::Manufactur_Key),
         [] { return reorderLayout(ReOrder::Manufacturer); }, somethingToOrder, reorderLine},
        {stockParams("Prn:InventoryReOrderVendor", "Printing Inventory ReOrder by Vendor", data::Stock::Vendor_Key),
         [] { return reorderLayout(ReOrder::Vendor); }, somethingToOrder, reorderLine},
        {stockParams("Prn:InventoryReOrderStockNo", "Printing Inventory ReOrder by Stock #", data::Stock::StockNo_Key),
         [] { return reorderLayout(ReOrder::StockNo); }, somethingToOrder, reorderLine},
    };
    return family;
}

// ---- On hand, with the serial numbers in stock ----

enum class OnHand { Category, Manufacturer, Vendor, StockNo, Description, PartNo, StockNoPartNo, List };

// The three members with group totals show the quantity as a value of the
// line, which the group sums add up.
bool groupTotals(OnHand m)
{
    // The answer is used three times in onHandLayout and has to be the same each time: for the
    // field of the OH column, for the field its report total adds up, and for whether the report
    // totals need a rule of their own.
    return m == OnHand::Category || m == OnHand::Manufacturer || m == OnHand::Vendor;
}

// The quantity, cost and price sums under their columns: a group's (named
// after it) or the report's ("2").
std::vector<ListingTotal> onHandSums(const QString& suffix, const char* caption, const char* retail,
                                     const char* quantityOf, RunPicture quantityRun, const char* picture,
                                     RunPicture money, std::optional<Reset> reset = {})
{
    // The suffix keeps the totals of different bands apart: the category group gets
    // TOTALCOSTcategory, the report TOTALCOST2. Only the quantity's source is passed in, since it
    // differs between the listings; cost and price always add up TOTALCOST and TOTALRETAIL.
    std::vector<ListingTotal> sums = {
        columnSum("AMOUNTINSTOCK" + suffix, caption, 1750, quantityOf, 4550, 800, Quantity, quantityRun, false, reset),
        columnSum("TOTALCOST" + suffix, "Total Cost:", 6300, "TOTALCOST", 7250, 950, picture, money, true, reset),
        columnSum("TOTALRETAIL" + suffix, retail, 8250, "TOTALRETAIL", 9150, 850, picture, money, false, reset)};
    // At 100 the sums lie below the opening rule at 20 and above the closing rule at 330 of a
    // group footer.
    for (ListingTotal& t : sums)
        t.y = 100;
    return sums;
}

// A group footer: a rule, the caption with the quantity, cost and price sums, a rule.
void onHandTotals(ListingLayout& l, ListingGroup& g, const char* caption, const char* retail, bool layoutPictures,
                  bool closingRule)
{
    // Call this before the group is copied into the layout's groups. The rules go straight into
    // the layout, but the sums are stored in g, and a copy made earlier would be left without
    // them.
    const QString footer = g.name + "Footer";
    // With a closing rule both lines run across the whole page. Without one the single line starts
    // at 4550 and is 5450 wide, so it lies over the figures only and marks a lesser total.
    rule(l, footer, 20, closingRule ? 0 : 4550, closingRule ? Wide : Wide - 4550);
    g.footer = onHandSums(g.name, caption, retail, "AMOUNTINSTOCK", RunPicture::Currency2, Cost3,
                          layoutPictures ? RunPicture::None : RunPicture::Currency5);
    if (closingRule)
        rule(l, footer, 330);
}

// Builds the layout of the eight on-hand listings. An item takes up to three lines (key and
// description, location or part number, comments), followed by its serial numbers. The order of
// the steps matters only where a group is filled before it is copied into the groups.
ListingLayout onHandLayout(OnHand m)
{
    static const char* const titles[] = {"Category",    "Manufacturer", "Vendor",         "Stock #",
                                         "Description", "Part #",       "Stock #/Part #", ""};
    static const char* const jobs[] = {"InventoryOnHandCategory",    "InventoryOnHandManufacturer",
                                       "InventoryOnHandVendor",      "InventoryOnHandStockNo",
                                       "InventoryOnHandDescription", "InventoryOnHandPartNo",
                                       "InventoryOnHandStockNo",     "InventoryOnHandStockNo"};
    static const char* const firstHeadings[] = {"Stock #/Location", "Part #/Location",  " Part #/Location",
                                                "Stock #/Location", "Stock #/Location", "Part #/Location",
                                                "Stock #/Part #",   "Stock #/Location"};
    // The enumerator's value indexes the three tables above, so a new member needs an entry in
    // each of them at the same place. The title for List is empty because that listing gets a full
    // title of its own.
    const int i = int(m);
    const bool byDescription = m == OnHand::Description;
    // These three listings lead with the part number and put the location under it. The others
    // lead with the stock number.
    const bool partFirst = m == OnHand::Manufacturer || m == OnHand::Vendor || m == OnHand::PartNo;
    ListingLayout l{.title = m == OnHand::List ? QStringLiteral("Inventory Listing")
                                               : QStringLiteral("Inventory On Hand - ") + titles[i],
                    .jobName = jobs[i],
                    .landscape = true,
                    .values = {"TOTALCOST", "TOTALRETAIL", "AMOUNTINSTOCK"}};
    const double keyX = byDescription ? 2800 : 0;
    const RunPicture money = byDescription ? RunPicture::Currency : RunPicture::Currency5;
    const char* moneyPicture = byDescription ? Money : Cost3;
    ListingColumn key = textColumn(firstHeadings[i], partFirst ? "STO:PartNo" : "STO:StockNo", keyX, 1650);
    l.columns.push_back(key);
    ListingColumn description = textColumn("Description", "STO:Description", byDescription ? 0 : 1750, 2700);
    // textColumn sets "@s20" by default. It is removed here so that the description is not held to
    // that picture and can wrap within its width of 2700.
    description.picture.clear();
    description.wrap = true;
    l.columns.push_back(description);
    // The category listing leaves out this second line and, further down, the comments, which
    // keeps its items shorter than in the other on-hand listings.
    if (m != OnHand::Category) {
        // The second line under the key: the location, or the part number.
        const char* under = m == OnHand::StockNoPartNo ? "STO:PartNo" : "STO:Location";
        l.columns.push_back({.field = under, .picture = "@s20", .x = keyX, .width = 1650, .y = 200});
    }
    l.columns.push_back(amount("OH", groupTotals(m) ? "AMOUNTINSTOCK" : "STO:AmountInStock", 4550, 800, Quantity,
                               m == OnHand::Manufacturer ? RunPicture::None : RunPicture::Currency2));
    l.columns.push_back(amount("Min/Max", "STO:MinAmount", 5400, 800, Quantity, RunPicture::Currency2));
    // The maximum stands at the same x as the minimum but 200 lower. Its caption stays empty
    // because "Min/Max" over the minimum already heads both figures.
    ListingColumn max = amount("", "STO:MaxAmount", 5400, 800, "@n-12.2b", RunPicture::None);
    max.y = 200;
    l.columns.push_back(max);
    l.columns.push_back(amount("Single", "STO:Cost", 6300, 900, moneyPicture, money, true));
    l.columns.push_back(amount("Total", "TOTALCOST", 7250, 950, moneyPicture, money, true));
    l.columns.push_back({.caption = "Single",
                         .field = "STO:Retail",
                         .picture = moneyPicture,
                         .x = 8250,
                         .width = 850,
                         .align = Qt::AlignRight,
                         .runPicture = money});
    l.columns.push_back(amount("Total", "TOTALRETAIL", 9150, 850, moneyPicture, money));
    // The comments start at 400, below the location or part number at 200, and wrap across 6600.
    if (m != OnHand::Category) {
        ListingColumn comments{.field = "STO:Comments", .x = 0, .width = 6600, .y = 400, .wrap = true};
        l.columns.push_back(comments);
    }
    // "Cost" and "Price" over their two columns each, with a short rule.
    l.texts.push_back({.band = "header",
                       .name = "CostCaption",
                       .text = "Cost",
                       .x = 6300,
                       .y = 250,
                       .width = 1900,
                       .align = Qt::AlignHCenter});
    l.texts.push_back({.band = "header",
                       .name = "PriceCaption",
                       .text = "Price",
                       .x = 8250,
                       .y = 250,
                       .width = 1750,
                       .align = Qt::AlignHCenter});
    // Starts at the first cost column and runs to the right edge, 10000 - 6300 = 3700 wide. At 430
    // it lies under the two captions at 250.
    rule(l, "header", 430, 6300, Wide - 6300);
    // Under the item, one line per serial number still in stock.
    l.texts.push_back(
        {.band = "child", .name = "SerialCaption", .text = "Serial #:", .x = byDescription ? 0.0 : 1750.0});
    // The child line prints one serial number, 800 to the right of its caption. The rows come from
    // the child table set in onHandParams, where inStock drops those already sold.
    l.child = {{.field = "SEN:SERIALNO", .picture = "@s30", .x = byDescription ? 800.0 : 2550.0, .width = 2400}};

    switch (m) {
    case OnHand::Category: {
        // Both groups are completed by onHandTotals first and only then copied into the layout.
        // The category is the outer group and gets the rules across the page; the sub-category
        // gets only the short one.
        ListingGroup category{"category", "STO:Catagory"}, sub{"subCategory", "STO:SubCatagory"};
        onHandTotals(l, category, "Category Totals:", "Total Retail:", false, true);
        onHandTotals(l, sub, "SubCategory Totals:", "Total Retail:", false, false);
        l.groups = {category, sub};
        groupHeading(l, "category", "Category:", {{"STO:Catagory", 1100}}, "@s20");
        groupHeading(l, "subCategory", "SubCategory:", {{"STO:SubCatagory", 1300}}, "@s20");
        break;
    }
    case OnHand::Manufacturer: {
        ListingGroup maker{"manufacturer", "STO:Manufactur"};
        onHandTotals(l, maker, "Manufacturer Totals:", "Total Price:", true, true);
        l.groups = {maker};
        groupHeading(l, "manufacturer", "Manufacturer:", {{"STO:Manufactur", 1300}}, "@s20");
        break;
    }
    case OnHand::Vendor: {
        ListingGroup vendor{"vendor", "STO:Vendor"};
        onHandTotals(l, vendor, "Vendor Totals:", "Total Retail:", false, true);
        l.groups = {vendor};
        groupHeading(l, "vendor", "Vendor:", {{"STO:Vendor", 1100}});
        break;
    }
    case OnHand::StockNo:
    case OnHand::StockNoPartNo:
    case OnHand::List:
        // A rule after each item's serial lines.
        l.groups = {{"item", "STO:StockNo"}};
        rule(l, "itemFooter");
        break;
    case OnHand::Description:
        l.groups = {{"description", "STO:Description"}};
        rule(l, "descriptionFooter");
        break;
    case OnHand::PartNo:
        break;
    }
    // In the listings with group totals the last outer group footer already ends with a rule
    // across the page, so only the others need one above the report totals.
    if (!groupTotals(m))
        rule(l, "totals", 20, 4550, Wide - 4550);
    // A sum adds up a printed column, so the quantity must name the same field as the OH column
    // does: the value AMOUNTINSTOCK with group totals, the table field otherwise. Changing one
    // choice without the other would leave the sum without its column.
    l.totals =
        onHandSums("2", "Report Totals:", "Total Price:", groupTotals(m) ? "AMOUNTINSTOCK" : "STO:AmountInStock",
                   RunPicture::Currency2, moneyPicture, byDescription ? RunPicture::Currency1 : RunPicture::Currency5);
    return l;
}

// Fills all three values for every item, although AMOUNTINSTOCK is shown only in the listings with
// group totals. With 3 in stock, a cost of 2.50 and a price of 4.00, the total cost is 7.50 and
// the total retail 12.00.
Detail onHandLine(ListingRecord& r)
{
    const data::Stock& s = r.w.STO;
    r.values["AMOUNTINSTOCK"] = double(s.AmountInStock);
    r.values["TOTALCOST"] = s.Cost * s.AmountInStock;
    r.values["TOTALRETAIL"] = s.Retail * s.AmountInStock;
    return Detail::Counted;
}

// The sub-category is a group field here, so a blank one is replaced before the line is worked
// out, and its items come under a heading that can be read.
Detail onHandCategoryLine(ListingRecord& r)
{
    noneForBlankSubCategory(r.w.STO);
    return onHandLine(r);
}

// A serial number still in stock; a sold one prints nothing.
bool inStock(data::Context& w)
{
    return w.SEN.Counter == 1;
}

// Parameters shared by the on-hand listings. Without everyItem the default filter keeps only items
// with more than nothing in stock, so zero and negative amounts are left out; the plain inventory
// list passes true and gets an empty filter. The child entry looks up serial numbers by the item's
// stock number.
ListingParams onHandParams(const char* procedure, const char* progress, const files::KeyRef& order,
                           bool everyItem = false, bool setUp = false)
{
    ListingParams p{
        .procedure = procedure,
        .progressTitle = progress,
        .files = {"SerialNo", "SetRep", "Stock"},
        .primary = &data::Stock::table(),
        .order = &order.get(),
        .primaryName = "Stock",
        .queryFilter = false,
        .defaultFilter = everyItem ? QString() : QStringLiteral("STO:AmountInStock>0"),
        .spendsLaunch = true,
        .child = ListingChild{&data::SerialNo::table(), &data::SerialNo::StockNo_Key.get(), {"STO:StockNo"}, inStock}};
    // Inserting at position 2 gives SerialNo, SetRep, SetUp, Stock, which keeps the names in
    // alphabetical order. The position depends on the list above, so a file added before SetRep
    // would shift it.
    if (setUp)
        p.files.insert(p.files.begin() + 2, "SetUp");
    return p;
}

// What the on-hand lines read.
const QStringList OnHandReads = {"STO:AmountInStock", "STO:Cost", "STO:Retail", "STO:SubCatagory"};

const std::vector<ListingDefinition>& onHandListings()
{
    // The entries read the global OnHandReads when the list is built, so the first call has to
    // come after this file's globals are constructed. A listing whose line function reads further
    // fields needs them added there. The key of each entry is chosen to match the group that its
    // layout uses.
    static const std::vector<ListingDefinition> family = {
        {onHandParams("Prn:InventoryOnHandCategory", "Printing Inventory On Hand by Category",
                      data::Stock::Catagory_Key),
         [] { return onHandLayout(OnHand::Category); }, nullptr, onHandCategoryLine, nullptr, OnHandReads},
        {onHandParams("Prn:InventoryOnHandManufacturer", "Printing Inventory On Hand by Manufacturer",
                      data::Stock::Manufactur_Key),
         [] { return onHandLayout(OnHand::Manufacturer); }, nullptr, onHandLine, nullptr, OnHandReads},
        {onHandParams("Prn:InventoryOnHandVendor", "Printing Inventory On Hand by Vendor", data::Stock::Vendor_Key),
         [] { return onHandLayout(OnHand::Vendor); }, nullptr, onHandLine, nullptr, OnHandReads},
        {onHandParams("Prn:InventoryOnHandStockNo", "Printing Inventory On Hand by Stock #", data::Stock::StockNo_Key),
         [] { return onHandLayout(OnHand::StockNo); }, nullptr, onHandLine, nullptr, OnHandReads},
        {onHandParams("Prn:InventoryOnHandDescription", "Printing Inventory On Hand by Description",
                      data::Stock::Description_Key),
         [] { return onHandLayout(OnHand::Description); }, nullptr, onHandLine, nullptr, OnHandReads},
        {onHandParams("Prn:InventoryOnHandPartNo", "Printing Inventory On Hand by Part #", data::Stock::PartNo_Key,
                      false, true),
         [] { return onHandLayout(OnHand::PartNo); }, nullptr, onHandLine, nullptr, OnHandReads},
        {onHandParams("Prn:InventoryOnHandStockNoPartNo", "Printing Inventory On Hand by Part #",
                      data::Stock::StockNo_Key),
         [] { return onHandLayout(OnHand::StockNoPartNo); }, nullptr, onHandLine, nullptr, OnHandReads},
        {onHandParams("Prn:InventoryList", "Printing Inventory On Hand by Stock #", data::Stock::StockNo_Key, true),
         [] { return onHandLayout(OnHand::List); }, nullptr, onHandLine, nullptr, OnHandReads},
    };
    return family;
}

// ---- Thin on hand: one line per group ----

// The items only feed the sums: the group footer is the line.
ListingLayout thinLayout(bool bySubCategory)
{
    ListingLayout l{.title = bySubCategory ? QStringLiteral("Inventory On Hand - SubCategory")
                                           : QStringLiteral("Inventory On Hand - Category"),
                    .jobName = "InventoryOnHandCategoryThin",
                    .values = {"TOTALCOST", "TOTALRETAIL"}};
    // Both sets of positions end at 7500, the width of the rule below. By sub-category the two
    // names take 0 to 3500 and the figures begin at 3600; by category the one name ends at 2400,
    // which leaves room for wider amounts.
    const double oh = bySubCategory ? 3600 : 2600, cost = bySubCategory ? 4800 : 4000,
                 price = bySubCategory ? 6200 : 5800, width = bySubCategory ? 1300 : 1700;
    // These detail columns are needed even though the item lines are not printed, because the sums
    // in the footers add up their fields.
    l.columns = {amount("OH", "STO:AmountInStock", oh, 1100, Quantity, RunPicture::Currency2),
                 amount("Cost Total", "TOTALCOST", cost, width, Cost3, RunPicture::Currency5, true),
                 amount("Price Total", "TOTALRETAIL", price, width, Cost3, RunPicture::Currency5)};
    // The names are placed in the category footer, beside the sums, since that footer is the only
    // line a group prints.
    if (bySubCategory)
        l.columns.push_back({.caption = "SubCategory",
                             .field = "STO:SubCatagory",
                             .picture = "@s20",
                             .x = 0,
                             .width = 1700,
                             .band = "categoryFooter"});
    l.columns.push_back({.caption = "Category",
                         .field = "STO:Catagory",
                         .picture = "@s20",
                         .x = bySubCategory ? 1800.0 : 0.0,
                         .width = bySubCategory ? 1700.0 : 2400.0,
                         .band = "categoryFooter"});
    // Used for the group footer and again for the report totals, so the figures stay in line under
    // each other. It refers to the local positions and must not outlive this function.
    auto sums = [&](const QString& suffix, const char* caption, std::optional<Reset> reset) {
        return std::vector<ListingTotal>{
            columnSum("AMOUNTINSTOCK" + suffix, caption, 0, "STO:AmountInStock", oh, 1100, Quantity,
                      RunPicture::Currency2, false, reset),
            columnSum("TOTALCOST" + suffix, "", 0, "TOTALCOST", cost, width, Cost3, RunPicture::Currency5, true, reset),
            columnSum("TOTALRETAIL" + suffix, "", 0, "TOTALRETAIL", price, width, Cost3, RunPicture::Currency5, false,
                      reset)};
    };
    ListingGroup category{"category", "STO:Catagory", sums("category", "", {})};
    // The sub-category is the outer group and the category the inner one, and only the inner one
    // has a footer. A sub-category found in two categories therefore prints two lines, one for
    // each pair, and no sum of its own.
    if (bySubCategory)
        l.groups = {{"subCategory", "STO:SubCatagory"}, category};
    else
        l.groups = {category};
    rule(l, "categoryFooter", 220, 0, 7500);
    // The report totals use Reset::Never, so they go on adding across all groups, while the sums
    // of the category group are left with an empty reset.
    l.totals = sums("2", "Report Totals:", Reset::Never);
    for (ListingTotal& t : l.totals)
        t.y = 50;
    return l;
}

// Returns Silent so that the item itself prints nothing while its values still reach the sums. The
// quantity needs no value here, because its column reads STO:AmountInStock directly.
Detail thinLine(ListingRecord& r)
{
    const data::Stock& s = r.w.STO;
    r.values["TOTALCOST"] = s.Cost * s.AmountInStock;
    r.values["TOTALRETAIL"] = s.Retail * s.AmountInStock;
    return Detail::Silent;
}

const std::vector<ListingDefinition>& thinListings()
{
    // The second entry changes its parameters after they are made, so it builds them in a lambda
    // that is called on the spot. The other families use the same pattern.
    static const std::vector<ListingDefinition> family = {
        {stockParams("Prn:InventoryOnHandCategoryThin", "Printing Inventory On Hand by Category",
                     data::Stock::Catagory_Key),
         [] { return thinLayout(false); }, nullptr, thinLine},
        {[] {
             ListingParams p = stockParams("Prn:InventoryOnHandSubCategoryThin",
                                           "Printing Inventory On Hand by SubCategory", data::Stock::SubCatagory_Key);
             // Each sub-category's items by category, so a pair is one run and one line.
             p.orderText = "+STO:SubCatagory,+STO:Catagory,+STO:StockNo";
             return p;
         }(),
         [] { return thinLayout(true); }, nullptr, thinLine},
    };
    return family;
}

// ---- Back orders ----

// The item line of both members; the total cost is of the amount in stock.
void backOrderColumns(ListingLayout& l)
{
    // Sets values and columns afresh and does not add to them, so it has to be called before a
    // layout pushes columns of its own.
    l.values = {"TOTALCOST"};
    l.columns = {textColumn("Stock #", "STO:StockNo", 0, 1650),
                 textColumn("Description", "STO:Description", 1750, 3400, "@s40"),
                 amount("Quantity BackOrdered", "STO:BackOrderAmount", 5250, 1500, Quantity, RunPicture::Currency2),
                 textColumn("Date", "STO:BackOrderDate", 6900, 1050, "@d2"),
                 amount("Single Cost", "STO:Cost", 8000, 950, Cost3, RunPicture::Currency5, true),
                 amount("Total Cost", "TOTALCOST", 9050, 950, Cost3, RunPicture::Currency5, true)};
}

// The running sum of the total cost, never started again.
ListingTotal runningCost(double y)
{
    // The figure stands at 9050 with a width of 950, right under the Total Cost column of the
    // back-order listings. Layouts with other column positions move the caption and the figure
    // after the call. The column it adds up must be TOTALCOST.
    return {.name = "TOTALCOST2",
            .caption = "Total Cost:",
            .captionX = 8000,
            .sumOf = "TOTALCOST",
            .picture = Cost3,
            .x = 9050,
            .width = 950,
            .align = Qt::AlignRight,
            .reset = Reset::Never,
            .cost = true,
            .y = y};
}

ListingLayout backOrderStockLayout()
{
    ListingLayout l{.title = QStringLiteral("Inventory BackOrder Listing - Stock #"),
                    .jobName = "InventoryBackOrderListingStockNo",
                    .landscape = true};
    backOrderColumns(l);
    // Left of the page numbers' line, which stays at the top of the footer.
    ListingTotal t = runningCost(0);
    t.captionX = 7000;
    l.pageFooter = {t};
    return l;
}

ListingLayout backOrderVendorLayout()
{
    ListingLayout l{.title = QStringLiteral("Inventory BackOrder Listing - Vendor"),
                    .jobName = "InventoryBackOrderListingStockNo",
                    .landscape = true};
    backOrderColumns(l);
    // The group follows the tag row and not the item's vendor field, so the heading belongs to the
    // tagged vendor. Because the running cost never starts again, a first vendor with 100 and a
    // second with 40 show 100 and then 140 in their footers.
    l.groups = {{"vendor", "TP_:Pos", {runningCost(50)}}};
    groupHeading(l, "vendor", "Vendor:", {{"VEN:Vendor", 1100}});
    l.columns.push_back({.field = "VEN:AccountNo", .picture = "@s20", .x = 4300, .width = 1600, .group = "vendor"});
    // Comes after all columns are added. The captions then repeat under each vendor's heading and
    // no longer stand at the top of the page.
    captionsInto(l, "vendorHeader", 250);
    return l;
}

// The cost of what is in stock.
Detail extendedCostLine(ListingRecord& r)
{
    // Also used by the date-added listing. Both layouts have to declare TOTALCOST among their
    // values. An item with nothing in stock gives 0, however much of it is back-ordered.
    r.values["TOTALCOST"] = r.w.STO.Cost * r.w.STO.AmountInStock;
    return Detail::Counted;
}

// The vendor listing reads the tag rows first and reaches the items through a join, so it tests
// the items one by one here. The stock number listing reads Stock directly and states the same
// rule as its condition.
RecordCheck backOrdered(const ListingRecord& r)
{
    return r.w.STO.BackOrdered == 1 ? RecordCheck::Accept : RecordCheck::Skip;
}

// The tagged vendors' rows in TagFilePos_, each with its vendor and its
// items (by `key`, in `order`); a vendor without any gives one blank row.
ListingParams taggedVendorParams(const char* procedure, const char* progress, std::vector<std::string> files,
                                 const files::TableDesc& items, const files::KeyRef& key, const char* order)
{
    // The names in range refer to the entries in bound, so the two lists must agree. Together they
    // limit the tag rows to the current user's vendor tags. The bound values are functions, which
    // means the user is asked for when they are called and not when the list is built. The lookup
    // finds the vendor whose key equals the tag row's position, and the join uses the same value
    // for the items.
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = std::move(files),
            .primary = &data::TagFilePos_::table(),
            .order = &data::TagFilePos_::PosKey.get(),
            .primaryName = "TagFilePos_",
            .queryFilter = false,
            .join = ListingJoin{.table = &items, .key = &key.get(), .on = "TP_:Pos", .orderText = order},
            .bound = {{"ST::TagUsr", [] { return files::Value(std::int64_t(ST::GETTAGUSR())); }},
                      {"TagTable", [] { return files::Value(std::int64_t(data::VendorTags)); }}},
            .lookups = {{&data::Vendor::table(), &data::Vendor::Vendor_Key.get(), {{"VEN:Vendor", "TP_:Pos"}}}},
            .range = {"ST::TagUsr", "TagTable"},
            .tags = ListingTags{.table = data::VendorTags, .byPosition = true},
            .spendsLaunch = true};
}

const std::vector<ListingDefinition>& backOrderListings()
{
    // Both entries print through extendedCostLine but choose their items differently: the first by
    // its condition, the second by the check backOrdered after the join.
    static const std::vector<ListingDefinition> family = {
        {[] {
             ListingParams p = stockParams("Prn:InventoryBackOrderStockNo", "Printing Inventory BackOrder by Stock #",
                                           data::Stock::StockNo_Key);
             p.condition = "Sto:BackOrdered=1";
             return p;
         }(),
         backOrderStockLayout, nullptr, extendedCostLine},
        {taggedVendorParams("Prn:InventoryBackOrderVendor", "Printing Inventory BackOrder by Vendor",
                            {"SetRep", "SetUp", "Stock", "TagFilePos_", "Vendor"}, data::Stock::table(),
                            data::Stock::Vendor_Key, "+STO:StockNo"),
         backOrderVendorLayout, backOrdered, extendedCostLine},
    };
    return family;
}

// ---- Received stock ----

ListingLayout receivedLayout(bool byVendor)
{
    // Builds both received listings. The date range goes into the header of either one. The
    // difference lies in where the captions and the running cost go: into each vendor's bands, or
    // into the page header and page footer.
    ListingLayout l{.title = byVendor ? QStringLiteral("Inventory Received Listing - Vendor")
                                      : QStringLiteral("Inventory Received Listing"),
                    .jobName = "InventoryReceivedListing",
                    .landscape = true,
                    .values = {"TOTALCOST"},
                    .rangeInHeader = true};
    l.columns = {textColumn("Stock #", "STS:STOCKNO", 0, 1650),
                 textColumn("Description", byVendor ? "STS:DESCRIPTION" : "STO:Description", 1750, 3000, "@s40"),
                 textColumn("Location", "STO:Location", 4850, 900, "@s10"),
                 textColumn("Date Received", "STS:DateReceived", 5850, 1150, "@d2"),
                 amount("Amount Received", "STS:AMOUNTRECEIVED", 7000, 1100, Quantity, RunPicture::Currency2),
                 amount("Single", "STS:COST", 8150, 900, Cost3, RunPicture::Currency5, true),
                 amount("Total", "TOTALCOST", 9100, 900, Cost3, RunPicture::Currency5, true)};
    ListingTotal running = runningCost(0);
    // Must be set before the total is copied into a group or the page footer below, and so must
    // its position. A later change to this variable would not reach the layout.
    running.runPicture = RunPicture::Currency5;
    if (byVendor) {
        running.y = 50;
        l.groups = {{"vendor", "STS:Vendor", {running}}};
        groupHeading(l, "vendor", "Vendor:", {{"STS:Vendor", 1100}});
        l.columns.push_back({.field = "STS:ACCOUNTNO", .picture = "@s20", .x = 4300, .width = 1600, .group = "vendor"});
        // "Cost" spans 8150 to 10000, over the Single and Total columns. It stands at 250 and the
        // column captions at 450, so the vendor's heading has three rows: the vendor, this caption
        // and the column captions.
        l.texts.push_back({.band = "vendorHeader",
                           .name = "CostCaption",
                           .text = "Cost",
                           .x = 8150,
                           .y = 250,
                           .width = 1850,
                           .align = Qt::AlignHCenter});
        captionsInto(l, "vendorHeader", 450);
    } else {
        // Moves the caption left to 7000 and leaves the figure itself under the Total column.
        running.captionX = 7000;
        l.pageFooter = {running};
        l.texts.push_back({.band = "header",
                           .name = "CostCaption",
                           .text = "Cost",
                           .x = 8150,
                           .y = 250,
                           .width = 1850,
                           .align = Qt::AlignHCenter});
        rule(l, "header", 430, 8150, Wide - 8150);
    }
    return l;
}

Detail receivedLine(ListingRecord& r)
{
    // Uses the cost and the amount stored with the receipt, not the item's present ones. Receiving
    // 4 at 2.50 gives 10.00, whatever the item costs now.
    r.values["TOTALCOST"] = r.w.STS.COST * r.w.STS.AMOUNTRECEIVED;
    return Detail::Counted;
}

const std::vector<ListingDefinition>& receivedListings()
{
    // The first listing reads the receipts by stock number and looks up the item for its
    // description and location. Both ends of the date range are included, so a receipt dated on
    // the start or the end day prints.
    static const std::vector<ListingDefinition> family = {
        {{.procedure = "Prn:InventoryReceived",
          .progressTitle = "Printing Inventory Received",
          .files = {"SetRep", "SetUp", "Stock", "Ststrend"},
          .primary = &data::Ststrend::table(),
          .order = &data::Ststrend::StockNo_Key.get(),
          .primaryName = "Ststrend",
          .queryFilter = false,
          .defaultFilter = "Sts:DateReceived>=glo:startdate and Sts:DateReceived<=glo:enddate",
          .dateRange = true,
          .lookups = {{&data::Stock::table(), &data::Stock::StockNo_Key.get(), {{"STO:StockNo", "STS:STOCKNO"}}}}},
         [] { return receivedLayout(false); },
         nullptr,
         receivedLine},
        {[] {
             // Here the tag rows are the primary table and the receipts are joined to them. The
             // date filter therefore belongs to the join, as the tag rows carry no receipt date.
             ListingParams p =
                 taggedVendorParams("Prn:InventoryReceivedVendor", "Printing Inventory Received by Vendor",
                                    {"SetRep", "SetUp", "Stock", "Ststrend", "TagFilePos_", "Vendor"},
                                    data::Ststrend::table(), data::Ststrend::Vendor_Key, "+STS:StockNo");
             p.dateRange = true;
             // A vendor without receipts in the range prints nothing, not even a heading.
             p.join->filter = "Sts:DateReceived>=glo:startdate and Sts:DateReceived<=glo:enddate";
             p.join->inner = true;
             // The item is looked up from the joined receipt, so this lookup hangs on the join.
             // The vendor lookup made by taggedVendorParams stays with the tag row.
             p.join->lookups = {
                 {&data::Stock::table(), &data::Stock::StockNo_Key.get(), {{"STO:StockNo", "STS:STOCKNO"}}}};
             // A cancelled prompt keeps the tags (nothing else runs then).
             return p;
         }(),
         [] { return receivedLayout(true); }, nullptr, receivedLine},
    };
    return family;
}

// ---- Overage, discontinued, date added ----

enum class ItemList { Overage, Discontinued, DateAdded };

ListingLayout itemListLayout(ItemList m)
{
    // Only the landscape setting is common to the three listings. Each case sets its own title,
    // job name and columns, and declares values only if its line function fills any; the
    // discontinued listing has none.
    ListingLayout l{.landscape = true};
    switch (m) {
    case ItemList::Overage:
        l.title = "Inventory Overage Listing";
        l.jobName = "InventoryOverageListing";
        l.values = {"AMOUNTOVER"};
        l.columns = {textColumn("Stock #", "STO:StockNo", 0, 1650),
                     textColumn("Location", "STO:Location", 1750, 900, "@s10"),
                     textColumn("Description", "STO:Description", 2750, 3000, "@s40"),
                     amount("OH", "STO:AmountInStock", 5850, 950, Quantity, RunPicture::None),
                     amount("Min", "STO:MinAmount", 6900, 950, Quantity, RunPicture::Currency2),
                     amount("Max", "STO:MaxAmount", 7950, 950, Quantity, RunPicture::Currency2),
                     amount("Over Max", "AMOUNTOVER", 9000, 1000, Quantity, RunPicture::Currency2)};
        break;
    case ItemList::Discontinued:
        l.title = "Inventory Discontinued Stock Listing";
        l.jobName = "InventoryBackOrderListingStockNo";
        l.columns = {textColumn("Stock #", "STO:StockNo", 0, 1650),
                     textColumn("Description", "STO:Description", 1750, 3400, "@s40"),
                     textColumn("Vendor", "STO:Vendor", 5250, 3000, "@s40"),
                     amount("Item Cost", "STO:Cost", 8800, 1200, Cost3, RunPicture::Currency5, true)};
        break;
    case ItemList::DateAdded: {
        l.title = "Inventory Date Added Listing";
        l.jobName = "InventoryBackOrderListingStockNo";
        l.values = {"TOTALCOST"};
        l.rangeInHeader = true;
        l.startCaption = "Start Date:";
        l.endCaption = "End Date:";
        l.columns = {textColumn("Date Added", "STO:DateAdded", 0, 1100, "@d2"),
                     textColumn("Stock #", "STO:StockNo", 1200, 1650),
                     textColumn("Description", "STO:Description", 2950, 3200, "@s40"),
                     amount("Quantity On Hand", "STO:AmountInStock", 6250, 1500, Quantity, RunPicture::Currency2),
                     amount("Single Cost", "STO:Cost", 7850, 1000, Cost3, RunPicture::Currency5, true),
                     amount("Total Cost", "TOTALCOST", 8950, 1050, Cost3, RunPicture::Currency5, true)};
        // runningCost places its figure for columns ending in one at 9050. The Total Cost column
        // here starts at 8950 and is 1050 wide, so the position and the width are changed to match
        // before the total goes into the page footer.
        ListingTotal running = runningCost(0);
        running.captionX = 7850;
        running.x = 8950;
        running.width = 1050;
        l.pageFooter = {running};
        break;
    }
    }
    return l;
}

// With a maximum of 10 and 14 in stock the value is 4. The listing's condition lets through only
// items above their maximum, so the result is greater than zero for each line printed.
Detail overageLine(ListingRecord& r)
{
    r.values["AMOUNTOVER"] = r.w.STO.AmountInStock - r.w.STO.MaxAmount;
    return Detail::Counted;
}

// The capital letter alone marks an item discontinued.
RecordCheck discontinued(const ListingRecord& r)
{
    // Tests the same letter as the listing's default filter, but on each record and as an exact
    // comparison, so a lower-case "d" is skipped.
    return r.w.STO.DiscontinueItem.str() == "D" ? RecordCheck::Accept : RecordCheck::Skip;
}

const std::vector<ListingDefinition>& itemListings()
{
    // The discontinued and date-added entries turn queryFilter off and give their rule as a
    // default filter, while the overage entry states it as a condition. The date-added filter
    // includes both the start and the end date.
    static const std::vector<ListingDefinition> family = {
        {[] {
             ListingParams p =
                 stockParams("Prn:InventoryOverageListing", "Printing Inventory Overages", data::Stock::StockNo_Key);
             // An item without a maximum is never over it.
             p.condition = "Sto:MaxAmount>0 and Sto:AmountInStock>Sto:MaxAmount";
             return p;
         }(),
         [] { return itemListLayout(ItemList::Overage); }, nullptr, overageLine},
        {[] {
             ListingParams p = stockParams("Prn:InventoryDiscontinuedStock", "Printing Discontinued Inventory",
                                           data::Stock::StockNo_Key);
             p.queryFilter = false;
             p.defaultFilter = "STO:DiscontinueItem='D'";
             return p;
         }(),
         [] { return itemListLayout(ItemList::Discontinued); }, discontinued},
        {[] {
             ListingParams p = stockParams("Prn:InventoryDateAdded", "Printing Inventory Date Added Listing",
                                           data::Stock::DateAdded_Key);
             p.queryFilter = false;
             p.dateRange = true;
             p.defaultFilter = "STO:DateAdded >= GLO:StartDate AND STO:DateAdded <= GLO:EndDate";
             return p;
         }(),
         [] { return itemListLayout(ItemList::DateAdded); }, nullptr, extendedCostLine},
    };
    return family;
}

// ---- Special items with their components ----

ListingLayout specialLayout()
{
    ListingLayout l{
        .title = "Special Items Listing", .jobName = "SpecialItemsListing", .landscape = true, .runDate = false};
    // Columns made here carry the group "item" and so belong to the item's heading, not to the
    // component lines. They have no run picture, which is why amount and textColumn are not used
    // for them.
    auto item = [](const char* caption, const char* field, const char* picture, double x, double width,
                   Qt::Alignment align = Qt::AlignLeft, bool cost = false) {
        return ListingColumn{.caption = caption,
                             .field = field,
                             .picture = picture,
                             .x = x,
                             .width = width,
                             .align = align,
                             .group = "item",
                             .cost = cost};
    };
    // The first seven columns describe the special item, the last five one component. The
    // components reuse the positions of the item's columns: the stock number at 0, the description
    // at 2750, the amount under On Hand, the single cost under Cost and the cost under Retail.
    // Moving one column means moving its partner too.
    l.columns = {item("Stock #", "STO:StockNo", "@s20", 0, 1650),
                 item("Catagory", "STO:Catagory", "@s10", 1750, 900),
                 item("Description", "STO:Description", "@s40", 2750, 3100),
                 item("Unit", "STO:PackageSize", "@s10", 5950, 800),
                 item("On Hand", "STO:AmountInStock", "@n-12.2", 6850, 950, Qt::AlignRight),
                 item("Cost", "STO:Cost", "@n-13.3", 7900, 1000, Qt::AlignRight, true),
                 item("Retail", "STO:Retail", "@n-13.3", 9000, 1000, Qt::AlignRight),
                 textColumn("", "SPE:STOCKNO1", 0, 1650),
                 textColumn("", "SPE:DESCRIPTION", 2750, 3100, "@s40"),
                 amount("", "SPE:AMOUNT", 6850, 950, Cost3, RunPicture::Currency5),
                 amount("", "SPE:SINGLECOST", 7900, 1000, Cost3, RunPicture::Currency5, true),
                 amount("", "SPE:COST", 9000, 1000, Cost3, RunPicture::Currency5, true)};
    l.groups = {{"item", "STO:StockNo"}};
    // At 200 the text comes below the item's own fields in the same band and leads over to the
    // component lines.
    l.texts.push_back({.band = "itemHeader",
                       .name = "ConsistsCaption",
                       .text = "Consists of the following items:",
                       .x = 0,
                       .y = 200});
    rule(l, "itemFooter");
    return l;
}

const std::vector<ListingDefinition>& specialListings()
{
    static const std::vector<ListingDefinition> family = {
        {[] {
             ListingParams p = stockParams("Prn:InventorySpecialItemListing", "Printing Inventory Special Items",
                                           data::Stock::SpecialItem_Key);
             // Replaces the file list, because the joined table Special has to be named as well.
             p.files = {"SetRep", "SetUp", "Special", "Stock"};
             p.condition = "Sto:SpecialItem='S'";
             // Joins the component rows through their stock number key to the item's stock number.
             // The layout reads only table fields, so this listing has neither a record check nor
             // a line function.
             p.join = ListingJoin{&data::Special::table(), &data::Special::StockNo_Key.get(), "STO:StockNo"};
             return p;
         }(),
         specialLayout},
    };
    return family;
}

// ---- Out of stock ----

enum class OutOfStock { OnHand, BelowMin, Vendor };

ListingLayout outOfStockLayout(OutOfStock m)
{
    // The enumerator's value indexes this table, so the order of the titles must follow
    // OutOfStock.
    static const char* const titles[] = {"Inventory Out Of Stock Listing",
                                         "Inventory Out Of Stock Listing - Below Minimum on Hand",
                                         "Inventory Out Of Stock Listing by Vendor"};
    ListingLayout l{.title = titles[int(m)], .jobName = "InventoryBackOrderListingStockNo", .landscape = true};
    // The date, the order number and the amount are defined once without a position, since all
    // three listings show them. The x of 0 is only a start value, which at() replaces.
    const ListingColumn date = textColumn("Back Ordered", "STO:BackOrderDate", 0, 1100, "@d2");
    const ListingColumn order = {
        .caption = "PO #", .field = "STO:POrderNo", .picture = "@n08b", .x = 0, .width = 900, .align = Qt::AlignRight};
    const ListingColumn amountColumn =
        amount("Amount", "STO:BackOrderAmount", 0, 1000, "@n-12.2b", RunPicture::Currency2);
    // Takes the column by value and returns the changed copy, so the three shared definitions stay
    // as they are. Each listing puts them at 7050, 8050 and 9000, and its other columns have to
    // end before 7050.
    auto at = [](ListingColumn c, double x) {
        c.x = x;
        return c;
    };
    switch (m) {
    case OutOfStock::OnHand:
        l.columns = {textColumn("Stock #", "STO:StockNo", 0, 1650),
                     textColumn("Description", "STO:Description", 1750, 2900, "@s40"),
                     textColumn("Vendor", "STO:Vendor", 4750, 2200, "@s40"),
                     at(date, 7050),
                     at(order, 8050),
                     at(amountColumn, 9000)};
        break;
    case OutOfStock::BelowMin:
        l.columns = {textColumn("Stock #", "STO:StockNo", 0, 1650),
                     textColumn("Description", "STO:Description", 1750, 2900, "@s40"),
                     amount("Minimum On Hand", "STO:MinAmount", 4750, 1250, Quantity, RunPicture::Currency2),
                     amount("On Hand", "STO:AmountInStock", 6050, 900, Quantity, RunPicture::Currency2),
                     at(date, 7050),
                     at(order, 8050),
                     at(amountColumn, 9000)};
        break;
    case OutOfStock::Vendor:
        l.columns = {textColumn("Stock #", "STO:StockNo", 0, 1650),
                     textColumn("Part #", "STO:PartNo", 1750, 1650),
                     textColumn("Description", "STO:Description", 3500, 3450, "@s40"),
                     at(date, 7050),
                     at(order, 8050),
                     at(amountColumn, 9000)};
        l.groups = {{"vendor", "STO:Vendor"}};
        // The vendor's name and account number stand in the group's heading at 0 and 3500. They
        // are pushed without captions, so captionsInto leaves them alone.
        l.columns.push_back({.field = "STO:Vendor", .picture = "@s40", .x = 0, .width = 3400, .group = "vendor"});
        l.columns.push_back({.field = "VEN:AccountNo", .picture = "@s20", .x = 3500, .width = 1650, .group = "vendor"});
        captionsInto(l, "vendorHeader", 250);
        // Once captionsInto has moved the column captions into the vendor's heading, the page
        // header holds only these two. They stand at the same x as the vendor's name and account
        // number and so head those fields.
        l.texts.push_back({.band = "header", .name = "VendorCaption", .text = "Vendor", .x = 0, .y = 450});
        l.texts.push_back({.band = "header", .name = "AccountCaption", .text = "Account #", .x = 3500, .y = 450});
        break;
    }
    return l;
}

// A negative amount counts as out of stock as well as zero. Items marked as not tracked are left
// out, because their amount says nothing about the stock. Two listings share this text, one as its
// condition and one as its default filter.
constexpr const char* OutOfStockCondition = "STO:AmountInStock<=0 and STO:DoNotTrackStock=0";

// For the two listings by stock number, which differ only in procedure name and condition. The
// vendor listing needs another key, a lookup and a default filter, so it builds its own
// parameters.
ListingParams outOfStockParams(const char* procedure, const char* condition)
{
    ListingParams p = stockParams(procedure, "Printing Inventory Out of Stock", data::Stock::StockNo_Key);
    p.condition = condition;
    return p;
}

const std::vector<ListingDefinition>& outOfStockListings()
{
    // The second condition includes equality: an item with a minimum of 5 and 5 in stock prints,
    // although amountToOrder would give 0 for it. A tracked item with a minimum of 0 and nothing
    // in stock prints too. None of the three has a line function, as they show only table fields.
    static const std::vector<ListingDefinition> family = {
        {outOfStockParams("Prn:InventoryOutOfStockOnHand", OutOfStockCondition),
         [] { return outOfStockLayout(OutOfStock::OnHand); }},
        {outOfStockParams("Prn:InventoryOutOfStockBelowMin",
                          "STO:AmountInStock<=STO:MinAmount and STO:DoNotTrackStock=0"),
         [] { return outOfStockLayout(OutOfStock::BelowMin); }},
        {[] {
             ListingParams p = stockParams("Prn:InventoryOutOfStockbyVendor",
                                           "Printing Inventory Out of Stock by Vendor", data::Stock::Vendor_Key);
             p.files = {"SetRep", "SetUp", "Stock", "Vendor"};
             p.queryFilter = false;
             p.defaultFilter = OutOfStockCondition;
             // The vendor's row is needed only for the account number in the heading; the name
             // comes from the item itself. Vendor is therefore added to the file list above.
             p.lookups = {{&data::Vendor::table(), &data::Vendor::Vendor_Key.get(), {{"VEN:Vendor", "STO:Vendor"}}}};
             return p;
         }(),
         [] { return outOfStockLayout(OutOfStock::Vendor); }},
    };
    return family;
}

// ---- Best sellers, from the scratch table ----

enum class BestSellers { Quantity, StockNo, Vendor };

ListingLayout bestSellerLayout(BestSellers m)
{
    static const char* const titles[] = {"Inventory Best Sellers List", "Inventory Best Sellers List - Stock #",
                                         "Inventory Best Sellers List - Vendors"};
    ListingLayout l{.title = titles[int(m)], .jobName = "InventoryBestSellersList", .rangeInHeader = true};
    // The stock number listing swaps the first two columns. Stock # then takes 0 to 1650 and
    // Quantity 1750 to 2850; otherwise Quantity takes 0 to 1100 and Stock # 1200 to 2850. Either
    // way the part number can stay at 2950.
    const bool stockFirst = m == BestSellers::StockNo;
    l.columns = {amount("Quantity", "TEM:Quantity", stockFirst ? 1750 : 0, 1100, Quantity, RunPicture::Currency2),
                 textColumn("Stock #", "TEM:STOCKNO", stockFirst ? 0 : 1200, 1650),
                 textColumn("Part #", "TEM:PARTNO", 2950, 1650),
                 textColumn("Description of Item", "TEM:DESCRIPTION", 4700, 2800, "@s40")};
    if (m == BestSellers::Vendor) {
        // The group follows the tag, so a vendor without rows has its own heading.
        l.groups = {{"vendor", "TP_:Pos"}};
        groupHeading(l, "vendor", "Vendor:", {{"VEN:Vendor", 900}});
        l.columns.push_back({.field = "TEM:ACCOUNTNO", .picture = "@s20", .x = 4700, .width = 1650, .group = "vendor"});
        // The rule is given a width of 7500, to match the columns, which end there; the default
        // width belongs to the landscape listings.
        captionsInto(l, "vendorHeader", 250, 7500);
    }
    return l;
}

// Parameters for the two listings that read the scratch table TempFile directly. They only read
// it, so its rows must be there before the listing runs. The sort order comes from the key alone.
ListingParams bestSellerParams(const char* procedure, const char* progress, const files::KeyRef& order)
{
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = {"SetRep", "SetUp", "TempFile"},
            .primary = &data::TempFile::table(),
            .order = &order.get(),
            .primaryName = "TempFile",
            .queryFilter = false,
            .scratch = true};
}

const std::vector<ListingDefinition>& bestSellerListings()
{
    static const std::vector<ListingDefinition> family = {
        {bestSellerParams("Prn:InventoryBestSeller", "Printing Inventory Best Sellers", data::TempFile::Quantity_Key),
         [] { return bestSellerLayout(BestSellers::Quantity); }},
        {bestSellerParams("Prn:InventoryBestSellerStockNo", "Printing Inventory Best Sellers by Stock #",
                          data::TempFile::StockNo_Key),
         [] { return bestSellerLayout(BestSellers::StockNo); }},
        {[] {
             // Starts from the tagged vendors and joins the scratch rows to them, so the scratch
             // flag has to be set here separately. Within a vendor the minus sign sorts by falling
             // quantity, which puts the best sellers first.
             ListingParams p =
                 taggedVendorParams("Prn:InventoryBestSellerVendor", "Printing Inventory Best Sellers by Vendor",
                                    {"SetRep", "SetUp", "TagFilePos_", "TempFile", "Vendor"}, data::TempFile::table(),
                                    data::TempFile::Vendor_Key, "-TEM:Quantity");
             p.scratch = true;
             return p;
         }(),
         [] { return bestSellerLayout(BestSellers::Vendor); }},
    };
    return family;
}

} // namespace

void registerInventoryListings(runtime::Runtime& rt)
{
    // Calling the family functions builds their lists, and the pointers stay valid because the
    // lists are static. A new listing added to one of these families is registered without further
    // change, but a new family has to be added here or it will not be registered.
    for (const auto* family :
         {&reorderListings(), &onHandListings(), &thinListings(), &backOrderListings(), &receivedListings(),
          &itemListings(), &specialListings(), &outOfStockListings(), &bestSellerListings()})
        registerListings(rt, *family);
}

} // namespace reports
