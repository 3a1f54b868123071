#include "data/tagging/Tagging.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "reports/framework/ColumnListing.h"
#include "shared/prompts/Prompts.h"
#include "tests/reports/ReportTestSupport.h"

#include <QApplication>

using namespace report_tests;
using namespace reports;
using files::Level;

namespace {

constexpr Qt::Alignment Right = Qt::AlignRight;

ListingParams invoiceParams(const char* procedure)
{
    return {.procedure = procedure,
            .progressTitle = "Printing Fixture",
            .files = {"Invoice", "Customer", "SetRep", "SetUp"},
            .primary = &data::Invoice::table(),
            .order = &data::Invoice::InvoiceNo_Key.get(),
            .primaryName = "Invoice",
            .queryFilter = false};
}

// --- the detail kinds, the record check and the preparation ---------------

ListingLayout kindsLayout()
{
    return {.title = "Invoice Kinds",
            .jobName = "InvoiceKinds",
            .columns = {{"Invoice #", "INVOICESTRINGNO", "@s10", 0, 1000},
                        {"Total", "INV:TotalDue", "@n10.2", 1100, 1000, Right}},
            .totals = {{.name = "Lines", .caption = "Lines:", .picture = "@n3", .x = 600},
                       {.name = "Total", .sumOf = "INV:TotalDue", .picture = "@n10.2", .x = 1100, .width = 1000,
                        .align = Right}},
            .values = {"INVOICESTRINGNO"}};
}

// Quotes are passed over; the reading ends at the first invoice from 7 on.
RecordCheck kindsCheck(const ListingRecord& r)
{
    if (r.w.INV.InvoiceNo >= 7)
        return RecordCheck::End;
    return r.w.INV.Quotes != 0 ? RecordCheck::Skip : RecordCheck::Accept;
}

// A void prints marked and counts nowhere; a paid invoice counts, unprinted.
Detail kindsPrepare(ListingRecord& r)
{
    const bool isVoid = r.w.INV.VoidInvoice != 0;
    r.values["INVOICESTRINGNO"] = (isVoid ? QStringLiteral("\u00b9") : QString()) +
                                  picture::format(u"@p########p", double(r.w.INV.InvoiceNo));
    if (isVoid)
        return Detail::Uncounted;
    return r.w.INV.AmountOwed <= 0 ? Detail::Silent : Detail::Counted;
}

// --- one-to-one joins ------------------------------------------------------

ListingLayout joinLayout()
{
    return {.title = "Invoices and Customers",
            .columns = {{"Invoice #", "INV:InvoiceNo", "@n6", 0, 700}, {"Company", "CUS:Company", "@s20", 800, 2400}}};
}

ListingParams joined(const char* procedure, bool inner)
{
    ListingParams p = invoiceParams(procedure);
    p.queryFilter = true;
    p.lookups = {{&data::Customer::table(), &data::Customer::CustomerNo_Key.get(),
                  {{"CUS:CustomerNo", "INV:CustomerNo"}}, inner}};
    return p;
}

// What a line's look-up left in the customer's buffer: the company, which
// the run reads, and the city, which it does not.
Detail seenPrepare(ListingRecord& r)
{
    r.values["SEEN"] = r.w.CUS.Company.qstr() + (r.w.CUS.City.empty() ? QString() : QStringLiteral(" in a city"));
    return Detail::Counted;
}

ListingLayout seenLayout()
{
    return {.title = "Invoices and Customers",
            .columns = {{"Invoice #", "INV:InvoiceNo", "@n6", 0, 700}, {"Company", "SEEN", "@s40", 800, 3000}},
            .values = {"SEEN"}};
}

// --- an order no key gives, a key range, a month range ---------------------

ListingLayout termsLayout()
{
    return {.title = "Invoices by Terms",
            .columns = {{"Terms", "INV:PAYMENTTERMS", "@s20", 0, 2000, {}, "terms"},
                        {"Invoice #", "INV:InvoiceNo", "@n6", 2100, 700}},
            .groups = {{"terms", "INV:PAYMENTTERMS",
                        {{.name = "TermsCount", .caption = "Invoices:", .captionX = 2100, .picture = "@n3",
                          .x = 3000}}}}};
}

ListingLayout numbersLayout()
{
    return {.title = "Invoice Numbers", .columns = {{"Invoice #", "INV:InvoiceNo", "@n6", 0, 700}}};
}

ListingParams termsParams()
{
    ListingParams p = invoiceParams("Prn:FixtureTerms");
    p.order = nullptr;
    p.orderText = "+INV:PAYMENTTERMS";
    return p;
}

ListingParams rangeParams()
{
    ListingParams p = invoiceParams("Prn:FixtureRange");
    p.order = &data::Invoice::Customer_Key.get();
    p.bound = {{"GLO:CustomerNo", [] { return files::Value(data::GLO().CustomerNo.str()); }}};
    p.range = {"GLO:CustomerNo"};
    return p;
}

ListingParams monthParams(const char* procedure, const char* role)
{
    ListingParams p = invoiceParams(procedure);
    p.queryFilter = true;
    p.dateRange = true;
    p.monthOf = "INV:Year*12+INV:Month";
    p.promptRole = role;
    return p;
}

// --- tags cleared ------------------------------------------------------------

constexpr int InvoiceTags = 3;

ListingParams taggedParams(const char* procedure, bool onCancelledPrompt)
{
    ListingParams p = monthParams(procedure, "");
    p.monthOf.clear();
    p.tags = ListingTags{.table = InvoiceTags, .onCancelledPrompt = onCancelledPrompt};
    return p;
}

// --- a child band ---------------------------------------------------------

ListingLayout childLayout()
{
    return {.title = "Invoices and Lines",
            .columns = {{"Invoice #", "INV:InvoiceNo", "@n6", 0, 700},
                        {"Total", "INV:TotalDue", "@n10.2", 5000, 1000, Right}},
            .totals = {{.name = "Invoices", .caption = "Invoices:", .picture = "@n3", .x = 800},
                       {.name = "Total", .sumOf = "INV:TotalDue", .picture = "@n10.2", .x = 5000, .width = 1000,
                        .align = Right}},
            .child = {{"", "DEC:ItemNo", "@n3", 800, 400},
                      {"", "DEC:DESCRIPTION", "@s30", 1300, 3000},
                      {"", "DEC:AMOUNT", "@n10.2", 5000, 1000, Right}}};
}

ListingParams childParams()
{
    ListingParams p = invoiceParams("Prn:FixtureChild");
    p.files.push_back("Description");
    p.child = ListingChild{&data::Description::table(), &data::Description::InvoiceNo_Key.get(), {"INV:InvoiceNo"}};
    return p;
}

// --- lines of a detail, wrapping, page footer, page per group, heading -----

// A comment under each invoice's number wraps and grows its line; the page
// footer carries the total so far.
ListingLayout commentLayout()
{
    return {.title = "Invoice Comments",
            .columns = {{"Invoice #", "INV:InvoiceNo", "@n6", 0, 700},
                        {"Total", "INV:TotalDue", "@n10.2", 6400, 1000, Right},
                        {"", "COMMENT", "", 800, 5400, {}, {}, 0, {}, false, 200, true}},
            .pageFooter = {{.name = "SoFar", .caption = "Total so far:", .sumOf = "INV:TotalDue",
                            .picture = "@n10.2", .x = 1000, .width = 1000, .align = Right}},
            .values = {"COMMENT"}};
}

// The fourth invoice's comment is far longer than what is left of the page.
Detail commentPrepare(ListingRecord& r)
{
    QString comment = QStringLiteral("Delivered to the back door.");
    if (r.w.INV.InvoiceNo == 4) {
        comment.clear();
        while (comment.size() < 5000)
            comment += QStringLiteral("word%1 ").arg(comment.size() % 97);
        comment.truncate(5000);
    }
    r.values["COMMENT"] = comment;
    return Detail::Counted;
}

// Each terms group on its pages, its caption in its band; a rule and a note
// in the totals; the company's letterhead over each page; a picture named by
// a field, whose file is not there.
ListingLayout pagesLayout()
{
    return {.title = "Invoices by Terms, a Page Each",
            .columns = {{"", "INV:PAYMENTTERMS", "@s20", 700, 2000, {}, "terms"},
                        {"Invoice #", "INV:InvoiceNo", "@n6", 0, 700},
                        {"Picture", "INV:Memos", "", 3000, 1000, {}, {}, 0, {}, false, 0, false, true, 600}},
            .groups = {{.name = "terms", .breakOn = "INV:PAYMENTTERMS", .newPage = true}},
            .totals = {{.name = "Invoices", .caption = "Invoices:", .picture = "@n3", .x = 1000, .y = 100}},
            .texts = {{.band = "termsHeader", .name = "TermsCaption", .text = "Terms:"},
                      {.band = "totals", .name = "TotalsRule", .x = 0, .y = 50, .width = 7500},
                      {.band = "totals", .name = "Note", .text = "\u00b9Void", .x = 0, .y = 350}},
            .heading = true};
}

ListingParams pagesParams()
{
    ListingParams p = invoiceParams("Prn:FixturePages");
    p.order = nullptr;
    p.orderText = "+INV:PAYMENTTERMS";
    return p;
}

// --- costs, tax captions, a conditional sum ----------------------------------

// A family's own captions: the standard ones but the United States', whose
// second column shows the county tax.
const TaxCaptionTable& familyCaptions()
{
    static const TaxCaptionTable table = [] {
        TaxCaptionTable t = standardTaxCaptions();
        for (TaxCaptionRow& row : t)
            if (row.system == rules::TaxSystem::UnitedStates && row.graduated == 1)
                row.captions[0] = "Sales Tax";
            else if (row.system == rules::TaxSystem::UnitedStates)
                row = {rules::TaxSystem::UnitedStates, 0, {"State", "County", "City"}, {"", "INV:COUNTYTAX", ""}};
        return t;
    }();
    return table;
}

ListingLayout costLayout()
{
    const QString money = QStringLiteral("@n10.2");
    return {.title = "Invoice Costs",
            .columns = {{"Invoice #", "INV:InvoiceNo", "@n6", 0, 700},
                        {"Cost", "INV:COST", money, 800, 900, Right, {}, 0, {}, true},
                        {"Tax", "INV:Tax", money, 1800, 900, Right, {}, 1},
                        {"GST", "INV:GST", money, 2800, 900, Right, {}, 2},
                        {"City", "INV:CITYTAX", money, 3800, 900, Right, {}, 3}},
            .totals = {{.name = "TotalCost", .caption = "Cost:", .sumOf = "INV:COST", .picture = money, .x = 800,
                        .width = 900, .align = Right, .cost = true},
                       {.name = "TotalTax", .sumOf = "INV:Tax", .picture = money, .x = 1800, .width = 900,
                        .align = Right},
                       {.name = "TotalGst", .caption = "GST subtotal:", .captionX = 4800, .sumOf = "INV:GST",
                        .picture = money, .x = 6200, .width = 900, .align = Right,
                        .onlyUnder = {rules::TaxSystem::CanadianGstPst}}},
            .taxCaptions = &familyCaptions()};
}

const std::vector<ListingDefinition>& fixtures()
{
    static const std::vector<ListingDefinition> family = {
        {invoiceParams("Prn:FixtureKinds"), kindsLayout, kindsCheck, kindsPrepare},
        {joined("Prn:FixtureOuterJoin", false), joinLayout},
        {joined("Prn:FixtureInnerJoin", true), joinLayout},
        {joined("Prn:FixtureJoinSeen", false), seenLayout, nullptr, seenPrepare, nullptr, QStringList{"CUS:Company"}},
        {termsParams(), termsLayout},
        {rangeParams(), numbersLayout},
        {monthParams("Prn:FixtureMonths", ""), numbersLayout},
        {monthParams("Prn:FixtureMonthPrompt", "MonthandYear"), numbersLayout},
        {taggedParams("Prn:FixtureTagsKept", false), numbersLayout},
        {taggedParams("Prn:FixtureTagsCleared", true), numbersLayout},
        {childParams(), childLayout},
        {invoiceParams("Prn:FixtureComment"), commentLayout, nullptr, commentPrepare},
        {pagesParams(), pagesLayout},
        {invoiceParams("Prn:FixtureCost"), costLayout},
    };
    return family;
}

struct Fixture : Program {
    Fixture()
    {
        registerListings(runtime::Runtime::get(), fixtures());
        setRep();
        data::GLO().PrintPreview = 1;
    }

