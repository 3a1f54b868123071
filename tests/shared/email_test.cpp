/*
 * Checks the text of an invoice e-mail character by character, then the sending of it, singly and
 * as a tagged batch. The text tests change a few fields of a Sample and compare what
 * email::invoiceText makes of it. The sending tests use an Office, which stores that Sample in
 * database files, starts a window by name and then looks at what arrived, what the operator was
 * shown, the Printed mark and the tags. Records pass through the shared buffers of db, so a helper
 * that stores or fetches overwrites what its buffer held.
 */
#include "data/tagging/Tagging.h"
#include "platform/mail/AccountWindow.h"
#include "platform/settings/Settings.h"
#include "shared/email/EmailText.h"
#include "shared/email/InvoiceMail.h"
#include "tests/shared/MailOffice.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using email::CRLF;
using testing_support::DesktopStub;
using testing_support::Operator;
using testing_support::SmtpServer;
using testing_support::sp;
using testing_support::writeFile;

namespace {

// The company, its captions and invoice 7 with two lines: one item code of
// 20 characters, one of 19.
struct Sample {
    // Tests change these members between construction and the call of text(), so a case states
    // only how it differs from the sample.
    data::SetUp set;
    data::SetRep ser;
    data::Invoice inv;
    std::vector<data::Description> lines;
    // Handed to the text ready made, without a customer record. Office stores customers with other
    // names, which shows where a block came from.
    fillin::CustomerBlock customer;

    Sample()
    {
        testing_support::sampleCompany(set);
        set.FAXNO = "555-0101";
        set.DisplayTaxType = "Canadian (GST/PST)";
        set.EMAILINVOICESUBJECT = "Invoice Receipt";
        set.EMAILINVOICEMESSAGE = "Thank you for your order – Grüße.";

        testing_support::sampleDocumentCaptions(ser);
        ser.INVOICESTRING = "INVOICE";
        ser.QUOTESTRING = "QUOTE";
        ser.DATESTRING = "Date:";
        ser.INGROUP1STRING = "SOLD TO";
        ser.INGROUP2STRING = "SHIP TO";
        ser.DISCTOTALSTRING = "Disc Total:";
        ser.PAIDSTRING = "Paid:";

        inv.InvoiceNo = 7;
        inv.CustomerNo = "C100";
        inv.Date = 81000; // 10/05/2022
        inv.DISPLAYCURRENCYTYPE = "x,xxx.xx";
        inv.CURRENCYSYMBOL = "$";
        inv.CURRENCYRATE = 1;
        inv.RETAIL = 32.5;
        inv.Tax = 2.6;
        inv.GST = 1.625; // to the cent: 1.63
        inv.SHIPPING = 5;
        inv.AmountPaid = 10;
        // 32.50 + 2.60 + 1.63 + 5.00 - 10.00 = 31.73. The text prints this field and does not add
        // up the parts: a test that changes RETAIL alone still finds the same total.
        inv.AmountOwed = 31.73;
        inv.Memos = "Thanks";
        testing_support::sampleShipTo(inv);

        data::Description a;
        a.InvoiceNo = 7;
        a.ItemNo = 1;
        a.StockNo = "ABCDEFGHIJKLMNOPQRST";
        a.QUANTITY = 2;
        a.AMOUNT = 25;
        // Differs from AMOUNT so that a test can tell which of the two was printed.
        a.AMOUNTWITHTAX = 27.5;
        a.DESCRIPTION = "Widget, large";
        // Starting from a copy keeps InvoiceNo 7, which ties both lines to the same invoice.
        data::Description b = a;
        b.ItemNo = 2;
        b.StockNo = "ABCDEFGHIJKLMNOPQRS";
        b.QUANTITY = 1;
        b.AMOUNT = 7.5;
        b.AMOUNTWITHTAX = 8.25;
        b.DESCRIPTION = "Ünicode part €";
        lines = {a, b};

        customer.company = "Doe Works Ltd";
        customer.address = "1 High St";
        customer.address2 = "Brook, ON";
        customer.address3 = "K2B 2C2 Canada";
        customer.name = "Pat Doe";
    }

