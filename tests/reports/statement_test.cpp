#include "data/tagging/Tagging.h"
#include "reports/statements/StatementDocuments.h"
#include "data/rules/CustomerBalance.h"
#include "shared/email/StatementMail.h"
#include "shared/prompts/Prompts.h"
#include "tests/reports/ReportTestSupport.h"

#include <QFileInfo>

using namespace report_tests;
using files::Level;

namespace {

constexpr std::int32_t Today = 81000;
constexpr std::int32_t Start = Today - 30;

// Customers with ledgers, the company's finance-charge rate, and the dates
// the operator types into the period prompt.
struct Office : Program {
    Office() { routines::registerPrompts(runtime::Runtime::get()); }
    void company(double rate, const std::function<void(data::SetUp&)>& change = {})
    {
        writeCompany([&](data::SetUp& s) {
            s.CURRENCYSYMBOL = "$";
            s.PHONENO = "555-0100";
            s.EMAILADDRESS = "accounts@dunmere.example";
            s.GSTNUMBER = "TX-4471";
            s.FinanceCharge = rate;
            if (change)
                change(s);
        });
        setRep();
    }

    void customer(const char* no, double creditLimit = 0, double currencyRate = 1)
    {
        data::Context ctx(tw.world());
        ctx.Access.Customer.open();
        data::Customer::table().clear(ctx.CUS);
        ctx.CUS.CustomerNo = no;
        ctx.CUS.Company = QStringLiteral("%1 Ltd").arg(no).toStdString();
        ctx.CUS.EmailAddress = "ap@customer.example";
        ctx.CUS.CreditLimit = creditLimit;
        ctx.CUS.CreditLeft = creditLimit;
        ctx.CUS.CurrencyRate = currencyRate;
        ctx.CUS.DisplayCurrencyType = "x,xxx.xx";
        ctx.CUS.CurrencySymbol = "$";
        ASSERT_EQ(ctx.Access.Customer.insert(), Level::Benign);
    }

    // An entry as the forms write it; CUS:Balance moves with it.
    void entry(const char* no, std::int32_t date, const char* terms, double amount, int invoiceNo = 0)
    {
        data::Context ctx(tw.world());
        ctx.Access.Finance.open();
        ctx.Access.Customer.open();
        data::Finance::table().clear(ctx.FIN);
        ctx.FIN.CustomerNo = no;
        ctx.FIN.Date = date;
        ctx.FIN.DisplayPaymentTerms = terms;
        ctx.FIN.InvoiceNo = invoiceNo;
        ctx.FIN.InvoiceTotal = invoiceNo ? amount : 0;
        ctx.FIN.AmountDue = amount;
        ASSERT_EQ(ctx.Access.Finance.insert(), Level::Benign);
        ctx.CUS.CustomerNo = no;
        ASSERT_EQ(ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign);
        ctx.CUS.Balance = ctx.CUS.Balance + rules::ledgerAmount(ctx.FIN);
        ASSERT_EQ(ctx.Access.Customer.update(), Level::Benign);
    }

    void tag(const char* no)
    {
        data::Context ctx(tw.world());
        data::SETTAGPOS_(ctx, 1, no);
    }
    bool tagged(const char* no)
    {
        data::Context ctx(tw.world());
        return data::GETTAGPOS_(ctx, 1, no) != 0;
    }

    // The customer's "FC" entries, as amounts.
    std::vector<double> charges(const char* no)
    {
        data::Context ctx(tw.world());
        ctx.Access.Finance.open();
        std::vector<data::Finance> all;
        EXPECT_EQ(rules::readLedgerEntries(ctx, no, all), files::Status::Ok);
        std::vector<double> out;
        for (const data::Finance& f : all)
            if (f.DisplayPaymentTerms.str() == "FC")
                out.push_back(f.AmountDue);
        return out;
    }
    double balance(const char* no)
    {
        data::Context ctx(tw.world());
        ctx.Access.Customer.open();
        ctx.CUS.CustomerNo = no;
        EXPECT_EQ(ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign);
        return ctx.CUS.Balance;
    }

