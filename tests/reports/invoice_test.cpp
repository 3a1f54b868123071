#include "exchange/Csv.h"
#include "exchange/ImportModel.h"
#include "reports/invoices/InvoiceDocuments.h"
#include "reports/invoices/InvoicePreparation.h"
#include "data/rules/InvoiceParty.h"
#include "tests/reports/DocumentWorld.h"

#include "platform/picture/Picture.h"

#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

using namespace report_tests;
using files::Level;
using files::UInt8;

namespace {

// A program with the invoice documents registered and a small invoice 7:
// two lines written directly as records, its customer, the company's SetUp.
struct InvoiceWorld : DocumentWorld {
    InvoiceWorld() : DocumentWorld(invoiceFixture()) { reports::registerInvoiceDocuments(runtime::Runtime::get()); }
    void setUp(const std::function<void(data::SetUp&)>& change = {}) { company(change); }
    void invoice(const std::function<void(data::Invoice&)>& change = {}, int lines = 2,
                 const std::function<void(data::Description&, int)>& line = {})
    {
        document(change, lines, line);
    }
};

reportkit::PageList preview(const char* name = "PRN:INVOICE", const platform::Parameters& p = {})
{
    return previewPages(name, p);
}

double xOf(const reportkit::Page& page, const QString& control)
{
    for (const reportkit::Item& i : page.items)
        if (i.control.compare(control, Qt::CaseInsensitive) == 0)
            return i.rect.left();
    return -1;
}

} // namespace

// Each tax system prints its own tax lines with their rates, its letterhead
// and its ship-to block, blank lines moving up.
TEST(InvoiceDocument, followsTheTaxSystem)
{
    struct Case {
        const char* tax;
        const char* gstCaption; // SetRep's GST caption for that system
        QString stateTax, gst, cityTax, letterLine2, shipLine2, shipLine3;
        bool gstShown, cityShown;
    };
    const Case cases[] = {
        {"United States (TAX)", "County:", "State Tax: 7%", "County: 1.5%", "City Tax: 0.5%", "Unit 4",
         "Porto ME  04101 USA", "", true, true},
        {"Canadian (GST/PST)", "GST:", "State Tax: 7%", "GST: 5%", "", "Unit 4", "Porto ME", "04101 USA", true,
         false},
        {"Canadian (HST)", "GST:", "State Tax: 7%", "GST: 5%", "", "Unit 4", "Porto ME", "04101 USA", true,
         false},
        {"European (VAT)", "VAT:", "State Tax: 7%", "VAT: 5%", "", "Unit 4", "Porto Cumbria 04101 USA", "", true,
         false},
        {"International (GST)", "GST:", "State Tax: 7%", "GST: 5%", "", "Unit 4", "04101 Porto USA", "", true, false},
        {"Australia (GST)", "GST:", "State Tax: 7%", "GST: 5%", "", "Unit 4", "Porto ME  04101 USA", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tax);
        InvoiceWorld w;
        w.setUp([&](data::SetUp& s) { s.DisplayTaxType = c.tax; });
        w.captions([&](data::SetRep& s) { s.GSTSTRING = c.gstCaption; });
        w.invoice([](data::Invoice& inv) {
            inv.GST = 1;
            inv.GSTTAXRATE = 0.05;
            inv.COUNTYTAX = 0.3;
            inv.COUNTYTAXRATE = 0.015;
            inv.CITYTAX = 0.1;
            inv.CITYTAXRATE = 0.005;
            inv.SCompany = "";
            inv.SName = "Dock 3";
            inv.SADDRESS = "2 Pier Road";
            inv.SCity = "Porto";
            inv.SState = "ME";
            inv.SCounty = "Cumbria";
            inv.SZipCode = "04101";
            inv.SCountry = "USA";
        });
        const reportkit::PageList pages = preview();
        ASSERT_EQ(pages.size(), 1);
        const reportkit::Page& pg = pages[0];
        EXPECT_EQ(textOf(pg, "STATETAXSTRING"), c.stateTax);
        EXPECT_EQ(printedControl(pg, "GSTSTRING"), c.gstShown);
        EXPECT_EQ(textOf(pg, "GSTSTRING"), c.gstShown ? c.gst : QString());
        EXPECT_EQ(printedControl(pg, "CITYTAXSTRING"), c.cityShown);
        EXPECT_EQ(textOf(pg, "CITYTAXSTRING"), c.cityShown ? c.cityTax : QString());
        EXPECT_EQ(textOf(pg, "ADDRESSLINE2"), c.letterLine2);
        // No ship-to company: the name moves up into its line.
        EXPECT_EQ(textOf(pg, "GLO:ShippingCompany"), "Dock 3");
        EXPECT_EQ(textOf(pg, "GLO:ShippingName"), "");
        EXPECT_EQ(textOf(pg, "GLO:ShippingAddress2"), c.shipLine2);
        EXPECT_EQ(textOf(pg, "GLO:ShippingAddress3"), c.shipLine3);
        EXPECT_EQ(textOf(pg, "INV:InvoiceNo"), "00000007");
        EXPECT_EQ(textOf(pg, "INVOICENOSTRING"), "INVOICE #:");
        testing_support::expectGolden(
            QStringLiteral("invoice_tax_") +
                QString::fromLatin1(c.tax).toLower().replace(QRegularExpression(QStringLiteral("[^a-z]+")), "_"),
            pages);
    }
}