    QString text(email::InvoiceVariant v = email::InvoiceVariant::Single) const
    {
        // The pictures are derived on each call from the currency fields as they are then, so a
        // symbol or number format changed by a test reaches the amounts.
        const email::DocumentPictures pics =
            email::documentPictures(set, inv.DISPLAYCURRENCYTYPE.qstr(), inv.CURRENCYSYMBOL.qstr(), {}, "@d2");
        return email::invoiceText({set, ser, inv, lines, customer, pics, v});
    }
};

// The line of the text that starts with `start`.
QString lineStarting(const QString& text, const QString& start)
{
    for (const QString& l : text.split(CRLF))
        if (l.startsWith(start))
            return l;
    // An empty result means that no line starts that way. The tax cases rely on it to choose
    // between two forms of the city line.
    return {};
}

} // namespace

TEST(EmailText, invoiceInFixedColumns)
{
    const Sample s;
    // Address lines are filled up to 40 characters: "Doe Works Ltd" has 13, so 27 blanks follow.
    // Values in the totals line fill 15: "32.50" takes 5 and leaves 10 blanks, "$31.73" takes 6
    // and leaves 9. Item amounts are set to the right in 19: 14 blanks before "25.00", 15 before
    // "7.50". An item line brings its own line break at the front, which is why the rule below the
    // items needs one before it.
    const QString want =
        "Thank you for your order – Grüße.\r\n\r\n"
        "Dunmere Supplies\r\n"
        "12 Quay Road\r\n"
        "Halden ON K1A 0B1  Canada\r\n"
        "Phone: 555-0100 / Fax: 555-0101\r\n"
        "INVOICE #: 00000007\r\n"
        "Date: 10/05/2022\r\n\r\n"
        "SOLD TO:\r\n"
        "Doe Works Ltd" +
        sp(27) +
        "  Cust #:C100\r\n"
        "1 High St" +
        sp(31) +
        "\r\n"
        "Brook, ON" +
        sp(31) +
        "\r\n"
        "K2B 2C2 Canada" +
        sp(26) +
        "\r\n"
        "Pat Doe" +
        sp(33) +
        "\r\n"
        "\r\nSHIP TO:\r\n"
        "Doe Works" +
        sp(31) +
        "\r\n"
        "4 Mill Lane" +
        sp(29) +
        "\r\n"
        "Brook ON  K2B 2C2 Canada" +
        sp(16) +
        "\r\n"
        "Pat Doe" +
        sp(33) +
        "\r\n"
        "\r\n"
        "IT#" +
        sp(20) + "Stock #" + sp(11) + "Qty" + sp(9) + "Amount" + sp(20) + "Description\r\n" + QString(90, '_') +
        "\r\n"
        // 20 characters of item code: four blanks follow; 19: one, after its field.
        "\r\n001       ABCDEFGHIJKLMNOPQRST    " +
        sp(8) + "2.00" + sp(8) + sp(14) + "25.00" + sp(4) +
        "Widget, large"
        "\r\n002       ABCDEFGHIJKLMNOPQRS  " +
        sp(8) + "1.00" + sp(9) + sp(15) + "7.50" + sp(4) + "Ünicode part €" + "\r\n" + QString(90, '_') +
        "\r\n\r\n"
        "SubTotal:  32.50" +
        sp(10) + "  Shipping:5.00" + sp(11) + "  Paid:  10.00" + sp(10) + "  PST: 2.60" + sp(11) + "  GST: 1.63" +
        sp(11) + "  Total Due:  $31.73" + sp(9) + "\r\nThanks\r\n";
    EXPECT_EQ(s.text(), want);
}

