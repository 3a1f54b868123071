/*
 * Runs the payment, finance history, check book and expense reports end to end and compares what
 * they print with expected texts, totals and golden pages. Each test builds a Books fixture, adds
 * records on both sides of a date range, starts a report by its procedure name, answers the date
 * prompt and reads the controls off the resulting pages. Settings travel through data::GLO(),
 * which both the tests and the reports use, so records and globals must be in place before a run
 * starts. Figures such as 1000 on records outside the range make a wrongly included one show up in
 * the totals.
 */
#include "platform/files/View.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "shared/prompts/Prompts.h"
#include "tests/reports/ReportTestSupport.h"

#include <QRegularExpression>

using namespace report_tests;
using files::Level;

namespace {

// A fixed day number keeps every range, and the dates inside the golden pages, independent of the
// day the tests run.
constexpr std::int32_t Today = 81000;

// Each test owns one Books for its whole length, because the records it adds and the printed
// output both hang off it. The constructor puts the globals in a known state, and the helpers fill
// in only the fields the card listings and customer lookups need.
struct Books : Program {
    Books()
    {
        routines::registerPrompts(runtime::Runtime::get());
        setRep();
        writeCompany();
        // Preview mode and an empty query are the starting point for every test. A query left in
        // the global would make the expense consolidation skip its date prompt.
        data::GLO().PrintPreview = 1;
        data::GLO().QBEFilter = "";
    }

    // The callback runs after the defaults, so it can override any of them, for instance replacing
    // customer C1 with a number that no customer has.
    void payment(const char* kind, std::int32_t day, double paid, const std::function<void(data::Finance&)>& more = {})
    {
        add<data::Finance>([&](data::Finance& f) {
            f.DisplayPaymentTerms = kind;
            f.Date = day;
            f.AmountPaid = paid;
            f.CustomerNo = "C1";
            // Calling an empty std::function throws, so the default argument has to be tested
            // first.
            if (more)
                more(f);
        });
    }

    // The full name is stored first name first ("Ann Smith"), while the card listings build their
    // own "last, first" text from the two separate names.
    void customer(const char* no, const char* last, const char* first, double limit = 0, double left = 0)
    {
        add<data::Customer>([&](data::Customer& c) {
            c.CustomerNo = no;
            c.LName = last;
            c.FName = first;
            c.Customer_ = QStringLiteral("%1 %2").arg(first, last).toStdString();
            c.Company = "Smith & Sons";
            c.CreditLimit = limit;
            c.CreditLeft = left;
        });
    }
};

QString dateText(std::int32_t day)
{
    // Expected dates go through the platform's own formatter, trimmed of padding, so no test has
    // to spell out a date as literal text.
    return picture::format(u"@d2", double(day)).trimmed();
}

// Runs a listing straight to the settings' printer (a PDF file here), range typed in.
void printToPdf(const char* procedure, std::int32_t from, std::int32_t to)
{
    // The flag has to be cleared before the run starts, since it is what sends the report to the
    // printer instead of the preview.
    data::GLO().PrintPreview = 0;
    StartedRun r(QString::fromLatin1(procedure));
    ASSERT_TRUE(settleUntil([] { return datePrompt() != nullptr; }));
    answerDates(datePrompt(), from, to);
    ASSERT_TRUE(r.ended());
    EXPECT_EQ(r.response, 1);
    // Later runs in the same test expect a preview again, so the flag goes back to the fixture's
    // value.
    data::GLO().PrintPreview = 1;
}

// Every text the pages hold, one after the other.
QString allTexts(const reportkit::PageList& pages)
{
    QStringList out;
    for (int n = 0; n < pages.size(); ++n)
        for (const reportkit::Item& i : pages[n].items)
            out << i.text;
    // The space between texts matters: without it the end of one text and the start of the next
    // could join into a five-digit run that no single control printed.
    return out.join(QLatin1Char(' '));
}

// The stretches of five digits running in a card number: none may print.
QStringList fiveDigitRuns(const QString& number)
{
    QStringList out;
    // A number of n digits yields n - 4 overlapping runs, so 16 digits give 12. Numbers shorter
    // than five give none, which is why "987" and "9876" may print in full.
    for (qsizetype i = 0; i + 5 <= number.size(); ++i)
        out << number.mid(i, 5);
    return out;
}

} // namespace

