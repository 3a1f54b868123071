#include "data/tagging/Tagging.h"
#include "reports/invoices/InvoiceDocuments.h"
#include "reports/invoices/TaggedInvoices.h"
#include "tests/reports/ReportTestSupport.h"

#include "platform/report/Previewer.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace report_tests;
using files::Level;
using files::UInt8;

namespace {

// One invoice to be made: its number, lines and what sets it apart.
struct Planned {
    int number;
    int lines = 1;
    std::function<void(data::Invoice&)> change = {};
    bool alternate = false; // its customer reads the alternate captions
};

// A program with the company, both caption sets, invoices written as records
// and tags set as the print selection sets them; a context of its own plays
// another station.
struct TaggedWorld : Program {
    TaggedWorld(const std::function<void(data::SetRep&)>& settings = {})
    {
        writeCompany([](data::SetUp& s) { s.CURRENCYSYMBOL = "$"; });
        setRep([&](data::SetRep& s) {
            invoiceCaptionSet(s);
            if (settings)
                settings(s);
        });
    }

    void invoices(const std::vector<Planned>& planned)
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Description.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Customer.open(), Level::Benign);
        for (const Planned& s : planned) {
            data::Customer::table().clear(ctx.CUS);
            ctx.CUS.CustomerNo = QStringLiteral("C%1").arg(s.number).toStdString();
            ctx.CUS.Company = QStringLiteral("Customer %1").arg(s.number).toStdString();
            ctx.CUS.UseAlternateLanguage = s.alternate ? 1 : 0;
            ASSERT_EQ(ctx.Access.Customer.insert(), Level::Benign);
            data::Invoice::table().clear(ctx.INV);
            ctx.INV.InvoiceNo = s.number;
            ctx.INV.CustomerNo = ctx.CUS.CustomerNo.str();
            ctx.INV.Date = 81000;
            ctx.INV.CURRENCYRATE = 1;
            ctx.INV.DISPLAYCURRENCYTYPE = "x,xxx.xx";
            ctx.INV.CURRENCYSYMBOL = "$";
            ctx.INV.TOTALITEMS = s.lines;
            ctx.INV.TotalDue = 10.0 * s.lines;
            ctx.INV.AmountOwed = 10.0 * s.lines;
            if (s.change)
                s.change(ctx.INV);
            ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
            ASSERT_NO_FATAL_FAILURE(writeLines(ctx, s.number, s.lines));
        }
    }

    void tag(std::initializer_list<int> numbers)
    {
        for (int n : numbers)
            data::SETTAG_(station, 3, n);
    }
    bool tagged(int n) { return data::GETTAG_(station, 3, n) == 1; }

    void deleteInvoice(int n)
    {
        data::Context ctx(tw.world());
        ctx.Access.Invoice.open();
        ctx.INV.InvoiceNo = n;
        ASSERT_EQ(ctx.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key), Level::Benign);
        ASSERT_EQ(ctx.Access.Invoice.deleteRecord(), Level::Benign);
    }

    data::Context station{tw.world()};
};

// Per page: "invoice:page/count".
std::vector<std::string> pageNumbers(const reportkit::PageList& pages)
{
    std::vector<std::string> out;
    for (int n = 0; n < pages.size(); ++n)
        out.push_back(QStringLiteral("%1:%2/%3")
                          .arg(textOf(pages[n], "INV:InvoiceNo").toInt())
                          .arg(textOf(pages[n], "REPORTPAGENO"), textOf(pages[n], "PVPGOFPGSTR"))
                          .toStdString());
    return out;
}

// Procedures the run starts after it, recorded with whether the invoice
// tags were still there for them.
struct TagRecorder {
    TaggedWorld& w;
    std::vector<std::string> started;
    std::vector<platform::Parameters> params;
    explicit TagRecorder(TaggedWorld& world, std::initializer_list<const char*> names) : w(world)
    {
        for (const char* n : names) {
            const QString name = QString::fromLatin1(n);
            runtime::Runtime::get().registerProcedure(
                name, [this, name](platform::ThreadContext&, const platform::Parameters& p) {
                    started.push_back(name.toStdString() + (w.tagged(3) ? "" : " (no tags)"));
                    params.push_back(p);
                    return static_cast<QWidget*>(nullptr);
                });
        }
    }
};

