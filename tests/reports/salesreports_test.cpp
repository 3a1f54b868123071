#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "data/tagging/Tagging.h"
#include "shared/prompts/Prompts.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/QueryPlans.h"

#include <QStringList>

using namespace report_tests;
using files::Level;

namespace {

std::int32_t day(int y, int m, int d)
{
    return picture::date(y, m, d);
}

// Finance records, their invoices and the month's expenses; the date prompt
// stands in with the dates the test chose.
struct SalesWorld : Program {
    std::int32_t from = 0, to = 0;
    reportkit::PageList pages;

    explicit SalesWorld(const std::function<void(data::SetUp&)>& company = {}, bool realPrompt = false)
    {
        setRep();
        writeCompany(company);
        data::GLO().PrintPreview = 1;
        data::GLO().QBEFilter = "";
        data::GLO().CurrencyName = "@n12.2";
        if (realPrompt)
            routines::registerPrompts(runtime::Runtime::get());
        else
            standInPrompt();
    }

    void standInPrompt() { standInDatePrompt(from, to); }

    // A finance record of the day; flagged as its invoice's when it names one.
    void finance(std::int32_t date, const char* kind, double paid, int invoiceNo = 0,
                 const std::function<void(data::Finance&)>& more = {})
    {
        add<data::Finance>([&](data::Finance& f) {
            f.Date = date;
            f.Year = picture::year(date);
            f.Month = picture::month(date);
            f.DisplayPaymentTerms = kind;
            f.AmountPaid = paid;
            f.InvoiceNo = invoiceNo;
            f.CheckInvoice = invoiceNo != 0 ? 1 : 0;
            if (more)
                more(f);
        });
    }

    // An invoice whose figures are its number times these amounts.
    void invoice(int no, std::int32_t date, bool isVoid = false)
    {
        add<data::Invoice>([&](data::Invoice& i) {
            i.InvoiceNo = no;
            i.Date = date;
            i.COST = 40 * no;
            i.RETAIL = 100 * no;
            i.TOTALDISCOUNT = 90 * no;
            i.TotalDue = 110 * no;
            i.Tax = 5 * no;
            i.GST = 2 * no;
            i.COUNTYTAX = 3 * no;
            i.CITYTAX = 1 * no;
            i.LABOR = 7 * no;
            i.SHIPPING = 8 * no;
            i.COD = 4 * no;
            i.VoidInvoice = isVoid ? 1 : 0;
        });
    }

    void expense(int year, int month, double amount)
    {
        add<data::Account>([&](data::Account& a) {
            a.Year = year;
            a.Month = month;
            a.Date = day(year, month, 1);
            a.AmountPaid = amount;
        });
    }

    Trace body(const char* procedure, std::int32_t start, std::int32_t end)
    {
        from = start;
        to = end;
        pages = previewPages(procedure);
        return trace(pages, {"header", "footer"});
    }

    struct Rep {
        const char* no;
        const char* name;
        bool allow = true;
        const char* type = "Total Gross";
        double rate = 10;
        const char* ssan = "";
    };
    void salesman(const Rep& rep, bool tagged = true)
    {
        add<data::Salesman>([&](data::Salesman& s) {
            s.SalesNo = rep.no;
            s.SALESMAN = rep.name;
            s.ALLOWCOMMISSION = rep.allow ? 1 : 0;
            s.DISPLAYGROSSPROFITCOMMISSION = rep.type;
            s.COMMISSIONRATE = rep.rate;
            s.SSAN = rep.ssan;
        });
        if (tagged) {
            data::Context ctx(tw.world());
            data::SETTAGPOS_(ctx, 7, rep.no);
        }
    }
    int salesTags()
    {
        data::Context ctx(tw.world());
        return data::CNTTAGPOS_(ctx, 7);
    }

    // A sales person's invoice: retail 100, cost 60, total due 110, owing as given.
    void sale(int no, const char* salesNo, std::int32_t date, double owed = 0,
              const std::function<void(data::Invoice&)>& more = {})
    {
        add<data::Invoice>([&](data::Invoice& i) {
            i.InvoiceNo = no;
            i.SalesmanNo = salesNo;
            i.CustomerNo = "C1";
            i.CUSTOMER = "Ann Smith";
            i.Date = date;
            i.Year = picture::year(date);
            i.Month = picture::month(date);
            i.RETAIL = 100;
            i.COST = 60;
            i.TOTALDISCOUNT = 100;
            i.TotalDue = 110;
            i.Tax = 6;
            i.COUNTYTAX = 3;
            i.CITYTAX = 1;
            i.AmountOwed = owed;
            i.DISPLAYCURRENCYTYPE = "x,xxx.xx";
            if (more)
                more(i);
        });
    }