    // Starts the report, types the period, and prints from the preview (or closes it).
    reportkit::PageList statement(const char* procedure, bool print, std::int32_t from = Start,
                                  std::int32_t to = Today, int* response = nullptr)
    {
        data::GLO().PrintPreview = 1;
        StartedRun r(QString::fromLatin1(procedure));
        EXPECT_TRUE(r.proc) << procedure;
        if (!r.proc)
            return {};
        QWidget* prompt = waitForDatePrompt();
        EXPECT_TRUE(prompt) << procedure;
        if (prompt)
            answerDates(prompt, from, to);
        EXPECT_TRUE(r.previewed(print)) << procedure;
        if (response)
            *response = r.response;
        return r.pages;
    }
};

QString footer(const reportkit::PageList& pages, const char* control)
{
    const QStringList l = lines(pages, QString::fromLatin1(control));
    return l.isEmpty() ? QString() : l.join(QLatin1Char('|'));
}

} // namespace

// One customer's statement: 1.5 % of what was owed before the period is
// charged once, posted with its balance, and shown; a reprint of the same
// period finds the charge and posts nothing. The number typed in lower case
// finds the customer stored in upper case.
TEST(FinanceStatement, chargesThePreviousBalanceOncePerPeriod)
{
    struct Case {
        double owed;
        const char* charge;
        const char* due;
        double posted;
    };
    const Case cases[] = {
        {200.00, "3.00", "$203.00", 3.00},
        {123.45, "1.85", "$125.30", 1.85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owed);
        Office o;
        o.company(1.5);
        o.customer("C1");
        o.entry("C1", Start - 5, "INIBAL", c.owed);
        o.entry("C1", Start + 2, "Check", 10);
        data::GLO().CustomerNo = "c1";

        reportkit::PageList pages = o.statement("Prn:CustomerFinanceStatement", true);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(footer(pages, "FINANCECHARGE").toStdString(), c.charge);
        const double due = c.owed - 10 + c.posted;
        EXPECT_EQ(number(footer(pages, "ENDBALANCE").remove('$')), picture::round(due, 2));
        EXPECT_EQ(footer(pages, "CUS:CustomerNo"), "C1");
        EXPECT_EQ(textOf(pages[0], "FINANCECHARGESTRING"), "Finance Charge 1.50%:");
        ASSERT_EQ(o.charges("C1"), std::vector<double>{c.posted});
        EXPECT_DOUBLE_EQ(o.balance("C1"), picture::round(due, 2));

        // The same day again: the charge stands in the period as a line.
        pages = o.statement("Prn:CustomerFinanceStatement", true);
        EXPECT_EQ(footer(pages, "FINANCECHARGE"), "0.00");
        EXPECT_EQ(number(footer(pages, "ENDBALANCE").remove('$')), picture::round(due, 2));
        EXPECT_EQ(lines(pages, "FIN:DisplayPaymentTerms"), (QStringList{"Check", "FC"}));
        EXPECT_EQ(o.charges("C1").size(), 1u);
    }
}

