// The document pages as a fresh set of books prints them (the captions the
// program seeds, a sales person, the tax number shown), and the mark each
// kind of document leaves. The report program checks every page for texts
// that touch (Program).
#include "data/seed/Seed.h"
#include "data/rules/Statement.h"
#include "tests/reports/ReportTestSupport.h"

#include <QFileDialog>
#include <QFileInfo>

using namespace report_tests;
using files::Level;

namespace {

// Holds books in two stages: the constructor writes the settings, and documents() adds the records
// to print. They are apart because a fatal gtest assertion returns from its function, which a
// constructor does not allow, so the constructor uses EXPECT and documents() can use ASSERT.
struct SeededBooks : Program {
    explicit SeededBooks(const char* taxSystem)
    {
        EXPECT_EQ(data::createAndSeed(tw.world()), files::Status::Ok);
        data::Context ctx(tw.world());
        EXPECT_EQ(ctx.Access.SetUp.open(), Level::Benign);
        EXPECT_EQ(ctx.Access.SetRep.open(), Level::Benign);
        // The key goes into the record buffer first. The fetch then loads the seeded record, so
        // the update below keeps the seeded values of the fields not assigned here.
        ctx.SET.RECORDNO = 1;
        EXPECT_EQ(ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key), Level::Benign);
        ctx.SET.COMPANYNAME = "Dunmere Trading";
        ctx.SET.DisplayTaxType = taxSystem;
        ctx.SET.GSTNUMBER = "123456789RT0001";
        ctx.SET.ABNUMBER = "PST-7788";
        EXPECT_EQ(ctx.Access.SetUp.update(), Level::Benign);
        ctx.SER.RECORDNO = 1;
        EXPECT_EQ(ctx.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key), Level::Benign);
        ctx.SER.DISPLAYTAXNO = 1;
        ctx.SER.PRINTSHIPPING = 1;
        ctx.SER.PRINTCUSTOMERSHIPPINGADDRESS = 1;
        ctx.SER.PageNoDisplay = 1;
        EXPECT_EQ(ctx.Access.SetRep.update(), Level::Benign);
    }

    // Adds one invoice, credit memo and purchase order, all numbered 7, each with a single line.
    // Callers wrap it in ASSERT_NO_FATAL_FAILURE, since a fatal assertion in here ends only this
    // function.
    void documents()
    {
        data::Context ctx(tw.world());
        for (files::FileManager* f : {&ctx.Access.Customer, &ctx.Access.Invoice, &ctx.Access.Description,
                                      &ctx.Access.Credit, &ctx.Access.Crscription, &ctx.Access.PurOrder,
                                      &ctx.Access.PurDescription, &ctx.Access.Vendor})
            ASSERT_EQ(f->open(), Level::Benign);
        ctx.CUS.CustomerNo = "C1";
        ctx.CUS.Company = "Acme Ltd";
        ctx.CUS.Address = "9 Mill Lane";
        ASSERT_EQ(ctx.Access.Customer.insert(), Level::Benign);
        ctx.INV.InvoiceNo = 7;
        ctx.INV.CustomerNo = "C1";
        ctx.INV.SalesmanNo = "S1";
        // Dates are day numbers, so days can be subtracted: statementOwing takes 81000 - 30 as the
        // start of its period, and this invoice falls on the last day of it.
        ctx.INV.Date = 81000;
        ctx.INV.CURRENCYRATE = 1;
        ctx.INV.TotalDue = ctx.INV.AmountOwed = 10;
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
        // The line is given a unit because the page test looks for a printed DEC:PACKAGESIZE.
        ASSERT_NO_FATAL_FAILURE(writeLines(ctx, 7, 1, [](data::Description& dec, int) { dec.PACKAGESIZE = "Box"; }));
        ctx.CRE.CreditMemoNo = 7;
        ctx.CRE.CustomerNo = "C1";
        ctx.CRE.SalesmanNo = "S1";
        ctx.CRE.Date = 81000;
        ctx.CRE.CURRENCYRATE = 1;
        ASSERT_EQ(ctx.Access.Credit.insert(), Level::Benign);
        ctx.CRS.CreditMemoNo = 7;
        ctx.CRS.ItemNo = 1;
        ctx.CRS.STOCKNO = "ST-1";
        ctx.CRS.DESCRIPTION = "Widget 1";
        ctx.CRS.QUANTITY = 1;
        ctx.CRS.PACKAGESIZE = "Box";
        ctx.CRS.AMOUNT = 10;
        ASSERT_EQ(ctx.Access.Crscription.insert(), Level::Benign);
        ctx.VEN.Vendor_ = "V1";
        ASSERT_EQ(ctx.Access.Vendor.insert(), Level::Benign);
        ctx.PUR.POrderNo = 7;
        ctx.PUR.Vendor = "V1";
        ctx.PUR.AccountNo = "A-1";
        ctx.PUR.JobOrderNo = "J-1";
        ctx.PUR.Date = 81000;
        ctx.PUR.CURRENCYRATE = 1;
        ASSERT_EQ(ctx.Access.PurOrder.insert(), Level::Benign);
        // The line refers to its order through PurOrderNo, while the order itself calls the number
        // POrderNo. Both must be 7 for the line to belong to it.
        ctx.PUD.PurOrderNo = 7;
        ctx.PUD.ItemNo = 1;
        ctx.PUD.PARTNO = "P-1";
        ctx.PUD.DESCRIPTION = "Widget 1";
        ctx.PUD.QUANTITY = 2;
        // The purchase order's unit column prints this field, not a PACKAGESIZE as on the other
        // two documents.
        ctx.PUD.PACKAGESIZEORDER = "Case";
        ctx.PUD.AMOUNT = 10;
        ASSERT_EQ(ctx.Access.PurDescription.insert(), Level::Benign);
        // The print procedures are started by name alone, so these globals tell them which
        // document to print.
        data::GLO().InvoiceNo = data::GLO().CreditMemoNo = data::GLO().PurchaseOrderNo = 7;
    }
};

} // namespace