    void invoice(int no, const std::function<void(data::Invoice&)>& change = {})
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        data::Invoice::table().clear(ctx.INV);
        ctx.INV.InvoiceNo = no;
        ctx.INV.CustomerNo = "ACME";
        ctx.INV.Date = 81000;
        ctx.INV.TotalDue = 10.0 * no;
        ctx.INV.AmountOwed = 10.0 * no;
        if (change)
            change(ctx.INV);
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign) << no;
    }
    void customer(const char* no, const char* company, const char* city = "")
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Customer.open(), Level::Benign);
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = no;
        ctx.CUS.Company = company;
        ctx.CUS.City = city;
        ASSERT_EQ(ctx.Access.Customer.insert(), Level::Benign) << no;
    }
    // The body of the previewed run: its bands without the page header and footer.
    Trace body(const char* procedure, std::string* job = nullptr) { return previewBody(procedure, pages, job); }
    reportkit::PageList pages;
};

} // namespace

// Six invoices: a quote the check skips, a void that prints marked but counts
// nowhere, a paid one that counts without printing; the reading ends at the
// seventh. Each line shows its own record's number, the void mark only on
// the void; the sum and the count take exactly the counted lines.
TEST(ListingRun, detailKindsFromTheRowsCheckAndPreparation)
{
    Fixture p;
    p.invoice(1);
    p.invoice(2, [](data::Invoice& i) { i.Quotes = 1; });
    p.invoice(3, [](data::Invoice& i) { i.VoidInvoice = 1; });
    p.invoice(4);
    p.invoice(5, [](data::Invoice& i) { i.AmountOwed = 0; });
    p.invoice(6);
    p.invoice(7);
    p.invoice(8);
    std::string job;
    EXPECT_EQ(p.body("Prn:FixtureKinds", &job),
              (Trace{"detail: 00000001 | 10.00", "detail: \u00b900000003 | 30.00", "detail: 00000004 | 40.00",
                     "detail: 00000006 | 60.00", "totals: Lines: | 4 | 160.00", ""}));
    EXPECT_EQ(job, "InvoiceKinds");
    testing_support::expectGolden("listing_kinds", p.pages);
    EXPECT_TRUE(p.person.shown.empty()) << p.person.captions().join(", ").toStdString();
}