TEST(EmailText, variantsOfTheInvoice)
{
    // The message below the document, no company block.
    Sample below;
    // With location 1 the message moves from the top to the very end, after a blank line and with
    // no line break behind it. The text then opens with the document number, as the company block
    // is off too.
    below.set.EMAILMESSAGELOCATION = 1;
    below.set.EMAILDISPLAYBUSINESSADDRESS = 0;
    QString t = below.text();
    EXPECT_TRUE(t.startsWith("INVOICE #: 00000007\r\n"));
    EXPECT_TRUE(t.endsWith("\r\nThanks\r\n\r\nThank you for your order – Grüße."));

    // A quote that is a credit: its caption, the credit caption, the amount
    // without its sign; no ship-to part when it is not printed.
    Sample quote;
    quote.inv.Quotes = 1;
    // The sign of the amount alone turns the caption into the credit one. The minus is dropped, so
    // -12.5 prints as $12.50.
    quote.inv.AmountOwed = -12.5;
    quote.ser.PRINTSHIPPING = 0;
    t = quote.text();
    EXPECT_TRUE(t.contains("\r\nQUOTE #: 00000007\r\n"));
    EXPECT_TRUE(t.contains("  Total Credit:  $12.50" + sp(9) + "\r\n"));
    EXPECT_FALSE(t.contains("SHIP TO"));
    EXPECT_FALSE(t.contains("4 Mill Lane"));

    // The tagged run: " #: " before the customer number, shipping with the symbol.
    t = Sample().text(email::InvoiceVariant::Tagged);
    EXPECT_TRUE(t.contains("Doe Works Ltd" + sp(27) + "  Cust #: #: C100\r\n"));
    // The symbol takes one place of the 15 that the value fills, so 10 blanks follow here where
    // the plain "5.00" has 11.
    EXPECT_TRUE(t.contains("  Shipping:$5.00" + sp(10) + "  "));

    // Another currency: its rate and its pictures.
    Sample euro;
    euro.inv.DISPLAYCURRENCYTYPE = "x.xxx,xx";
    euro.inv.CURRENCYSYMBOL = "€";
    // Stored amounts are multiplied by the rate before they are printed: 1000 becomes 2.000,00 and
    // the 31.73 owed becomes €63,46.
    euro.inv.CURRENCYRATE = 2;
    euro.inv.RETAIL = 1000;
    t = euro.text();
    EXPECT_TRUE(t.contains("SubTotal:  2.000,00")) << t.toStdString();
    EXPECT_TRUE(t.contains("  Total Due:  €63,46")) << t.toStdString();

    // A list without quantities (the catalogue); line numbers past 999 widen.
    EXPECT_EQ(email::itemLine(1000, "AB", std::nullopt, sp(8) + "12.00", "Desc  "),
              "\r\n1000      AB" + sp(18) + sp(18) + sp(8) + sp(14) + "12.00" + sp(4) + "Desc");

    struct Subject {
        bool withNumber;
        QString want;
    } subjects[] = {{false, "Invoice Receipt"}, {true, "Invoice Receipt #:00001234"}};
    // Blanks at the end of the stored subject are cut before the number is added, otherwise they
    // would stand in front of the "#:".
    for (const Subject& c : subjects)
        EXPECT_EQ(email::documentSubject("Invoice Receipt  ", c.withNumber, email::eightDigits(1234)), c.want);
}