// The number shows its last four characters and asterisks for the rest, in
// its 19-character column; no more than four of its digits reach the
// preview, the printer or the PDF.
TEST(CardListings, cardNumbersPrintMaskedToTheirLastFour)
{
    struct Case {
        const char* number;
        const char* printed;
    };
    // Each number is the beginning of the next, so the rows already stand in ascending order and a
    // listing sorted by number prints them in this order. The last one has 25 digits: a full mask
    // would need 21 asterisks, but the 19-character column leaves 15 before the final 4321.
    const Case cases[] = {
        {"", ""},
        {"987", "987"},
        {"9876", "9876"},
        {"98765", "*8765"},
        {"9876543298765432", "************5432"},
        {"9876543298765432987", "***************2987"},
        {"9876543298765432987654321", "***************4321"},
    };
    Books b;
    b.customer("C1", "Smith", "Ann");
    for (const Case& c : cases)
        b.payment("Visa", Today, 1, [&](data::Finance& f) {
            f.CreditCardNo = c.number;
            // The order id listing prints only payments that carry an order id, so without this
            // its pages would hold none of these numbers.
            f.CreditCardOrderID = "ORD";
        });
    // The empty number is left out because lines() is expected to give no entry for a blank
    // control: seven payments, six texts.
    QStringList expected;
    for (const Case& c : cases)
        if (*c.printed)
            expected << c.printed;
    for (const char* procedure : {"Prn:CreditCardPaymentListingCreditCard", "Prn:CreditCardPaymentListingBank",
                                  "Prn:CreditCardPaymentListingOrderID"}) {
        SCOPED_TRACE(procedure);
        const reportkit::PageList pages = run(procedure);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(lines(pages, "CARDNO"), expected);
        // The same range is run a second time to the PDF, since masking has to hold on the
        // printing path as well as in the preview.
        printToPdf(procedure, Today, Today);
        const QString pdf = pdfText(b.printed());
        // Proves that the PDF really yields the card texts. Otherwise the searches below would
        // pass on an empty string.
        ASSERT_TRUE(pdf.contains("4321")) << pdf.toStdString();
        // Both outputs are searched for every run of every number, not just the number of the row
        // being printed. In the innermost loop the name run is a piece of digits and hides the
        // function run().
        for (const QString& text : {allTexts(pages), pdf})
            for (const Case& c : cases)
                for (const QString& run : fiveDigitRuns(QString::fromLatin1(c.number)))
                    EXPECT_FALSE(text.contains(run)) << run.toStdString() << " of " << c.number;
    }
}