// The billing statement over its cycle, customer by customer, each with its
// own figures; the stored charge is in the company's money whatever the
// customer's rate.
TEST(BillingStatement, figuresOfEachCustomer)
{
    struct Case {
        const char* what;
        double rate;          // SET:FinanceCharge
        double currencyRate;  // CUS:CurrencyRate
        double owed;          // before the cycle
        bool chargeInCycle;   // an "FC" entry dated in the cycle
        const char* previous; // as printed
        const char* charge;
        const char* due;
        std::vector<double> stored; // the FC entries afterwards
    };
    const Case cases[] = {
        {"owed before the cycle", 1.5, 1, 200, false, "$200.00", "3.00", "$203.00", {3}},
        {"nothing owed", 1.5, 1, 0, false, "$0.00", "0.00", "$0.00", {}},
        {"in credit: a negative charge, shown and not posted", 1.5, 1, -80, false, "$-80.00", "-1.20", "$-81.20", {}},
        {"charged in the cycle already", 1.5, 1, 200, true, "$200.00", "0.00", "$204.00", {4}},
        {"no rate", 0, 1, 200, false, "$200.00", "0.00", "$200.00", {}},
        {"customer's rate 2", 1.5, 2, 200, false, "$400.00", "6.00", "$406.00", {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Office o;
        o.company(c.rate);
        o.customer("A1");
        o.customer("B2", 500, c.currencyRate);
        // The customer before it owes and is charged: nothing of it carries over.
        o.entry("A1", Start - 3, "INIBAL", 1000);
        if (c.owed != 0)
            o.entry("B2", Start - 3, c.owed > 0 ? "INIBAL" : "Check", std::abs(c.owed));
        if (c.chargeInCycle)
            o.entry("B2", Start + 1, "FC", 4);
        o.tag("A1");
        o.tag("B2");
        int response = 0;
        const reportkit::PageList pages = o.statement("Prn:CustomerBilling", true, Start, Today, &response);
        EXPECT_EQ(response, 1);
        const QStringList previous = lines(pages, "OLDBALANCE");
        ASSERT_EQ(previous.size(), 2) << previous.join('|').toStdString();
        EXPECT_EQ(previous[0], "$1,000.00");
        EXPECT_EQ(previous[1].toStdString(), c.previous);
        const QStringList charge = lines(pages, "FINANCECHARGE");
        ASSERT_EQ(charge.size(), 2);
        EXPECT_EQ(charge[1].toStdString(), c.charge);
        EXPECT_EQ(lines(pages, "ENDBALANCE").value(1).toStdString(), c.due);
        EXPECT_EQ(o.charges("B2"), c.stored);
        EXPECT_EQ(o.charges("A1"), (c.rate != 0 ? std::vector<double>{15} : std::vector<double>{}));
        // The credit lines only for a customer with a limit.
        EXPECT_FALSE(printedControl(pages[0], "CREDITLIMITSTRING"));
        EXPECT_TRUE(printedControl(pages[pages.size() - 1], "CREDITLIMITSTRING"));
        EXPECT_FALSE(o.tagged("A1"));
        EXPECT_FALSE(o.tagged("B2"));
    }
}

// A preview closed without printing takes out exactly the charges this run
// posted, with their balance change; a charge entered by hand stays.
TEST(BillingStatement, previewClosedRemovesThisRunsChargesOnly)
{
    Office o;
    o.company(1.5);
    o.customer("A1");
    o.customer("B2");
    o.customer("C3"); // tagged, no entries at all: its own statement of zeros
    o.entry("A1", Start - 3, "INIBAL", 100);
    o.entry("B2", Start - 3, "INIBAL", 50);
    o.entry("B2", Start - 2, "FC", 0.5); // by hand, before the cycle
    for (const char* no : {"A1", "B2", "C3"})
        o.tag(no);
    const double a = o.balance("A1"), b = o.balance("B2");

    int response = 0;
    const reportkit::PageList pages = o.statement("Prn:CustomerBilling", false, Start, Today, &response);
    EXPECT_EQ(response, 2);
    EXPECT_EQ(lines(pages, "ENDBALANCE"), (QStringList{"$101.50", "$51.26", "$0.00"}));
    EXPECT_TRUE(o.charges("A1").empty());
    EXPECT_EQ(o.charges("B2"), std::vector<double>{0.5});
    EXPECT_DOUBLE_EQ(o.balance("A1"), a);
    EXPECT_DOUBLE_EQ(o.balance("B2"), b);
    EXPECT_FALSE(o.tagged("A1"));
}

// The tagged finance statement: each customer on pages of its own, with its
// own previous balance and charge; the tags go after the run, but stay when
// the period prompt is cancelled.
TEST(FinanceStatementTagged, eachCustomerItsOwnStatement)
{
    Office o;
    o.company(1.5);
    o.customer("A");
    o.customer("B");
    o.entry("A", Start - 3, "INIBAL", 100);
    o.entry("B", Start - 3, "INIBAL", 50);
    o.entry("B", Start + 3, "Invoice", 20, 701);
    o.tag("B");
    o.tag("A");

    data::GLO().PrintPreview = 1;
    {
        StartedRun r(QStringLiteral("Prn:CustomerFinanceStatementTagged"));
        QWidget* prompt = waitForDatePrompt();
        ASSERT_TRUE(prompt);
        QTest::mouseClick(prompt->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
        ASSERT_TRUE(r.ended());
    }
    EXPECT_TRUE(o.tagged("A"));
    EXPECT_TRUE(o.charges("A").empty());

    const reportkit::PageList pages = o.statement("Prn:CustomerFinanceStatementTagged", true);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(textOf(pages[0], "CUS:CustomerNo"), "A");
    EXPECT_EQ(textOf(pages[1], "CUS:CustomerNo"), "B");
    EXPECT_EQ(textOf(pages[1], "OLDBALANCE"), "$50.00");
    EXPECT_EQ(lines(pages, "BALANCE"), QStringList{"70.00"});
    EXPECT_EQ(textOf(pages[1], "FINANCECHARGE"), "0.75");
    EXPECT_EQ(textOf(pages[1], "ENDBALANCE"), "$70.75");
    EXPECT_EQ(textOf(pages[1], "PVPGOFPGSTR"), "1");
    EXPECT_EQ(o.charges("A"), std::vector<double>{1.5});
    EXPECT_EQ(o.charges("B"), std::vector<double>{0.75});
    EXPECT_FALSE(o.tagged("A"));
    EXPECT_FALSE(o.tagged("B"));
    testing_support::expectGolden(QStringLiteral("statement_finance_tagged"), pages);
}

// The letterhead of the billing statement with the company's tax number,
// and the closing footer's cheque caption outside the United States.
TEST(BillingStatement, letterheadWithTheCompanysTaxNumber)
{
    Office o;
    o.company(0, [](data::SetUp& s) {
        s.ADDRESS = "1 Quay Street";
        s.CITY = "Harbourton";
        s.DisplayTaxType = "European (VAT)";
    });
    {
        data::Context ctx(o.tw.world());
        ctx.Access.SetRep.open();
        ctx.SER.RECORDNO = 1;
        ASSERT_EQ(ctx.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key), Level::Benign);
        ctx.SER.DISPLAYTAXNO = 1;
        ASSERT_EQ(ctx.Access.SetRep.update(), Level::Benign);
    }
    o.customer("A1", 250);
    o.entry("A1", Start - 3, "INIBAL", 40);
    o.entry("A1", Start + 1, "Invoice", 25, 42);
    o.entry("A1", Today + 5, "Invoice", 99, 43); // after the cycle: neither counted nor printed
    o.tag("A1");
    const reportkit::PageList pages = o.statement("Prn:CustomerBillingReverse", true);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textOf(pages[0], "TAXNO"), "TX-4471");
    EXPECT_EQ(textOf(pages[0], "PAYABLESTRING"), "Make Cheques Payable to:");
    EXPECT_EQ(lines(pages, "FIN:InvoiceNo"), QStringList{"00000042"});
    EXPECT_EQ(textOf(pages[0], "ENDBALANCE"), "$65.00");
    testing_support::expectGolden(QStringLiteral("statement_billing_reversed"), pages);
}

// Started for e-mail the statement takes its starter's period, writes the
// customer's PDF, posts no charge and hands the file to the e-mail window; a
// print that SetRep forces into a PDF still asks its period.
TEST(FinanceStatementPdf, emailStartPostsNoChargeBeforeTheMail)
{
    Office o;
    o.company(1.5, [](data::SetUp& s) { s.MakePDF = 1; });
    o.customer("C1");
    o.entry("C1", Start - 3, "INIBAL", 200);
    Recorder mail;
    mail.add(QStringLiteral("WIN:EMAILFINANCESTATEMENT"));
    const QString file = email::statementPdfPath(o.tw.world(), "C1");
    {
        StartedRun run(QStringLiteral("Prn:CustomerFinanceStatement"),
                       {{"CustomerNo", "C1"}, {"SendEmail", 1}, {"StartDate", Start}, {"EndDate", Today}});
        ASSERT_TRUE(run.ended());
        EXPECT_EQ(run.response, 1);
    }
    EXPECT_FALSE(datePrompt());
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("203.00")));
    EXPECT_TRUE(o.charges("C1").empty());
    ASSERT_EQ(mail.params.size(), 1u);
    EXPECT_EQ(mail.params[0].value("File").toString(), file);
    EXPECT_EQ(mail.params[0].value("StartDate").toInt(), Start);

    {
        data::Context ctx(o.tw.world());
        ctx.Access.SetRep.open();
        ctx.SER.RECORDNO = 1;
        ASSERT_EQ(ctx.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key), Level::Benign);
        ctx.SER.PrintOnlyPDF = 1;
        ASSERT_EQ(ctx.Access.SetRep.update(), Level::Benign);
    }
    QFile::remove(file);
    data::GLO().CustomerNo = "C1";
    StartedRun run(QStringLiteral("Prn:CustomerFinanceStatement"));
    QWidget* prompt = waitForDatePrompt();
    ASSERT_TRUE(prompt);
    answerDates(prompt, Start, Today);
    ASSERT_TRUE(run.ended());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(o.charges("C1").empty());
}