// A one-to-one join, outer or inner, with its customer there or not, and a
// query on the joined table's fields; a blank job name is the procedure's.
TEST(ListingRun, joinedTablesByTheirPrefix)
{
    Fixture p;
    p.customer("ACME", "Acme Tools");
    p.customer("BOLT", "Bolt Ltd");
    p.invoice(1);
    p.invoice(2, [](data::Invoice& i) { i.CustomerNo = "BOLT"; });
    p.invoice(3, [](data::Invoice& i) { i.CustomerNo = "GONE"; });
    struct Case {
        const char* procedure;
        const char* filter;
        Trace body;
    };
    const Case cases[] = {
        {"Prn:FixtureOuterJoin", "", {"detail: 1 | Acme Tools", "detail: 2 | Bolt Ltd", "detail: 3", ""}},
        {"Prn:FixtureInnerJoin", "", {"detail: 1 | Acme Tools", "detail: 2 | Bolt Ltd", ""}},
        {"Prn:FixtureOuterJoin", "UPPER(CUS:Company) <> 'BOLT LTD'", {"detail: 1 | Acme Tools", "detail: 3", ""}},
        {"Prn:FixtureInnerJoin", "UPPER(CUS:Company) <> 'BOLT LTD'", {"detail: 1 | Acme Tools", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.procedure) + " " + c.filter);
        data::GLO().QBEFilter = c.filter;
        std::string job;
        EXPECT_EQ(p.body(c.procedure, &job), c.body);
        EXPECT_EQ(job, c.procedure);
    }
    testing_support::expectGolden("listing_joins", p.pages);
    EXPECT_TRUE(p.person.shown.empty()) << p.person.captions().join(", ").toStdString();
}