// An invoice in its own currency converts prices, lines, totals and payments
// and prints them with its own symbol; the process-wide pictures stay.
TEST(InvoiceDocument, printsInTheInvoicesOwnCurrency)
{
    InvoiceWorld w;
    w.setUp();
    w.captions([](data::SetRep& s) { s.DISPLAYPAYMENT = 1; });
    w.invoice([](data::Invoice& inv) {
        inv.CURRENCYRATE = 1.25;
        inv.CURRENCYSYMBOL = "EUR";
        inv.CURRENCYLOCATION = 1;
        inv.AmountPaid = 8;
        inv.AmountOwed = 13.4;
    });
    ASSERT_NO_FATAL_FAILURE(w.writePayment(7, 8));
    data::GLO().CurrencyName1 = "@n$-15.2";
    const reportkit::PageList pages = preview();
    ASSERT_EQ(pages.size(), 1);
    const reportkit::Page& pg = pages[0];
    EXPECT_EQ(textOf(pg, "DEC:PRICE"), "12.500\n12.500");
    EXPECT_EQ(textOf(pg, "LINEAMOUNT"), "12.50\n12.50");
    EXPECT_EQ(textOf(pg, "SUBTOTAL"), "25.00");
    EXPECT_EQ(textOf(pg, "TOTAL"), "26.75");
    EXPECT_EQ(textOf(pg, "TOTALDUE"), "16.75EUR");
    EXPECT_TRUE(textOf(pg, "INV:Memos").contains(QStringLiteral("Paid:")));
    EXPECT_TRUE(textOf(pg, "INV:Memos").contains(QStringLiteral("10.00"))) << textOf(pg, "INV:Memos").toStdString();
    EXPECT_EQ(data::GLO().CurrencyName1.str(), "@n$-15.2");
}

// A customer brought in by the import (its file names no exchange rate) and
// one stored with no rate at all both give invoices their real amounts: the
// import starts the customer as its form does, and a rate of 0 means 1.
TEST(InvoiceDocument, anImportedCustomersInvoicePrintsItsRealAmounts)
{
    for (const bool rateless : {false, true}) {
        InvoiceWorld w;
        w.setUp();
        w.captions();
        data::Context ctx(w.tw.world());
        const QString file = w.tw.workPath(QStringLiteral("customers.csv"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("CUS:CustomerNo,CUS:Company,CUS:City\r\nI1,Imported Ltd,Tiverly\r\n");
        }
        const exchange::Member& m = *exchange::memberOfImport(QStringLiteral("Win:ImportCustomer"));
        exchange::ImportModel model(ctx, m);
        ASSERT_TRUE(model.load(exchange::IMPORTBASIC_OPENFILE(ctx, file)));
        model.autoAssign();
        ASSERT_TRUE(model.makeRun()->runToEnd());
        ASSERT_EQ(ctx.Access.Customer.open(), Level::Benign);
        ctx.CUS.CustomerNo = "I1";
        ASSERT_EQ(ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign);
        EXPECT_EQ(ctx.CUS.CurrencyRate, 1.0);
        if (rateless) {
            ctx.CUS.CurrencyRate = 0;
            ASSERT_EQ(ctx.Access.Customer.tryUpdate(), Level::Benign);
        }
        const data::Customer imported = ctx.CUS;
        ctx.Access.Customer.close();
        w.invoice([&](data::Invoice& inv) { rules::customerIntoDocument(inv, imported); });
        const reportkit::PageList pages = preview();
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(textOf(pages[0], "DEC:PRICE"), "10.000\n10.000") << "rate 0 stored: " << rateless;
        EXPECT_EQ(textOf(pages[0], "SUBTOTAL"), "20.00") << "rate 0 stored: " << rateless;
        EXPECT_NE(textOf(pages[0], "TOTALDUE"), "$0.00") << "rate 0 stored: " << rateless;
    }
}

// The reversed twin keeps the company's currency position.
TEST(InvoiceDocument, reversedKeepsTheCompanysCurrencyPosition)
{
    InvoiceWorld w;
    w.setUp();
    w.captions();
    w.invoice([](data::Invoice& inv) {
        inv.CURRENCYSYMBOL = "EUR";
        inv.CURRENCYLOCATION = 1;
    });
    const reportkit::PageList pages = preview("PRN:INVOICEREVERSE");
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textOf(pages[0], "TOTALDUE"), "EUR21.40");
}

// A customer in the alternate language gets every caption from the fields
// with "1", the discount with ": " before its percentage.
TEST(InvoiceDocument, alternateCaptionSet)
{
    InvoiceWorld w;
    w.alternate = true;
    w.setUp();
    w.captions();
    w.invoice([](data::Invoice& inv) {
        inv.CUSTOMERDISCOUNT = 5;
        inv.USEPERCENTDISCOUNT = 1;
    });
    const reportkit::PageList pages = preview();
    ASSERT_EQ(pages.size(), 1);
    const reportkit::Page& pg = pages[0];
    EXPECT_EQ(textOf(pg, "DISCSTRING"), "Rabatt: 5.00%");
    EXPECT_EQ(textOf(pg, "SUBTOTALSTRING"), "Summe:");
    EXPECT_EQ(textOf(pg, "DESCRIPTIONSTRING"), "Artikel");
    EXPECT_EQ(textOf(pg, "INVOICESTRING"), "RECHNUNG");
    EXPECT_EQ(textOf(pg, "INVOICENOSTRING"), "RECHNUNG #:");
}

