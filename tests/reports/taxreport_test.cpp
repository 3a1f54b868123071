/*
 * Runs the tax reports over invoices written as records and compares the printed lines, totals,
 * captions and titles with figures worked out by hand; one test calls the tax rule directly.
 * TaxWorld writes the records and answers the date prompt. Its body method sets the dates,
 * previews a report, keeps the pages and returns their text without header and footer. From that
 * text bandsNamed picks the lines of one band and figures turns a line into numbers, while
 * captions and titles are read from the kept pages. Records must be written before body is called.
 */
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "data/rules/InvoiceTaxes.h"
#include "tests/reports/ReportTestSupport.h"

#include <QStringList>

using namespace report_tests;
using files::Level;

namespace {

// Filled by position: {100, 10, 7.2, 0.9, 0.45} is an amount of 100 with a discount of 10, then
// tax, county and city tax. Values left out at the end are 0, so {100} is an untaxed line.
struct Line {
    double amount = 0, discount = 0, tax = 0, county = 0, city = 0, gst = 0;
};

// Also filled by position, so {3, 0, 0, 0, true} is a void memo with a tax of 3. It has no amount,
// since a credit memo lowers the taxes and leaves the sales alone.
struct Memo {
    double tax = 0, county = 0, city = 0, gst = 0;
    bool isVoid = false;
};

// Invoices, their lines and credit memos, customers; the date prompt stands
// in with the dates the test chose (or cancels).
struct TaxWorld : Program {
    std::int32_t from = 0, to = 0;

    TaxWorld(const std::function<void(data::SetUp&)>& company = {})
    {
        setRep();
        writeCompany(company);
        data::GLO().PrintPreview = 1;
        data::GLO().QBEFilter = "";
        // Two decimals for the sales and five for the taxes, which is why the expected lines read
        // like "100.00 | 8.00000".
        data::GLO().CurrencyName = "@n12.2";
        data::GLO().CurrencyName4 = "@n13.5";
        standInDatePrompt(from, to);
        data::Context ctx(tw.world());
        // The casts give the list one common element type. EXPECT is used because ASSERT returns
        // from its function and does not compile in a constructor.
        for (files::FileManager* fm : {static_cast<files::FileManager*>(&ctx.Access.Invoice),
                                       static_cast<files::FileManager*>(&ctx.Access.Description),
                                       static_cast<files::FileManager*>(&ctx.Access.Credit),
                                       static_cast<files::FileManager*>(&ctx.Access.Customer)})
            EXPECT_EQ(fm->open(), Level::Benign);
    }

    // Fields not given stay empty, so a customer can lack the state, county or company that a
    // regional report groups by.
    void customer(const char* no, const char* country, const char* state = "", const char* county = "",
                  const char* company = "")
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Customer.open(), Level::Benign);
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = no;
        ctx.CUS.Country = country;
        ctx.CUS.State = state;
        ctx.CUS.County = county;
        ctx.CUS.Company = company;
        ASSERT_EQ(ctx.Access.Customer.insert(), Level::Benign) << no;
    }

    // An invoice with its stored taxes and one line per entry.
    void invoice(int no, const char* customer, std::int32_t date, const std::vector<Line>& lines,
                 const std::function<void(data::Invoice&)>& change = {})
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Description.open(), Level::Benign);
        data::Invoice::table().clear(ctx.INV);
        ctx.INV.InvoiceNo = no;
        ctx.INV.CustomerNo = customer;
        ctx.INV.Date = date;
        // Year and month are stored beside the date and must agree with it, because there are
        // reports that choose invoices by month and not by day.
        ctx.INV.Year = picture::year(date);
        ctx.INV.Month = picture::month(date);
        ctx.INV.DISPLAYCURRENCYTYPE = "x,xxx.xx";
        // The invoice's own taxes are the sums over its lines: taxes of 4 and -1.6 store 2.4. The
        // cleared record makes the sums start from 0.
        for (const Line& l : lines) {
            ctx.INV.Tax += l.tax;
            ctx.INV.COUNTYTAX += l.county;
            ctx.INV.CITYTAX += l.city;
            ctx.INV.GST += l.gst;
        }
        // Comes after the sums and before the insert, so a test can add shipping, labor or flags,
        // or override a tax.
        if (change)
            change(ctx.INV);
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign) << no;
        int item = 0;
        for (const Line& l : lines) {
            data::Description::table().clear(ctx.DEC);
            ctx.DEC.InvoiceNo = no;
            // Items count from 1 in the order the lines are given.
            ctx.DEC.ItemNo = ++item;
            // The amount is stored before the discount, which goes in its own field; 100 less 10
            // is counted as a sale of 90.
            ctx.DEC.AMOUNT = l.amount;
            ctx.DEC.DISCOUNTAMOUNT = l.discount;
            ctx.DEC.TAX = l.tax;
            ctx.DEC.COUNTYTAX = l.county;
            ctx.DEC.CITYTAX = l.city;
            ctx.DEC.GST = l.gst;
            ASSERT_EQ(ctx.Access.Description.insert(), Level::Benign);
        }
    }

    // Ties the memo to its invoice by number alone. Several memos may name the same invoice, and
    // their taxes then add up.
    void memo(int invoiceNo, const Memo& m)
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Credit.open(), Level::Benign);
        data::Credit::table().clear(ctx.CRE);
        ctx.CRE.INVOICENO = invoiceNo;
        ctx.CRE.TAX = m.tax;
        ctx.CRE.COUNTYTAX = m.county;
        ctx.CRE.CITYTAX = m.city;
        ctx.CRE.GST = m.gst;
        ctx.CRE.VoidCreditMemo = m.isVoid ? 1 : 0;
        ASSERT_EQ(ctx.Access.Credit.insert(), Level::Benign);
    }

    // The previewed pages of a run over the dates; the body without header and footer.
    Trace body(const char* procedure, std::int32_t start, std::int32_t end)
    {
        from = start;
        to = end;
        // Kept besides the returned text, since the title and the column captions are looked up on
        // the pages.
        pages = previewPages(procedure);
        return trace(pages, {"header", "footer"});
    }
    // Holds the latest run only; the next call of body replaces it, so a reference to one of its
    // pages must not outlive that call.
    reportkit::PageList pages;
};

