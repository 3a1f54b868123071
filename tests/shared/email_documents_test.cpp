/*
 * Checks the text of credit memo and statement e-mails, the ledger arithmetic behind statements,
 * and the mail windows that send them. The text tests compare composed strings with literal
 * layouts. The window tests fill a small database, run a window against a loopback SMTP server,
 * then read back what arrived, what the person was shown and what was stored. Global fields, tags
 * and the record buffers of the database context carry state between these steps, so records and
 * tags must be in place before a window starts. The recurring rule is that a message must be
 * accepted before its memo is marked, its tag cleared or its finance charge posted.
 */
#include "data/tagging/Tagging.h"
#include "platform/files/View.h"
#include "shared/email/CreditMemoMail.h"
#include "shared/email/DocumentMailWindows.h"
#include "shared/email/EmailText.h"
#include "shared/email/StatementMail.h"
#include "shared/prompts/Prompts.h"
#include "data/rules/Statement.h"
#include "tests/shared/MailOffice.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QSet>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

using email::CRLF;
using testing_support::Operator;
using testing_support::SmtpServer;
using testing_support::sp;

namespace {

// Both dates are day counts, ten days apart, so tests can place an entry by adding days: Start - 1
// lies just before the period and End + 5 is 10/10/2022.
constexpr std::int32_t Start = 80990; // 09/25/2022
constexpr std::int32_t End = 81000;   // 10/05/2022, today in the test world

// The message holds a dash, umlauts and a sharp s, so the text comparisons also cover characters
// outside ASCII. No finance charge rate is set here; tests that need one set it themselves.
data::SetUp company()
{
    data::SetUp set;
    testing_support::sampleCompany(set);
    set.FAXNO = "555-0101";
    set.DisplayTaxType = "United States (TAX)";
    set.EMAILCMSUBJECT = "Credit Memo";
    set.EMAILCMMESSAGE = "Your credit – Grüße.";
    set.EMAILFINANCESUBJECT = "Statement";
    set.EMAILFINANCEMESSAGE = "Your statement of account.";
    return set;
}

data::SetRep captions()
{
    data::SetRep ser;
    testing_support::sampleDocumentCaptions(ser);
    ser.CMGROUP1STRING = "CREDIT TO";
    ser.CMGROUP2STRING = "SHIP TO";
    return ser;
}

// Credit memo 57 with one line and a restocking amount.
struct CreditSample {
    // Each sample owns its settings and captions, so a test can change the currency, tax type or
    // layout switches without touching another test.
    data::SetUp set = company();
    data::SetRep ser = captions();
    data::Credit cre;
    std::vector<data::Crscription> lines;
    fillin::CustomerBlock customer;

    CreditSample()
    {
        cre.CreditMemoNo = 57;
        cre.CustomerNo = "C100";
        cre.Date = 81000;
        cre.DISPLAYCURRENCYTYPE = "x,xxx.xx";
        cre.CURRENCYSYMBOL = "$";
        cre.CURRENCYRATE = 1;
        cre.RETAIL = 32.5;
        cre.TAX = 2.6;
        cre.SHIPPING = 5;
        cre.RESTOCKINGAMOUNT = 3.25;
        // The total agrees with the parts above it: 32.50 + 2.60 + 5.00 - 3.25 = 36.85. The
        // restocking amount is taken off the credit.
        cre.TotalDue = 36.85;
        cre.Memos = "Returned";
        testing_support::sampleShipTo(cre);

        data::Crscription a;
        a.CreditMemoNo = 57;
        a.ItemNo = 1;
        a.STOCKNO = "ABCDEFGHIJKLMNOPQRS";
        a.QUANTITY = 1;
        a.AMOUNT = 7.5;
        // Differs from AMOUNT on purpose, so a test can tell which of the two a layout prints:
        // 7.50 in the United States layout, 8.25 times the rate in the Australian one.
        a.AMOUNTWITHTAX = 8.25;
        a.DESCRIPTION = "Ünicode part €";
        lines = {a};

        customer.company = "Doe Works Ltd";
        customer.address = "1 High St";
        customer.name = "Pat Doe";
    }

    // Builds the pictures anew on each call from the memo's own currency fields, so a test may
    // change those fields between two calls and see the effect.
    QString text(email::CreditMemoVariant v) const
    {
        const email::DocumentPictures pics =
            email::documentPictures(set, cre.DISPLAYCURRENCYTYPE.qstr(), cre.CURRENCYSYMBOL.qstr(), {}, "@d2");
        return email::creditMemoText({set, ser, cre, lines, customer, pics, v});
    }
};

} // namespace

// The whole text is compared, so a single blank more or less fails. Address lines are padded to 40
// places ("Doe Works Ltd" is 13 characters and 27 blanks) and the amounts in the totals line to 15
// ("32.50" and 10 blanks, "$36.85" and 9). The line item shows the amount without tax, 7.50.
TEST(EmailDocumentText, singleCreditMemoInFixedColumns)
{
    const CreditSample s;
    const QString want = "Your credit – Grüße.\r\n\r\n"
                         "Dunmere Supplies\r\n"
                         "12 Quay Road\r\n"
                         "Halden ON K1A 0B1  Canada\r\n"
                         "Phone: #: 555-0100 / Fax: 555-0101\r\n"
                         "Credit Memo #: 00000057\r\n"
                         "Date:" +
                         sp(10) +
                         "10/05/2022\r\n\r\n"
                         "CREDIT TO:\r\n"
                         "Doe Works Ltd" +
                         sp(27) + "  Cust #: #: C100\r\n" + "1 High St" + sp(31) + "\r\n" + "Pat Doe" + sp(33) +
                         "\r\n"
                         "\r\nSHIP TO:\r\n"
                         "Doe Works" +
                         sp(31) + "\r\n" + "4 Mill Lane" + sp(29) + "\r\n" + "Brook ON  K2B 2C2 Canada" + sp(16) +
                         "\r\n" + "Pat Doe" + sp(33) + "\r\n" + "\r\nIT#" + sp(20) + "Stock #" + sp(11) + "Qty" +
                         sp(9) + "Amount" + sp(20) + "Description\r\n" + QString(90, '_') + "\r\n" +
                         "\r\n001       ABCDEFGHIJKLMNOPQRS  " + sp(8) + "1.00" + sp(9) + sp(15) + "7.50" + sp(4) +
                         "Ünicode part €" + "\r\n" + QString(90, '_') + "\r\n\r\n" + "SubTotal:  32.50" + sp(10) +
                         "  Shipping:5.00" + sp(11) + "  Tax: 2.60" + sp(11) + "  Restocking Amount: 3.25" + sp(11) +
                         "  Total Credit:  $36.85" + sp(9) + "\r\nReturned\r\n";
    EXPECT_EQ(s.text(email::CreditMemoVariant::Single), want);
}