    // The run straight to the settings' printer, a PDF file here: its text.
    QString pdf(const char* procedure)
    {
        data::GLO().PrintPreview = 0;
        StartedRun printed{QString::fromLatin1(procedure)};
        EXPECT_TRUE(printed.ended());
        EXPECT_EQ(printed.response, 1);
        data::GLO().PrintPreview = 1;
        if (qEnvironmentVariableIsSet("KEEP_PDF"))
            QFile::copy(this->printed(), qEnvironmentVariable("KEEP_PDF") + QLatin1Char('/') +
                                             QString::fromLatin1(procedure).mid(4) + ".pdf");
        return pdfText(this->printed());
    }

    // A run whose prompt the operator answers with one date, as typed; the
    // role and the prompt's form as it stood, its pages kept.
    struct OneDate {
        QString role;
        bool endShown = true;
        int response = -1;
    };
    OneDate oneDate(const char* procedure, const char* typed)
    {
        OneDate out;
        StartedRun run{QString::fromLatin1(procedure)};
        QWidget* prompt = waitForDatePrompt();
        EXPECT_TRUE(prompt) << procedure;
        if (!prompt)
            return out;
        out.role = data::GLO().SelectString.qstr();
        out.endShown = prompt->findChild<QWidget*>("EndDate")->isVisible();
        testing_support::type(prompt, "StartDate", typed);
        QTest::mouseClick(prompt->findChild<QPushButton*>("OK"), Qt::LeftButton);
        EXPECT_TRUE(run.previewed()) << procedure;
        out.response = run.response;
        pages = run.pages;
        return out;
    }

    QStringList figure(const char* control) const { return lines(pages, QString::fromLatin1(control)); }
    // The same, joined, for messages that read.
    std::string joined(const char* control) const { return figure(control).join(',').toStdString(); }
};

// The figures of one band's controls, by the run value each sums.
const char* const Values[] = {
    "COST",           "PRICE",         "DISCOUNTSUBTOTAL", "TOTAL",           "PROFIT",           "BUSINESSEXPENSE",
    "TOTALRECEIPTS",  "STATETAX",      "GSTTAX",           "CITYTAX",         "LABOR",            "SHIPPING",
    "COD",            "CREDITMEMOBALANCE", "CATIBALANCE",  "AMEXBALANCE",     "CASHBALANCE",      "CHECKBALANCE",
    "CCBALANCE",      "DEBITBALANCE",  "DINERSBALANCE",    "DISCOVERBALANCE", "MASTERCARDBALANCE", "MONEYORDERBALANCE",
    "ONACCOUNTBALANCE", "PAYPALBALANCE", "VISABALANCE",    "WTBALANCE"};

} // namespace

// Two days of receipts: kinds feed their rows with their signs, a credit
// memo counts positive and in no receipt, an invoice counts once however
// many flagged records it has, a void one not at all, and the totals band
// adds the days up.
TEST(DailyConsolidation, daysAddTheirReceiptsByKindAndEachInvoiceOnce)
{
    SalesWorld w;
    const std::int32_t d1 = day(2004, 3, 15), d2 = day(2004, 3, 16);
    w.invoice(1, d1);
    w.invoice(2, d1, true);
    w.finance(d1, "Visa", 100, 1);
    w.finance(d1, "Cash", 10, 1); // the same invoice again
    w.finance(d1, "Visa", -50);
    w.finance(d1, "Check", 20, 2);
    w.finance(d2, "Cash", -20, 0, [](data::Finance& f) { f.CreditMemoNo = 3; });
    w.finance(d2, "On Account", 30);
    w.finance(d2, "cash", 5);
    w.finance(d2, "COD", 7);
    w.finance(d2, "", 0, 0, [](data::Finance& f) {
        f.CreditMemoNo = 4;
        f.AmountDue = -12;
    });
    w.finance(day(2004, 3, 17), "Visa", 999); // out of the range
    w.expense(2004, 3, 300);
    w.expense(2004, 4, 77);

    const Trace t = w.body("Prn:ConsolidationDailySale", d1, d2);
    EXPECT_EQ(w.joined("DayVISABALANCE"), "50.00,0.00");
    EXPECT_EQ(w.joined("DayCASHBALANCE"), "10.00,5.00");
    EXPECT_EQ(w.joined("DayCHECKBALANCE"), "20.00,0.00");
    EXPECT_EQ(w.joined("DayONACCOUNTBALANCE"), "0.00,30.00");
    EXPECT_EQ(w.joined("DayCREDITMEMOBALANCE"), "0.00,32.00");
    EXPECT_EQ(w.joined("DayTOTALRECEIPTS"), "80.00,42.00");
    EXPECT_EQ(w.joined("DayCOST"), "40.00,0.00");
    EXPECT_EQ(w.joined("DayTOTAL"), "110.00,0.00");
    EXPECT_EQ(w.joined("DayCOD"), "4.00,0.00");
    EXPECT_EQ(w.joined("DayDISCOUNTSUBTOTAL"), "90.00,0.00");
    EXPECT_EQ(w.joined("DayPROFIT"), "50.00,0.00");
    EXPECT_EQ(w.joined("DayBUSINESSEXPENSE"), "300.00,0.00");
    EXPECT_EQ(w.joined("TOTALRECEIPTS2"), "122.00");
    EXPECT_EQ(w.joined("CREDITMEMOBALANCE2"), "32.00");
    EXPECT_EQ(w.figure("TotalsCaption").join(','), picture::format(u"@d2", d1).trimmed() + " Thru " +
                                                     picture::format(u"@d2", d2).trimmed() + " - Daily Totals");
    // The United States: the county tax in the second row, the city tax shown.
    EXPECT_EQ(w.joined("DayGSTTAX"), "3.00,0.00");
    EXPECT_EQ(w.joined("DayGSTTAXCaption"), "County Tax:,County Tax:");
    EXPECT_EQ(w.joined("CITYTAX2"), "1.00");
    testing_support::expectGolden("consolidationdailysale", w.pages);

    const QString pdf = w.pdf("Prn:ConsolidationDailySale");
    EXPECT_TRUE(pdf.contains("Total Receipts:") && pdf.contains("122.00")) << pdf.toStdString();
}

