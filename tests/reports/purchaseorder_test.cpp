#include "data/tagging/Tagging.h"
#include "reports/invoices/InvoiceDocuments.h"
#include "reports/purchasing/PurchaseOrderDocuments.h"
#include "tests/reports/DocumentWorld.h"

#include <QDir>
#include <QFileInfo>

using namespace report_tests;
using files::Level;

namespace {

// Order 123 from vendor "Parts Co" with lines written as records, and the
// company's SetUp and SetRep.
struct OrderWorld : DocumentWorld {
    OrderWorld() : DocumentWorld(purchaseOrderFixture()) {}
    void order(const std::function<void(data::PurOrder&)>& change = {}, int lines = 2,
               const std::function<void(data::PurDescription&, int)>& line = {})
    {
        document(change, lines, line);
    }
};

} // namespace

// The order's own currency converts costs, amounts and totals, the company's
// symbol position kept; a line discount shows in the cost and the
// description; the vendor discount is the order's own, converted once.
TEST(PurchaseOrderDocument, linesAndTotalsInTheOrdersCurrency)
{
    OrderWorld w;
    w.company([](data::SetUp& s) { s.CURRENCYLOCATION = 1; });
    w.captions();
    w.order(
        [](data::PurOrder& p) {
            p.CURRENCYRATE = 1.5;
            p.CURRENCYSYMBOL = "E";
            p.VENDORDISCOUNT = 5;
            p.DISCOUNTAMOUNT = 1.5;
            p.TOTALDISCOUNT = 28.5;
            p.SHIPPING = 4;
            p.TOTALDUE = 32.5;
            p.AmountOwed = 32.5;
            p.JobOrderNo = "J-7";
        },
        2,
        [](data::PurDescription& l, int i) {
            if (i == 1) {
                l.COST = 20;
                l.AMOUNT = 18;
                l.LINEITEMDISCOUNT = 10;
            } else {
                l.AMOUNT = 12;
            }
        });
    data::GLO().CurrencyName1 = "@n$-15.2";
    const reportkit::PageList pages = previewPages("Prn:PurchaseOrder");
    ASSERT_EQ(pages.size(), 1);
    const reportkit::Page& pg = pages[0];
    // 10% off 20 is 18, at rate 1.5 27.
    EXPECT_EQ(textOf(pg, "PUD:COST"), "27.00\n15.00");
    EXPECT_EQ(textOf(pg, "PUD:AMOUNT"), "27.00\n18.00");
    EXPECT_TRUE(textOf(pg, "PUD:DESCRIPTION").startsWith("Bolt 1   10% Discount"));
    EXPECT_EQ(textOf(pg, "SUBTOTALAMOUNT"), "45.00");
    EXPECT_EQ(textOf(pg, "DISCSTRING"), "Disc: 5.00%");
    EXPECT_EQ(textOf(pg, "DISCOUNT"), "2.25");
    EXPECT_EQ(textOf(pg, "DISCOUNTSUBTOTAL"), "42.75");
    EXPECT_EQ(textOf(pg, "SHIPPINGAMOUNT"), "6.00");
    EXPECT_EQ(textOf(pg, "AMOUNTDUE"), "48.75E");
    EXPECT_FALSE(printedControl(pg, "TAX"));
    EXPECT_EQ(textOf(pg, "PUR:JobOrderNo"), "J-7");
    EXPECT_EQ(textOf(pg, "GLO:VendorName"), "Parts Co");
    EXPECT_EQ(textOf(pg, "GROUP1"), "VENDOR");
    EXPECT_EQ(textOf(pg, "PARTNOSTRING"), "Part #");
    // The order's pictures are its own; the process-wide ones stay.
    EXPECT_EQ(data::GLO().CurrencyName1.str(), "@n$-15.2");
    testing_support::expectGolden(QStringLiteral("purchaseorder_lines"), pages);
}