// Blank form: the memo of GLO:Memos, no invoice, nothing marked; its modes
// are not left for the next document.
TEST(InvoiceDocument, blankFormShowsTheMemoAndMarksNothing)
{
    InvoiceWorld w;
    w.setUp();
    w.captions();
    w.invoice();
    data::Globals& g = data::GLO();
    g.StartUp = 5;
    g.Memos = "Thank you for your order";
    g.ThreadNo = 0;
    const reportkit::PageList pages = preview();
    ASSERT_EQ(pages.size(), 1);
    const reportkit::Page& pg = pages[0];
    EXPECT_EQ(textOf(pg, "GLO:Memos"), "Thank you for your order");
    EXPECT_EQ(textOf(pg, "INV:InvoiceNo"), "");
    EXPECT_EQ(textOf(pg, "INV:Date"), "") << "no date prints blank, not 0";
    EXPECT_EQ(textOf(pg, "GLO:CustomerCompany"), "");
    EXPECT_FALSE(printedControl(pg, "REPORTPAGENO"));
    EXPECT_FALSE(printedControl(pg, "INV:Memos"));
    EXPECT_EQ(textOf(pg, "INVOICESTRING"), "INVOICE");
    EXPECT_EQ(w.printedMark(7), "");
    EXPECT_EQ(int(g.StartUp), 0);
    EXPECT_EQ(g.Memos.str(), "");
    // The next document is the invoice again.
    const reportkit::PageList next = preview();
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(textOf(next[0], "INV:InvoiceNo"), "00000007");
    EXPECT_FALSE(printedControl(next[0], "GLO:Memos"));
}