TEST(EmailDocumentText, taggedCreditMemoKeepsItsOwnLayout)
{
    // Not const, unlike in the test above, because the second half changes the settings and the
    // memo and composes again.
    CreditSample s;
    const QString t = s.text(email::CreditMemoVariant::Tagged);
    EXPECT_FALSE(t.contains("Credit Memo #:")) << "no number line";
    EXPECT_TRUE(t.contains("Phone: #: 555-0100 / Fax: 555-0101\r\nDate:" + sp(6) + "10/05/2022\r\n\r\nCREDIT TO:\r\n"));
    EXPECT_TRUE(t.contains("  Shipping:$5.00" + sp(10) + "  ")) << "shipping with the symbol";
    EXPECT_TRUE(t.contains("  State Tax: 2.60" + sp(11) + "  "));
    EXPECT_FALSE(t.contains("Restocking")) << "no restocking entry";
    EXPECT_TRUE(t.endsWith("  Total Due:  $36.85" + sp(9) + "\r\nReturned\r\n")) << t.toStdString();

    // The message below, in the credit memo's own currency and rate; the
    // Australian line amounts include the tax.
    s.set.EMAILMESSAGELOCATION = 1;
    // With the message moved below and the business address off, the text has to begin with the
    // number line, which the startsWith check relies on.
    s.set.EMAILDISPLAYBUSINESSADDRESS = 0;
    s.set.DisplayTaxType = "Australia (GST)";
    s.cre.DISPLAYCURRENCYTYPE = "x.xxx,xx";
    s.cre.CURRENCYSYMBOL = "€";
    s.cre.CURRENCYRATE = 2;
    // Only the amount is cleared, not the total. TotalDue stays 36.85, so the expected total is
    // 36.85 x 2 = 73,70 and is not worked out again from the parts.
    s.cre.RESTOCKINGAMOUNT = 0;
    s.ser.PRINTSHIPPING = 0;
    const QString euro = s.text(email::CreditMemoVariant::Single);
    EXPECT_TRUE(euro.startsWith("Credit Memo #: 00000057\r\n"));
    EXPECT_TRUE(euro.endsWith("\r\nReturned\r\n\r\nYour credit – Grüße."));
    // Stored amounts are multiplied by the memo's rate: 32.50 x 2 = 65,00 and the tax 2.60 x 2 =
    // 5,20.
    EXPECT_TRUE(euro.contains("SubTotal:  65,00")) << euro.toStdString();
    // The line amount is 8.25 x 2, the amount with tax. It keeps a decimal point even though the
    // totals follow the memo's comma picture.
    EXPECT_TRUE(euro.contains(sp(15) + "16.50" + sp(4) + "Ünicode")) << euro.toStdString();
    // The total follows the tax directly, which shows that a zero restocking amount leaves no
    // empty entry between them.
    EXPECT_TRUE(euro.contains("  GST: 5,20" + sp(11) + "  Total Credit:  €73,70")) << euro.toStdString();
    EXPECT_FALSE(euro.contains("Restocking"));
    EXPECT_FALSE(euro.contains("SHIP TO"));
}

// ---------------------------------------------------------------------------