std::int32_t day(int y, int m, int d)
{
    return picture::date(y, m, d);
}

// Takes the lines that begin with the band's name, in their printed order. The match is on the
// beginning only, so a name that starts another band's name would bring in both.
Trace bandsNamed(const Trace& t, const std::string& band)
{
    Trace out;
    for (const std::string& line : t)
        if (line.rfind(band, 0) == 0)
            out.push_back(line);
    return out;
}

// The figures of a traced line, after its label when it has one.
std::vector<double> figures(const std::string& line)
{
    std::vector<double> out;
    QString text = QString::fromStdString(line);
    // Without a colon indexOf gives -1, and the text is then taken from its start.
    text = text.mid(text.indexOf(QLatin1Char(':')) + 1);
    for (const QString& part : text.split(QLatin1Char('|'))) {
        bool ok = false;
        const double v = QString(part).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
        if (ok)
            out.push_back(v);
    }
    return out;
}

// Five groupings, each by year, month and day, and the paid-invoice run. The tests read what to
// expect out of these names, such as "Annual", "Daily" or "County", so a new entry has to follow
// the same pattern.
const char* const AllMembers[] = {
    "Prn:TaxAnnualCountry",   "Prn:TaxMonthlyCountry",   "Prn:TaxDailyCountry",   "Prn:TaxAnnualState",
    "Prn:TaxMonthlyState",    "Prn:TaxDailyState",       "Prn:TaxAnnualCounty",   "Prn:TaxMonthlyCounty",
    "Prn:TaxDailyCounty",     "Prn:TaxAnnualCompany",    "Prn:TaxMonthlyCompany", "Prn:TaxDailyCompany",
    "Prn:TaxAnnualTotalSale", "Prn:TaxMonthlyTotalSale", "Prn:TaxDailyTotalSale", "Prn:TaxDailyTotalSaleOnPaidInvoice"};

// "Country" does not contain "County", so the country reports are not caught here.
bool countyMember(const std::string& m)
{
    return m.find("County") != std::string::npos;
}

} // namespace