// Pre-printed forms hide captions, rules and letterhead; hidden graphics keeps
// the captions; PDF mode overrides both.
TEST(InvoiceDocument, preprintedFormsAndHiddenGraphics)
{
    struct Case {
        const char* name;
        int printChoice, hideGraphics;
        bool pdf;
        bool rules, captions, letterhead, title;
    };
    const Case cases[] = {
        {"plain", 0, 0, false, true, true, true, true},
        {"pre-printed", 1, 0, false, false, false, false, false},
        {"hidden graphics", 0, 1, false, false, true, true, true},
        {"pre-printed PDF", 1, 0, true, true, true, true, false},
        {"hidden graphics PDF", 0, 1, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceWorld w;
        w.setUp();
        w.captions([&](data::SetRep& s) { s.HIDEGRAPHICLINES = UInt8(c.hideGraphics); });
        w.invoice();
        data::GLO().PrintChoice = files::UInt8(c.printChoice);
        reportkit::PageList pages;
        if (c.pdf) {
            // The PDF path comes out of the page list as well: read it back.
            StartedRun run(QStringLiteral("PRN:INVOICE"), {{QStringLiteral("SendEmail"), 1}});
            ASSERT_TRUE(run.ended());
            const QString text = pdfText(w.tw.workPath("Pdf/IN00000007.pdf"));
            EXPECT_EQ(text.contains(QStringLiteral("Quantity")), c.captions);
            EXPECT_EQ(text.contains(QStringLiteral("Dunmere Trading")), c.letterhead);
            continue;
        }
        pages = preview();
        ASSERT_EQ(pages.size(), 1);
        const reportkit::Page& pg = pages[0];
        EXPECT_EQ(printedControl(pg, "BOX4"), c.rules);
        EXPECT_EQ(printedControl(pg, "LINE7"), c.rules);
        EXPECT_EQ(printedControl(pg, "GROUP1"), c.rules);
        EXPECT_EQ(printedControl(pg, "QUANTITYSTRING"), c.captions);
        EXPECT_EQ(printedControl(pg, "DATESTRING"), c.captions);
        EXPECT_EQ(textOf(pg, "COMPANYNAME") == u"Dunmere Trading", c.letterhead);
        EXPECT_EQ(printedControl(pg, "INVOICESTRING"), c.title);
    }
}

// Columns without a caption give their room away.
TEST(InvoiceDocument, blankColumnCaptionsGiveTheirRoom)
{
    InvoiceWorld w;
    w.setUp();
    w.captions([](data::SetRep& s) {
        s.ITNOSTRING = "";
        s.QUANTITYSTRING = "";
        s.UNITSTRING = "";
    });
    w.invoice();
    const reportkit::PageList pages = preview();
    ASSERT_EQ(pages.size(), 1);
    const reportkit::Page& pg = pages[0];
    for (const char* gone : {"ITNOSTRING", "QUANTITYSTRING", "UNITSTRING", "DEC:ItemNo", "DEC:QUANTITY",
                             "DEC:PACKAGESIZE", "LINE7", "LINE5", "LINE11", "DEC:StockNo", "DEC:DESCRIPTION"})
        EXPECT_FALSE(printedControl(pg, gone)) << gone;
    const double left = 479;
    EXPECT_DOUBLE_EQ(xOf(pg, "STOCKNOSTRING") - left, 729);
    EXPECT_DOUBLE_EQ(xOf(pg, "DESCRIPTIONSTRING") - left, 2854);
    EXPECT_DOUBLE_EQ(xOf(pg, "ITEMSTOCKNO") - left, 63);
    EXPECT_EQ(textOf(pg, "ITEMSTOCKNO"), "ST-1\nST-2");
    EXPECT_DOUBLE_EQ(xOf(pg, "WIDEDESCRIPTION") - left, 2063);
}

// A line's own special components between their bands, its serial and
// delivery lines, its comment, and "PAID IN FULL" once.
TEST(InvoiceDocument, linesWithComponentsSerialsAndDelivery)
{
    InvoiceWorld w;
    w.setUp();
    w.captions([](data::SetRep& s) { s.SHIPPINGLINE = "Ships"; });
    w.invoice([](data::Invoice& inv) { inv.AmountOwed = 0; }, 2,
              [](data::Description& d, int i) {
                  if (i == 1) {
                      d.StockNo = "KIT";
                      d.LISTSPECIALITEM = 1;
                      d.SERIALNO = "SN-1";
                      d.COMMENTS = "Handle with care";
                  } else {
                      d.SERIALNO = "- See Description -";
                      d.DELIVERYDATE = 81010;
                  }
              });
    {
        data::Context ctx(w.tw.world());
        ctx.Access.Special.open();
        for (const auto& [kit, part] :
             {std::pair{"KIT", "BOLT"}, std::pair{"KIT", "NUT"}, std::pair{"KITX", "OTHER"}}) {
            ctx.SPE.RECORDNO = 0;
            ctx.SPE.StockNo = kit;
            ctx.SPE.STOCKNO1 = part;
            ctx.SPE.AMOUNT = 2;
            ASSERT_EQ(ctx.Access.Special.insert(), Level::Benign);
        }
    }
    const reportkit::PageList pages = preview();
    ASSERT_EQ(pages.size(), 1);
    testing_support::expectGolden(QStringLiteral("invoice_lines"), pages);
    EXPECT_EQ(textOf(pages[0], "INV:Memos").count(QStringLiteral("PAID IN FULL")), 1);
}

// The places where captions, numbers and rules meet: an order number over
// the ship-to box, a back order under its quantity, four-figure totals
// beside their captions and in the amount-due box.
TEST(InvoiceDocument, crowdedHeaderLinesAndTotalsStayApart)
{
    InvoiceWorld w;
    w.setUp();
    w.captions([](data::SetRep& s) {
        s.DISPLAYBACKORDER = 1;
        s.PRINTSHIPPING = 1;
        s.INGROUP1STRING = "SOLD TO";
        s.INGROUP2STRING = "SHIP TO";
        s.ORDERNOSTRING = "Order #:";
        s.PAIDSTRING = "Paid:";
    });
    w.invoice(
        [](data::Invoice& inv) {
            inv.POnumber = "PO-12345";
            inv.SCompany = "Depot";
            inv.SADDRESS = "4 Dock Road";
            inv.TotalDue = 12345.67;
            inv.AmountPaid = 1000;
            inv.AmountOwed = 11345.67;
        },
        2, [](data::Description& d, int i) {
            if (i == 2)
                d.AMOUNTBACKORDERED = 1250;
        });
    const reportkit::PageList pages = preview();
    ASSERT_EQ(pages.size(), 1);
    // Too long for the quantity column on one line: it wraps within it.
    EXPECT_EQ(textOf(pages[0], "BACKORDERSTRING"), "On Backorder:\n1250");
    EXPECT_EQ(textOf(pages[0], "ORDERNOSTRING"), "Order #:");
    testing_support::expectGolden(QStringLiteral("invoice_crowded"), pages);
}

// "Page n" on every page of a long invoice, without a total.
TEST(InvoiceDocument, numbersItsPages)
{
    InvoiceWorld w;
    w.setUp();
    w.captions();
    w.invoice({}, 40);
    const reportkit::PageList pages = preview();
    ASSERT_GE(pages.size(), 2);
    for (int n = 0; n < pages.size(); ++n) {
        EXPECT_EQ(textOf(pages[n], "PAGESTRING"), "Page");
        EXPECT_EQ(textOf(pages[n], "REPORTPAGENO").toInt(), n + 1);
    }
    // The totals come once, on the last page.
    EXPECT_FALSE(printedControl(pages[0], "TOTALDUE"));
    EXPECT_TRUE(printedControl(pages[pages.size() - 1], "TOTALDUE"));
}

// With no printer installed, Print in the previewer says so and offers the
// pages as a PDF file under the invoice's own name; the preview stays, and a
// refusal writes nothing.
TEST(InvoiceDocument, printWithoutAPrinterOffersAPdfFile)
{
    NoPrinters none;
    for (const unsigned answer : {unsigned(errors::Yes), unsigned(errors::No)}) {
        InvoiceWorld w;
        w.setUp();
        w.captions();
        w.invoice();
        reports::setReportPrinters(&none);
        data::GLO().PrintPreview = 1;
        w.person.answers = {answer};
        StartedRun run(QStringLiteral("PRN:INVOICE"));
        ASSERT_TRUE(settleUntil([&] { return run.proc && run.proc->previewer(); }));
        QPointer<reportkit::Previewer> view = run.proc->previewer();
        QTest::mouseClick(view->findChild<QPushButton*>("print"), Qt::LeftButton);
        ASSERT_EQ(w.person.captions(), QStringList{"No Printer"});
        const QString expected = w.tw.workPath("Pdf/IN00000007.pdf");
        if (answer == errors::Yes) {
            QFileDialog* dialog = nullptr;
            ASSERT_TRUE(settleUntil([&] {
                dialog = view ? view->findChild<QFileDialog*>("PdfFileDialog") : nullptr;
                return dialog && dialog->isVisible();
            }));
            EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).absoluteFilePath(),
                      QFileInfo(expected).absoluteFilePath());
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save), Qt::LeftButton);
            ASSERT_TRUE(settleUntil([&] { return w.person.shown.size() == 2; }));
            EXPECT_EQ(w.person.shown[1].caption, "PDF Written");
            EXPECT_TRUE(pdfText(expected).contains("Acme Ltd"));
        }
        EXPECT_EQ(QFileInfo::exists(expected), answer == errors::Yes);
        ASSERT_TRUE(view) << "the preview stays";
        EXPECT_EQ(run.response, -1);
        view->close();
        ASSERT_TRUE(run.ended());
        EXPECT_EQ(run.response, 2);
        EXPECT_EQ(w.printedMark(7), "");
    }
}