namespace {

// Builds one ledger record and fills the column its kind belongs to. An invoice number makes it an
// invoice total; with neither number, and terms other than INIBAL or FC, it is a payment.
// AmountDue is positive for a payment too: entry(Start, "Check", 40) has 40 in both AmountDue and
// AmountPaid, and the ledger subtracts it.
data::Finance entry(std::int32_t date, const char* terms, double due, int invoiceNo = 0, int creditMemoNo = 0)
{
    data::Finance f;
    f.CustomerNo = "C100";
    f.Date = date;
    f.DisplayPaymentTerms = terms;
    f.AmountDue = due;
    f.InvoiceNo = invoiceNo;
    f.CreditMemoNo = creditMemoNo;
    // The invoice number is tested first, so a "CREDIT" record that carries one gets an
    // InvoiceTotal and not an AmountPaid. The terms are compared as std::string because comparing
    // the char pointers would compare addresses.
    if (invoiceNo)
        f.InvoiceTotal = due;
    else if (!creditMemoNo && std::string(terms) != "INIBAL" && std::string(terms) != "FC")
        f.AmountPaid = due;
    return f;
}

// Before the period: invoice 5 (100) and a payment (40). In it: an opening
// balance, invoice 6 with its "CREDIT" record, a credit memo, and a payment
// dated after the end date.
std::vector<data::Finance> ledgerSample()
{
    return {entry(Start - 10, "Net 30", 100, 5), entry(Start - 5, "Check", 40),     entry(Start + 1, "INIBAL", 25),
            entry(Start + 2, "CREDIT", -10, 6),  entry(Start + 2, "Net 30", 30, 6), entry(Start + 3, "", -20, 0, 3),
            entry(End + 5, "Cash", 70)};
}

// The rate of 1 leaves amounts as entered, so expected figures can be read straight from the
// entries. The number and company are replaced where a test needs several customers.
data::Customer statementCustomer()
{
    data::Customer c;
    c.CustomerNo = "C100";
    c.Company = "Doe Works Ltd";
    c.CreditLimit = 500;
    c.CreditLeft = 475;
    c.CurrencyRate = 1;
    c.DisplayCurrencyType = "x,xxx.xx";
    c.CurrencySymbol = "$";
    return c;
}

// Runs the two steps a statement needs: first the ledger is worked out from the entries with the
// customer's rate, then the text is composed from it. No end date is given to the ledger, so
// entries dated after End are still counted and printed.
QString statement(const data::SetUp& set, const data::Customer& cus, const std::vector<data::Finance>& entries,
                  email::StatementVariant v = email::StatementVariant::Single)
{
    const rules::StatementLedger l = rules::statementLedger(entries, Start, cus.CurrencyRate);
    const email::DocumentPictures pics =
        email::documentPictures(set, cus.DisplayCurrencyType.qstr(), cus.CurrencySymbol.qstr(), {}, "@d2");
    return email::statementText({set, captions(), cus, l, Start, End, pics, v});
}

// The closing line: each amount keeps the 15 places of its picture.
QString closing(const char* previous, const char* charge, const char* caption, const char* total)
{
    // leftJustified pads but does not cut, so an amount longer than 15 places would push the rest
    // of the line along. The total comes last and has no padding, which is why callers clip the
    // statement before comparing.
    return QString("Previous Balance: ") + QString(previous).leftJustified(15) +
           " Finance Charge: " + QString(charge).leftJustified(15) + " " + caption + " " + total;
}

} // namespace