// The tax rows and the ship-to block by tax system.
TEST(PurchaseOrderDocument, taxRowsAndShipToByTaxSystem)
{
    struct Case {
        const char* taxType;
        double tax;
        const char* stateCaption, *countyCaption, *cityCaption;
        const char* shipLine2, *shipLine3, *shipPlace;
    };
    const Case cases[] = {
        {"United States (TAX)", 1, "State Tax 5%", "County Tax 2%", "City Tax 1%", "", "", ""},
        {"United States (TAX)", 0, "", "", "", "", "", ""},
        {"Canadian (HST)", 1, "State Tax 5%", "", "", "Moncton NB", "E1A 1A1 Canada", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.taxType) + (c.tax != 0 ? " taxed" : " untaxed"));
        OrderWorld w;
        w.company([&](data::SetUp& s) { s.DisplayTaxType = c.taxType; });
        w.captions();
        w.order([&](data::PurOrder& p) {
            p.TAX = c.tax;
            p.TAXRATE = 0.05;
            p.COUNTYTAX = c.tax * 0.4;
            p.COUNTYTAXRATE = 0.02;
            p.CITYTAX = c.tax * 0.2;
            p.CITYTAXRATE = 0.01;
            p.SName = "Dock";
            p.SCompany = "Acme Ltd";
            p.SADDRESS = "9 Mill Lane";
            p.SADDRESS2 = "Unit 4";
            p.SCity = "Moncton";
            p.SState = "NB";
            p.SZipCode = "E1A 1A1";
            p.SCountry = "Canada";
        }, 1);
        const reportkit::PageList pages = previewPages("Prn:PurchaseOrder");
        ASSERT_EQ(pages.size(), 1);
        const reportkit::Page& pg = pages[0];
        EXPECT_EQ(textOf(pg, "STATETAXSTRING"), c.stateCaption);
        const bool us = QLatin1String(c.taxType) == QLatin1String("United States (TAX)");
        EXPECT_EQ(printedControl(pg, "GST"), us && c.tax != 0);
        EXPECT_EQ(printedControl(pg, "CITYTAX"), us && c.tax != 0);
        if (us && c.tax != 0) {
            EXPECT_EQ(textOf(pg, "GSTSTRING"), c.countyCaption);
            EXPECT_EQ(textOf(pg, "CITYTAXSTRING"), c.cityCaption);
            EXPECT_EQ(textOf(pg, "GST"), "0.40");
        }
        if (!us) {
            EXPECT_EQ(textOf(pg, "GLO:ShippingAddress2"), c.shipLine2);
            EXPECT_EQ(textOf(pg, "GLO:ShippingAddress3"), c.shipLine3);
            EXPECT_FALSE(textOf(pg, "GLO:ShippingCityStateAndZip").contains("Unit 4"));
        }
        EXPECT_EQ(textOf(pg, "GLO:ShippingCompany"), "Acme Ltd");
    }
}

// Printed from the preview the order is marked "P" and the number goes;
// closed unprinted, not marked. GLO:TestData 3 starts the invoice document
// either way, and is cleared.
TEST(PurchaseOrderDocument, marksOnlyAPrintedOrderAndStartsItsInvoice)
{
    OrderWorld w;
    w.company();
    w.captions();
    w.order({}, 1);
    Recorder invoice;
    invoice.add(QStringLiteral("PRN:INVOICE"));
    data::Globals& g = data::GLO();
    g.PrintPreview = 1;
    g.TestData = 3;
    g.InvoiceNo = 41;
    {
        StartedRun run(QStringLiteral("Prn:PurchaseOrder"));
        ASSERT_TRUE(run.previewed(false));
        EXPECT_EQ(run.response, 2);
    }
    EXPECT_EQ(w.mark(), "");
    ASSERT_TRUE(settleUntil([&] { return invoice.started.size() == 1; }));
    EXPECT_EQ(int(g.TestData), 0);
    EXPECT_EQ(int(g.InvoiceNo), 41);
    g.PurchaseOrderNo = 123;
    {
        StartedRun run(QStringLiteral("Prn:PurchaseOrder"));
        ASSERT_TRUE(run.previewed(true));
        EXPECT_EQ(run.response, 1);
    }
    EXPECT_EQ(w.mark(), "P");
    EXPECT_EQ(int(g.PurchaseOrderNo), 0);
    testing_support::settle();
    EXPECT_EQ(invoice.started.size(), 1u) << "no invoice without GLO:TestData 3";
}

// The order's invoice starts once the order's run has gone, and prints the
// invoice handed over with the mark, in the order's start globals and launch
// modes, though the starter reset them all as soon as the order's run ended.
TEST(PurchaseOrderDocument, invoiceStartsOnceTheRunHasGoneWithItsValues)
{
    OrderWorld w;
    w.company();
    w.captions();
    w.order({}, 1);
    Recorder invoice;
    FollowUpWatch follow;
    reports::DocumentModes modes;
    follow.add(invoice, QStringLiteral("PRN:INVOICE"), [&](platform::ThreadContext& ctx) {
        modes = reports::documentModes(data::dataContext(ctx), follow.seen.back().params, reports::invoiceSource());
    });
    askingRunGlobals();
    data::Globals& g = data::GLO();
    g.TestData = 3;
    g.InvoiceNo = 41;
    follow.printFromPreview(QStringLiteral("Prn:PurchaseOrder"));
    ASSERT_EQ(follow.seen.size(), 1u);
    follow.expectAskersValues();
    EXPECT_EQ(modes.number, 41);
    EXPECT_FALSE(modes.pdf);
    EXPECT_FALSE(modes.batch);
    EXPECT_FALSE(modes.blankForm);
    // The starter's hand-overs stay for whoever they were meant for.
    EXPECT_EQ(int(g.StartUp), 5);
    EXPECT_EQ(int(g.ThreadNo), 1);
}