// However the days fall on the pages, a day's heading stands on the page of
// its figures: no page ends with a heading, each is followed by its block.
TEST(DailyConsolidation, aDaysHeadingNeverStandsAloneAtAPagesFoot)
{
    SalesWorld w;
    const std::int32_t start = day(2004, 3, 1);
    for (int n = 0; n < 12; ++n)
        w.finance(start + n, "Cash", 1 + n);
    const Trace t = w.body("Prn:ConsolidationDailySale", start, start + 11);
    ASSERT_GE(w.pages.size(), 3);
    int headings = 0;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].rfind("dayHeader", 0) == 0) {
            ++headings;
            ASSERT_LT(i + 1, t.size());
            EXPECT_EQ(t[i + 1].rfind("dayFooter", 0), 0u) << "after the heading of day " << headings << ": " << t[i + 1];
        }
    EXPECT_EQ(headings, 12);
}

// Each month's whole expenses come once, with its first record in the
// range, also when two Januaries follow one another.
TEST(DailyConsolidation, expensesComeOncePerMonthOfEachYear)
{
    SalesWorld w;
    w.expense(2004, 3, 300);
    w.expense(2004, 3, 25);
    w.expense(2004, 4, 77);
    w.expense(2003, 1, 11);
    w.expense(2004, 1, 13);
    w.finance(day(2004, 3, 15), "Cash", 1);
    w.finance(day(2004, 3, 31), "Cash", 1);
    w.finance(day(2004, 4, 1), "Cash", 1);
    w.finance(day(2004, 4, 14), "Cash", 1);
    w.body("Prn:ConsolidationDailySale", day(2004, 3, 15), day(2004, 4, 14));
    EXPECT_EQ(w.joined("DayBUSINESSEXPENSE"), "325.00,0.00,77.00,0.00");
    EXPECT_EQ(w.joined("BUSINESSEXPENSE2"), "402.00");

    w.finance(day(2003, 1, 20), "Cash", 1);
    w.finance(day(2004, 1, 20), "Cash", 1);
    w.body("Prn:ConsolidationDailySale", day(2003, 1, 1), day(2004, 1, 31));
    EXPECT_EQ(w.joined("DayBUSINESSEXPENSE"), "11.00,13.00");
    w.body("Prn:ConsolidationAnnualSale", day(2003, 1, 1), day(2004, 1, 31));
    EXPECT_EQ(w.joined("MonthBUSINESSEXPENSE"), "11.00,13.00");
    EXPECT_EQ(w.joined("MONTHANDYEAR"), "January 2003,January 2004");
}

// The annual report's month blocks are the daily report's days of that
// month added up, and both totals bands agree.
TEST(AnnualConsolidation, monthBlocksAreTheDaysSummed)
{
    SalesWorld w;
    const std::int32_t start = day(2003, 11, 20), end = day(2004, 2, 10);
    int no = 0;
    for (std::int32_t d = start; d <= end; d += 9) {
        ++no;
        w.invoice(no, d, no % 5 == 0);
        w.finance(d, no % 2 ? "Visa" : "Check", 10.25 * no, no);
        w.finance(d, "Cash", -1.5 * no, 0, [&](data::Finance& f) { f.CreditMemoNo = no % 3 ? 0 : no; });
    }
    w.expense(2003, 11, 40);
    w.expense(2004, 2, 60);

    w.body("Prn:ConsolidationDailySale", start, end);
    std::map<std::string, std::map<int, double>> byMonth;
    std::map<std::string, QString> dailyTotals;
    QStringList dates;
    for (const reportkit::Page& p : w.pages.pages)
        if (const QString d = textOf(p, "FIN:Date"); !d.isEmpty())
            dates << d.split('\n');
    for (const char* v : Values) {
        const QStringList days = w.figure((QStringLiteral("Day") + v).toLatin1());
        ASSERT_EQ(days.size(), dates.size()) << v;
        for (qsizetype i = 0; i < days.size(); ++i) {
            const QDate date = QDate::fromString(dates[i], "M/d/yyyy");
            byMonth[v][date.year() * 12 + date.month()] += number(days[i]);
        }
        dailyTotals[v] = w.figure((QString::fromLatin1(v) + "2").toLatin1()).join(',');
    }
    w.body("Prn:ConsolidationAnnualSale", start, end);
    EXPECT_EQ(w.figure("MONTHANDYEAR"),
              (QStringList{"November 2003", "December 2003", "January 2004", "February 2004"}));
    for (const char* v : Values) {
        const QStringList months = w.figure((QStringLiteral("Month") + v).toLatin1());
        QStringList expected;
        for (const auto& [month, sum] : byMonth[v])
            expected << QString::number(sum, 'f', 2);
        QStringList printed;
        for (const QString& m : months)
            printed << QString::number(number(m), 'f', 2);
        EXPECT_EQ(printed.join(','), expected.join(',')) << v;
        EXPECT_EQ(w.figure((QString::fromLatin1(v) + "2").toLatin1()).join(','), dailyTotals[v]) << v;
    }
    EXPECT_EQ(textOf(w.pages[0], "Title"), "Annual Sales Consolidation Report - 2003 thru 2004");
    EXPECT_EQ(w.joined("TotalsCaption"), "2003 thru 2004 - Totals");
    testing_support::expectGolden("consolidationannualsale", w.pages);
    EXPECT_TRUE(w.pdf("Prn:ConsolidationAnnualSale").contains("February 2004"));
}