TEST(EmailDocumentText, statementLedgerTable)
{
    data::SetUp set = company();
    // Two percent of the previous balance: 100 - 40 = 60 gives the charge of 1.20 in the closing
    // line.
    set.FinanceCharge = 2;
    const QString t = statement(set, statementCustomer(), ledgerSample());
    // Lays out one expected table line: the date in 12 places, the two numbers as given, then four
    // amounts of 15 places each. The numbers are passed already 10 characters wide, so "00000006"
    // comes with two blanks.
    auto row = [](const char* date, const char* inv, const char* cm, const char* total, const char* paid,
                  const char* due, const char* balance) {
        auto r = [](const char* v) { return QString(v).rightJustified(15); };
        return QString(date).leftJustified(12) + inv + cm + r(total) + r(paid) + r(due) + r(balance);
    };
    // The balance column runs over the period alone: 25, then +30 = 55, -20 = 35, -70 = -35. The
    // "CREDIT" record of invoice 6 gets no row and its -10 is not counted. The closing total is 60
    // - 35 + 1.20 = 26.20. The payment of 10/10/2022 appears although the statement ends on
    // 10/05/2022.
    const QString want = "Your statement of account.\r\n\r\n"
                         "Customer:    Doe Works Ltd    Customer #:   C100\r\n"
                         "Start Date:   09/25/2022\r\n"
                         "Ending Date: 10/05/2022\r\n"
                         "Credit Limit: 500.00" +
                         sp(4) + "Available Credit: 475.00\r\n\r\n" +
                         "\r\n    Date           Inv#            CM#              Inv Tot     Amt Paid      Amt Due    "
                         "  Balance\r\n\r\n" +
                         QString(100, '_') + "\r\n" + "\r\n" +
                         row("09/26/2022", "0000000000", "0000000000", "0.00", "0.00", "25.00", "25.00") + "\r\n" +
                         row("09/27/2022", "00000006  ", "0000000000", "30.00", "0.00", "30.00", "55.00") + "\r\n" +
                         row("09/28/2022", "0000000000", "00000003  ", "0.00", "0.00", "-20.00", "35.00") + "\r\n" +
                         row("10/10/2022", "0000000000", "0000000000", "0.00", "70.00", "70.00", "-35.00") + "\r\n" +
                         QString(100, '_') + "\r\n\r\n" + closing("60.00", "1.20", "Total Due::", "26.20");
    EXPECT_EQ(files::clip(t), want) << t.toStdString();

    // Each case checks only the closing line, since the table is covered above. The rate is the
    // setup's percentage, and the charge is worked out on the previous balance, not on the total.
    struct Case {
        const char* what;
        std::vector<data::Finance> entries;
        double rate;
        QString want; // trailing blanks cut
    } cases[] = {
        {"no entries", {}, 2, closing("0.00", "0.00", "Total Due::", "0.00")},
        // The caption is chosen before the charge turns the total positive.
        {"negative total",
         {entry(Start - 1, "Net 30", 100, 5), entry(Start, "Check", 100.5)},
         10,
         closing("100.00", "10.00", "Total Credit::", "9.50")},
        {"no rate", {entry(Start - 1, "Net 30", 100, 5)}, 0, closing("100.00", "0.00", "Total Due::", "100.00")},
        // A charge already in the period is not added twice.
        {"charged already",
         {entry(Start - 1, "Net 30", 100, 5), entry(Start + 1, "FC", 2)},
         2,
         closing("100.00", "2.00", "Total Due::", "102.00")},
        // A charge past 999.99 is shown whole.
        {"large charge",
         {entry(Start - 1, "Net 30", 60000, 5)},
         2,
         closing("60,000.00", "1,200.00", "Total Due::", "61,200.00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same setup record is reused by every case, so the rate must be set before composing
        // or the case would run with the one before it.
        set.FinanceCharge = c.rate;
        const QString s = files::clip(statement(set, statementCustomer(), c.entries));
        EXPECT_TRUE(s.endsWith("\r\n\r\n" + c.want)) << s.toStdString();
    }

    // The tagged run's labels and fixed captions.
    set.FinanceCharge = 0;
    const QString tagged =
        statement(set, statementCustomer(), {entry(Start, "Check", 5)}, email::StatementVariant::Tagged);
    EXPECT_TRUE(tagged.contains("\r\nCustomer:      Doe Works Ltd    Customer #:    C100\r\nStart Date:  09/25/2022\r\n"
                                "Ending Date: 10/05/2022\r\n"));
    EXPECT_TRUE(files::clip(tagged).endsWith(" Credit: -5.00")) << tagged.toStdString();
}

TEST(StatementLedger, oneFinanceChargePerPeriodAndTheCustomersRate)
{
    // A charge dated before the period does not stop this period's.
    const std::vector<data::Finance> before = {entry(Start - 20, "Net 30", 50, 5), entry(Start - 1, "FC", 1)};
    // The earlier charge is part of what is owed, 50 + 1 = 51, but it leaves the flag for this
    // period unset.
    rules::StatementLedger l = rules::statementLedger(before, Start, 1);
    EXPECT_FALSE(l.chargeInPeriod);
    EXPECT_DOUBLE_EQ(l.previousBalance, 51);
    EXPECT_TRUE(l.lines.empty());

    const std::vector<data::Finance> inPeriod = {entry(Start - 20, "Net 30", 50, 5), entry(End + 3, "FC", 1)};
    l = rules::statementLedger(inPeriod, Start, 1);
    EXPECT_TRUE(l.chargeInPeriod) << "an FC dated after the end date still counts";
    EXPECT_DOUBLE_EQ(l.periodBalance, 1);

    // The customer's rate converts every amount, to the cent.
    l = rules::statementLedger(ledgerSample(), Start, 1.5);
    // The figures of ledgerSample times 1.5: 60 becomes 90, the invoice total 30 becomes 45 and
    // the last running balance -35 becomes -52.5. Four lines remain from five entries on or after
    // the start, because the "CREDIT" record is left out.
    EXPECT_DOUBLE_EQ(l.previousBalance, 90);
    ASSERT_EQ(l.lines.size(), 4u);
    EXPECT_DOUBLE_EQ(l.lines[1].fin.InvoiceTotal, 45);
    EXPECT_DOUBLE_EQ(l.lines.back().periodBalance, -52.5);
}

// ---------------------------------------------------------------------------

namespace {

// The mail office with the sample company and captions.
struct Office : testing_support::MailOffice {
    // Uses EXPECT because a googletest ASSERT returns from the function and does not compile in a
    // constructor. A file that fails to open is therefore reported, but the test goes on.
    Office()
    {
        for (files::FileManager* f : {&db.Access.SetUp, &db.Access.SetRep, &db.Access.Customer, &db.Access.Credit,
                                      &db.Access.Crscription, &db.Access.Finance})
            EXPECT_EQ(f->open(), files::Level::Benign);
        setUp([](data::SetUp& s) {
            replace(s, company());
            // Set after replace, which would otherwise overwrite it. At 2 percent a customer made
            // below is charged 1.20 on the 60 owed.
            s.FinanceCharge = 2;
        });
        setRep([](data::SetRep& r) { replace(r, captions()); });
    }

    // A customer owing 60 from before the statement period.
    void customer(const char* no, const char* address)
    {
        db.CUS = statementCustomer();
        db.CUS.CustomerNo = no;
        db.CUS.Company = QString("Company ") + no;
        db.CUS.EmailAddress = address;
        db.CUS.Balance = 60;
        ASSERT_EQ(db.Access.Customer.insert(), files::Level::Benign);
        for (data::Finance f : {entry(Start - 10, "Net 30", 100, 5), entry(Start - 5, "Check", 40)}) {
            f.CustomerNo = no;
            db.FIN = f;
            ASSERT_EQ(db.Access.Finance.insert(), files::Level::Benign);
        }
    }
    // Stores the sample memo and its line under number n and writes a small PDF for it, whether or
    // not the setup asks for PDFs. The customer need not exist, which lets a test make a memo
    // whose customer is missing.
    QString creditMemo(int n, const char* customerNo)
    {
        const CreditSample s;
        db.CRE = s.cre;
        db.CRE.CreditMemoNo = n;
        db.CRE.CustomerNo = customerNo;
        EXPECT_EQ(db.Access.Credit.insert(), files::Level::Benign);
        for (data::Crscription l : s.lines) {
            // The line must carry the same number as its memo, since the sample's own is always
            // 57.
            l.CreditMemoNo = n;
            db.CRS = l;
            EXPECT_EQ(db.Access.Crscription.insert(), files::Level::Benign);
        }
        // The path comes from the mail code itself, so the file lies where the window will look
        // for it.
        const QString pdf = email::creditMemoPdfPath(tw.world(), n);
        testing_support::mailfiles::write(pdf, "%PDF-1.4\n" + QByteArray(2000, 'x'));
        return pdf;
    }
    // Fetches the memo again by its number, so the result is what is stored and not what a window
    // left in a buffer. It is "E" once the memo was sent by e-mail and empty before.
    std::string printed(int n)
    {
        db.CRE.CreditMemoNo = n;
        EXPECT_EQ(db.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key), files::Level::Benign);
        return db.CRE.Printed.str();
    }
    // The customer's finance charges, and the balance as stored.
    std::vector<data::Finance> charges(const char* no)
    {
        std::vector<data::Finance> all, out;
        EXPECT_EQ(rules::readLedgerEntries(db, no, all), files::Status::Ok);
        for (const data::Finance& f : all)
            if (f.DisplayPaymentTerms == "FC")
                out.push_back(f);
        return out;
    }
    // Reads the customer record again. It overwrites db.CUS, so a test must not expect earlier
    // contents there after this call.
    double balance(const char* no)
    {
        db.CUS.CustomerNo = no;
        EXPECT_EQ(db.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), files::Level::Benign);
        return db.CUS.Balance;
    }
};

const platform::Parameters period{{"StartDate", Start}, {"EndDate", End}};

// Takes p by value, so adding a customer or an address leaves the shared period constant as it is.
platform::Parameters with(platform::Parameters p, const platform::Parameters& more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        p.insert(it.key(), it.value());
    return p;
}

} // namespace

