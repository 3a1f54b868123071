/*
 * Fills a test database with a few customers, invoices, vendors or sales people, runs the listing
 * reports over them and checks what the preview holds. Records go in first, then any query or
 * picture in the shared data::GLO(), and then the run, which reads both. Listings without a prompt
 * run through the fixture's body(); those that ask for a date range run as a StartedRun that
 * answerDates carries past the prompt. The pages are compared as one text line per band, "name:
 * text | text", with the page header and footer taken out, and most reports are also held against
 * a golden copy. An empty text prints no piece in its line, and the closing band shows as an empty
 * last line, which the expected line counts include.
 */
#include "platform/picture/Picture.h"
#include "shared/prompts/Prompts.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/Operator.h"

#include <QApplication>
#include <QLineEdit>

using namespace report_tests;
using files::Level;

namespace {

// The tests' dates are offsets from this one day number. The aging brackets come out as expected
// only if the report takes the same day as its current date, so the two must move together.
constexpr std::int32_t Today = 81000;

// Gives the date as the reports print it, so the same text serves to type into the prompt and to
// compare with a page. The trim drops any padding the picture adds.
QString day(std::int32_t d)
{
    return picture::format(u"@d2", d).trimmed();
}

// Prompts, settings and company record are set up before any listing can run. The globals start
// with preview on, since the tests read previewed pages, and with no query, since a leftover one
// would take the place of a report's default filter.
struct Fixture : Program {
    Fixture()
    {
        routines::registerPrompts(runtime::Runtime::get());
        setRep();
        writeCompany();
        data::GLO().PrintPreview = 1;
        data::GLO().QBEFilter = "";
        data::GLO().TestData = 0;
    }
    // One record of the table, blank but for what `fill` sets on the context's buffer.
    void put(const char* label, const std::function<void(data::Context&)>& fill)
    {
        // The context lives for this one call, so no buffer filled here is carried into the next
        // record or into the report's run.
        data::Context ctx(tw.world());
        // The label picks the table, and the manager found for it serves the context's own buffer:
        // what fill writes to c.CUS or c.INV is what insert stores.
        files::FileManager* fm = ctx.accessOf(label);
        ASSERT_NE(fm, nullptr) << label;
        ASSERT_EQ(fm->open(), Level::Benign) << label;
        // Clearing has to come before fill, or it would wipe the values just set. A failed ASSERT
        // in this method leaves the method but not the calling test, which runs on without the
        // record and is reported as failed.
        fm->table().clear(fm->buffer());
        fill(ctx);
        ASSERT_EQ(fm->insert(), Level::Benign) << label;
    }
    // An empty last name leaves the first and the full name empty too, which makes a customer
    // known by company alone. Several tests use this to tell the default filters apart and to see
    // the company printed in the name's place.
    void customer(const char* no, const char* last, const char* company,
                  const std::function<void(data::Customer&)>& change = {})
    {
        put("Customer", [&](data::Context& c) {
            c.CUS.CustomerNo = no;
            c.CUS.LName = last;
            c.CUS.FName = *last ? "Ann" : "";
            c.CUS.Customer_ = *last ? std::string("Ann ") + last : std::string();
            c.CUS.Company = company;
            c.CUS.Address = "1 Main St";
            c.CUS.City = "Harbour";
            c.CUS.State = "ME";
            c.CUS.ZipCode = "04101";
            c.CUS.Country = "USA";
            c.CUS.PhoneNo = "555-0100";
            c.CUS.CreditLimit = 1000;
            c.CUS.CreditLeft = 750.5;
            // Runs last so that a test can override any of the values above, such as the phone
            // number that decides the telephone listing's order.
            if (change)
                change(c.CUS);
        });
    }
    // Total, paid and owed are kept in agreement: the total is 100 and the paid part follows from
    // owed, so 40 owed gives 60 paid and -5 owed gives 105 paid. The name is made from the
    // customer number, "Ann A1" for A1, and is stored on the invoice, so an invoice can print a
    // name with no customer record behind it.
    void invoice(int no, const char* customer, double owed, std::int32_t date,
                 const std::function<void(data::Invoice&)>& change = {})
    {
        put("Invoice", [&](data::Context& c) {
            c.INV.InvoiceNo = no;
            c.INV.CustomerNo = customer;
            c.INV.CUSTOMER = std::string("Ann ") + customer;
            c.INV.LName = customer;
            c.INV.FName = "Ann";
            c.INV.Date = date;
            c.INV.TotalDue = 100;
            c.INV.AmountPaid = 100 - owed;
            c.INV.AmountOwed = owed;
            if (change)
                change(c.INV);
        });
    }
    // The previewed run's bands without the page header and footer.
    Trace body(const char* procedure, std::string* job = nullptr) { return previewBody(procedure, pages, job); }
    std::string header() const { return pages.empty() ? std::string() : trace(pages).front(); }
    // Filled by body() and read afterwards for titles and single fields. A StartedRun keeps pages
    // of its own.
    reportkit::PageList pages;
};

// Answers the date prompt of a started run; empty dates: cancels it.
bool answerDates(StartedRun& run, std::int32_t from, std::int32_t to)
{
    // Without a prompt the answer is false, so the caller's ASSERT_TRUE stops the test before it
    // reads pages that were never made.
    QWidget* prompt = waitForDatePrompt();
    if (!prompt)
        return false;
    // The start date alone decides on cancelling; the end date is then ignored. True means the
    // expected outcome either way: the run ended after Cancel, or reached its preview after OK.
    if (from == 0) {
        testing_support::click(prompt, "Cancel");
        return run.ended();
    }
    // The dates are typed as text, so the range reaches the report through the prompt's own
    // reading of it.
    testing_support::type(prompt, "StartDate", day(from));
    testing_support::type(prompt, "EndDate", day(to));
    testing_support::click(prompt, "OK");
    return run.previewed();
}

} // namespace

