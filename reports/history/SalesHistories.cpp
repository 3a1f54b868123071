/*
 * Defines the sales consolidations over tagged items, customers and vendors, by category and by
 * month, and the histories of one customer or one stock item. Tagged reports start from the
 * current user's tags, look up the tagged record and join its sale lines; the others read the
 * lines directly. In most consolidations the line function calls consolidatedLine, the lines stay
 * silent and the group footers print the figures. The text by which consolidatedLine groups
 * discounts has to fit the layout's groups. Both tables are built once, so the tag user and the
 * globals are read through functions.
 */
#include "reports/history/SalesHistories.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "reports/framework/ListingColumns.h"

#include <algorithm>

namespace reports {

namespace {

using namespace columns;

const QString Quantity = QStringLiteral("@n-12.2");
// The texts with a leading "*" explain the mark that consolidatedLine sets before a stock number
// and print beside the report totals. The texts without it are set by the line functions as the
// value of a note field, so they appear only where there is a discount.
const char* const DiscountNote = "Totals include any discount on this item.";
const char* const StockTotalsNote = "*Totals include any discount on this item.";
const char* const CustomerTotalsNote = "*Totals include discount on this item.";
const char* const CustomerDiscountNote = "Totals include discount on this item.";

// --- what every sale line reads ---------------------------------------------

// Inner: a line without its invoice is no sale.
ListingLookup invoiceOfLine(bool inner = false)
{
    return {&data::Invoice::table(), &data::Invoice::InvoiceNo_Key.get(), {{"INV:InvoiceNo", "DEC:InvoiceNo"}}, inner};
}

ListingLookup customerOfLine()
{
    return {&data::Customer::table(), &data::Customer::CustomerNo_Key.get(), {{"CUS:CustomerNo", "DEC:CustomerNo"}}};
}

// A sale of the range: a line of an invoice that is neither a quote nor void.
const char* const SoldInRange =
    "Dec:Date>=Glo:StartDate and Dec:Date<=Glo:EndDate and ~Inv:Quotes and ~Inv:VoidInvoice";

QString trimmed(const QString& s)
{
    // Only trailing blanks go, where QString::trimmed would also take leading ones: "  AB  "
    // becomes "  AB". The test for empty comes first, since back() needs a character.
    QString out = s;
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

// The line's cost and profit, and the stock number marked "*" when any line
// of its group (as `group` names it) carries a discount.
void consolidatedLine(ListingRecord& r, const QString& group, const QString& note)
{
    // The figures come from the stored line: 3 units at a cost of 4.00 sold for 15.00 give a cost
    // of 12.00 and a profit of 3.00. The discount amount enters neither; it only sets the mark and
    // the note.
    const data::Description& d = r.w.DEC;
    const double cost = d.COST * d.QUANTITY;
    r.values["COST"] = cost;
    r.values["PROFIT"] = d.AMOUNT - cost;
    // The flag sticks to the group once a line has set it: discounts of 0, 5 and 0 give unmarked,
    // marked, marked. As the footer shows the values of the group's last line, one discounted line
    // is enough to mark the item.
    const bool discounted = r.values.anyInGroup("DISCOUNTED", group, d.DISCOUNTAMOUNT != 0);
    // The blank takes the star's place, so "*A100" and " A100" line up; this is the one character
    // more in the column's @s21.
    r.values["STOCKNO"] = (discounted ? QStringLiteral("*") : QStringLiteral(" ")) + trimmed(d.StockNo.qstr());
    r.values["DISCOUNTNOTE"] = discounted ? note : QString();
}

// The columns of a consolidation, from x: the stock line in the stock
// group's footer, the line's four figures in the silent detail beneath it.
std::vector<ListingColumn> consolidationColumns(double x, const char* stockBand, const char* stockField = "STOCKNO")
{
    // The description ends at 5000 for any x, so the figures stay where they are: from 0 it is
    // 5000 - 0 - 1850 = 3150 wide, from 1600 it is 1550. stockField lets a report show the stored
    // number instead of the marked one.
    ListingColumn stock = plain("Stock #", stockField, "@s21", 1750);
    ListingColumn description = plain("Description of Item", "DEC:DESCRIPTION", "@s500", 5000 - x - 1850);
    stock.band = description.band = stockBand;
    description.wrap = true;
    stock.x = x;
    description.x = x + 1850;
    std::vector<ListingColumn> out = {stock, description};
    // The quantity and the three amounts get no band, so they stay in the silent detail and appear
    // on paper only as sums. The amounts stand at 6200, 7450 and 8700, 1150 wide with 100 between
    // them.
    ListingColumn q = money("Quantity", "DEC:QUANTITY", 1000, RunPicture::Currency2, Quantity);
    q.x = 5100;
    out.push_back(q);
    double at = 6200;
    const std::pair<const char*, const char*> figures[] = {
        {"Total Cost", "COST"}, {"Total Retail", "DEC:AMOUNT"}, {"Profit/Loss", "PROFIT"}};
    for (auto [caption, field] : figures) {
        ListingColumn m = money(caption, field, 1150, RunPicture::Currency5, Due);
        m.x = at;
        at += 1250;
        out.push_back(m);
    }
    return out;
}

// COST and PROFIT are computed values here, not stored fields, so a layout that sums this list
// needs a line function that calls consolidatedLine.
const QStringList Figures = {"DEC:QUANTITY", "COST", "DEC:AMOUNT", "PROFIT"};

// The report totals: a rule, the note (when given) at the left margin,
// "Report Totals:" and the four sums.
void reportTotals(ListingLayout& l, const char* note)
{
    // Worked out from the columns as they stand, so this has to be called once the layout has its
    // figures.
    l.totals = sumsUnder(l.columns, Figures, "Total");
    l.texts.push_back({.band = "totals", .name = "totalsRule", .y = 20, .width = Landscape});
    // A null note leaves the left margin empty, as in the customer report by date, which prints
    // its notes under the dates.
    if (note)
        legend(l.texts, "totals", note, 80);
    l.texts.push_back({.band = "totals",
                       .name = "totalsCaption",
                       .text = "Report Totals:",
                       .x = 3300,
                       .y = 80,
                       .width = 1700,
                       .align = Right});
}

// The values listed are those consolidatedLine fills; a layout with values of its own adds them to
// the list. Callers may also undo a setting, as annualLayout does with the range in the header.
ListingLayout consolidation(const char* title, const char* job)
{
    return {.title = title,
            .jobName = job,
            .landscape = true,
            .values = {"STOCKNO", "COST", "PROFIT", "DISCOUNTNOTE"},
            .rangeInHeader = true};
}

// --- tagged stock items -----------------------------------------------------

ListingLayout stockByDateLayout()
{
    // Date outside, stock number inside: an item prints once for a date on which it sold. The
    // lines must therefore arrive by date across the tagged items, which mergedOn in this report's
    // parameters provides.
    ListingLayout l = consolidation("Inventory Sold Consolidation List - Date", "InventorySoldConsolidationListDate");
    l.columns = consolidationColumns(1100, "stockFooter");
    l.columns.insert(l.columns.begin(), {.caption = "Date",
                                         .field = "DEC:Date",
                                         .picture = "@d2",
                                         .x = 0,
                                         .width = 1000,
                                         .group = "date",
                                         .runPicture = RunPicture::DateName});
    l.groups = {{"date", "DEC:Date"}, {"stock", "DEC:StockNo", sumsUnder(l.columns, Figures, "Stock", false, 0)}};
    reportTotals(l, StockTotalsNote);
    return l;
}

ListingLayout stockNoLayout()
{
    ListingLayout l =
        consolidation("Inventory Sold Consolidation List - Stock #", "InventorySoldConsolidationListStockNo");
    l.columns = consolidationColumns(0, "stockFooter");
    l.groups = {{"stock", "DEC:StockNo", sumsUnder(l.columns, Figures, "Stock", false, 0)}};
    reportTotals(l, StockTotalsNote);
    return l;
}

Detail stockLine(ListingRecord& r)
{
    // The stock number alone is the group, so a discount on any date marks the item. No note is
    // passed, as the layout has no column for it.
    consolidatedLine(r, r.w.DEC.StockNo.qstr(), {});
    return Detail::Silent;
}

Detail stockDateLine(ListingRecord& r)
{
    // Date and stock number make up the group, matching the layout: an item discounted on Monday
    // only is marked under Monday and not under Tuesday.
    consolidatedLine(r, QString::number(r.w.DEC.Date) + QLatin1Char('|') + r.w.DEC.StockNo.qstr(), {});
    return Detail::Silent;
}

// A block per item with its lines and customers under it.
ListingLayout stockCustomersLayout()
{
    ListingLayout l{.title = "Inventory Sold Consolidation List - Stock # w/Customers",
                    .jobName = "InventorySoldConsolidationListStockNoCustomers",
                    .landscape = true,
                    .values = {"FULLNAME", "DISCOUNTNOTE"},
                    .rangeInHeader = true};
    const char* const header = "stockHeader";
    // x runs through 0, 1900, 5500, 7100 and 7900, the same places as the five group fields below;
    // a changed width has to be carried over to them. It also makes the names of the texts
    // distinct, such as Heading1900.
    double x = 0;
    const std::pair<const char*, double> headings[] = {
        {"Stock #", 1900}, {"Item Description", 3600}, {"Category", 1600}, {"Size", 800}, {"Vendor", 2100}};
    for (auto [caption, width] : headings) {
        l.texts.push_back(
            {.band = header, .name = QStringLiteral("Heading") + QString::number(x), .text = caption, .x = x});
        x += width;
    }
    l.texts.push_back({.band = header, .name = "itemRule", .y = 220, .width = Landscape});
    l.columns = {
        {.field = "DEC:StockNo", .picture = "@s20", .x = 0, .width = 1800, .group = "stock", .y = 280},
        {.field = "DEC:DESCRIPTION",
         .picture = "@s500",
         .x = 1900,
         .width = 3500,
         .group = "stock",
         .y = 280,
         .wrap = true},
        {.field = "STO:Catagory", .picture = "@s20", .x = 5500, .width = 1500, .group = "stock", .y = 280},
        {.field = "STO:PackageSize", .picture = "@s10", .x = 7100, .width = 700, .group = "stock", .y = 280},
        {.field = "STO:Vendor", .picture = "@s40", .x = 7900, .width = 2100, .group = "stock", .y = 280},
    };
    std::vector<ListingColumn> lines = {
        plain("Customer #", "DEC:CustomerNo", "@s10", 900),
        plain("Customer Name", "FULLNAME", "@s30", 2200),
        plain("Date", "DEC:Date", "@d2", 900),
        plain("Invoice #", "DEC:InvoiceNo", "@n08", 800),
        money("Item #", "DEC:ItemNo", 450, RunPicture::None, "@n3"),
        money("Cost", "DEC:COST", 1000, RunPicture::None, "@n13.3"),
        money("Price", "DEC:PRICE", 1000, RunPicture::None, "@n13.3"),
        money("Quantity", "DEC:QUANTITY", 900, RunPicture::Currency2, Quantity),
        money("Item Totals", "DEC:AMOUNT", 1200, RunPicture::Currency5, Due),
    };
    lines = headingsIn(l.texts, header, placed(std::move(lines), 0), 560, Landscape);
    l.columns.insert(l.columns.end(), lines.begin(), lines.end());
    const ListingColumn& quantity = columnOf(l.columns, "DEC:QUANTITY");
    const char* const footer = "stockFooter";
    l.groups = {{"stock", "DEC:StockNo", sumsUnder(l.columns, {"DEC:QUANTITY", "DEC:AMOUNT"}, "Item", false, 80)}};
    l.texts.push_back(
        {.band = footer, .name = "itemShortRule", .x = quantity.x, .y = 20, .width = Landscape - quantity.x});
    // Starting at 4400 with a width of quantity.x - 4500, the caption ends 100 before the quantity
    // wherever that column stands.
    l.texts.push_back({.band = footer,
                       .name = "itemTotalsCaption",
                       .text = "Item Totals:",
                       .x = 4400,
                       .y = 80,
                       .width = quantity.x - 4500,
                       .align = Right});
    l.texts.push_back({.band = footer, .name = "itemRule", .y = 320, .width = Landscape});
    l.columns.push_back({.field = "DISCOUNTNOTE", .picture = "@s45", .x = 0, .width = 3200, .y = 80, .band = footer});
    return l;
}

// The note under an item shows when any of its lines carries a discount.
Detail stockCustomerLine(ListingRecord& r)
{
    const data::Customer& cus = r.w.CUS;
    r.values["FULLNAME"] = trimmed(cus.FName.qstr()) + QLatin1Char(' ') + trimmed(cus.LName.qstr());
    // The group is the stock number, as in the layout. The footer shows the value set by the
    // item's last line, by which time a discount on an earlier one is known.
    const bool discounted = r.values.anyInGroup("DISCOUNTED", r.w.DEC.StockNo.qstr(), r.w.DEC.DISCOUNTAMOUNT != 0);
    r.values["DISCOUNTNOTE"] = discounted ? QString::fromLatin1(DiscountNote) : QString();
    return Detail::Counted;
}

files::Value tagUser()
{
    return files::Value(std::int64_t(ST::GETTAGUSR()));
}

// The tags of one table, each joined to its record and to that record's
// lines by key; the lines' invoices (and customers) looked up with them.
ListingParams tagged(const char* procedure, const char* progress, int table, ListingLookup record, ListingJoin lines,
                     std::vector<std::string> files)
{
    // Callers name only the files they add. Sorting puts those in their alphabetical place;
    // doubles are not removed, so none of these five should be passed in.
    files.insert(files.end(), {"Description", "Invoice", "SetRep", "SetUp", "TagFilePos_"});
    std::sort(files.begin(), files.end());
    // The range limits the tags to the current user and the given table. A tag's TP_:Pos then
    // finds the record, and the join brings in the lines. Both bound values are functions; table
    // is captured by value because the function outlives this call.
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = std::move(files),
            .primary = &data::TagFilePos_::table(),
            .order = &data::TagFilePos_::PosKey.get(),
            .primaryName = "TagFilePos_",
            .queryFilter = false,
            .dateRange = true,
            .join = std::move(lines),
            .bound = {{"ST::TagUsr", tagUser}, {"TagTable", [table] { return files::Value(std::int64_t(table)); }}},
            .lookups = {std::move(record)},
            .range = {"ST::TagUsr", "TagTable"},
            .tags = ListingTags{.table = table, .byPosition = true}};
}

ListingParams taggedStock(const char* procedure, const char* progress, const files::KeyDesc& lineKey, int mergedOn = 0,
                          bool customers = false)
{
    // The key is held by address, so it has to live as long as the definitions, like the tables'
    // own keys. mergedOn is 1 only for the report by date: with the default 0 the lines come tag
    // by tag, which would open a date anew for another item. The invoice lookup is inner because
    // SoldInRange tests the invoice's quote and void flags.
    ListingJoin lines{.table = &data::Description::table(),
                      .key = &lineKey,
                      .on = "STO:StockNo",
                      .filter = SoldInRange,
                      .lookups = {invoiceOfLine(true)},
                      .mergedOn = mergedOn};
    std::vector<std::string> files = {"Stock"};
    if (customers) {
        lines.lookups.push_back(customerOfLine());
        files.push_back("Customer");
    }
    return tagged(procedure, progress, data::StockTags,
                  {&data::Stock::table(), &data::Stock::StockNo_Key.get(), {{"STO:StockNo", "TP_:Pos"}}},
                  std::move(lines), std::move(files));
}

// --- tagged customers -------------------------------------------------------

std::vector<ListingColumn> customerColumns(std::vector<ListingColumn> columns, ListingLayout& l)
{
    // Callers must list CUSTOMERNAME in the layout's values. Only l.texts is changed here; the
    // columns are returned. The two customer fields are added after headingsIn, so they get no
    // heading of their own.
    columns = headingsIn(l.texts, "customerHeader", std::move(columns), 250, Landscape);
    columns.push_back({.field = "DEC:CustomerNo", .picture = "@s10", .x = 0, .width = 1000, .group = "customer"});
    columns.push_back({.field = "CUSTOMERNAME", .picture = "@s40", .x = 1100, .width = 4000, .group = "customer"});
    return columns;
}

void customerFooter(ListingLayout& l)
{
    const ListingColumn& first = columnOf(l.columns, "DEC:QUANTITY");
    l.texts.push_back(
        {.band = "customerFooter", .name = "customerFooterRule", .x = first.x, .y = 20, .width = Landscape - first.x});
}

ListingLayout customerLayout()
{
    ListingLayout l = consolidation("Inventory Sold Consolidation List - Company/Customer Name",
                                    "InventorySoldConsolidationListCustomerName");
    l.values << "CUSTOMERNAME";
    l.columns = customerColumns(consolidationColumns(0, "stockFooter"), l);
    // Customer outside, stock number inside, the order in which CustomerNoStockNo_Key is used to
    // read the lines. The customer's sums stand at 80 under a rule, an item's at 0 on its own
    // line.
    l.groups = {{"customer", "DEC:CustomerNo", sumsUnder(l.columns, Figures, "Customer", false, 80)},
                {"stock", "DEC:StockNo", sumsUnder(l.columns, Figures, "Stock", false, 0)}};
    customerFooter(l);
    reportTotals(l, CustomerTotalsNote);
    return l;
}

ListingLayout customerByDateLayout()
{
    ListingLayout l = consolidation("Inventory Sold Consolidation List - Company/Customer Name",
                                    "InventorySoldConsolidationListCustomerDate");
    l.values << "CUSTOMERNAME";
    // Shows the stored stock number without the mark: here the discount is told by the note in the
    // date footer, and so reportTotals gets no note.
    l.columns = customerColumns(consolidationColumns(0, "stockFooter", "DEC:StockNo"), l);
    l.columns.push_back({.field = "DEC:Date",
                         .picture = "@d2",
                         .x = 600,
                         .width = 1000,
                         .group = "date",
                         .runPicture = RunPicture::DateName});
    l.texts.push_back({.band = "dateHeader", .name = "dateCaption", .text = "Date:"});
    l.columns.push_back({.field = "DISCOUNTNOTE", .picture = "@s40", .x = 0, .width = 3200, .band = "dateFooter"});
    // The date group has no sums. It needs a customer's lines by date and then stock number, which
    // the line order in this report's definition asks for.
    l.groups = {{"customer", "DEC:CustomerNo", sumsUnder(l.columns, Figures, "Customer", false, 80)},
                {"date", "DEC:Date"},
                {"stock", "DEC:StockNo", sumsUnder(l.columns, Figures, "Stock", false, 0)}};
    customerFooter(l);
    reportTotals(l, nullptr);
    return l;
}

// The name by last name, else the company.
void customerName(ListingRecord& r)
{
    const data::Customer& cus = r.w.CUS;
    // The last name decides: when it is blank the company is taken, even if there is a first name.
    // trimmed keeps padding after the first name from widening the gap between the two.
    r.values["CUSTOMERNAME"] = trimmed(cus.LName.qstr()).isEmpty()
                                   ? trimmed(cus.Company.qstr())
                                   : trimmed(cus.FName.qstr()) + QLatin1Char(' ') + trimmed(cus.LName.qstr());
}

Detail customerLine(ListingRecord& r)
{
    customerName(r);
    // The "|" keeps the parts of the group apart: without it customer 1 with item 23 and customer
    // 12 with item 3 would both be "123" and share a discount mark.
    consolidatedLine(r, r.w.DEC.CustomerNo.qstr() + QLatin1Char('|') + r.w.DEC.StockNo.qstr(), {});
    return Detail::Silent;
}

// The discount note under a date when any line of that date carries one.
Detail customerDateLine(ListingRecord& r)
{
    customerName(r);
    const data::Description& d = r.w.DEC;
    // The group stops at the date and leaves the stock number out, so one discounted item sets the
    // note for all the customer bought that day.
    consolidatedLine(r, d.CustomerNo.qstr() + QLatin1Char('|') + QString::number(d.Date),
                     QString::fromLatin1(CustomerDiscountNote));
    return Detail::Silent;
}

ListingParams taggedCustomers(const char* procedure, const char* progress, const files::KeyDesc& lineKey,
                              const char* lineOrder = "")
{
    // The lines are joined on the customer record found through the tag. Without a lineOrder they
    // come as the key gives them; the report by date passes date and stock number to get the
    // sequence its groups need.
    ListingJoin lines{.table = &data::Description::table(),
                      .key = &lineKey,
                      .on = "CUS:CustomerNo",
                      .filter = SoldInRange,
                      .orderText = lineOrder,
                      .lookups = {invoiceOfLine(true)}};
    return tagged(procedure, progress, data::CustomerTags,
                  {&data::Customer::table(), &data::Customer::CustomerNo_Key.get(), {{"CUS:CustomerNo", "TP_:Pos"}}},
                  std::move(lines), {"Customer"});
}

// --- tagged vendors -----------------------------------------------------------

ListingLayout vendorLayout()
{
    ListingLayout l{.title = "Inventory Sold Consolidation List - Vendor",
                    .jobName = "InventorySoldConsolidationListVendor",
                    .values = {"STOCKNO"},
                    .rangeInHeader = true};
    ListingColumn stock = plain("Stock #", "STOCKNO", "@s21", 1750);
    ListingColumn description = plain("Description of Item", "DEC:DESCRIPTION", "@s500", 3300);
    stock.band = description.band = "stockFooter";
    description.wrap = true;
    description.x = 1850;
    ListingColumn q = money("Quantity", "DEC:QUANTITY", 1000, RunPicture::Currency2, Quantity);
    q.x = 5250;
    ListingColumn amount = money("Item Totals", "DEC:AMOUNT", 1150, RunPicture::Currency5, Due);
    amount.x = 6350;
    l.columns = headingsIn(l.texts, "vendorHeader", {stock, description, q, amount}, 250, Portrait);
    l.columns.push_back({.field = "VEN:Vendor", .picture = "@s40", .x = 0, .width = 3500, .group = "vendor"});
    l.columns.push_back({.field = "DEC:VENDORNO", .picture = "@s20", .x = 3600, .width = 1800, .group = "vendor"});
    const QStringList figures = {"DEC:QUANTITY", "DEC:AMOUNT"};
    l.groups = {{"vendor", "DEC:VENDOR", sumsUnder(l.columns, figures, "Vendor", false, 80)},
                {"stock", "DEC:StockNo", sumsUnder(l.columns, figures, "Stock", false, 0)}};
    // q was copied into the columns above, so its x still tells where the quantity stands; the
    // short rule covers the figures only, and the full rule at 320 closes the vendor.
    l.texts.push_back({.band = "vendorFooter", .name = "vendorShortRule", .x = q.x, .y = 20, .width = Portrait - q.x});
    l.texts.push_back({.band = "vendorFooter",
                       .name = "vendorFooterCaption",
                       .text = "Vendor Totals:",
                       .x = 3100,
                       .y = 80,
                       .width = 2000,
                       .align = Right});
    l.texts.push_back({.band = "vendorFooter", .name = "vendorRule", .y = 320, .width = Portrait});
    l.totals = sumsUnder(l.columns, figures, "Total");
    l.texts.push_back({.band = "totals", .name = "totalsRule", .y = 20, .width = Portrait});
    legend(l.texts, "totals", StockTotalsNote, 80);
    l.texts.push_back({.band = "totals",
                       .name = "totalsCaption",
                       .text = "Report Totals:",
                       .x = 3100,
                       .y = 80,
                       .width = 2000,
                       .align = Right});
    return l;
}

Detail vendorLine(ListingRecord& r)
{
    const data::Description& d = r.w.DEC;
    consolidatedLine(r, d.VENDOR.qstr() + QLatin1Char('|') + d.StockNo.qstr(), {});
    return Detail::Silent;
}

// The co-op's re-order form: the company's letterhead over each tagged
// vendor's items on pages of their own, one line per item with its last
// unit price; the running total adds up the unit prices of every line.
ListingLayout coOpLayout()
{
    ListingLayout l{.title = "CO-OP Order Form",
                    .jobName = "InventorySoldConsolidationListVendorCoOp",
                    .values = {"LINEPRICE"},
                    .heading = true,
                    .headingForm = LetterheadForm::CoOp,
                    .wideTitle = true,
                    .runDateRight = true};
    ListingColumn stock = plain("Stock #", "DEC:StockNo", "@s20", 1600);
    ListingColumn quantity = money("Quantity", "DEC:QUANTITY", 900, RunPicture::Currency, Quantity);
    ListingColumn description = plain("Description of Item", "DEC:DESCRIPTION", "@s500", 2650);
    ListingColumn price = money("Unit Price", "DEC:PRICE", 900, RunPicture::Currency, Due);
    ListingColumn amount = money("Total Price", "DEC:AMOUNT", 1000, RunPicture::Currency, Due);
    description.wrap = true;
    // The description stands clear of the quantity's right-aligned figures.
    quantity.x = 1650;
    description.x = 2750;
    price.x = 5500;
    amount.x = 6500;
    l.columns = {stock, quantity, description, price, amount};
    // Number, description and price move to the stock footer, where the values of the item's last
    // line show; quantity and amount stay in the silent detail to be summed.
    for (ListingColumn& c : l.columns)
        if (c.field != "DEC:QUANTITY" && c.field != "DEC:AMOUNT")
            c.band = "stockFooter";
    // Every line's unit price, summed apart from the price the item's line shows.
    ListingColumn linePrice = columnOf(l.columns, "DEC:PRICE");
    // The copy brings the stock footer band with it, which must be cleared to get it back into the
    // detail; without a caption it adds no second heading over the price. With two lines at 10.00
    // and 12.00 the item shows 12.00, and 22.00 goes into the running total.
    linePrice.caption.clear();
    linePrice.field = "LINEPRICE";
    linePrice.band.clear();
    l.columns.push_back(linePrice);
    // A new page for a new vendor lets the page header below carry that vendor's name.
    l.groups = {{.name = "vendor", .breakOn = "VEN:Vendor", .newPage = true},
                {"stock", "DEC:StockNo", sumsUnder(l.columns, {"DEC:QUANTITY", "DEC:AMOUNT"}, "Stock", false, 0)}};
    l.texts.push_back({.band = "header", .name = "VendorNameCaption", .text = "Vendor Name:", .y = 250});
    l.header = {{.field = "VEN:Vendor", .picture = "@s40", .x = 1150, .width = 3500, .y = 250}};
    l.totals = sumsUnder(l.columns, {"LINEPRICE", "DEC:AMOUNT"}, "Total");
    // The price sum is made from LINEPRICE and named after it; the loop renames it to PRICETotal,
    // while the field it adds up stays the same.
    for (ListingTotal& t : l.totals) {
        t.runPicture = RunPicture::Currency1;
        if (t.name == "LINEPRICETotal")
            t.name = "PRICETotal";
    }
    l.texts.push_back({.band = "totals", .name = "totalsRule", .y = 20, .width = Portrait});
    l.texts.push_back({.band = "totals",
                       .name = "totalsCaption",
                       .text = "Running Total:",
                       .x = 2900,
                       .y = 80,
                       .width = 2500,
                       .align = Right});
    return l;
}

Detail coOpLine(ListingRecord& r)
{
    // A value of its own is needed because the DEC:PRICE column stands in the stock footer, where
    // it shows only the item's last price.
    r.values["LINEPRICE"] = r.w.DEC.PRICE;
    return Detail::Silent;
}

// The tagged vendors' lines, by the vendor's name kept with each line.
ListingParams taggedVendors(const char* procedure, const char* progress)
{
    // Joined on the tag's position itself, which holds the vendor's name. Within a vendor the
    // lines have to come by stock number, as both vendor layouts group them.
    ListingJoin lines{.table = &data::Description::table(),
                      .key = &data::Description::VendorStockNo_Key.get(),
                      .on = "TP_:Pos",
                      .filter = SoldInRange,
                      .lookups = {invoiceOfLine(true)}};
    ListingParams p = tagged(procedure, progress, data::VendorTags,
                             {&data::Vendor::table(), &data::Vendor::Vendor_Key.get(), {{"VEN:Vendor", "TP_:Pos"}}},
                             std::move(lines), {"Vendor"});
    p.spendsLaunch = true;
    return p;
}

// --- by category, and by month over all invoices --------------------------------

ListingLayout categoryLayout()
{
    ListingLayout l =
        consolidation("Inventory Sold Consolidation List - Category", "InventorySoldConsolidationListCategory");
    l.columns = consolidationColumns(0, "stockFooter");
    l.columns.push_back({.field = "DEC:CATAGORY", .picture = "@s20", .x = 900, .width = 2000, .group = "category"});
    l.columns.push_back({.field = "DEC:SUBCATAGORY", .picture = "@s20", .x = 1400, .width = 2000, .group = "sub"});
    l.texts.push_back({.band = "categoryHeader", .name = "categoryCaption", .text = "Category:"});
    l.texts.push_back({.band = "subHeader", .name = "subCaption", .text = "SubCategory:", .x = 300});
    l.texts.push_back({.band = "categoryFooter", .name = "categoryRule", .y = 20, .width = Landscape});
    // Three levels, of which only the stock number has sums; category and subcategory just head
    // their blocks. The key in categoryParams has to deliver the lines in this sequence.
    l.groups = {{"category", "DEC:CATAGORY"},
                {"sub", "DEC:SUBCATAGORY"},
                {"stock", "DEC:StockNo", sumsUnder(l.columns, Figures, "Stock", false, 0)}};
    reportTotals(l, StockTotalsNote);
    return l;
}

Detail categoryLine(ListingRecord& r)
{
    const data::Description& d = r.w.DEC;
    // All three levels belong to the group, so an item found under two subcategories is marked for
    // each separately.
    consolidatedLine(
        r, d.CATAGORY.qstr() + QLatin1Char('|') + d.SUBCATAGORY.qstr() + QLatin1Char('|') + d.StockNo.qstr(), {});
    return Detail::Silent;
}

ListingLayout annualLayout()
{
    ListingLayout l = consolidation("Annual Inventory Consolidation Report", "InventorySoldConsolidationListAnnual");
    l.values << "MONTHANDYEAR"
             << "YEARMONTH";
    // Takes back the range that consolidation puts into the header, since here the title carries
    // it as years.
    l.rangeInHeader = false;
    l.titleRange = TitleRange::Years;
    l.wideTitle = true;
    l.columns = consolidationColumns(1600, "stockFooter");
    l.columns.insert(
        l.columns.begin(),
        {.caption = "Month", .field = "MONTHANDYEAR", .picture = "@s20", .x = 0, .width = 1500, .group = "month"});
    const ListingColumn& first = columnOf(l.columns, "DEC:QUANTITY");
    l.groups = {{"month", "YEARMONTH", sumsUnder(l.columns, Figures, "Month", false, 80)},
                {"stock", "DEC:StockNo", sumsUnder(l.columns, Figures, "Stock", false, 0)}};
    l.texts.push_back(
        {.band = "monthFooter", .name = "monthShortRule", .x = first.x, .y = 20, .width = Landscape - first.x});
    l.texts.push_back({.band = "monthFooter",
                       .name = "monthFooterCaption",
                       .text = "Monthly Total:",
                       .x = 3300,
                       .y = 80,
                       .width = 1700,
                       .align = Right});
    l.texts.push_back({.band = "monthFooter", .name = "monthRule", .y = 320, .width = Landscape});
    reportTotals(l, "*Total includes any discounts on this item.");
    return l;
}

// The month of a year as a line's group: its name and year, and the number
// the group breaks on.
void yearMonth(ListingRecord& r, int year, int month)
{
    // Words to print and a number to break on: March 2023 is 2023 * 12 + 3 = 24279 and March 2024
    // is 24291, so the same month of two years makes two groups.
    r.values["MONTHANDYEAR"] = picture::monthName(month) + QLatin1Char(' ') + QString::number(year);
    r.values["YEARMONTH"] = year * 12 + month;
}

Detail annualLine(ListingRecord& r)
{
    // Year and month are the ones stored on the invoice, not worked out from the line's date. The
    // sum year * 12 + month stands in yearMonth, in the discount group here and as text in
    // annualParams, and has to be the same in all three.
    const data::Invoice& inv = r.w.INV;
    yearMonth(r, inv.Year, inv.Month);
    consolidatedLine(r, QString::number(inv.Year * 12 + inv.Month) + QLatin1Char('|') + r.w.DEC.StockNo.qstr(), {});
    return Detail::Silent;
}

ListingParams allInvoices(const char* procedure, const char* progress, const files::KeyDesc* order)
{
    // order may be null, but then the caller must set orderText. defaultFilter has to come from
    // the caller in either case, or quotes and void invoices would be counted. A report that
    // cannot do without the invoice sets inner itself, as annualParams does.
    return {.procedure = procedure,
            .progressTitle = progress,
            .files = {"Description", "Invoice", "SetRep", "SetUp"},
            .primary = &data::Description::table(),
            .order = order,
            .primaryName = "Description",
            .queryFilter = false,
            .dateRange = true,
            .lookups = {invoiceOfLine()}};
}

ListingParams categoryParams()
{
    ListingParams p = allInvoices("Prn:InventoryConsolidationCategory", "Printing Inventory Category Consolidation",
                                  &data::Description::Category_Key.get());
    // By the invoice's date, whatever the line's own.
    p.defaultFilter = "(Inv:Date>=Glo:StartDate and Inv:Date<=Glo:EndDate) and ~Inv:Quotes and ~Inv:VoidInvoice";
    return p;
}

// The months of the range across the years, each month's items in stock order.
ListingParams annualParams()
{
    ListingParams p =
        allInvoices("Prn:InventoryConsolidationAnnually", "Printing Inventory Annual Consolidation", nullptr);
    // The front lookup is the invoice, the only one allInvoices sets. It has to be found, since
    // both the order and the month below are taken from it.
    p.lookups.front().inner = true;
    p.defaultFilter = "~Inv:Quotes and ~Inv:VoidInvoice";
    p.orderText = "+INV:Year,+INV:Month,+DEC:StockNo";
    p.monthOf = "INV:Year*12+INV:Month";
    return p;
}

// Built on the first call and kept, so the reference stays valid. The parts of an entry depend on
// one another: the key or order text must bring the lines in the sequence of the layout's groups,
// and the line function must fill the layout's values and group discounts to match. Adding a group
// to a layout therefore means checking the other two.
const std::vector<ListingDefinition>& consolidations()
{
    using data::Description;
    static const std::vector<ListingDefinition> family = {
        // The tags' lines by date, their stock numbers in tag order within a date.
        {taggedStock("Prn:InventoryConsolidationIndividualDate", "Printing Inventory Date Consolidation",
                     Description::StockNoDate_Key.get(), 1),
         stockByDateLayout, nullptr, stockDateLine},
        {taggedStock("Prn:InventoryConsolidationStockNo", "Printing Inventory Stock # Consolidation",
                     Description::StockNo_Key.get()),
         stockNoLayout, nullptr, stockLine},
        {taggedStock("Prn:InventoryConsolidationStockNoWCustomer", "Printing Inventory Stock # Consolidation",
                     Description::StockNoCustomerNo_Key.get(), 0, true),
         stockCustomersLayout, nullptr, stockCustomerLine},
        {taggedCustomers("Prn:InventoryConsolidationCustomer", "Printing Inventory Customer Consolidation",
                         Description::CustomerNoStockNo_Key.get()),
         customerLayout, nullptr, customerLine},
        {taggedCustomers("Prn:InventoryConsolidationCustomerByDate", "Printing Inventory Customer Date Consolidation",
                         Description::CustomerNo_Key.get(), "+DEC:Date,+DEC:StockNo"),
         customerByDateLayout, nullptr, customerDateLine},
        {taggedVendors("Prn:InventoryConsolidationVendor", "Printing Inventory Vendor Consolidation"), vendorLayout,
         nullptr, vendorLine},
        {taggedVendors("Prn:InventoryConsolidationVendorCoOp", "Printing Inventory VEndor Consolidation"),
         coOpLayout, nullptr, coOpLine},
        {categoryParams(), categoryLayout, nullptr, categoryLine},
        {annualParams(), annualLayout, nullptr, annualLine},
    };
    return family;
}

// --- histories of one customer or one stock item ------------------------------

ListingLayout customerHistoryLayout()
{
    // One customer fills the report, so number and name stand in the page header and there are no
    // groups. A line can be followed by child rows with the contents of a special item, framed by
    // the two starred texts.
    ListingLayout l{.title = "Customer Inventory Consolidation List",
                    .jobName = "CustomerInventoryHistory",
                    .landscape = true,
                    .values = {"CUSTOMERNAME", "DISCOUNTTOTALSTRING"},
                    .rangeInHeader = true};
    l.columns = {
        plain("Stock #", "DEC:StockNo", "@s20", 1800),
        plain("Description of Item", "DEC:DESCRIPTION", "@s500", 3800),
        plain("Invoice #", "DEC:InvoiceNo", "@n08", 900),
        plain("Date", "DEC:Date", "@d2", 900),
        money("Quantity", "DEC:QUANTITY", 1000, RunPicture::Currency5, Due),
        money("Total Price", "DEC:AMOUNT", 1200, RunPicture::Currency5, Due),
    };
    l.columns = placed(std::move(l.columns), 0);
    l.columns[1].wrap = true;
    // The note is a second line of the detail, added after placed so that it keeps x = 0 and is
    // not lined up beside the other columns.
    l.columns.push_back({.field = "DISCOUNTTOTALSTRING", .picture = "@s40", .x = 0, .width = 3200, .y = 200});
    const double described = columnOf(l.columns, "DEC:DESCRIPTION").x;
    // The child rows borrow the places of the main columns, their text under the description and
    // their amount under the quantity, so moving those moves these too.
    l.child = {{.field = "SPE:STOCKNO1", .picture = "@s20", .x = 0, .width = 1800},
               {.field = "SPE:DESCRIPTION", .picture = "@s500", .x = described, .width = 3800, .wrap = true},
               {.field = "SPE:AMOUNT",
                .picture = "@n-12.2",
                .x = columnOf(l.columns, "DEC:QUANTITY").x,
                .width = 1000,
                .align = Right,
                .runPicture = RunPicture::Currency5}};
    l.texts.push_back({.band = "childStart",
                       .name = "SpecialStart",
                       .text = "********** Start Special Item Contents **********",
                       .x = described});
    l.texts.push_back({.band = "childEnd",
                       .name = "SpecialEnd",
                       .text = "********** End Special Item Contents **********",
                       .x = described});
    l.totals = sumsUnder(l.columns, {"DEC:QUANTITY", "DEC:AMOUNT"}, "Total");
    l.texts.push_back({.band = "totals", .name = "totalsRule", .y = 20, .width = Landscape});
    l.texts.push_back({.band = "totals",
                       .name = "totalsCaption",
                       .text = "Report Totals:",
                       .x = 5000,
                       .y = 80,
                       .width = 2600,
                       .align = Right});
    l.texts.push_back({.band = "header", .name = "CustomerNoCaption", .text = "Customer #:", .x = 5000, .y = 260});
    l.texts.push_back({.band = "header", .name = "CustomerNameCaption", .text = "Customer Name:", .x = 6900, .y = 260});
    l.header = {{.field = "DEC:CustomerNo", .picture = "@s10", .x = 5850, .width = 950, .y = 260},
                {.field = "CUSTOMERNAME", .picture = "@s40", .x = 8000, .width = 2000, .y = 260}};
    return l;
}

// Printed net of its discount, with its serial number under its
// description; the stored line stays as it is.
Detail customerHistoryLine(ListingRecord& r)
{
    data::Description& d = r.w.DEC;
    const data::Customer& cus = r.w.CUS;
    // Prefers the Customer_ field and falls back on the company; customerName, used by the
    // consolidations, goes by the last name instead.
    r.values["CUSTOMERNAME"] =
        trimmed(cus.Customer_.qstr()).isEmpty() ? trimmed(cus.Company.qstr()) : trimmed(cus.Customer_.qstr());
    // Overwrites the amount in the working record before it is printed and summed, so the totals
    // are net too: 100.00 with a discount of 15.00 becomes 85.00. Running this twice on one line
    // would take the discount off twice. DISCOUNTAMOUNT itself is left alone, as the note below
    // tests it.
    d.AMOUNT = d.AMOUNT - d.DISCOUNTAMOUNT;
    // The line break makes the serial number a second line of the description, whose column wraps.
    // A blank serial number adds nothing.
    if (!d.SERIALNO.qstr().trimmed().isEmpty())
        d.DESCRIPTION = (trimmed(d.DESCRIPTION.qstr()) + QStringLiteral("\r\nSerial #: ") + trimmed(d.SERIALNO.qstr()))
                            .toStdString();
    r.values["DISCOUNTTOTALSTRING"] = d.DISCOUNTAMOUNT != 0 ? QString::fromLatin1(CustomerDiscountNote) : QString();
    return Detail::Counted;
}

ListingLayout soldHistory(const char* title, const char* job, bool byDate)
{
    ListingLayout l{.title = title, .jobName = job, .rangeInHeader = true};
    std::vector<ListingColumn> columns = {
        plain("Date", "DEC:Date", "@d2", 850),
        plain("Inv #", "DEC:InvoiceNo", "@n08", 800),
        plain("Serial #", "DEC:SERIALNO", "@s30", 1300),
        money("Price", "DEC:PRICE", 850, RunPicture::Currency5, Due),
        money("Quantity", "DEC:QUANTITY", 800, RunPicture::Currency2, Quantity),
        money("Total Price", "DEC:AMOUNT", 950, RunPicture::Currency5, Due),
    };
    const ListingColumn customer = plain("Customer", "CUS:Customer", "@s40", 1800);
    // The customer is the last column by date and the first otherwise. It has to be inserted
    // before placed runs below, which lines the columns up in their final sequence.
    columns.insert(byDate ? columns.end() : columns.begin(), customer);
    const char* const header = "stockHeader";
    l.texts.push_back({.band = header, .name = "StockNoCaption", .text = "Stock #:"});
    l.texts.push_back({.band = header, .name = "DescriptionCaption", .text = "Description:", .x = 2800});
    l.columns = headingsIn(l.texts, header, placed(std::move(columns), 0), 260, Portrait);
    l.columns.push_back({.field = "DEC:StockNo", .picture = "@s20", .x = 750, .width = 1950, .group = "stock"});
    l.columns.push_back(
        {.field = "DEC:DESCRIPTION", .picture = "@s500", .x = 3700, .width = 3800, .group = "stock", .wrap = true});
    l.groups = {{"stock", "DEC:StockNo"}};
    l.texts.push_back({.band = "stockFooter", .name = "stockRule", .y = 20, .width = Portrait});
    return l;
}

ListingLayout soldByCustomerLayout()
{
    return soldHistory("Inventory Sold History by Customer", "InventorySoldHistoryByCustomer", false);
}

ListingLayout soldByDateLayout()
{
    return soldHistory("Inventory Sold History by Date", "InventorySoldHistoryByDate", true);
}

// handed names the global that limits the report and picks the branch: "GLO:CustomerNo" reads the
// customer number, any other name the stock number. The key has to begin with that same field,
// since the range holds one value. SoldInRange tests the invoice, so its lookup is there for both
// kinds.
ListingParams history(const char* procedure, const char* progress, const files::KeyDesc& key, const char* handed)
{
    const bool customer = QLatin1String(handed) == QLatin1String("GLO:CustomerNo");
    std::vector<std::string> files = {"Customer", "Description", "Invoice", "SetRep", "SetUp"};
    if (customer)
        files.push_back("Special");
    ListingParams p{.procedure = procedure,
                    .progressTitle = progress,
                    .files = std::move(files),
                    .primary = &data::Description::table(),
                    .order = &key,
                    .primaryName = "Description",
                    .queryFilter = false,
                    .defaultFilter = SoldInRange,
                    .dateRange = true,
                    .bound = {{handed,
                               [customer] {
                                   const data::Globals& g = data::GLO();
                                   return files::Value(customer ? g.CustomerNo.str() : g.StockNo.str());
                               }}},
                    .lookups = {customerOfLine(), invoiceOfLine()},
                    .range = {handed},
                    .spendsLaunch = !customer};
    // Only the customer's history prints special items: a line with DEC:SPECIALITEM set brings the
    // Special records of its stock number as child rows. The file list above names Special under
    // the same condition, and customerHistoryLayout has the bands for them.
    if (customer)
        p.child = ListingChild{.table = &data::Special::table(),
                               .key = &data::Special::StockNo_Key.get(),
                               .on = {"DEC:StockNo"},
                               .onlyWhen = "DEC:SPECIALITEM"};
    return p;
}

// The two item histories print stored fields only and so have no line function;
// customerHistoryLayout needs customerHistoryLine for the name, the net amount and the note.
const std::vector<ListingDefinition>& histories()
{
    using data::Description;
    static const std::vector<ListingDefinition> family = {
        {history("Prn:CustomerInventoryHistory", "Printing Customers Inventory History",
                 Description::CustomerNoStockNo_Key.get(), "GLO:CustomerNo"),
         customerHistoryLayout, nullptr, customerHistoryLine},
        {history("Prn:InventorySoldHistorybyCustomer", "Printing Inventory Sold by Customer",
                 Description::StockNoCustomerNo_Key.get(), "GLO:StockNo"),
         soldByCustomerLayout},
        {history("Prn:InventorySoldHistorybyDate", "Printing Inventory Sold by Date",
                 Description::StockNoDate_Key.get(), "GLO:StockNo"),
         soldByDateLayout},
    };
    return family;
}

} // namespace

void registerSalesHistories(runtime::Runtime& rt)
{
    registerListings(rt, consolidations());
    registerListings(rt, histories());
}

} // namespace reports
