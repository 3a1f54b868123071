/*
 * Builds listings from plain tables of columns, groups and totals, and checks the pages that come
 * out. A layout goes through buildListing into a Report, its controls are bound by field name to
 * the record buffers of a data::Context, and the tax columns are set before the first line prints.
 * Each row is then copied into the invoice buffer and printed as a detail, so the Context is the
 * one state that the rows and the report share. The later tests call the field look-up, the title
 * and the band placement directly, without printing a page.
 */
#include "data/Context.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/report/Report.h"
#include "reports/framework/ColumnListing.h"
#include "reports/framework/FieldBinding.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/ReportTrace.h"

using namespace report_tests;
using namespace reports;

namespace {

constexpr Qt::Alignment Right = Qt::AlignRight;

// Ten columns on a landscape page: invoices by customer and day, the tax
// system's columns, sums per customer, per day and per page, and totals.
ListingLayout invoicesByCustomer()
{
    const QString money = QStringLiteral("@n10.2");
    // Without a reset the sum starts again with the group it stands in; PageDue passes Reset::Page
    // and so runs on over the groups of a page.
    auto sumOf = [&](const char* name, const char* field, double x, std::optional<reportkit::Reset> reset = {}) {
        return ListingTotal{.name = name, .sumOf = field, .picture = money, .x = x, .width = 800, .align = Right,
                            .reset = reset};
    };
    // The customer and day columns can both stand at x 0, over the detail's first column, because
    // the group named in their seventh value moves them to that group's header. The number after
    // it, 1 to 4, ties a column to the tax system's columns. A total without sumOf, such as
    // CustomerCount, counts lines. Groups run from the outer to the inner.
    return {.title = QStringLiteral("Invoices by Customer"),
            .landscape = true,
            .columns = {{"Customer", "INV:CustomerNo", "@s10", 0, 900, {}, "customer"},
                        {"", "INV:Date", "@d2", 0, 900, {}, "day"},
                        {"Invoice #", "INV:InvoiceNo", "@n08", 1000, 800},
                        {"PO #", "INV:POnumber", "@s20", 1900, 1200},
                        {"Company", "INV:Company", "@s30", 3200, 2200},
                        {"Total Due", "INV:TotalDue", money, 5500, 900, Right},
                        {"Tax", "INV:Tax", money, 6500, 800, Right, {}, 1},
                        {"GST", "INV:GST", money, 7400, 800, Right, {}, 2},
                        {"City", "INV:CITYTAX", money, 8300, 800, Right, {}, 3},
                        {"Ship Tax", "INV:SHIPPINGTAX", money, 9200, 800, Right, {}, 4}},
            .groups = {{"customer",
                        "INV:CustomerNo",
                        {{.name = "CustomerCount", .caption = "Invoices:", .captionX = 1000, .picture = "@n3",
                          .x = 1900},
                         sumOf("CustomerDue", "INV:TotalDue", 5600),
                         sumOf("PageDue", "INV:TotalDue", 3200, reportkit::Reset::Page)}},
                       {"day", "INV:Date", {sumOf("DayDue", "INV:TotalDue", 5600), sumOf("DayTax", "INV:Tax", 6500)}}},
            .totals = {{.name = "TotalCaption", .caption = "Report Total:", .captionX = 1000, .picture = "@n3",
                        .x = 2500},
                       sumOf("TotalDue", "INV:TotalDue", 5600), sumOf("TotalTax", "INV:Tax", 6500),
                       sumOf("TotalGst", "INV:GST", 7400)}};
}

// The date is a day number, which the @d2 picture turns into a calendar date.
struct Row {
    const char* customer;
    int date;
    int invoiceNo;
    double due, tax, gst;
};

// Prints the rows through the built layout, fields bound by name on ctx.
reportkit::PageList print(data::Context& ctx, const std::vector<Row>& rows, const data::SetUp& set)
{
    // Kept in a variable because it is needed twice: to build the report, and again to tell
    // applyTaxColumns which controls are tax columns.
    const ListingLayout listing = invoicesByCustomer();
    reportkit::Report r(buildListing(listing));
    // Binding once is enough: the controls read the buffers of ctx as each line prints, so the
    // loop only has to refill ctx.INV.
    r.bindFields(dictionaryBinder(ctx));
    applyTaxColumns(r, listing, taxColumns(set));
    for (const Row& row : rows) {
        // Clears the buffer first, so that no field keeps a value from the row before.
        data::Invoice::table().clear(ctx.INV);
        ctx.INV.CustomerNo = row.customer;
        ctx.INV.Date = row.date;
        ctx.INV.InvoiceNo = row.invoiceNo;
        ctx.INV.POnumber = QStringLiteral("PO-%1").arg(row.invoiceNo).toStdString();
        ctx.INV.Company = QStringLiteral("%1 Trading").arg(row.customer).toStdString();
        ctx.INV.TotalDue = row.due;
        ctx.INV.Tax = row.tax;
        ctx.INV.GST = row.gst;
        ctx.INV.CITYTAX = 0.25;
        ctx.INV.SHIPPINGTAX = 0.5;
        // Only the detail is asked for. The group headers and footers come from the report itself,
        // when the value of a group's break field changes.
        r.print(u"detail");
    }
    // Closes the groups still open and prints the report totals. Without it the last customer's
    // sums would be missing from the pages taken next.
    r.finish();
    return r.takePages();
}

data::SetUp unitedStates()
{
    data::SetUp set;
    set.DisplayTaxType = "United States (TAX)";
    return set;
}

} // namespace