// Each directory in its own order, with its default filter from the menu;
// the address blocks come from the fill-in routine, ship-to included,
// whatever another window left in GLO:TestData, which the run sets and clears.
TEST(CustomerDirectories, eachInItsOrderWithItsDefaultFilter)
{
    struct Case {
        const char* procedure;
        const char* job;
        std::vector<std::string> firstTexts; // the first text of each detail, in order
    };
    // The expected texts follow from the three records below. C3 has no last name and no e-mail
    // address, so the name and the e-mail listing leave it out. The telephone listing sorts by
    // 555-0200, 0300, 0400 and shows C3 by its company. In the country listing Canada comes first,
    // and within USA Comet Co stands before Acme Tools, which is neither company nor customer
    // number order.
    const Case cases[] = {
        {"Prn:CustomerNameListing", "CustomerListingLastName", {"Bolt Ltd", "Acme Tools"}},
        {"Prn:CustomerNoListing", "CustomerListingCustomerNo", {"A1", "B2", "C3"}},
        {"Prn:CustomerTelephoneListing", "CustomerListingTelephoneNo", {"Ann Brown", "Ann Zed", "Comet Co"}},
        {"Prn:CustomerZipCodeListing", "CustomerListingPostalCode", {"04101", "04101", "90210"}},
        {"Prn:CustomerEmailListing", "CustomerListingEmailAddress", {"a@acme.test", "b@bolt.test"}},
        {"Prn:CustomerStateListing", "CustomerListingByState", {"CA", "ME", "ME"}},
        {"Prn:CustomerCompanyListing", "CustomerListingCompanyName", {"Acme Tools", "Bolt Ltd", "Comet Co"}},
        {"Prn:CustomerCountryListing", "CustomerListingCountry", {"Bolt Ltd", "Comet Co", "Acme Tools"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        // A new fixture for every report, since the same customer numbers are inserted again on
        // each pass.
        Fixture p;
        p.customer("B2", "Zed", "Acme Tools", [](data::Customer& s) {
            s.EmailAddress = "a@acme.test";
            s.PhoneNo = "555-0300";
            s.SCompany = "Acme Depot";
            s.SAddress = "9 Dock Rd";
            s.SCity = "Portland";
            s.SState = "OR";
            s.SZipCode = "97201";
            s.SCountry = "USA";
        });
        // A1 goes in after B2, so a listing that printed records as they were inserted would fail
        // the customer-number case.
        p.customer("A1", "Brown", "Bolt Ltd", [](data::Customer& s) {
            s.EmailAddress = "b@bolt.test";
            s.PhoneNo = "555-0200";
            s.Country = "Canada";
            s.State = "CA";
        });
        p.customer("C3", "", "Comet Co", [](data::Customer& s) {
            s.ZipCode = "90210";
            s.PhoneNo = "555-0400";
            s.Country = "USA";
        });
        data::GLO().TestData = 0;
        std::string job;
        const Trace body = p.body(c.procedure, &job);
        EXPECT_EQ(job, c.job);
        std::vector<std::string> first;
        // Cuts the first text out of a detail line. The prefix "detail: " is 8 characters long and
        // find counts from the start of the line, hence the - 8: in "detail: A1 | Ann" the
        // separator is at 10, which leaves 2 characters, "A1". A line with a single text has no
        // separator, and the huge length then takes the rest of it.
        for (const std::string& line : body)
            if (line.rfind("detail: ", 0) == 0)
                first.push_back(line.substr(8, line.find(" | ") - 8));
        EXPECT_EQ(first, c.firstTexts);
        EXPECT_EQ(body.back(), "") << "the closing band";
        EXPECT_EQ(data::GLO().TestData, 0);
        // Dropping the four characters of "Prn:" gives the golden copy's name, such as
        // "customernamelisting".
        testing_support::expectGolden(QString::fromLatin1(c.procedure).mid(4).toLower(), p.pages);
    }
}

// The ship-to block prints with the billing block; a customer without a
// shipping address gets what the fill-in routine gives for it.
TEST(CustomerDirectories, shipToBlockBesideTheBillingBlock)
{
    Fixture p;
    p.customer("A1", "Lee", "Acme Tools", [](data::Customer& s) {
        s.SCompany = "Acme Depot";
        s.SAddress = "9 Dock Rd";
        s.SCity = "Portland";
        s.SState = "OR";
        s.SZipCode = "97201";
        s.SCountry = "USA";
    });
    // B2 has no shipping address and follows A1 by last name, so anything of A1's block still
    // standing in the fill-in routine's fields would show up in B2's line.
    p.customer("B2", "Moe", "Bolt Ltd");
    const Trace body = p.body("Prn:CustomerNameListing");
    ASSERT_EQ(body.size(), 3u);
    // rfind with position 0 compares the start of the line only, so this checks the billing block
    // without fixing what follows it. The three lines are two details and the closing band.
    EXPECT_EQ(body[0].rfind("detail: Acme Tools | 1 Main St | Harbour ME  04101 USA | Ann Lee | ", 0), 0u) << body[0];
    EXPECT_NE(body[0].find("Acme Depot | 9 Dock Rd | Portland OR  97201 USA"), std::string::npos) << body[0];
    EXPECT_EQ(body[1].find("Dock"), std::string::npos) << body[1];
}

// From the Query menu the customer list's query stands alone (a customer
// without a last name prints) and is cleared at the end.
TEST(CustomerDirectories, aHandedOverQueryReplacesTheDefaultFilter)
{
    Fixture p;
    p.customer("A1", "Lee", "Acme Tools");
    p.customer("C3", "", "Comet Co");
    p.customer("D4", "Ray", "Dune Inc");
    // The query excludes D4 and says nothing of last names. C3, which the default filter would
    // drop, therefore prints, and comes first because its empty last name sorts before "Lee".
    data::GLO().QBEFilter = "CUS:CustomerNo <> 'D4'";
    const Trace body = p.body("Prn:CustomerNameListing");
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[0].substr(0, 16), "detail: Comet Co");
    EXPECT_EQ(body[1].substr(0, 18), "detail: Acme Tools");
    EXPECT_EQ(data::GLO().QBEFilter, "");
}

// Under the Canadian GST/PST system the state listing says province; the
// country listing keeps its words.
TEST(CustomerDirectories, provincesUnderTheCanadianSystem)
{
    for (const char* tax : {"Canadian (GST/PST)", "United States (TAX)"}) {
        SCOPED_TRACE(tax);
        Fixture p;
        {
            // The company record is fetched by its key before the update, so its other fields keep
            // what the fixture wrote. The block ends the context before the reports start.
            data::Context ctx(p.tw.world());
            ctx.Access.SetUp.open();
            ctx.SET.RECORDNO = 1;
            ASSERT_EQ(ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key), Level::Benign);
            ctx.SET.DisplayTaxType = tax;
            ASSERT_EQ(ctx.Access.SetUp.update(), Level::Benign);
        }
        p.customer("A1", "Lee", "Acme Tools", [](data::Customer& c) { c.State = "ON"; });
        p.body("Prn:CustomerStateListing");
        const bool canadian = std::string(tax) != "United States (TAX)";
        EXPECT_EQ(textOf(p.pages[0], "Title"),
                  canadian ? "Customer Listing (By Province)" : "Customer Listing (By State)");
        EXPECT_EQ(textOf(p.pages[0], "Caption:CUS:State"), canadian ? "Province" : "State");
        // Run under both tax systems with one expected title, so the province wording must not
        // spread to this listing.
        p.body("Prn:CustomerCountryListing");
        EXPECT_EQ(textOf(p.pages[0], "Title"), "Customer Listing - Country");
    }
}