// The file dialog's Save: the pages are written once, and the message that
// says so comes only after the dialog has closed, so no answer to it (a key
// the operator presses, a second accept) can reach the dialog.
TEST(InvoiceDocument, aPdfFileChosenInTheDialogIsWrittenOnceAfterItCloses)
{
    NoPrinters none;
    // A message box is modal: it runs the events while it shows, as the
    // operator's box does, and notes whether a file dialog was still open.
    struct Watching : testing_support::Operator {
        QStringList overDialog;
        unsigned present(const errors::Message& m) override
        {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QFileDialog*>(w) && w->isVisible())
                    overDialog << m.caption;
            QCoreApplication::processEvents();
            return Operator::present(m);
        }
    } person;
    InvoiceWorld w;
    w.setUp();
    w.captions();
    w.invoice();
    runtime::Runtime::get().errors().setPresenter(&person);
    reports::setReportPrinters(&none);
    data::GLO().PrintPreview = 1;
    person.answers = {errors::Yes};
    const QString target = w.tw.workPath("Pdf/IN00000007.pdf");

    StartedRun run(QStringLiteral("PRN:INVOICE"));
    ASSERT_TRUE(settleUntil([&] { return run.proc && run.proc->previewer(); }));
    QPointer<reportkit::Previewer> view = run.proc->previewer();
    QTest::mouseClick(view->findChild<QPushButton*>("print"), Qt::LeftButton);
    QPointer<QFileDialog> dialog;
    ASSERT_TRUE(settleUntil([&] {
        dialog = view ? view->findChild<QFileDialog*>("PdfFileDialog") : nullptr;
        return dialog && dialog->isVisible();
    }));
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save), Qt::LeftButton);
    ASSERT_TRUE(settleUntil([&] { return person.captions().contains("PDF Written"); }));
    testing_support::settle();
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    EXPECT_TRUE(person.overDialog.isEmpty()) << person.overDialog.join('|').toStdString();
    EXPECT_EQ(person.captions().count("PDF Written"), 1) << person.captions().join('|').toStdString();
    EXPECT_TRUE(pdfText(target).contains("Acme Ltd"));
    ASSERT_TRUE(view) << "the preview stays";
    view->close();
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.response, 2);
    EXPECT_EQ(w.printedMark(7), "") << "written as a PDF in place of printing: not marked";
    runtime::Runtime::get().errors().setPresenter(&w.person);
}