TEST(EmailText, taxSystems)
{
    // Each case names a tax system and the parts of the text that depend on it: the order of the
    // city line, the tax entries, the shipping caption and which of the two line amounts is
    // printed.
    struct Case {
        const char* tax;
        double cityTax, countyTax;
        const char* cityLine;
        QString entries; // between the discount-free shipping entry and the total
        const char* shipping;
        const char* lineAmount;
    } cases[] = {
        {"Canadian (GST/PST)", 0, 0, "Halden ON K1A 0B1  Canada", "PST: 8.00" + sp(11) + "  GST: 5.00" + sp(11) + "  ",
         "Shipping:", "100.00"},
        {"Canadian (HST)", 0, 0, "Halden ON K1A 0B1  Canada", "HST: 8.00" + sp(11) + "  ", "Shipping:", "100.00"},
        {"United States (TAX)", 1, 2, "Halden ON K1A 0B1  Canada",
         "City Tax: 1.00" + sp(11) + "  CountyTax: 2.00" + sp(11) + "  State Tax: 8.00" + sp(11) + "  ",
         "Shipping:", "100.00"},
        {"United States (TAX)", 0, 0, "Halden ON K1A 0B1  Canada", "State Tax: 8.00" + sp(11) + "  ",
         "Shipping:", "100.00"},
        {"European (VAT)", 0, 0, "K1A 0B1 Halden ON  Canada", "VAT: 8.00" + sp(11) + "  ", "Delivery:", "100.00"},
        {"International (GST)", 0, 0, "Halden ON K1A 0B1  Canada", "GST: 8.00" + sp(11) + "  ", "Shipping:", "100.00"},
        {"Australia (GST)", 0, 0, "Halden ON K1A 0B1  Canada", "GST: 8.00" + sp(11) + "  ", "Shipping:", "110.00"},
        {"", 0, 0, "Halden ON K1A 0B1  Canada", "", "Shipping:", "100.00"},
    };
    for (const Case& c : cases) {
        // Two cases share the same tax name, so the trace adds the city tax to tell them apart in
        // a failure.
        SCOPED_TRACE(std::string(c.tax) + (c.cityTax ? " with city tax" : ""));
        Sample s;
        s.set.DisplayTaxType = c.tax;
        s.inv.RETAIL = 100;
        s.inv.Tax = 8;
        // Set in each case although only the GST/PST system prints it. The other systems must
        // leave the 5.00 out and show Tax under their own caption, or nothing for a blank tax
        // type.
        s.inv.GST = 5;
        s.inv.CITYTAX = c.cityTax;
        s.inv.COUNTYTAX = c.countyTax;
        s.inv.SHIPPING = 4;
        // A paid amount of zero leaves its entry out, so the taxes follow directly on the
        // shipping.
        s.inv.AmountPaid = 0;
        s.inv.AmountOwed = 117;
        s.lines.resize(1);
        s.lines[0].AMOUNT = 100;
        s.lines[0].AMOUNTWITHTAX = 110;
        const QString t = s.text();
        // The European form puts the postal code first, so there the line starts with "K1A" and a
        // search for "Halden" finds nothing.
        EXPECT_EQ(lineStarting(t, "Halden").isEmpty() ? lineStarting(t, "K1A") : lineStarting(t, "Halden"), c.cityLine);
        EXPECT_EQ(lineStarting(t, "SubTotal:"), "SubTotal:  100.00" + sp(9) + "  " + c.shipping + "4.00" + sp(11) +
                                                    "  " + c.entries + "Total Due:  $117.00" + sp(8));
        // The 13 blanks are part of the check: with a six-character amount they make up the field
        // of 19. Only the Australian case prints the amount with tax, 110.00.
        EXPECT_TRUE(lineStarting(t, "001").contains(sp(13) + c.lineAmount + sp(4) + "Widget"))
            << lineStarting(t, "001").toStdString();
    }
}

TEST(EmailText, shipToLinesCloseUpWithoutLosingALine)
{
    // SCompany and the second address line stay blank. The name fills the first gap, "Unit 9" the
    // second, and the city line moves up in turn, leaving the last field empty. The European
    // system puts the postal code before the city.
    data::Invoice inv;
    inv.SName = "Pat Doe";
    inv.SADDRESS = "4 Mill Lane";
    inv.SADDRESS3 = "Unit 9";
    inv.SCity = "Lyon";
    inv.SZipCode = "69001";
    inv.SCountry = "France";
    const email::ShipToLines s = email::shipToLines(inv, rules::TaxSystem::European);
    EXPECT_EQ(s.company, "Pat Doe") << "the name moves up into a blank company";
    EXPECT_EQ(s.name, "");
    EXPECT_EQ(s.address2, "Unit 9");
    EXPECT_EQ(s.address3, "69001 Lyon France");
    EXPECT_EQ(s.cityStateAndZip, "");
}

// ---------------------------------------------------------------------------

namespace {

// The mail office with the company of Sample.
struct Office : testing_support::MailOffice {
    Sample sample;

    Office()
    {
        // The helpers below insert and fetch through these five files, so they are opened before
        // any record is stored.
        for (files::FileManager* f :
             {&db.Access.SetUp, &db.Access.SetRep, &db.Access.Customer, &db.Access.Invoice, &db.Access.Description})
            EXPECT_EQ(f->open(), files::Level::Benign);
        setUp([this](data::SetUp& s) { replace(s, sample.set); });
    }