const std::initializer_list<const char*> FollowUpNames = {
    "Prn:InvoicePickListTagged", "Prn:InvoicePickListTaggedReverse", "Prn:InvoiceLabel", "Prn:CustomerLabel"};

} // namespace

// Three invoices of one, thirty and two lines, tagged out of order: each in
// invoice order on pages of its own, numbered and counted within itself, with
// its own caption set, subtotal, "Total Items: " and payments state.
TEST(TaggedInvoices, eachInvoiceOnPagesOfItsOwn)
{
    TaggedWorld w([](data::SetRep& s) { s.PrintTotalItems = 1; });
    w.invoices({{3, 5, [](data::Invoice& inv) { inv.AmountOwed = 0; }, true}, {5, 30}, {9, 2}});
    w.tag({9, 3, 5});
    data::GLO().PrintPreview = 1;
    StartedRun run("Prn:InvoiceTagged");
    ASSERT_TRUE(run.previewed());
    const reportkit::PageList& pages = run.pages;
    const std::vector<std::string> expected = {"3:1/1", "5:1/2", "5:2/2", "9:1/1"};
    EXPECT_EQ(pageNumbers(pages), expected);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_EQ(textOf(pages[0], "SUBTOTAL"), "50.00");
    EXPECT_EQ(textOf(pages[0], "SUBTOTALSTRING"), "Summe:");
    EXPECT_EQ(textOf(pages[0], "DESCRIPTIONSTRING"), "Artikel");
    EXPECT_EQ(textOf(pages[0], "INVOICESTRING"), "RECHNUNG");
    EXPECT_EQ(textOf(pages[0], "INV:Memos"), "Total Items: 5\nPAID IN FULL");
    // The alternate set has no quantity caption: that invoice alone loses the column.
    EXPECT_EQ(textOf(pages[0], "DEC:QUANTITY"), "");
    EXPECT_EQ(textOf(pages[3], "DEC:QUANTITY"), "1\n1");
    EXPECT_EQ(textOf(pages[3], "QUANTITYSTRING"), "Quantity");
    EXPECT_EQ(textOf(pages[1], "SUBTOTAL"), "") << "the totals close the invoice, on its last page";
    EXPECT_EQ(textOf(pages[2], "SUBTOTAL"), "300.00");
    EXPECT_EQ(textOf(pages[2], "INV:Memos"), "Total Items: 30");
    EXPECT_EQ(textOf(pages[3], "SUBTOTAL"), "20.00");
    EXPECT_EQ(textOf(pages[3], "SUBTOTALSTRING"), "SubTotal:");
    EXPECT_EQ(textOf(pages[3], "DESCRIPTIONSTRING"), "Description");
    EXPECT_EQ(textOf(pages[3], "GLO:CustomerCompany"), "Customer 9");
    EXPECT_EQ(textOf(pages[3], "INV:Memos"), "Total Items: 2");
    for (int n = 0; n < pages.size(); ++n)
        EXPECT_EQ(textOf(pages[n], "OFSTRING"), "of") << n;
    testing_support::expectGolden(QStringLiteral("invoice_tagged"), pages);
}

// Each invoice's memo carries its own payments and terms, none of the others'.
TEST(TaggedInvoices, ownPaymentsAndTerms)
{
    TaggedWorld w([](data::SetRep& s) { s.DISPLAYPAYMENT = 1; });
    w.invoices({{1, 1}, {2, 1, [](data::Invoice& inv) {
                             inv.THIRTYDAYS = 4;
                             inv.TERMNAME1 = "30 Days";
                         }}});
    ASSERT_NO_FATAL_FAILURE(w.writePayment(2, 6));
    w.tag({1, 2});
    data::GLO().PrintPreview = 1;
    StartedRun run("Prn:InvoiceTagged");
    ASSERT_TRUE(run.previewed());
    ASSERT_EQ(run.pages.size(), 2);
    const QString first = textOf(run.pages[0], "INV:Memos"), second = textOf(run.pages[1], "INV:Memos");
    EXPECT_FALSE(first.contains(QStringLiteral("Paid:")) || first.contains(QStringLiteral("30 Days")))
        << first.toStdString();
    EXPECT_EQ(second.count(QStringLiteral("Paid:")), 1) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("30 Days -  4.00"))) << second.toStdString();
}