// A look-up's record comes to its buffer with the fields the run reads,
// the others blank, line after line: found, found for another, not found,
// found again.
TEST(ListingRun, aLookupLeavesTheFieldsNoneReadsBlank)
{
    Fixture p;
    p.customer("ACME", "Acme Tools", "Springfield");
    p.customer("BOLT", "Bolt Ltd", "Boston");
    p.invoice(1);
    p.invoice(2, [](data::Invoice& i) { i.CustomerNo = "BOLT"; });
    p.invoice(3, [](data::Invoice& i) { i.CustomerNo = "GONE"; });
    p.invoice(4);
    data::GLO().QBEFilter = "";
    EXPECT_EQ(p.body("Prn:FixtureJoinSeen"),
              (Trace{"detail: 1 | Acme Tools", "detail: 2 | Bolt Ltd", "detail: 3", "detail: 4 | Acme Tools", ""}));
}

// Terms A, B, A in number order make two groups, each in invoice order; a
// key range of "acme" finds ACME's invoices alone.
TEST(ListingRun, anOrderNoKeyGivesAndAKeyRange)
{
    Fixture p;
    const char* terms[] = {"A", "B", "A", "B", "A", "A", "B"};
    const char* customers[] = {"ACME", "ACME2", "BOLT", "ACME", "ACM", "ACME", "ACME2"};
    for (int no = 1; no <= 7; ++no)
        p.invoice(8 - no, [&](data::Invoice& i) {
            i.PAYMENTTERMS = terms[no - 1];
            i.CustomerNo = customers[no - 1];
        });
    EXPECT_EQ(p.body("Prn:FixtureTerms"),
              (Trace{"termsHeader: A", "detail: 7", "detail: 5", "detail: 3", "detail: 2",
                     "termsFooter: Invoices: | 4", "termsHeader: B", "detail: 6", "detail: 4", "detail: 1",
                     "termsFooter: Invoices: | 3", ""}));
    testing_support::expectGolden("listing_order", p.pages);

    data::GLO().CustomerNo = "acme";
    EXPECT_EQ(p.body("Prn:FixtureRange"), (Trace{"detail: 2", "detail: 4", "detail: 7", ""}));
}

