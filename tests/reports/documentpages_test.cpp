// The document pages as a fresh set of books prints them: the captions the
// program seeds, a sales person, the tax number shown, under each tax system.
// The report program checks every page for texts that touch (Program).
#include "data/seed/Seed.h"
#include "tests/reports/ReportTestSupport.h"

using namespace report_tests;
using files::Level;

namespace {

struct SeededBooks : Program {
    explicit SeededBooks(const char* taxSystem)
    {
        EXPECT_EQ(data::createAndSeed(tw.world()), files::Status::Ok);
        data::Context ctx(tw.world());
        EXPECT_EQ(ctx.Access.SetUp.open(), Level::Benign);
        EXPECT_EQ(ctx.Access.SetRep.open(), Level::Benign);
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
        ctx.INV.Date = 81000;
        ctx.INV.CURRENCYRATE = 1;
        ctx.INV.TotalDue = ctx.INV.AmountOwed = 10;
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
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
        ctx.PUD.PurOrderNo = 7;
        ctx.PUD.ItemNo = 1;
        ctx.PUD.PARTNO = "P-1";
        ctx.PUD.DESCRIPTION = "Widget 1";
        ctx.PUD.QUANTITY = 2;
        ctx.PUD.PACKAGESIZEORDER = "Case";
        ctx.PUD.AMOUNT = 10;
        ASSERT_EQ(ctx.Access.PurDescription.insert(), Level::Benign);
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
    const Page pages[] = {
        {"PRN:INVOICE", 0, "DEC:PACKAGESIZE"},
        {"PRN:INVOICE", 5, ""},
        {"Prn:CreditMemo", 0, "CRS:PACKAGESIZE"},
        {"Prn:PurchaseOrder", 0, "PUD:PACKAGESIZEORDER"},
    };
    for (const char* system : {"United States (TAX)", "Canadian (GST/PST)", "Canadian (HST)", "Australia (GST)"}) {
        SeededBooks books(system);
        ASSERT_NO_FATAL_FAILURE(books.documents());
        for (const Page& p : pages) {
            SCOPED_TRACE(std::string(system) + " " + p.procedure + " start-up " + std::to_string(p.startUp));
            data::GLO().StartUp = files::UInt8(p.startUp);
            const reportkit::PageList printed = previewPages(p.procedure);
            ASSERT_EQ(printed.size(), 1);
            const reportkit::Page& page = printed[0];
            EXPECT_FALSE(textOf(page, "ITNOSTRING").isEmpty());
            if (*p.unitField) {
                EXPECT_FALSE(textOf(page, "UNITSTRING").isEmpty());
                EXPECT_TRUE(printedControl(page, p.unitField)) << "the unit column prints";
            }
            if (p.startUp == 0 && std::string(system) != "United States (TAX)") {
                EXPECT_EQ(textOf(page, "SET:GSTNUMBER"), "123456789RT0001");
            }
        }
    }
}