// Two group levels with their headers and footers; sums start again after
// their group, the page sum after every page; report totals at the end.
TEST(ListingBuilder, groupsSumsAndTheirResets)
{
    testing_support::TestWorld tw;
    data::Context ctx(tw.world());
    // ACME ends and BOLT begins on the same day, 81001, so the third day group starts only because
    // the customer changes. Were the day not closed along with its outer group, DayDue would run
    // on to 105.55.
    std::vector<Row> rows = {{"ACME", 81000, 1, 10, 0.7, 0.1},
                             {"ACME", 81000, 2, 20, 1.4, 0.2},
                             {"ACME", 81001, 3, 5.55, 0.35, 0},
                             {"BOLT", 81001, 4, 100, 7, 1}};
    const reportkit::PageList one = print(ctx, rows, unitedStates());
    ASSERT_EQ(one.size(), 1);
    testing_support::expectGolden(QStringLiteral("listing_builder_groups"), one);
    testing_support::expectCleanLayout(one, QStringLiteral("builder"));
    // textOf joins what a control printed on the page, one line for each time: 10 + 20 for ACME's
    // first day, then 5.55, then BOLT's 100.
    EXPECT_EQ(textOf(one[0], "DayDue"), "30.00\n5.55\n100.00");
    EXPECT_EQ(textOf(one[0], "DayTax"), "2.10\n0.35\n7.00");
    EXPECT_EQ(textOf(one[0], "CustomerDue"), "35.55\n100.00");
    EXPECT_EQ(textOf(one[0], "CustomerCount"), "3\n1");
    // PageDue stands in the customer's footer but does not restart there: 35.55 after ACME, then
    // 35.55 + 100 after BOLT.
    EXPECT_EQ(textOf(one[0], "PageDue"), "35.55\n135.55") << "the page's sum runs on over its groups";
    EXPECT_EQ(textOf(one[0], "TotalDue"), "135.55");
    // Four rows give three dates, since the date prints in the day's header and not on the detail
    // line.
    EXPECT_EQ(textOf(one[0], "INV:Date"), picture::format(u"@d2", 81000).trimmed() + "\n" +
                                              picture::format(u"@d2", 81001).trimmed() + "\n" +
                                              picture::format(u"@d2", 81001).trimmed());

    // Over two pages the page sum starts again on the second.
    rows.clear();
    // Each invoice is worth 1, so a sum equals the number of lines it took. All share one day,
    // which leaves the customer as the only cause of a group break.
    for (int i = 1; i <= 40; ++i)
        rows.push_back({i <= 20 ? "ACME" : "BOLT", 81000, i, 1, 0, 0});
    const reportkit::PageList two = print(ctx, rows, unitedStates());
    ASSERT_EQ(two.size(), 2);
    testing_support::expectCleanLayout(two, QStringLiteral("builder"));
    // The first page holds 25 lines, ACME's 20 and 5 of BOLT's. BOLT's footer falls on the second
    // page, so only ACME's sums show here, and the page sum printed with them stands at 20, before
    // BOLT's 5.
    EXPECT_EQ(textOf(two[0], "CustomerDue"), "20.00");
    EXPECT_EQ(textOf(two[0], "PageDue"), "20.00");
    // BOLT's sum carries over the page break, 5 + 15, while the page sum beside it has only the
    // 15.
    EXPECT_EQ(textOf(two[1], "CustomerDue"), "20.00");
    EXPECT_EQ(textOf(two[1], "PageDue"), "15.00") << "the 15 lines of the second page";
    EXPECT_EQ(textOf(two[1], "TotalDue"), "40.00");
}