// One invoice's contribution: its lines at their net amounts, taxable when
// any tax is above zero; shipping and labor by the company's flags; every
// credit memo but a void one lowers the taxes, never the sales.
TEST(TaxReports, addInvoiceTaxes)
{
    TaxWorld p;
    // The fields after the memos are the expected results, in the order in which they are checked
    // below.
    struct Case {
        const char* name;
        std::vector<Line> lines;
        double shipping, labor;
        bool taxShipping, taxLabor;
        std::vector<Memo> memos;
        double taxable, nonTaxable, tax, county, city, gst;
    };
    // In the negative return line, the -20 has a tax of -1.6, which is not above zero, so it
    // counts as non-taxable while its tax still lowers 4 to 2.4. Two credit memos take 8 - 2 - 1 =
    // 5, and with the second one void 8 - 2 = 6. A memo above the invoice leaves 8 - 10 = -2: the
    // result is not held at zero.
    const Case cases[] = {
        {"no lines", {}, 5, 7, true, false, {}, 5, 7, 0, 0, 0, 0},
        {"zero taxes", {{100}}, 0, 0, false, false, {}, 0, 100, 0, 0, 0, 0},
        {"negative return line", {{50, 0, 4}, {-20, 0, -1.6}}, 0, 0, false, false, {}, 50, -20, 2.4, 0, 0, 0},
        {"GST only", {{40, 0, 0, 0, 0, 2.8}}, 0, 0, false, false, {}, 40, 0, 0, 0, 0, 2.8},
        {"discounted line", {{100, 10, 7.2, 0.9, 0.45}}, 0, 0, false, false, {}, 90, 0, 7.2, 0.9, 0.45, 0},
        {"neither charge taxed", {}, 5, 7, false, false, {}, 0, 12, 0, 0, 0, 0},
        {"labor taxed", {}, 5, 7, false, true, {}, 7, 5, 0, 0, 0, 0},
        {"both taxed", {}, 5, 7, true, true, {}, 12, 0, 0, 0, 0, 0},
        {"two credit memos", {{100, 0, 8, 1}}, 0, 0, false, false, {{2, 0.5}, {1, 0.25}}, 100, 0, 5, 0.25, 0, 0},
        {"a void memo", {{100, 0, 8, 1}}, 0, 0, false, false, {{2, 0.5}, {3, 0, 0, 0, true}}, 100, 0, 6, 0.5, 0, 0},
        {"memo above the invoice", {{100, 0, 8, 1, 0.5}}, 0, 0, false, false, {{10, 2, 1}}, 100, 0, -2, -1, -0.5, 0},
    };
    int no = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an invoice number of its own, since they all share one world and a memo
        // finds its invoice by that number.
        ++no;
        p.invoice(no, "C1", day(2004, 1, 10), c.lines, [&](data::Invoice& i) {
            i.SHIPPING = c.shipping;
            i.LABOR = c.labor;
        });
        for (const Memo& m : c.memos)
            p.memo(no, m);
        // The invoice is read back through a fresh context, so the rule works from the stored
        // record.
        data::Context ctx(p.tw.world());
        ctx.INV.InvoiceNo = no;
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key), Level::Benign);
        // Only the invoice record and the connection are passed; the lines and credit memos are
        // not, though the results depend on them.
        const rules::InvoiceTaxes t = rules::AddInvoiceTaxes(ctx.connection(), ctx.INV, {c.taxShipping, c.taxLabor});
        EXPECT_EQ(t.status, files::Status::Ok);
        EXPECT_DOUBLE_EQ(t.taxableSales, c.taxable);
        EXPECT_DOUBLE_EQ(t.nonTaxableSales, c.nonTaxable);
        // The taxes are sums of fractions such as 4 and -1.6 that binary numbers do not hold
        // exactly, hence the tolerance.
        EXPECT_NEAR(t.tax, c.tax, 1e-9);
        EXPECT_NEAR(t.countyTax, c.county, 1e-9);
        EXPECT_NEAR(t.cityTax, c.city, 1e-9);
        EXPECT_NEAR(t.gst, c.gst, 1e-9);
    }
}