// The mirrored twin: invoices of one, two and four pages counted each on
// their own; each in its own currency, the symbol where the company puts it.
TEST(TaggedInvoices, reversedTwinCountsEachInvoicesPages)
{
    TaggedWorld w;
    w.invoices({{1, 1,
                 [](data::Invoice& inv) {
                     inv.CURRENCYSYMBOL = "EUR";
                     inv.CURRENCYLOCATION = 1;
                     inv.CURRENCYRATE = 2;
                 }},
                {2, 30},
                {4, 100}});
    w.tag({4, 1, 2});
    data::GLO().PrintPreview = 1;
    StartedRun run("Prn:InvoiceTaggedReverse");
    ASSERT_TRUE(run.previewed());
    const std::vector<std::string> expected = {"1:1/1", "2:1/2", "2:2/2", "4:1/4", "4:2/4", "4:3/4", "4:4/4"};
    EXPECT_EQ(pageNumbers(run.pages), expected);
    ASSERT_EQ(run.pages.size(), 7);
    EXPECT_EQ(textOf(run.pages[0], "TOTALDUE"), "EUR20.00");
    EXPECT_EQ(textOf(run.pages[0], "SUBTOTAL"), "20.00");
    EXPECT_EQ(textOf(run.pages[2], "TOTALDUE"), "$300.00");
    // The mirrored letterhead: the company block at the right.
    for (const reportkit::Item& i : run.pages[0].items)
        if (i.control == u"COMPANYNAME") {
            EXPECT_DOUBLE_EQ(i.rect.left() - 479, 3052);
        }
}

// Printed from the preview: the run's invoices are marked "P" and only their
// tags go, after the follow-ups found them; a tag another station sets
// meanwhile stays, unmarked; a tag whose invoice is gone prints nothing and goes.
TEST(TaggedInvoices, marksAndClearsOnlyWhatItPrinted)
{
    TaggedWorld w([](data::SetRep& s) {
        s.PickList = 1;
        s.PrintInvoiceLabels = 1;
        s.PrintCustomerAddressLabel = 1;
    });
    w.invoices({{3, 2}, {5, 1}, {7, 1}, {9, 1}});
    w.tag({3, 5, 7});
    w.deleteInvoice(7);
    TagRecorder followUps(w, FollowUpNames);
    data::GLO().PrintPreview = 1;
    StartedRun run("Prn:InvoiceTagged");
    ASSERT_TRUE(run.previewed(true, [&] { w.tag({9}); }));
    EXPECT_EQ(run.response, 1);
    const std::vector<std::string> pages = pageNumbers(run.pages);
    EXPECT_EQ(pages, (std::vector<std::string>{"3:1/1", "5:1/1"}));
    EXPECT_TRUE(QFileInfo::exists(w.printed()));
    EXPECT_EQ(w.printedMark(3), "P");
    EXPECT_EQ(w.printedMark(5), "P");
    EXPECT_EQ(w.printedMark(9), "");
    ASSERT_TRUE(settleUntil([&] { return !w.tagged(3); }));
    EXPECT_FALSE(w.tagged(5));
    EXPECT_FALSE(w.tagged(7));
    EXPECT_TRUE(w.tagged(9));
    // The normal letterhead: the pick lists, then the customer labels before the invoice labels.
    const std::vector<std::string> expected = {"Prn:InvoicePickListTagged", "Prn:CustomerLabel", "Prn:InvoiceLabel"};
    EXPECT_EQ(followUps.started, expected);
    ASSERT_EQ(followUps.params.size(), 3u);
    EXPECT_EQ(followUps.params[0].value("FollowUp").toInt(), 1) << "the pick lists leave the labels to the run";
    EXPECT_EQ(followUps.params[1].value("StartUp").toInt(), 1);
}