// An order that is not there prints nothing, least of all the blocks another
// document left in the address globals, and is reported as not done.
TEST(PurchaseOrderDocument, missingOrderPrintsNoOtherDocumentsBlocks)
{
    OrderWorld w;
    w.company();
    w.captions();
    data::GLO().VendorName = "Left Over Ltd";
    data::GLO().ShippingCompany = "Left Over Ltd";
    data::GLO().PrintPreview = 1;
    // A drop-shipment mark left by an earlier order makes no invoice of a missing one.
    data::GLO().TestData = 3;
    Recorder invoice;
    invoice.add(QStringLiteral("PRN:INVOICE"));
    {
        StartedRun run(QStringLiteral("Prn:PurchaseOrder"), {{QStringLiteral("PurchaseOrderNo"), 77}});
        ASSERT_TRUE(run.ended());
        EXPECT_EQ(run.response, 2);
    }
    testing_support::settle();
    EXPECT_TRUE(w.delivered.empty());
    EXPECT_TRUE(w.person.saw(QStringLiteral("Nothing to")));
    EXPECT_TRUE(invoice.started.empty());
}

// The mirrored letterhead of an order to a vendor in the alternate
// language: its title and part column in the vendor's language.
TEST(PurchaseOrderReversed, captionsInTheVendorsLanguage)
{
    OrderWorld w;
    w.alternate = true;
    w.company();
    w.captions();
    w.order({}, 1);
    const reportkit::PageList pages = previewPages("Prn:PurchaseOrderReverse");
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textOf(pages[0], "PURCHASEORDERSTRING"), "BESTELLUNG");
    EXPECT_EQ(textOf(pages[0], "PARTNOSTRING"), "Teil");
}

// Two tagged orders: each on pages of its own with its own subtotal and
// memo, marked "P" once printed; the run's tags go, a tag set meanwhile stays.
TEST(TaggedPurchaseOrders, eachOrderOnItsOwnPagesMarkedOncePrinted)
{
    OrderWorld w;
    w.company();
    w.captions();
    w.order({}, 1);
    w.order([](data::PurOrder& p) {
        p.POrderNo = 124;
        p.Memos = "Second order";
    }, 30);
    w.order([](data::PurOrder& p) { p.POrderNo = 125; }, 1);
    data::Context station(w.tw.world());
    data::SETTAG_(station, 4, 124);
    data::SETTAG_(station, 4, 123);
    data::GLO().PurchaseOrderNo = 9;
    data::GLO().PrintPreview = 1;
    StartedRun run(QStringLiteral("Prn:PurchaseOrderTagged"));
    ASSERT_TRUE(run.previewed(true, [&] { data::SETTAG_(station, 4, 125); }));
    EXPECT_EQ(run.response, 1);
    std::vector<std::string> numbers;
    for (int i = 0; i < run.pages.size(); ++i)
        numbers.push_back(QStringLiteral("%1:%2/%3")
                              .arg(textOf(run.pages[i], "PUR:POrderNo").toInt())
                              .arg(textOf(run.pages[i], "REPORTPAGENO"), textOf(run.pages[i], "PVPGOFPGSTR"))
                              .toStdString());
    EXPECT_EQ(numbers, (std::vector<std::string>{"123:1/1", "124:1/2", "124:2/2"}));
    EXPECT_EQ(textOf(run.pages[0], "SUBTOTALAMOUNT"), "10.00");
    EXPECT_EQ(textOf(run.pages[2], "SUBTOTALAMOUNT"), "300.00");
    EXPECT_EQ(textOf(run.pages[2], "PUR:Memos"), "Second order");
    EXPECT_EQ(w.mark(123), "P");
    EXPECT_EQ(w.mark(124), "P");
    EXPECT_EQ(w.mark(125), "");
    ASSERT_TRUE(settleUntil([&] { return data::GETTAG_(station, 4, 123) == 0; }));
    EXPECT_EQ(data::GETTAG_(station, 4, 124), 0);
    EXPECT_EQ(data::GETTAG_(station, 4, 125), 1);
    EXPECT_EQ(int(data::GLO().PurchaseOrderNo), 9);
}