// PDF: the named file in a fresh Pdf folder, read back; a rerun replaces it;
// the e-mail start follows SET:MakePDF; nothing is marked; the mode is gone
// for the next document.
TEST(InvoicePdf, writesItsFileAndHandsItToEmail)
{
    InvoiceWorld w;
    w.setUp([](data::SetUp& s) { s.MakePDF = 1; });
    w.captions();
    w.invoice();
    Recorder mail;
    mail.add(QStringLiteral("Win:EmailInvoice"));
    data::GLO().SendEmail = 1;
    data::GLO().PrintPreview = 1;
    const QString file = w.tw.workPath("Pdf/IN00000007.pdf");
    ASSERT_FALSE(QDir(w.tw.workPath("Pdf")).exists());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const qint64 before = QFileInfo(file).exists() ? QFileInfo(file).lastModified().toMSecsSinceEpoch() : 0;
        StartedRun run(QStringLiteral("PRN:INVOICE"), {{QStringLiteral("SendEmail"), 1}});
        ASSERT_TRUE(run.ended());
        EXPECT_EQ(run.response, 1);
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_GE(QFileInfo(file).lastModified().toMSecsSinceEpoch(), before);
        const QString text = pdfText(file);
        EXPECT_TRUE(text.contains(QStringLiteral("00000007"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Widget 2")));
        EXPECT_EQ(QDir(w.tw.workPath("Pdf")).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    ASSERT_EQ(mail.started.size(), 2u);
    EXPECT_EQ(mail.params[0].value("File").toString(), file);
    EXPECT_EQ(mail.params[0].value("InvoiceNo").toInt(), 7);
    EXPECT_EQ(w.printedMark(7), "");
    EXPECT_EQ(int(data::GLO().SendEmail), 0);
    EXPECT_FALSE(QFileInfo::exists(w.tw.workPath("TempFile.rkd")));
    // The next document previews again.
    EXPECT_EQ(preview().size(), 1);
}

// SER:PrintOnlyPDF forces this run to PDF, not the next document once it is off.
TEST(InvoicePdf, forcedPdfHoldsForItsRunOnly)
{
    InvoiceWorld w;
    w.setUp();
    w.captions([](data::SetRep& s) { s.PrintOnlyPDF = 1; });
    w.invoice();
    data::GLO().PrintPreview = 1;
    StartedRun run(QStringLiteral("PRN:INVOICE"));
    ASSERT_TRUE(run.ended());
    EXPECT_TRUE(QFileInfo::exists(w.tw.workPath("Pdf/IN00000007.pdf")));
    EXPECT_EQ(int(data::GLO().SendEmail), 0);
    {
        data::Context ctx(w.tw.world());
        ctx.Access.SetRep.open();
        ctx.SER.RECORDNO = 1;
        ASSERT_EQ(ctx.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key), Level::Benign);
        ctx.SER.PrintOnlyPDF = 0;
        ASSERT_EQ(ctx.Access.SetRep.update(), Level::Benign);
    }
    EXPECT_EQ(preview().size(), 1);
}

// A Pdf folder that cannot be made: the operator is told, no e-mail starts.
TEST(InvoicePdf, aFailedWriteIsShownAndStartsNoEmail)
{
    InvoiceWorld w;
    w.setUp([](data::SetUp& s) { s.MakePDF = 1; });
    w.captions();
    w.invoice();
    Recorder mail;
    mail.add(QStringLiteral("Win:EmailInvoice"));
    {
        QFile blocker(w.tw.workPath("Pdf"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    StartedRun run(QStringLiteral("PRN:INVOICE"), {{QStringLiteral("SendEmail"), 1}});
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.response, 2);
    EXPECT_TRUE(mail.started.empty());
    ASSERT_FALSE(w.person.shown.empty());
    EXPECT_TRUE(w.person.shown.back().text.contains(QStringLiteral("Pdf"))) << w.person.shown.back().text.toStdString();
    EXPECT_EQ(w.printedMark(7), "");
}

// The mirrored letterhead: no frame for the tall logo; the title only
// without a logo path.
TEST(InvoiceReversed, logoAndTitle)
{
    struct Case {
        int logoSize;
        const char* path;
        const char* logo; // the frame shown, or ""
        bool title;
    };
    const Case cases[] = {
        {1, "logo.png", "IMAGE1", false},
        {2, "logo.png", "", false},
        {3, "logo.png", "IMAGE3", false},
        {2, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logoSize);
        InvoiceWorld w;
        w.setUp();
        w.captions([&](data::SetRep& s) {
            s.LogoSize = UInt8(c.logoSize);
            s.NETWORKPATH = c.path;
        });
        w.invoice();
        const reportkit::PageList pages = preview("PRN:INVOICEREVERSE");
        ASSERT_EQ(pages.size(), 1);
        const reportkit::Page& pg = pages[0];
        for (const char* frame : {"IMAGE1", "IMAGE2", "IMAGE3"})
            EXPECT_EQ(printedControl(pg, frame), QString::fromLatin1(frame) == QLatin1String(c.logo)) << frame;
        EXPECT_EQ(printedControl(pg, "INVOICESTRING"), c.title);
        EXPECT_EQ(textOf(pg, "INVOICENOSTRING"), "INVOICE #:");
        // The company block stands at the right.
        EXPECT_DOUBLE_EQ(xOf(pg, "COMPANYNAME") - 479, 3052);
        if (c.title)
            testing_support::expectGolden(QStringLiteral("invoice_reversed"), pages);
    }
}

// The follow-ups in their order, and the modes that leave them out.
TEST(InvoiceFollowUps, orderAndSuppressingModes)
{
    struct Case {
        const char* name;
        reports::FollowUpModes modes;
        std::vector<std::string> expected; // procedure:launch code
    };
    const Case cases[] = {
        {"normal",
         {false, false, false, false},
         {"Prn:InvoicePickList:0", "Prn:InvoiceLabel:0", "Prn:CustomerLabel:1"}},
        {"reversed",
         {false, false, false, true},
         {"Prn:InvoicePickListReverse:0", "Prn:CustomerLabel:1", "Prn:InvoiceLabel:0"}},
        {"quote", {true, false, false, false}, {"Prn:InvoiceLabel:0", "Prn:CustomerLabel:1"}},
        {"single PDF", {false, true, false, false}, {"Prn:InvoiceLabel:0", "Prn:CustomerLabel:1"}},
        {"batch", {false, true, true, false}, {}},
    };
    data::SetRep ser;
    ser.PickList = 1;
    ser.PrintInvoiceLabels = 1;
    ser.PrintCustomerAddressLabel = 1;
    ser.PrintCustomerShippingLabel = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        for (const reports::FollowUp& f : reports::invoiceFollowUps(ser, c.modes))
            got.push_back(QStringLiteral("%1:%2").arg(f.procedure).arg(f.startUp).toStdString());
        EXPECT_EQ(got, c.expected);
    }
}

namespace {
// An invoice followed by its pick list, its invoice labels and shipping labels.
void everyFollowUp(InvoiceWorld& w)
{
    w.setUp();
    w.captions([](data::SetRep& s) {
        s.PrintInvoiceLabels = 1;
        s.PrintCustomerShippingLabel = 1;
        s.PickList = 1;
    });
    w.invoice();
}
} // namespace

// Each follow-up of a printed invoice starts once the invoice's run has gone,
// with the invoice's start globals and number, though the starter reset the
// globals as soon as the run ended; the starter's own hand-over stays.
TEST(InvoiceFollowUps, startOnceTheRunHasGoneWithItsValues)
{
    InvoiceWorld w;
    everyFollowUp(w);
    const int invoiceNo = data::GLO().InvoiceNo;
    Recorder labels;
    FollowUpWatch follow;
    for (const char* name : {"Prn:InvoicePickList", "Prn:InvoiceLabel", "Prn:CustomerLabel"})
        follow.add(labels, QString::fromLatin1(name));
    askingRunGlobals();
    follow.printFromPreview(QStringLiteral("PRN:INVOICE"));
    const std::vector<std::string> expected = {"Prn:InvoicePickList:0", "Prn:InvoiceLabel:0", "Prn:CustomerLabel:2"};
    EXPECT_EQ(labels.started, expected);
    ASSERT_EQ(follow.seen.size(), 3u);
    follow.expectAskersValues();
    // The pick list and the shipping labels are the invoice's.
    EXPECT_EQ(follow.seen[0].params.value("InvoiceNo").toInt(), invoiceNo);
    EXPECT_EQ(follow.seen[2].params.value("InvoiceNo").toInt(), invoiceNo);
    EXPECT_EQ(int(data::GLO().StartUp), 5);
}

// Through the registry: each follow-up starts with its launch code after its
// prompt, one after the other; one not registered is skipped with its prompt.
TEST(InvoiceFollowUps, startByNameOneAfterTheOther)
{
    InvoiceWorld w;
    everyFollowUp(w);
    Recorder labels;
    labels.add(QStringLiteral("Prn:InvoicePickListReverse"));
    labels.add(QStringLiteral("Prn:CustomerLabel"));
    labels.add(QStringLiteral("Prn:InvoiceLabel"));
    preview("PRN:INVOICEREVERSE");
    const std::vector<std::string> expected = {"Prn:InvoicePickListReverse:0", "Prn:CustomerLabel:2",
                                               "Prn:InvoiceLabel:0"};
    EXPECT_EQ(labels.started, expected);
    EXPECT_EQ(labels.params[1].value("StartUp").toInt(), 2);
    EXPECT_EQ(int(data::GLO().StartUp), 0);
    QStringList prompts;
    for (const errors::Message& m : w.person.shown)
        if (m.caption == u"Excuse me...")
            prompts << m.text;
    EXPECT_EQ(prompts, QStringList({"Please insert blank Shipping Labels at this time! |Then click on Ok to print.",
                                    "Please insert blank Inventory Labels at this time! |Then click on Ok to print."}));
}

// The receipt: never previewed, printed on the receipt printer by name, three
// lines and one totals band with the amount due and all taxes.
TEST(InvoiceReceipt, printsOnTheReceiptPrinter)
{
    InvoiceWorld w;
    w.setUp();
    w.captions([](data::SetRep& s) {
        s.ReceiptPrinter = "Office";
        s.PaperPrinter = "Elsewhere";
    });
    w.invoice(
        [](data::Invoice& inv) {
            inv.GST = 0.6;
            inv.TotalDue = 32;
            inv.RETAIL = 30;
            inv.AmountPaid = 2;
            inv.AmountOwed = 30;
        },
        3);
    data::GLO().PrintPreview = 1;
    data::GLO().InvoiceNo = 7;
    StartedRun run(QStringLiteral("Prn:InvoiceReceipt"));
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.response, 1);
    const QString text = pdfText(w.Program::printed());
    EXPECT_EQ(text.count(QStringLiteral("ST-")), 3) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Total Due:")), 1);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total Due:\\s+32\\.00")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Tax:\\s+2\\.00"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Dunmere Trading")));
    EXPECT_TRUE(text.contains(QStringLiteral("00000007")));
    EXPECT_EQ(w.printedMark(7), "");
    ASSERT_EQ(w.delivered.size(), 1u);
    testing_support::expectGolden(QStringLiteral("invoice_receipt"), w.delivered[0]);
}