// A cancelled run and a preview closed without printing mark nothing and
// start nothing; the run's tags go all the same.
TEST(TaggedInvoices, cancelOrUnprintedPreviewMarksNothing)
{
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "preview closed");
        TaggedWorld w([](data::SetRep& s) {
            s.PickList = 1;
            s.PrintInvoiceLabels = 1;
        });
        w.invoices({{3, 60}, {5, 60}});
        w.tag({3, 5});
        TagRecorder followUps(w, FollowUpNames);
        data::GLO().PrintPreview = 1;
        StartedRun run("Prn:InvoiceTagged");
        if (cancel) {
            ASSERT_TRUE(settleUntil(
                [&] { return !run.proc || run.proc->run()->outcome() != reportkit::ReportRun::Outcome::NotStarted; }));
            ASSERT_TRUE(run.proc);
            w.person.answers = {errors::Yes, errors::No};
            QTest::mouseClick(run.proc->window()->findChild<QPushButton*>("Progress:Cancel"), Qt::LeftButton);
            // Finished before the click was heard: the preview is closed unprinted.
            settleUntil([&] { return run.response >= 0 || (run.proc && run.proc->previewer()); });
            if (run.proc && run.proc->previewer())
                run.proc->previewer()->close();
            ASSERT_TRUE(run.ended());
        } else {
            ASSERT_TRUE(run.previewed(false));
        }
        EXPECT_EQ(run.response, 2);
        EXPECT_EQ(w.printedMark(3), "");
        EXPECT_EQ(w.printedMark(5), "");
        EXPECT_TRUE(followUps.started.empty());
        EXPECT_FALSE(w.tagged(3));
        EXPECT_FALSE(w.tagged(5));
        EXPECT_FALSE(QFileInfo::exists(w.printed()));
    }
}

// Nothing to print: no tags, or only tags whose invoices are gone.
TEST(TaggedInvoices, nothingTaggedNeverOpensTheReport)
{
    for (bool orphan : {false, true}) {
        SCOPED_TRACE(orphan ? "orphan tag" : "no tags");
        TaggedWorld w;
        if (orphan)
            w.tag({12});
        data::GLO().PrintPreview = 1;
        StartedRun run("Prn:InvoiceTagged");
        ASSERT_TRUE(run.ended());
        EXPECT_EQ(run.response, 2);
        EXPECT_TRUE(w.person.saw(QStringLiteral("Nothing to Preview."))) << w.person.texts().join("; ").toStdString();
        EXPECT_FALSE(w.tagged(12));
    }
}

// The follow-ups of a completed run by letterhead and by what it printed.
TEST(TaggedInvoices, followUpOrder)
{
    struct Case {
        const char* name;
        bool reversed, anyInvoice;
        std::vector<std::string> expected; // procedure:launch code
    };
    const Case cases[] = {
        {"normal", false, true, {"Prn:InvoicePickListTagged:0", "Prn:CustomerLabel:2", "Prn:InvoiceLabel:0"}},
        {"reversed", true, true, {"Prn:InvoicePickListTaggedReverse:0", "Prn:InvoiceLabel:0", "Prn:CustomerLabel:2"}},
        {"only quotes", false, false, {"Prn:CustomerLabel:2", "Prn:InvoiceLabel:0"}},
    };
    data::SetRep ser;
    ser.PickList = 1;
    ser.PrintInvoiceLabels = 1;
    ser.PrintCustomerShippingLabel = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        for (const reports::FollowUp& f : reports::taggedInvoiceFollowUps(ser, c.reversed, c.anyInvoice))
            got.push_back(QStringLiteral("%1:%2").arg(f.procedure).arg(f.startUp).toStdString());
        EXPECT_EQ(got, c.expected);
    }
}

namespace {

// Starts the PDF process and lets it run to its end.
bool processTagged()
{
    QPointer<QWidget> w = runtime::Runtime::get().start(QStringLiteral("Win:ProcessTaggedInvoice"));
    return settleUntil([&] { return w.isNull(); });
}

QStringList pdfFiles(TaggedWorld& w)
{
    return QDir(w.tw.workPath("Pdf")).entryList(QDir::Files, QDir::Name);
}

} // namespace