// Each document page, and the blank form, under each tax system that shows a
// tax number: nothing touches, the unit column prints the line's unit, and
// the tax number stands clear of the title with the caption of its system.
TEST(DocumentPages, seededCaptionsPrintCleanUnderEveryTaxSystem)
{
    struct Page {
        const char* procedure;
        int startUp;
        const char* unitField; // empty: no line printed
    };
    // The invoice is listed twice: start-up 0 prints invoice 7 with its line, start-up 5 the blank
    // form, which has no line and so no unit field to look for.
    const Page pages[] = {
        {"PRN:INVOICE", 0, "DEC:PACKAGESIZE"},
        {"PRN:INVOICE", 5, ""},
        {"Prn:CreditMemo", 0, "CRS:PACKAGESIZE"},
        {"Prn:PurchaseOrder", 0, "PUD:PACKAGESIZEORDER"},
    };
    // The tax system is written by the constructor, so each one gets fresh books.
    for (const char* system : {"United States (TAX)", "Canadian (GST/PST)", "Canadian (HST)", "Australia (GST)"}) {
        SeededBooks books(system);
        ASSERT_NO_FATAL_FAILURE(books.documents());
        for (const Page& p : pages) {
            SCOPED_TRACE(std::string(system) + " " + p.procedure + " start-up " + std::to_string(p.startUp));
            // Set for every page, so that the 5 of the blank form does not carry over to the
            // credit memo after it.
            data::GLO().StartUp = files::UInt8(p.startUp);
            const reportkit::PageList printed = previewPages(p.procedure);
            // This has to be fatal, because the first page is taken by index right after it.
            ASSERT_EQ(printed.size(), 1);
            const reportkit::Page& page = printed[0];
            EXPECT_FALSE(textOf(page, "ITNOSTRING").isEmpty());
            if (*p.unitField) {
                EXPECT_FALSE(textOf(page, "UNITSTRING").isEmpty());
                EXPECT_TRUE(printedControl(page, p.unitField)) << "the unit column prints";
            }
            // The number is looked for on filled documents outside the United States system.
            // "Canadian (HST)" with start-up 0 is checked; the blank form is not. The std::string
            // makes the comparison one of text, not of pointers.
            if (p.startUp == 0 && std::string(system) != "United States (TAX)") {
                EXPECT_EQ(textOf(page, "SET:GSTNUMBER"), "123456789RT0001");
            }
        }
    }
}