TEST(EmailCreditMemo, pdfArrivesUnderItsOwnNameAndIsMarkedAfterwards)
{
    Office o;
    ASSERT_GT(o.server.port, 0) << "the loopback server did not start";
    o.setUp([](data::SetUp& s) { s.MakePDF = 1; });
    o.customer("C100", "ann@customer.example");
    o.creditMemo(57, "C100");
    // The window is run without parameters below, so the memo number and the address have to come
    // from these global fields.
    data::GLO().CreditMemoNo = 57;
    data::GLO().CustomerEmailAddress = "ann@customer.example";
    data::GLO().TestData = 1;

    ASSERT_TRUE(o.run("Win:EmailCreditMemo"));
    EXPECT_TRUE(o.person.shown.empty()) << o.person.texts().join(" / ").toStdString();
    ASSERT_EQ(o.server.count(), 1);
    const QJsonObject got = o.server.received(1);
    EXPECT_EQ(got["to"].toString(), "ann@customer.example");
    // The number is padded to eight digits both in the subject and in the attachment's name.
    EXPECT_EQ(got["subject"].toString(), "Credit Memo #:00000057");
    const QJsonArray atts = got["attachments"].toArray();
    ASSERT_EQ(atts.size(), 1);
    EXPECT_EQ(atts[0]["filename"].toString(), "CM00000057.pdf");
    EXPECT_EQ(o.printed(57), "E");
    EXPECT_EQ(data::GLO().TestData, 1) << "the single window leaves it";
}

TEST(EmailCreditMemo, unreadableDocumentsAreReportedAndNothingIsSent)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.customer("C100", "ann@customer.example");
    o.creditMemo(57, "C100");
    // The memo exists but its customer does not, so the second case fails one step later than the
    // first, which has no memo at all.
    o.creditMemo(58, "GONE");
    struct Case {
        const char* what;
        platform::Parameters p;
        QStringList shownHas;
    } cases[] = {
        {"no such credit memo", {{"CreditMemoNo", 99}, {"EmailAddress", "ann@customer.example"}}, {"00000099"}},
        {"customer gone", {{"CreditMemoNo", 58}, {"EmailAddress", "ann@customer.example"}}, {"GONE", "00000058"}},
        {"refused", {{"CreditMemoNo", 57}, {"EmailAddress", "refused@customer.example"}}, {"00000057", "550"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, because exactly one message is expected and those of the case
        // before would be counted too.
        o.person.shown.clear();
        ASSERT_TRUE(o.run("WIN:EMAILCREDITMEMO", c.p));
        ASSERT_EQ(o.person.shown.size(), 1u);
        for (const QString& part : c.shownHas)
            EXPECT_TRUE(o.person.shown[0].text.contains(part)) << o.person.shown[0].text.toStdString();
    }
    // The count covers messages the server accepted. The refused one reached the server, as its
    // 550 shows, but does not count.
    EXPECT_EQ(o.server.count(), 0);
    EXPECT_EQ(o.printed(57), "");
    EXPECT_EQ(o.printed(58), "");
}

TEST(EmailCreditMemoTagged, aRefusedMessageKeepsItsTag)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.customer("C1", "ann@customer.example");
    o.customer("C2", "refused@customer.example");
    o.creditMemo(7, "C1");
    o.creditMemo(8, "C2");
    o.creditMemo(9, "C1");
    // Tagged out of order on purpose, so that the check for number order below means something.
    for (int n : {9, 8, 7, 42}) // 42: its credit memo is gone
        data::SETTAG_(o.db, 10, n);

    ASSERT_TRUE(o.run("Win:EmailCreditMemoTagged"));
    // Memos are taken as 7, 8, 9. The server refuses 8, so its second accepted message is memo 9.
    ASSERT_EQ(o.server.count(), 2);
    const QString first = o.server.received(1)["text"].toString();
    EXPECT_TRUE(first.contains("SubTotal:  32.50")) << first.toStdString();
    EXPECT_FALSE(first.contains("Credit Memo #:")) << "the tagged layout";
    EXPECT_EQ(o.server.received(2)["subject"].toString(), "Credit Memo #:00000009") << "number order";
    EXPECT_EQ(o.printed(7), "E");
    EXPECT_EQ(o.printed(8), "");
    EXPECT_EQ(o.printed(9), "E");
    EXPECT_EQ(data::GETTAG_(o.db, 10, 7) + data::GETTAG_(o.db, 10, 9), 0);
    EXPECT_EQ(data::GETTAG_(o.db, 10, 8), 1);
    ASSERT_EQ(o.person.shown.size(), 1u);
    const QString summary = o.person.shown[0].text;
    // Four were tagged but the summary says three: the tag whose memo no longer exists is not
    // counted as an e-mail.
    EXPECT_TRUE(summary.startsWith("2 of 3 credit memo e-mails were sent.")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Credit memo 00000008 was not sent: ")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("550"));
}

TEST(EmailFinanceStatement, sentOverSmtpThenTheChargeIsPosted)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.customer("C100", "ann@customer.example");
    data::GLO().CustomerNo = "C100";
    data::GLO().CustomerEmailAddress = "ann@customer.example";

    // The customer and address come from the global fields set above; only the period is passed as
    // parameters.
    ASSERT_TRUE(o.run("WIN:EMAILFINANCESTATEMENT", period));
    EXPECT_TRUE(o.person.shown.empty()) << o.person.texts().join(" / ").toStdString();
    ASSERT_EQ(o.server.count(), 1);
    const QJsonObject got = o.server.received(1);
    EXPECT_EQ(got["mail_from"].toString(), "office@dunmere.example");
    EXPECT_EQ(got["to"].toString(), "ann@customer.example");
    EXPECT_EQ(got["subject"].toString(), "Statement #:C100");
    const QString text = got["text"].toString();
    EXPECT_TRUE(text.contains("Customer:    Company C100    Customer #:   C100")) << text.toStdString();
    EXPECT_TRUE(text.contains(closing("60.00", "1.20", "Total Due::", "61.20"))) << text.toStdString();
    EXPECT_TRUE(got["attachments"].toArray().isEmpty());

    const std::vector<data::Finance> fc = o.charges("C100");
    ASSERT_EQ(fc.size(), 1u);
    // The charge carries the current date of the test world, which lies inside the period. That is
    // what lets the second run below find it.
    EXPECT_EQ(fc[0].Date.value, End) << "dated today";
    EXPECT_DOUBLE_EQ(fc[0].AmountDue, 1.2);
    EXPECT_EQ(fc[0].Month, 10);
    EXPECT_EQ(fc[0].Year, 2022);
    EXPECT_EQ(fc[0].CreditCardAuthorizeNo.str(), "0");
    EXPECT_DOUBLE_EQ(o.balance("C100"), 61.2) << "the balance is the sum of the entries";

    // The next statement of the same period finds the charge: none is added,
    // and the total is what is owed.
    ASSERT_TRUE(o.run("WIN:EMAILFINANCESTATEMENT", period));
    ASSERT_EQ(o.server.count(), 2);
    const QString again = o.server.received(2)["text"].toString();
    EXPECT_TRUE(again.contains(closing("60.00", "1.20", "Total Due::", "61.20"))) << again.toStdString();
    EXPECT_EQ(o.charges("C100").size(), 1u);
    EXPECT_DOUBLE_EQ(o.balance("C100"), 61.2);
}