// Each tax system shows its own tax columns under its own captions, with
// their detail values and totals; the others print nothing.
TEST(ListingBuilder, taxColumnsOfEachTaxSystem)
{
    struct Case {
        const char* system;
        int graduated;
        int taxShipping;
        QStringList captions;  // of the tax columns, in order
    };
    // The United States rows differ by the graduated flag: set, there is one Tax column; clear,
    // the state, county and city each have theirs. Ship Tax comes only in the two rows with the
    // shipping flag. An unknown system shows no tax column at all.
    const Case cases[] = {
        {"Canadian (GST/PST)", 0, 0, {"PST", "GST"}},
        {"Canadian (HST)", 0, 1, {"HST", "Ship Tax"}},
        {"European (VAT)", 0, 0, {"VAT"}},
        {"International (GST)", 0, 0, {"GST"}},
        {"Australia (GST)", 0, 0, {"GST"}},
        {"United States (TAX)", 1, 0, {"Tax"}},
        {"United States (TAX)", 0, 1, {"State Tax", "County", "City Tax", "Ship Tax"}},
        {"Martian (MTX)", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " graduated " + std::to_string(c.graduated));
        testing_support::TestWorld tw;
        data::Context ctx(tw.world());
        data::SetUp set;
        set.DisplayTaxType = c.system;
        set.GraduatedTax = files::UInt8(c.graduated);
        set.TAXSHIPPING = files::UInt8(c.taxShipping);
        const reportkit::PageList pages = print(ctx, {{"ACME", 81000, 1, 10, 0.7, 0.1}}, set);
        ASSERT_EQ(pages.size(), 1);
        testing_support::expectCleanLayout(pages, QString::fromLatin1(c.system));
        QStringList shown;
        // Goes through the fields in the order of their columns, so the comparison of captions
        // below checks the order too. A caption and its value must be both there or both absent.
        for (const char* f : {"INV:Tax", "INV:GST", "INV:CITYTAX", "INV:SHIPPINGTAX"})
            if (printedControl(pages[0], captionControl(QString::fromLatin1(f)))) {
                shown << textOf(pages[0], captionControl(QString::fromLatin1(f)));
                EXPECT_TRUE(printedControl(pages[0], QString::fromLatin1(f))) << f;
            } else {
                EXPECT_FALSE(printedControl(pages[0], QString::fromLatin1(f))) << f;
            }
        EXPECT_EQ(shown, c.captions);
        // A total goes with the column it sums, and every system here that has tax columns uses
        // the first one.
        EXPECT_EQ(printedControl(pages[0], "TotalTax"), !c.captions.isEmpty());
        // Two captions do not prove that the GST column shows: the HST row has HST and Ship Tax,
        // the first and fourth columns. The size is tested first because a list of one caption,
        // such as VAT, has no element 1.
        EXPECT_EQ(printedControl(pages[0], "TotalGst"), c.captions.size() >= 2 && c.captions[1] != "Ship Tax");
    }
}

// A field name the dictionary does not have is the layout's fault, found
// when the fields are bound; a prefix that names no table is left alone.
TEST(ListingBuilder, fieldsBoundByTheirNames)
{
    testing_support::TestWorld tw;
    data::Context ctx(tw.world());
    ctx.SHI.SHIPPINGMETHOD = "Courier  ";
    // The name is matched without regard to case, and the blanks at the end of the stored text do
    // not come back.
    EXPECT_EQ(recordField(ctx, "shi:ShippingMethod")().toString(), "Courier");
    ctx.INV.TotalDue = 12.5;
    EXPECT_EQ(recordField(ctx, "INV:TotalDue")().toDouble(), 12.5);
    // The result tests false for a prefix without a table, and below for a name without a prefix,
    // so a caller has to test it before calling it.
    EXPECT_FALSE(recordField(ctx, "GLO:Memos"));
    EXPECT_FALSE(recordField(ctx, "ReportRunDate"));
    EXPECT_THROW(recordField(ctx, "SHI:ShippingMethodd"), std::out_of_range);
}