namespace {

// The fifth kind, a customer's finance statement: what its print keeps is the
// finance charge on what was owed before the period.
void statementOwing(Program& p)
{
    data::Context ctx(p.tw.world());
    ASSERT_EQ(ctx.Access.SetUp.open(), Level::Benign);
    ctx.SET.RECORDNO = 1;
    ASSERT_EQ(ctx.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key), Level::Benign);
    ctx.SET.FinanceCharge = 1.5;
    ASSERT_EQ(ctx.Access.SetUp.update(), Level::Benign);
    ASSERT_EQ(ctx.Access.Finance.open(), Level::Benign);
    ctx.FIN.CustomerNo = "C1";
    // This is day 80960, ten days before the period starts at 80970, so the 200 counts as owed
    // before the period.
    ctx.FIN.Date = 81000 - 40;
    ctx.FIN.DisplayPaymentTerms = "INIBAL";
    ctx.FIN.AmountDue = 200;
    ASSERT_EQ(ctx.Access.Finance.insert(), Level::Benign);
    ASSERT_EQ(ctx.Access.Customer.open(), Level::Benign);
    // Customer C1 must already be there, so documents() has to run before this function.
    ctx.CUS.CustomerNo = "C1";
    ASSERT_EQ(ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key), Level::Benign);
    // Kept equal to the 200 of the ledger entry above.
    ctx.CUS.Balance = 200;
    ASSERT_EQ(ctx.Access.Customer.update(), Level::Benign);
    ASSERT_EQ(ctx.Access.ChckBook.open(), Level::Benign);
    // The cheque has no part in the statement. It is added here for the Prn:CompanyCheck run,
    // which finds it through the global number below.
    ctx.CHE.CheckNo = 7;
    ctx.CHE.Amount = 12.5;
    ctx.CHE.PaidTo = "Dock Supplies";
    ASSERT_EQ(ctx.Access.ChckBook.insert(), Level::Benign);
    data::GLO().CheckNo = 7;
    data::GLO().CustomerNo = "C1";
    // The period is taken as the prompt proposes the last thirty days.
    runtime::Runtime::get().registerProcedure(
        QStringLiteral("Win:AskforDay"), [](platform::ThreadContext& c, const platform::Parameters&) {
            // Answers in place of the window: the dates go into the globals, the response says
            // completed, and no widget is returned.
            data::GLO().StartDate = 81000 - 30;
            data::GLO().EndDate = 81000;
            c.GlobalResponse = platform::RequestCompleted;
            return static_cast<QWidget*>(nullptr);
        });
}

// What each kind's record says after the run: "P" when marked printed; the
// statement's finance charge kept, "FC".
std::string markOf(Program& p, const QString& kind)
{
    data::Context ctx(p.tw.world());
    // Opens the file and fetches by the key field the caller has just set. Where either step fails
    // the answer is "?", which differs from "P" and from the empty mark, so a failed read cannot
    // pass for an unmarked document.
    auto fetched = [](files::FileManager& f, const files::KeyDesc& key) {
        return f.open() == Level::Benign && f.tryFetch(key) == Level::Benign;
    };
    if (kind == "PRN:INVOICE") {
        ctx.INV.InvoiceNo = 7;
        return fetched(ctx.Access.Invoice, data::Invoice::InvoiceNo_Key) ? ctx.INV.Printed.str() : "?";
    }
    if (kind == "Prn:CreditMemo") {
        ctx.CRE.CreditMemoNo = 7;
        return fetched(ctx.Access.Credit, data::Credit::CreditMemoNo_Key) ? ctx.CRE.Printed.str() : "?";
    }
    if (kind == "Prn:PurchaseOrder") {
        ctx.PUR.POrderNo = 7;
        return fetched(ctx.Access.PurOrder, data::PurOrder::POrderNo_Key) ? ctx.PUR.Printed.str() : "?";
    }
    if (kind == "Prn:CompanyCheck") {
        ctx.CHE.CheckNo = 7;
        return fetched(ctx.Access.ChckBook, data::ChckBook::CheckNo_Key) ? ctx.CHE.Printed.str() : "?";
    }
    // Any kind not named above is taken to be the finance statement, which is judged by its
    // customer's ledger and not by a Printed field.
    std::vector<data::Finance> entries;
    if (ctx.Access.Finance.open() != Level::Benign || rules::readLedgerEntries(ctx, "C1", entries) != files::Status::Ok)
        return "?";
    // The opening "INIBAL" entry is passed over; only an entry with the terms "FC" shows that the
    // run kept its charge.
    for (const data::Finance& f : entries)
        if (f.DisplayPaymentTerms.str() == "FC")
            return "FC";
    return "";
}

} // namespace