// A range of months takes year and month together: November to February
// spans the new year, and March to March two years on is 25 months.
TEST(ListingRun, aRangeOfMonths)
{
    Fixture p;
    int no = 0;
    for (int year = 2018; year <= 2022; ++year)
        for (int month = 1; month <= 12; ++month)
            p.invoice(++no, [&](data::Invoice& i) {
                i.Year = year;
                i.Month = month;
                i.Date = picture::date(year, month, 10);
            });
    struct Case {
        std::int32_t from, to;
        std::size_t months;
    };
    const Case cases[] = {
        {picture::date(2019, 11, 1), picture::date(2020, 2, 28), 4},
        {picture::date(2019, 3, 15), picture::date(2021, 3, 20), 25},
        {picture::date(2020, 6, 30), picture::date(2020, 6, 1), 1}, // the days play no part
        {picture::date(2020, 7, 1), picture::date(2020, 6, 30), 0},
    };
    for (const Case& c : cases) {
        data::GLO().StartDate = c.from;
        data::GLO().EndDate = c.to;
        data::GLO().QBEFilter = "INV:Quotes = 0";
        Trace body = p.body("Prn:FixtureMonths");
        EXPECT_EQ(body.size(), c.months + 1) << c.from;
    }
}

// The row's role stands in GLO:SelectString while the date prompt is open,
// and is blank once it closes, by OK or Cancel; a row without a role leaves
// the global alone.
TEST(ListingRun, thePromptsRoleWhileItIsOpen)
{
    Fixture p;
    routines::registerPrompts(runtime::Runtime::get());
    for (const char* button : {"OK", "Cancel"}) {
        SCOPED_TRACE(button);
        data::GLO().QBEFilter = "";
        data::GLO().SelectString = "Before";
        StartedRun run(QStringLiteral("Prn:FixtureMonthPrompt"));
        QWidget* prompt = waitForDatePrompt();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(data::GLO().SelectString, "MonthandYear");
        QTest::mouseClick(prompt->findChild<QPushButton*>(button), Qt::LeftButton);
        if (std::string(button) == "OK")
            ASSERT_TRUE(run.previewed());
        else
            ASSERT_TRUE(run.ended());
        EXPECT_EQ(data::GLO().SelectString, "");
    }
    data::GLO().SelectString = "Before";
    StartedRun plain(QStringLiteral("Prn:FixtureMonths"));
    QWidget* prompt = waitForDatePrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(data::GLO().SelectString, "Before");
    QTest::mouseClick(prompt->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    ASSERT_TRUE(plain.ended());
    EXPECT_EQ(data::GLO().SelectString, "Before");
}

// The row's tags go once the run is over, printed or not, and after a
// cancelled prompt where the row says so; another tag user's stay.
TEST(ListingRun, tagsClearedAfterTheRun)
{
    Fixture p;
    routines::registerPrompts(runtime::Runtime::get());
    p.invoice(1);
    struct Case {
        const char* procedure;
        const char* how; // "print", "preview" or "cancel" the prompt
        bool cleared;
    };
    const Case cases[] = {
        {"Prn:FixtureTagsKept", "print", true},      {"Prn:FixtureTagsKept", "preview", true},
        {"Prn:FixtureTagsKept", "cancel", false},    {"Prn:FixtureTagsCleared", "cancel", true},
        {"Prn:FixtureTagsCleared", "preview", true},
    };
    // Counted afresh each time: a context remembers the count it saw last.
    auto tags = [&](int user) {
        data::USRTAG_(user);
        data::Context ctx(p.tw.world());
        const int n = data::CNTTAG_(ctx, InvoiceTags);
        data::USRTAG_(0);
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.procedure) + " " + c.how);
        {
            data::Context ctx(p.tw.world());
            data::USRTAG_(9);
            data::NEWTAG_(ctx, InvoiceTags);
            data::SETTAG_(ctx, InvoiceTags, 1);
            data::USRTAG_(0);
            data::SETTAG_(ctx, InvoiceTags, 1);
            data::SETTAG_(ctx, InvoiceTags, 2);
        }
        data::GLO().PrintPreview = std::string(c.how) == "print" ? 0 : 1;
        data::GLO().QBEFilter = std::string(c.how) == "cancel" ? "" : "INV:Quotes = 0";
        StartedRun run(QString::fromLatin1(c.procedure));
        if (std::string(c.how) == "cancel") {
            QWidget* prompt = waitForDatePrompt();
            ASSERT_NE(prompt, nullptr);
            QTest::mouseClick(prompt->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
            ASSERT_TRUE(run.ended());
        } else if (std::string(c.how) == "preview") {
            ASSERT_TRUE(run.previewed());
        } else {
            ASSERT_TRUE(run.ended());
            EXPECT_EQ(run.response, 1);
        }
        EXPECT_EQ(tags(0), c.cleared ? 0 : 2);
        EXPECT_EQ(tags(9), 1) << "another tag user's";
    }
}