TEST(EmailFinanceStatement, aRefusedStatementPostsNoCharge)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.customer("C100", "refused@customer.example");
    // The address is passed empty, so the 550 below shows that the one stored with the customer
    // was used.
    ASSERT_TRUE(o.run("WIN:EMAILFINANCESTATEMENT", with(period, {{"CustomerNo", "C100"}, {"EmailAddress", ""}})));
    EXPECT_EQ(o.server.count(), 0);
    ASSERT_EQ(o.person.shown.size(), 1u);
    EXPECT_TRUE(o.person.shown[0].text.contains("The statement of customer C100 was not sent: "))
        << o.person.shown[0].text.toStdString();
    EXPECT_TRUE(o.person.shown[0].text.contains("550"));
    EXPECT_TRUE(o.charges("C100").empty());
    EXPECT_DOUBLE_EQ(o.balance("C100"), 60);

    // A customer that cannot be read: reported, nothing sent or posted.
    o.person.shown.clear();
    ASSERT_TRUE(o.run("WIN:EMAILFINANCESTATEMENT",
                      with(period, {{"CustomerNo", "GONE"}, {"EmailAddress", "ann@customer.example"}})));
    ASSERT_EQ(o.person.shown.size(), 1u);
    EXPECT_TRUE(o.person.shown[0].text.contains("GONE")) << o.person.shown[0].text.toStdString();
    EXPECT_EQ(o.server.count(), 0);
}

// Two statements of one customer composed at the same time, each on its own
// connection: both see no charge in the period, one charge is posted.
TEST(EmailFinanceStatement, twoAtOncePostOneCharge)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.customer("C100", "ann@customer.example");
    data::Context other(o.tw.world());
    ASSERT_EQ(other.Access.SetUp.open(), files::Level::Benign);
    // The second context has its own record buffers, so it needs a copy of the setup, including
    // the 2 percent rate. Without it the two would not work out the same charge.
    other.SET = o.db.SET;
    // Both statements are composed before either charge is posted. Composing only reports that a
    // charge is due and writes nothing.
    for (data::Context* c : {&o.db, &other}) {
        const email::StatementMail m =
            email::statementMail(*c, "C100", {}, {}, Start, End, email::StatementVariant::Single);
        ASSERT_TRUE(m.ok()) << m.error.toStdString();
        EXPECT_TRUE(m.chargeDue);
        EXPECT_TRUE(m.message.text.contains("Finance Charge: 1.20"));
    }
    const rules::FinanceChargeResult a = email::postStatementCharge(o.db, "C100", Start);
    const rules::FinanceChargeResult b = email::postStatementCharge(other, "C100", Start);
    // A charge that is not posted because one is already there still counts as success; only the
    // posted flag tells the two results apart.
    EXPECT_TRUE(a && b);
    EXPECT_TRUE(a.posted);
    EXPECT_FALSE(b.posted);
    EXPECT_EQ(o.charges("C100").size(), 1u);
    EXPECT_DOUBLE_EQ(o.balance("C100"), 61.2);

    // Two windows at once, on their own contexts.
    o.customer("C200", "cy@customer.example");
    const platform::Parameters p = with(period, {{"CustomerNo", "C200"}, {"EmailAddress", "cy@customer.example"}});
    // A QPointer becomes null when its widget is destroyed, which is how the test learns that both
    // windows have finished. Both must be started before waiting, or they would run one after the
    // other.
    QPointer<QWidget> w1 = runtime::Runtime::get().start("WIN:EMAILFINANCESTATEMENT", p);
    QPointer<QWidget> w2 = runtime::Runtime::get().start("WIN:EMAILFINANCESTATEMENT", p);
    ASSERT_TRUE(w1 && w2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w1.isNull() && w2.isNull(); }, 30000));
    EXPECT_EQ(o.server.count(), 2);
    EXPECT_EQ(o.charges("C200").size(), 1u);
    EXPECT_DOUBLE_EQ(o.balance("C200"), 61.2);
}