// A title with the years or the dates of its range: the end only when it is later.
TEST(ListingBuilder, aTitleWithItsRange)
{
    // The caller decides how a date is written. Trimming removes the picture's padding, which
    // would otherwise stand in the middle of the title.
    auto date = [](std::int32_t d) { return picture::format(u"@d2", double(d)).trimmed(); };
    struct Case {
        TitleRange range;
        std::int32_t from, to;
        const char* title;
    };
    // Years compares the years and not the dates: January to December 2004 gives 2004 alone. With
    // Dates, an end equal to the start or before it is left out, as 5/9 after 5/10 shows.
    const Case cases[] = {
        {TitleRange::Years, picture::date(2004, 1, 1), picture::date(2004, 12, 31), "Sales - 2004"},
        {TitleRange::Years, picture::date(2004, 3, 1), picture::date(2005, 2, 1), "Sales - 2004 thru 2005"},
        {TitleRange::Dates, picture::date(2004, 5, 10), picture::date(2004, 5, 10), "Sales - 5/10/2004"},
        {TitleRange::Dates, picture::date(2004, 5, 10), picture::date(2004, 5, 9), "Sales - 5/10/2004"},
        {TitleRange::Dates, picture::date(2004, 5, 10), picture::date(2004, 6, 1),
         "Sales - 5/10/2004 thru 6/01/2004"},
        {TitleRange::None, picture::date(2004, 5, 10), picture::date(2004, 6, 1), "Sales"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rangedTitle("Sales", c.range, c.from, c.to, date), c.title);
}

// Columns of other bands: a page-header value and a group's footer, which
// shows its group's last line; a tax column with its own caption is only
// shown or hidden.
TEST(ListingBuilder, columnsInOtherBandsAndOwnCaptions)
{
    // A group's footer band is named after the group, here day and Footer. The GST column comes
    // before the Tax column although its tax number is higher, so captions must follow the number
    // and not the position.
    ListingLayout l{.title = "Months",
                    .columns = {{.field = "LABEL", .picture = "@s15", .x = 0, .width = 7500, .y = 250,
                                 .band = "header"},
                                {.caption = "Day", .field = "INV:Date", .picture = "@d2", .x = 0, .width = 1000,
                                 .band = "dayFooter"},
                                {.caption = "GST", .field = "INV:GST", .picture = "@n10.2", .x = 2000, .width = 900,
                                 .align = Right, .tax = 2, .ownCaption = true},
                                {.caption = "Tax", .field = "INV:Tax", .picture = "@n10.2", .x = 3000, .width = 900,
                                 .align = Right, .tax = 1}},
                    .groups = {{.name = "day", .breakOn = "INV:Date"}}};
    const reportkit::Layout built = buildListing(l);
    // Gives the first band that holds the control, or an empty name when none does, which then
    // fails the comparison.
    auto bandOf = [&](const QString& control) {
        for (const reportkit::Band& b : built.bands)
            for (const reportkit::Control& c : b.controls)
                if (c.name == control)
                    return b.name;
        return QString();
    };
    EXPECT_EQ(bandOf("LABEL"), "header");
    EXPECT_EQ(bandOf("INV:Date"), "dayFooter");
    EXPECT_EQ(bandOf("INV:Tax"), "detail");

    reportkit::Report r(built);
    TaxColumns tax;
    // Tax number 1 takes the first caption and number 2 the second. The GST column is offered
    // Goods Tax but keeps its own caption.
    tax.captions = {"PST", "Goods Tax", ""};
    applyTaxColumns(r, l, tax);
    EXPECT_EQ(r.control(captionControl("INV:GST")).text, "GST");
    EXPECT_EQ(r.control(captionControl("INV:Tax")).text, "PST");
    // An empty caption hides its column, even one with a caption of its own. Applying to the same
    // report again replaces the earlier choice.
    tax.captions = {"HST", "", ""};
    applyTaxColumns(r, l, tax);
    EXPECT_TRUE(r.control(u"INV:GST").hidden);
    EXPECT_FALSE(r.control(u"INV:Tax").hidden);
}