// A customer without a name shows the company; a comment list of 5,000
// characters wraps and its band grows to hold it, onto further pages.
TEST(CustomerDirectories, telephoneNamesAndLongCommentLists)
{
    Fixture p;
    p.customer("A1", "", "Comet Co", [](data::Customer& c) {
        QString words;
        // "comment " is 8 characters, so 625 words make exactly 5,000 and the cut below removes
        // nothing. The count at the end of the test relies on this: 5000 / 8 = 625 whole words.
        while (words.size() < 5000)
            words += QStringLiteral("comment ");
        c.CommentList = words.left(5000).toStdString();
    });
    // The later phone number keeps B2 behind A1's 555-0100, so the long band is the first one on
    // the first page.
    p.customer("B2", "Lee", "Acme Tools", [](data::Customer& c) { c.PhoneNo = "555-0900"; });
    const Trace body = p.body("Prn:CustomerTelephoneListing");
    ASSERT_GE(body.size(), 3u);
    EXPECT_EQ(body[0].substr(0, 28), "detail: Comet Co | A1 | 555-");
    // Index 1 steps over the page header to the first detail.
    const reportkit::Placement& first = p.pages[0].bands[1];
    EXPECT_GT(first.rect.height(), 3000) << "the band holds every line";
    // Every word printed: the last one too.
    QString all;
    // The texts of all pages are joined because the comment runs over several. The line break
    // between pages keeps two halves of a split word from counting as a whole one.
    for (int i = 0; i < p.pages.size(); ++i)
        all += textOf(p.pages[i], "CUS:CommentList") + QLatin1Char('\n');
    EXPECT_EQ(all.count(QStringLiteral("comment")), 5000 / 8);
}