// The tagged PDF process: one PDF per tagged customer over one period, then
// the tagged e-mail window with those it wrote; a cancelled period writes nothing.
TEST(ProcessTaggedFinance, writesEachCustomersPdfThenTheEmail)
{
    Office o;
    o.company(1.5, [](data::SetUp& s) { s.MakePDF = 1; });
    o.customer("A1");
    o.customer("B2");
    o.entry("A1", Start - 3, "INIBAL", 100);
    o.tag("A1");
    o.tag("B2");
    o.tag("GONE");
    Recorder mail;
    mail.add(QStringLiteral("Win:EmailFinanceStatementTagged"));

    QPointer<QWidget> w = runtime::Runtime::get().start("Win:ProcessTaggedFinance");
    QWidget* prompt = waitForDatePrompt();
    ASSERT_TRUE(prompt);
    QTest::mouseClick(prompt->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    ASSERT_TRUE(settleUntil([&] { return !w; }));
    EXPECT_TRUE(mail.params.empty());

    w = runtime::Runtime::get().start("Win:ProcessTaggedFinance");
    prompt = waitForDatePrompt();
    ASSERT_TRUE(prompt);
    answerDates(prompt, Start, Today);
    ASSERT_TRUE(settleUntil([&] { return !w; }));
    ASSERT_EQ(mail.params.size(), 1u);
    EXPECT_EQ(mail.params[0].value("Customers").toStringList(), (QStringList{"A1", "B2"}));
    EXPECT_EQ(mail.params[0].value("StartDate").toInt(), Start);
    for (const char* no : {"A1", "B2"})
        EXPECT_TRUE(QFileInfo::exists(email::statementPdfPath(o.tw.world(), no))) << no;
    EXPECT_FALSE(QFileInfo::exists(email::statementPdfPath(o.tw.world(), "GONE")));
    // The charge waits for the mail; the tags for the e-mail window.
    EXPECT_TRUE(o.charges("A1").empty());
    EXPECT_TRUE(o.tagged("A1"));
}