// Which invoices a run takes: months by year and month together, the one
// month of a regional monthly run, a day; the total-sale monthly run takes
// any range of days.
TEST(TaxReports, theRangeOfEachPeriod)
{
    TaxWorld p;
    p.customer("C1", "USA");
    int no = 0;
    // One invoice on the 10th of each month for two years, 24 in all, so the number of lines shows
    // which months or days were taken.
    for (int year = 2003; year <= 2004; ++year)
        for (int month = 1; month <= 12; ++month)
            p.invoice(++no, "C1", day(year, month, 10), {{100, 0, 8}});
    struct Case {
        const char* member;
        std::int32_t from, to;
        std::size_t lines;
    };
    // From 3/15/2003 to 6/10/2004 the annual runs take whole months: March 2003 counts although
    // its invoice is dated before the 15th, giving 10 + 6 = 16. From 5/10 to 8/3 the total-sale
    // monthly run goes by days and finds May, June and July, as August's invoice falls on the
    // 10th; the country run takes May alone.
    const Case cases[] = {
        {"Prn:TaxAnnualTotalSale", day(2003, 11, 1), day(2004, 2, 28), 4},
        {"Prn:TaxAnnualCountry", day(2003, 11, 1), day(2004, 2, 28), 4},
        {"Prn:TaxAnnualTotalSale", day(2003, 3, 15), day(2004, 6, 10), 16},
        {"Prn:TaxAnnualState", day(2003, 3, 15), day(2004, 6, 10), 16},
        {"Prn:TaxAnnualCompany", day(2004, 1, 1), day(2004, 12, 31), 12},
        {"Prn:TaxMonthlyCountry", day(2004, 5, 10), day(2004, 8, 3), 1},
        {"Prn:TaxMonthlyTotalSale", day(2004, 5, 10), day(2004, 8, 3), 3},
        {"Prn:TaxDailyCountry", day(2004, 5, 10), day(2004, 5, 10), 1},
        {"Prn:TaxDailyTotalSale", day(2004, 5, 11), day(2004, 5, 11), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + std::to_string(c.lines));
        const Trace body = p.body(c.member, c.from, c.to);
        // No two invoices share a month, so each one taken makes exactly one period line.
        EXPECT_EQ(bandsNamed(body, "periodFooter").size(), c.lines);
        // A run that finds nothing prints no totals line at all.
        EXPECT_EQ(bandsNamed(body, "totals").size(), c.lines > 0 ? 1u : 0u);
    }
    const Trace may = p.body("Prn:TaxMonthlyCountry", day(2004, 5, 10), day(2004, 8, 3));
    EXPECT_EQ(textOf(p.pages[0], "MONTHANDYEAR"), "May 2004");
}

// Read by region, period, customer, invoice: the two customers' January
// invoices make one line, their February ones another, and the country one total.
TEST(TaxReports, onePeriodLineForEveryCustomerOfARegion)
{
    TaxWorld p;
    p.customer("C1", "USA", "NY");
    p.customer("C2", "USA", "NY");
    // By number the invoices go January, February, January, February. Grouped by customer before
    // period, each month would appear twice.
    p.invoice(1, "C1", day(2004, 1, 5), {{100, 0, 8}});
    p.invoice(2, "C1", day(2004, 2, 5), {{200, 0, 16}});
    p.invoice(3, "C2", day(2004, 1, 20), {{10}});
    p.invoice(4, "C2", day(2004, 2, 20), {{20}});
    // The columns are non-taxable sales, taxable sales, tax, county tax and city tax. January
    // joins the untaxed 10 of C2 with the 100 and its tax of 8 of C1.
    EXPECT_EQ(p.body("Prn:TaxAnnualCountry", day(2004, 1, 1), day(2004, 12, 31)),
              (Trace{"regionHeader: USA", "periodFooter: January 2004 | 10.00 | 100.00 | 8.00000 | 0.00000 | 0.00000",
                     "periodFooter: February 2004 | 20.00 | 200.00 | 16.00000 | 0.00000 | 0.00000",
                     "regionFooter: 30.00 | 300.00 | 24.00000 | 0.00000 | 0.00000",
                     "totals: 30.00 | 300.00 | 24.00000 | 0.00000 | 0.00000 | Report Totals:", ""}));
    EXPECT_EQ(textOf(p.pages[0], "Title"), "Tax Consolidation Report (By Country) - 2004");
}