// Credit figures follow the company's money picture, the available credit
// of the postal-code listing included.
TEST(CustomerDirectories, creditInTheMoneyPicture)
{
    Fixture p;
    p.customer("A1", "Lee", "Acme Tools");
    // Three decimals make the picture's effect visible: 1000 prints as 1,000.000 and 750.5 as
    // 750.500. A field with a fixed two-decimal picture would fail here.
    data::GLO().CurrencyName = "@n12.3";
    for (const char* procedure : {"Prn:CustomerZipCodeListing", "Prn:CustomerNameListing"}) {
        SCOPED_TRACE(procedure);
        p.body(procedure);
        EXPECT_EQ(textOf(p.pages[0], "CUS:CreditLimit"), "1,000.000");
        EXPECT_EQ(textOf(p.pages[0], "CUS:CreditLeft"), "750.500");
    }
}

// The date listing asks its range from the menu and prints the customers
// added within it, by date; cancelled it prints nothing; with a query it
// asks nothing and shows what the range globals hold.
TEST(CustomerDirectories, dateListingAsksItsRange)
{
    Fixture p;
    // Ten days back lies before the range asked below, which runs from five days back to today. C3
    // is dated on the last day itself, so the end of the range must count as inside.
    p.customer("A1", "Lee", "Acme Tools", [](data::Customer& c) { c.Date = Today - 10; });
    p.customer("B2", "Ray", "Bolt Ltd", [](data::Customer& c) { c.Date = Today - 3; });
    p.customer("C3", "Zed", "Comet Co", [](data::Customer& c) { c.Date = Today; });
    {
        StartedRun run(QStringLiteral("Prn:CustomerDateListing"));
        ASSERT_TRUE(answerDates(run, Today - 5, Today));
        p.pages = run.pages;
        const Trace body = trace(run.pages, {"header", "footer"});
        EXPECT_EQ(body[0], "dateHeader: " + day(Today - 3).toStdString() + " | Customer Date:");
        EXPECT_EQ(body[1].substr(0, 16), "detail: Bolt Ltd");
        EXPECT_EQ(body[2], "dateHeader: " + day(Today).toStdString() + " | Customer Date:");
        // Two date headers, two details and the closing band.
        EXPECT_EQ(body.size(), 5u);
        EXPECT_EQ(textOf(run.pages[0], "StartDate"), day(Today - 5));
        EXPECT_EQ(textOf(run.pages[0], "EndDate"), day(Today));
        EXPECT_EQ(run.proc ? run.proc->job().title : QString(), "CustomerListingDateAdded");
        testing_support::expectGolden("customerdatelisting", run.pages);
    }
    {
        StartedRun run(QStringLiteral("Prn:CustomerDateListing"));
        ASSERT_TRUE(answerDates(run, 0, 0));
        EXPECT_EQ(run.response, 2);
        EXPECT_TRUE(run.pages.empty());
    }
    // A1 was added ten days ago, far outside the range put in the globals here. It still prints,
    // so with a query the range is shown in the heading but filters nothing.
    data::GLO().QBEFilter = "CUS:CustomerNo = 'A1'";
    data::GLO().StartDate = Today - 100;
    data::GLO().EndDate = Today - 90;
    EXPECT_EQ(p.body("Prn:CustomerDateListing").size(), 3u) << "no prompt: the query's customer";
    EXPECT_EQ(textOf(p.pages[0], "StartDate"), day(Today - 100));
}