    void customer(const char* no, const char* address)
    {
        // Starts from an empty record, otherwise fields of the customer stored before would be
        // carried into this one.
        db.CUS = data::Customer{};
        db.CUS.CustomerNo = no;
        db.CUS.Company = QString("Company ") + no;
        db.CUS.Address = "1 High St";
        db.CUS.EmailAddress = address;
        ASSERT_EQ(db.Access.Customer.insert(), files::Level::Benign);
    }
    // Invoice n of the sample for the customer, with its lines and its PDF.
    QString invoice(int n, const char* customerNo)
    {
        db.INV = sample.inv;
        // The sample's number and customer are replaced, so one sample can serve as several
        // invoices. The lines get the same number below, as they are found through it.
        db.INV.InvoiceNo = n;
        db.INV.CustomerNo = customerNo;
        // The helper returns a value, and the ASSERT macros of the test library work only in
        // functions returning void, hence EXPECT here.
        EXPECT_EQ(db.Access.Invoice.insert(), files::Level::Benign);
        for (data::Description d : sample.lines) {
            d.InvoiceNo = n;
            db.DEC = d;
            EXPECT_EQ(db.Access.Description.insert(), files::Level::Benign);
        }
        const QString pdf = email::invoicePdfPath(tw.world(), n);
        // Written to the path that the program derives for this invoice, so a window started
        // without a File parameter finds it as well.
        writeFile(pdf, "%PDF-1.4\n" + QByteArray(3000, 'x'));
        return pdf;
    }
    std::string printed(int n)
    {
        // Reads the record back by its key, so the mark comes from the database and not from a
        // leftover in the buffer. "E" is the mark of an invoice that was mailed, blank that of one
        // that was not.
        db.INV.InvoiceNo = n;
        EXPECT_EQ(db.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key), files::Level::Benign);
        return db.INV.Printed.str();
    }
};

} // namespace

TEST(EmailInvoice, pdfArrivesUnderItsOwnNameAndTheInvoiceIsMarkedAfterwards)
{
    Office o;
    ASSERT_GT(o.server.port, 0) << "the loopback server did not start";
    // MakePDF chooses the form: with it the invoice goes as an attachment and the body holds only
    // the message, without it the body is the whole document.
    o.setUp([](data::SetUp& s) { s.MakePDF = 1; });
    o.customer("C100", "ann@customer.example");
    const QString pdf = o.invoice(7, "C100");
    // Set beforehand to show that the window puts it back to 0 when it is done.
    data::GLO().SendEmail = 1;

    ASSERT_TRUE(o.run("WIN:EMAILINVOICE", {{"InvoiceNo", 7}, {"File", pdf}, {"EmailAddress", "ann@customer.example"}}));
    EXPECT_TRUE(o.person.shown.empty()) << o.person.texts().join(" / ").toStdString();
    ASSERT_EQ(o.server.count(), 1);
    const QJsonObject got = o.server.received(1);
    EXPECT_EQ(got["mail_from"].toString(), "office@dunmere.example");
    EXPECT_EQ(got["rcpt_tos"].toArray().size(), 1);
    EXPECT_EQ(got["to"].toString(), "ann@customer.example");
    EXPECT_EQ(got["subject"].toString(), "Invoice Receipt #:00000007");
    // Line breaks are taken out before comparing, but blanks are not, so a blank in front of the
    // message would fail.
    EXPECT_EQ(got["text"].toString().remove('\r').remove('\n'), "Thank you for your order – Grüße.")
        << "no leading blanks";
    const QJsonArray atts = got["attachments"].toArray();
    ASSERT_EQ(atts.size(), 1);
    EXPECT_EQ(atts[0]["filename"].toString(), "IN00000007.pdf");
    EXPECT_EQ(atts[0]["size"].toInt(), QFileInfo(pdf).size());
    EXPECT_EQ(o.printed(7), "E");
    EXPECT_EQ(data::GLO().SendEmail, 0);
}

TEST(EmailInvoice, textFormFromTheGlobals)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.customer("C100", "ann@customer.example");
    o.invoice(7, "C100");
    data::GLO().InvoiceNo = 7;
    data::GLO().CustomerEmailAddress = "ann@customer.example";

    // No parameters are passed: the invoice number and the address come from the two globals set
    // above.
    ASSERT_TRUE(o.run("Win:EmailInvoice"));
    ASSERT_EQ(o.server.count(), 1) << o.person.texts().join(" / ").toStdString();
    const QString text = o.server.received(1)["text"].toString();
    EXPECT_TRUE(text.contains("INVOICE #: 00000007")) << text.toStdString();
    EXPECT_TRUE(text.contains("Company C100")) << "the customer block from the customer record";
    EXPECT_TRUE(text.contains("Ünicode part €"));
    EXPECT_TRUE(o.server.received(1)["attachments"].toArray().isEmpty());
    EXPECT_EQ(o.printed(7), "E");
}