// A missing invoice ends the receipt silently, with nothing printed.
TEST(InvoiceReceipt, missingInvoiceIsSilent)
{
    InvoiceWorld w;
    w.setUp();
    w.captions([](data::SetRep& s) { s.ReceiptPrinter = "Office"; });
    data::GLO().InvoiceNo = 99;
    StartedRun run(QStringLiteral("Prn:InvoiceReceipt"));
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.response, 2);
    EXPECT_TRUE(w.person.shown.empty());
    EXPECT_FALSE(QFileInfo::exists(w.Program::printed()));
}

// With prices hidden nothing is converted: the subtotal adds the stored amounts.
TEST(InvoiceDocument, hiddenPricesAreNotConverted)
{
    InvoiceWorld w;
    w.setUp();
    w.captions([](data::SetRep& s) { s.HIDEINVOICECOSTEXTENSIONS = 1; });
    w.invoice([](data::Invoice& inv) { inv.CURRENCYRATE = 1.25; });
    const reportkit::PageList pages = preview();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_FALSE(printedControl(pages[0], "DEC:PRICE"));
    EXPECT_FALSE(printedControl(pages[0], "LINEAMOUNT"));
    EXPECT_EQ(textOf(pages[0], "SUBTOTAL"), "20.00");
}

// The memo's payment line by the way it was paid, in the invoice's currency;
// a card shows only its last four digits.
TEST(InvoicePreparation, paymentLines)
{
    struct Case {
        const char* terms;
        std::function<void(data::Finance&)> fill;
        QString expected;
    };
    const QString date = picture::format(u"@d2", 81000).trimmed();
    const Case cases[] = {
        {"Visa",
         [](data::Finance& f) {
             f.CreditCardNo = "4111111111111234";
             f.CreditCardAuthorizeNo = "1234";
         },
         "Paid:           12.50      Card: Visa   Acct #: 1234   Auth #:00001234    " + date},
        {"Check", [](data::Finance& f) { f.CheckNo = 512; }, "Paid:           12.50   Check   512   " + date},
        {"Money Order", [](data::Finance& f) { f.MoneyOrderNo = "MO-9"; },
         "Paid:           12.50   Money Order   MO-9   " + date},
        {"Cash", {}, "Paid:           12.50   Cash   " + date},
    };
    reports::DocumentPictures pics;
    pics.money = *fillin::moneyPictures([] {
        data::SetUp s;
        s.DISPLAYCURRENCYTYPE = "x,xxx.xx";
        return s;
    }());
    pics.date = QStringLiteral("@d2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terms);
        data::Finance f;
        f.AmountPaid = 10;
        f.Date = 81000;
        f.DisplayPaymentTerms = c.terms;
        if (c.fill)
            c.fill(f);
        EXPECT_EQ(reports::paymentLine(f, 1.25, pics), c.expected);
    }
}