// Only what still owes a cent prints: owed 0, -5 and 0.004 do not, nor a
// quote; the last customer's footer comes before the report totals, the
// closing band after both.
TEST(OutstandingListings, invoicesThatOweAndTheirTotals)
{
    Fixture p;
    // The header has room for 15 characters of the fax number, "555-0199-extens". B2 has no fax,
    // and its header line goes straight from the phone to the captions.
    p.customer("A1", "Lee", "Acme Tools", [](data::Customer& c) { c.FaxNo = "555-0199-extension-12"; });
    p.customer("B2", "Ray", "Bolt Ltd");
    p.invoice(1, "A1", 40, Today);
    p.invoice(2, "A1", 0, Today);
    p.invoice(3, "A1", -5, Today);
    p.invoice(4, "A1", 0.004, Today);
    p.invoice(5, "A1", 25.5, Today);
    p.invoice(6, "A1", 30, Today, [](data::Invoice& i) { i.Quotes = 1; });
    // A void invoice stays out of the default listing although it owes 10. With invoice 8 owing
    // nothing, invoice 9 is the first of B2's to print, and its "Bob Ray" is the name in the group
    // header.
    p.invoice(7, "B2", 10, Today, [](data::Invoice& i) { i.VoidInvoice = 1; });
    p.invoice(8, "B2", 0, Today);
    p.invoice(9, "B2", 12, Today, [](data::Invoice& i) { i.CUSTOMER = "Bob Ray"; });
    std::string job;
    const Trace body = p.body("Prn:CustomerOutStandingInvoice", &job);
    const std::string date = day(Today).toStdString();
    // The totals cover the three printed invoices: 60 + 74.50 + 88 = 222.50 paid and 40 + 25.50 +
    // 12 = 77.50 due. Leaving out the others matters here too, as the -5 would lower the sum.
    EXPECT_EQ(body,
              (Trace{"customerHeader: A1 | Ann A1 | 555-0100 | 555-0199-extens | Invoice # | Date | Invoice "
                     "Total | Amount Paid | Amount Due",
                     "detail: 00000001 | " + date + " | 100.00 | 60.00 | 40.00",
                     "detail: 00000005 | " + date + " | 100.00 | 74.50 | 25.50", "customerFooter: Total Due: | 65.50",
                     "customerHeader: B2 | Bob Ray | 555-0100 | Invoice # | Date | Invoice Total | Amount Paid "
                     "| Amount Due",
                     "detail: 00000009 | " + date + " | 100.00 | 88.00 | 12.00", "customerFooter: Total Due: | 12.00",
                     "totals: Report Totals: | 300.00 | 222.50 | 77.50", ""}));
    EXPECT_EQ(job, "CustomerOutstandingInvoiceListing");
    testing_support::expectGolden("customeroutstandinginvoice", p.pages);

    // The customer list's query applies through the joined customer; quotes stay out.
    data::GLO().QBEFilter = "CUS:Company = 'Acme Tools' or INV:InvoiceNo = 7";
    const Trace queried = p.body("Prn:CustomerOutStandingInvoice");
    // Two headers, three details, two footers, the totals and the closing band. The query brings
    // back the void invoice 7, but A1's quote and the invoices that owe less than a cent stay out
    // although their company matches.
    EXPECT_EQ(queried.size(), 9u) << "A1's two and the void B2 one";
    EXPECT_NE(queried[5].find("00000007"), std::string::npos);
    EXPECT_EQ(data::GLO().QBEFilter, "");
}

// Balances of 0 and -8 neither print nor count: the total is 120.25 + 9.75 = 130.00, where taking
// in the -8 would give 122.00.
TEST(OutstandingListings, balancesAboveZero)
{
    Fixture p;
    p.customer("A1", "Lee", "Acme Tools", [](data::Customer& c) { c.Balance = 120.25; });
    p.customer("B2", "Ray", "Bolt Ltd", [](data::Customer& c) { c.Balance = 0; });
    p.customer("C3", "Moe", "Comet Co", [](data::Customer& c) { c.Balance = -8; });
    p.customer("D4", "Zed", "Dune Inc", [](data::Customer& c) { c.Balance = 9.75; });
    std::string job;
    EXPECT_EQ(p.body("Prn:CustomerOutStandingBalance", &job),
              (Trace{"detail: A1 | Ann Lee | Acme Tools | 555-0100 | 120.25",
                     "detail: D4 | Ann Zed | Dune Inc | 555-0100 | 9.75", "totals: Report Totals: | 130.00", ""}));
    EXPECT_EQ(job, "CustomerOutstandingBalanceListing");
    testing_support::expectGolden("customeroutstandingbalance", p.pages);
}