// Every member under every tax system: the tax caption, which tax columns
// print, and the title with the years, the dates or none.
TEST(TaxReports, captionsColumnsAndTitlesByTaxSystem)
{
    struct System {
        const char* name;
        int graduated;
        const char* caption;
        bool gst, countyCity;
    };
    // The graduated tax turns the caption "State" into "TAX" and drops the county and city
    // columns. The name in lower case keeps the caption "State" but is expected without those two
    // columns.
    const System systems[] = {
        {"Canadian (GST/PST)", 0, "PST", true, false},    {"Canadian (HST)", 0, "HST", false, false},
        {"United States (TAX)", 0, "State", false, true}, {"United States (TAX)", 1, "TAX", false, false},
        {"European (VAT)", 0, "VAT", false, false},       {"International (GST)", 0, "GST", false, false},
        {"Australia (GST)", 0, "GST", false, false},      {"united states (tax)", 0, "State", false, false},
    };
    for (const System& s : systems) {
        SCOPED_TRACE(std::string(s.name) + (s.graduated ? " graduated" : ""));
        // The tax system is part of the company record, which the constructor writes, so every
        // system needs a world of its own.
        TaxWorld p([&](data::SetUp& set) {
            set.DisplayTaxType = s.name;
            set.GraduatedTax = s.graduated;
        });
        p.customer("C1", "USA", "NY", "Kings", "Acme");
        // All four taxes are above zero, so a column that is missing is missing because of the tax
        // system and not for want of a figure.
        p.invoice(1, "C1", day(2004, 3, 10), {{100, 0, 8, 1, 0.5, 2}});
        for (const char* member : AllMembers) {
            SCOPED_TRACE(member);
            // The range runs into a second year so that a title has two different years or dates
            // to show; the invoice lies in its first month, where the regional monthly runs find
            // it too.
            p.body(member, day(2004, 3, 1), day(2005, 3, 31));
            ASSERT_FALSE(p.pages.empty());
            const reportkit::Page& page = p.pages[0];
            // The county reports show the county caption under every system, even those that have
            // no county column elsewhere.
            if (countyMember(member)) {
                EXPECT_EQ(textOf(page, "Caption:INV:COUNTYTAX"), "County");
                EXPECT_FALSE(printedControl(page, "Caption:INV:Tax"));
                EXPECT_FALSE(printedControl(page, "Caption:INV:GST"));
            } else {
                EXPECT_EQ(textOf(page, "Caption:INV:Tax"), s.caption);
                EXPECT_EQ(textOf(page, "Caption:INV:GST"), s.gst ? "GST" : "");
                EXPECT_EQ(textOf(page, "Caption:INV:COUNTYTAX"), s.countyCity ? "County" : "");
                EXPECT_EQ(textOf(page, "Caption:INV:CITYTAX"), s.countyCity ? "City" : "");
                EXPECT_EQ(printedControl(page, "ReportCITYTAX"), s.countyCity);
            }
            const std::string m = member;
            const QString title = textOf(page, "Title");
            // "Annual" is tested first, so the annual total-sale report is expected to show its
            // years. The monthly reports and the daily total-sale ones fall through to the last
            // branch and show no dates.
            if (m.find("Annual") != std::string::npos)
                EXPECT_TRUE(title.endsWith(" - 2004 thru 2005")) << title.toStdString();
            else if (m.find("Daily") != std::string::npos && m.find("Total") == std::string::npos)
                EXPECT_TRUE(title.endsWith(" - 3/01/2004 thru 3/31/2005")) << title.toStdString();
            else
                EXPECT_FALSE(title.contains(" - ")) << title.toStdString();
        }
    }
}

// A customer list's query narrows the run but lets in no quote and no void;
// it asks no dates, the title shows none, and the query is used up.
TEST(TaxReports, aHandedOverQuery)
{
    TaxWorld p;
    p.customer("C1", "USA");
    p.customer("C2", "CAN");
    // Dated 2001, well outside the dates given to body below, so it can be counted only if the run
    // never asked for dates.
    p.invoice(1, "C1", day(2001, 1, 5), {{100, 0, 8}});
    p.invoice(2, "C1", day(2004, 1, 5), {{50, 0, 4}}, [](data::Invoice& i) { i.Quotes = 1; });
    p.invoice(3, "C1", day(2004, 1, 6), {{70, 0, 5}}, [](data::Invoice& i) { i.VoidInvoice = 1; });
    p.invoice(4, "C2", day(2004, 1, 7), {{30}});
    for (const char* member : {"Prn:TaxAnnualCountry", "Prn:TaxAnnualTotalSale", "Prn:TaxDailyState"}) {
        SCOPED_TRACE(member);
        // Set again for each report, because a run empties it.
        data::GLO().QBEFilter = "CUS:Country = 'USA'";
        // A prompt would have run on these dates.
        const Trace body = p.body(member, day(2004, 1, 1), day(2004, 1, 1));
        const Trace totals = bandsNamed(body, "totals");
        ASSERT_EQ(totals.size(), 1u);
        // Only invoice 1 is left. With the quote and the void one let in, taxable sales would be
        // 100 + 50 + 70 = 220.
        EXPECT_EQ(figures(totals.front()), (std::vector<double>{0, 100, 8, 0, 0}));
        EXPECT_FALSE(textOf(p.pages[0], "Title").contains(" - "));
        EXPECT_EQ(data::GLO().QBEFilter, "");
    }
}