// An invoice's three lines follow its own line, each once; the sums and the
// count grow by the invoice alone.
TEST(ListingRun, childLinesAfterTheirRecord)
{
    Fixture p;
    p.invoice(1);
    p.invoice(2);
    {
        data::Context ctx(p.tw.world());
        ASSERT_EQ(ctx.Access.Description.open(), Level::Benign);
        for (int item = 1; item <= 3; ++item) {
            data::Description::table().clear(ctx.DEC);
            ctx.DEC.InvoiceNo = 1;
            ctx.DEC.ItemNo = item;
            ctx.DEC.DESCRIPTION = QStringLiteral("Widget %1").arg(item).toStdString();
            ctx.DEC.AMOUNT = 100.0 * item;
            ASSERT_EQ(ctx.Access.Description.insert(), Level::Benign);
        }
    }
    EXPECT_EQ(p.body("Prn:FixtureChild"),
              (Trace{"detail: 1 | 10.00", "child: 1 | Widget 1 | 100.00", "child: 2 | Widget 2 | 200.00",
                     "child: 3 | Widget 3 | 300.00", "detail: 2 | 20.00", "totals: Invoices: | 2 | 30.00", ""}));
    testing_support::expectGolden("listing_child", p.pages);
}

// A comment far longer than what is left of the page takes its whole line
// to the next page; the page footer's running sum shows 60, then 100; each
// group on pages of its own under the letterhead, its caption in its band;
// a picture whose file is missing prints nothing. Every page is clean.
TEST(ListingRun, linesThatGrowPageBandsAndHeading)
{
    Fixture p;
    p.writeCompany([](data::SetUp& s) {
        s.ADDRESS = "4 Dock Road";
        s.CITY = "Portsmouth";
        s.PHONENO = "555-0100";
    });
    for (int no = 1; no <= 4; ++no)
        p.invoice(no, [&](data::Invoice& i) {
            i.PAYMENTTERMS = no % 2 ? "Net 30" : "COD";
            i.Memos = p.tw.workPath("missing.png").toStdString();
        });
    p.body("Prn:FixtureComment");
    ASSERT_GE(p.pages.size(), 2u);
    EXPECT_EQ(textOf(p.pages[0], "SoFar"), "60.00");
    EXPECT_EQ(textOf(p.pages[1], "SoFar"), "100.00");
    EXPECT_EQ(textOf(p.pages[0], "INV:InvoiceNo"), "1\n2\n3") << "the long comment's line moved whole";
    EXPECT_EQ(textOf(p.pages[1], "INV:InvoiceNo").section('\n', 0, 0), "4");
    testing_support::expectGolden("listing_comment", p.pages);

    const Trace pages = p.body("Prn:FixturePages");
    EXPECT_EQ(pages.front(), "termsHeader: COD | Terms:");
    ASSERT_GE(p.pages.size(), 2u);
    EXPECT_EQ(textOf(p.pages[1], "INV:PAYMENTTERMS"), "Net 30") << "the second group on a page of its own";
    EXPECT_EQ(textOf(p.pages[0], "COMPANYNAME"), "Dunmere Trading");
    EXPECT_EQ(textOf(p.pages[1], "ADDRESSLINE"), "4 Dock Road");
    EXPECT_TRUE(printedControl(p.pages[p.pages.size() - 1], "Note"));
    testing_support::expectGolden("listing_pages", p.pages);
    EXPECT_TRUE(p.person.shown.empty()) << p.person.captions().join(", ").toStdString();
}