// Ages at the bracket edges; dated after today: a line in no bracket; a
// negative amount owed prints nothing and counts nowhere; two customers of
// one name form a group each; the report totals are the customers' totals.
TEST(InvoiceAging, bracketsGroupsAndTotals)
{
    Fixture p;
    // Both edges of the brackets are covered: 29 days is still in the first and 30 already in the
    // second, and likewise at 59/60 and 89/90. The age of -1 is an invoice dated tomorrow.
    const struct {
        int age;
        int bracket; // -1: none
    } ages[] = {{0, 0}, {29, 0}, {30, 1}, {59, 1}, {60, 2}, {89, 2}, {90, 3}, {-1, -1}};
    int no = 1;
    // Invoice numbers rise with the index, so detail i of the group belongs to ages[i]; the loop
    // over the printed lines depends on that.
    for (const auto& a : ages)
        p.invoice(no++, "A1", 10, Today - a.age, [&](data::Invoice& i) { i.LName = "Lee"; });
    // At 40 days this would fall in the second bracket and lower its total from 20 to 15, and the
    // quote after it would raise it by 7. The footer's 20.00 shows that neither is counted.
    p.invoice(20, "A1", -5, Today - 40, [](data::Invoice& i) { i.LName = "Lee"; });
    p.invoice(21, "A1", 7, Today - 40, [](data::Invoice& i) {
        i.Quotes = 1;
        i.LName = "Lee";
    });
    // Another customer of the same stored name, between A1's numbers.
    p.invoice(15, "B2", 3, Today - 65, [](data::Invoice& i) {
        // The same last name as A1's invoices, so a group break on the name alone would merge the
        // two customers. With CUSTOMER empty, the group header falls back to the company.
        i.LName = "Lee";
        i.CUSTOMER = "";
        i.Company = "Bolt";
    });
    std::string job;
    const Trace body = p.body("Prn:CustomerInvoiceAging", &job);
    EXPECT_EQ(job, "CustomerInvoiceAgingListing");
    // A1's header, eight details and footer, then B2's header, detail and footer, then the totals
    // and the closing band: 15 lines.
    ASSERT_EQ(body.size(), 1 + 8 + 1 + 1 + 1 + 1 + 1 + 1u);
    EXPECT_EQ(body[0], "customerHeader: A1 | Ann A1");
    for (std::size_t i = 0; i < std::size(ages); ++i) {
        SCOPED_TRACE(ages[i].age);
        // A detail ends in its four bracket amounts, so comparing the end of the line checks the
        // right bracket and the three zeros together. For the invoice dated tomorrow all four stay
        // 0.00, yet its line must be there.
        std::vector<std::string> brackets(4, "0.00");
        if (ages[i].bracket >= 0)
            brackets[std::size_t(ages[i].bracket)] = "10.00";
        const std::string& line = body[1 + i];
        std::string tail;
        for (const std::string& b : brackets)
            tail += " | " + b;
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    }
    EXPECT_EQ(body[9], "customerFooter: Customer Totals: | 20.00 | 20.00 | 20.00 | 10.00");
    EXPECT_EQ(body[10], "customerHeader: B2 | Bolt");
    EXPECT_EQ(body[12], "customerFooter: Customer Totals: | 0.00 | 0.00 | 3.00 | 0.00");
    // The third bracket is A1's 20.00 plus B2's 3.00.
    EXPECT_EQ(body[13], "totals: Report Totals: | 20.00 | 20.00 | 23.00 | 10.00");
    testing_support::expectGolden("customerinvoiceaging", p.pages);

    // The customer list's query, through the joined customer.
    p.customer("B2", "Lee", "Bolt");
    // The customer record added just above is needed now: the first run printed from the invoices
    // alone, but this query tests a customer field and can match only through the joined record.
    data::GLO().QBEFilter = "CUS:CustomerNo = 'B2'";
    const Trace queried = p.body("Prn:CustomerInvoiceAging");
    EXPECT_EQ(queried.size(), 5u);
    EXPECT_EQ(queried[0], "customerHeader: B2 | Bolt");
}

// Opening balances within the asked range, every customer's or the handed-
// over query's; the number is the finance record's.
TEST(InitialBalances, openingBalancesInTheRange)
{
    Fixture p;
    p.customer("A1", "Lee", "Acme Tools");
    // With no name the company prints, cut to 35 characters: "Bolt Ltd with a name longer than
    // th".
    p.customer("B2", "", "Bolt Ltd with a name longer than thirty-five", [](data::Customer& c) { c.Customer_ = ""; });
    auto finance = [&](const char* no, const char* kind, std::int32_t date, double amount) {
        p.put("Finance", [&](data::Context& c) {
            c.FIN.CustomerNo = no;
            c.FIN.DisplayPaymentTerms = kind;
            c.FIN.Date = date;
            c.FIN.AmountDue = amount;
        });
    };
    // Records on the first and on the last day of the range are both expected, so both ends are
    // inclusive. The INIBAL kind is what selects a record; the Cash one lies inside the range and
    // stays out.
    finance("A1", "INIBAL", Today - 10, 50);
    finance("A1", "INIBAL", Today - 11, 60); // a day before the range
    finance("A1", "Cash", Today - 5, 70);
    finance("B2", "INIBAL", Today, -20);
    finance("Z9", "INIBAL", Today - 2, 5); // no such customer
    for (const char* query : {"", "CUS:CustomerNo = 'B2'"}) {
        SCOPED_TRACE(query);
        data::GLO().QBEFilter = query;
        StartedRun run(QStringLiteral("Prn:CustomerInitialBalanceListing"));
        // The prompt has to appear on both passes: unlike the customer date listing, this one asks
        // for its range even when a query is handed over.
        ASSERT_TRUE(answerDates(run, Today - 10, Today));
        const Trace body = trace(run.pages, {"header", "footer"});
        const Trace all = {"detail: A1 | Ann Lee | " + day(Today - 10).toStdString() + " | 50.00",
                           "detail: B2 | Bolt Ltd with a name longer than th | " + day(Today).toStdString() +
                               " | -20.00",
                           "detail: Z9 | " + day(Today - 2).toStdString() + " | 5.00", ""};
        // An empty query expects the full list, Z9 without a name included. The B2 query leaves
        // that customer's line and the closing band.
        EXPECT_EQ(body, (*query ? Trace{all[1], ""} : all));
        EXPECT_EQ(run.proc ? run.proc->job().title : QString(), "CustomerListingInitialBalance");
        if (!*query)
            testing_support::expectGolden("customerinitialbalancelisting", run.pages);
    }
    StartedRun cancelled(QStringLiteral("Prn:CustomerInitialBalanceListing"));
    ASSERT_TRUE(answerDates(cancelled, 0, 0));
    EXPECT_TRUE(cancelled.pages.empty());
}