TEST(EmailFinanceStatementTagged, aRefusedStatementKeepsItsTagAndPostsNothing)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.customer("C1", "ann@customer.example");
    o.customer("C2", "refused@customer.example");
    o.customer("C3", "cy@customer.example");
    data::GLO().TestData = 1;
    // Tagged by text key and out of order. C1 and C3 are sent, C2 is refused by the server, and
    // GONE has no customer record and is missing from the "2 of 3" in the summary.
    for (const char* n : {"C3", "C1", "C2", "GONE"})
        data::SETTAGPOS_(o.db, 1, n);

    ASSERT_TRUE(o.run("Win:EmailFinanceStatementTagged", period));
    ASSERT_EQ(o.server.count(), 2);
    EXPECT_EQ(o.server.received(1)["to"].toString(), "ann@customer.example") << "customer-number order";
    const QString text = o.server.received(2)["text"].toString();
    EXPECT_TRUE(text.contains("Customer:      Company C3    Customer #:    C3")) << text.toStdString();
    // The tagged layout has its own caption for the closing total; the amount is the same 60 +
    // 1.20 as in the single statement.
    EXPECT_TRUE(text.contains(" Balance Due: 61.20")) << text.toStdString();
    EXPECT_EQ(o.charges("C1").size(), 1u);
    EXPECT_EQ(o.charges("C2").size(), 0u);
    EXPECT_EQ(o.charges("C3").size(), 1u);
    EXPECT_EQ(o.charges("C3")[0].CustomerNo.str(), "C3");
    EXPECT_EQ(data::GETTAGPOS_(o.db, 1, "C1") + data::GETTAGPOS_(o.db, 1, "C3"), 0);
    EXPECT_EQ(data::GETTAGPOS_(o.db, 1, "C2"), 1);
    ASSERT_EQ(o.person.shown.size(), 1u);
    const QString summary = o.person.shown[0].text;
    EXPECT_TRUE(summary.startsWith("2 of 3 statement e-mails were sent.")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("The statement of customer C2 was not sent: "));
    EXPECT_EQ(data::GLO().TestData, 1);
}

// The text form asks the period first; Cancel there sends and posts nothing
// and leaves the tags.
TEST(EmailFinanceStatementTagged, theDatePromptGivesThePeriod)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    // Registered before the window starts, because the run opens the date prompt through the
    // runtime.
    routines::registerPrompts(runtime::Runtime::get());
    o.customer("C1", "ann@customer.example");
    data::SETTAGPOS_(o.db, 1, "C1");
    // Waits up to ten seconds for a visible top-level window with the prompt's title. qWaitFor
    // keeps events running meanwhile, which the prompt needs in order to appear. On a timeout it
    // returns null, so callers assert on the result before using it.
    const auto prompt = [] {
        QWidget* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w->windowTitle() == "Select Dates...")
                        found = w;
                return found != nullptr;
            },
            10000));
        return found;
    };

    QPointer<QWidget> run = runtime::Runtime::get().start("Win:EmailFinanceStatementTagged");
    QWidget* w = prompt();
    ASSERT_TRUE(w);
    QTest::mouseClick(w->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.isNull(); }, 30000));
    EXPECT_EQ(o.server.count(), 0);
    EXPECT_TRUE(o.charges("C1").empty());
    // The tag left by the cancelled run is also what gives the second run below a statement to
    // send.
    EXPECT_EQ(data::GETTAGPOS_(o.db, 1, "C1"), 1);
    EXPECT_TRUE(o.person.shown.empty()) << o.person.texts().join(" / ").toStdString();

    run = runtime::Runtime::get().start("Win:EmailFinanceStatementTagged");
    w = prompt();
    ASSERT_TRUE(w);
    for (auto [name, text] : {std::pair{"StartDate", "09/25/2022"}, std::pair{"EndDate", "10/05/2022"}}) {
        auto* e = w->findChild<QLineEdit*>(name);
        ASSERT_TRUE(e);
        // Selects whatever the field already holds, so the typed date replaces it and is not added
        // to it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    QTest::mouseClick(w->findChild<QPushButton*>("OK"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.isNull(); }, 30000));
    ASSERT_EQ(o.server.count(), 1) << o.person.texts().join(" / ").toStdString();
    const QString text = o.server.received(1)["text"].toString();
    EXPECT_TRUE(text.contains("Start Date:  09/25/2022\r\nEnding Date: 10/05/2022")) << text.toStdString();
    EXPECT_EQ(o.charges("C1").size(), 1u);
    EXPECT_EQ(data::GETTAGPOS_(o.db, 1, "C1"), 0);
}