// The memo's discount in cents as every posting rounds it: half a cent goes up
// where the binary product lies a hair below it (0.165, 1.005).
TEST(InvoicePreparation, memoDiscountRoundsHalfACentUp)
{
    struct Case {
        bool percent;
        double discount, retail, discounted;
    } cases[] = {{true, 15, 1.10, 0.93}, {false, 1.005, 20, 18.99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discount);
        data::Credit cre;
        cre.CURRENCYRATE = 1;
        cre.USEDISCOUNTPERCENT = c.percent;
        cre.CUSTOMERDISCOUNT = c.discount;
        cre.RETAIL = c.retail;
        EXPECT_DOUBLE_EQ(reports::footerFigures(cre).totalDiscount, c.discounted);
    }
}

// The footer's column: what shows, with which caption, for which invoice.
TEST(InvoicePreparation, footerLines)
{
    data::SetRep ser;
    ser.DISCSTRING = "Disc:";
    ser.LABORSTRING = "Labor:";
    data::SetUp set;
    set.DisplayTaxType = "European (VAT)";
    data::Invoice inv;
    inv.CURRENCYRATE = 2;
    inv.CUSTOMERDISCOUNT = 3.333;
    inv.TOTALDISCOUNT = 3.33;
    inv.LABOR = 0;
    inv.SHIPPING = 0;
    inv.AmountOwed = 4;
    reports::DocumentPictures pics;
    pics.money = *fillin::moneyPictures([] {
        data::SetUp s;
        s.DISPLAYCURRENCYTYPE = "x,xxx.xx";
        return s;
    }());
    const reports::DocumentFooter f =
        reports::invoiceFooter(inv, ser, set, reports::invoiceCaptions(ser, false), pics, 9);
    EXPECT_EQ(f.disc.caption, "Disc:");
    EXPECT_DOUBLE_EQ(f.disc.amount, 6.66);
    EXPECT_DOUBLE_EQ(f.discTotal.amount, 6.66);
    EXPECT_FALSE(f.labor.captionShown);
    EXPECT_FALSE(f.labor.amountShown);
    EXPECT_FALSE(f.shipping.captionShown);
    EXPECT_FALSE(f.gst.amountShown);
    EXPECT_FALSE(f.cityTax.captionShown);
    EXPECT_DOUBLE_EQ(f.subtotal.amount, 9);
    EXPECT_DOUBLE_EQ(f.due.amount, 8);
    ser.HIDEDISCOUNTSUBTOTALREPORTS = 1;
    const reports::DocumentFooter hidden =
        reports::invoiceFooter(inv, ser, set, reports::invoiceCaptions(ser, false), pics, 9);
    EXPECT_FALSE(hidden.subtotal.captionShown || hidden.due.amountShown || hidden.disc.captionShown);
}