// The back-ordered lines in the range, every customer's, grouped by customer
// in stock-number order; a query left by a list plays no part and stays.
TEST(BackOrders, linesOnBackOrderByCustomer)
{
    Fixture p;
    p.customer("A1", "Lee", "Acme Tools");
    // The stock numbers are inserted out of order, W-2 before W-1, to show the sorting. W-3 is not
    // on back order and W-4 is dated a day before the range, so A1 keeps two lines.
    auto line = [&](const char* no, const char* stock, int backOrder, std::int32_t date) {
        p.put("Description", [&](data::Context& c) {
            c.DEC.CustomerNo = no;
            c.DEC.StockNo = stock;
            c.DEC.BackOrder = std::uint8_t(backOrder);
            c.DEC.Date = date;
            c.DEC.InvoiceNo = 7;
            c.DEC.DESCRIPTION = "Widget";
            c.DEC.AMOUNTBACKORDERED = 3;
            c.DEC.DELIVERYDATE = Today + 30;
        });
    };
    line("A1", "W-2", 1, Today);
    line("A1", "W-1", 1, Today - 5);
    line("A1", "W-3", 0, Today);
    line("A1", "W-4", 1, Today - 6);
    line("Z9", "W-1", 1, Today);
    // Matches no customer, so the report would come out empty if it applied the query. The check
    // at the end shows that it is not cleared either.
    data::GLO().QBEFilter = "CUS:CustomerNo = 'nobody'";
    StartedRun run(QStringLiteral("Prn:CustomerBackOrderListing"));
    ASSERT_TRUE(answerDates(run, Today - 5, Today));
    const Trace body = trace(run.pages, {"header", "footer"});
    // A1's header, two details and footer, Z9's header, detail and footer, and the closing band.
    ASSERT_EQ(body.size(), 8u);
    EXPECT_EQ(body[0],
              "customerHeader: A1 | Lee Ann | Acme Tools | Cust #: | Customer Name: | Company: | Stock # | "
              "Description | Invoice Date | Invoice # | Purchase Order # | Est Delivery | Amount B/O | Package");
    EXPECT_EQ(body[1].substr(0, 21), "detail: W-1 | Widget ");
    EXPECT_EQ(body[2].substr(0, 21), "detail: W-2 | Widget ");
    EXPECT_EQ(body[3], "customerFooter");
    EXPECT_EQ(body[4].substr(0, 31), "customerHeader: Z9 | Cust #: | ") << "no such customer: no name";
    EXPECT_EQ(textOf(run.pages[0], "StartDate"), day(Today - 5));
    EXPECT_EQ(run.proc ? run.proc->job().title : QString(), "CustomerBackOrderListing");
    EXPECT_EQ(data::GLO().QBEFilter, "CUS:CustomerNo = 'nobody'");
    testing_support::expectGolden("customerbackorderlisting", run.pages);
}

// The vendor block from the fill-in routine; the e-mail listing two lines a vendor.
TEST(VendorListings, byNameAndByEmail)
{
    Fixture p;
    auto vendor = [&](const char* name, const char* email, const char* address2) {
        p.put("Vendor", [&](data::Context& c) {
            c.VEN.Vendor_ = name;
            c.VEN.EmailAddress = email;
            c.VEN.Address = "7 Mill Lane";
            c.VEN.Address2 = address2;
            c.VEN.City = "Harbour";
            c.VEN.State = "ME";
            c.VEN.ZipCode = "04101";
            c.VEN.Country = "USA";
            c.VEN.FName = "Bo";
            c.VEN.LName = "Ray";
            c.VEN.AccountNo = "ACC-1";
            c.VEN.Comments = "Pays late";
        });
    };
    // Inserted against both orders: Gears Co comes first by name and by e-mail address.
    vendor("Parts Inc", "z@parts.test", "");
    vendor("Gears Co", "a@gears.test", "Unit 4");
    std::string job;
    const Trace byName = p.body("Prn:VendorNameListing", &job);
    EXPECT_EQ(job, "VendorListing");
    // A detail and a footer for both vendors, plus the closing band.
    ASSERT_EQ(byName.size(), 5u);
    EXPECT_EQ(byName[0].substr(0, 56), "detail: Gears Co | 7 Mill Lane | Unit 4 | Harbour ME  04");
    EXPECT_NE(byName[0].find(" | Bo Ray | "), std::string::npos) << "the contact line";
    EXPECT_EQ(byName[1], "vendorFooter");
    testing_support::expectGolden("vendornamelisting", p.pages);
    const Trace byEmail = p.body("Prn:VendorEmailListing", &job);
    EXPECT_EQ(job, "VendorListingEmailAddress");
    EXPECT_EQ(byEmail,
              (Trace{"detail: a@gears.test | Gears Co | ACC-1", "detail: z@parts.test | Parts Inc | ACC-1", ""}));
    testing_support::expectGolden("vendoremaillisting", p.pages);
}