// The same year of invoices, regional and by date alone: the lines add up to
// the totals in every member, and the annual members agree. An invoice
// without a customer counts only by date alone; the paid-in-full run takes
// what is settled at two decimals.
TEST(TaxReports, totalsEqualTheLinesAndTheAnnualReportsAgree)
{
    TaxWorld p([](data::SetUp& s) { s.TAXSHIPPING = 1; });
    p.customer("C1", "USA", "NY", "Kings", "Acme");
    p.customer("C2", "USA", "NJ", "Essex", "Bolt");
    p.customer("C3", "CAN", "ON", "", "Maple");
    const char* customers[] = {"C1", "C2", "C3"};
    int no = 0;
    for (int month = 1; month <= 12; ++month)
        for (int k = 0; k < 3; ++k) {
            ++no;
            // Every customer gets one invoice a month, on the 3rd, 12th or 21st. The first line is
            // taxed, and discounted on every fourth invoice; the second is untaxed and worth 0, 10
            // or 20.
            p.invoice(no, customers[(month + k) % 3], day(2004, month, 3 + 9 * k),
                      {{100.0 + no, no % 4 == 0 ? 5.0 : 0.0, 7.25, 0.5, 0.25}, {10.0 * k}}, [&](data::Invoice& i) {
                          i.SHIPPING = k;
                          // Of the three amounts owed each month, 0 and 0.004 are nothing at two
                          // decimals, while 0.01 is still open.
                          i.AmountOwed = k == 0 ? 0 : k == 1 ? 0.004 : 0.01;
                      });
            if (no % 5 == 0)
                p.memo(no, {1.5, 0.1, 0.05});
        }
    std::map<std::string, Trace> totals;
    for (const char* member : AllMembers) {
        SCOPED_TRACE(member);
        const Trace body = p.body(member, day(2004, 1, 1), day(2004, 12, 31));
        const bool county = countyMember(member);
        // at(0) throws when there is no totals line, so the test fails there and does not read
        // past an empty list.
        const std::vector<double> reported = figures(bandsNamed(body, "totals").at(0));
        std::vector<double> sum(reported.size());
        for (const std::string& line : bandsNamed(body, "periodFooter")) {
            const std::vector<double> f = figures(line);
            // Without equal lengths the sums below would run past the end or mix up columns.
            ASSERT_EQ(f.size(), sum.size()) << line;
            for (std::size_t i = 0; i < f.size(); ++i)
                sum[i] += f[i];
        }
        for (std::size_t i = 0; i < sum.size(); ++i)
            EXPECT_NEAR(sum[i], reported[i], 0.005) << i;
        // The county reports print three figures where the others print five, which is why they
        // are left out of the comparison of totals below.
        EXPECT_EQ(reported.size(), county ? 3u : 5u);
        totals[member] = bandsNamed(body, "totals");
        // mid(4) cuts off "Prn:", so each report has a golden file of its own, such as
        // "tax_taxannualcountry".
        testing_support::expectGolden(QStringLiteral("tax_%1").arg(QString::fromLatin1(member).mid(4).toLower()),
                                      p.pages);
    }
    for (const char* member : {"Prn:TaxAnnualCountry", "Prn:TaxAnnualState", "Prn:TaxAnnualCompany"})
        EXPECT_EQ(totals[member], totals["Prn:TaxAnnualTotalSale"]) << member;
    EXPECT_EQ(totals["Prn:TaxDailyCountry"], totals["Prn:TaxAnnualTotalSale"]);

    // Paid in full: two invoices a month; then one without a customer.
    const Trace paid = p.body("Prn:TaxDailyTotalSaleOnPaidInvoice", day(2004, 1, 1), day(2004, 12, 31));
    // Two settled invoices a month, each on a day of its own, make 12 * 2 = 24 lines.
    EXPECT_EQ(bandsNamed(paid, "periodFooter").size(), 24u);
    // No customer "GONE" was ever written, so the invoice belongs to no state and is missing from
    // the regional report.
    p.invoice(++no, "GONE", day(2004, 6, 30), {{1000}});
    const Trace state = bandsNamed(p.body("Prn:TaxAnnualState", day(2004, 1, 1), day(2004, 12, 31)), "totals");
    const Trace all = bandsNamed(p.body("Prn:TaxAnnualTotalSale", day(2004, 1, 1), day(2004, 12, 31)), "totals");
    // The first figure is the non-taxable sales, where the untaxed 1000 goes; the two reports
    // differ by exactly that invoice.
    EXPECT_NEAR(figures(all.at(0))[0], figures(state.at(0))[0] + 1000, 0.001);
}