// The five brands of the range, ends included, in either letter case; no
// other kind. The card listing by kind, number and authorisation; the bank
// listing by bank, blank first; each total the sum of its printed payments.
TEST(CardListings, listTheFiveBrandsOfTheRange)
{
    Books b;
    b.customer("C1", "Smith", "Ann");
    // Last name, comma, space and first name would take 36 characters; the listings are expected
    // to cut this to 30, which leaves "Klmno" of the first name.
    b.customer("C2", "Abcdefghijklmnopqrstuvw", "Klmnopqrstu");
    const std::int32_t from = Today - 10;
    const char* const card = "4111111111111111";
    // This payment and the next share kind and card number, so only the authorisation can order
    // them in the card listing. It also sits exactly on the first day of the range.
    b.payment("Visa", from, 10, [&](data::Finance& f) {
        f.CreditCardNo = card;
        f.CreditCardAuthorizeNo = "00200";
        f.Bank = "Zeta Bank";
        f.InvoiceNo = 5;
    });
    // Has no bank, which puts it first in the bank listing, and a customer number without a
    // customer, which makes its name print as a bare comma.
    b.payment("Visa", Today, 20, [&](data::Finance& f) {
        f.CreditCardNo = card;
        f.CreditCardAuthorizeNo = "00123A";
        f.CustomerNo = "NONE";
    });
    // These two lie one day outside either end of the range.
    b.payment("Visa", from - 1, 1000);
    b.payment("Visa", Today + 1, 1000);
    b.payment("American Express", Today, 1, [](data::Finance& f) { f.Bank = "Alpha"; });
    b.payment("Diners", Today, 2, [](data::Finance& f) { f.Bank = "Alpha"; });
    b.payment("Discover", Today, 3, [](data::Finance& f) { f.Bank = "Beta"; });
    // A negative payment has to lower the total rather than be skipped or added as a positive
    // amount.
    b.payment("MasterCard", Today, -4, [](data::Finance& f) {
        f.Bank = "Beta";
        f.CustomerNo = "C2";
    });
    // The upper-case kind must be recognised as a brand and sort among the other Visa payments;
    // its higher card number then places it after them in the card listing.
    b.payment("VISA", Today, 7, [](data::Finance& f) {
        f.Bank = "Gamma";
        f.CreditCardNo = "5555444433332222";
    });
    // These four kinds must stay out of both card listings, and their blank order id keeps them
    // out of the order id listing as well.
    for (const char* other : {"Credit Card", "Debit", "Check", "Cash"})
        b.payment(other, Today, 500, [](data::Finance& f) { f.CreditCardOrderID = ""; });
    b.payment("Cash", Today, 9, [](data::Finance& f) { f.CreditCardOrderID = "ORD-1"; });
    b.payment("Check", from - 1, 9, [](data::Finance& f) { f.CreditCardOrderID = "ORD-0"; });

    struct Case {
        const char* procedure;
        QStringList kinds;
        QStringList banks;
    };
    // Seven payments print but only six banks are expected, because the blank bank gives no entry.
    // In the card listing the blank falls between MasterCard and the second Visa, so Zeta Bank
    // comes before Gamma; sorted by bank, Gamma comes first.
    const Case cases[] = {
        {"Prn:CreditCardPaymentListingCreditCard",
         {"American Express", "Diners", "Discover", "MasterCard", "Visa", "Visa", "VISA"},
         {"Alpha", "Alpha", "Beta", "Beta", "Zeta Bank", "Gamma"}},
        {"Prn:CreditCardPaymentListingBank",
         {"Visa", "American Express", "Diners", "Discover", "MasterCard", "VISA", "Visa"},
         {"Alpha", "Alpha", "Beta", "Beta", "Gamma", "Zeta Bank"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        bool asked = false;
        const reportkit::PageList pages = run(c.procedure, &asked, nullptr, from, Today);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(asked);
        EXPECT_EQ(lines(pages, "FIN:DisplayPaymentTerms"), c.kinds);
        EXPECT_EQ(lines(pages, "FIN:Bank"), c.banks);
        const QStringList auth = lines(pages, "FIN:CreditCardAuthorizeNo");
        EXPECT_TRUE(auth.contains("00123A")) << auth.join(", ").toStdString();
        const QStringList names = lines(pages, "CUSTOMERNAME");
        EXPECT_TRUE(names.contains(",")) << "no customer of that number";
        EXPECT_TRUE(names.contains("Abcdefghijklmnopqrstuvw, Klmno")) << names.join("|").toStdString();
        // An invoice number of 0 prints as eight zeros here, whereas the invoice payment history
        // leaves it blank.
        EXPECT_TRUE(lines(pages, "FIN:InvoiceNo").contains("00000000"));
        double sum = 0;
        for (const QString& v : lines(pages, "FIN:AmountPaid"))
            sum += number(v);
        // 10 + 20 + 1 + 2 + 3 - 4 + 7 = 39. Adding up the printed lines and then checking the
        // total control separately ties the total to what is visible on the page.
        EXPECT_NEAR(sum, 39, 1e-9);
        EXPECT_EQ(textOf(pages[0], "TOTALCREDITCARD"), "39.00");
        EXPECT_EQ(textOf(pages[0], "StartDateCaption"), "Start Date:");
        EXPECT_EQ(textOf(pages[0], "StartDate"), dateText(from));
        // Dropping the first four characters, "Prn:", and lowering the case gives the name of the
        // golden file.
        testing_support::expectGolden(QString::fromLatin1(c.procedure).mid(4).toLower(), pages);
    }
    // Same kind and number: the authorisation decides, as text.
    const QStringList byCard = lines(run("Prn:CreditCardPaymentListingCreditCard", nullptr, nullptr, from, Today),
                                     "FIN:CreditCardAuthorizeNo");
    // As text "00123A" comes before "00200" because the third characters differ, 1 before 2. The
    // trailing letter rules out a purely numeric comparison. The two must also be neighbours.
    EXPECT_EQ(byCard.indexOf("00123A") + 1, byCard.indexOf("00200"));

    // Any kind with an order id; none without one, none outside the range.
    const reportkit::PageList orders = run("Prn:CreditCardPaymentListingOrderID", nullptr, nullptr, from, Today);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(lines(orders, "FIN:CreditCardOrderID"), QStringList{"ORD-1"});
    EXPECT_EQ(lines(orders, "FIN:DisplayPaymentTerms"), QStringList{"Cash"});
    // The order id listing has no printed amount, so there is no total to check.
    EXPECT_FALSE(printedControl(orders[0], "FIN:AmountPaid"));
    testing_support::expectGolden("creditcardpaymentlistingorderid", orders);
}

// One group per document, those without a number first; a record outside
// the range is in neither the group nor its sums; a credit record notes
// itself and owes nothing on its line; the report totals are the groups'.
TEST(PaymentHistories, groupTheRecordsOfEachDocument)
{
    Books b;
    const std::int32_t from = Today - 10;
    auto fin = [&](int invoice, const char* customer, std::int32_t day, const char* kind, double total, double paid,
                   double due) {
        b.add<data::Finance>([&](data::Finance& f) {
            f.InvoiceNo = invoice;
            f.CustomerNo = customer;
            f.Date = day;
            f.DisplayPaymentTerms = kind;
            f.InvoiceTotal = total;
            f.AmountPaid = paid;
            f.AmountDue = due;
        });
    };
    // The four records of invoice 7 inside the range carry a falling balance: 100, 60, 50, 45. The
    // group is expected to add these dues up, not to take the last one.
    fin(7, "C1", Today - 9, "", 100, 0, 100);
    fin(7, "C1", Today - 2, "Cash", 0, 40, 60);
    fin(7, "C1", Today - 1, "CREDIT", 0, 10, 50);
    fin(7, "C1", Today, "Check", 0, 5, 45);
    // One day too early: if it were read, the paid sum of invoice 7 would be 1055 instead of 55.
    fin(7, "C1", from - 1, "Cash", 0, 1000, 0);
    fin(0, "C9", Today - 5, "INIBAL", 0, 0, 25);
    fin(3, "C2", Today, "", 30, 0, 30);

    QString job;
    const reportkit::PageList pages = run("Prn:InvoicePaymentHistory", nullptr, &job, from, Today);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(job, "InvoicePaymentHistory");
    EXPECT_EQ(lines(pages, "FIN:InvoiceNo"), (QStringList{"00000003", "00000007"})) << "the number 0 blank";
    EXPECT_EQ(lines(pages, "FIN:CustomerNo"), (QStringList{"C9", "C2", "C1"}));
    EXPECT_EQ(lines(pages, "CATIPAYMENT"), QStringList{"Credit Applied to Invoice (CREDIT)"});
    // Groups come in the order 0, 3, 7, and invoice 7 lists its lines by date. The 0.00 is the
    // CREDIT record, whose stored due is 50.
    EXPECT_EQ(lines(pages, "FIN:AmountDue"), (QStringList{"25.00", "30.00", "100.00", "60.00", "0.00", "45.00"}));
    // Invoice 7 gives 100 + 60 + 45 = 205, the credit counting as zero. Its payment of 10 still
    // counts in the paid sum: 40 + 10 + 5 = 55.
    EXPECT_EQ(lines(pages, "AMOUNTDUEinvoice"), (QStringList{"25.00", "30.00", "205.00"}));
    EXPECT_EQ(lines(pages, "AMOUNTPAIDinvoice"), (QStringList{"0.00", "0.00", "55.00"}));
    EXPECT_EQ(lines(pages, "INVOICETOTALinvoice"), (QStringList{"0.00", "30.00", "100.00"}));
    EXPECT_EQ(textOf(pages[0], "AMOUNTDUE"), "260.00");
    EXPECT_EQ(textOf(pages[0], "AMOUNTPAID"), "55.00");
    EXPECT_EQ(textOf(pages[0], "INVOICETOTAL"), "130.00");
    EXPECT_EQ(lines(pages, "invoiceFooterCaption").size(), 3);
    testing_support::expectGolden("invoicepaymenthistory", pages);
    {
        data::Context ctx(b.tw.world());
        ASSERT_EQ(ctx.Access.Finance.open(), Level::Benign);
        files::View v(ctx.connection(), data::Finance::table(), nullptr);
        v.toStart();
        // Starts at 0 so that a missing CREDIT record fails the check below just as an overwritten
        // one would.
        double dueOnFile = 0;
        while (v.next(ctx.FIN) == files::Status::Ok)
            if (ctx.FIN.DisplayPaymentTerms.str() == "CREDIT")
                dueOnFile = ctx.FIN.AmountDue;
        EXPECT_EQ(dueOnFile, 50) << "only the line owes nothing";
    }

    auto vef = [&](int order, const char* vendor, std::int32_t day, double total, double paid, double due) {
        b.add<data::VenFin>([&](data::VenFin& f) {
            f.POrderNo = order;
            f.Vendor = vendor;
            f.Date = day;
            f.AmountTotal = total;
            f.AmountPaid = paid;
            f.AmountDue = due;
        });
    };
    vef(12, "Acme Supply", Today - 3, 80, 0, 80);
    vef(12, "Acme Supply", Today, 0, 30, 50);
    vef(0, "Bolt Works", Today - 4, 0, 15, -15);
    vef(12, "Acme Supply", from - 1, 0, 1000, 0);
    const reportkit::PageList orders = run("Prn:PurchaseOrderPaymentHistory", nullptr, &job, from, Today);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(job, "PurchaseOrderPaymentHistory");
    EXPECT_EQ(lines(orders, "VEF:POrderNo"), (QStringList{"00000000", "00000012"}));
    EXPECT_EQ(lines(orders, "VEF:Vendor"), (QStringList{"Bolt Works", "Acme Supply"}));
    // Order 12 adds the due of both its lines, 80 + 50 = 130. Order 0 prints its number as zeros
    // and owes -15, having a payment but no charge.
    EXPECT_EQ(lines(orders, "AMOUNTDUEorder"), (QStringList{"-15.00", "130.00"}));
    EXPECT_EQ(textOf(orders[0], "AMOUNTPAID"), "45.00");
    EXPECT_EQ(textOf(orders[0], "AMOUNTTOTAL"), "80.00");
    testing_support::expectGolden("purchaseorderpaymenthistory", orders);
}

// One customer's records through its key, whatever the case of the number,
// in date order, in one group totalled by its amounts due; the customer is
// the one handed over when the run started.
TEST(FinanceHistories, oneOwnersRecordsInDateOrder)
{
    Books b;
    b.customer("C1", "Smith", "Ann", 500, 320);
    const std::int32_t from = Today - 10;
    auto fin = [&](const char* customer, std::int32_t day, const char* kind, double due) {
        b.add<data::Finance>([&](data::Finance& f) {
            f.CustomerNo = customer;
            f.Date = day;
            f.DisplayPaymentTerms = kind;
            f.AmountDue = due;
            // Only the record of the day before Today gets an invoice number; the others hold 0,
            // which prints blank, so a single number is expected below.
            f.InvoiceNo = day == Today - 1 ? 7 : 0;
        });
    };
    fin("C1", Today - 1, "", 10);
    // The lower-case number must still be found for customer C1, and its line must not open a
    // second group.
    fin("c1", Today - 5, "Cash", -4);
    fin("C1", Today - 3, "CREDIT", 7);
    fin("C1", from, "INIBAL", 0.5);
    fin("C2", Today - 2, "", 99);
    fin("C1", from - 1, "", 1000);

    // The report takes its customer from this global, so it has to be set before the run starts.
    data::GLO().CustomerNo = "C1";
    StartedRun r(QStringLiteral("Prn:CustomerFinanceHistory"));
    // The run is held at its prompt here, by which time it must have taken its own copy of the
    // customer number. The change that follows would otherwise make it print C2.
    ASSERT_TRUE(settleUntil([] { return datePrompt() != nullptr; }));
    // Another selection in the customer list while the prompt stands.
    data::GLO().CustomerNo = "C2";
    answerDates(datePrompt(), from, Today);
    ASSERT_TRUE(r.previewed());
    const reportkit::PageList& pages = r.pages;
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(r.proc ? r.proc->job().title : QString(), "FinanceStatement");
    EXPECT_EQ(lines(pages, "FIN:Date"),
              (QStringList{dateText(from), dateText(Today - 5), dateText(Today - 3), dateText(Today - 1)}));
    EXPECT_EQ(lines(pages, "FIN:CustomerNo"), QStringList{"C1"}) << "one group";
    EXPECT_EQ(lines(pages, "FIN:InvoiceNo"), QStringList{"00000007"});
    // 0.5 - 4 + 7 + 10 = 13.50. Unlike in the invoice payment history, the CREDIT record counts
    // here with its stored due of 7.
    EXPECT_EQ(textOf(pages[0], "AMOUNTDUECustomer"), "13.50");
    EXPECT_EQ(textOf(pages[0], "CREDITLIMIT"), "500.00");
    EXPECT_EQ(textOf(pages[0], "CREDITLEFT"), "320.00");
    EXPECT_EQ(textOf(pages[0], "CUS:Company"), "Smith & Sons");
    testing_support::expectGolden("customerfinancehistory", pages);

    // No customer of that number: its records with blank name and credit.
    fin("Z9", Today, "Cash", 5);
    data::GLO().CustomerNo = "Z9";
    const reportkit::PageList unknown = run("Prn:CustomerFinanceHistory", nullptr, nullptr, from, Today);
    ASSERT_EQ(unknown.size(), 1);
    EXPECT_EQ(lines(unknown, "FIN:CustomerNo"), QStringList{"Z9"});
    // With no customer found, the controls must be absent altogether, not printed as 0.00 or
    // filled from the customer of the previous run.
    EXPECT_FALSE(printedControl(unknown[0], "CREDITLIMIT"));
    EXPECT_FALSE(printedControl(unknown[0], "CUS:Customer"));

    // A vendor's records by date: a header at every change of account.
    b.add<data::Vendor>([](data::Vendor& v) { v.Vendor_ = "Acme Supply"; });
    auto vef = [&](const char* vendor, const char* account, std::int32_t day) {
        b.add<data::VenFin>([&](data::VenFin& f) {
            f.Vendor = vendor;
            f.AccountNo = account;
            f.Date = day;
            f.AmountTotal = 10;
        });
    };
    // By date the accounts run A, B, A. Headers follow changes rather than distinct accounts, so A
    // heads two groups and three headers are expected.
    vef("Acme Supply", "A", Today - 5);
    vef("ACME SUPPLY", "B", Today - 4);
    vef("Acme Supply", "A", Today - 3);
    vef("Bolt Works", "A", Today - 2);
    vef("Acme Supply", "A", from - 1);
    data::GLO().VendorName = "acme supply";
    const reportkit::PageList vendor = run("Prn:VendorFinanceHistory", nullptr, nullptr, from, Today);
    ASSERT_EQ(vendor.size(), 1);
    EXPECT_EQ(lines(vendor, "VEF:AccountNo"), (QStringList{"A", "B", "A"}));
    // The name comes from the vendor record, so it prints the same three times although one entry
    // stores it in capitals and the global asks for it in lower case.
    EXPECT_EQ(lines(vendor, "VEN:Vendor"), (QStringList{"Acme Supply", "Acme Supply", "Acme Supply"}));
    EXPECT_EQ(lines(vendor, "VEF:Date").size(), 3);
    EXPECT_EQ(lines(vendor, "VEF:POrderNo"), (QStringList{"00000000", "00000000", "00000000"}));
    testing_support::expectGolden("vendorfinancehistory", vendor);
}

// The opening balance and deposits come in, everything else goes out, voids
// print marked and count nowhere: the reconciliation shows each line as it
// changes the balance, the consolidation as money out.
TEST(CheckBook, balanceAndConsolidationLeaveVoidsOut)
{
    Books b;
    struct Entry {
        const char* kind;
        std::int32_t day;
        int checkNo;
        double amount;
        bool deposit, voided;
        const char* reconciled;
    };
    const Entry entries[] = {
        {"Initial Balance", Today - 3, 0, 1000, false, false, ""},
        {"Deposit", Today - 2, 0, 100, true, false, ""},
        {"Check", Today - 1, 101, 50, false, false, "R"},
        {"Check", Today - 1, 102, 20, false, true, ""},
        {"Service Charge", Today, 0, 5, false, false, ""},
        {"Deposit", Today, 0, 30, true, true, ""},
        {"Check", Today + 1, 103, 7, false, false, ""},
    };
    for (const Entry& e : entries)
        b.add<data::ChckBook>([&](data::ChckBook& c) {
            c.DisplayItem = e.kind;
            c.Date = e.day;
            c.CheckNo = e.checkNo;
            c.Amount = e.amount;
            c.Deposit = e.deposit;
            c.VoidCheck = e.voided;
            c.Reconciled = e.reconciled;
            // Only an entry with a reconciled mark gets a date; the others keep 0, which has to
            // print blank.
            c.RecDate = *e.reconciled ? Today : 0;
        });
    struct Case {
        const char* procedure;
        QStringList amounts;
        const char* total;
    };
    // The reconciliation total is 1000 + 100 - 50 - 5 = 1,045. The voided check of 20 and the
    // voided deposit of 30 print with their signs but are not added. The consolidation shows the
    // same lines with every sign reversed.
    const Case cases[] = {
        {"Prn:CheckReconcilation", {"1,000.00", "100.00", "-50.00", "-20.00", "-5.00", "30.00"}, "1,045.00"},
        {"Prn:CheckConsolidationCheckBook", {"-1,000.00", "-100.00", "50.00", "20.00", "5.00", "-30.00"}, "-1,045.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        const reportkit::PageList pages = run(c.procedure, nullptr, nullptr, Today - 3, Today);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(lines(pages, "CHE:Amount"), c.amounts);
        EXPECT_EQ(lines(pages, "VOIDCHECK"), (QStringList{"\u00b9VOIDED", "\u00b9VOIDED"}));
        EXPECT_EQ(textOf(pages[0], "AMOUNTPAID"), c.total);
        EXPECT_EQ(textOf(pages[0], "totalsLegend"), "\u00b9Voids are not included in totals.");
        // Six entries fall in the range on four days; the last two days hold two entries each and
        // print their date once.
        EXPECT_EQ(lines(pages, "CHE:Date").size(), 4) << "one line per date";
        testing_support::expectGolden(QString::fromLatin1(c.procedure).mid(4).toLower(), pages);
    }
    const reportkit::PageList rec = run("Prn:CheckReconcilation", nullptr, nullptr, Today - 3, Today);
    ASSERT_EQ(rec.size(), 1);
    EXPECT_EQ(textOf(rec[0], "totalsCaption"), "Balance:");
    EXPECT_EQ(textOf(rec[0], "ReconciledLegend"), "R - Reconciled");
    EXPECT_EQ(lines(rec, "CHE:Reconciled"), QStringList{"R"});
    EXPECT_EQ(lines(rec, "CHE:RecDate"), QStringList{dateText(Today)}) << "never reconciled: blank";
    EXPECT_EQ(lines(rec, "CHE:CheckNo"),
              (QStringList{"0000000000", "0000000000", "0000000101", "0000000102", "0000000000", "0000000000"}));
    {
        data::Context ctx(b.tw.world());
        ASSERT_EQ(ctx.Access.ChckBook.open(), Level::Benign);
        // The key field is filled in first because fetch looks the record up by the value it
        // holds.
        ctx.CHE.CheckNo = 101;
        ASSERT_EQ(ctx.Access.ChckBook.fetch(data::ChckBook::CheckNo_Key), Level::Benign);
        EXPECT_EQ(ctx.CHE.Amount, 50) << "the sign is the line's, not the book's";
    }

    // The vendors' cheques, purchase-order charges among them, as stored.
    auto vef = [&](std::int32_t day, int checkNo, double paid, double total) {
        b.add<data::VenFin>([&](data::VenFin& f) {
            f.Vendor = "Acme Supply";
            f.AccountNo = "AC-7";
            f.Date = day;
            f.CheckNo = checkNo;
            f.AmountPaid = paid;
            f.AmountTotal = total;
            f.POrderNo = 12;
        });
    };
    // Added with the higher number first, so the listing has to order the two checks of this day
    // itself.
    vef(Today, 1234567, 75.5, 0);
    vef(Today, 12345, 0, 80);
    vef(Today - 1, 99, 4, 0);
    vef(Today + 1, 5, 1000, 0);
    const reportkit::PageList vendors = run("Prn:CheckConsolidationVendor", nullptr, nullptr, Today - 1, Today);
    ASSERT_EQ(vendors.size(), 1);
    EXPECT_EQ(lines(vendors, "VEF:CheckNo"), (QStringList{"99", "12345", "1234567"}));
    EXPECT_EQ(lines(vendors, "VEF:POrderNo"), (QStringList{"000012", "000012", "000012"}));
    // 75.50 + 4 = 79.50. The purchase-order charge of 80 has its line in the listing but is not
    // part of the paid total.
    EXPECT_EQ(textOf(vendors[0], "AMOUNTPAID"), "79.50");
    testing_support::expectGolden("checkconsolidationvendor", vendors);
}

// Due and paid: one group per date in date order, each date's expenses by
// their own date; an expense paid is not due.
TEST(Expenses, dueAndPaidGroupByTheirDate)
{
    using picture::date;
    Books b;
    auto expense = [&](const char* what, std::int32_t day, std::int32_t due, std::int32_t paid, double amount) {
        b.add<data::Account>([&](data::Account& a) {
            a.Description = what;
            a.Category = "Office";
            a.Date = day;
            a.DateDue = due;
            a.DatePaid = paid;
            a.AmountDue = amount;
            // A paid date of 0 means unpaid, and the paid amount follows from it so that the two
            // fields cannot disagree.
            a.AmountPaid = paid ? amount : 0;
        });
    };
    // Paper and Desk fall due on the same day, so their own dates, 1 and 3 January, decide their
    // order. Lamp is due inside the range too but already paid, so it belongs to the paid listing
    // only.
    expense("Paper", date(2026, 1, 1), date(2026, 3, 10), 0, 10);
    expense("Toner", date(2026, 1, 2), date(2026, 3, 5), 0, 20);
    expense("Desk", date(2026, 1, 3), date(2026, 3, 10), 0, 30);
    expense("Lamp", date(2026, 1, 4), date(2026, 3, 6), date(2026, 3, 20), 40);
    // Paid on 12 March although due on the 20th, so it precedes Lamp, paid on the 20th; ordering
    // by due date would reverse them.
    expense("Chair", date(2025, 12, 30), date(2026, 3, 20), date(2026, 3, 12), 50);
    struct Case {
        const char* procedure;
        const char* dateField;
        QStringList dates, descriptions;
        const char* total;
        const char* totalText;
    };
    const Case cases[] = {
        {"Prn:BusinessExpenseDue", "ACC:DateDue", {dateText(date(2026, 3, 5)), dateText(date(2026, 3, 10))}, {"Toner", "Paper", "Desk"},
         "AMOUNTDUE", "60.00"},
        {"Prn:BusinessExpensePaid", "ACC:DatePaid", {dateText(date(2026, 3, 12)), dateText(date(2026, 3, 20))}, {"Chair", "Lamp"}, "AMOUNTPAID",
         "90.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        const reportkit::PageList pages = run(c.procedure, nullptr, nullptr, date(2026, 3, 1), date(2026, 3, 31));
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(lines(pages, c.dateField), c.dates);
        EXPECT_EQ(lines(pages, "ACC:Description"), c.descriptions);
        EXPECT_EQ(textOf(pages[0], c.total), c.totalText);
        testing_support::expectGolden(QString::fromLatin1(c.procedure).mid(4).toLower(), pages);
    }
}

// The expense list's query chooses the records alone, no range asked or
// shown, and the run clears it; another list's query is not for it: the
// range is asked and the query stays. The run never writes its range into
// the global.
TEST(Expenses, consolidationsTakeTheListsQueryOrAskARange)
{
    Books b;
    auto expense = [&](const char* what, const char* category, std::int32_t day, double woTax, double tax) {
        b.add<data::Account>([&](data::Account& a) {
            a.Description = what;
            a.Category = category;
            a.Date = day;
            a.AmountWOTax = woTax;
            a.AmountTax = tax;
            a.AmountPaid = woTax + tax;
            a.CheckNo = 42;
        });
    };
    // Lies outside the range, so it can print only when the query picks the records by itself.
    expense("Rent March", "Rent", Today - 40, 1000, 0);
    expense("Paper", "Office", Today, 10, 1.5);
    expense("Rent April", "Rent", Today, 1000, 0);
    expense("Pens", "", Today, 4, 0.25);
    struct Case {
        const char* query;
        bool asked;
        QStringList printed;
        bool rangeShown;
        const char* after;
    };
    // The first query names an ACC field, which belongs to the expense list, so it is used and
    // cleared. The INV query belongs to another list: the range is asked, and the query must be
    // there unchanged afterwards.
    const Case cases[] = {
        {"ACC:Category = 'Rent'", false, {"Rent March", "Rent April"}, false, ""},
        {"INV:InvoiceNo = 2", true, {"Paper", "Rent April", "Pens"}, true, "INV:InvoiceNo = 2"},
        {"", true, {"Paper", "Rent April", "Pens"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        data::GLO().QBEFilter = c.query;
        StartedRun r(QStringLiteral("Prn:BusinessExpenseConsolidation"));
        // Waits for whichever comes first: the prompt, the end of the run or the preview. Waiting
        // for the prompt alone would stall on the first case, which never shows one.
        settleUntil([&] { return datePrompt() || !r.proc || r.proc->previewer(); });
        EXPECT_EQ(datePrompt() != nullptr, c.asked);
        if (QWidget* prompt = datePrompt())
            answerDates(prompt, Today - 1, Today);
        // The callback looks at the global during the run, so a range written there and restored
        // later would still be caught.
        ASSERT_TRUE(r.previewed(false, [&] { EXPECT_EQ(data::GLO().QBEFilter, c.query) << "while it runs"; }));
        ASSERT_EQ(r.pages.size(), 1);
        EXPECT_EQ(lines(r.pages, "ACC:Description"), c.printed);
        EXPECT_EQ(printedControl(r.pages[0], "StartDate"), c.rangeShown);
        EXPECT_EQ(printedControl(r.pages[0], "StartDateCaption"), c.rangeShown);
        EXPECT_EQ(data::GLO().QBEFilter, c.after);
        // One golden page is enough for the three cases, taken from the plain one with no query.
        if (!*c.query)
            testing_support::expectGolden("businessexpenseconsolidation", r.pages);
    }

    // By category: each category's totals, a blank one first, and grand
    // totals that add them up; a tax of 1.5 in five decimals everywhere.
    data::GLO().QBEFilter = "";
    const reportkit::PageList pages = run("Prn:BusinessExpenseConsolidationbyCategory", nullptr, nullptr, Today - 1, Today);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(lines(pages, "ACC:Category"), (QStringList{"Office", "Rent"})) << "the blank one heads its group unseen";
    EXPECT_EQ(lines(pages, "ACC:Description"), (QStringList{"Pens", "Paper", "Rent April"}));
    // Three totals stand against two printed category names, since the blank category still has a
    // total: 4 + 0.25 = 4.25. Office gives 10 + 1.5 = 11.50, and with Rent the grand total is
    // 1,015.75.
    EXPECT_EQ(lines(pages, "AMOUNTPAIDCategory"), (QStringList{"4.25", "11.50", "1,000.00"}));
    EXPECT_EQ(lines(pages, "AMOUNTTAXCategory"), (QStringList{"0.25000", "1.50000", "0.00000"}));
    EXPECT_EQ(lines(pages, "ACC:AmountTax"), (QStringList{"0.25000", "1.50000", "0.00000"}));
    EXPECT_EQ(textOf(pages[0], "AMOUNTPAID"), "1,015.75");
    EXPECT_EQ(textOf(pages[0], "AMOUNTTAX"), "1.75000");
    EXPECT_EQ(lines(pages, "ACC:CheckNo"), (QStringList{"0000000042", "0000000042", "0000000042"}));
    testing_support::expectGolden("businessexpenseconsolidationbycategory", pages);
}