TEST(EmailFinanceStatement, pdfFormAttachesTheStatementFile)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.setUp([](data::SetUp& s) { s.MakePDF = 1; });
    o.customer("C100", "ann@customer.example");
    // The trailing blank in the customer number is dropped, so "C100 " and "C100" name the same
    // file.
    const QString pdf = email::statementPdfPath(o.tw.world(), "C100 ");
    EXPECT_EQ(QFileInfo(pdf).fileName(), "FSC100.pdf");
    testing_support::mailfiles::write(pdf, "%PDF-1.4\n" + QByteArray(1000, 'x'));
    data::GLO().CustomerNo = "C100";
    data::GLO().CustomerEmailAddress = "ann@customer.example";

    ASSERT_TRUE(o.run("WIN:EMAILFINANCESTATEMENT", period));
    ASSERT_EQ(o.server.count(), 1) << o.person.texts().join(" / ").toStdString();
    const QJsonObject got = o.server.received(1);
    // With the PDF form the body is just the message; the figures are in the attachment.
    EXPECT_EQ(got["text"].toString().trimmed(), "Your statement of account.");
    ASSERT_EQ(got["attachments"].toArray().size(), 1);
    EXPECT_EQ(got["attachments"].toArray()[0].toObject()["filename"].toString(), "FSC100.pdf");
    // The PDF showed the charge; it is posted once the message was taken.
    ASSERT_EQ(o.charges("C100").size(), 1u);
    EXPECT_DOUBLE_EQ(o.charges("C100")[0].AmountDue, 1.2);
    EXPECT_DOUBLE_EQ(o.balance("C100"), 61.2);

    // A customer number never leads out of the Pdf folder, and every number
    // names a file of its own.
    const std::pair<const char*, const char*> names[] = {
        {"../C1", "FS_2E_2E_2FC1.pdf"}, {"a/b", "FSa_2Fb.pdf"},     {"a\\b", "FSa_5Cb.pdf"},
        {".hidden", "FS_2Ehidden.pdf"},  {"A_2F", "FSA_5F2F.pdf"},   {"c-1 x", "FSc-1_20x.pdf"},
    };
    QSet<QString> seen;
    for (const auto& [no, file] : names) {
        const QString path = email::statementPdfPath(o.tw.world(), no);
        EXPECT_EQ(QFileInfo(path).fileName(), file) << no;
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(pdf).absolutePath()) << no;
        seen << path;
    }
    EXPECT_EQ(seen.size(), int(std::size(names)));
    // A number of blanks alone gives no path at all, since a file called just "FS.pdf" would
    // belong to no customer.
    for (const char* no : {"", "   "})
        EXPECT_TRUE(email::statementPdfPath(o.tw.world(), no).isEmpty()) << no;
}

TEST(FinanceCharge, postedOnlyWhenOwedAndNotYetChargedInThePeriod)
{
    Office o;
    o.customer("C1", "a@x.example"); // owes 60 from before the period
    o.customer("C2", "b@x.example");
    // Brings C2 to 100 - 40 - 60 = 0, so it has entries but nothing to charge on.
    data::Finance paid = entry(Start - 1, "Check", 60);
    paid.CustomerNo = "C2";
    o.db.FIN = paid;
    ASSERT_EQ(o.db.Access.Finance.insert(), files::Level::Benign); // C2 owes nothing
    // Kept now because db.FIN is a shared buffer that later calls may fill with another record.
    const std::int32_t payment = o.db.FIN.RECORDNO;
    struct Case {
        const char* what;
        const char* customer;
        double rate;
        bool posted;
    } cases[] = {
        {"no rate", "C1", 0, false},           {"nothing owed", "C2", 2, false},
        {"customer gone", "GONE", 2, false},   {"owed, uncharged", "C1", 2.5, true},
        {"charged already", "C1", 2.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rules::FinanceChargeResult r = rules::postFinanceCharge(o.db, c.customer, Start, c.rate, End);
        EXPECT_TRUE(r);
        EXPECT_EQ(r.posted, c.posted);
    }
    EXPECT_EQ(o.charges("C1").size(), 1u);
    // 2.5 percent of 60 is 1.50, which takes the balance to 61.50.
    EXPECT_DOUBLE_EQ(o.charges("C1")[0].AmountDue, 1.5);
    EXPECT_TRUE(o.charges("C2").empty());
    EXPECT_TRUE(o.charges("GONE").empty()) << "undone with its customer missing";
    EXPECT_DOUBLE_EQ(o.balance("C1"), 61.5);

    // The next period charges again: the earlier charge is now before it.
    const rules::FinanceChargeResult next = rules::postFinanceCharge(o.db, "C1", End + 1, 2, End + 1);
    EXPECT_TRUE(next.posted);
    EXPECT_DOUBLE_EQ(next.amount, 1.23);

    // Its inverse takes out that entry alone, with its balance; an entry that
    // is not a charge, or one already gone, is left as it is.
    ASSERT_NE(next.recordNo, 0);
    EXPECT_TRUE(rules::removeFinanceCharge(o.db, next.recordNo));
    EXPECT_EQ(o.charges("C1").size(), 1u);
    EXPECT_DOUBLE_EQ(o.balance("C1"), 61.5);
    // The same record number a second time: the entry is gone, the call still succeeds and the
    // earlier charge is left alone.
    EXPECT_TRUE(rules::removeFinanceCharge(o.db, next.recordNo));
    EXPECT_EQ(o.charges("C1").size(), 1u);
    std::vector<data::Finance> before, after;
    ASSERT_EQ(rules::readLedgerEntries(o.db, "C2", before), files::Status::Ok);
    EXPECT_TRUE(rules::removeFinanceCharge(o.db, payment));
    ASSERT_EQ(rules::readLedgerEntries(o.db, "C2", after), files::Status::Ok);
    EXPECT_EQ(after.size(), before.size()) << "a payment is not a charge";
}

// The period's end: later entries neither count nor print.
TEST(FinanceCharge, ledgerEndsWithItsPeriod)
{
    // At rate 2 the entries count as 200, -60 and 1000. Without an end the total is 1140; with End
    // the last entry drops out and 140 remains.
    std::vector<data::Finance> entries = {entry(Start - 1, "INIBAL", 100), entry(Start + 1, "Check", 30),
                                          entry(End + 1, "INIBAL", 500)};
    const rules::StatementLedger open = rules::statementLedger(entries, Start, 2);
    const rules::StatementLedger ended = rules::statementLedger(entries, Start, 2, End);
    EXPECT_DOUBLE_EQ(open.total(), 1140);
    EXPECT_DOUBLE_EQ(ended.total(), 140);
    EXPECT_EQ(ended.lines.size(), 1u);
    // The payment keeps its positive amount, 30 x 2 = 60, in the line; it is subtracted only in
    // the balance.
    EXPECT_DOUBLE_EQ(ended.lines[0].fin.AmountDue, 60);
}