// The tax system's captions of the block and of the totals band; a row
// without one does not print.
TEST(Consolidations, taxCaptionsFollowTheTaxSystemInBothBands)
{
    struct Case {
        const char* system;
        bool graduated;
        QStringList day;    // state, second, city tax; checks; shipping
        QStringList totals;
        QString monthlyState;
    };
    const Case cases[] = {
        {"Canadian (GST/PST)", false, {"PST:", "GST:", "", "Cheques:", "Shipping:"},
         {"PST", "GST:", "", "Cheques:", "Shipping:"}, "PST:"},
        {"European (VAT)", false, {"VAT:", "", "", "Cheques:", "Deliveries:"}, {"VAT", "", "", "Cheques:", "Shipping:"},
         "VAT:"},
        {"United States (TAX)", true, {"TAX:", "", "", "Checks:", "Shipping:"},
         {"State Tax:", "", "", "Checks:", "Shipping:"}, "Tax:"},
        {"United States (TAX)", false, {"State Tax:", "County Tax:", "City Tax:", "Checks:", "Shipping:"},
         {"State Tax:", "County Tax:", "City Tax:", "Checks:", "Shipping:"}, "State Tax:"},
        {"International (GST)", false, {"GST:", "", "", "Cheques:", "Shipping:"},
         {"GST", "", "", "Cheques:", "Shipping:"}, "GST:"},
        {"Australia (GST)", false, {"GST:", "", "", "Cheques:", "Shipping:"}, {"GST", "", "", "Cheques:", "Shipping:"},
         "GST:"},
        {"Canadian (HST)", false, {"HST:", "", "", "Cheques:", "Shipping:"}, {"HST", "", "", "Cheques:", "Shipping:"},
         "HST:"},
        {"", false, {"State Tax:", "", "", "Checks:", "Shipping:"}, {"State Tax:", "", "", "Checks:", "Shipping:"},
         "State Tax:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.system << " graduated " << c.graduated);
        SalesWorld w([&](data::SetUp& s) {
            s.DisplayTaxType = c.system;
            s.GraduatedTax = c.graduated ? 1 : 0;
        });
        const std::int32_t d = day(2004, 3, 15);
        w.invoice(1, d);
        w.finance(d, "Check", 5, 1);
        w.body("Prn:ConsolidationDailySale", d, d);
        auto captions = [&](const QString& prefix, const QString& suffix) {
            QStringList out;
            for (const char* v : {"STATETAX", "GSTTAX", "CITYTAX", "CHECKBALANCE", "SHIPPING"})
                out << w.figure((prefix + v + suffix + "Caption").toLatin1()).join(',');
            return out;
        };
        EXPECT_EQ(captions("Day", ""), c.day);
        EXPECT_EQ(captions("", "2"), c.totals);
        // A hidden row's amount goes with its caption.
        EXPECT_EQ(w.figure("DayGSTTAX").isEmpty(), QString(c.day[1]).isEmpty());
        w.from = d;
        w.pages = previewPages("Prn:ConsolidationMonthlySale");
        EXPECT_EQ(w.figure("MonthSTATETAXCaption").join(QLatin1Char(',')), c.monthlyState);
    }
}

// The monthly report asks one date and takes its whole month; "MonthandYear"
// stands only while its prompt is open, and the annual report's "Annual"
// likewise.
TEST(MonthlyConsolidation, asksOneDateAndTakesTheWholeMonth)
{
    SalesWorld w({}, true);
    w.finance(day(2004, 3, 1), "Cash", 1);
    w.finance(day(2004, 3, 31), "Visa", 2);
    w.finance(day(2004, 4, 1), "Visa", 500);
    w.finance(day(2003, 3, 10), "Visa", 700);
    data::GLO().SelectString = "";

    const SalesWorld::OneDate asked = w.oneDate("Prn:ConsolidationMonthlySale", "03/17/2004");
    EXPECT_EQ(asked.role, "MonthandYear");
    EXPECT_FALSE(asked.endShown);
    EXPECT_EQ(data::GLO().SelectString, "");
    EXPECT_EQ(textOf(w.pages[0], "Title"), "Sales Consolidation Report - March 2004");
    EXPECT_EQ(w.joined("MonthCASHBALANCE"), "1.00");
    EXPECT_EQ(w.joined("MonthVISABALANCE"), "2.00");
    EXPECT_EQ(w.joined("MonthTOTALCaption"), "Total:");
    EXPECT_FALSE(printedControl(w.pages[0], "StartDate"));
    testing_support::expectGolden("consolidationmonthlysale", w.pages);

    // A month without records: no block, no month in the title.
    w.oneDate("Prn:ConsolidationMonthlySale", "05/17/2004");
    EXPECT_EQ(textOf(w.pages[0], "Title"), "Sales Consolidation Report -");
    EXPECT_TRUE(w.figure("MonthCASHBALANCE").isEmpty());

    // The annual report asks a range, and leaves no role behind.
    StartedRun annual("Prn:ConsolidationAnnualSale");
    QWidget* prompt = waitForDatePrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(data::GLO().SelectString, "Annual");
    EXPECT_TRUE(prompt->findChild<QWidget*>("EndDate")->isVisible());
    answerDates(prompt, day(2004, 1, 1), day(2004, 12, 31));
    ASSERT_TRUE(annual.previewed());
    EXPECT_EQ(data::GLO().SelectString, "");
    EXPECT_EQ(lines(annual.pages, "MonthVISABALANCE"), (QStringList{"2.00", "500.00"}));
}

// Books of many years: the month asked is sought through the year-and-month
// key, never found by reading every date of the books.
TEST(MonthlyConsolidation, seeksTheMonthAskedInsteadOfWalkingTheBooks)
{
    SalesWorld w({}, true);
    w.finance(day(2004, 3, 1), "Cash", 1);
    w.finance(day(2003, 3, 10), "Visa", 700);
    w.finance(day(2004, 2, 10), "Visa", 300);
    data::GLO().SelectString = "";
    std::vector<std::string> finance;
    {
        testing_support::StatementWatch watch;
        w.oneDate("Prn:ConsolidationMonthlySale", "03/17/2004");
        for (const std::string& sql : watch.statements())
            if (sql.find("FROM \"Finance\"") != std::string::npos)
                finance.push_back(sql);
    }
    EXPECT_EQ(w.joined("MonthCASHBALANCE"), "1.00");
    EXPECT_EQ(w.joined("MonthVISABALANCE"), "0.00");
    data::Context ctx(w.tw.world());
    ASSERT_FALSE(finance.empty());
    for (const std::string& sql : finance) {
        std::string plan;
        for (const std::string& line : testing_support::queryPlan(ctx.connection(), sql))
            plan += line + "\n";
        EXPECT_NE(plan.find("USING INDEX"), std::string::npos) << sql << "\n" << plan;
        EXPECT_NE(plan.find("Year=? AND Month=?"), std::string::npos) << sql << "\n" << plan;
    }
}

// A range without records prints neither a block nor the totals band.
TEST(Consolidations, anEmptyRangePrintsTheEmptyPage)
{
    SalesWorld w;
    w.finance(day(2004, 3, 1), "Cash", 1);
    for (const char* procedure : {"Prn:ConsolidationDailySale", "Prn:ConsolidationAnnualSale"}) {
        const Trace t = w.body(procedure, day(2005, 1, 1), day(2005, 1, 31));
        EXPECT_TRUE(w.figure("CASHBALANCE2").isEmpty()) << procedure;
        EXPECT_TRUE(w.figure("TotalsCaption").isEmpty()) << procedure;
        EXPECT_EQ(w.pages.size(), 1) << procedure;
    }
}

// --- sales people -------------------------------------------------------------

// The annual report's months run across the new year, each month of each
// year its own block; quotes and voids stay out; the commission comes on
// every invoice, the paid share only on the settled ones.
TEST(SalesPersonTotals, annualMonthsRunAcrossYearsAndEachKeepsItsYear)
{
    SalesWorld w;
    w.salesman({"S1", "Bob Jones"});
    w.salesman({"S2", "Ann Lee", false});
    w.salesman({"S3", "Not Tagged"}, false);
    w.sale(1, "S1", day(2003, 11, 5));
    w.sale(2, "S1", day(2003, 12, 5), 0.01);
    w.sale(3, "S1", day(2004, 1, 5));
    w.sale(4, "S1", day(2003, 1, 5));
    w.sale(5, "S1", day(2004, 1, 6), 0, [](data::Invoice& i) { i.Quotes = 1; });
    w.sale(6, "S1", day(2004, 1, 7), 0, [](data::Invoice& i) { i.VoidInvoice = 1; });
    w.sale(7, "S2", day(2004, 1, 8));
    w.sale(8, "S3", day(2004, 1, 8));
    data::GLO().StartUp = 22;

    w.body("Prn:SalesPersonTotalAnnual", day(2003, 11, 1), day(2004, 1, 31));
    EXPECT_EQ(w.joined("SAL:SALESMAN"), "Bob Jones,Ann Lee");
    EXPECT_EQ(w.joined("MONTHANDYEAR"), "November 2003,December 2003,January 2004,January 2004");
    EXPECT_EQ(w.joined("TOTALDUEmonth"), "110.00,110.00,110.00,110.00");
    EXPECT_EQ(w.joined("TOTALDUESales"), "330.00,110.00");
    EXPECT_EQ(w.joined("SumCommission"), "33.00,0.00");
    EXPECT_EQ(w.joined("SumCommissionPaid"), "22.00,0.00");
    EXPECT_EQ(w.salesTags(), 0);
    EXPECT_EQ(data::GLO().StartUp, 0);
    testing_support::expectGolden("salespersontotalannual", w.pages);

    // January of two years stays apart; a range inside a year leaves the others out.
    data::Context ctx(w.tw.world());
    data::SETTAGPOS_(ctx, 7, "S1");
    w.body("Prn:SalesPersonTotalAnnual", day(2003, 1, 1), day(2004, 1, 31));
    EXPECT_EQ(w.joined("MONTHANDYEAR"), "January 2003,November 2003,December 2003,January 2004");
    data::SETTAGPOS_(ctx, 7, "S1");
    w.body("Prn:SalesPersonTotalAnnual", day(2003, 3, 1), day(2003, 12, 31));
    EXPECT_EQ(w.joined("MONTHANDYEAR"), "November 2003,December 2003");
    data::SETTAGPOS_(ctx, 7, "S1");
    w.body("Prn:SalesPersonTotalAnnual", day(2003, 3, 1), day(2004, 6, 30));
    EXPECT_EQ(w.joined("MONTHANDYEAR"), "November 2003,December 2003,January 2004");
}

// The daily/weekly report lists each invoice under its day with the day's
// totals; a cancelled prompt leaves the tags and the launch code.
TEST(SalesPersonTotals, dailyWeeklyListsTheInvoicesOfEachDay)
{
    SalesWorld w([](data::SetUp& s) { s.DisplayTaxType = "Canadian (GST/PST)"; });
    w.salesman({"S1", "Bob Jones", true, "Total Profit", 5});
    w.sale(1, "S1", day(2004, 3, 1), 0, [](data::Invoice& i) { i.GST = 7; });
    w.sale(2, "S1", day(2004, 3, 1), 5, [](data::Invoice& i) {
        i.USEPERCENTDISCOUNT = 1;
        i.CUSTOMERDISCOUNT = 12.5;
    });
    w.sale(3, "S1", day(2004, 3, 2));
    w.sale(4, "S1", day(2004, 3, 3), 0, [](data::Invoice& i) { i.VoidInvoice = 1; });
    data::GLO().StartUp = 23;

    runtime::Runtime::get().registerProcedure("Win:AskforDay",
                                              [](platform::ThreadContext& ctx, const platform::Parameters&) {
                                                  ctx.GlobalResponse = platform::RequestCancelled;
                                                  return static_cast<QWidget*>(nullptr);
                                              });
    StartedRun cancelled("Prn:SalesPersonTotalDailyWeekly");
    EXPECT_TRUE(cancelled.ended());
    EXPECT_EQ(w.salesTags(), 1);
    EXPECT_EQ(data::GLO().StartUp, 23);

    w.standInPrompt();
    w.body("Prn:SalesPersonTotalDailyWeekly", day(2004, 3, 1), day(2004, 3, 3));
    EXPECT_EQ(w.joined("INV:InvoiceNo"), "00000001,00000002,00000003");
    EXPECT_EQ(w.joined("DISCOUNTAMOUNT"), "0.00,12.50,0.00");
    EXPECT_EQ(w.joined("PROFITday"), "67.50,40.00");
    EXPECT_EQ(w.joined("GSTday"), "7.00,0.00");
    EXPECT_EQ(w.joined("Caption:INV:Tax"), "PST");
    EXPECT_EQ(w.joined("SumCommission"), "5.38");
    EXPECT_EQ(w.joined("SumCommissionPaid"), "4.00");
    EXPECT_EQ(w.salesTags(), 0);
    testing_support::expectGolden("salespersontotaldailyweekly", w.pages);
    data::Context ctx(w.tw.world());
    data::SETTAGPOS_(ctx, 7, "S1");
    EXPECT_TRUE(w.pdf("Prn:SalesPersonTotalDailyWeekly").contains("Bob Jones"));
}

// The monthly report asks one date, prints a block per day of that month
// and blanks its prompt role as it closes.
TEST(SalesPersonTotals, monthlyAsksOneDateAndPrintsEachDay)
{
    SalesWorld w({}, true);
    w.salesman({"S1", "Bob Jones"});
    w.sale(1, "S1", day(2004, 3, 2));
    w.sale(2, "S1", day(2004, 3, 1));
    w.sale(3, "S1", day(2004, 3, 2));
    w.sale(4, "S1", day(2004, 4, 1));
    w.sale(5, "S1", day(2004, 3, 5), 0, [](data::Invoice& i) { i.VoidInvoice = 1; });
    const SalesWorld::OneDate asked = w.oneDate("Prn:SalesPersonTotalMonthly", "03/20/2004");
    EXPECT_EQ(asked.role, "MonthandYear");
    EXPECT_FALSE(asked.endShown);
    EXPECT_EQ(data::GLO().SelectString, "");
    EXPECT_EQ(textOf(w.pages[0], "Title"), "Salesperson Monthly Sales Report - March 2004");
    EXPECT_EQ(w.joined("INV:Date"), picture::format(u"@d2", day(2004, 3, 1)).trimmed().toStdString() + "," +
                                         picture::format(u"@d2", day(2004, 3, 2)).trimmed().toStdString());
    EXPECT_EQ(w.joined("TOTALDUEday"), "110.00,220.00");
    EXPECT_EQ(w.joined("SumCommission"), "33.00");
    // The county tax stands in the GST column under the United States.
    EXPECT_EQ(w.joined("Caption:INV:GST"), "County");
    EXPECT_EQ(w.joined("GSTday"), "3.00000,6.00000");
    testing_support::expectGolden("salespersontotalmonthly", w.pages);
}

// Every invoice that owes nothing at the cents is marked and counted as paid
// in full (an overpaid one is not); only a sales person who earns commission
// earns it; voids stay out; the paid-invoice report lists only the paid ones.
TEST(SalesPersonTotals, invoicesMarkEveryPaidOneAndThePaidReportListsOnlyThose)
{
    SalesWorld w;
    w.salesman({"S1", "Bob Jones", true, "Total Retail", 10});
    w.salesman({"S2", "Ann Lee", false});
    const std::int32_t d = day(2004, 3, 1);
    w.sale(1, "S1", d);
    w.sale(2, "S1", d, 0.004);
    w.sale(3, "S1", d + 1, -0.01);
    w.sale(4, "S1", d + 1, 0, [](data::Invoice& i) { i.VoidInvoice = 1; });
    w.sale(5, "S1", d + 1, 0, [](data::Invoice& i) { i.Quotes = 1; });
    w.sale(6, "S2", d);
    w.sale(7, "S2", d, 20);
    data::GLO().StartUp = 52;
    w.body("Prn:SalesPersonTotalInvoice", d, d + 1);
    EXPECT_EQ(w.joined("INV:InvoiceNo"), "00000001,00000002,00000003,00000006,00000007");
    EXPECT_EQ(w.joined("XYZ"), "\u00b9,\u00b9,\u00b9");
    EXPECT_EQ(w.joined("PAIDINFULL"), "110.00,110.00,0.00,110.00,0.00");
    EXPECT_EQ(w.joined("PAIDINFULLDay"), "220.00,0.00,110.00");
    EXPECT_EQ(w.joined("TOTALDUESales"), "330.00,220.00");
    EXPECT_EQ(w.joined("SumCommission"), "30.00,0.00");
    EXPECT_EQ(w.joined("SumCommissionPaid"), "20.00,0.00");
    EXPECT_EQ(w.salesTags(), 0);
    EXPECT_EQ(data::GLO().StartUp, 0);
    testing_support::expectGolden("salespersontotalinvoice", w.pages);

    data::Context ctx(w.tw.world());
    for (const char* s : {"S1", "S2"})
        data::SETTAGPOS_(ctx, 7, s);
    w.body("Prn:SalesPersonTotalPaidInvoice", d, d + 1);
    EXPECT_EQ(w.joined("INV:InvoiceNo"), "00000001,00000002,00000006");
    EXPECT_EQ(w.joined("TOTALDUEDay"), "220.00,110.00");
    EXPECT_EQ(w.joined("SumCommissionPaid"), "20.00,0.00");
    EXPECT_TRUE(w.figure("SumCommission").isEmpty());
    testing_support::expectGolden("salespersontotalpaidinvoice", w.pages);
}

// One line per stock number and sales person over the lines of the range,
// blank stock numbers first; quotes' and voids' lines stay out; the
// personal ID prints masked.
TEST(SalesPersonTotals, itemsSoldByStockNumberLeaveQuotesAndVoidsOut)
{
    SalesWorld w;
    w.salesman({"S1", "Bob Jones", true, "Total Gross", 10, "123-45-6789"});
    w.salesman({"S2", "Ann Lee", true, "Total Gross", 10, "987654321"});
    const std::int32_t d = day(2004, 3, 1);
    w.sale(1, "S1", d);
    w.sale(2, "S1", d, 0, [](data::Invoice& i) { i.Quotes = 1; });
    w.sale(3, "S1", d, 0, [](data::Invoice& i) { i.VoidInvoice = 1; });
    auto line = [&](int invoice, const char* sales, const char* stock, double qty, std::int32_t date) {
        w.add<data::Description>([&](data::Description& l) {
            static int item = 0;
            l.InvoiceNo = invoice;
            l.ItemNo = ++item;
            l.SalesNo = sales;
            l.StockNo = stock;
            l.DESCRIPTION = std::string("Item ") + stock;
            l.QUANTITY = qty;
            l.AMOUNTCOST = 6 * qty;
            l.AMOUNT = 10 * qty;
            l.Date = date;
        });
    };
    line(1, "S1", "W-2", 2, d);
    line(1, "S1", "W-1", 1, d);
    line(1, "S1", "W-2", 3, d);
    line(1, "S1", "", 1, d);
    line(2, "S1", "W-1", 50, d);
    line(3, "S1", "W-1", 70, d);
    line(1, "S1", "W-1", 90, d + 5);
    line(0, "S2", "W-2", 4, d);
    w.body("Prn:SalesPersonTotalStockNo", d, d + 1);
    // The blank stock number's line prints no number.
    EXPECT_EQ(w.joined("DEC:StockNo"), "W-1,W-2,W-2");
    EXPECT_EQ(w.joined("DEC:DESCRIPTION"), "Item,Item W-1,Item W-2,Item W-2");
    EXPECT_EQ(w.joined("QUANTITYItem"), "1.00,1.00,5.00,4.00");
    EXPECT_EQ(w.joined("AMOUNTSales"), "70.00,40.00");
    EXPECT_EQ(w.joined("SSAN"), "*******6789,*****4321");
    testing_support::expectGolden("salespersontotalstockno", w.pages);
}

// --- referers -------------------------------------------------------------------

// Each referer's invoices and quotes of the range under its heading, marked;
// a void invoice shows nothing, a void quote its amounts, and no void
// enters the totals. The tax columns follow the tax system.
TEST(RefererTotals, listEachReferersDocumentsAndLeaveVoidsOutOfTheTotals)
{
    struct Case {
        const char* system;
        bool taxShipping;
        QStringList captions; // shipping tax, state, GST, city: empty where hidden
        const char* gst;      // the GST column's lines
    };
    const Case cases[] = {
        {"United States (TAX)", false, {"", "State Tax", "County", "City Tax"}, "0.00000,3.00000,3.00000,3.00000"},
        {"Canadian (GST/PST)", true, {"Shipping Tax", "PST", "GST", ""}, "0.00000,2.00000,2.00000,2.00000"},
        {"European (VAT)", false, {"", "VAT", "", ""}, ""},
        {"", false, {"", "", "", ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        SalesWorld w([&](data::SetUp& s) {
            s.DisplayTaxType = c.system;
            s.TAXSHIPPING = c.taxShipping ? 1 : 0;
        });
        for (const auto& [shortName, full] : {std::pair{"AAA", "Alpha Adverts"}, std::pair{"BBB", "Beta Board"},
                                              std::pair{"CCC", "Outside The Range"}})
            w.add<data::Referer>([&](data::Referer& r) {
                r.SHORTNAME = shortName;
                r.FULLNAME = full;
            });
        const std::int32_t d = day(2004, 3, 1);
        auto doc = [&](int no, const char* referer, std::int32_t date, bool quote, bool isVoid) {
            w.sale(no, "S1", date, 0, [&](data::Invoice& i) {
                i.SHORTNAME = referer;
                i.Quotes = quote ? 1 : 0;
                i.VoidInvoice = isVoid ? 1 : 0;
                i.GST = 2;
                i.SHIPPINGTAX = 0.5;
            });
        };
        doc(1234, "AAA", d, false, false);
        doc(20, "AAA", d, false, true);
        doc(21, "AAA", d, true, false);
        doc(22, "BBB", d + 1, true, true);
        doc(30, "CCC", d + 9, false, false);
        doc(31, "ZZZ", d, false, false);
        w.body("Prn:ReferListingTotalSale", d, d + 1);
        EXPECT_EQ(w.joined("REF:FULLNAME"), "Alpha Adverts,Beta Board");
        EXPECT_EQ(w.joined("INVOICESTRINGNO"), "\u00b200000020,\u00b900000021,00001234,\u00b9\u00b200000022");
        EXPECT_EQ(w.joined("INV:TotalDue"), "0.00,110.00,110.00,110.00");
        EXPECT_EQ(w.joined("TOTALDUE2"), "220.00");
        EXPECT_EQ(w.joined("COST2"), "120.00");
        EXPECT_EQ(w.joined("INV:GST"), c.gst);
        QStringList captions;
        for (const char* f : {"INV:SHIPPINGTAX", "INV:Tax", "INV:GST", "INV:CITYTAX"})
            captions << w.figure(("Caption:" + std::string(f)).c_str()).value(0);
        EXPECT_EQ(captions.join('|').toStdString(), c.captions.join('|').toStdString());
        if (QLatin1String(c.system) == QLatin1String("Canadian (GST/PST)"))
            testing_support::expectGolden("referlistingtotalsale", w.pages);
    }
}