// Every sales person whatever the query; the personal ID masked but its last
// four; one without customers or vendors a blank row under its header.
TEST(SalesPersonListings, everySalesPersonWithTheirCustomersAndVendors)
{
    Fixture p;
    // The identifier 123456789 prints as *****6789, while an empty one prints nothing at all, not
    // even asterisks. The commission type is cut to 15 characters, "Gross Profit Co".
    auto salesman = [&](const char* no, const char* last, const char* ssan) {
        p.put("Salesman", [&](data::Context& c) {
            c.SAL.SalesNo = no;
            c.SAL.LName = last;
            c.SAL.FName = "Sam";
            c.SAL.SALESMAN = std::string("Sam ") + last;
            c.SAL.SSAN = ssan;
            c.SAL.DISPLAYGROSSPROFITCOMMISSION = "Gross Profit Commission";
            c.SAL.COMMISSIONRATE = 7.5;
        });
    };
    salesman("S1", "Bell", "123456789");
    salesman("S2", "Adams", "");
    p.customer("A1", "Lee", "Acme Tools", [](data::Customer& c) {
        c.SalesNo = "S1";
        c.Balance = -12.5;
    });
    // No sales person has the number S9, so this customer must not appear in any of the three
    // listings.
    p.customer("B2", "Ray", "Bolt Ltd", [](data::Customer& c) { c.SalesNo = "S9"; });
    p.put("Vendor", [](data::Context& c) {
        c.VEN.Vendor_ = "Parts Inc";
        c.VEN.AccountNo = "ACC-1";
        c.VEN.SalesNo = "S1";
        c.VEN.Balance = -5;
    });
    // Would select nobody if it were applied, as the sales people are S1 and S2. It must still be
    // there after all three runs.
    data::GLO().QBEFilter = "SAL:SalesNo = 'S9'";
    // The commission rate follows this picture, so 7.5 prints as 7.500, while the balances keep
    // two decimals.
    data::GLO().CurrencyName6 = "@n6.3";

    EXPECT_EQ(
        p.body("Prn:SalesPersonName"),
        (Trace{
            "detail: Sam Adams | S2 | Gross Profit Co | 7.500 | Commission Type: | Commission Rate:",
            "detail: Sam Bell | S1 | *****6789 | Gross Profit Co | 7.500 | Commission Type: | Commission Rate:", ""}));
    testing_support::expectGolden("salespersonname", p.pages);
    const std::string header = " | Customer # | Name/Company | Phone # | Balance";
    // Adams comes before Bell by last name, though S1 is the lower number and was inserted first.
    // Adams has no customers, and the blank row shows as "detail: 0.00" because an empty balance
    // still prints as a figure.
    EXPECT_EQ(p.body("Prn:SalesPersonCustomerName"),
              (Trace{"salesmanHeader: Sam Adams | S2 | Gross Profit Co | 7.500" + header, "detail: 0.00",
                     "salesmanHeader: Sam Bell | S1 | *****6789 | Gross Profit Co | 7.500" + header,
                     "detail: A1 | Ann Lee | Acme Tools | 555-0100 | -12.50", ""}));
    testing_support::expectGolden("salespersoncustomername", p.pages);
    const std::string vendors = " | Account # | Vendor | Phone # | Balance";
    // The vendor was stored without a phone number, so its line goes from the name straight to the
    // balance.
    EXPECT_EQ(p.body("Prn:SalesPersonVendorName"),
              (Trace{"salesmanHeader: Sam Adams | S2 | Gross Profit Co | 7.500" + vendors, "detail: 0.00",
                     "salesmanHeader: Sam Bell | S1 | *****6789 | Gross Profit Co | 7.500" + vendors,
                     "detail: ACC-1 | Parts Inc | -5.00", ""}));
    testing_support::expectGolden("salespersonvendorname", p.pages);
    EXPECT_EQ(data::GLO().QBEFilter, "SAL:SalesNo = 'S9'");
}