TEST(EmailInvoice, failuresAreShownAndMarkNothing)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.setUp([](data::SetUp& s) { s.MakePDF = 1; });
    o.customer("C100", "ann@customer.example");
    const QString pdf = o.invoice(7, "C100");
    // No customer "GONE" is stored. Only the text form needs the customer record, which is why the
    // last case turns MakePDF off.
    o.invoice(8, "GONE");

    // In each case the window still starts and ends normally, so run gives true. The failure shows
    // only in the one message to the operator, which must contain all the listed parts.
    struct Case {
        const char* what;
        platform::Parameters p;
        bool makePdf;
        QStringList shownHas;
    } cases[] = {
        {"refused recipient",
         {{"InvoiceNo", 7}, {"File", pdf}, {"EmailAddress", "refused@customer.example"}},
         true,
         {"00000007", "550", "No such user here"}},
        {"no such invoice", {{"InvoiceNo", 99}, {"EmailAddress", "ann@customer.example"}}, true, {"00000099"}},
        {"no PDF file",
         {{"InvoiceNo", 7}, {"File", o.tw.workPath("Pdf/gone.pdf")}, {"EmailAddress", "ann@customer.example"}},
         true,
         {"gone.pdf"}},
        {"customer gone, text form", {{"InvoiceNo", 8}, {"EmailAddress", "ann@customer.example"}}, false, {"GONE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        o.setUp([&](data::SetUp& s) { s.MakePDF = c.makePdf; });
        // Cleared in each round, as the count of one below is meant for this case alone.
        o.person.shown.clear();
        ASSERT_TRUE(o.run("WIN:EMAILINVOICE", c.p));
        ASSERT_EQ(o.person.shown.size(), 1u);
        for (const QString& part : c.shownHas)
            EXPECT_TRUE(o.person.shown[0].text.contains(part)) << o.person.shown[0].text.toStdString();
    }
    // Holds for the refused recipient too: the server counts messages it accepted, not attempts.
    EXPECT_EQ(o.server.count(), 0);
    EXPECT_EQ(o.printed(7), "");
    EXPECT_EQ(o.printed(8), "");
}

TEST(EmailInvoiceTagged, onlyTheTagsOfMessagesTakenAreCleared)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.customer("C1", "ann@customer.example");
    o.customer("C2", "refused@customer.example");
    o.customer("C3", "cy@customer.example");
    o.invoice(7, "C1");
    o.invoice(8, "C2");
    o.invoice(9, "C3");
    // Tagged out of order on purpose. The run goes by invoice number, so 7 goes out first, 8 is
    // refused without ending the run, and 9 follows. The tag 42 finds no invoice and is left out
    // of the total, which gives "2 of 3".
    for (int n : {9, 7, 8, 42}) // 42: a tag whose invoice is gone
        data::SETTAG_(o.db, 3, n);

    ASSERT_TRUE(o.run("Win:EmailInvoiceTagged"));
    // The server's messages are numbered from 1.
    ASSERT_EQ(o.server.count(), 2);
    EXPECT_EQ(o.server.received(1)["to"].toString(), "ann@customer.example") << "invoice-number order";
    EXPECT_EQ(o.server.received(2)["to"].toString(), "cy@customer.example");
    EXPECT_TRUE(o.server.received(2)["text"].toString().contains("INVOICE #: 00000009"));
    EXPECT_EQ(o.printed(7), "E");
    EXPECT_EQ(o.printed(8), "");
    EXPECT_EQ(o.printed(9), "E");
    EXPECT_EQ(data::GETTAG_(o.db, 3, 7), 0);
    EXPECT_EQ(data::GETTAG_(o.db, 3, 8), 1) << "the refused one stays tagged";
    EXPECT_EQ(data::GETTAG_(o.db, 3, 9), 0);

    ASSERT_EQ(o.person.shown.size(), 1u);
    const QString summary = o.person.shown[0].text;
    EXPECT_TRUE(summary.startsWith("2 of 3 invoice e-mails were sent.")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Invoice 00000008 was not sent: ")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("550"));
}

TEST(EmailInvoiceTagged, aPdfRunSendsExactlyWhatItHandsOver)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.setUp([](data::SetUp& s) { s.MakePDF = 1; });
    o.customer("C1", "ann@customer.example");
    o.customer("C3", "cy@customer.example");
    const QString seven = o.invoice(7, "C1");
    o.invoice(8, "C1");
    const QString nine = o.invoice(9, "C3");
    for (int n : {7, 8, 9})
        data::SETTAG_(o.db, 3, n);

    // The two lists belong together by position: the first file goes with the first invoice. When
    // they are given they decide what is sent, so 8 is skipped although it is tagged.
    ASSERT_TRUE(
        o.run("Win:EmailInvoiceTagged", {{"Invoices", QVariantList{7, 9}}, {"Files", QStringList{seven, nine}}}));
    ASSERT_EQ(o.server.count(), 2);
    EXPECT_EQ(o.server.received(1)["attachments"].toArray()[0].toObject()["filename"].toString(), "IN00000007.pdf");
    EXPECT_EQ(o.server.received(2)["attachments"].toArray()[0].toObject()["filename"].toString(), "IN00000009.pdf");
    EXPECT_EQ(o.server.received(2)["subject"].toString(), "Invoice Receipt #:00000009");
    EXPECT_EQ(o.printed(8), "");
    EXPECT_EQ(data::GETTAG_(o.db, 3, 8), 1) << "not handed over";
    EXPECT_EQ(data::GETTAG_(o.db, 3, 7) + data::GETTAG_(o.db, 3, 9), 0);
    ASSERT_EQ(o.person.shown.size(), 1u);
    EXPECT_EQ(o.person.shown[0].text, "2 of 2 invoice e-mails were sent.");

    // Nothing tagged and nothing handed over.
    data::NEWTAG_(o.db, 3);
    // Tag list 3 was emptied just above, so the next run has nothing to do. The server keeps its
    // count from the first run, which is why it must still be 2 at the end.
    o.person.shown.clear();
    ASSERT_TRUE(o.run("Win:EmailInvoiceTagged"));
    ASSERT_EQ(o.person.shown.size(), 1u);
    EXPECT_EQ(o.person.shown[0].caption, "No Records");
    EXPECT_EQ(o.server.count(), 2);
}