// Costs go under SER:HIDECOSTREPORTS, their captions stay; the family's own
// captions by tax system, its county column showing the county tax; the GST
// subtotal only under GST/PST, even where its column shows.
TEST(ListingRun, costsTaxCaptionsAndAConditionalSum)
{
    struct Case {
        const char* system;
        int graduated;
        int hideCost;
        QStringList captions;
        const char* gst; // the GST column's line, empty when hidden
        bool subtotal;
    };
    const Case cases[] = {
        {"Canadian (GST/PST)", 0, 0, {"PST", "GST"}, "0.20", true},
        {"United States (TAX)", 0, 1, {"State", "County", "City"}, "0.30", false},
        {"United States (TAX)", 1, 0, {"Sales Tax"}, "", false},
        {"European (VAT)", 0, 1, {"VAT"}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " graduated " + std::to_string(c.graduated));
        Fixture p;
        data::Context ctx(p.tw.world());
        ctx.Access.SetRep.open();
        ctx.SER.RECORDNO = 1;
        ASSERT_EQ(ctx.Access.SetRep.fetch(data::SetRep::RecordNo_Key), Level::Benign);
        ctx.SER.HIDECOSTREPORTS = files::UInt8(c.hideCost);
        ASSERT_EQ(ctx.Access.SetRep.update(), Level::Benign);
        p.writeCompany([&](data::SetUp& s) {
            s.DisplayTaxType = c.system;
            s.GraduatedTax = files::UInt8(c.graduated);
        });
        p.invoice(1, [](data::Invoice& i) {
            i.COST = 4;
            i.Tax = 0.7;
            i.GST = 0.2;
            i.COUNTYTAX = 0.3;
            i.CITYTAX = 0.1;
        });
        p.body("Prn:FixtureCost");
        ASSERT_EQ(p.pages.size(), 1u);
        const reportkit::Page& page = p.pages[0];
        EXPECT_EQ(printedControl(page, "INV:COST"), c.hideCost == 0);
        EXPECT_EQ(printedControl(page, "TotalCost"), c.hideCost == 0);
        EXPECT_TRUE(printedControl(page, captionControl("INV:COST")));
        EXPECT_TRUE(printedControl(page, "TotalCostCaption"));
        QStringList shown;
        for (const char* f : {"INV:Tax", "INV:GST", "INV:CITYTAX"})
            if (printedControl(page, captionControl(f)))
                shown << textOf(page, captionControl(f));
        EXPECT_EQ(shown, c.captions);
        EXPECT_EQ(textOf(page, "INV:GST"), c.gst);
        EXPECT_EQ(printedControl(page, "TotalGst"), c.subtotal);
        EXPECT_EQ(printedControl(page, "TotalGstCaption"), c.subtotal);
    }
}