// Every kind of document marks itself once its pages went to a printer,
// directly or from the preview by its keys; written as a PDF in place of
// printing (no printer installed: the question, the file dialog, Return, the
// preview closed with Esc) it stays as it was.
TEST(DocumentMarks, eachKindIsMarkedOnlyWhenItsPagesWerePrinted)
{
    const struct {
        const char* procedure;
        const char* marked;
    } kinds[] = {{"PRN:INVOICE", "P"},
                 {"Prn:CreditMemo", "P"},
                 {"Prn:PurchaseOrder", "P"},
                 {"Prn:CompanyCheck", "P"},
                 {"Prn:CustomerFinanceStatement", "FC"}};
    // Direct prints without a preview, FromPreview prints with Alt+P, and PdfInPlace presses the
    // same keys with no printer installed. Five kinds on three roads make fifteen runs, each on
    // fresh books.
    enum class Road { Direct, FromPreview, PdfInPlace };
    // Declared outside the loops because setReportPrinters is handed a pointer to it.
    NoPrinters none;
    for (const auto& kind : kinds)
        for (const Road road : {Road::Direct, Road::FromPreview, Road::PdfInPlace}) {
            SCOPED_TRACE(std::string(kind.procedure) + " road " + std::to_string(int(road)));
            SeededBooks books("United States (TAX)");
            ASSERT_NO_FATAL_FAILURE(books.documents());
            ASSERT_NO_FATAL_FAILURE(statementOwing(books));
            if (road == Road::PdfInPlace)
                reports::setReportPrinters(&none);
            data::GLO().PrintPreview = road == Road::Direct ? 0 : 1;
            // The answer to the question is laid ready before the run starts, as are the printers
            // and the preview switch.
            books.person.answers = {errors::Yes};
            StartedRun run(QString::fromLatin1(kind.procedure));
            if (road != Road::Direct) {
                ASSERT_TRUE(settleUntil([&] { return run.proc && run.proc->previewer(); }));
                // A QPointer turns null when its widget is destroyed, which makes the later tests
                // of view meaningful.
                QPointer<reportkit::Previewer> view = run.proc->previewer();
                QTest::keyClick(view, Qt::Key_P, Qt::AltModifier);
                if (road == Road::PdfInPlace) {
                    QFileDialog* dialog = nullptr;
                    ASSERT_TRUE(settleUntil([&] {
                        // Waits until the dialog is visible as well as found, so that it can take
                        // the Return key.
                        dialog = view ? view->findChild<QFileDialog*>("PdfFileDialog") : nullptr;
                        return dialog && dialog->isVisible();
                    }));
                    // The path is read before Return closes the dialog, and is used afterwards to
                    // look for the file.
                    const QString written = dialog->selectedFiles().value(0);
                    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
                    ASSERT_TRUE(settleUntil([&] { return books.person.captions().contains("PDF Written"); }));
                    EXPECT_TRUE(QFileInfo::exists(written));
                    ASSERT_TRUE(view) << "the preview stays";
                    // Writing the PDF leaves the preview open, so Esc is needed to end the run. On
                    // the FromPreview road no Esc is sent: printing has to end the run by itself.
                    QTest::keyClick(view, Qt::Key_Escape);
                }
            }
            ASSERT_TRUE(run.ended());
            const bool printed = road != Road::PdfInPlace;
            // A printed run answers 1 and leaves the printed file and the mark. The PDF road
            // answers 2 and leaves neither.
            EXPECT_EQ(run.response, printed ? 1 : 2);
            EXPECT_EQ(QFileInfo::exists(books.printed()), printed);
            EXPECT_EQ(markOf(books, QString::fromLatin1(kind.procedure)), printed ? kind.marked : "");
        }
}