// No server set, or the compose dialog asked for: the desktop client gets the
// message, and handing it over counts as taken.
TEST(EmailInvoice, desktopClientWhenNoServerOrThePopUpIsSet)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    DesktopStub stub;
    o.customer("C100", "ann@customer.example");
    o.invoice(7, "C100");
    o.invoice(8, "C100");

    // Either condition alone leads to the desktop client. The second case keeps the working server
    // in the account, so it shows that the compose dialog setting comes first.
    struct Case {
        const char* what;
        int invoice;
        bool noServer;
    } cases[] = {{"no server", 7, true}, {"compose dialog", 8, false}};
    // Number of calls seen so far. The stub's calls are numbered from 0, so the count must be n +
    // 1 before call n is read.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        o.setUp([&](data::SetUp& s) {
            s.MakePDF = 1;
            s.EMAILPOPUPMESSAGE = !c.noServer;
        });
        settings::SettingsManager store(o.tw.world());
        mail::saveAccount(store, {c.noServer ? "" : "127.0.0.1", o.server.port, mail::Account::Security::None, ""});
        store.flush();
        // No file is named, so the attachment has to come from the path derived from the invoice
        // number.
        ASSERT_TRUE(o.run("WIN:EMAILINVOICE", {{"InvoiceNo", c.invoice}, {"EmailAddress", "ann@customer.example"}}));
        ASSERT_EQ(stub.calls(), n + 1) << o.person.texts().join(" / ").toStdString();
        const QStringList args = stub.call(n++);
        EXPECT_EQ(args.back(), "ann@customer.example");
        const qsizetype attach = args.indexOf("--attach");
        // indexOf gives -1 when the option is missing, and the argument after it would then be the
        // wrong one.
        ASSERT_GE(attach, 0);
        EXPECT_EQ(QFileInfo(args[attach + 1]).fileName(), QString("IN0000000%1.pdf").arg(c.invoice));
        EXPECT_EQ(args[args.indexOf("--subject") + 1], QString("Invoice Receipt #:0000000%1").arg(c.invoice));
        EXPECT_EQ(o.printed(c.invoice), "E");
    }
    EXPECT_EQ(o.server.count(), 0);
}