// Both caption tables against the seven tax rows (and a system neither
// names): the captions, and the fields a column shows in place of its own.
TEST(ListingRun, captionTablesByTaxSystem)
{
    struct Case {
        const char* system;
        int graduated;
        std::array<QString, 3> standard, family;
        QString countyField;
    };
    const Case cases[] = {
        {"Canadian (GST/PST)", 0, {"PST", "GST", ""}, {"PST", "GST", ""}, ""},
        {"Canadian (HST)", 0, {"HST", "", ""}, {"HST", "", ""}, ""},
        {"European (VAT)", 0, {"VAT", "", ""}, {"VAT", "", ""}, ""},
        {"International (GST)", 0, {"GST", "", ""}, {"GST", "", ""}, ""},
        {"Australia (GST)", 0, {"GST", "", ""}, {"GST", "", ""}, ""},
        {"United States (TAX)", 1, {"Tax", "", ""}, {"Sales Tax", "", ""}, ""},
        {"United States (TAX)", 0, {"State Tax", "County", "City Tax"}, {"State", "County", "City"}, "INV:COUNTYTAX"},
        {"Martian (MTX)", 0, {"Other", "", ""}, {"Other", "", ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " graduated " + std::to_string(c.graduated));
        data::SetUp set;
        set.DisplayTaxType = c.system;
        set.GraduatedTax = files::UInt8(c.graduated);
        EXPECT_EQ(taxColumns(set, "Other").captions, c.standard);
        EXPECT_EQ(taxColumns(set, "Other").fields[1], "");
        const TaxColumns family = taxColumns(set, "Other", false, &familyCaptions());
        EXPECT_EQ(family.captions, c.family);
        EXPECT_EQ(family.fields[1], c.countyField);
    }
}

// PDF from the parameter when given, else from GLO:SendEmail, or always
// under SER:PrintOnlyPDF; GLO:SendEmail is spent, GLO:PrintPreview kept.
TEST(ReportRun, pdfModeDecidedOnceAtTheStart)
{
    struct Case {
        int parameter; // -1: not given
        int sendEmail;
        int printOnlyPdf;
        bool pdf;
    };
    const Case cases[] = {
        {-1, 0, 0, false}, {-1, 1, 0, true}, {0, 1, 0, false}, {1, 0, 0, true},
        {0, 0, 1, true},   {-1, 0, 1, true}, {1, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.parameter) + " " + std::to_string(c.sendEmail) + " " +
                     std::to_string(c.printOnlyPdf));
        Program p;
        p.setRep([&](data::SetRep& s) { s.PrintOnlyPDF = files::UInt8(c.printOnlyPdf); });
        data::GLO().SendEmail = files::UInt8(c.sendEmail);
        data::GLO().PrintPreview = 1;
        platform::Parameters params;
        if (c.parameter >= 0)
            params.insert(QStringLiteral("SendEmail"), c.parameter);
        data::Context ctx(p.tw.world());
        EXPECT_EQ(pdfModeAtStart(ctx, params), c.pdf);
        EXPECT_EQ(data::GLO().SendEmail, 0);
        EXPECT_EQ(data::GLO().PrintPreview, 1);
    }
}