// One PDF per tagged invoice that is there, in invoice order, then one
// hand-off naming exactly those; a tag whose invoice is gone gives none. The
// tags stay for the e-mail window; nothing is marked.
TEST(TaggedInvoicePdf, writesOnePdfEachAndHandsThemOver)
{
    TaggedWorld w;
    w.invoices({{1, 2}, {2, 1}, {3, 1}, {4, 1}});
    w.tag({3, 4, 1, 2});
    w.deleteInvoice(2);
    TagRecorder mail(w, {"Win:EmailInvoiceTagged"});
    ASSERT_TRUE(processTagged());
    EXPECT_EQ(pdfFiles(w), QStringList({"IN00000001.pdf", "IN00000003.pdf", "IN00000004.pdf"}));
    EXPECT_TRUE(pdfText(w.tw.workPath("Pdf/IN00000003.pdf")).contains(QStringLiteral("00000003")));
    ASSERT_EQ(mail.params.size(), 1u);
    EXPECT_EQ(mail.params[0].value("Invoices").toList(), QVariantList({1, 3, 4}));
    EXPECT_EQ(mail.params[0].value("Files").toStringList(),
              QStringList({w.tw.workPath("Pdf/IN00000001.pdf"), w.tw.workPath("Pdf/IN00000003.pdf"),
                           w.tw.workPath("Pdf/IN00000004.pdf")}));
    EXPECT_TRUE(w.tagged(1) && w.tagged(3) && w.tagged(4));
    EXPECT_EQ(w.printedMark(1), "");
    EXPECT_EQ(int(data::GLO().SendEmail), 0);
    EXPECT_EQ(int(data::GLO().ThreadNo), 0);
}

// Cancelled while the first invoice is made: only that one is handed over.
// An invoice another window prints meanwhile goes to the printer, not to a PDF.
TEST(TaggedInvoicePdf, cancelHandsOverWhatWasWritten)
{
    TaggedWorld w;
    w.invoices({{1, 1}, {2, 1}, {3, 1}, {8, 1}});
    w.tag({1, 2, 3});
    TagRecorder mail(w, {"Win:EmailInvoiceTagged"});
    runtime::Runtime& rt = runtime::Runtime::get();
    int calls = 0;
    ASSERT_TRUE(rt.factory(QStringLiteral("PRN:INVOICE")));
    const runtime::WindowFactory print = *rt.factory(QStringLiteral("PRN:INVOICE"));
    rt.registerProcedure(QStringLiteral("PRN:INVOICE"),
                         [&](platform::ThreadContext& ctx, const platform::Parameters& p) {
                             if (p.value("SendEmail").toInt() == 1 && ++calls == 1) {
                                 if (auto* process = qobject_cast<reports::ProgressWindow*>(ctx.window.data()))
                                     emit process->cancelRequested();
                                 QTimer::singleShot(0, [] {
                                     data::GLO().PrintPreview = 0;
                                     data::GLO().InvoiceNo = 8;
                                     runtime::Runtime::get().start(QStringLiteral("PRN:INVOICE"));
                                 });
                             }
                             return print(ctx, p);
                         });
    ASSERT_TRUE(processTagged());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pdfFiles(w), QStringList({"IN00000001.pdf"}));
    ASSERT_EQ(mail.params.size(), 1u);
    EXPECT_EQ(mail.params[0].value("Invoices").toList(), QVariantList({1}));
    ASSERT_TRUE(settleUntil([&] { return w.printedMark(8) == "P"; }));
    EXPECT_TRUE(QFileInfo::exists(w.printed()));
}

// Without the e-mail window the PDFs are written all the same; with no
// tagged invoice at all the process says so and hands nothing over.
TEST(TaggedInvoicePdf, withoutMailOrInvoices)
{
    TaggedWorld w;
    w.invoices({{1, 1}});
    w.tag({1});
    ASSERT_TRUE(processTagged());
    EXPECT_EQ(pdfFiles(w), QStringList({"IN00000001.pdf"}));
    TagRecorder mail(w, {"Win:EmailInvoiceTagged"});
    data::Context ctx(w.tw.world());
    data::CLRTAG_(ctx, 3, 1);
    ASSERT_TRUE(processTagged());
    EXPECT_TRUE(mail.started.empty());
    EXPECT_TRUE(w.person.captions().contains(QStringLiteral("No Records")));
}