// No server and no desktop mail client: the message that says so offers to
// set the mail server, and Yes opens it; other failures offer nothing.
TEST(EmailInvoice, noDesktopClientOffersTheMailServer)
{
    Office o;
    DesktopStub stub;
    o.customer("C100", "ann@customer.example");
    o.invoice(7, "C100");
    o.setUp([](data::SetUp& s) {
        s.MakePDF = 1;
        s.EMAILPOPUPMESSAGE = 0;
    });
    // Looks among the open top-level windows, since the account window is opened by the program
    // and no pointer to it is handed back. The cast on the last return gives both returns of the
    // lambda the same type.
    auto accountWindow = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<mail::AccountWindow*>(w); a && a->isVisible())
                return a;
        return static_cast<mail::AccountWindow*>(nullptr);
    };
    // Exit code 3 makes the stub stand for a desktop without a mail client, 2 for another failure.
    // Only the first brings the offer, so in the last case the Yes has nothing to open.
    const struct {
        const char* what;
        int exit; // of the desktop client
        unsigned answer;
        bool offered;
    } cases[] = {
        {"declined", 3, errors::No, true},
        {"taken up", 3, errors::Yes, true},
        {"the client refused otherwise", 2, errors::Yes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings::SettingsManager store(o.tw.world());
        // The account is emptied in every round, because the round that takes up the offer stores
        // a host and the next one would then use that server.
        mail::saveAccount(store, {"", 0, mail::Account::Security::StartTls, ""});
        qputenv("MAIL_STUB_EXIT", QByteArray::number(c.exit));
        o.person.shown.clear();
        o.person.answers = {c.answer};
        ASSERT_TRUE(o.run("WIN:EMAILINVOICE", {{"InvoiceNo", 7}, {"EmailAddress", "ann@customer.example"}}));
        ASSERT_EQ(o.person.shown.size(), 1u);
        const errors::Message& m = o.person.shown[0];
        EXPECT_TRUE(m.text.contains("00000007 was not sent")) << m.text.toStdString();
        EXPECT_EQ(m.text.contains("No desktop mail client was found."), c.exit == 3);
        EXPECT_EQ(m.text.contains("Set the mail server now"), c.offered);
        EXPECT_EQ(o.printed(7), "");
        mail::AccountWindow* w = accountWindow();
        // Also shows that the window of the round before is closed, as the last case must find
        // none.
        EXPECT_EQ(w != nullptr, c.offered && c.answer == errors::Yes);
        if (!w)
            continue;
        QTest::keyClicks(w->findChild<QLineEdit*>("MailHost"), "smtp.firm.example");
        QTest::mouseClick(w->findChild<QPushButton*>("MailOk"), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(mail::loadAccount(settings::SettingsManager(o.tw.world())).host, "smtp.firm.example");
    }
    // The variable belongs to the whole process and would change the stub's answer in later tests.
    qunsetenv("MAIL_STUB_EXIT");
}

// Cancel stops the batch before its next message; what was not sent stays tagged.
TEST(EmailInvoiceTagged, cancelKeepsTheTagsOfWhatWasNotSent)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.customer("C1", "ann@customer.example");
    for (int n : {7, 8}) {
        o.invoice(n, "C1");
        data::SETTAG_(o.db, 3, n);
    }
    // Uses start and not run, so that the window is at hand while the batch is still to be done
    // and its button can be pressed. The QPointer turns null when the window is deleted, and the
    // wait below uses that as the sign that the run has ended.
    QPointer<QWidget> w = runtime::Runtime::get().start("Win:EmailInvoiceTagged");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Processing Records");
    auto* cancel = w->findChild<QPushButton*>("Cancel");
    ASSERT_TRUE(cancel && cancel->isVisibleTo(w));
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 30000));
    EXPECT_EQ(o.server.count(), 0);
    // Each tag counts 1, so a sum of 2 means that both are still set.
    EXPECT_EQ(data::GETTAG_(o.db, 3, 7) + data::GETTAG_(o.db, 3, 8), 2);
    ASSERT_EQ(o.person.shown.size(), 1u);
    EXPECT_TRUE(o.person.shown[0].text.startsWith("0 of 2 invoice e-mails were sent.|The run was cancelled"))
        << o.person.shown[0].text.toStdString();
}
